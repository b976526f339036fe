#include "Runtime/ParticlesLegacy/Tests/LegacyParticleTestSupport.h"

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"

namespace
{
void RegisterLegacyParticleTestClasses()
{
    RegisterClass_TimeManager();
    RegisterClass_ParticleAnimator();
    RegisterClass_EllipsoidParticleEmitter();
    RegisterClass_WorldParticleCollider();
    RegisterClass_ParticleEmitter();
}
const bool s_Hooked = (ExtraTransformTestClasses() = RegisterLegacyParticleTestClasses, true);

void RecordDestroy(Object* object, float delay)
{
    LegacyDestroyRequests().push_back(LegacyDestroyRequest{object, delay});
}
} // namespace

std::vector<LegacyDestroyRequest>& LegacyDestroyRequests()
{
    static std::vector<LegacyDestroyRequest> s_Requests;
    return s_Requests;
}

LegacyParticleWorld::LegacyParticleWorld()
{
    (void)s_Hooked;
    m_PreviousTime = GetManagerPtrFromContext(ManagerContext::kTimeManager);
    time = &scene.Produce<TimeManager>(CLASS_TimeManager);
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    time->SetDeltaTimeHack(0.02f);
    m_WasPlaying = IsWorldPlaying();
    SetIsWorldPlaying(true);
    LegacyDestroyRequests().clear();
    ParticleAnimator::SetDestroyObjectDelayedFunction(RecordDestroy);
    // Every generator at its seed, as after a level load.
    GlobalCallbacks::Get().afterSceneLoaded.Invoke();
}

LegacyParticleWorld::~LegacyParticleWorld()
{
    ParticleAnimator::SetDestroyObjectDelayedFunction(nullptr);
    SetIsWorldPlaying(m_WasPlaying);
    SetManagerPtrInContext(ManagerContext::kTimeManager, m_PreviousTime);
}

EllipsoidParticleEmitter& LegacyParticleWorld::MakeEmitter(const Vector3f& position, const char* name)
{
    Transform& t = scene.Make(name, nullptr, false);
    t.SetLocalPosition(position);
    t.GetGameObject().Activate();
    EllipsoidParticleEmitter& emitter = scene.Produce<EllipsoidParticleEmitter>(15);
    t.GetGameObject().AddComponentInternal(&emitter);
    emitter.AwakeFromLoad(kAwakeCreatedFromCode);
    return emitter;
}
