// Fuzzes the physics materials from data: byte 0's bit 0 picks a 3D physic
// material or a 2D physics material, its next two bits the reader. The
// material is read, checked and woken, then shared by a falling body and the
// ground it lands on (a sphere on a box, a circle on a box in 2D) through
// fixed steps; what reached the kit stays finite and within the kit's
// ranges, and the body's pose stays finite. A private instance of the 3D
// material is made for the body's collider, and both go away with it.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "External/PhysX/PxMaterial.h"
#include "Fuzz/FuzzRecordRead.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/Dynamics3/Collider.h"
#include "Runtime/Dynamics/Dynamics3/PhysicMaterial.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsKitBridge.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsManager.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsModuleRegistration.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DMaterial.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Transform/Transform.h"

namespace
{
void Initialize()
{
    if (!InitializeFuzzEngine(kFuzzWithClasses))
        return;
    InitializeModule_Physics2D();
    Orvik::GameObject::InitializeMessageIdentifiers();
    // Starts the 3D kit and the 2D world among the classes' set-up.
    Object::CallInitializeClass();
    Orvik::GameObject::InitializeMessageHandlers();
    if (GetManagerPtrFromContext(ManagerContext::kPhysicsManager) == nullptr)
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, FuzzMake<Object>(CLASS_PhysicsManager));
    if (GetManagerPtrFromContext(ManagerContext::kTimeManager) == nullptr)
    {
        TimeManager* time = FuzzMake<TimeManager>(CLASS_TimeManager);
        time->Reset();
        time->SetFixedDeltaTime(0.02f);
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    }
    if (!HasJobSystem())
        CreateJobSystem(0);
    FuzzTypeTreeOf(CLASS_PhysicMaterial);
    FuzzTypeTreeOf(PhysicsMaterial2D::GetClassIDStatic());
}

bool Finite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void CheckKit(const physx::PxMaterial* kit)
{
    if (kit == nullptr)
        return;
    const float dynamicFriction = kit->getDynamicFriction(), staticFriction = kit->getStaticFriction();
    const float restitution = kit->getRestitution();
    FuzzCheck(std::isfinite(dynamicFriction) && dynamicFriction >= 0.0f);
    FuzzCheck(std::isfinite(staticFriction) && staticFriction >= 0.0f);
    FuzzCheck(restitution >= 0.0f && restitution <= 1.0f);
}

void Fuzz3D(FuzzRecordReader reader, const uint8_t* data, size_t size)
{
    PhysicMaterial* material = FuzzMake<PhysicMaterial>(CLASS_PhysicMaterial);
    material->Reset();
    ReadFuzzedRecord(reader, FuzzTypeTreeOf(CLASS_PhysicMaterial), data, size,
                     [&](auto& read) { material->VirtualRedirectTransfer(read); });
    material->CheckConsistency();
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    CheckKit(material->GetPxMaterial());

    Orvik::GameObject& ground = CreateGameObject("Fuzz Ground", "Transform", "BoxCollider", nullptr);
    ground.GetTransform().SetLocalScale(Vector3f(20.0f, 1.0f, 20.0f));
    Orvik::GameObject& ball = CreateGameObject("Fuzz Ball", "Transform", "SphereCollider", "Rigidbody", nullptr);
    ball.GetTransform().SetPosition(Vector3f(0.0f, 1.0f, 0.0f));
    Collider* groundCollider = ground.QueryComponent<Collider>();
    Collider* ballCollider = ball.QueryComponent<Collider>();
    groundCollider->SetMaterial(PPtr<PhysicMaterial>(material));
    ballCollider->SetMaterial(PPtr<PhysicMaterial>(material));
    // The body's own copy, as a script's collider.material makes it.
    PhysicMaterial* instance = PhysicMaterial::GetInstantiatedMaterial(material, *ballCollider);
    if (instance != nullptr)
    {
        ballCollider->SetMaterial(PPtr<PhysicMaterial>(instance));
        CheckKit(instance->GetPxMaterial());
    }
    PhysicsManager& manager = GetPhysicsManager();
    for (int step = 0; step < 8; ++step)
        manager.FixedUpdate();
    manager.Update();
    FuzzCheck(Finite(ball.GetTransform().GetPosition()));
    DestroyObjectHighLevel(&ball);
    DestroyObjectHighLevel(&ground);
    if (instance != nullptr && instance != material)
        DestroySingleObject(instance);
    DestroySingleObject(material);
}

void Fuzz2D(FuzzRecordReader reader, const uint8_t* data, size_t size)
{
    const int classID = PhysicsMaterial2D::GetClassIDStatic();
    PhysicsMaterial2D* material = FuzzMake<PhysicsMaterial2D>(classID);
    material->Reset();
    ReadFuzzedRecord(reader, FuzzTypeTreeOf(classID), data, size, [&](auto& read) { material->VirtualRedirectTransfer(read); });
    material->CheckConsistency();
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    FuzzCheck(std::isfinite(material->GetFriction()) && material->GetFriction() >= 0.0f);
    FuzzCheck(std::isfinite(material->GetBounciness()) && material->GetBounciness() >= 0.0f);

    Orvik::GameObject& ground = CreateGameObject("Fuzz Ground 2D", "Transform", "BoxCollider2D", nullptr);
    ground.GetTransform().SetLocalScale(Vector3f(20.0f, 1.0f, 1.0f));
    Orvik::GameObject& ball = CreateGameObject("Fuzz Ball 2D", "Transform", "Rigidbody2D", "CircleCollider2D", nullptr);
    ball.GetTransform().SetPosition(Vector3f(0.0f, 1.0f, 0.0f));
    for (Orvik::GameObject* go : {&ground, &ball})
    {
        Collider2D* collider = go->QueryComponent<Collider2D>();
        collider->SetMaterial(PPtr<PhysicsMaterial2D>(material));
        // The fixtures are made again with the material.
        collider->RecreateCollider(false, nullptr);
    }
    Physics2DManager* manager = GetPhysicsManager2D();
    for (int step = 0; step < 8 && manager != nullptr; ++step)
        manager->FixedUpdate();
    FuzzCheck(Finite(ball.GetTransform().GetPosition()));
    DestroyObjectHighLevel(&ball);
    DestroyObjectHighLevel(&ground);
    DestroySingleObject(material);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    if (size < 1)
        return 0;
    const FuzzRecordReader reader = static_cast<FuzzRecordReader>((data[0] >> 1) % 4);
    if ((data[0] & 1) == 0)
        Fuzz3D(reader, data + 1, size - 1);
    else
        Fuzz2D(reader, data + 1, size - 1);
    return 0;
}
