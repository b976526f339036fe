// The kit's multithreaded CPU update manager: a command thread of its own
// runs the queued commands in order and, at every update, the three stages
// (input lighting, solvers, dynamic object interpolation) on the host's
// thread group. The host calls it from the main thread only.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "External/Enlighten/EnlightenSystems.h"
#include "External/Enlighten/EnlightenThreads.h"

namespace Enlighten
{
// How the manager is made, in the kit's order.
struct UpdateManagerProperties
{
    IGpuTextureAllocator* m_TextureAllocator = nullptr;
    void* m_ProfileSink = nullptr;
    int32_t m_IrradianceOutputFormat = 6;
    int32_t m_DirectionalOutputFormat = 6;
    int32_t m_MaxSystemsPerStage = 1;
    int32_t m_MaxProbeSetsPerStage = 1;
    int32_t m_CubeMapOutputFormat = 4;
    int32_t m_InputLightingPrecision = 0;
    int32_t m_SolvePrecision = 0;
    void* m_CommandThreadHook = nullptr;
    IThreadGroup* m_ThreadGroup = nullptr;
    void* m_TaskCallback = nullptr;
    void* m_UserData = nullptr;
    int32_t m_CommandThreadProcessor = -1;
    int32_t m_CommandThreadStackSize = 0;
    bool m_SingleThreaded = false;
};

// The solve's settings, in the kit's order.
struct UpdateManagerWorkerProperties
{
    int32_t m_UpdatesPerFrame = 1;
    float m_IndirectOutputScale = 1.0f;
    float m_BounceScale = 0.9f;
    float m_ConvergenceRatio = 0.75f;
    float m_TemporalCoherenceThreshold = 1.0f;
    float m_ChangeThreshold = 0.0625f;
    float m_ProbeOutputScale = 1.0f;
    bool m_FreezeOutput = false;
    bool m_DebugSolve = false;
    bool m_UpdateProbeSets = true;
    bool m_UpdateCubeMaps = true;
    bool m_UpdateSystems = true;
    bool m_ForceFullSolve = false;
};

// The distance falloff the kit applies to a light: one value per sample
// position, at the normalised distances (distance / range) of
// g_TableSampleIndices, from 1 down to 0; linear between two samples, 0
// beyond the range. Every entry is 1 until the host fills the table.
struct InputLightFalloffTable
{
    static const int kEntryCount = 16;
    static const float g_TableSampleIndices[kEntryCount];
    InputLightFalloffTable();
    float Evaluate(float normalisedDistance) const;
    float m_Entries[kEntryCount];
};

// A light as the kit receives it: type 0 spot, 1 point, 2 directional (-1
// none); the colour is linear, the angles full cone angles in radians.
struct InputLight
{
    int32_t m_Type = -1;
    int32_t m_Enabled = 1;
    Geo::v128 m_Position;
    Geo::v128 m_Direction;
    Geo::v128 m_Colour;
    float m_Reserved = 0.0f;
    float m_Range = 0.0f;
    float m_OuterAngle = 0.0f;
    float m_InnerAngle = 0.0f;
    const InputLightFalloffTable* m_Falloff = nullptr;
};

// What the manager counts of the commands it was sent.
enum CommandKind
{
    kCommandAddSystem,
    kCommandRemoveSystem,
    kCommandSetWorkerProperties,
    kCommandSetAllUpdateCounters,
    kCommandSetObjectParameter,
    kCommandClear,
    kCommandCopyInputLightingBuffer,
    kCommandUpdateLight,
    kCommandRemoveLight,
    kCommandUpdateEmissiveEnvironment,
    kCommandRemoveEmissiveEnvironment,
    kCommandSetDoFullSolveNextFrame,
    kCommandAddProbeSet,
    kCommandRemoveProbeSet,
    kCommandAddCubeMap,
    kCommandRemoveCubeMap,
    kCommandKindCount
};

// The object parameters EnqueueSetObjectParameter sets.
enum ObjectParameter
{
    kParameterEmissiveEnvironment = 0,
    // A system's albedo and emission (SystemAlbedoData).
    kParameterAlbedoData = 1
};

// The systems and the three stages; the base of the threaded manager.
class CpuUpdateManagerCommon
{
public:
    static const wchar_t* const kStageLabels[3];
    // Light emitted by one system reaches a sample point of another as
    // emission x this scale x cos(emitter) x cos(receiver) / distance², per
    // emitting point, over the emitter's point count; distances below
    // kEmissionTransferMinDistance count as that distance. The scale makes a
    // glow of a few sample points visible on a neighbour a metre or two away
    // without washing it out.
    static constexpr float kEmissionTransferScale = 64.0f;
    static constexpr float kEmissionTransferMinDistance = 0.25f;
    // An emitter of more sample points (the count comes from data) emits
    // from this many of them, evenly spread over its list, so that a frame's
    // transfer costs at most this many emitting points per receiving point
    // and emitter.
    static constexpr int kEmissionTransferMaxPoints = 64;

