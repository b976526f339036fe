// The particle system component (class 198): it owns the live and staging
// particle buffers, the stored settings, the run-time state and the sixteen
// modules; it answers play, stop, pause, clear and emit requests, joins and
// leaves the list of systems updated every frame, and runs one system's
// update in three phases (Update0 on the main thread, Update1 as a job,
// Update2 on the main thread). The frame's scheduling of all listed systems
// lives here too (BeginUpdateAll, EndUpdateAll, SyncJobs).
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/ParticleSystem/Modules/EmissionModule.h"
#include "Runtime/ParticleSystem/Modules/InitialModule.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/dynamic_array.h"

class SizeModule;
class RotationModule;
class ColorModule;
class UVModule;
class VelocityModule;
class ForceModule;
class ExternalForcesModule;
class ClampVelocityModule;
class SizeBySpeedModule;
class RotationBySpeedModule;
class ColorBySpeedModule;
class CollisionModule;
class SubModule;
struct MonoParticleCollisionEvent;

class ParticleSystem : public Orvik::Component
{
public:
    // The most sub-steps one Update1 takes; a longer time lengthens the steps.
    static const int kMaxSubStepsPerUpdate = 65536;
    // The deepest chain of sub-emitters the prewarm window follows.
    static const int kMaxSubEmitterChain = 16;

    ParticleSystem(MemLabelId label, ObjectCreationMode mode);
    ~ParticleSystem() override;
    static int GetClassIDStatic() { return CLASS_ParticleSystem; }
    int GetClassIDVirtualInternal() const override { return CLASS_ParticleSystem; }
    static void RegisterClass();
    static void InitializeClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Gives the game object a particle renderer.
    void SmartReset() override;
    // A renderer, without a material, when the game object has none.
    void AddParticleSystemRenderer();
    void Deactivate(Orvik::DeactivateOperation operation) override;

    void DidDeleteMesh() { m_ShapeModule.DidDeleteMesh(); }
    void DidModifyMesh() { m_ShapeModule.DidModifyMeshData(); }

    // Playback (main thread).
    void Play(bool autoPrewarm = true);
    void Stop();
    void Pause();
    void Clear(bool updateNow = true);
    void Emit(int count);
    void EmitParticleExternal(ParticleSystemParticle* record);
    void SetParticlesExternal(ParticleSystemParticle* records, int count);
    void GetParticlesExternal(ParticleSystemParticle* records, int count);
    bool IsPlaying() const { return m_State->playing; }
    bool IsPaused() const { return !m_State->playing && !m_State->needRestart; }
    bool IsStopped() const { return !m_State->playing && m_State->needRestart; }
    bool IsAlive() const { return m_State->playing || !m_State->needRestart || m_Particles.array_size() > 0; }
    size_t GetParticleCount() const { return m_Particles.array_size(); }
    ParticleSystemParticles& GetParticles(int = 0) { return m_Particles; }
    const ParticleSystemParticles& GetParticles(int = 0) const { return m_Particles; }
    ParticleSystemParticles& GetStagingParticles() { return m_StagingParticles; }
    void KeepUpdating();
    size_t GetSafeCollisionEventSize() const { return m_Particles.collisionEvents.GetCollisionEventCount(); }
    int GetCollisionEventsExternal(int instanceID, MonoParticleCollisionEvent* out, int size) const
    {
        return m_Particles.collisionEvents.GetCollisionEvents(instanceID, out, size);
    }
    void GetNumTiles(int& x, int& y) const;
    const Matrix4x4f& GetLocalToWorldMatrix() const { return m_State->localToWorld; }
    bool GetIsDistanceEmitter() const { return m_EmissionModule.GetEmissionData().type == 1; }
    void SetUsesRotationalSpeed();
    void SetUsesAxisOfRotation();
    // The renderer's visibility: a system with closed-form bounds stops
    // simulating while unseen (Cull) and, seen again, is fast-forwarded to
    // where it would be by now.
    void RendererBecameVisible();
    void RendererBecameInvisible();
    void Cull();
    // Fast-forwards by t seconds (from a fresh start with restart) in fixed
    // steps, by the closed form where the system allows it; leaves it paused.
    void Simulate(float t, bool restart);
    // A prewarming looping system fast-forwarded through one window to time 0.
    void AutoPrewarm();
    // Where a fast-forward to t starts: the clock and the emission fraction
    // set, prewarmTime the seconds to simulate; false when nothing could be
    // alive or the times are too large to step (logged).
    bool ComputePrewarmStartParameters(float& prewarmTime, float t);
    // The longest a chain of sub-emitters below this system keeps particles
    // alive, each child's largest start lifetime added to extra; a system
    // already on the chain is not followed again.
    float CalculateSubEmitterMaximumLifeTime(float extra) const;
    void SetUsesEmitAccumulator(int count);
    void AllocateAllStructuresOfArrays();

