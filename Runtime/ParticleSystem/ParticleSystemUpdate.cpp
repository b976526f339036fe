// The frame of every listed system (the list, the jobs, the ray budgets)
// and the update of one system: its three phases, the sub-steps, the start
// of new particles and the bounds.
#include <algorithm>
#include <cmath>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Settings/QualitySettings.h"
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
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemUtils.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The longest step the simulation takes without a fixed time step. A scaled frame time of 0.1 is
// cut into ceil(0.1 / 0.03) = 4 steps of 0.025, so the steps fill the frame evenly and no short
// one is left over.
const float kMaxSubStep = 0.03f;
const float kMinSubStep = 1e-5f;
const float kMinEmitterVelocityDt = 1e-4f;
const float kMinFrameDt = 1e-4f;
const float kStartSizeMargin = 0.71f;
// Mixed into a particle's own seed to draw its start speed. StartModules and UpdateProcedural must
// use the same value, or a particle rebuilt by the closed form would get another speed than the
// stepped one.
const uint32_t kStartSpeedRandomOffset = 0x96AA4DE3u;
const size_t kMaxStackJobs = 124;

// State shared by all listed systems. There are two fences because they are waited for at
// different points: BeginUpdateAll waits for the collision jobs itself, while the other jobs run
// on until CompletePendingJobs.
struct ParticleSystemManager
{
    dynamic_array<ParticleSystem*> activeEmitters{MemLabelId(kMemDynamicArrayId)};
    JobFence collisionJobFence;
    JobFence updateJobFence;
    int syncCalls = 0;
};

// The one manager of the process. Constant-initialised (no constructor runs),
// so it is ready before any static initialiser that might list a system; its
// list takes its first room, for 32 systems, at the first listing. At exit
// it frees that room through the memory manager, which is never torn down.
constinit ParticleSystemManager gParticleSystemManager;

// 0 (nothing to update) without a time manager.
float FrameDeltaTime()
{
    const TimeManager* time = static_cast<const TimeManager*>(GetManagerPtrFromContext(ManagerContext::kTimeManager));
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

// A system without a game object counts as inactive, so the frame takes it off the list and gives
// it no rays.
bool IsActiveSystem(const ParticleSystem& system)
{
    const Orvik::GameObject* go = system.GetGameObjectPtr();
    return go != nullptr && go->IsActive();
}
} // namespace

// The list.

void ParticleSystem::AddToManager()
{
    // The index doubles as the membership flag: -1 means not listed. Listing a system twice is
    // therefore harmless, and removal needs no search.
    if (m_EmittersIndex >= 0)
        return;
    dynamic_array<ParticleSystem*>& list = gParticleSystemManager.activeEmitters;
    if (list.capacity() == 0)
        list.reserve(32);
    m_EmittersIndex = static_cast<int>(list.size());
    list.push_back(this);
}

// Removes in constant time by moving the last system into the freed slot, so the order of the list
// is not kept. With A, B, C listed, removing A leaves C, B. A loop that removes while it walks
// must look at the same index again.
void ParticleSystem::RemoveFromManager()
{
    if (m_EmittersIndex < 0)
        return;
    dynamic_array<ParticleSystem*>& list = gParticleSystemManager.activeEmitters;
    const size_t index = static_cast<size_t>(m_EmittersIndex);
    m_EmittersIndex = -1;
    ParticleSystem* last = list.back();
    // The moved system has to learn its new slot, or its own later removal would overwrite the
    // wrong entry. When this system is itself the last one, popping is enough.
    if (last != this)
    {
        list[index] = last;
        last->m_EmittersIndex = static_cast<int>(index);
    }
    list.pop_back();
}

const dynamic_array<ParticleSystem*>& ParticleSystem::GetActiveEmitters()
{
    // This is the live list and not a copy: starting, emitting from or removing a system may
    // change it, or move its memory, while a caller walks it.
    return gParticleSystemManager.activeEmitters;
}

int ParticleSystem::GetSyncJobsCallCountForTesting()
{
    return gParticleSystemManager.syncCalls;
}

// The frame.

bool ParticleSystem::SystemWannaRayCast(const ParticleSystem& system)
{
    // Tells whether the system is due for rays this frame. AssignRayBudgets steps the countdown at
    // its end, so asked after that call the answer is about the next frame.
    const CollisionModule& collision = *system.m_CollisionModule;
    return IsActiveSystem(system) && collision.GetEnabled() && collision.GetType() == CollisionModule::kCollisionWorld &&
           system.m_RayCastCountdown == 0;
}

bool ParticleSystem::SystemWillRayCast(const ParticleSystem& system)
{
    // Tells whether rays were really granted. The answer holds once AssignRayBudgets has run for
    // the frame; a system that was due but got a share of 0 answers false.
    const CollisionModule& collision = *system.m_CollisionModule;
    return IsActiveSystem(system) && collision.GetEnabled() && collision.GetType() == CollisionModule::kCollisionWorld &&
           system.m_RayBudget > 0;
}

// Splits the frame's rays in two passes: each system that shares first gets an equal part, capped
// by its particle count, then what is left goes to those that still want more, in list order. With
// a budget of 100 and systems of 10 and 200 particles the share is 50: the first takes 10, the
// second 50, and the second pass gives it the remaining 40.
void ParticleSystem::AssignRayBudgets()
{
    dynamic_array<ParticleSystem*>& list = gParticleSystemManager.activeEmitters;
    for (ParticleSystem* system : list)
    {
        const int quality = system->m_CollisionModule->GetQuality();
        // The interval is set anew only when the quality changes, as doing so each frame would
        // restart the countdown and it would never reach 0. For quality 2 the countdown runs 4, 3,
        // 2, 1, 0, so the system casts in one frame out of five; other qualities stay at 0 and are
        // due each frame.
        if (quality != system->m_CachedCollisionQuality)
        {
            system->m_RayCastInterval = system->m_RayCastCountdown = quality == 2 ? 4 : 0;
            system->m_CachedCollisionQuality = quality;
        }
        // Budgets do not carry over: a system that is not due this frame must not cast with the
        // rays of an earlier one.
        system->m_RayBudget = 0;
    }
    // Who takes part: quality 0 or below casts for every particle, the others
    // share the quality level's budget.
    auto budgeted = [](const ParticleSystem& system) { return SystemWannaRayCast(system) && system.m_CollisionModule->GetQuality() > 0; };
    int budgetedCount = 0;
    for (ParticleSystem* system : list)
    {
        if (!SystemWannaRayCast(*system))
            continue;
        // These systems get one ray per particle, outside the shared budget, and are not counted
        // among those that divide it.
        if (system->m_CollisionModule->GetQuality() <= 0)
            system->m_RayBudget = static_cast<int>(std::min<size_t>(system->GetParticleCount(), INT32_MAX));
        else
            ++budgetedCount;
    }
    if (budgetedCount > 0)
    {
        // Without a current quality setting the total is 0 and the sharing systems get no rays.
        // The sums are in 64 bits, and a negative budget gives a share of 0.
        const QualitySettings::QualitySetting* quality = GetCurrentQualitySettingPtr();
        int64_t total = quality != nullptr ? quality->particleRaycastBudget : 0;
        const int64_t share = std::max<int64_t>(total / budgetedCount, 0);
        for (ParticleSystem* system : list)
        {
            if (!budgeted(*system))
                continue;
            const int64_t given = std::min<int64_t>(static_cast<int64_t>(system->GetParticleCount()), share);
            system->m_RayBudget = static_cast<int>(given);
            total = std::max<int64_t>(total - given, 0);
        }
        for (ParticleSystem* system : list)
        {
            if (!budgeted(*system))
                continue;
            // This is 0 for a system whose particles are all served already, and otherwise the
            // smaller of its unmet need and the rays left. Systems early in the list are thus
            // served first.
            const int64_t more = std::min<int64_t>(static_cast<int64_t>(system->GetParticleCount()) - system->m_RayBudget, total);
            if (more <= 0)
                continue;
            system->m_RayBudget += static_cast<int>(more);
            total -= more;
        }
    }
    // The countdown moves last because both passes above test it for 0 through SystemWannaRayCast.
    // Stepped earlier, a system could be counted as sharing and then be passed over when the rays
    // are given out.
    for (ParticleSystem* system : list)
    {
        if (system->m_RayCastCountdown > 0)
            --system->m_RayCastCountdown;
        else
            system->m_RayCastCountdown = system->m_RayCastInterval;
    }
}