    CpuUpdateManagerCommon() = default;
    CpuUpdateManagerCommon(const CpuUpdateManagerCommon&) = delete;
    CpuUpdateManagerCommon& operator=(const CpuUpdateManagerCommon&) = delete;
    virtual ~CpuUpdateManagerCommon() {}
    // One update: the stages on the command thread, then (main thread) every
    // system's written outputs reported through UpdateGpuTexture.
    virtual void Update();

protected:
    // Runs the three stages now; command thread.
    void RunStages();
    virtual void RunStage(int stage, int taskCount) = 0;
    virtual void EnqueueAndWait(std::function<void()> command) = 0;
    // The lit value of one sample point from the lights and the system's
    // emissive environment.
    void LightPoint(const CpuSystem& system, const InputSamplePoint& point, float rgb[3], float direction[3]) const;
    // Before the input-lighting stage: what every system with emission and
    // sample points emits, in the systems' order.
    void SummariseEmitters();
    // Adds to a sample point of `system` the light the other systems emit.
    void AddEmittedLight(const CpuSystem& system, const InputSamplePoint& point, float rgb[3]) const;
    // Solving one system: the input lighting (0) and the solver (1) stages.
    void LightSystem(CpuSystem& system);
    void SolveSystem(CpuSystem& system);
    // The interpolation stage (2): a probe set's coefficients and a cube
    // map's faces from the lights and their emissive environment.
    void SolveProbeSet(BaseProbeSet& probeSet);
    void SolveCubeMap(BaseCubeMap& cubeMap);
    // The mean colours of the environment's faces, or null.
    const std::vector<float>* FindEnvironment(const Geo::GeoGuid& guid) const;

    // Command thread only, except through FlushCommands.
    std::map<std::pair<uint64_t, uint64_t>, CpuSystem*> m_Systems;
    std::vector<CpuSystem*> m_StageSystems;
    // A system's mean emission and its sample points (unit normals) that
    // give it off; made before the input-lighting stage, dropped after it.
    struct EmitterSummary
    {
        const CpuSystem* system = nullptr;
        float emission[3] = {0.0f, 0.0f, 0.0f};
        std::vector<InputSamplePoint> points;
    };
    std::vector<EmitterSummary> m_Emitters;
    std::map<std::pair<uint64_t, uint64_t>, BaseProbeSet*> m_ProbeSets;
    std::map<std::pair<uint64_t, uint64_t>, BaseCubeMap*> m_CubeMaps;
    std::vector<BaseProbeSet*> m_StageProbeSets;
    std::vector<BaseCubeMap*> m_StageCubeMaps;
    UpdateManagerWorkerProperties m_WorkerProperties;
    Geo::GeoGuid m_EmissiveEnvironment;
    bool m_FullSolveNextFrame = false;
    std::map<std::pair<uint64_t, uint64_t>, InputLight> m_Lights;
    // Per environment GUID the mean colour (RGB) of each cube face, in the
    // order +x, -x, +y, -y, +z, -z.
    std::map<std::pair<uint64_t, uint64_t>, std::vector<float>> m_Environments;
};

class MultithreadCpuUpdateManager : public CpuUpdateManagerCommon
{
public:
    // Starts the command thread, which initialises the thread group.
    explicit MultithreadCpuUpdateManager(const UpdateManagerProperties& properties);
    // Stops working and frees every system; does not free the group.
    ~MultithreadCpuUpdateManager() override;
    // Stops, destroys the manager and frees its memory (Geo::AlignedMalloc);
    // the thread group is released with it.
    virtual void Release();
    void Update() override;
    // Returns once every queued command has run.
    void FlushCommands();
    // Ends the command thread (which shuts the thread group down); later
    // commands are dropped.
    void StopWorking();
    // Removes every system, probe set and cube map.
    void Clear();

    bool HasSystem(const Geo::GeoGuid& guid);
    // A new system of the host's kind bound to the records (borrowed) with
    // its outputs and lighting buffer allocated; null when the core is not
    // readable or there is no memory. Not yet known to the manager.
    CpuSystem* AllocateSystem(const RadSystemCore* core, const InputWorkspace* workspace, uint32_t outputMask);
    // The same with the system's visibility data (borrowed; the stand-in's
    // solve does not read it).
    CpuSystem* AllocateSystem(const RadSystemCore* core, const InputWorkspace* workspace, const PrecomputedVisibilityData* visibility,
                              uint32_t outputMask);
    // A probe set bound to the core (borrowed) writing its coefficients into
    // `output` (borrowed: GetNumProbes() x kProbeSetFloatsPerProbe floats from
    // there, which the host keeps until the probe set is removed and the
    // commands flushed); only the order value kProbeSetOrderL1 is made. Null
    // when the core is not readable, the order is another or memory runs out.
    // The flag and the visibility pointer are the host's and not read.
    BaseProbeSet* AllocateProbeSet(const RadProbeSetCore* core, bool keepVisibility, void* visibility, int32_t order, void* output);
    bool HasProbeSet(const Geo::GeoGuid& guid);
    // A cube map bound to the core, its texture made through the texture
    // allocator (CreateCubeMap of the face size; the cube map comes without
    // one when the host makes none). Null when the core is not readable or
    // its face size lies outside 1 to kMaxCubeMapFaceSize. The visibility and
    // the count are the host's and not read.
    BaseCubeMap* AllocateCubeMap(const RadCubeMapCore* core, const PrecomputedVisibilityData* visibility, int32_t count,
                                 const Geo::Matrix& transform);
    bool HasCubeMap(const Geo::GeoGuid& guid);

