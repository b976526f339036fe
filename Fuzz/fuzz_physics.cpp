// Fuzzes bodies, colliders and joints from data: a rigid body and one
// collider (a primitive or a mesh collider, the class the input picks; a
// mesh collider whose mesh resolves to nothing gets the target's own box
// mesh) read by the reader it picks, and a joint of the kind it picks (or
// none) read from the collider's bytes, added to an inactive game object
// under the fuzzed transform, then woken together (the body makes its actor
// in the kit's scene, the collider its shape on it, the joint its kit
// joint); the mass is recomputed and the bounds, closest point and a ray
// cast asked for, the scene steps a few fixed steps through the physics
// manager and is asked for a ray, then everything is destroyed.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Fuzz/FuzzPhysicsRecord.h"
#include "Fuzz/FuzzRecordRead.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/Dynamics3/Joint.h"
#include "Runtime/Dynamics/Dynamics3/MeshCollider.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsKitBridge.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsManager.h"
#include "Runtime/Dynamics/Dynamics3/PrimitiveColliders.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsModuleRegistration.h"
#include "Runtime/Dynamics/Dynamics3/Rigidbody.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const int kColliderClasses[4] = {CLASS_BoxCollider, CLASS_SphereCollider, CLASS_CapsuleCollider, CLASS_MeshCollider};
const int kJointClasses[kFuzzPhysicsJointKinds] = {
    0, CLASS_FixedJoint, CLASS_HingeJoint, CLASS_SpringJoint, CLASS_CharacterJoint, CLASS_ConfigurableJoint};
Mesh* s_BoxMesh = nullptr;

template <class T> T* Make(int classID)
{
    return static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered));
}

void Initialize()
{
    if (!InitializeFuzzEngine(kFuzzWithClasses))
        return;
    Orvik::GameObject::InitializeMessageIdentifiers();
    // Starts the kit and its scene among the classes' set-up.
    Object::CallInitializeClass();
    Orvik::GameObject::InitializeMessageHandlers();
    if (GetManagerPtrFromContext(ManagerContext::kPhysicsManager) == nullptr)
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, Make<Object>(CLASS_PhysicsManager));
    // The fixed steps need a clock and the job system (the main thread runs the kit's tasks).
    if (GetManagerPtrFromContext(ManagerContext::kTimeManager) == nullptr)
    {
        TimeManager* time = Make<TimeManager>(CLASS_TimeManager);
        time->SetFixedDeltaTime(0.02f);
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    }
    if (!HasJobSystem())
        CreateJobSystem(0);
    // Mesh colliders cook through the module's interface.
    if (GetIPhysics() == nullptr)
        InitializeModule_Physics();
    s_BoxMesh = Make<Mesh>(CLASS_Mesh);
    std::vector<Vector3f> corners;
    for (int i = 0; i < 8; ++i)
        corners.push_back(Vector3f((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f));
    const uint16_t triangles[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                    2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    s_BoxMesh->SetVertices(corners.data(), corners.size());
    s_BoxMesh->SetSubMeshCount(1);
    s_BoxMesh->SetIndices(triangles, 36, 0, kPrimitiveTriangles);
    for (int classID :
         {int(CLASS_Rigidbody), int(CLASS_BoxCollider), int(CLASS_SphereCollider), int(CLASS_CapsuleCollider), int(CLASS_MeshCollider)})
        FuzzTypeTreeOf(classID);
    for (int classID : kJointClasses)
        if (classID != 0)
            FuzzTypeTreeOf(classID);
}

void Read(Object& object, uint8_t reader, const uint8_t* data, size_t size)
{
    ReadFuzzedRecord(static_cast<FuzzRecordReader>(reader), FuzzTypeTreeOf(object.GetClassID()), data, size,
                     [&](auto& read) { object.VirtualRedirectTransfer(read); });
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    if (size < kFuzzPhysicsHeaderSize || gPhysicsScene == nullptr)
        return 0;
    const uint8_t reader = data[0] % 4;
    const int jointClass = kJointClasses[(data[0] / 4) % kFuzzPhysicsJointKinds];
    const int colliderClass = kColliderClasses[data[1] % 4];
    uint32_t bodySize;
    std::memcpy(&bodySize, data + 2, 4);
    float pose[10];
    std::memcpy(pose, data + 6, sizeof(pose));
    const uint8_t* records = data + kFuzzPhysicsHeaderSize;
    size_t rest = size - kFuzzPhysicsHeaderSize;
    if (bodySize > rest)
        bodySize = static_cast<uint32_t>(rest);
    rest -= bodySize;

    Rigidbody* body = Make<Rigidbody>(CLASS_Rigidbody);
    Collider* collider = Make<Collider>(colliderClass);
    body->Reset();
    collider->Reset();
    Read(*body, reader, records, bodySize);
    Read(*collider, reader, records + bodySize, rest);
    if (colliderClass == CLASS_MeshCollider)
    {
        MeshCollider* meshCollider = static_cast<MeshCollider*>(collider);
        if (dynamic_pptr_cast<Mesh*>(meshCollider->GetSharedMesh()) == nullptr)
            meshCollider->SetSharedMesh(PPtr<Mesh>(s_BoxMesh->GetInstanceID()));
    }
    Orvik::Joint* joint = nullptr;
    if (jointClass != 0)
    {
        joint = Make<Orvik::Joint>(jointClass);
        joint->Reset();
        Read(*joint, reader, records + bodySize, rest);
    }

    Orvik::GameObject* go = Make<Orvik::GameObject>(CLASS_GameObject);
    Transform* transform = Make<Transform>(CLASS_Transform);
    go->Reset();
    transform->Reset();
    go->AddComponentInternal(transform);
    go->SetSelfActive(false);
    transform->SetLocalPosition(Vector3f(pose[0], pose[1], pose[2]));
    transform->SetLocalRotation(Quaternionf(pose[3], pose[4], pose[5], pose[6]));
    transform->SetLocalScale(Vector3f(pose[7], pose[8], pose[9]));
    Orvik::GameObject::AddComponentInternal(*go, *body);
    Orvik::GameObject::AddComponentInternal(*go, *collider);
    const int jointID = joint != nullptr ? joint->GetInstanceID() : 0;
    if (joint != nullptr)
        Orvik::GameObject::AddComponentInternal(*go, *joint);
    body->CheckConsistency();
    collider->CheckConsistency();
    if (joint != nullptr)
        joint->CheckConsistency();
    go->SetSelfActive(true);

    body->UpdateMassDistribution();
    (void)body->GetMass();
    (void)body->GetWorldCenterOfMass();
    (void)collider->GetBounds();
    Vector3f closest;
    float distance = 0.0f;
    collider->ClosestPointOnBounds(Vector3f(5.0f, 5.0f, 5.0f), closest, distance);
    RaycastHit hit;
    const Ray down(Vector3f(0.0f, 10.0f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f));
    (void)collider->Raycast(down, 100.0f, hit);

    PhysicsManager& manager = GetPhysicsManager();
    for (int step = 0; step < 3; ++step)
        manager.FixedUpdate();
    manager.Update();
    (void)manager.Raycast(down, 100.0f, hit, ~0u);
    (void)manager.RaycastAll(down, 100.0f, ~0u);

    // Components first, the game object after; a joint that broke in a step
    // is gone already.
    if (joint != nullptr)
    {
        if (Object* alive = Object::IDToPointer(jointID))
            DestroySingleObject(alive);
    }
    DestroySingleObject(collider);
    DestroySingleObject(body);
    DestroySingleObject(transform);
    DestroySingleObject(go);
    return 0;
}