// The entry point of a job; data is the system that BeginUpdateAll stored there. The time step and
// the ray budget come from fields written on the main thread before the job was scheduled.
void ParticleSystem::UpdateFunction(void* data)
{
    ParticleSystem& system = *static_cast<ParticleSystem*>(data);
    Update1(system, system.m_Particles, system.m_JobDeltaTime, false, false, system.m_RayBudget);
}

// Runs in a fixed order: Update0 prepares each active system on the main thread, the ray budgets
// are shared out, then one job per system runs Update1. Update2 follows in CompletePendingJobs,
// after the last job has ended.
void ParticleSystem::BeginUpdateAll()
{
    const float dt = FrameDeltaTime();
    // Written as a negated comparison so that a NaN frame time is turned away too. Nothing is
    // prepared or scheduled in such a frame.
    if (!(dt >= kMinFrameDt))
        return;
    ParticleSystemManager& manager = gParticleSystemManager;
    dynamic_array<ParticleSystem*>& list = manager.activeEmitters;
    for (size_t i = 0; i < list.size();)
    {
        ParticleSystem& system = *list[i];
        if (!IsActiveSystem(system))
        {
            // The last system moves into this slot: examine it again.
            system.RemoveFromManager();
            continue;
        }
        // Must be set before Update0, which allocates the command buffer for sub-emitter births
        // only when this flag is on.
        system.m_State->recordSubEmits = true;
        Update0(system, *system.m_ReadOnlyState, *system.m_State, dt, false);
        ++i;
    }
    s_JobsPending = true;
    // Has to come before the jobs are scheduled, since each job reads its system's budget, and
    // after the loop above, which has taken inactive systems off the list.
    AssignRayBudgets();

    const size_t count = list.size();
    // Two arrays of full length, because any split is possible: all systems may have collision
    // enabled, or none. From 125 systems on, one heap block of twice the count takes their place,
    // its second half holding the update jobs.
    Job stackJobs[2][kMaxStackJobs];
    Job* collisionJobs = stackJobs[0];
    Job* updateJobs = stackJobs[1];
    Job* heapJobs = nullptr;
    if (count > kMaxStackJobs)
    {
        heapJobs = static_cast<Job*>(ORVIK_MALLOC(kMemTempAlloc, sizeof(Job) * count * 2));
        collisionJobs = heapJobs;
        updateJobs = heapJobs + count;
    }
    uint32_t numCollision = 0;
    uint32_t numUpdate = 0;
    for (ParticleSystem* system : list)
    {
        system->m_JobDeltaTime = dt;
        // Each system lands in exactly one of the two arrays, so no two jobs work on the same
        // system.
        Job& job = system->m_CollisionModule->GetEnabled() ? collisionJobs[numCollision++] : updateJobs[numUpdate++];
        job.function = &ParticleSystem::UpdateFunction;
        job.userData = system;
    }
    if (numCollision > 0)
        ScheduleDifferentJobsConcurrent(manager.collisionJobFence, collisionJobs, numCollision, kJobPriorityHigh);
    if (numUpdate > 0)
        ScheduleDifferentJobsConcurrent(manager.updateJobFence, updateJobs, numUpdate, kJobPriorityNormal);
    // Waits for the systems with collision enabled and no others. The remaining jobs may still be
    // running when this method returns, so code that touches particles or state after it has to
    // call SyncJobs first.
    CompleteFenceInternal(manager.collisionJobFence);
    if (heapJobs != nullptr)
        ORVIK_FREE(kMemTempAlloc, heapJobs);
}

void ParticleSystem::CompletePendingJobs()
{
    ParticleSystemManager& manager = gParticleSystemManager;
    ++manager.syncCalls;
    // The wait comes before any Update2: that phase plays back and clears what the jobs recorded,
    // and combines the bounds of child systems, whose jobs must have ended as well.
    CompleteFenceInternal(manager.updateJobFence);
    if (!(FrameDeltaTime() >= kMinFrameDt))
        return;
    // Update2 may change the list (sub-emitters join it): walk by index.
    for (size_t i = 0; i < manager.activeEmitters.size(); ++i)
    {
        ParticleSystem& system = *manager.activeEmitters[i];
        Update2(system, *system.m_ReadOnlyState, *system.m_State, false);
    }
    s_JobsPending = false;
}

// Ends the frame in two passes: collision messages go out first, then finished systems leave the
// list. In this order a receiver that emits new particles into an empty system keeps it listed.
void ParticleSystem::EndUpdateAll()
{
    SyncJobs();
    ParticleSystemManager& manager = gParticleSystemManager;
    dynamic_array<ParticleSystem*>& list = manager.activeEmitters;
    // Receivers run inside and may destroy, deactivate or play systems: the
    // list is read again at every index, so a removed system is not visited
    // again and one moved into the current slot is.
    for (size_t i = 0; i < list.size(); ++i)
    {
        ParticleSystem* system = list[i];
        if (!IsActiveSystem(*system) || !system->m_CollisionModule->GetUsesCollisionMessages())
            continue;
        // The ID is taken before the messages go out, because a receiver may destroy the system
        // and leave the pointer dangling. Afterwards the pointer is compared by address but not
        // followed.
        const int systemID = system->GetInstanceID();
        system->m_Particles.collisionEvents.SwapCollisionEventArrays();
        system->m_Particles.collisionEvents.SendCollisionEvents(*system);
        // Stepping back cancels the loop's increment. At index 0 the unsigned i wraps to its
        // largest value and the increment brings it back to 0, so the new occupant of slot 0 is
        // visited as well.
        if (Object::IDToPointer(systemID) == nullptr || i >= list.size() || list[i] != system)
        {
            // This slot now holds another system (or none): look at it again.
            if (i < list.size() && list[i] != system)
                --i;
        }
    }
    for (size_t i = 0; i < list.size();)
    {
        ParticleSystem& system = *list[i];
        // Having no particles is not enough to finish: a system that may still emit stays listed
        // through its empty moments. Only one that has stopped emitting is marked as not playing
        // and removed, and the system moved into its slot is examined next.
        if (system.m_Particles.array_size() == 0 && system.m_State->playing && system.m_State->stopEmitting)
        {
            system.m_State->playing = false;
            system.RemoveFromManager();
            continue;
        }
        ++i;
    }
}