    // Property accessors of scripts.
    float GetStartDelay() const { return m_ReadOnlyState->startDelay; }
    void SetStartDelay(float value) { m_ReadOnlyState->startDelay = value; }
    bool GetLoop() const { return m_ReadOnlyState->looping; }
    void SetLoop(bool value) { m_ReadOnlyState->looping = value; }
    bool GetPlayOnAwake() const { return m_ReadOnlyState->playOnAwake; }
    void SetPlayOnAwake(bool value) { m_ReadOnlyState->playOnAwake = value; }
    // 0 local (moving with the transform), 1 world.
    int GetSimulationSpace() const { return m_ReadOnlyState->moveWithTransform ? 0 : 1; }
    void SetSimulationSpace(int value) { m_ReadOnlyState->moveWithTransform = value == 0; }
    float GetSecPosition() const { return m_State->t; }
    void SetSecPosition(float value) { m_State->t = value; }
    float GetPlaybackSpeed() const { return m_ReadOnlyState->speed; }
    void SetPlaybackSpeed(float value) { m_ReadOnlyState->speed = value; }
    float GetLengthInSec() const { return m_ReadOnlyState->lengthInSec; }
    bool GetEnableEmission() const { return m_EmissionModule.GetEnabled(); }
    void SetEnableEmission(bool value);
    float GetEmissionRate() const { return m_EmissionModule.GetEmissionData().rate.scalar; }
    void SetEmissionRate(float value);
    float GetStartSpeed() const { return m_InitialModule.GetSpeedCurve().scalar; }
    void SetStartSpeed(float value);
    float GetStartSize() const { return m_InitialModule.GetSizeCurve().scalar; }
    void SetStartSize(float value);
    float GetStartRotation() const { return m_InitialModule.GetRotationCurve().scalar; }
    void SetStartRotation(float value);
    float GetStartLifeTime() const { return m_InitialModule.GetLifeTimeCurve().scalar; }
    void SetStartLifeTime(float value);
    ColorRGBAf GetStartColor() const;
    void SetStartColor(const ColorRGBAf& value);
    float GetGravityModifier() const { return m_InitialModule.GetGravityModifier(); }
    void SetGravityModifier(float value);
    uint32_t GetRandomSeed() const { return m_ReadOnlyState->randomSeed; }
    void SetRandomSeed(uint32_t value) { m_ReadOnlyState->randomSeed = value; }
    int GetMaxNumParticles() const { return m_InitialModule.GetMaxNumParticles(); }
    void SetMaxNumParticles(int value) { m_InitialModule.SetMaxNumParticles(value); }

    // The modules and the state, for the simulation and for tests.
    ParticleSystemReadOnlyState& GetReadOnlyState() { return *m_ReadOnlyState; }
    const ParticleSystemReadOnlyState& GetReadOnlyState() const { return *m_ReadOnlyState; }
    ParticleSystemState& GetState() { return *m_State; }
    const ParticleSystemState& GetState() const { return *m_State; }
    InitialModule& GetInitialModule() { return m_InitialModule; }
    ShapeModule& GetShapeModule() { return m_ShapeModule; }
    EmissionModule& GetEmissionModule() { return m_EmissionModule; }
    SizeModule& GetSizeModule() { return *m_SizeModule; }
    RotationModule& GetRotationModule() { return *m_RotationModule; }
    ColorModule& GetColorModule() { return *m_ColorModule; }
    UVModule& GetUVModule() { return *m_UVModule; }
    VelocityModule& GetVelocityModule() { return *m_VelocityModule; }
    ForceModule& GetForceModule() { return *m_ForceModule; }
    ExternalForcesModule& GetExternalForcesModule() { return *m_ExternalForcesModule; }
    ClampVelocityModule& GetClampVelocityModule() { return *m_ClampVelocityModule; }
    SizeBySpeedModule& GetSizeBySpeedModule() { return *m_SizeBySpeedModule; }
    RotationBySpeedModule& GetRotationBySpeedModule() { return *m_RotationBySpeedModule; }
    ColorBySpeedModule& GetColorBySpeedModule() { return *m_ColorBySpeedModule; }
    CollisionModule& GetCollisionModule() { return *m_CollisionModule; }
    const CollisionModule& GetCollisionModule() const { return *m_CollisionModule; }
    SubModule& GetSubModule() { return *m_SubModule; }

    // Scheduling.
    int GetEmittersIndex() const { return m_EmittersIndex; }
    int GetRayBudget() const { return m_RayBudget; }
    void SetRayBudget(int value) { m_RayBudget = value; }
    float GetJobDeltaTime() const { return m_JobDeltaTime; }
    int GetRayCastCountdown() const { return m_RayCastCountdown; }
    void AddToManager();
    void RemoveFromManager();

