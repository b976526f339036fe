/*
 * Carries the particle system component's lifetime, loading, playback control and script access;
 * the per-frame phases Update0, Update1 and Update2 are called from here. Requests mostly work by
 * setting flags in the shared state: playing, stopEmitting and needRestart together tell a
 * running, paused or stopped system apart, and joining or leaving the manager's list decides
 * whether frames reach it. Simulate restarts or continues a system, runs the three phases once
 * over the requested time and leaves it paused; prewarming and the catch-up after culling both go
 * through it. Changes that the closed form cannot reproduce set invalidateProcedural, which a
 * restart clears. Jobs may be working on the same buffers, so Simulate, Deactivate and the
 * destructor finish them first.
 */
#include "Runtime/ParticleSystem/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Runtime/ParticleSystem/Modules/CollisionModule.h"
#include "Runtime/ParticleSystem/Modules/ColorModule.h"
#include "Runtime/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/ParticleSystem/Modules/RotationModule.h"
#include "Runtime/ParticleSystem/Modules/SizeModule.h"
#include "Runtime/ParticleSystem/Modules/SubModule.h"
#include "Runtime/ParticleSystem/Modules/UVModule.h"
#include "Runtime/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemUtils.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The untyped receiver is taken as a Component first and only then narrowed, so the address passed
// in must be that of the Component base.
void OnMeshDeleted(void* receiver, int, MessageData&)
{
    static_cast<ParticleSystem*>(static_cast<Orvik::Component*>(receiver))->DidDeleteMesh();
}

void OnMeshModified(void* receiver, int, MessageData&)
{
    static_cast<ParticleSystem*>(static_cast<Orvik::Component*>(receiver))->DidModifyMesh();
}

// A start colour channel as a byte: clamped to 0 … 1 (NaN 0), times 255, rounded.
UInt8 ColorChannelToByte(float value)
{
    const float clamped = value > 0.0f ? std::min(value, 1.0f) : 0.0f;
    // The cast cuts off the fraction, so adding a half rounds to nearest: 0.5 gives 127.5 + 0.5 =
    // 128. A full channel gives 255.5, cut to 255, so the byte cannot overflow.
    return static_cast<UInt8>(clamped * 255.0f + 0.5f);
}

// No renderer, or one that does not stretch its particles.
bool IsUnstretched(const ParticleSystem& system)
{
    const ParticleSystemRenderer* renderer = system.QueryComponent<ParticleSystemRenderer>();
    return renderer == nullptr || renderer->GetData().renderMode != kParticleRenderStretchedBillboard;
}
} // namespace

// The states and most modules live on the heap under kMemParticles, and ThreadedCleanup has to
// free each with that same label. An m_EmittersIndex of -1 means the system is not listed, which
// the destructor relies on.
ParticleSystem::ParticleSystem(MemLabelId label, ObjectCreationMode mode)
    : Orvik::Component(label, mode), m_ReadOnlyState(ORVIK_NEW(ParticleSystemReadOnlyState, kMemParticles)()),
      m_State(ORVIK_NEW(ParticleSystemState, kMemParticles)()), m_SizeModule(ORVIK_NEW(SizeModule, kMemParticles)()),
      m_RotationModule(ORVIK_NEW(RotationModule, kMemParticles)()), m_ColorModule(ORVIK_NEW(ColorModule, kMemParticles)()),
      m_UVModule(ORVIK_NEW(UVModule, kMemParticles)()), m_VelocityModule(ORVIK_NEW(VelocityModule, kMemParticles)()),
      m_ForceModule(ORVIK_NEW(ForceModule, kMemParticles)()), m_ExternalForcesModule(ORVIK_NEW(ExternalForcesModule, kMemParticles)()),
      m_ClampVelocityModule(ORVIK_NEW(ClampVelocityModule, kMemParticles)()),
      m_SizeBySpeedModule(ORVIK_NEW(SizeBySpeedModule, kMemParticles)()),
      m_RotationBySpeedModule(ORVIK_NEW(RotationBySpeedModule, kMemParticles)()),
      m_ColorBySpeedModule(ORVIK_NEW(ColorBySpeedModule, kMemParticles)()), m_CollisionModule(ORVIK_NEW(CollisionModule, kMemParticles)()),
      m_SubModule(ORVIK_NEW(SubModule, kMemParticles)()), m_JobDeltaTime(1.0f), m_JobHasRenderer(false), m_JobRenderMode(0),
      m_JobLengthScale(0.0f), m_JobVelocityScale(0.0f), m_CachedCollisionQuality(0), m_RayCastInterval(0), m_RayCastCountdown(0),
      m_RayBudget(0), m_EmittersIndex(-1), m_StepsLengthened(false), m_WarnedStepsLengthened(false), m_LastSubSteps(0), m_Update2Count(0),
      m_TakingSubEmission(false)
{
    // Decided by every read; until one, bounds are exact and nothing culls itself.
    m_State->supportsProcedural = false;
}

