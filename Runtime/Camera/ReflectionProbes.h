// The reflection-probe manager: the enabled probes, their per-frame sample
// data (boxes, textures, decode values), the answer to "which one or two
// probes reflect on this renderer box and with what weight", and the
// realtime updates: render requests cut into jobs run one per frame, the
// pool of probe renderers and the hidden capture camera. The one instance is
// made by the render settings' class set-up. Main thread only.
#pragma once

#include <deque>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

class BaseRenderer;
class Camera;
class ProbeRenderer;
class ReflectionProbe;
class RenderTexture;
class Texture;
class Transform;
struct Hash128;

// A renderer's reflection-probe usage.
enum
{
    kReflectionProbeUsageOff = 0,
    kReflectionProbeUsageBlendProbes = 1,
    kReflectionProbeUsageBlendProbesAndSkybox = 2,
    kReflectionProbeUsageSimple = 3
};

// What scripts get: a probe and its weight.
struct ReflectionProbeBlendInfo
{
    ReflectionProbe* probe;
    float weight;
};

// What sampling sorts: a probe's index in the cube arrays, its influence
// (later its weight) and importance.
struct RuntimeReflectionProbeBlendInfo
{
    SInt64 probeIndex;
    float weight;
    int importance;
};

struct ReflectionProbeCubeData
{
    TextureID texture;
    Vector4f hdr;
    Vector3f position;
    float boxProjection;
    int importance;
};

struct ReflectionProbeQuadFrame
{
    Vector3f position;
    Vector3f normal;
};

struct ReflectionProbeQuadData
{
    Vector3f right;
    Vector3f up;
    TextureID texture;
    Vector4f hdr;
};

// The volume of the intersection of the two boxes, at least 0.00001; -1 when
// they do not intersect (touching boxes intersect).
float CalculateProbeInfluence(const AABB& rendererBox, const AABB& probeBox);

// The probe order: higher importance first; then the clearly larger weight;
// then the box centre nearer the renderer's centre. Not a strict weak
// ordering for every input (the weight tolerance is not transitive, NaN
// distances compare false both ways): sort with SortReflectionProbeBlendInfos.
struct CompareReflectionProbes
{
    explicit CompareReflectionProbes(const Vector3f& rendererCenter, const dynamic_array<AABB>& bounds)
        : center(rendererCenter), boxes(&bounds)
    {
    }
    bool operator()(const RuntimeReflectionProbeBlendInfo& a, const RuntimeReflectionProbeBlendInfo& b) const;
    Vector3f center;
    const dynamic_array<AABB>* boxes;
};

// An insertion sort: it reads and writes only inside the array whatever the
// comparator answers, and the lists are a handful of probes.
template <class T, class Compare> void SortReflectionProbeBlendInfos(T* begin, T* end, const Compare& less)
{
    for (T* i = begin + (begin != end ? 1 : 0); i < end; ++i)
    {
        T value = *i;
        T* j = i;
        while (j > begin && less(value, *(j - 1)))
        {
            *j = *(j - 1);
            --j;
        }
        *j = value;
    }
}

class ReflectionProbeJob
{
public:
    enum JobType
    {
        kRenderFaces = 0,
        kBlur = 1,
        kPresent = 2,
        kFullUpdate = 3
    };
    ReflectionProbe* probe;
    int faceMask;
    JobType type;
    void Run() const;
};

class ReflectionProbes
{
public:
    ReflectionProbes();
    ~ReflectionProbes();
    ReflectionProbes(const ReflectionProbes&) = delete;
    ReflectionProbes& operator=(const ReflectionProbes&) = delete;

    static void InitializeClass();
    static void CleanupClass();

    // Registration.
    void AddProbe(PPtr<ReflectionProbe> probe);
    void RemoveProbe(PPtr<ReflectionProbe> probe);
    // Also for a probe being destroyed (its reference no longer resolves).
    void RemoveProbe(ReflectionProbe* probe);
    bool IsActiveProbe(const ReflectionProbe* probe) const;
    int RealtimeReflectionProbeCount() const;
    const std::vector<ReflectionProbe*>& GetProbes() const { return m_Probes; }

    // The default reflection: a texture's instance ID (0 for none) and its intensity.
    void SetDefaultTexture(int textureInstanceID, float intensity);
    int GetDefaultTextureInstanceID() const { return m_DefaultTexture.GetInstanceID(); }
    float GetDefaultIntensity() const { return m_DefaultIntensity; }
    // The default texture when it resolves, else the black cubemap.
    Texture* GetDefaultTexture() const;
    const ReflectionSample& GetDefaultSample() const { return m_DefaultSample; }