    // The frame of every listed system (main thread).
    static void BeginUpdateAll();
    static void EndUpdateAll();
    // Finishes the frame's update jobs and merges what they made (Update2),
    // when any are pending; inline, since every script call of a system
    // passes here.
    static void SyncJobs()
    {
        if (s_JobsPending)
            CompletePendingJobs();
    }
    static void AssignRayBudgets();
    static void UpdateFunction(void* system);
    static bool SystemWannaRayCast(const ParticleSystem& system);
    static bool SystemWillRayCast(const ParticleSystem& system);
    // The listed systems and whether jobs are pending.
    static const dynamic_array<ParticleSystem*>& GetActiveEmitters();
    static bool GetNeedSync() { return s_JobsPending; }
    // How often SyncJobs found jobs pending and waited for them (tests count
    // the waits).
    static int GetSyncJobsCallCountForTesting();

    // One system's update.
    static void Update0(ParticleSystem& system, const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, float dt,
                        bool fixedTimeStep);
    static void Update1(ParticleSystem& system, ParticleSystemParticles& particles, float dt, bool fixedTimeStep, bool procedural,
                        int rayBudget = 0);
    static void Update2(ParticleSystem& system, const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state,
                        bool fixedTimeStep);
    static void Update(ParticleSystem& system, float dt, bool fixedTimeStep, bool procedural, int rayBudget = 0);
    static void UpdateBounds(const ParticleSystem& system, const ParticleSystemParticles& particles, ParticleSystemState& state);

    // The closed form. Whether the stored settings allow it (local space,
    // start lifetime a constant or one curve, time emission, none of the
    // modules it cannot integrate, curves it can integrate): after every read.
    static bool DetermineSupportsProcedural(const ParticleSystem& system);
    // Whether the system may use it now: it allows it, nothing has made its
    // particles differ from their records since the restart, and no
    // renderer stretches it.
    static bool CheckSupportsProcedural(const ParticleSystem& system);
    // One step's emission recorded instead of started (what fits under the
    // particle limit).
    static void StartParticlesProcedural(ParticleSystem& system, ParticleSystemParticles& particles, float t, float stepDt,
                                         size_t numContinuous, size_t amount);
    // Every particle rebuilt from the records, in order; a record none of
    // whose particles lives any more is replaced by the last.
    static void UpdateProcedural(ParticleSystem& system, const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state,
                                 ParticleSystemParticles& particles);
    // The box in local space that every particle the settings can make lies
    // in, whatever its age.
    static void CalculateProceduralBounds(const ParticleSystem& system, const ParticleSystemState& state, MinMaxAABB& bounds);
    static void AddStagingBuffer(ParticleSystem& system);