ParticleSystem::~ParticleSystem()
{
    // A job may still be simulating this system: finish the frame first.
    if (m_EmittersIndex >= 0)
        SyncJobs();
    // Leaving the list comes before the cleanup, because ThreadedCleanup frees the state and
    // modules that a listed system is updated with.
    RemoveFromManager();
    ThreadedCleanup();
}

// Frees what the constructor allocated. It must run after the jobs are finished and the system is
// off the list, since nearly every method here dereferences m_State without a check.
void ParticleSystem::ThreadedCleanup()
{
    ORVIK_DELETE(m_State, kMemParticles);
    ORVIK_DELETE(m_ReadOnlyState, kMemParticles);
    ORVIK_DELETE(m_SizeModule, kMemParticles);
    ORVIK_DELETE(m_RotationModule, kMemParticles);
    ORVIK_DELETE(m_ColorModule, kMemParticles);
    ORVIK_DELETE(m_UVModule, kMemParticles);
    ORVIK_DELETE(m_VelocityModule, kMemParticles);
    ORVIK_DELETE(m_ForceModule, kMemParticles);
    ORVIK_DELETE(m_ExternalForcesModule, kMemParticles);
    ORVIK_DELETE(m_ClampVelocityModule, kMemParticles);
    ORVIK_DELETE(m_SizeBySpeedModule, kMemParticles);
    ORVIK_DELETE(m_RotationBySpeedModule, kMemParticles);
    ORVIK_DELETE(m_ColorBySpeedModule, kMemParticles);
    ORVIK_DELETE(m_CollisionModule, kMemParticles);
    ORVIK_DELETE(m_SubModule, kMemParticles);
    m_State = nullptr;
    m_ReadOnlyState = nullptr;
}

void ParticleSystem::RegisterClass()
{
    // The base class has to be known first, because the registration below names it as the parent.
    if (Object::ClassIDToRTTI(CLASS_Component) == nullptr)
        Orvik::Component::RegisterClass();
    Object::RegisterClass(CLASS_ParticleSystem, CLASS_Component, "ParticleSystem", sizeof(ParticleSystem), PRODUCE, false, false);
}

void ParticleSystem::InitializeClass()
{
    Orvik::GameObject::RegisterMessageHandler(CLASS_ParticleSystem, kDidDeleteMesh, OnMeshDeleted, CLASS_Mesh);
    Orvik::GameObject::RegisterMessageHandler(CLASS_ParticleSystem, kDidModifyMesh, OnMeshModified, kMessageParamNone);
}

Object* ParticleSystem::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW_ALIGNED(ParticleSystem, label, 16)(label, mode);
}

// One body serves both reading and writing, so the order of these calls is the order of the stored
// data. Each consistency check directly follows the transfer of its own part, so later steps see
// the corrected values.
template <class TransferFunction> void ParticleSystem::Transfer(TransferFunction& transfer)
{
    Orvik::Component::Transfer(transfer);
    m_ReadOnlyState->Transfer(transfer);
    m_ReadOnlyState->CheckConsistency();
    transfer.Transfer(m_InitialModule, "InitialModule");
    // Taken before CheckConsistency, so that the warning can report the number as it was stored
    // even when the check changes it.
    const int32_t storedLimit = m_InitialModule.GetMaxNumParticles();
    m_InitialModule.CheckConsistency();
    if constexpr (TransferFunction::IsReading())
    {
        if (storedLimit > InitialModule::kMaxParticleLimit)
        {
            char text[256];
            snprintf(text, sizeof(text), "Particle system's 'Max Particles' of %d is above the limit of %d: it holds at most %d particles.",
                     storedLimit, InitialModule::kMaxParticleLimit, InitialModule::kMaxParticleLimit);
            DebugStringToFile(text, 0, __FILE__, __LINE__, kScriptingWarning, GetInstanceID());
        }
    }
    transfer.Transfer(m_ShapeModule, "ShapeModule");
    m_ShapeModule.CheckConsistency();
    transfer.Transfer(m_EmissionModule, "EmissionModule");
    m_EmissionModule.CheckConsistency();
    transfer.Transfer(*m_SizeModule, "SizeModule");
    transfer.Transfer(*m_RotationModule, "RotationModule");
    transfer.Transfer(*m_ColorModule, "ColorModule");
    transfer.Transfer(*m_UVModule, "UVModule");
    m_UVModule->CheckConsistency();
    transfer.Transfer(*m_VelocityModule, "VelocityModule");
    transfer.Transfer(*m_ForceModule, "ForceModule");
    transfer.Transfer(*m_ExternalForcesModule, "ExternalForcesModule");
    transfer.Transfer(*m_ClampVelocityModule, "ClampVelocityModule");
    m_ClampVelocityModule->CheckConsistency();
    transfer.Transfer(*m_SizeBySpeedModule, "SizeBySpeedModule");
    m_SizeBySpeedModule->CheckConsistency();
    transfer.Transfer(*m_RotationBySpeedModule, "RotationBySpeedModule");
    m_RotationBySpeedModule->CheckConsistency();
    transfer.Transfer(*m_ColorBySpeedModule, "ColorBySpeedModule");
    m_ColorBySpeedModule->CheckConsistency();
    transfer.Transfer(*m_CollisionModule, "CollisionModule");
    m_CollisionModule->CheckConsistency();
    transfer.Transfer(*m_SubModule, "SubModule");
    if constexpr (TransferFunction::IsReading())
    {
        // Has to come after the last module, since the answer depends on the settings of many of
        // them. The closed form also stays invalid after a read, until AwakeFromLoad or a restart
        // in Play clears the flag.
        m_State->supportsProcedural = DetermineSupportsProcedural(*this);
        m_State->invalidateProcedural = true;
    }
}

