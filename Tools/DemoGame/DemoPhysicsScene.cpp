#include "Tools/DemoGame/DemoPhysicsScene.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Dynamics/Dynamics3/PrimitiveColliders.h"
#include "Runtime/Dynamics/Dynamics3/Rigidbody.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DemoGame/DemoMoreRenderers.h"
#include "Tools/DemoGame/DemoPhysicsTerrain.h"
#include "Tools/DemoGame/DemoRenderers.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

const DemoPhysicsObject kDemoPhysicsObjects[] = {
    {"Demo Physics Ground", kPrimitiveCube, Vector3f(0.0f, -0.5f, 10.0f), false, Vector3f(20.0f, 1.0f, 20.0f)},
    {"Demo Physics Box 0", kPrimitiveCube, Vector3f(-3.0f, 0.5f, 10.0f), true, Vector3f(1.0f, 1.0f, 1.0f)},
    {"Demo Physics Box 1", kPrimitiveCube, Vector3f(-3.0f, 1.5f, 10.0f), true, Vector3f(1.0f, 1.0f, 1.0f)},
    {"Demo Physics Box 2", kPrimitiveCube, Vector3f(-3.0f, 2.5f, 10.0f), true, Vector3f(1.0f, 1.0f, 1.0f)},
    {"Demo Physics Box 3", kPrimitiveCube, Vector3f(-3.0f, 3.5f, 10.0f), true, Vector3f(1.0f, 1.0f, 1.0f)},
    {"Demo Physics Box 4", kPrimitiveCube, Vector3f(-3.0f, 4.5f, 10.0f), true, Vector3f(1.0f, 1.0f, 1.0f)},
    // The ramp rises towards +z; the sphere starts resting on it and rolls
    // down through the gate, a thin trigger across the slope.
    {"Demo Physics Ramp", kPrimitiveCube, Vector3f(0.0f, 0.5f, 9.5f), false, Vector3f(2.0f, 0.2f, 3.0f), -30.0f},
    {"Demo Physics Gate", kPrimitiveCube, Vector3f(0.0f, 1.0f, 9.0f), false, Vector3f(2.0f, 2.0f, 0.2f), 0.0f, true, true},
    {"Demo Physics Sphere", kPrimitiveSphere, Vector3f(0.0f, 1.36f, 9.75f), true, Vector3f(0.5f, 0.0f, 0.0f), 0.0f, false, true},
    {"Demo Physics Capsule", kPrimitiveCapsule, Vector3f(2.0f, 2.0f, 10.0f), true, Vector3f(0.5f, 2.0f, 0.0f)},
    {"Demo Physics Compound", kPrimitiveCube, Vector3f(4.0f, 1.0f, 10.0f), true, Vector3f(1.0f, 1.0f, 1.0f)},
};
const int kDemoPhysicsObjectCount = sizeof(kDemoPhysicsObjects) / sizeof(kDemoPhysicsObjects[0]);
const char* const kDemoPhysicsCameraName = "Demo Physics Camera";
const Vector3f kDemoPhysicsChildPosition(0.0f, 1.0f, 0.0f);
const Vector3f kDemoPhysicsChildSize(0.5f, 1.0f, 0.5f);

namespace
{
// The sphere's or capsule's collider, sized from the table.
void SizeCollider(Orvik::GameObject& go, int primitive, const Vector3f& size)
{
    if (primitive == kPrimitiveSphere)
    {
        if (SphereCollider* sphere = go.QueryComponent<SphereCollider>())
            sphere->SetRadius(size.x);
    }
    else if (CapsuleCollider* capsule = go.QueryComponent<CapsuleCollider>())
    {
        capsule->SetRadius(size.x);
        capsule->SetHeight(size.y);
    }
}

// The builder has no built-in meshes: boxes and the sphere draw the demo's
// own cube and sphere (both of unit size, as the built-in ones are).
void UseDemoMesh(Orvik::GameObject& go, int primitive)
{
    MeshFilter* filter = go.QueryComponent<MeshFilter>();
    if (filter == nullptr)
        return;
    if (primitive == kPrimitiveCube)
        filter->SetSharedMesh(PPtr<Mesh>(GetDemoCubeMesh()->GetInstanceID()));
    else if (primitive == kPrimitiveSphere)
        filter->SetSharedMesh(PPtr<Mesh>(GetDemoLitSphereMesh()->GetInstanceID()));
}

void AddWithComponents(SerializedFileWriter& writer, SInt64& nextID, Orvik::GameObject& go)
{
    // Drawn in the shared flat material, so the windowed player shows where the bodies are.
    if (MeshRenderer* renderer = go.QueryComponent<MeshRenderer>())
        UseDemoMoreMaterial(*renderer);
    writer.AddObject(nextID++, go);
    for (int i = 0; i < go.GetComponentCount(); ++i)
        writer.AddObject(nextID++, go.GetComponentAtIndex(i));
}
} // namespace

void AddDemoPhysicsSceneToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots)
{
    // A camera over the demo's (a higher depth, a solid clear) that looks at
    // the stack from the front and draws only the bodies' layer, so the
    // windowed player shows the bodies alone.
    Orvik::GameObject& cameraObject = CreateGameObject(kDemoPhysicsCameraName, "Transform", "Camera", nullptr);
    Camera* camera = cameraObject.QueryComponent<Camera>();
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0.15f, 0.2f, 0.25f, 1.0f));
    camera->SetDepth(10.0f);
    camera->SetFov(30.0f);
    camera->SetCullingMask(1u << kDemoPhysicsLayer);
    cameraObject.GetTransform().SetPosition(Vector3f(0.5f, 2.5f, -6.0f));
    roots.push_back(&cameraObject);
    writer.AddObject(nextID++, cameraObject);
    writer.AddObject(nextID++, cameraObject.GetTransform());
    writer.AddObject(nextID++, *camera);

    MapDemoMoreAssets(writer);
    std::vector<Orvik::GameObject*> made;
    Orvik::GameObject* compound = nullptr;
    for (const DemoPhysicsObject& object : kDemoPhysicsObjects)
    {
        Orvik::GameObject* go = CreatePrimitive(object.name, object.primitive);
        if (go == nullptr)
            continue;
        go->SetLayer(kDemoPhysicsLayer);
        UseDemoMesh(*go, object.primitive);
        go->GetTransform().SetPosition(object.position);
        if (object.tiltX != 0.0f)
            go->GetTransform().SetRotation(AxisAngleToQuaternion(Vector3f(1.0f, 0.0f, 0.0f), object.tiltX * 0.017453292f));
        if (object.trigger)
        {
            if (Collider* collider = go->QueryComponent<Collider>())
                collider->SetIsTrigger(true);
        }
        // A box is its unit cube scaled, renderer and collider alike.
        if (object.primitive == kPrimitiveCube)
            go->GetTransform().SetLocalScale(object.size);
        else
            SizeCollider(*go, object.primitive, object.size);
        if (object.body)
            AddComponent(*go, "Rigidbody", nullptr);
        made.push_back(go);
        compound = go;
    }
    if (compound != nullptr)
    {
        Orvik::GameObject* child = CreatePrimitive("Demo Physics Compound Child", kPrimitiveCube);
        if (child != nullptr)
        {
            child->SetLayer(kDemoPhysicsLayer);
            UseDemoMesh(*child, kPrimitiveCube);
            child->GetTransform().SetParent(&compound->GetTransform(), kKeepLocalValues);
            child->GetTransform().SetLocalPosition(kDemoPhysicsChildPosition);
            child->GetTransform().SetLocalScale(kDemoPhysicsChildSize);
        }
    }
    for (Orvik::GameObject* go : made)
    {
        roots.push_back(go);
        AddWithComponents(writer, nextID, *go);
        Transform& transform = go->GetTransform();
        for (int i = 0; i < transform.GetChildrenCount(); ++i)
            AddWithComponents(writer, nextID, transform.GetChild(i).GetGameObject());
    }
    // The terrain with its trees, and the spheres dropped onto it.
    AddDemoPhysicsTerrainToScene(writer, nextID, roots, kDemoPhysicsLayer);
}