// One system.

void ParticleSystem::SetupChannels()
{
    // Optional channels are switched on here, ahead of the simulation, which reads them by index.
    // SimulateParticles turns particles only if the rotational speed channel is in use, and birth
    // sub-emitters need one emission accumulator each.
    if (m_RotationModule->GetEnabled() || m_RotationBySpeedModule->GetEnabled())
        SetUsesRotationalSpeed();
    if (m_SubModule->GetEnabled())
    {
        const int births = m_SubModule->GetSubEmitterTypeCount(kParticleSystemSubTypeBirth);
        if (births > 0)
            SetUsesEmitAccumulator(births);
    }
}

void ParticleSystem::Update0(ParticleSystem& system, const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, float dt,
                             bool fixedTimeStep)
{
    // Read before UpdateTransformState overwrites the matrix: the difference of the two positions
    // is the emitter's move over this frame.
    const Vector3f previous = state.localToWorld.GetPosition();
    system.UpdateTransformState(state);
    // A very short step would turn a small move into a huge velocity, so the last value is kept
    // then, as it is while the system is not playing. A move of 0.5 in 0.02 seconds gives 25 units
    // per second.
    if (state.playing && dt > kMinEmitterVelocityDt)
    {
        if (readOnlyState.moveWithTransform)
            state.emitterVelocity = Vector3f::zero;
        else
            state.emitterVelocity = (state.localToWorld.GetPosition() - previous) / dt;
    }
    // The job reads this copy: main-thread code may set the physics gravity meanwhile.
    IPhysics* physics = GetIPhysics();
    state.gravity = physics != nullptr ? physics->GetGravity() : Vector3f::zero;
    AddStagingBuffer(system);
    const ParticleSystemRenderer* renderer = system.QueryComponent<ParticleSystemRenderer>();
    // The job works from these copies instead of querying the renderer component. UpdateBounds
    // uses them to decide whether, and how far, stretched billboards reach beyond their positions.
    system.m_JobHasRenderer = renderer != nullptr;
    if (renderer != nullptr)
    {
        const ParticleSystemRendererData& data = renderer->GetData();
        system.m_JobRenderMode = data.renderMode;
        system.m_JobLengthScale = data.lengthScale;
        system.m_JobVelocityScale = data.velocityScale;
        // Mesh particles turn about their axes.
        if (data.renderMode == kParticleRenderMesh)
            ParticleSystemRenderer::SetUsesAxisOfRotationRec(system, true);
    }
    // Comes before the sub-emitters are set up and before any job starts, so the channels are in
    // place when particles are created or moved.
    system.SetupChannels();
    // The job reads copies of the children's emission settings and records
    // its births into the command buffer; the main thread plays them.
    const int subEmitters = SetupSubEmitters(system, state);
    if (state.recordSubEmits && subEmitters > 0)
        AllocateSubEmitterCommandBuffer(state, subEmitters, CalculateMaximumSubEmitterEmitCount(system, state, dt, fixedTimeStep));
    // The job reads this snapshot of the wind zones: scripts may move them meanwhile.
    if (system.m_CollisionModule->GetEnabled())
        system.m_CollisionModule->AllocateAndCache(readOnlyState, state);
    if (system.m_ExternalForcesModule->GetEnabled())
        system.m_ExternalForcesModule->AllocateAndCache(readOnlyState, state);
}

void ParticleSystem::Update1(ParticleSystem& system, ParticleSystemParticles& particles, float dt, bool fixedTimeStep, bool procedural,
                             int rayBudget)
{
    const ParticleSystemReadOnlyState& readOnlyState = *system.m_ReadOnlyState;
    ParticleSystemState& state = *system.m_State;
    state.rayBudget = static_cast<uint64_t>(std::max(rayBudget, 0));
    system.m_LastSubSteps = 0;
    // A negative playback speed counts as 0, so time stands still and does not run backwards.
    const float scaledDt = std::max(0.0f, readOnlyState.speed) * dt;
    float stepDt;
    if (fixedTimeStep)
        stepDt = GetTimeManager().GetFixedDeltaTime();
    else if (scaledDt > kMaxSubStep)
        stepDt = scaledDt / std::ceil(scaledDt / kMaxSubStep);
    else
        stepDt = scaledDt;
    // A time that is not finite cannot be stepped: nothing is simulated.
    if (!(stepDt >= kMinSubStep) || !std::isfinite(scaledDt))
        return;
    if (!state.playing)
    {
        UpdateBounds(system, particles, state);
        return;
    }
    // Time that does not fill a whole step stays in the accumulator for the next update. With a
    // fixed step of 0.02 and frames of 0.03 one step runs in the first frame and two in the
    // second, rounding aside.
    state.accumulatedDt += scaledDt;
    // Emission over distance counts once a frame, over the frame's whole move.
    if (system.m_EmissionModule.GetEmissionData().type != 0 && !state.stopEmitting)
    {
        float toT = state.accumulatedDt + state.t;
        // The end of the emission interval is brought into the system's duration: with a length of
        // 5, a time of 5.3 becomes 0.3 when looping and 5 otherwise.
        toT = readOnlyState.looping ? std::fmod(toT, readOnlyState.lengthInSec) : std::min(toT, readOnlyState.lengthInSec);
        uint64_t numContinuous = 0;
        const uint64_t amount =
            EmitFromModules(system, readOnlyState, state.emissionState, numContinuous, state.emitterVelocity, state.t, toT, scaledDt);
        StartParticles(system, particles, toT, scaledDt, static_cast<size_t>(numContinuous), static_cast<size_t>(amount), 0.0f);
    }
    Update1Incremental(system, readOnlyState, state, particles, 0, stepDt, procedural);
    // In procedural mode the steps above have merely aged and added emission records; the
    // particles themselves are built from those records here, before their bounds are taken.
    if (procedural)
        UpdateProcedural(system, readOnlyState, state, particles);
    UpdateBounds(system, particles, state);
}

