// Fuzzes bodies and colliders from data: a rigid body and one primitive
// collider (the class the input picks) read by the reader it picks, added to
// an inactive game object under the fuzzed transform, then woken together
// (the body makes its actor in the kit's scene, the collider its shape on
// it); the mass is recomputed and the bounds, closest point and a ray cast
// asked for, the scene steps a few fixed steps through the physics manager
// and is asked for a ray, then everything is destroyed.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Fuzz/FuzzPhysicsRecord.h"
#include "Fuzz/FuzzRecordRead.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsKitBridge.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsManager.h"
#include "Runtime/Dynamics/Dynamics3/PrimitiveColliders.h"
#include "Runtime/Dynamics/Dynamics3/Rigidbody.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const int kColliderClasses[3] = {CLASS_BoxCollider, CLASS_SphereCollider, CLASS_CapsuleCollider};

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
    for (int classID : {int(CLASS_Rigidbody), int(CLASS_BoxCollider), int(CLASS_SphereCollider), int(CLASS_CapsuleCollider)})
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
    const int colliderClass = kColliderClasses[data[1] % 3];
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
    body->CheckConsistency();
    collider->CheckConsistency();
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

    // Components first, the game object after.
    DestroySingleObject(collider);
    DestroySingleObject(body);
    DestroySingleObject(transform);
    DestroySingleObject(go);
    return 0;
}