    // Sub-emitters. The frame's data of every resolved child, birth,
    // collision and death (the children marked as sub-emitters: they never
    // emit by their own schedule); the number of entries, 0 while the sub
    // module is disabled.
    static int SetupSubEmitters(ParticleSystem& system, ParticleSystemState& state);
    // How many commands one frame of dt may record per child: the particles
    // alive and born step by step, summed over the steps.
    static uint64_t CalculateMaximumSubEmitterEmitCount(const ParticleSystem& system, const ParticleSystemState& state, float dt,
                                                        bool fixedTimeStep);
    // The recorded commands played into the children in recording order
    // (commands naming no resolved child skipped); then none are left.
    static void PlaybackSubEmitterCommandBuffer(ParticleSystem& system, ParticleSystemState& state, bool fixedTimeStep);
    // One command's particles started in the child around the triggering
    // particle, in its live or staging buffer, and aged by the parent time
    // since the command was recorded. A child that is already taking a
    // command (a chain of sub-emitters that comes back to it) drops the new
    // one.
    static void Emit(ParticleSystem& child, const SubEmitterEmitCommand& command, ParticleSystemEmitMode mode);
    static void StartParticles(ParticleSystem& system, ParticleSystemParticles& particles, float t, float dt, size_t numContinuous,
                               size_t amount, float frameOffset);
    static void StartModules(ParticleSystem& system, const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state,
                             const ParticleSystemEmissionState& emissionState, const Vector3f& emitterVelocity,
                             const Matrix4x4f& emitMatrix, ParticleSystemParticles& particles, size_t fromIndex, float dt, float t,
                             size_t numContinuous, float frameOffset);
    // The emission count of the system's own emission module over a window
    // of its cycle (0 while that module is disabled), and of given settings.
    static uint64_t EmitFromModules(const ParticleSystem& system, const ParticleSystemReadOnlyState& readOnlyState,
                                    ParticleSystemEmissionState& emissionState, uint64_t& numContinuous, const Vector3f& emitterVelocity,
                                    float fromT, float toT, float dt);
    static uint64_t EmitFromData(ParticleSystemEmissionState& emissionState, uint64_t& numContinuous,
                                 const ParticleSystemEmissionData& emissionData, const Vector3f& emitterVelocity, float fromT, float toT,
                                 float dt, float length);
    static void SimulateParticles(const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state,
                                  ParticleSystemParticles& particles, size_t fromIndex, float dt);
    static float SubEmitterMaximumLifeTime(const ParticleSystem& system, float extra, const ParticleSystem** chain, int depth);
    static void UpdateModulesPreSimulationIncremental(ParticleSystem& system, const ParticleSystemReadOnlyState& readOnlyState,
                                                      ParticleSystemState& state, ParticleSystemParticles& particles, size_t fromIndex,
                                                      size_t toIndex, float dt);
    static void UpdateModulesPostSimulationIncremental(ParticleSystem& system, const ParticleSystemReadOnlyState& readOnlyState,
                                                       ParticleSystemState& state, ParticleSystemParticles& particles, size_t fromIndex,
                                                       float dt);
    static void UpdateModulesIncremental(ParticleSystem& system, const ParticleSystemReadOnlyState& readOnlyState,
                                         ParticleSystemState& state, ParticleSystemParticles& particles, size_t fromIndex, float dt);
    static void Update1Incremental(ParticleSystem& system, const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state,
                                   ParticleSystemParticles& particles, size_t fromIndex, float stepDt, bool procedural);
    // The per-draw colours, sizes and sheet positions of particles [from,
    // to): the stored colours and sizes copied, times the colour and size
    // modules (red and blue exchanged after, where the device asks for it); the sheet array made on first use (zeroed
    // before from) while the texture-sheet module runs, zeroed over the range
    // where it does not. Main thread, after the jobs.
    static void UpdateModulesNonIncremental(const ParticleSystem& system, const ParticleSystemParticles& particles,
                                            ParticleSystemParticlesTempData& tempData, size_t from, size_t to);

    // How many Update2 calls this system has had (tests count finishes).
    int GetUpdate2CountForTesting() const { return m_Update2Count; }
    // The sub-steps the last Update1 took.
    int GetLastSubStepCountForTesting() const { return m_LastSubSteps; }

private:
    static void CompletePendingJobs();
    // Set by BeginUpdateAll, cleared once SyncJobs merged the jobs' work
    // (main thread only).
    static inline bool s_JobsPending = false;

    // Empties both buffers and the replays; a stopping system stops playing
    // and leaves the list.
    void KillParticles();
    // Both buffers grow the channels the other lacks.
    void SetupChannels();
    // The transform's matrices and scale into the state.
    void UpdateTransformState(ParticleSystemState& state) const;
    Matrix4x4f GetEmitMatrix() const;
    bool IsGameObjectActive() const;

    ParticleSystemParticles m_Particles;
    ParticleSystemParticles m_StagingParticles;
    ParticleSystemReadOnlyState* m_ReadOnlyState;
    ParticleSystemState* m_State;
    InitialModule m_InitialModule;
    ShapeModule m_ShapeModule;
    EmissionModule m_EmissionModule;
    SizeModule* m_SizeModule;
    RotationModule* m_RotationModule;
    ColorModule* m_ColorModule;
    UVModule* m_UVModule;
    VelocityModule* m_VelocityModule;
    ForceModule* m_ForceModule;
    ExternalForcesModule* m_ExternalForcesModule;
    ClampVelocityModule* m_ClampVelocityModule;
    SizeBySpeedModule* m_SizeBySpeedModule;
    RotationBySpeedModule* m_RotationBySpeedModule;
    ColorBySpeedModule* m_ColorBySpeedModule;
    CollisionModule* m_CollisionModule;
    SubModule* m_SubModule;
    float m_JobDeltaTime;
    // What the update job reads of the renderer, copied by Update0: scripts
    // may change the renderer while the job runs.
    bool m_JobHasRenderer;
    int32_t m_JobRenderMode;
    float m_JobLengthScale;
    float m_JobVelocityScale;
    int32_t m_CachedCollisionQuality;
    int32_t m_RayCastInterval;
    int32_t m_RayCastCountdown;
    int32_t m_RayBudget;
    int32_t m_EmittersIndex;
    // Set by Update1 when its time needed more than the most sub-steps;
    // Update2 warns once per system.
    bool m_StepsLengthened;
    bool m_WarnedStepsLengthened;
    int m_LastSubSteps;
    int m_Update2Count;
    // Set while a sub-emitter command starts particles in this system.
    bool m_TakingSubEmission;

    void ThreadedCleanup();
};