IMPLEMENT_OBJECT_SERIALIZE(ParticleSystem)

void ParticleSystem::MainThreadCleanup()
{
    m_ShapeModule.MainThreadCleanup();
    Orvik::Component::MainThreadCleanup();
}

void ParticleSystem::SmartReset()
{
    Orvik::Component::SmartReset();
    AddParticleSystemRenderer();
}

void ParticleSystem::AddParticleSystemRenderer()
{
    Orvik::GameObject* go = GetGameObjectPtr();
    // An existing renderer is left untouched, so calling this again neither adds a second one nor
    // resets its material.
    if (go == nullptr || go->QueryComponent<ParticleSystemRenderer>() != nullptr)
        return;
    std::string error;
    Orvik::Component* added = Orvik::ProduceAndAddComponent(*go, CLASS_ParticleSystemRenderer, &error);
    if (!error.empty())
    {
        LogStringMsg("%s", error.c_str());
        return;
    }
    // The player has no default particle material: slot 0 stays empty.
    if (ParticleSystemRenderer* renderer = dynamic_cast<ParticleSystemRenderer*>(added))
    {
        // Slot 0 must exist before it is assigned; a renderer that already has slots keeps their
        // count.
        if (renderer->GetMaterialCount() == 0)
            renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Material>(), 0);
    }
}

bool ParticleSystem::IsGameObjectActive() const
{
    const Orvik::GameObject* go = GetGameObjectPtr();
    return go != nullptr && go->IsActive();
}

// The matrix is taken without scale and the scale is kept apart in emitterScale, so worldToLocal
// undoes only rotation and translation. Without a transform the previous values stay in place.
void ParticleSystem::UpdateTransformState(ParticleSystemState& state) const
{
    const Transform* found = GetGameObject().QueryComponentTransform();
    if (found == nullptr)
        return;
    const Transform& transform = *found;
    state.localToWorld = transform.GetLocalToWorldMatrixNoScale();
    InvertMatrix4x4_General3D(state.localToWorld.GetPtr(), state.worldToLocal.GetPtr());
    state.emitterScale = transform.GetWorldScaleLossy();
}

// Particles of a system that moves with its transform are kept in local space, so they are emitted
// with no transform at all; otherwise they are placed in the world at birth.
Matrix4x4f ParticleSystem::GetEmitMatrix() const
{
    return m_ReadOnlyState->moveWithTransform ? Matrix4x4f::identity : m_State->localToWorld;
}

void ParticleSystem::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Orvik::Component::AwakeFromLoad(mode);
    m_InitialModule.AwakeFromLoad(this, *m_ReadOnlyState);
    m_ShapeModule.AwakeFromLoad(this, *m_ReadOnlyState);
    // The two modules above are woken in any case. What follows needs an active game object, and a
    // default-mode load stops here, so it neither starts playing nor joins the list.
    if (GetGameObjectPtr() == nullptr || mode == kDefaultAwakeFromLoad || !IsGameObjectActive())
        return;
    // The matrices are refreshed before Play, because a prewarming system already emits and
    // simulates particles inside that call.
    UpdateTransformState(*m_State);
    m_State->maxSize = 0.0f;
    m_State->invalidateProcedural = false;
    if (IsWorldPlaying() && m_ReadOnlyState->playOnAwake && mode != kAwakeAnimated)
        Play(true);
    // Also covers a system that does not play on awake but was loaded while playing, or that still
    // holds particles to be aged.
    if (m_Particles.array_size() > 0 || m_State->playing)
        AddToManager();
}