void ParticleSystem::Update1Incremental(ParticleSystem& system, const ParticleSystemReadOnlyState& readOnlyState,
                                        ParticleSystemState& state, ParticleSystemParticles& particles, size_t fromIndex, float stepDt,
                                        bool procedural)
{
    // The start delay uses up time before anything is simulated. A delay of 0.5 with 0.02
    // accumulated leaves 0.48 and no time; a delay of 0.01 with 0.03 accumulated ends and leaves
    // 0.02 to simulate.
    if (state.delayT > 0.0f)
    {
        const float d = state.delayT - state.accumulatedDt;
        state.accumulatedDt = d > 0.0f ? 0.0f : -d;
        state.delayT = std::max(d, 0.0f);
    }
    if (!(state.accumulatedDt >= stepDt))
        return;
    // A time that needs more than the most sub-steps is cut into that many
    // longer ones: the loop always ends, only the integration is coarser.
    const double needed = std::floor(static_cast<double>(state.accumulatedDt) / stepDt);
    const bool lengthened = needed > kMaxSubStepsPerUpdate;
    if (lengthened)
    {
        stepDt = state.accumulatedDt / static_cast<float>(kMaxSubStepsPerUpdate);
        system.m_StepsLengthened = true;
    }
    // The number of whole steps after the first, so that frameSteps - k counts those still to
    // come: for four steps 3, 2, 1, 0.
    const int frameSteps = lengthened ? kMaxSubStepsPerUpdate - 1 : static_cast<int>(needed) - 1;
    int k = 0;
    // Lengthened steps are counted and not measured against the accumulator, since repeated
    // subtraction of a rounded step could end the loop one step early or late.
    for (; lengthened ? k < kMaxSubStepsPerUpdate : (state.accumulatedDt >= stepDt && k <= kMaxSubStepsPerUpdate); ++k)
    {
        const float tBefore = state.t;
        if (lengthened)
            state.TickWrapping(readOnlyState, stepDt);
        else
            state.Tick(readOnlyState, stepDt);
        // The step that reaches the end of a system that does not loop emits nothing itself,
        // because stopEmitting is tested below. The particles already alive go on until their
        // lifetimes run out.
        if (!readOnlyState.looping && state.t >= readOnlyState.lengthInSec)
        {
            state.needRestart = true;
            state.stopEmitting = true;
        }
        // Whole steps still to come this frame: where emission places its particles.
        const float frameOffset = static_cast<float>(frameSteps - k);
        // Records just grow older here; no particle is moved step by step, which is what makes
        // replaying a long time cheap.
        if (procedural)
        {
            for (ParticleSystemEmitReplay& replay : state.emitReplay)
                replay.aliveTime += stepDt;
        }
        else
            UpdateModulesIncremental(system, readOnlyState, state, particles, fromIndex, stepDt);
        // Emission follows the simulation of the older particles, so newborn ones are not advanced
        // twice: StartModules already moves each by the part of the step it has lived.
        if (system.m_EmissionModule.GetEmissionData().type == 0 && !state.stopEmitting)
        {
            uint64_t numContinuous = 0;
            const uint64_t amount =
                EmitFromModules(system, readOnlyState, state.emissionState, numContinuous, state.emitterVelocity, tBefore, state.t, stepDt);
            if (procedural)
                StartParticlesProcedural(system, particles, state.t, stepDt, static_cast<size_t>(numContinuous),
                                         static_cast<size_t>(amount));
            else
                StartParticles(system, particles, state.t, stepDt, static_cast<size_t>(numContinuous), static_cast<size_t>(amount),
                               frameOffset);
        }
        // Staged particles join after the step, so they are first simulated in the next one.
        state.accumulatedDt -= stepDt;
        AddStagingBuffer(system);
        // The external forces pick their wind zones by the bounds.
        const bool another = lengthened ? k + 1 < kMaxSubStepsPerUpdate : state.accumulatedDt >= stepDt;
        // Between steps the bounds are refreshed for this module alone; after the last step
        // Update1 computes them anyway.
        if (!procedural && another && system.m_ExternalForcesModule->GetEnabled())
            UpdateBounds(system, particles, state);
    }
    // Drops the rounding remainder of the divided time, so that it does not leak into the next
    // update.
    if (lengthened)
        state.accumulatedDt = 0.0f;
    system.m_LastSubSteps = k;
}

// The order matters, as the modules work on the same particles one after another: the clamp comes
// after velocity and forces, and rotation by speed comes last, when the speed for this step is
// settled. The range lets StartModules run the same chain for a single newborn particle.
void ParticleSystem::UpdateModulesPreSimulationIncremental(ParticleSystem& system, const ParticleSystemReadOnlyState& readOnlyState,
                                                           ParticleSystemState& state, ParticleSystemParticles& particles, size_t fromIndex,
                                                           size_t toIndex, float dt)
{
    system.m_InitialModule.Update(readOnlyState, state, particles, fromIndex, toIndex, dt);
    if (system.m_RotationModule->GetEnabled())
        system.m_RotationModule->Update(readOnlyState, state, particles, fromIndex, toIndex);
    if (system.m_VelocityModule->GetEnabled())
        system.m_VelocityModule->Update(readOnlyState, state, particles, fromIndex, toIndex);
    if (system.m_ForceModule->GetEnabled())
        system.m_ForceModule->Update(readOnlyState, state, particles, fromIndex, toIndex, dt);
    if (system.m_ExternalForcesModule->GetEnabled())
        system.m_ExternalForcesModule->Update(readOnlyState, state, particles, fromIndex, toIndex, dt);
    if (system.m_ClampVelocityModule->GetEnabled())
        system.m_ClampVelocityModule->Update(readOnlyState, state, particles, fromIndex, toIndex);
    if (system.m_RotationBySpeedModule->GetEnabled())
        system.m_RotationBySpeedModule->Update(readOnlyState, state, particles, fromIndex, toIndex);
}

void ParticleSystem::UpdateModulesPostSimulationIncremental(ParticleSystem& system, const ParticleSystemReadOnlyState& readOnlyState,
                                                            ParticleSystemState& state, ParticleSystemParticles& particles,
                                                            size_t fromIndex, float dt)
{
    // The size is read again here because SimulateParticles may have removed particles. The old
    // count would reach past the end of the live ones.
    if (system.m_SubModule->GetEnabled())
        SubModule::Update(readOnlyState, state, particles, fromIndex, particles.array_size(), dt);
    if (system.m_CollisionModule->GetEnabled())
        system.m_CollisionModule->Update(readOnlyState, state, particles, fromIndex, dt);
}

void ParticleSystem::UpdateModulesIncremental(ParticleSystem& system, const ParticleSystemReadOnlyState& readOnlyState,
                                              ParticleSystemState& state, ParticleSystemParticles& particles, size_t fromIndex, float dt)
{
    UpdateModulesPreSimulationIncremental(system, readOnlyState, state, particles, fromIndex, particles.array_size(), dt);
    SimulateParticles(readOnlyState, state, particles, fromIndex, dt);
    UpdateModulesPostSimulationIncremental(system, readOnlyState, state, particles, fromIndex, dt);
}

