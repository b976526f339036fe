#include "Runtime/Misc/GOCreation.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/BaseClasses/BuiltinResourceManager.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Shaders/Material.h"

using Orvik::GameObject;

namespace
{
struct PrimitiveDescription
{
    const char* name;
    const char* collider;
    const char* mesh;
};

const PrimitiveDescription kPrimitives[] = {
    {"Sphere", "SphereCollider", "New-Sphere.fbx"},      {"Capsule", "CapsuleCollider", "New-Capsule.fbx"},
    {"Cylinder", "CapsuleCollider", "New-Cylinder.fbx"}, {"Cube", "BoxCollider", "Cube.fbx"},
    {"Plane", "MeshCollider", "New-Plane.fbx"},          {"Quad", "MeshCollider", "Quad.fbx"},
};
const int kPrimitiveCount = sizeof(kPrimitives) / sizeof(kPrimitives[0]);

GameObject& NewGameObject()
{
    GameObject* go = ORVIK_NEW(GameObject, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
    Object::AllocateAndAssignInstanceID(go);
    return *go;
}
} // namespace

void SetNameAndResetGameObject(GameObject& go, const std::string& name)
{
    go.Reset();
    go.SetName(name.c_str());
    go.AwakeFromLoad(kAwakeCreatedFromCode);
}

void ActivateGameObject(GameObject& go, const std::string& name)
{
    SetNameAndResetGameObject(go, name);
    go.Activate();
}

GameObject& CreateGameObjectWithVAList(const std::string& name, const char* firstComponent, va_list list)
{
    GameObject& go = NewGameObject();
    // Active before the components join, so each wakes as activated first.
    ActivateGameObject(go, name);
    AddComponentsFromVAList(go, firstComponent, list);
    return go;
}

GameObject& CreateGameObject(const std::string& name, const char* firstComponent, ...)
{
    va_list list;
    va_start(list, firstComponent);
    GameObject& go = CreateGameObjectWithVAList(name, firstComponent, list);
    va_end(list);
    return go;
}

GameObject& CreateGameObjectWithHideFlags(const std::string& name, bool activate, int hideFlags, const char* firstComponent, ...)
{
    GameObject& go = NewGameObject();
    go.SetHideFlags(hideFlags);
    SetNameAndResetGameObject(go, name);
    if (activate)
        go.Activate();
    va_list list;
    va_start(list, firstComponent);
    AddComponentsFromVAList(go, firstComponent, list);
    va_end(list);
    return go;
}

void SmartResetObject(Object& o)
{
    o.Reset();
    o.SmartReset();
    o.AwakeFromLoad(kDefaultAwakeFromLoad);
}

GameObject* CreatePrimitive(int type)
{
    if (type < 0 || type >= kPrimitiveCount)
        return nullptr;
    return CreatePrimitive(kPrimitives[type].name, type);
}

GameObject* CreatePrimitive(const std::string& name, int type)
{
    if (type < 0 || type >= kPrimitiveCount)
        return nullptr;
    const PrimitiveDescription& primitive = kPrimitives[type];
    GameObject& go = CreateGameObject(name, "MeshFilter", primitive.collider, "MeshRenderer", nullptr);

    if (Orvik::Component* filter = go.QueryComponentImplementation(CLASS_MeshFilter))
    {
        Object* mesh = GetBuiltinResourceManager().GetResource(CLASS_Mesh, primitive.mesh);
        if (mesh != nullptr)
            static_cast<MeshFilter*>(filter)->SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));
    }

    if (type == kPrimitiveCapsule || type == kPrimitiveCylinder)
    {
        // Only the physics module can size a capsule; without it the default stays.
        Orvik::Component* capsule = go.QueryComponentExactTypeImplementation(CLASS_CapsuleCollider);
        IPhysics* physics = GetIPhysics();
        if (capsule != nullptr && physics != nullptr)
            physics->CapsuleColliderSetHeight(*reinterpret_cast<CapsuleCollider*>(capsule), 2.0f);
    }
    else if (type != kPrimitiveSphere)
    {
        if (Orvik::Component* collider = go.QueryComponentImplementation(CLASS_Collider))
            SmartResetObject(*collider);
    }

    Orvik::Component* renderer = go.QueryComponentImplementation(CLASS_Renderer);
    Material* material = Material::GetDefaultDiffuseMaterial();
    if (renderer != nullptr && material != nullptr)
        static_cast<Renderer*>(renderer)->SetMaterial(PPtr<Material>(material->GetInstanceID()), 0);
    return &go;
}