void ParticleSystem::Play(bool autoPrewarm)
{
    if (!IsGameObjectActive())
        return;
    ParticleSystemState& state = *m_State;
    // A sub-emitter is driven by its parent's commands, so it skips delay, prewarm and clock. It
    // is only marked as playing and listed, and a second Play while it plays changes nothing.
    if (state.isSubEmitter)
    {
        if (!state.playing)
        {
            state.playing = true;
            state.needRestart = true;
            AddToManager();
        }
        return;
    }
    state.stopEmitting = false;
    state.playing = true;
    // Set after Stop, Deactivate or a failed fast-forward. Pause clears it, so playing a paused
    // system skips this block and goes on with its clock, loops and emission fraction intact.
    if (state.needRestart)
    {
        // A prewarming system gets no start delay. Simulate calls back with autoPrewarm false,
        // which is what keeps the two methods from calling each other without end.
        if (!m_ReadOnlyState->prewarm)
            state.delayT = m_ReadOnlyState->startDelay;
        else if (autoPrewarm && m_ReadOnlyState->looping)
            Simulate(0.0f, true); // leaves the prewarmed particles in place
        // Simulate leaves the system paused, so playing has to be set again here.
        state.playing = true;
        state.t = 0.0f;
        state.numLoops = 0;
        state.invalidateProcedural = false;
        state.accumulatedDt = 0.0f;
        state.emissionState.particleSpacing = 0.0f;
        state.emissionState.toEmitAccumulator = 0.0f;
        state.needRestart = false;
    }
    if (state.culled && IsUnstretched(*this) && state.supportsProcedural && !state.invalidateProcedural)
    {
        // Still unseen: the time from now on is caught up when seen again.
        Cull();
        return;
    }
    AddToManager();
}

// Drops the particles but keeps the clock, loop count and remaining delay, which together with
// cullTime are what RendererBecameVisible needs to rebuild them. A system that was already
// stopping also loses playing in KillParticles, so it does not resume when seen.
void ParticleSystem::Cull()
{
    if (!IsWorldPlaying())
        return;
    m_State->culled = true;
    KillParticles();
    m_State->cullTime = GetTimeManager().GetCurTime();
    RemoveFromManager();
}

void ParticleSystem::RendererBecameInvisible()
{
    const ParticleSystemRenderer* renderer = QueryComponent<ParticleSystemRenderer>();
    if (renderer == nullptr || !renderer->IsInScene() || m_State->culled)
        return;
    // Only a system that can be rebuilt from its settings may drop its particles. With script-made
    // particles, or settings changed since the last restart, it keeps simulating unseen.
    if (renderer->GetData().renderMode == kParticleRenderStretchedBillboard || !m_State->supportsProcedural ||
        m_State->invalidateProcedural)
        return;
    Cull();
}

void ParticleSystem::RendererBecameVisible()
{
    ParticleSystemState& state = *m_State;
    if (!state.culled)
        return;
    // Cleared before anything else, because Play would otherwise find the system still culled and
    // cull it again instead of listing it.
    state.culled = false;
    if (state.stopEmitting || !state.playing || !IsWorldPlaying() || !IsUnstretched(*this) || !state.supportsProcedural ||
        state.invalidateProcedural)
        return;
    const double elapsed = GetTimeManager().GetCurTime() - state.cullTime;
    // The start delay counts as time since play: what was waited of it
    // before the cull is caught up too, and what was left of it holds the
    // clock back (a prewarmed system starts without one).
    const double delayLeft = m_ReadOnlyState->prewarm ? 0.0 : std::max(static_cast<double>(state.delayT), 0.0);
    const double delayWaited = m_ReadOnlyState->prewarm ? 0.0 : std::max(static_cast<double>(m_ReadOnlyState->startDelay) - delayLeft, 0.0);
    // A system that does not loop is over once its clock passes duration plus lifetime. With a
    // duration of 5, a lifetime of 2, the clock at 3 and no delay left, 5 unseen seconds give 8 >
    // 7, so it is cleared rather than simulated.
    if (!m_ReadOnlyState->looping &&
        state.t + elapsed - delayLeft > static_cast<double>(m_InitialModule.GetLifeTimeCurve().scalar) + m_ReadOnlyState->lengthInSec)
    {
        // Everything it would have shown is over.
        state.needRestart = true;
        state.stopEmitting = true;
        Clear(true);
        return;
    }
    // Simulate restarts with the full start delay, so the part already waited is added back. With
    // a delay of 2, 0.5 of it left and 3 seconds unseen at clock 0, this passes 1.5 + 3 = 4.5;
    // Simulate takes off 2 and simulates the remaining 2.5.
    Simulate(static_cast<float>(delayWaited + elapsed + static_cast<double>(state.numLoops) * m_ReadOnlyState->lengthInSec + state.t),
             true);
    // Simulate ended paused with needRestart false, so this only resumes and lists the system; it
    // does not prewarm a second time.
    Play(true);
}