// Returns how many particles to start in the interval. The first numContinuous of them are spread
// over the step by StartModules; the rest start together at its end. A disabled emission module
// gives 0 for both.
uint64_t ParticleSystem::EmitFromModules(const ParticleSystem& system, const ParticleSystemReadOnlyState& readOnlyState,
                                         ParticleSystemEmissionState& emissionState, uint64_t& numContinuous,
                                         const Vector3f& emitterVelocity, float fromT, float toT, float dt)
{
    numContinuous = 0;
    if (!system.m_EmissionModule.GetEnabled())
        return 0;
    return EmitFromData(emissionState, numContinuous, system.m_EmissionModule.GetEmissionData(), emitterVelocity, fromT, toT, dt,
                        readOnlyState.lengthInSec);
}

// Takes plain emission data and state instead of a system, so it can also run on a copy of the
// settings, without access to the system they came from.
uint64_t ParticleSystem::EmitFromData(ParticleSystemEmissionState& emissionState, uint64_t& numContinuous,
                                      const ParticleSystemEmissionData& emissionData, const Vector3f& emitterVelocity, float fromT,
                                      float toT, float dt, float length)
{
    uint64_t amount = 0;
    EmissionModule::Emit(emissionState, amount, numContinuous, emissionData, emitterVelocity, fromT, toT, dt, length);
    return amount;
}

// Ages and kills first, then moves, so no work goes into particles that have just died. A lifetime
// of exactly 0 survives the step; only a negative one ends the particle.
void ParticleSystem::SimulateParticles(const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state,
                                       ParticleSystemParticles& particles, size_t fromIndex, float dt)
{
    size_t count = particles.array_size();
    for (size_t i = fromIndex; i < count;)
    {
        particles.lifetime[i] -= dt;
        if (particles.lifetime[i] < 0.0f)
        {
            // The last particle moves into slot i: examine it again.
            KillParticle(readOnlyState, state, particles, i, count);
            // The particle moved into this slot comes from behind i and has not been aged yet, so
            // looking at the slot again takes dt from it exactly once.
            continue;
        }
        ++i;
    }
    // The loop lowers the local count while the array keeps its size; it is cut once here, and the
    // loops below run over survivors only.
    particles.array_resize(count);
    for (size_t i = fromIndex; i < count; ++i)
        particles.position[i] += (particles.velocity[i] + particles.animatedVelocity[i]) * dt;
    if (particles.usesRotationalSpeed)
    {
        for (size_t i = fromIndex; i < count; ++i)
            particles.rotation[i] += particles.rotationalSpeed[i] * dt;
    }
}

void ParticleSystem::StartModules(ParticleSystem& system, const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state,
                                  const ParticleSystemEmissionState& emissionState, const Vector3f& emitterVelocity,
                                  const Matrix4x4f& emitMatrix, ParticleSystemParticles& particles, size_t fromIndex, float dt, float t,
                                  size_t numContinuous, float frameOffset)
{
    // The initial module and the shape module set up the new particles first; the velocity they
    // leave is then scaled by the start speed and given the inherited share of the emitter's
    // velocity.
    system.m_InitialModule.Start(readOnlyState, state, particles, emitMatrix, fromIndex, t);
    if (system.m_ShapeModule.GetEnabled())
        system.m_ShapeModule.Start(readOnlyState, state, particles, emitMatrix, fromIndex, t);
    const float u = t / readOnlyState.lengthInSec;
    const MinMaxCurve& speed = system.m_InitialModule.GetSpeedCurve();
    const Vector3f inherited = emitterVelocity * system.m_InitialModule.GetInheritVelocity();
    size_t count = particles.array_size();
    for (size_t i = fromIndex; i < count; ++i)
    {
        // The random number depends on nothing but the particle's seed and a constant, so the
        // start speed can be reproduced later, as UpdateProcedural does.
        particles.velocity[i] *= Evaluate(speed, u, RandomFromSeed(particles.randomSeed[i], kStartSpeedRandomOffset));
        particles.velocity[i] += inherited;
    }
    for (size_t i = fromIndex; i < count;)
    {
        const size_t k = i - fromIndex;
        float f = 0.0f;
        if (k < numContinuous)
        {
            // The fraction of the step the particle has already lived. With an accumulator of 0.5
            // and a spacing of 0.25 the first three get 0.125, 0.375 and 0.625; in a step of 0.02
            // the first is thus 0.0025 seconds old. A NaN becomes 0, as does a negative value.
            const float spread = (emissionState.toEmitAccumulator + static_cast<float>(k)) * emissionState.particleSpacing;
            f = spread > 0.0f ? std::min(spread, 1.0f) : 0.0f;
        }
        UpdateModulesPreSimulationIncremental(system, readOnlyState, state, particles, i, i + 1, f * dt);
        // The emit matrix belongs to the end of the frame, so the particle is put back to where
        // the emitter was at its birth. In the first of four steps of 0.025, with f at 0.5 and an
        // emitter moving at 2 units per second, it goes back by 2 * (0.5 + 3) * 0.025 = 0.175.
        particles.position[i] -= emitterVelocity * ((f + frameOffset) * dt);
        particles.lifetime[i] -= f * dt;
        // A particle with a very short lifetime can die within the part of the step it has lived.
        // The last one takes its slot and is started in turn.
        if (particles.lifetime[i] < 0.0f && count > 0)
        {
            KillParticle(readOnlyState, state, particles, i, count);
            continue;
        }
        // Catches the particle up to the end of this step, by the same rule SimulateParticles uses
        // for a whole one.
        particles.position[i] += (particles.velocity[i] + particles.animatedVelocity[i]) * (f * dt);
        if (particles.usesRotationalSpeed)
            particles.rotation[i] += particles.rotationalSpeed[i] * (f * dt);
        // A newborn particle may already give birth emissions.
        if (system.m_SubModule->GetEnabled())
            SubModule::Update(readOnlyState, state, particles, i, i + 1, f * dt);
        ++i;
    }
    particles.array_resize(count);
}

void ParticleSystem::StartParticles(ParticleSystem& system, ParticleSystemParticles& particles, float t, float dt, size_t numContinuous,
                                    size_t amount, float frameOffset)
{
    if (amount == 0)
        return;
    // The particle limit is passed along, so fewer particles than asked for may be added.
    // StartModules therefore works from the first new index to the end of the array and does not
    // rely on amount.
    const size_t fromIndex = AddNewParticles(particles, amount, system.GetMaxNumParticles());
    StartModules(system, *system.m_ReadOnlyState, *system.m_State, system.m_State->emissionState, system.m_State->emitterVelocity,
                 system.GetEmitMatrix(), particles, fromIndex, dt, t, numContinuous, frameOffset);
}