    // The Enqueue calls answer false when the command was dropped (the
    // manager stopped working).
    // The manager owns the probe set (cube map) from here on; one of the same
    // GUID is released first. A removed cube map's texture is released on the
    // main thread, by the next FlushCommands, Update or Clear.
    bool EnqueueAddProbeSet(BaseProbeSet* probeSet);
    bool EnqueueRemoveProbeSet(const Geo::GeoGuid& guid, int mode = 0);
    bool EnqueueAddCubeMap(BaseCubeMap* cubeMap);
    bool EnqueueRemoveCubeMap(const Geo::GeoGuid& guid, int mode = 0);
    // A parameter of a probe set or cube map: the setter runs on the command
    // thread for the object of that GUID (nothing when there is none).
    bool EnqueueSetObjectParameter(const Geo::GeoGuid& object, void (BaseProbeSet::*setter)(const Geo::GeoGuid&),
                                   const Geo::GeoGuid& value);
    bool EnqueueSetObjectParameter(const Geo::GeoGuid& object, void (BaseCubeMap::*setter)(const Geo::GeoGuid&), const Geo::GeoGuid& value);
    // The manager owns the system from here on; a system of the same GUID is
    // released first.
    bool EnqueueAddSystem(CpuSystem* system);
    // Mode 0 releases the system at once.
    bool EnqueueRemoveSystem(const Geo::GeoGuid& guid, int mode = 0);
    bool EnqueueSetWorkerProperties(const UpdateManagerWorkerProperties& properties);
    bool EnqueueSetAllUpdateCounters(int32_t counter);
    bool EnqueueSetObjectParameter(const Geo::GeoGuid& object, ObjectParameter parameter, const Geo::GeoGuid& value);
    // The record is copied; its texels are copied when the command runs, so
    // the host keeps them until then (FlushCommands).
    bool EnqueueSetObjectParameter(const Geo::GeoGuid& object, ObjectParameter parameter, const SystemAlbedoData& value);
    // The next update solves every system whatever its counter (once).
    bool EnqueueSetDoFullSolveNextFrame();
    // The light of that GUID is added or replaced (its falloff table is
    // borrowed and must outlive the light); the flags and counts are the
    // host's and are not read by the stand-in.
    bool EnqueueUpdateLight(const Geo::GeoGuid& guid, const InputLight& light, bool enabled, bool castsShadows, int32_t bank,
                            int32_t count);
    bool EnqueueRemoveLight(const Geo::GeoGuid& guid);
    // The environment of that GUID: `resolution` x `resolution` texels of
    // four floats (RGBA) per cube face, faces +x, -x, +y, -y, +z, -z; a
    // resolution below 1 or above 256, or no data, removes it.
    bool EnqueueUpdateEmissiveEnvironment(const Geo::GeoGuid& guid, int32_t resolution, const float* data);
    bool EnqueueRemoveEmissiveEnvironment(const Geo::GeoGuid& guid);
    // A worker command: a copy of the system's input lighting into `*out`
    // (null for an unknown system), complete after FlushCommands.
    bool EnqueueCopyInputLightingBuffer(const Geo::GeoGuid& guid, InputLightingBuffer** out);

    int GetCommandCount(CommandKind kind) const { return m_CommandCounts[kind]; }
    const UpdateManagerProperties& GetProperties() const { return m_Properties; }
    // The worker settings as the command thread last applied them (after a flush).
    const UpdateManagerWorkerProperties& GetAppliedWorkerProperties() const { return m_WorkerProperties; }

protected:
    // The system object the manager makes; the host gives its own kind.
    virtual CpuSystem* AllocateSystemInternal();
    void RunStage(int stage, int taskCount) override;
    void EnqueueAndWait(std::function<void()> command) override;
    bool Enqueue(CommandKind kind, std::function<void()> command);

private:
    class StageWorker;
    void CommandThreadMain();
    void ReleaseAllSystems();
    // Command thread: the cube map leaves the manager; its release waits for
    // the main thread (ReleaseRetiredCubeMaps).
    void RetireCubeMap(BaseCubeMap* cubeMap);
    void ReleaseRetiredCubeMaps();

    UpdateManagerProperties m_Properties;
    int m_CommandCounts[kCommandKindCount] = {};
    std::mutex m_Lock;
    std::condition_variable m_Wake;
    std::condition_variable m_Idle;
    std::deque<std::function<void()>> m_Queue;
    uint64_t m_Queued = 0;
    uint64_t m_Done = 0;
    bool m_Stop = false;
    bool m_Stopped = false;
    StageWorker* m_StageWorker = nullptr;
    std::vector<TaskProcessor> m_Processors;
    std::vector<BaseCubeMap*> m_RetiredCubeMaps;
    std::thread m_CommandThread;
};
} // namespace Enlighten
