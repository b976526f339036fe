// Fuzzes a whole particle system from data: the input's first byte picks the
// reader (streamed or by name against the class's type tree, either byte
// order), the rest is one ParticleSystem record. The loaded system wakes on
// an active game object, emits 100 particles, runs ten updates of 0.1 s under
// a test gravity and gives its bounds.
#include <cstddef>
#include <cstdint>

#include "Fuzz/FuzzRecordRead.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
class FuzzPhysics : public IPhysics
{
public:
    Vector3f GetGravity() override { return Vector3f(0.0f, -9.81f, 0.0f); }
};

volatile float s_Sink;

template <class T> T* Make(int classID)
{
    return static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered));
}

void Initialize()
{
    if (!InitializeFuzzEngine(kFuzzWithClasses))
        return;
    Orvik::GameObject::InitializeMessageIdentifiers();
    Object::CallInitializeClass();
    Orvik::GameObject::InitializeMessageHandlers();
    static FuzzPhysics s_Physics;
    SetIPhysics(&s_Physics);
    SetIsWorldPlaying(true);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    if (size < 1)
        return 0;
    ParticleSystem* system = Make<ParticleSystem>(CLASS_ParticleSystem);
    ReadFuzzedRecord(static_cast<FuzzRecordReader>(data[0] % 4), FuzzTypeTreeOf(CLASS_ParticleSystem), data + 1, size - 1,
                     [&](auto& read) { system->VirtualRedirectTransfer(read); });

    Orvik::GameObject* go = Make<Orvik::GameObject>(CLASS_GameObject);
    Transform* transform = Make<Transform>(CLASS_Transform);
    go->Reset();
    transform->Reset();
    go->AddComponentInternal(transform);
    go->Activate();
    transform->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    Orvik::GameObject::AddComponentInternal(*go, *system);
    system->AwakeFromLoad(kAwakeLoadedFromDisk);
    system->Emit(100);
    for (int i = 0; i < 10; ++i)
        ParticleSystem::Update(*system, 0.1f, false, false);
    const MinMaxAABB& bounds = system->GetState().minMaxAABB;
    s_Sink = bounds.m_Min.x + bounds.m_Max.y + static_cast<float>(system->GetParticleCount());

    system->RemoveFromManager();
    Orvik::GameObject::RemoveComponentFromGameObjectInternal(*system);
    DestroySingleObject(system);
    DestroySingleObject(transform);
    DestroySingleObject(go);
    return 0;
}