void ParticleSystem::Emit(int count)
{
    if (count <= 0)
        return;
    // Scripts may call this while the frame's jobs run (this system's or its
    // children's): they finish first.
    SyncJobs();
    ParticleSystemState& state = *m_State;
    // Being listed and playing lets the coming frames simulate these particles. stopEmitting keeps
    // the system's own emission off, and EndUpdateAll takes the system off the list once the last
    // particle is gone.
    if (IsGameObjectActive())
    {
        state.playing = true;
        state.stopEmitting = true;
        AddToManager();
    }
    // The pose is changed for this emission alone and put back afterwards. Update0 measures the
    // emitter's velocity from the position stored here, so leaving the new pose in place would
    // hide the move made since the last frame.
    const Matrix4x4f savedLocalToWorld = state.localToWorld;
    const Matrix4x4f savedWorldToLocal = state.worldToLocal;
    const Vector3f savedScale = state.emitterScale;
    if (GetGameObjectPtr() != nullptr)
        UpdateTransformState(state);
    const size_t oldCount = m_Particles.array_size();
    const size_t fromIndex = AddNewParticles(m_Particles, static_cast<size_t>(count), GetMaxNumParticles());
    // At the particle limit nothing may have been added, and then nothing is started. The step of
    // 0 makes the new particles begin at the emitter's current pose with no age.
    if (m_Particles.array_size() > oldCount)
        StartModules(*this, *m_ReadOnlyState, state, state.emissionState, state.emitterVelocity, GetEmitMatrix(), m_Particles, fromIndex,
                     0.0f, state.t, 0, 0.0f);
    state.localToWorld = savedLocalToWorld;
    state.worldToLocal = savedWorldToLocal;
    state.emitterScale = savedScale;
}

// Moves the staged particles to the end of the live ones. The live array has to grow first, as the
// merge writes into room that already exists; the staging array is then emptied, so nothing is
// added twice.
void ParticleSystem::AddStagingBuffer(ParticleSystem& system)
{
    ParticleSystemParticles& staging = system.m_StagingParticles;
    const size_t staged = staging.array_size();
    if (staged == 0)
        return;
    ParticleSystemParticles& live = system.m_Particles;
    const size_t offset = live.array_size();
    live.array_resize(offset + staged);
    live.array_merge_preallocated(staging, offset, live.usesAxisOfRotation, live.numEmitAccumulators > 0);
    staging.array_resize(0);
}

void ParticleSystem::UpdateBounds(const ParticleSystem& system, const ParticleSystemParticles& particles, ParticleSystemState& state)
{
    const size_t count = particles.array_size();
    // An empty system gets a box of no size at the origin, without the size margin.
    if (count == 0)
    {
        state.minMaxAABB = MinMaxAABB(Vector3f::zero, Vector3f::zero);
        return;
    }
    MinMaxAABB box;
    const bool stretched = system.m_JobHasRenderer && system.m_JobRenderMode == kParticleRenderStretchedBillboard;
    // A system the closed form can rebuild takes the box of everything its
    // settings can make: culled while unseen, it is seen again as soon as
    // that box comes into view.
    if (!stretched && state.supportsProcedural && !state.invalidateProcedural)
        CalculateProceduralBounds(system, state, box);
    else
    {
        // The six bounds in locals, as Encapsulate takes them: kept in
        // registers rather than stored back each step.
        const Vector3f* position = particles.position.data();
        float minX = box.m_Min.x, minY = box.m_Min.y, minZ = box.m_Min.z;
        float maxX = box.m_Max.x, maxY = box.m_Max.y, maxZ = box.m_Max.z;
        for (size_t i = 0; i < count; ++i)
        {
            minX = std::min(minX, position[i].x);
            minY = std::min(minY, position[i].y);
            minZ = std::min(minZ, position[i].z);
            maxX = std::max(maxX, position[i].x);
            maxY = std::max(maxY, position[i].y);
            maxZ = std::max(maxZ, position[i].z);
        }
        box = MinMaxAABB(Vector3f(minX, minY, minZ), Vector3f(maxX, maxY, maxZ));
    }
    // Stretched particles also reach back along their velocity.
    if (stretched)
    {
        // Adds the far end of each stretched particle. With a length scale of 2, size 0.5, speed
        // 4, velocity scale 0.1 and no animated velocity, w is 2 * 0.5 / 4 + 0.1 = 0.35, and the
        // end lies 1.4 behind the position. Nearly still particles are skipped, which also avoids
        // dividing by zero.
        for (size_t i = 0; i < count; ++i)
        {
            const float speed2 = SqrMagnitude(particles.velocity[i] + particles.animatedVelocity[i]);
            if (!(speed2 > 1e-5f))
                continue;
            const float w = system.m_JobLengthScale * particles.size[i] / std::sqrt(speed2) + system.m_JobVelocityScale;
            box.Encapsulate(particles.position[i] - particles.velocity[i] * w);
        }
    }
    // The box so far holds points; this widens it by the largest extent a particle can have. A
    // largest start size of 2 with a size curve that peaks at 1.5 gives 2 * 0.71 * 1.5 = 2.13. The
    // maximum size kept in the state can raise the margin but not lower it.
    float e = system.m_InitialModule.GetSizeCurve().FindMinMax().y * kStartSizeMargin;
    if (system.m_SizeModule->GetEnabled())
        e *= system.m_SizeModule->curve.FindMinMax().y;
    if (system.m_SizeBySpeedModule->GetEnabled())
        e *= system.m_SizeBySpeedModule->curve.FindMinMax().y;
    e = std::max(e, state.maxSize);
    const Vector3f margin(e, e, e);
    state.minMaxAABB = MinMaxAABB(box.m_Min - margin, box.m_Max + margin);
}

// The main-thread end of an update. The recorded births are played back before their buffer is
// cleared, and the collision and external force caches made in Update0 are freed, so each Update0
// has to be followed by one Update2.
void ParticleSystem::Update2(ParticleSystem& system, const ParticleSystemReadOnlyState&, ParticleSystemState& state, bool fixedTimeStep)
{
    PlaybackSubEmitterCommandBuffer(system, state, fixedTimeStep);
    state.ClearSubEmitterCommandBuffer();
    CollisionModule::FreeCache(state);
    ExternalForcesModule::FreeCache(state);
    AddStagingBuffer(system);
    ++system.m_Update2Count;
    // The simulation just sets a flag, as it may run in a job; the message is written here, once
    // per system.
    if (system.m_StepsLengthened && !system.m_WarnedStepsLengthened)
    {
        system.m_WarnedStepsLengthened = true;
        DebugStringToFile("Particle system needs more than 65536 simulation steps in one update; its steps are lengthened", 0, __FILE__,
                          __LINE__, kScriptingWarning, system.GetInstanceID());
    }
    // The renderer's bounds: this system's with its renderer-less children's.
    if (ParticleSystemRenderer* renderer = system.QueryComponent<ParticleSystemRenderer>())
    {
        MinMaxAABB box;
        ParticleSystemRenderer::CombineBoundsRec(system, box, true);
        renderer->Update(AABB(box));
    }
}