    // Sample data.
    void UpdateSampleData();
    void UpdateProbe(ReflectionProbe& probe, SInt64 index);
    void ForceProbeToUseTexture(ReflectionProbe& probe, Texture* texture);
    void ClearAllRuntimeReflectionSampleData();
    const dynamic_array<AABB>& GetCubeBounds() const { return m_CubeBounds; }
    const dynamic_array<ReflectionProbeCubeData>& GetCubeData() const { return m_CubeData; }
    const dynamic_array<ReflectionProbeQuadFrame>& GetQuadFrames() const { return m_QuadFrames; }
    const dynamic_array<ReflectionProbeQuadData>& GetQuadData() const { return m_QuadData; }

    // Sampling for a renderer box (anchor: the renderer's probe anchor or null).
    void GetSample(const AABB& rendererBounds, const Transform* anchor, int usage, ReflectionSample& sample) const;
    void GetClosestProbes(const AABB& rendererBounds, const Transform* anchor, int usage,
                          std::vector<ReflectionProbeBlendInfo>& result) const;

    // Realtime updates: the per-frame entry, called by the render manager
    // between the off-screen and the on-screen cameras.
    void Update();
    void Schedule(ReflectionProbeJob::JobType type, ReflectionProbe* probe, int faceMask);
    void ScheduleAutomaticRefresh();
    void UpdateRealtimeReflectionProbesTimesliced();
    void RefreshAllRealtimeProbes();
    int GetPendingJobCount() const { return int(m_ImmediateJobs.size() + m_TimeSlicedJobs.size()); }
    const std::deque<ReflectionProbeJob>& GetTimeSlicedJobs() const { return m_TimeSlicedJobs; }
    void RenderProbeFaces(ReflectionProbe& probe, int faceMask);
    void BlurProbeFaces(ReflectionProbe& probe, int faceMask);
    void BlurMipmapLevel(ReflectionProbe& probe, int level);
    void BlurMipmapLevelsFrom(ReflectionProbe& probe, int level);
    void PresentProbe(ReflectionProbe& probe);

    // The renderer pool.
    ProbeRenderer* AcquireRenderer(ReflectionProbe& probe);
    void ReleaseRenderer(ProbeRenderer* renderer);
    RenderTexture* AllocateRenderTexture(ReflectionProbe& probe);
    const std::vector<ProbeRenderer*>& GetRenderers() const { return m_Renderers; }
    static Hash128 CalculateRendererKey(const ReflectionProbe& probe);

    // The hidden capture camera, made on first use.
    Camera* GetCamera();

private:
    friend class ReflectionProbe;
    void QueueFullUpdate(ReflectionProbe& probe);
    void RebuildDefaultSample();
    void FillEntry(ReflectionSample& sample, int entry, SInt64 cubeIndex) const;
    void CopyDefaultEntry(ReflectionSample& sample, int entry) const;
    // The anchor's own cube probe with sample data, or null; may move the box.
    SInt64 FindProbeFromAnchor(const Transform* anchor, AABB& box) const;

    PPtr<Texture> m_DefaultTexture;
    float m_DefaultIntensity = 1.0f;
    PPtr<Camera> m_Camera;
    std::vector<ReflectionProbe*> m_Probes;
    std::vector<ProbeRenderer*> m_Renderers;
    dynamic_array<ReflectionProbeJob> m_ImmediateJobs;
    std::deque<ReflectionProbeJob> m_TimeSlicedJobs;
    dynamic_array<AABB> m_CubeBounds;
    dynamic_array<ReflectionProbeCubeData> m_CubeData;
    dynamic_array<ReflectionProbeQuadFrame> m_QuadFrames;
    dynamic_array<ReflectionProbeQuadData> m_QuadData;
    ReflectionSample m_DefaultSample;
};

extern ReflectionProbes* gReflectionProbes;
// The manager; made on first use when the render settings' class set-up has
// not run (tests of single parts).
ReflectionProbes& GetReflectionProbes();

// A renderer's reflection: the default sample for usage 0 or below, else the
// manager's sample for its bounds, resolved anchor and usage.
void GetReflectionSample(const BaseRenderer* renderer, const AABB& bounds, const ReflectionSample& defaultSample, ReflectionSample* out);

// The samples a render loop hands out without a lookup, made from the default
// sample when the loop starts.
struct FixedReflectionSamples
{
    explicit FixedReflectionSamples(const ReflectionSample& defaultSample);
    // For usage 0 or below: the default sample.
    ReflectionSample off;
    // For a renderer without an anchor while no probe has sample data: the
    // default sample at full weight.
    ReflectionSample unprobed;
};
// The sample GetReflectionSample gives the renderer when it is one of
// `fixed`'s (checked per call: probes may come and go); else null.
const ReflectionSample* FindFixedReflectionSample(const BaseRenderer& renderer, const FixedReflectionSamples& fixed);