void ParticleSystem::AutoPrewarm()
{
    // A time of 0 still does work: for a prewarming system the start is moved back by one whole
    // window, which is then simulated up to 0.
    if (m_ReadOnlyState->prewarm && m_ReadOnlyState->looping)
        Simulate(0.0f, true);
}

void ParticleSystem::Simulate(float t, bool restart)
{
    // Scripts may call this while the frame's jobs run (this system's or its
    // children's): they finish first.
    SyncJobs();
    ParticleSystemState& state = *m_State;
    // Continues from the present particles and clock. The closed form is not used here, and the
    // flags set at the end are those of a paused system, so a later Play resumes from this point.
    if (!restart)
    {
        state.playing = true;
        state.recordSubEmits = false;
        Update0(*this, *m_ReadOnlyState, state, t, true);
        Update1(*this, m_Particles, t, true, false, 0);
        Update2(*this, *m_ReadOnlyState, state, true);
        state.playing = false;
        state.needRestart = false;
        RemoveFromManager();
        return;
    }
    // The seeds are reset before anything below emits, so a restart does not depend on how many
    // random numbers earlier playback used.
    m_InitialModule.ResetSeed(*m_ReadOnlyState);
    m_ShapeModule.ResetSeed(*m_ReadOnlyState);
    // Both flags must be set before Clear and Play: stopEmitting makes KillParticles end the
    // current playback, and needRestart makes Play reset the clock and the delay.
    state.needRestart = true;
    state.stopEmitting = true;
    Clear(true);
    Play(false);
    float left = t;
    // The start delay uses up time first. With a delay of 2, a t of 5 leaves 3 to simulate and no
    // delay, while a t of 0.5 leaves nothing to simulate and 1.5 of the delay still to wait.
    if (state.delayT > 0.0f)
    {
        const float d = state.delayT - t;
        state.delayT = std::max(d, 0.0f);
        left = d > 0.0f ? 0.0f : -d;
    }
    float prewarmTime = 0.0f;
    // On failure the system ends up stopped and empty, not paused, so the next Play starts it
    // over.
    if (!ComputePrewarmStartParameters(prewarmTime, left))
    {
        state.needRestart = true;
        state.stopEmitting = true;
        Clear(true);
        return;
    }
    // Asked only after Play, whose restart has cleared invalidateProcedural; asked earlier, an old
    // script change could still rule out the closed form.
    const bool procedural = CheckSupportsProcedural(*this);
    state.recordSubEmits = false;
    Update0(*this, *m_ReadOnlyState, state, prewarmTime, true);
    Update1(*this, m_Particles, prewarmTime, true, procedural, 0);
    Update2(*this, *m_ReadOnlyState, state, true);
    state.playing = false;
    state.needRestart = false;
    RemoveFromManager();
}