// Runs the three phases of one system at once on the calling thread. Recording of sub-emitter
// births is turned off first, so Update0 allocates no command buffer. The system's own job must
// have finished, since both work on the same particles.
void ParticleSystem::Update(ParticleSystem& system, float dt, bool fixedTimeStep, bool procedural, int rayBudget)
{
    system.m_State->recordSubEmits = false;
    Update0(system, *system.m_ReadOnlyState, *system.m_State, dt, fixedTimeStep);
    Update1(system, system.m_Particles, dt, fixedTimeStep, procedural, rayBudget);
    Update2(system, *system.m_ReadOnlyState, *system.m_State, fixedTimeStep);
}

// Computes the colours, sizes and sheet positions of a draw into temporary arrays. The particles
// keep their start values, so the curves are applied afresh for each draw and do not pile up from
// frame to frame.
void ParticleSystem::UpdateModulesNonIncremental(const ParticleSystem& system, const ParticleSystemParticles& particles,
                                                 ParticleSystemParticlesTempData& tempData, size_t from, size_t to)
{
    // The range is cut to both the particles and the temporary arrays, so neither is overrun; an
    // empty range leaves everything as it is.
    to = std::min(to, std::min(particles.array_size(), tempData.particleCount));
    if (from >= to)
        return;
    std::copy(particles.color.begin() + from, particles.color.begin() + to, tempData.color + from);
    std::copy(particles.size.begin() + from, particles.size.begin() + to, tempData.size + from);
    if (system.m_ColorModule->GetEnabled())
        system.m_ColorModule->Update(particles, tempData.color, from, to);
    if (system.m_ColorBySpeedModule->GetEnabled())
        system.m_ColorBySpeedModule->Update(particles, tempData.color, from, to);
    if (system.m_SizeModule->GetEnabled())
        system.m_SizeModule->Update(particles, tempData.size, from, to);
    if (system.m_SizeBySpeedModule->GetEnabled())
        system.m_SizeBySpeedModule->Update(particles, tempData.size, from, to);
    // Comes after the colour modules, which work on colours in their normal order. Run twice over
    // the same range it would undo itself.
    if (gGraphicsCaps.needsVertexColorSwizzle)
    {
        for (size_t i = from; i < to; ++i)
            std::swap(tempData.color[i].r, tempData.color[i].b);
    }
    if (system.m_UVModule->GetEnabled())
    {
        // The array is made when the first system with the module enabled comes along. In a
        // combined draw, a root of 100 particles without it and a child with it at 100 leaves the
        // first 100 entries to be zeroed here; later systems without it zero their own range
        // below.
        if (tempData.sheetIndex == nullptr)
        {
            tempData.sheetIndex = static_cast<float*>(ORVIK_MALLOC_ALIGNED(kMemTempAlloc, tempData.particleCount * sizeof(float), 16));
            std::fill(tempData.sheetIndex, tempData.sheetIndex + from, 0.0f);
        }
        system.m_UVModule->Update(particles, tempData.sheetIndex, from, to);
    }
    else if (tempData.sheetIndex != nullptr)
        std::fill(tempData.sheetIndex + from, tempData.sheetIndex + to, 0.0f);
}

// The closed form.

bool ParticleSystem::DetermineSupportsProcedural(const ParticleSystem& system)
{
    // The emission records hold times and counts but no emitter pose, so particles left behind in
    // world space by a moving emitter could not be placed again.
    if (!system.m_ReadOnlyState->moveWithTransform)
        return false;
    const short lifetimeState = system.m_InitialModule.GetLifeTimeCurve().minMaxState;
    if (lifetimeState != kMinMaxScalar && lifetimeState != kMinMaxCurve)
        return false;
    // Emission over distance depends on how the emitter moved. It also starts real particles in
    // Update1, which UpdateProcedural would throw away when it empties the array.
    if (system.m_EmissionModule.GetEmissionData().type == 1)
        return false;
    // UpdateProcedural has no counterpart for these modules, so their effect would be missing from
    // the rebuilt particles.
    if (system.m_ExternalForcesModule->GetEnabled() || system.m_ClampVelocityModule->GetEnabled() ||
        system.m_RotationBySpeedModule->GetEnabled() || system.m_CollisionModule->GetEnabled() || system.m_SubModule->GetEnabled())
        return false;
    const auto integrable = [](const MinMaxCurve& curve) { return CurvesSupportProcedural(curve.editorCurves, curve.minMaxState); };
    if (system.m_RotationModule->GetEnabled() && !integrable(system.m_RotationModule->curve))
        return false;
    const VelocityModule& velocity = *system.m_VelocityModule;
    if (velocity.GetEnabled() && !(integrable(velocity.x) && integrable(velocity.y) && integrable(velocity.z)))
        return false;
    const ForceModule& force = *system.m_ForceModule;
    // A force drawn anew each frame depends on the frames that have passed, which an age alone
    // cannot reproduce.
    if (force.GetEnabled() && (force.randomizePerFrame || !(integrable(force.x) && integrable(force.y) && integrable(force.z))))
        return false;
    return true;
}

// Adds the conditions that may change after the settings were judged: the render mode and the
// invalidation flag. UpdateBounds makes the same test from the copied render mode, so the two have
// to be kept in step.
bool ParticleSystem::CheckSupportsProcedural(const ParticleSystem& system)
{
    const ParticleSystemRenderer* renderer = system.QueryComponent<ParticleSystemRenderer>();
    if (renderer != nullptr && renderer->GetData().renderMode == kParticleRenderStretchedBillboard)
        return false;
    return system.m_State->supportsProcedural && !system.m_State->invalidateProcedural;
}

// Stores a record of the emission instead of creating particles; UpdateProcedural turns the
// records into particles later. The limit counts what earlier records hold: with a limit of 100,
// 90 recorded and 30 asked for, the new record gets 10. Once the limit is reached no record is
// added.
void ParticleSystem::StartParticlesProcedural(ParticleSystem& system, ParticleSystemParticles&, float t, float stepDt, size_t numContinuous,
                                              size_t amount)
{
    ParticleSystemState& state = *system.m_State;
    uint64_t existing = 0;
    for (const ParticleSystemEmitReplay& replay : state.emitReplay)
        existing += static_cast<uint64_t>(std::max(replay.particlesToEmit, 0));
    const uint64_t limit = static_cast<uint64_t>(std::max(system.GetMaxNumParticles(), 0));
    const uint64_t total = std::min(limit, static_cast<uint64_t>(amount) + existing);
    if (total <= existing)
        return;
    ParticleSystemEmitReplay replay;
    replay.t = t;
    replay.aliveTime = 0.0f;
    replay.emissionOffset = state.emissionState.toEmitAccumulator;
    // The spacing is a fraction of a step, so this turns it into seconds: 0.25 in a step of 0.02
    // is 0.005 seconds between particles.
    replay.emissionGap = state.emissionState.particleSpacing * stepDt;
    replay.particlesToEmit = static_cast<int>(total - existing);
    replay.numContinuous = numContinuous;
    state.emitReplay.push_back(replay);
}

