// Sub-emitters: the frame's copies of the children's emission settings, the
// birth emission along every parent particle's life, the emission at
// collisions and deaths, the commands recorded inside the update job and
// their playback into the children on the main thread.
#include "Runtime/ParticleSystem/Modules/SubModule.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemUtils.h"

namespace
{
const float kCountMaxSubStep = 0.03f;
const float kCountMinSubStep = 1e-5f;
// Collisions and deaths have no duration, so RecordEmitAtEvent gives them this short step starting
// at time 0.
const float kSubEmitEventDt = 1e-4f;
const float kSubEmitMinCatchUpStep = 1e-4f;
// Upper bound of the command buffer, whatever the estimate says; RecordEmit drops what no longer
// fits.
const uint64_t kMaxSubEmitCommandsPerFrame = 1024;
// A few units in the last place of a float.
const float kSubEmitAgeRounding = 2.5e-7f;

// The test subtracts instead of adding, so it cannot wrap itself: UINT64_MAX - 1 plus 5 gives
// UINT64_MAX.
uint64_t SubEmitSaturatingAdd(uint64_t a, uint64_t b)
{
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

uint64_t SubEmitSaturatingMultiply(uint64_t a, uint64_t b)
{
    // Checking b first keeps the division from dividing by zero; a product with 0 is simply 0.
    return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b;
}

// Clamps before narrowing: a count above INT_MAX could otherwise turn negative, and Emit ignores
// commands whose count is not positive.
int SubEmitCount(uint64_t value)
{
    return static_cast<int>(std::min<uint64_t>(value, INT_MAX));
}
} // namespace

// Keeps the last occurrence of each pointer and nulls the earlier ones in place, so the slots keep
// their positions: {A, B, A} becomes {null, B, A}. Null slots are not treated as duplicates of
// each other.
void SubModule::RemoveDuplicatePtrs(ParticleSystem* list[kNumSubEmitters])
{
    for (int i = 0; i < kNumSubEmitters; ++i)
    {
        for (int j = i + 1; j < kNumSubEmitters; ++j)
        {
            if (list[i] != nullptr && list[i] == list[j])
            {
                list[i] = nullptr;
                break;
            }
        }
    }
}

// Runs one step of birth emission for particles [from, to). Needs the entries that
// SetupSubEmitters copied into the state, and lifetimes already reduced by this step's dt, since
// the age is computed back to the step's start.
void SubModule::Update(const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, ParticleSystemParticles& particles,
                       size_t from, size_t to, float dt)
{
    if (state.numBirthSubEmitters == 0)
        return;
    to = std::min(to, particles.array_size());
    // Each birth child carries its fraction in the accumulator of its index.
    const int entries = std::min(state.numBirthSubEmitters, particles.numEmitAccumulators);
    // A birth child beyond the particles' accumulator arrays has nowhere to keep its fraction and
    // is skipped.
    for (int i = 0; i < entries; ++i)
    {
        const ParticleSystemSubEmitterData& entry = state.birthSubEmitters[i];
        for (size_t j = from; j < to; ++j)
        {
            // The age at the step's start; what is left of a newborn's age
            // after the float subtractions is rounding, and counts as 0 so
            // that the child's schedule starts at its very beginning.
            const float lived = particles.startLifetime[j] - particles.lifetime[j] - dt;
            // The tolerance grows with the numbers subtracted: a start lifetime of 5 and a dt of
            // 0.02 give about 1.3e-6 seconds.
            const float rounding = (std::fabs(particles.startLifetime[j]) + dt) * kSubEmitAgeRounding;
            // Negative until the child's start delay has passed: 0.5 seconds lived with a delay of
            // 2 gives -1.5, and the particle is skipped.
            const float age = (lived > rounding ? lived : 0.0f) - entry.startDelay;
            // Written as a negated range so that a NaN age is skipped too. Looping children carry
            // FLT_MAX as their length and so do not run out.
            if (!(age >= 0.0f && age < entry.lengthInSec))
                continue;
            ParticleSystemEmissionState emissionState;
            emissionState.particleSpacing = 0.0f;
            emissionState.toEmitAccumulator = particles.emitAccumulator[i][j];
            RecordEmit(emissionState, entry, readOnlyState, state, particles, kParticleSystemSubTypeBirth, i, j, age, dt,
                       entry.lengthInSec);
            // Stored even when no command resulted, because RecordEmit advances the accumulator
            // before it returns on an amount of 0. Without this, a rate that yields less than one
            // particle per step would never emit.
            particles.emitAccumulator[i][j] = emissionState.toEmitAccumulator;
        }
    }
}

// Asks EmitFromData how many particles the window starting at t yields, then either buffers a
// command or emits at once. The emission state is changed through the reference, and the command
// takes a copy from after that change.
void RecordEmit(ParticleSystemEmissionState& emissionState, const ParticleSystemSubEmitterData& data,
                const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, const ParticleSystemParticles& particles,
                int subType, int subIndex, size_t particleIndex, float t, float dt, float length)
{
    Vector3f position, velocity;
    CalculatePositionAndVelocity(position, velocity, readOnlyState, state, particles, particleIndex);
    // The window's end is cut at the length while dt is passed whole: t 0.95, dt 0.1 and length 1
    // give the window 0.95 to 1.
    uint64_t numContinuous = 0;
    const uint64_t amount =
        ParticleSystem::EmitFromData(emissionState, numContinuous, data.emissionData, velocity, t, std::min(length, t + dt), dt, length);
    if (amount == 0)
        return;
    SubEmitterEmitCommand command;
    command.emissionState = emissionState;
    command.position = position;
    command.velocity = velocity;
    command.subEmitterType = subType;
    command.subEmitterIndex = subIndex;
    command.particlesToEmit = SubEmitCount(amount);
    // Capped by the amount, so the continuous part cannot exceed the particles the command asks
    // for.
    command.numContinuous = SubEmitCount(std::min(numContinuous, amount));
    command.deltaTime = dt;
    command.t = t;
    command.timeAlive = 0.0f;
    // While recording, the children are left untouched and a command beyond the capacity is
    // dropped. The counter is a plain increment, so one state must be recorded by one thread at a
    // time.
    if (state.recordSubEmits)
    {
        if (state.numSubEmitterCommands < state.maxSubEmitterCommands)
            state.subEmitterCommands[state.numSubEmitterCommands++] = command;
        return;
    }
    // Outside recording the particles go into the child's staging buffer, not its live one.
    if (data.emitter != nullptr)
        ParticleSystem::Emit(*data.emitter, command, kParticleSystemEmitStaging);
}

void RecordEmitAtEvent(const ParticleSystemSubEmitterData* entries, int count, const ParticleSystemReadOnlyState& readOnlyState,
                       ParticleSystemState& state, const ParticleSystemParticles& particles, int subType, size_t particleIndex)
{
    for (int i = 0; i < count; ++i)
    {
        // A new state for each entry and event: no fraction carries over from one collision or
        // death to the next.
        ParticleSystemEmissionState fresh;
        fresh.particleSpacing = 0.0f;
        fresh.toEmitAccumulator = 0.0f;
        RecordEmit(fresh, entries[i], readOnlyState, state, particles, subType, i, particleIndex, 0.0f, kSubEmitEventDt, 1.0f);
    }
}

// Copies the children's emission settings into the state's three arrays and returns the number of
// entries, which can then size the command buffer. It also changes the children themselves,
// marking them as sub-emitters. Update and RecordEmitAtEvent read these copies.
int ParticleSystem::SetupSubEmitters(ParticleSystem& system, ParticleSystemState& state)
{
    // The last frame's data, should its Update2 not have run.
    state.ClearSubEmitterCommandBuffer();
    if (!system.m_SubModule->GetEnabled())
        return 0;
    // Both tables are indexed by the sub-emitter type, so their order must match the values birth,
    // collision, death.
    ParticleSystemSubEmitterData** arrays[3] = {&state.birthSubEmitters, &state.collisionSubEmitters, &state.deathSubEmitters};
    int* counts[3] = {&state.numBirthSubEmitters, &state.numCollisionSubEmitters, &state.numDeathSubEmitters};
    int total = 0;
    for (int type = kParticleSystemSubTypeBirth; type <= kParticleSystemSubTypeDeath; ++type)
    {
        ParticleSystem* children[2];
        const int count = system.m_SubModule->GetSubEmitterPtrsOfType(type, children);
        if (count == 0)
            continue;
        ParticleSystemSubEmitterData* data = static_cast<ParticleSystemSubEmitterData*>(ORVIK_MALLOC_ALIGNED(
            kMemTempAlloc, sizeof(ParticleSystemSubEmitterData) * static_cast<size_t>(count), alignof(ParticleSystemSubEmitterData)));
        // The entry index becomes the command's subEmitterIndex, so playback must list the
        // children in this same order. The memory is raw, hence the placement new.
        for (int i = 0; i < count; ++i)
        {
            ParticleSystemSubEmitterData& entry = *new (&data[i]) ParticleSystemSubEmitterData();
            ParticleSystem& child = *children[i];
            entry.emissionData = child.m_EmissionModule.GetEmissionData();
            entry.emitter = &child;
            // Only birth entries follow the child's own timeline; events use the fixed window of
            // RecordEmitAtEvent.
            if (type == kParticleSystemSubTypeBirth)
            {
                entry.startDelay = child.m_ReadOnlyState->startDelay;
                entry.lengthInSec = child.m_ReadOnlyState->looping ? FLT_MAX : child.m_ReadOnlyState->lengthInSec;
            }
            // It never emits by its own schedule again.
            child.m_State->stopEmitting = true;
            child.m_State->invalidateProcedural = true;
            child.m_State->isSubEmitter = true;
        }
        *arrays[type] = data;
        *counts[type] = count;
        total += count;
    }
    return total;
}

// Estimates the commands one entry may record by replaying the update's steps without deaths: the
// particle counts after each step are summed, then the last count and 5 are added. With 10
// particles, no emission and two steps that is 20 + 10 + 5 = 35.
uint64_t ParticleSystem::CalculateMaximumSubEmitterEmitCount(const ParticleSystem& system, const ParticleSystemState& state, float dt,
                                                             bool fixedTimeStep)
{
    const ParticleSystemReadOnlyState& readOnlyState = *system.m_ReadOnlyState;
    // Without fixed steps a long dt is split evenly: 0.1 gives ceil(3.33) = 4 steps of 0.025.
    float stepDt;
    if (fixedTimeStep)
        stepDt = GetTimeManager().GetFixedDeltaTime();
    else if (dt > kCountMaxSubStep)
        stepDt = dt / std::ceil(dt / kCountMaxSubStep);
    else
        stepDt = dt;
    uint64_t n = system.m_Particles.array_size();
    uint64_t total = 0;
    // No whole step fits, the step is too small, or a value is NaN or infinite: the loop is
    // skipped and only the present particles count.
    if (!(dt >= stepDt) || !(stepDt >= kCountMinSubStep) || !std::isfinite(dt))
        return SubEmitSaturatingAdd(n, 5);
    const float length = readOnlyState.lengthInSec;
    // As many steps as one update takes at most.
    for (int k = 1; static_cast<float>(k) * stepDt <= dt && k <= kMaxSubStepsPerUpdate; ++k)
    {
        float fromT = static_cast<float>(k - 1) * stepDt + state.t;
        float toT = static_cast<float>(k) * stepDt + state.t;
        float windowDt = stepDt;
        if (readOnlyState.looping)
        {
            // Wrapping may leave toT below fromT: with a length of 5, a step from 4.99 to 5.01
            // becomes 4.99 to 0.01, while windowDt stays the full step.
            fromT = std::fmod(fromT, length);
            toT = std::fmod(toT, length);
        }
        else
        {
            // Past the end both times equal the length, so the window shrinks to 0.
            fromT = std::min(fromT, length);
            toT = std::min(toT, length);
            windowDt = toT - fromT;
        }
        if (system.m_EmissionModule.GetEnabled())
        {
            // A throwaway state, so that estimating does not use up the system's real accumulator.
            ParticleSystemEmissionState scratch;
            scratch.particleSpacing = 0.0f;
            scratch.toEmitAccumulator = 0.0f;
            uint64_t numContinuous = 0;
            n = SubEmitSaturatingAdd(
                n, EmitFromModules(system, readOnlyState, scratch, numContinuous, state.emitterVelocity, fromT, toT, windowDt));
        }
        total = SubEmitSaturatingAdd(total, n);
    }
    return SubEmitSaturatingAdd(SubEmitSaturatingAdd(n, total), 5);
}

// Replaces the buffer with one of entries times estimate commands, at most 1024: 2 entries at 35
// give 70, 3 at 500 give 1024. Commands still in the old buffer are lost, so play them back first.
void AllocateSubEmitterCommandBuffer(ParticleSystemState& state, int entries, uint64_t estimate)
{
    if (state.subEmitterCommands != nullptr)
        ORVIK_FREE(kMemTempAlloc, state.subEmitterCommands);
    state.subEmitterCommands = nullptr;
    state.numSubEmitterCommands = 0;
    const uint64_t capacity =
        std::min(SubEmitSaturatingMultiply(static_cast<uint64_t>(std::max(entries, 0)), estimate), kMaxSubEmitCommandsPerFrame);
    state.maxSubEmitterCommands = static_cast<int>(capacity);
    // With capacity 0 the pointer stays null and the maximum 0, so RecordEmit writes nothing.
    if (capacity > 0)
        state.subEmitterCommands = static_cast<SubEmitterEmitCommand*>(
            ORVIK_MALLOC_ALIGNED(kMemTempAlloc, sizeof(SubEmitterEmitCommand) * capacity, alignof(SubEmitterEmitCommand)));
}

// Emits the recorded commands into the children's live particles, in recording order. The children
// are looked up again here, since commands hold only a type and an index.
void ParticleSystem::PlaybackSubEmitterCommandBuffer(ParticleSystem& system, ParticleSystemState& state, bool)
{
    if (state.numSubEmitterCommands == 0)
        return;
    ParticleSystem* children[3][2];
    int counts[3];
    for (int type = kParticleSystemSubTypeBirth; type <= kParticleSystemSubTypeDeath; ++type)
        counts[type] = system.m_SubModule->GetSubEmitterPtrsOfType(type, children[type]);
    // Playing may start particles in this very system (a system that names
    // itself): the commands are read by index, never held across a call.
    for (int i = 0; i < state.numSubEmitterCommands; ++i)
    {
        const SubEmitterEmitCommand command = state.subEmitterCommands[i];
        const int type = command.subEmitterType;
        // Guards the table accesses below: the current list may be shorter than the one the
        // command was recorded against.
        if (type < kParticleSystemSubTypeBirth || type > kParticleSystemSubTypeDeath || command.subEmitterIndex < 0 ||
            command.subEmitterIndex >= counts[type])
            continue;
        ParticleSystem* child = children[type][command.subEmitterIndex];
        if (child != nullptr)
            Emit(*child, command, kParticleSystemEmitLive);
    }
    // Only the count is reset, so a second call replays nothing; the buffer itself stays
    // allocated.
    state.numSubEmitterCommands = 0;
}

// Starts a command's particles in the child, oriented along the parent particle's motion, then
// ages them to catch up with the parent.
void ParticleSystem::Emit(ParticleSystem& child, const SubEmitterEmitCommand& command, ParticleSystemEmitMode mode)
{
    // The flag breaks cycles: a child that is reached again while it is still taking an emission
    // ignores the nested command.
    if (command.particlesToEmit <= 0 || child.m_TakingSubEmission)
        return;
    child.m_TakingSubEmission = true;
    const ParticleSystemReadOnlyState& readOnlyState = *child.m_ReadOnlyState;
    ParticleSystemState& state = *child.m_State;

    // Facing along the triggering particle's motion, at its position.
    const float speed = Magnitude(command.velocity);
    // A particle nearly at rest has no usable direction; the zero vector is meant to fail the look
    // rotation and leave the identity.
    const Vector3f dir = speed > Vector3f::epsilon ? command.velocity / speed : Vector3f::zero;
    const float d = std::fabs(dir.z);
    // Up shifts with the direction: motion along z uses the y axis, motion in the xy plane uses
    // the z axis.
    const Vector3f up = Vector3f(0.0f, 0.0f, 1.0f) * (1.0f - d) + Vector3f(0.0f, 1.0f, 0.0f) * d;
    Matrix3x3f look;
    Matrix4x4f emitMatrix;
    if (LookRotationToMatrix(dir, up, &look))
        emitMatrix = Matrix4x4f(look);
    else
        emitMatrix.SetIdentity();
    emitMatrix.SetPosition(command.position);
    Vector3f velocity = command.velocity;
    // Such a child simulates in its own space, so the finished world matrix and the velocity are
    // both converted. Position must be set before this, as it is given in world space.
    if (readOnlyState.moveWithTransform)
    {
        emitMatrix = state.worldToLocal * emitMatrix;
        velocity = state.worldToLocal.MultiplyVector3(velocity);
    }
    // A looping child wraps the time into its cycle: t 7 with a length of 5 gives 2.
    const float time = readOnlyState.looping ? std::fmod(command.t, readOnlyState.lengthInSec) : command.t;

    ParticleSystemParticles& target = mode == kParticleSystemEmitLive ? child.m_Particles : child.m_StagingParticles;
    // Read before adding, as it decides below whether the child has to be started.
    const bool wasEmpty = target.array_size() == 0;
    // Commands add a few particles at a time, often many times a frame: the
    // buffer grows by doubling, up to the particle limit, not by exactly
    // what each one adds.
    const size_t limit = static_cast<size_t>(std::max(child.GetMaxNumParticles(), 0));
    // The inner maximum keeps the target from falling below the present size when the buffer
    // already exceeds the limit.
    const size_t needed =
        std::min(target.array_size() + static_cast<size_t>(command.particlesToEmit), std::max(limit, target.array_size()));
    // With 100 particles, capacity 100, limit 1000 and 3 more wanted, this reserves 200 rather
    // than 103.
    if (needed > target.position.capacity())
        target.array_reserve(std::max(needed, std::min(2 * target.position.capacity(), std::max(limit, needed))));
    // May add fewer than asked because of the limit; the new particles are those from fromIndex
    // on, and none means StartModules is skipped.
    const size_t fromIndex = AddNewParticles(target, static_cast<size_t>(command.particlesToEmit), child.GetMaxNumParticles());
    if (target.array_size() > fromIndex)
        StartModules(child, readOnlyState, state, command.emissionState, velocity, emitMatrix, target, fromIndex, command.deltaTime, time,
                     static_cast<size_t>(command.numContinuous), 0.0f);
    // An empty child may not be in the manager yet, so it is registered to have its particles
    // updated. stopEmitting keeps it from emitting on its own schedule.
    if (wasEmpty && child.IsGameObjectActive())
    {
        state.playing = true;
        state.stopEmitting = true;
        child.AddToManager();
    }
    // The new particles age by the parent time since the command was
    // recorded, in fixed steps; a time beyond the most sub-steps of one
    // update lengthens them, as the update does.
    const TimeManager* timeManager = GetTimeManagerPtr();
    // Without a time manager the step is 0 and the catch-up is skipped.
    float fixed = timeManager != nullptr ? timeManager->GetFixedDeltaTime() : 0.0f;
    if (fixed > kSubEmitMinCatchUpStep && std::isfinite(command.timeAlive))
    {
        float remaining = command.timeAlive;
        if (remaining / fixed > static_cast<float>(kMaxSubStepsPerUpdate))
            fixed = remaining / static_cast<float>(kMaxSubStepsPerUpdate);
        // With a step of 0.02 and 0.05 seconds to catch up, two steps run and the last 0.01 is
        // left out. The loop also ends once all the new particles have died.
        for (int k = 0; remaining >= fixed && k < kMaxSubStepsPerUpdate && target.array_size() > fromIndex; ++k)
        {
            // Starting at fromIndex leaves the child's older particles at their present age.
            UpdateModulesIncremental(child, readOnlyState, state, target, fromIndex, fixed);
            remaining -= fixed;
        }
    }
    // Every path after the flag is set must reach this line; a return in between would make the
    // child ignore all later commands.
    child.m_TakingSubEmission = false;
}