bool ParticleSystem::ComputePrewarmStartParameters(float& prewarmTime, float t)
{
    const ParticleSystemReadOnlyState& readOnlyState = *m_ReadOnlyState;
    ParticleSystemState& state = *m_State;
    const float fixed = GetTimeManager().GetFixedDeltaTime();
    const float maxLife = m_InitialModule.GetLifeTimeCurve().FindMinMax().y;
    const float length = readOnlyState.lengthInSec;
    if (!readOnlyState.looping && t > maxLife + length)
        return false;
    // Particles born longer ago than the longest lifetime are dead by t, so only this much time
    // needs simulating. Enabled sub-emitters widen the window, as their particles can outlive the
    // parent's.
    const float window = std::max(maxLife, m_SubModule->GetEnabled() ? CalculateSubEmitterMaximumLifeTime(maxLife) : 0.0f);
    // The part of t that does not fill a whole fixed step is added to the window, which puts the
    // start on a step boundary. With t = 10.01, steps of 0.02 and a window of 2, prewarmTime is
    // 2.01 and the start is 8.
    const float frac = std::fmod(t, fixed);
    prewarmTime = window + frac;
    float start = t - window - frac;
    float span;
    float sign = 1.0f;
    bool precise = true;
    // Time before 0 counts as earlier cycles. With t = 0, a window of 2 and a length of 5, the
    // start is -2, span is 2 and one cycle added gives 3, so simulating 2 seconds ends exactly at
    // the end of a cycle.
    if (readOnlyState.prewarm)
    {
        sign = start < 0.0f ? -1.0f : 1.0f;
        span = std::fabs(start);
        // Back into the previous cycles; once a cycle no longer changes the
        // start, the window cannot be stepped.
        while (start < 0.0f)
        {
            const float next = start + length;
            if (next == start)
            {
                precise = false;
                break;
            }
            start = next;
        }
    }
    else
    {
        // Without prewarm nothing exists before time 0: with t = 1 and a window of 2, only 1
        // second is simulated, starting from 0.
        prewarmTime = std::min(prewarmTime, t);
        span = std::max(start, 0.0f);
        start = span;
    }
    state.t = precise ? std::fmod(start, length) : 0.0f;
    const float end = start + span;
    // Large floats swallow a small step: near 1048576 neighbouring values are 0.125 apart, so
    // adding 0.02 changes nothing and the clock would stand still. Both ends are tested before
    // anything is stepped.
    if (!precise || !(start + fixed != start && end + fixed != end))
    {
        DebugStringToFile("Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is likely a too large value.",
                          0, __FILE__, __LINE__, kError, GetInstanceID());
        return false;
    }
    // The emission fraction of the windows before the start, in at most as
    // many windows as one update has steps: longer windows beyond that, as
    // the update lengthens its steps.
    ParticleSystemEmissionState scratch;
    scratch.particleSpacing = 0.0f;
    scratch.toEmitAccumulator = 0.0f;
    // A span of 2 in steps of 0.02 makes 100 windows. A span of 2000 would need 100000, above the
    // cap of 65536, so the step grows to about 0.0305. The 1e-4 keeps rounding from adding one
    // more window.
    const double windows = std::ceil((static_cast<double>(end) - 1e-4 - start) / fixed);
    const float step =
        windows > kMaxSubStepsPerUpdate ? static_cast<float>((static_cast<double>(end) - start) / kMaxSubStepsPerUpdate) : fixed;
    int count = 0;
    // The count is bounded as well as the time, so accumulated rounding in f cannot push the loop
    // past the cap.
    for (float f = start; f + 1e-4f < end && count < kMaxSubStepsPerUpdate; f += step, ++count)
    {
        if (!m_EmissionModule.GetEnabled())
            continue;
        uint64_t numContinuous = 0;
        // The returned number of particles is ignored, as only the fraction gathered in scratch
        // matters. Both ends are wrapped on their own, so a window across the cycle end runs
        // backwards: with a length of 5, 4.99 to 5.01 becomes 4.99 to 0.01.
        EmitFromData(scratch, numContinuous, m_EmissionModule.GetEmissionData(), Vector3f::zero, std::fmod(f, length),
                     std::fmod(f + step, length), step, length);
    }
    const float w = scratch.toEmitAccumulator;
    // A start moved up from before 0 takes the complement, so a gathered fraction of 0.25 becomes
    // 0.75. The small surplus keeps rounding from leaving a particle just short of whole.
    state.emissionState.toEmitAccumulator = (sign > 0.0f ? w : 1.0f - w) + 1e-4f;
    return true;
}

float ParticleSystem::CalculateSubEmitterMaximumLifeTime(float extra) const
{
    // The systems on the chain from the first caller down to here.
    const ParticleSystem* chain[kMaxSubEmitterChain];
    return SubEmitterMaximumLifeTime(*this, extra, chain, 0);
}

// Walks the sub-emitters depth first, passing the summed lifetime down. With 2 from the caller, a
// child of 3 gives 5 and its own child of 1 gives 6, which is the result.
float ParticleSystem::SubEmitterMaximumLifeTime(const ParticleSystem& system, float extra, const ParticleSystem** chain, int depth)
{
    // Checked before chain is written, as the array has exactly kMaxSubEmitterChain entries.
    if (depth >= kMaxSubEmitterChain)
        return 0.0f;
    chain[depth] = &system;
    float result = 0.0f;
    ParticleSystem* children[SubModule::kNumSubEmitters];
    const int count = system.m_SubModule->GetSubEmitterPtrs(children);
    for (int i = 0; i < count; ++i)
    {
        const ParticleSystem* child = children[i];
        // The search covers this system too, so one that emits into itself or back into an
        // ancestor is skipped instead of recursing forever. The same child reached over separate
        // branches is still followed in each.
        if (std::find(chain, chain + depth + 1, child) != chain + depth + 1)
            continue;
        const float v = child->m_InitialModule.GetLifeTimeCurve().FindMinMax().y + extra;
        result = std::max(result, std::max(v, 0.0f));
        result = std::max(result, SubEmitterMaximumLifeTime(*child, v, chain, depth + 1));
    }
    return result;
}