// Rebuilds the whole particle array from the emission records, each particle straight at its
// present age. What the array held before is discarded, and records without living particles are
// dropped along the way.
void ParticleSystem::UpdateProcedural(ParticleSystem& system, const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state,
                                      ParticleSystemParticles& particles)
{
    // Every record's particles in one allocation (growth takes exactly what
    // is asked for): the buffer grows to the records' total once.
    size_t total = 0;
    for (const ParticleSystemEmitReplay& replay : state.emitReplay)
        total += static_cast<size_t>(std::max(replay.particlesToEmit, 0));
    if (total > particles.array_size())
        particles.array_resize(total);
    particles.array_resize(0);
    // The closed form requires particles that move with the transform, so they are built in the
    // emitter's own frame.
    const Matrix4x4f& emitMatrix = Matrix4x4f::identity;
    const MinMaxCurve& speed = system.m_InitialModule.GetSpeedCurve();
    dynamic_array<ParticleSystemEmitReplay>& replays = state.emitReplay;
    for (size_t r = 0; r < replays.size();)
    {
        const ParticleSystemEmitReplay& replay = replays[r];
        const size_t first = particles.array_size();
        system.m_InitialModule.GenerateProcedural(readOnlyState, state, particles, replay);
        const size_t count = particles.array_size();
        if (count == first)
        {
            // Every particle of this emission has died: the last record takes its place.
            replays[r] = replays.back();
            replays.pop_back();
            continue;
        }
        if (system.m_ShapeModule.GetEnabled())
            system.m_ShapeModule.Start(readOnlyState, state, particles, emitMatrix, first, replay.t);
        // Gravity is the same for all particles of a record, so it is fetched once.
        const Vector3f g = system.m_InitialModule.GetGravity(readOnlyState, state);
        const float u = replay.t / readOnlyState.lengthInSec;
        for (size_t i = first; i < count; ++i)
        {
            const size_t k = i - first;
            particles.velocity[i] *= Evaluate(speed, u, RandomFromSeed(particles.randomSeed[i], kStartSpeedRandomOffset));
            // The particle's age: the time since the emission plus its place within the emitting
            // step. With 0.1 seconds since then, an offset of 0.5 and a gap of 0.005, the particle
            // with k = 2 is 0.1 + 2.5 * 0.005 = 0.1125 seconds old.
            const float a =
                replay.aliveTime + (k < replay.numContinuous ? (static_cast<float>(k) + replay.emissionOffset) * replay.emissionGap : 0.0f);
            // Motion under constant acceleration, and the position has to come first, as it needs
            // the start velocity. With gravity -10 and an age of 0.2 the particle has dropped by
            // 0.2 and gained a velocity of -2.
            particles.position[i] += particles.velocity[i] * a + g * (0.5f * a * a);
            particles.velocity[i] += g * a;
        }
        ++r;
    }
    // These modules add their share over the full array in one pass, after each record has placed
    // its particles.
    if (system.m_RotationModule->GetEnabled())
        system.m_RotationModule->UpdateProcedural(state, particles);
    if (system.m_VelocityModule->GetEnabled())
        system.m_VelocityModule->UpdateProcedural(readOnlyState, state, particles);
    if (system.m_ForceModule->GetEnabled())
        system.m_ForceModule->UpdateProcedural(readOnlyState, state, particles);
}

// Builds a box around everything the settings can produce over the longest lifetime, without
// looking at a single particle. Each influence widens the box in turn: speed, shape, gravity, then
// the velocity and force modules.
void ParticleSystem::CalculateProceduralBounds(const ParticleSystem& system, const ParticleSystemState& state, MinMaxAABB& bounds)
{
    const ParticleSystemReadOnlyState& readOnlyState = *system.m_ReadOnlyState;
    const float maxLife = system.m_InitialModule.GetLifeTimeCurve().FindMinMax().y;
    const Vector2f speed = system.m_InitialModule.GetSpeedCurve().FindMinMax();
    bounds = MinMaxAABB(Vector3f::zero, Vector3f::zero);
    // Both ends of the speed range are taken, since the lower may be negative. A longest lifetime
    // of 5 and speeds from -1 to 3 reach from -5 to 15 along z. The origin stays inside for
    // newborn particles.
    bounds.Encapsulate(Vector3f(0.0f, 0.0f, maxLife * speed.x));
    bounds.Encapsulate(Vector3f(0.0f, 0.0f, maxLife * speed.y));
    if (system.m_ShapeModule.GetEnabled())
        system.m_ShapeModule.CalculateProceduralBounds(bounds, state.emitterScale, Vector2f(maxLife * speed.x, maxLife * speed.y));
    const Vector3f g = system.m_InitialModule.GetGravity(readOnlyState, state);
    for (int axis = 0; axis < 3; ++axis)
    {
        // The farthest gravity can carry a particle, added to the side it pulls towards. With -10
        // and a lifetime of 2 the lower bound drops by 20 and the upper one stays, as young
        // particles have hardly moved.
        const float d = 0.5f * g[axis] * maxLife * maxLife;
        if (d > 0.0f)
            bounds.m_Max[axis] += d;
        else
            bounds.m_Min[axis] += d;
    }
    // The modules' ranges are taken in world space by the turn of the
    // transform alone.
    Matrix4x4f turn = state.localToWorld;
    for (int column = 0; column < 3; ++column)
    {
        Vector3f axis(turn.Get(0, column), turn.Get(1, column), turn.Get(2, column));
        const float length = Magnitude(axis);
        // Dividing by the length removes the scale: a column of (0, 2, 0) becomes (0, 1, 0). A
        // column of length 0, from a scale of 0, is left alone to avoid dividing by zero.
        if (length > 0.0f)
            axis /= length;
        turn.Get(0, column) = axis.x;
        turn.Get(1, column) = axis.y;
        turn.Get(2, column) = axis.z;
    }
    MinMaxAABB extra;
    if (system.m_VelocityModule->GetEnabled())
    {
        system.m_VelocityModule->CalculateProceduralBounds(extra, turn, maxLife);
        // The module's displacement can add to any point of the box, so the limits are summed and
        // not merged: -1 to 1 with a displacement of -2 to 3 becomes -3 to 4.
        bounds.m_Min += extra.m_Min;
        bounds.m_Max += extra.m_Max;
    }
    if (system.m_ForceModule->GetEnabled())
    {
        system.m_ForceModule->CalculateProceduralBounds(extra, turn, maxLife);
        bounds.m_Min += extra.m_Min;
        bounds.m_Max += extra.m_Max;
    }
}
