// Fuzzes 2D physics from data: the 2D settings and a 2D body, read by the
// reader the input picks; the settings are put in force (gravity and the
// library's tunables), the body is added to an inactive game object under the
// fuzzed transform and woken (it makes its body in the world, with a box
// fixture of its own), then a few fixed steps and frames run, the body is
// moved, pushed and asked for its pose, and everything is destroyed.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Fuzz/FuzzPhysics2DRecord.h"
#include "Fuzz/FuzzRecordRead.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Transform/Transform.h"

namespace
{
template <class T> T* Make(int classID)
{
    return static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered));
}

void Initialize()
{
    if (!InitializeFuzzEngine(kFuzzWithClasses))
        return;
    InitializeModule_Physics2D();
    Orvik::GameObject::InitializeMessageIdentifiers();
    // Makes the 2D world among the classes' set-up.
    Object::CallInitializeClass();
    Orvik::GameObject::InitializeMessageHandlers();
    TimeManager* time = Make<TimeManager>(CLASS_TimeManager);
    time->Reset();
    time->SetFixedDeltaTime(0.02f);
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    FuzzTypeTreeOf(19);
    FuzzTypeTreeOf(50);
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
    Physics2DManager* manager = GetPhysicsManager2D();
    if (size < kFuzzPhysics2DHeaderSize || manager == nullptr || GetPhysicsWorld2D() == nullptr)
        return 0;
    const uint8_t reader = data[0] % 4;
    uint32_t settingsSize;
    std::memcpy(&settingsSize, data + 1, 4);
    float pose[7];
    std::memcpy(pose, data + 5, sizeof(pose));
    const uint8_t* records = data + kFuzzPhysics2DHeaderSize;
    size_t rest = size - kFuzzPhysics2DHeaderSize;
    if (settingsSize > rest)
        settingsSize = static_cast<uint32_t>(rest);
    rest -= settingsSize;

    Physics2DSettings* settings = Make<Physics2DSettings>(19);
    Read(*settings, reader, records, settingsSize);
    settings->CheckConsistency();
    SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, settings);
    settings->AwakeFromLoad(kAwakeLoadedFromDisk);

    Rigidbody2D* body = Make<Rigidbody2D>(50);
    body->Reset();
    Read(*body, reader, records + settingsSize, rest);
    body->CheckConsistency();
    Orvik::GameObject* go = Make<Orvik::GameObject>(CLASS_GameObject);
    Transform* transform = Make<Transform>(CLASS_Transform);
    go->Reset();
    transform->Reset();
    go->AddComponentInternal(transform);
    go->SetSelfActive(false);
    transform->SetLocalPosition(Vector3f(pose[0], pose[1], pose[2]));
    transform->SetLocalRotation(Quaternionf(pose[3], pose[4], pose[5], pose[6]));
    Orvik::GameObject::AddComponentInternal(*go, *body);
    go->SetSelfActive(true);
    if (b2Body* b = body->GetBody())
    {
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        b2FixtureDef def;
        def.shape = &box;
        def.density = 1.0f;
        b->CreateFixture(&def);
    }

    TimeManager& time = GetTimeManager();
    for (int step = 0; step < 3; ++step)
    {
        body->MovePosition(Vector2f(pose[0] + 1.0f, pose[1]));
        body->AddForce(Vector2f(pose[4], pose[5]), step % 2);
        manager->FixedUpdate();
        time.SetFixedTime(1.0);
        time.SetCurTime(1.0 + 0.01);
        manager->DynamicUpdate();
    }
    (void)body->GetPosition();
    (void)body->GetRotation();
    (void)body->GetInertia();

    SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, nullptr);
    DestroySingleObject(body);
    DestroySingleObject(transform);
    DestroySingleObject(go);
    DestroySingleObject(settings);
    return 0;
}