// Leaves playing and the particles alone, so those already alive go on being updated. IsStopped
// turns true only once playing is cleared as well.
void ParticleSystem::Stop()
{
    m_State->needRestart = true;
    m_State->stopEmitting = true;
}

void ParticleSystem::Pause()
{
    m_State->playing = false;
    m_State->needRestart = false;
    RemoveFromManager();
}

void ParticleSystem::KillParticles()
{
    m_Particles.array_resize(0);
    m_StagingParticles.array_resize(0);
    m_State->emitReplay.resize_uninitialized(0);
    // With emission over and no particles left there is nothing more to update. A system that is
    // still emitting stays listed and fills up again.
    if (m_State->stopEmitting)
    {
        m_State->playing = false;
        RemoveFromManager();
    }
}

void ParticleSystem::Clear(bool updateNow)
{
    KillParticles();
    if (updateNow)
    {
        // The bounds are recomputed from the now empty buffer, so the state no longer describes
        // the particles just removed.
        UpdateBounds(*this, m_Particles, *m_State);
        Update2(*this, *m_ReadOnlyState, *m_State, false);
    }
}

void ParticleSystem::Deactivate(Orvik::DeactivateOperation operation)
{
    Orvik::Component::Deactivate(operation);
    // The jobs may still be writing to the buffers that KillParticles empties, so they finish
    // first.
    SyncJobs();
    // stopEmitting has to be set before KillParticles, which clears playing only for a system that
    // has it set.
    m_State->needRestart = true;
    m_State->stopEmitting = true;
    KillParticles();
    RemoveFromManager();
}

// Puts the system on the list without a restart, so its clock and delay stay as they are. With
// stopEmitting set, the next KillParticles also ends playback; Play clears the flag again.
void ParticleSystem::KeepUpdating()
{
    if (!IsGameObjectActive())
        return;
    m_State->playing = true;
    m_State->stopEmitting = true;
    AddToManager();
}

void ParticleSystem::EmitParticleExternal(ParticleSystemParticle* record)
{
    // A particle handed in from outside has no emission record, so the closed form would lose it
    // when rebuilding the particles.
    m_State->invalidateProcedural = true;
    // The remaining lifetime may not exceed the start lifetime, or the particle would have a
    // negative age. The record of the caller is changed.
    record->lifetime = std::min(record->lifetime, record->startLifetime);
    m_State->maxSize = std::max(m_State->maxSize, record->size);
    // Written as a negated comparison so that a lifetime that is not a number is turned away along
    // with zero and negative ones.
    if (!(record->lifetime > 0.0f))
        return;
    KeepUpdating();
    m_Particles.AddParticle(record);
    // On an inactive game object KeepUpdating does nothing, so no frame update may follow and the
    // bounds are brought up to date here.
    if (!m_State->playing)
        UpdateBounds(*this, m_Particles, *m_State);
}

void ParticleSystem::SetParticlesExternal(ParticleSystemParticle* records, int count)
{
    const size_t n = static_cast<size_t>(std::max(count, 0));
    m_State->invalidateProcedural = true;
    // The optional channels must exist before the copy, which otherwise would have nowhere to put
    // those fields of the records.
    AllocateAllStructuresOfArrays();
    m_Particles.array_resize(n);
    // A block of records at a time, lifetimes first, then the copy while
    // the block is still in the cache. The largest size in a local: the
    // stores into the records could otherwise be the state's field.
    float maxSize = m_State->maxSize;
    bool anyDead = false;
    for (size_t b = 0; b < n; b += ParticleSystemParticles::kAOSBlockSize)
    {
        const size_t e = std::min(n, b + ParticleSystemParticles::kAOSBlockSize);
        for (size_t i = b; i < e; ++i)
        {
            const float lifetime = std::min(records[i].lifetime, records[i].startLifetime);
            records[i].lifetime = lifetime;
            // Only negative lifetimes count as dead here; a record with exactly 0 is kept, whereas
            // EmitParticleExternal rejects it.
            anyDead |= lifetime < 0.0f;
            maxSize = std::max(maxSize, records[i].size);
        }
        m_Particles.CopyFromArrayAOS(records, b, e);
    }
    m_State->maxSize = maxSize;
    // The copied lifetimes are the records' own: nothing to remove unless one
    // of them was negative.
    if (anyDead)
    {
        size_t alive = n;
        // The index stays put after a kill, so whatever KillParticle leaves in that slot is
        // examined too; the loop ends because alive shrinks.
        for (size_t i = 0; i < alive;)
        {
            if (m_Particles.lifetime[i] < 0.0f)
                KillParticle(*m_ReadOnlyState, *m_State, m_Particles, i, alive);
            else
                ++i;
        }
        m_Particles.array_resize(alive);
    }
    if (!m_State->playing)
        UpdateBounds(*this, m_Particles, *m_State);
}

void ParticleSystem::GetParticlesExternal(ParticleSystemParticle* records, int count)
{
    AllocateAllStructuresOfArrays();
    // A negative count becomes 0 and a large one is cut to what is alive: asking for 10 with 3
    // particles fills only the first 3 records.
    const size_t n = std::min(static_cast<size_t>(std::max(count, 0)), m_Particles.array_size());
    m_Particles.CopyToArrayAOS(records, n);
}

void ParticleSystem::GetNumTiles(int& x, int& y) const
{
    x = 1;
    y = 1;
    if (m_UVModule->GetEnabled())
        m_UVModule->GetNumTiles(x, y);
}

// Each buffer is tested on its own, as either may already have the channel. They need the same
// channels because staged particles are later merged into the live buffer.
void ParticleSystem::SetUsesRotationalSpeed()
{
    if (!m_Particles.usesRotationalSpeed)
        m_Particles.SetUsesRotationalSpeed();
    if (!m_StagingParticles.usesRotationalSpeed)
        m_StagingParticles.SetUsesRotationalSpeed();
}

void ParticleSystem::SetUsesAxisOfRotation()
{
    if (!m_Particles.usesAxisOfRotation)
        m_Particles.SetUsesAxisOfRotation();
    if (!m_StagingParticles.usesAxisOfRotation)
        m_StagingParticles.SetUsesAxisOfRotation();
}

void ParticleSystem::SetUsesEmitAccumulator(int count)
{
    m_Particles.SetUsesEmitAccumulator(count);
    m_StagingParticles.SetUsesEmitAccumulator(count);
}

// Grows only the live buffer, the one that scripts' records are copied to and from.
void ParticleSystem::AllocateAllStructuresOfArrays()
{
    if (!m_Particles.usesAxisOfRotation)
        m_Particles.SetUsesAxisOfRotation();
    m_Particles.SetUsesEmitAccumulator(ParticleSystemParticles::kMaxNumEmitAccumulators);
}

// Like the setters for rate, speed, lifetime and gravity, this rules out the closed form until the
// next restart, because living particles were made under the old setting. The setters for size,
// rotation and colour leave it valid.
void ParticleSystem::SetEnableEmission(bool value)
{
    m_State->invalidateProcedural = true;
    m_EmissionModule.SetEnabled(value);
}

namespace
{
// The scalar is also built into polyCurves, so those must be rebuilt with it; otherwise evaluation
// would go on using the old value.
void SetCurveScalar(MinMaxCurve& curve, float value)
{
    curve.scalar = value;
    BuildCurves(curve.polyCurves, curve.editorCurves, curve.scalar, curve.minMaxState);
}
} // namespace

void ParticleSystem::SetEmissionRate(float value)
{
    m_State->invalidateProcedural = true;
    SetCurveScalar(m_EmissionModule.GetEmissionData().rate, value);
}

void ParticleSystem::SetStartSpeed(float value)
{
    m_State->invalidateProcedural = true;
    SetCurveScalar(m_InitialModule.GetSpeedCurve(), value);
}

void ParticleSystem::SetStartSize(float value)
{
    SetCurveScalar(m_InitialModule.GetSizeCurve(), value);
}

void ParticleSystem::SetStartRotation(float value)
{
    SetCurveScalar(m_InitialModule.GetRotationCurve(), value);
}

void ParticleSystem::SetStartLifeTime(float value)
{
    m_State->invalidateProcedural = true;
    SetCurveScalar(m_InitialModule.GetLifeTimeCurve(), value);
}

// The colour is stored as bytes, so a value set by a script comes back in steps of 1/255: 0.5 is
// stored as 128 and read as about 0.502.
ColorRGBAf ParticleSystem::GetStartColor() const
{
    const ColorRGBA32 c = m_InitialModule.GetColor().maxColor;
    return ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}

void ParticleSystem::SetStartColor(const ColorRGBAf& value)
{
    m_InitialModule.GetColor().maxColor =
        ColorRGBA32(ColorChannelToByte(value.r), ColorChannelToByte(value.g), ColorChannelToByte(value.b), ColorChannelToByte(value.a));
}

void ParticleSystem::SetGravityModifier(float value)
{
    m_State->invalidateProcedural = true;
    m_InitialModule.SetGravityModifier(value);
}

// Hands over RegisterClass and InitializeClass as callbacks; no registration work is done directly
// in this function.
void RegisterClass_ParticleSystem()
{
    RegisterInitializeClassCallback(CLASS_ParticleSystem, ParticleSystem::RegisterClass, ParticleSystem::InitializeClass, nullptr, nullptr);
}
