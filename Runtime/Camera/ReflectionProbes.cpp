/*
 * Chooses up to two reflection cubemaps and a blend weight for a renderer's bounds, and runs the
 * captures that keep realtime probes up to date. Registered probes are copied by UpdateSampleData
 * into flat cube and quad arrays, and GetSample reads the cube arrays instead of the probe
 * objects. Each probe stores its slot in m_ProbeIndex, where -1 means it has none. Update queues
 * automatic refreshes, rebuilds the arrays and then runs jobs, in that order, because presenting a
 * finished capture writes into a slot assigned by the rebuild. Captures borrow a ProbeRenderer
 * from a pool keyed by texture settings and hand it back once the result is presented.
 */
#include "Runtime/Camera/ReflectionProbes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CubemapGPUUtility.h"
#include "Runtime/Camera/ProbeRenderer.h"
#include "Runtime/Camera/ReflectionProbe.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Image/ImageOperations.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/SpookyV2.h"

// Created on first use by GetReflectionProbes and owned here until CleanupClass deletes it.
ReflectionProbes* gReflectionProbes = nullptr;

namespace
{
// Floor for both overlap volumes and box volumes. It keeps boxes that only touch, or that are flat
// on one axis, above zero, so they count as influences and can be divided by.
const float kMinInfluence = 0.00001f;

bool IsLinearProject()
{
    return Kromel::GetShaderColorSpace() == kLinearColorSpace;
}

Vector4f DecodeValuesFor(const Texture* texture, float intensity)
{
    // Without a texture the passed intensity is ignored and the decode values are built with 1.0.
    if (texture == nullptr)
        return GetTextureDecodeValues(0, 0, 1.0f);
    return GetTextureDecodeValues(texture->GetUsageMode(), IsLinearProject() ? texture->GetStoredColorSpace() : 0, intensity);
}

int ReflectionBounces()
{
    // Stored data: at least one pass (none would leave a probe pending for
    // good), and no more than the settings allow.
    RenderSettings* settings = GetRenderSettingsPtr();
    const int bounces = settings != nullptr ? settings->GetReflectionBounces() : 1;
    return std::clamp(bounces, 1, 5);
}

// b lies inside a (inclusive).
bool BoxInside(const AABB& inner, const AABB& outer)
{
    const Vector3f imin = inner.GetMin(), imax = inner.GetMax(), omin = outer.GetMin(), omax = outer.GetMax();
    return imin.x >= omin.x && imin.y >= omin.y && imin.z >= omin.z && imax.x <= omax.x && imax.y <= omax.y && imax.z <= omax.z;
}

AABB Union(const AABB& a, const AABB& b)
{
    MinMaxAABB box(a);
    box.Encapsulate(MinMaxAABB(b));
    return AABB(box);
}

float BoxVolume(const AABB& box)
{
    // Extents are half sizes, hence the doubling: extents (1, 1, 1) give a volume of 8. The
    // comparison is false for NaN, so a NaN volume also becomes the floor.
    const Vector3f& e = box.GetExtent();
    const float v = (2.0f * e.x) * (2.0f * e.y) * (2.0f * e.z);
    return v >= kMinInfluence ? v : kMinInfluence;
}

// The blend weight of the first of the sorted infos.
float FirstProbeWeight(int usage, const RuntimeReflectionProbeBlendInfo* infos, size_t count, const AABB& firstBox, const AABB& secondBox,
                       float volume)
{
    // The result is the share of the first probe; the second entry takes the rest. Infos must
    // already be sorted by CompareReflectionProbes, with weights that are overlap volumes against
    // the box that volume was computed from.
    if (usage == kReflectionProbeUsageSimple)
        return 1.0f;
    const float w1 = infos[0].weight;
    // A lone probe takes full weight unless the usage blends with the skybox. Then it gets the
    // share of the renderer box it covers: an overlap of 2 in a volume of 8 gives 0.25, leaving
    // 0.75 for the default entry.
    if (count < 2)
        return usage == kReflectionProbeUsageBlendProbesAndSkybox ? std::clamp(w1 / volume, 0.0f, 1.0f) : 1.0f;
    const float w2 = infos[1].weight;
    const int i1 = infos[0].importance, i2 = infos[1].importance;
    // The more important probe takes exactly the share it covers and the other fills what is left:
    // an overlap of 6 in a volume of 8 gives 0.75 to the first.
    if (i2 < i1)
        return w1 / volume;
    if (i1 < i2)
        return 1.0f - w2 / volume;
    // With equal importance, a nested box is treated like the more important one, so a small probe
    // inside a large one wins where it reaches. Equal boxes contain each other and are settled by
    // this first test.
    if (BoxInside(firstBox, secondBox))
        return w1 / volume;
    if (BoxInside(secondBox, firstBox))
        return 1.0f - w2 / volume;
    // Partly overlapping boxes share in proportion: overlaps of 6 and 2 give 0.75. Only positive
    // influences are put in the list, so the sum is not zero.
    return w1 / (w1 + w2);
}

// The influence with the renderer box's corners computed once per sample.
inline float ProbeInfluence(const Vector3f& rmin, const Vector3f& rmax, const AABB& probeBox)
{
    const Vector3f& c = probeBox.GetCenter();
    const Vector3f& e = probeBox.GetExtent();
    // Overlap length per axis, negative when the boxes are apart. A renderer spanning 0 to 2 and a
    // probe with centre 2 and extent 1 (1 to 3) give min(2, 3) - max(0, 1) = 1.
    const float dx = std::min(rmax.x, c.x + e.x) - std::max(rmin.x, c.x - e.x);
    const float dy = std::min(rmax.y, c.y + e.y) - std::max(rmin.y, c.y - e.y);
    const float dz = std::min(rmax.z, c.z + e.z) - std::max(rmin.z, c.z - e.z);
    // Only a real gap returns -1. Boxes that share just a face have a length of 0 on one axis,
    // pass this test and are lifted to kMinInfluence below.
    if (dx < 0.0f || dy < 0.0f || dz < 0.0f)
        return -1.0f;
    const float volume = dx * dy * dz;
    // NaN stays NaN (and so is not kept as a positive influence).
    return volume >= kMinInfluence || volume != volume ? volume : kMinInfluence;
}

// A few blend infos on the stack, more on the temporary heap.
class BlendInfoList
{
public:
    BlendInfoList() : m_Heap(kMemTempAlloc) {}
    void push_back(const RuntimeReflectionProbeBlendInfo& info)
    {
        if (m_Size < kLocal)
        {
            m_Local[m_Size++] = info;
            return;
        }
        // The 17th entry moves the list to the heap: the sixteen local ones are copied first, so
        // m_Heap then holds all entries in order and m_Local is no longer read.
        if (m_Size == kLocal)
            m_Heap.assign(m_Local, m_Local + kLocal);
        m_Heap.push_back(info);
        ++m_Size;
    }
    // The pointer is good only until the next push_back, which may switch from the local array to
    // the heap or make the heap array grow. Fetch it after the list is complete.
    RuntimeReflectionProbeBlendInfo* data() { return m_Size > kLocal ? m_Heap.data() : m_Local; }
    size_t size() const { return m_Size; }

private:
    static const size_t kLocal = 16;
    RuntimeReflectionProbeBlendInfo m_Local[kLocal];
    dynamic_array<RuntimeReflectionProbeBlendInfo> m_Heap;
    size_t m_Size = 0;
};
} // namespace

int GetReflectionProbeFrameCount()
{
    // Reports frame 0 when there is no time manager.
    Object* time = GetManagerPtrFromContext(ManagerContext::kTimeManager);
    return time != nullptr ? static_cast<TimeManager*>(time)->GetFrameCount() : 0;
}

void CopyProbeCubemap(RenderTexture* source, RenderTexture* target)
{
    // The same cubemap is passed as both blend inputs, so the result is a plain copy whatever the
    // weight. If either texture is null nothing is copied.
    if (source != nullptr && target != nullptr)
        CubemapGPUBlend(source, source, 1.0f, target);
}

float CalculateProbeInfluence(const AABB& rendererBox, const AABB& probeBox)
{
    return ProbeInfluence(rendererBox.GetMin(), rendererBox.GetMax(), probeBox);
}

bool CompareReflectionProbes::operator()(const RuntimeReflectionProbeBlendInfo& a, const RuntimeReflectionProbeBlendInfo& b) const
{
    // Sorts by higher importance, then larger overlap, then shorter distance from the probe box
    // centre to the renderer box centre. FirstProbeWeight depends on this order.
    if (a.importance != b.importance)
        return a.importance > b.importance;
    const float dw = a.weight - b.weight;
    // Overlaps that differ by less than about 0.00316 (the square root of 0.00001) count as equal:
    // 2.000 and 2.002 square to a difference of 0.000004 and go on to the distance test.
    if (dw * dw > 0.00001f)
        return a.weight > b.weight;
    // probeIndex must index the very array the comparer was built with. GetSample passes the cube
    // bounds, while GetClosestProbes passes its own list built from m_Probes.
    const float da = SqrMagnitude((*boxes)[size_t(a.probeIndex)].GetCenter() - center);
    const float db = SqrMagnitude((*boxes)[size_t(b.probeIndex)].GetCenter() - center);
    return da < db;
}

// ---------------------------------------------------------------------------
// The manager's life.

ReflectionProbes::ReflectionProbes()
    : m_ImmediateJobs(kMemDynamicArray), m_CubeBounds(kMemDynamicArray), m_CubeData(kMemDynamicArray), m_QuadFrames(kMemDynamicArray),
      m_QuadData(kMemDynamicArray)
{
    // Makes m_DefaultSample usable before the first UpdateSampleData.
    RebuildDefaultSample();
}

ReflectionProbes::~ReflectionProbes()
{
    for (ReflectionProbe* probe : m_Probes)
    {
        // Probes are not owned here and may outlive the manager, so their slot and their pointer
        // to a renderer deleted just below are cleared first.
        probe->m_ProbeIndex = -1;
        probe->m_CachedRenderer = nullptr;
    }
    for (ProbeRenderer* renderer : m_Renderers)
    {
        // The renderer is the only route here to its two textures, so they are destroyed before it
        // is deleted.
        if (renderer->GetCaptureTexture() != nullptr)
            DestroySingleObject(renderer->GetCaptureTexture());
        if (renderer->GetScratchTexture() != nullptr)
            DestroySingleObject(renderer->GetScratchTexture());
        ORVIK_DELETE(renderer, kMemRenderer);
    }
    if (Camera* camera = m_Camera)
    {
        Object* cameraObject = InstanceIDToObject(m_Camera.GetInstanceID());
        Orvik::GameObject* go = cameraObject != nullptr ? camera->GetGameObjectPtr() : nullptr;
        if (go != nullptr)
        {
            go->WillDestroyGameObject();
            go->Deactivate(Orvik::kDeactivateDestroyHierarchy);
            // The transform is looked up while the game object is still intact. Both components
            // are then destroyed before the object that holds them.
            Transform* transform = go->QueryComponent<Transform>();
            DestroySingleObject(camera);
            if (transform != nullptr)
                DestroySingleObject(transform);
            DestroySingleObject(go);
        }
    }
}

void ReflectionProbes::InitializeClass()
{
    if (gReflectionProbes == nullptr)
        gReflectionProbes = ORVIK_NEW(ReflectionProbes, kMemRenderer)();
}

void ReflectionProbes::CleanupClass()
{
    if (gReflectionProbes != nullptr)
    {
        ReflectionProbes* probes = gReflectionProbes;
        // Cleared before the delete, so code reached during destruction cannot obtain the manager
        // being torn down.
        gReflectionProbes = nullptr;
        ORVIK_DELETE(probes, kMemRenderer);
    }
}

ReflectionProbes& GetReflectionProbes()
{
    if (gReflectionProbes == nullptr)
        ReflectionProbes::InitializeClass();
    return *gReflectionProbes;
}

// ---------------------------------------------------------------------------
// Registration and sample data.

void ReflectionProbes::AddProbe(PPtr<ReflectionProbe> probe)
{
    ReflectionProbe* p = probe;
    // Null and already registered probes are ignored. A new probe has no sample slot until the
    // next UpdateSampleData.
    if (p != nullptr && !IsActiveProbe(p))
        m_Probes.push_back(p);
}

void ReflectionProbes::RemoveProbe(PPtr<ReflectionProbe> reference)
{
    RemoveProbe(static_cast<ReflectionProbe*>(reference));
}

void ReflectionProbes::RemoveProbe(ReflectionProbe* probe)
{
    if (probe == nullptr)
        return;
    // With -1 the probe is skipped by ForceProbeToUseTexture, by the anchor lookup and by
    // UpdateProbe. The sample arrays themselves are only rebuilt by UpdateSampleData.
    probe->m_ProbeIndex = -1;
    auto it = std::find(m_Probes.begin(), m_Probes.end(), probe);
    if (it != m_Probes.end())
    {
        *it = m_Probes.back();
        // The last probe fills the gap, so removal changes the order of m_Probes. Sample slots are
        // handed out in that order and may differ after the next rebuild.
        m_Probes.pop_back();
    }
    // Compacts the immediate jobs in place, keeping their order. Jobs hold raw probe pointers that
    // Run dereferences without a check, so none may remain for a removed probe.
    size_t kept = 0;
    for (size_t i = 0; i < m_ImmediateJobs.size(); ++i)
        if (m_ImmediateJobs[i].probe != probe)
            m_ImmediateJobs[kept++] = m_ImmediateJobs[i];
    m_ImmediateJobs.resize_uninitialized(kept);
    m_TimeSlicedJobs.erase(std::remove_if(m_TimeSlicedJobs.begin(), m_TimeSlicedJobs.end(),
                                          [probe](const ReflectionProbeJob& job) { return job.probe == probe; }),
                           m_TimeSlicedJobs.end());
}

bool ReflectionProbes::IsActiveProbe(const ReflectionProbe* probe) const
{
    return std::find(m_Probes.begin(), m_Probes.end(), probe) != m_Probes.end();
}

int ReflectionProbes::RealtimeReflectionProbeCount() const
{
    int count = 0;
    for (const ReflectionProbe* probe : m_Probes)
        count += probe->GetMode() == ReflectionProbe::kModeRealtime ? 1 : 0;
    return count;
}

void ReflectionProbes::SetDefaultTexture(int textureInstanceID, float intensity)
{
    m_DefaultTexture = PPtr<Texture>(textureInstanceID);
    m_DefaultIntensity = intensity;
    UpdateSampleData();
}

Texture* ReflectionProbes::GetDefaultTexture() const
{
    // Resolved from the instance ID on each call, so a default texture that has been destroyed or
    // is not a texture falls back to the black cube.
    Object* object = InstanceIDToObject(m_DefaultTexture.GetInstanceID());
    if (object != nullptr && object->IsDerivedFrom(CLASS_Texture))
        return static_cast<Texture*>(object);
    return builtintex::GetBlackCube();
}

void ReflectionProbes::RebuildDefaultSample()
{
    Object* object = InstanceIDToObject(m_DefaultTexture.GetInstanceID());
    const Texture* texture = object != nullptr && object->IsDerivedFrom(CLASS_Texture) ? static_cast<Texture*>(object) : nullptr;
    // Infinite extents mark the default reflection as unbounded. The w of probePosition is 0,
    // meaning no box projection, so GetSample does not try to grow this box.
    const float inf = std::numeric_limits<float>::infinity();
    ReflectionSample sample;
    // Both entries hold the same default, because CopyDefaultEntry uses the second one as the
    // partner of a lone probe.
    for (int i = 0; i < 2; ++i)
    {
        sample.cubemap[i] = texture != nullptr ? texture->GetTextureID() : builtintex::GetBlackCubeTextureID();
        sample.hdr[i] = DecodeValuesFor(texture, m_DefaultIntensity);
        sample.boxCenter[i] = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        sample.boxExtents[i] = Vector4f(inf, inf, inf, 0.0f);
        sample.probePosition[i] = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    }
    // The stored default has blend 0. The paths in GetSample that find no probe set it to 1 on
    // their own copy, and FixedReflectionSamples keeps both variants.
    sample.blend = 0.0f;
    m_DefaultSample = sample;
}

void ReflectionProbes::UpdateSampleData()
{
    const size_t count = m_Probes.size();
    m_CubeBounds.clear();
    m_CubeData.clear();
    m_QuadFrames.clear();
    m_QuadData.clear();
    m_CubeBounds.reserve(count);
    m_CubeData.reserve(count);
    m_QuadFrames.reserve(count);
    m_QuadData.reserve(count);
    RebuildDefaultSample();
    SInt64 cubes = 0, quads = 0;
    for (ReflectionProbe* probe : m_Probes)
    {
        const int type = probe->GetType();
        // Cubes and quads are numbered separately, so a cube, a quad and a cube get 0, 0 and 1. An
        // index therefore means something only together with the probe's type. Other types get 0
        // and no entry in either array.
        const SInt64 index = type == ReflectionProbe::kTypeCube ? cubes++ : type == ReflectionProbe::kTypeQuad ? quads++ : 0;
        UpdateProbe(*probe, index);
    }
}

void ReflectionProbes::UpdateProbe(ReflectionProbe& probe, SInt64 index)
{
    // PresentProbe passes the probe's stored index, which is -1 for a probe without a slot; such a
    // probe is left alone.
    if (index < 0)
        return;
    const Texture* texture = probe.ResolveTexture();
    probe.m_ProbeIndex = index;
    const Vector4f hdr = DecodeValuesFor(texture, probe.GetIntensityMultiplier());
    const size_t slot = size_t(index);
    if (probe.GetType() == ReflectionProbe::kTypeCube)
    {
        // Bounds and data grow together, so one slot number is valid in both arrays.
        if (slot >= m_CubeData.size())
        {
            m_CubeBounds.resize_initialized(slot + 1, AABB());
            m_CubeData.resize_initialized(slot + 1, ReflectionProbeCubeData());
        }
        m_CubeBounds[slot] = probe.GetGlobalAABB();
        ReflectionProbeCubeData& data = m_CubeData[slot];
        data.texture = texture != nullptr ? texture->GetTextureID() : builtintex::GetBlackCubeTextureID();
        data.hdr = hdr;
        data.position = probe.GetPosition();
        data.boxProjection = probe.GetBoxProjection() ? 1.0f : 0.0f;
        data.importance = probe.GetImportance();
    }
    else if (probe.GetType() == ReflectionProbe::kTypeQuad)
    {
        if (slot >= m_QuadData.size())
        {
            m_QuadFrames.resize_initialized(slot + 1, ReflectionProbeQuadFrame());
            m_QuadData.resize_initialized(slot + 1, ReflectionProbeQuadData());
        }
        Matrix4x4f frame = Matrix4x4f::identity;
        Vector3f scale(1.0f, 1.0f, 1.0f);
        if (const Transform* transform = probe.QueryTransform())
        {
            frame = transform->GetLocalToWorldMatrixNoScale();
            scale = transform->GetWorldScaleLossy();
        }
        m_QuadFrames[slot].position = frame.GetPosition();
        m_QuadFrames[slot].normal = frame.GetAxisZ();
        ReflectionProbeQuadData& data = m_QuadData[slot];
        // The matrix has no scale, so dividing a unit axis by the scale makes an offset of one
        // scaled unit project to 1: with scale 2, an offset of 2 along the axis gives 2 * 0.5 = 1.
        // Scales below 0.01 are taken as 0.01, which also avoids dividing by zero.
        data.right = frame.GetAxisX() / (scale.x >= 0.01f ? scale.x : 0.01f);
        data.up = frame.GetAxisY() / (scale.y >= 0.01f ? scale.y : 0.01f);
        data.texture = texture != nullptr ? texture->GetTextureID() : builtintex::GetBlackTextureID();
        data.hdr = hdr;
    }
}

void ReflectionProbes::ForceProbeToUseTexture(ReflectionProbe& probe, Texture* texture)
{
    // Only texture and decode values of the slot are replaced; bounds and position stay. The
    // override lasts until the slot is next written by UpdateProbe, usually through
    // UpdateSampleData. A null texture means black.
    if (probe.m_ProbeIndex < 0)
        return;
    const size_t slot = size_t(probe.m_ProbeIndex);
    const Vector4f hdr = DecodeValuesFor(texture, probe.GetIntensityMultiplier());
    if (probe.GetType() == ReflectionProbe::kTypeCube && slot < m_CubeData.size())
    {
        m_CubeData[slot].texture = texture != nullptr ? texture->GetTextureID() : builtintex::GetBlackCubeTextureID();
        m_CubeData[slot].hdr = hdr;
    }
    else if (probe.GetType() == ReflectionProbe::kTypeQuad && slot < m_QuadData.size())
    {
        m_QuadData[slot].texture = texture != nullptr ? texture->GetTextureID() : builtintex::GetBlackTextureID();
        m_QuadData[slot].hdr = hdr;
    }
}

void ReflectionProbes::ClearAllRuntimeReflectionSampleData()
{
    // Runs first so that every registered probe has its slot; ForceProbeToUseTexture skips those
    // without one.
    UpdateSampleData();
    for (ReflectionProbe* probe : m_Probes)
        ForceProbeToUseTexture(*probe, nullptr);
}

// ---------------------------------------------------------------------------
// Sampling.

SInt64 ReflectionProbes::FindProbeFromAnchor(const Transform* anchor, AABB& box) const
{
    // Returns the cube slot of a probe on the anchor's own game object, or -1 after possibly
    // changing box. Callers must then search with the changed box, not the renderer's original
    // bounds. Without an anchor box stays as it is.
    if (anchor == nullptr)
        return -1;
    if (const Orvik::GameObject* go = anchor->GetGameObjectPtr())
    {
        if (const ReflectionProbe* probe = go->QueryComponent<ReflectionProbe>())
        {
            // The slot is checked against the current array and the probe against the registered
            // list, because the anchor may carry a quad probe or one that is not registered.
            if (probe->GetType() == ReflectionProbe::kTypeCube && probe->m_ProbeIndex >= 0 &&
                size_t(probe->m_ProbeIndex) < m_CubeData.size() && IsActiveProbe(probe))
                return probe->m_ProbeIndex;
        }
    }
    // A terrain lends its world box; any other anchor only its position.
    if (ITerrainManager* terrains = GetITerrainManager())
    {
        if (const Orvik::GameObject* go = anchor->GetGameObjectPtr())
        {
            if (Orvik::Component* terrain = go->QueryComponentImplementation(CLASS_Terrain))
            {
                box = terrains->GetWorldAABB(terrain);
                return -1;
            }
        }
    }
    // Only the centre moves to the anchor; the extents remain those of the renderer, so the
    // overlap volumes are still measured with its size.
    box.GetCenter() = anchor->GetPosition();
    return -1;
}

void ReflectionProbes::FillEntry(ReflectionSample& sample, int entry, SInt64 cubeIndex) const
{
    const AABB& box = m_CubeBounds[size_t(cubeIndex)];
    const ReflectionProbeCubeData& data = m_CubeData[size_t(cubeIndex)];
    sample.cubemap[entry] = data.texture;
    sample.hdr[entry] = data.hdr;
    sample.boxCenter[entry] = Vector4f(box.GetCenter().x, box.GetCenter().y, box.GetCenter().z, 0.0f);
    sample.boxExtents[entry] = Vector4f(box.GetExtent().x, box.GetExtent().y, box.GetExtent().z, 0.0f);
    // The w component carries the box projection flag as 1 or 0, which GetSample tests after
    // filling both entries.
    sample.probePosition[entry] = Vector4f(data.position.x, data.position.y, data.position.z, data.boxProjection);
}

void ReflectionProbes::CopyDefaultEntry(ReflectionSample& sample, int entry) const
{
    sample.cubemap[entry] = m_DefaultSample.cubemap[entry];
    sample.hdr[entry] = m_DefaultSample.hdr[entry];
    sample.boxCenter[entry] = m_DefaultSample.boxCenter[entry];
    sample.boxExtents[entry] = m_DefaultSample.boxExtents[entry];
    sample.probePosition[entry] = m_DefaultSample.probePosition[entry];
}

void ReflectionProbes::GetSample(const AABB& rendererBounds, const Transform* anchor, int usage, ReflectionSample& sample) const
{
    if (anchor == nullptr && m_CubeBounds.empty())
    {
        // No probe to find: the default sample, as below.
        sample = m_DefaultSample;
        sample.blend = 1.0f;
        return;
    }
    // A copy, since the anchor may move or replace the box. Overlaps, sorting, volume and
    // projection growth below all use this same adjusted box.
    AABB box = rendererBounds;
    const SInt64 anchorProbe = FindProbeFromAnchor(anchor, box);
    BlendInfoList infos;
    if (anchorProbe >= 0)
    {
        infos.push_back(RuntimeReflectionProbeBlendInfo{anchorProbe, 1.0f, m_CubeData[size_t(anchorProbe)].importance});
        // A probe on the anchor overrides the search, and the simple usage gives it a blend of 1
        // whatever the renderer asked for.
        usage = kReflectionProbeUsageSimple;
    }
    else
    {
        const size_t count = m_CubeBounds.size();
        const Vector3f rmin = box.GetMin(), rmax = box.GetMax();
        const AABB* bounds = m_CubeBounds.data();
        for (size_t i = 0; i < count; ++i)
        {
            const float influence = ProbeInfluence(rmin, rmax, bounds[i]);
            // Drops the -1 of separated boxes, and NaN too, since comparing NaN is false.
            if (influence > 0.0f)
                infos.push_back(RuntimeReflectionProbeBlendInfo{SInt64(i), influence, m_CubeData[i].importance});
        }
        if (infos.size() > 1)
            SortReflectionProbeBlendInfos(infos.data(), infos.data() + infos.size(),
                                          CompareReflectionProbes(box.GetCenter(), m_CubeBounds));
    }

    if (infos.size() == 0)
    {
        sample = m_DefaultSample;
        sample.blend = 1.0f;
        return;
    }
    const RuntimeReflectionProbeBlendInfo* sorted = infos.data();
    FillEntry(sample, 0, sorted[0].probeIndex);
    // With one probe the second entry is the default reflection, which receives 1 - blend when the
    // usage blends with the skybox.
    if (infos.size() >= 2)
        FillEntry(sample, 1, sorted[1].probeIndex);
    else
        CopyDefaultEntry(sample, 1);
    const AABB& first = m_CubeBounds[size_t(sorted[0].probeIndex)];
    // For a single probe this is just a stand-by reference; FirstProbeWeight returns before it
    // reads the second box.
    const AABB& second = infos.size() >= 2 ? m_CubeBounds[size_t(sorted[1].probeIndex)] : first;
    sample.blend = FirstProbeWeight(usage, sorted, infos.size(), first, second, BoxVolume(box));

    for (int entry = 0; entry < 2; ++entry)
    {
        // Box projected entries are widened to enclose the renderer. A probe box from -5 to 5 and
        // a renderer reaching 7 give -5 to 7, so centre 1 and extent 6. This comes after the blend
        // is computed, which must use the probe's own box.
        if (sample.probePosition[entry].w > 0.0f)
        {
            const AABB grown = Union(AABB(Vector3f(sample.boxCenter[entry].x, sample.boxCenter[entry].y, sample.boxCenter[entry].z),
                                          Vector3f(sample.boxExtents[entry].x, sample.boxExtents[entry].y, sample.boxExtents[entry].z)),
                                     box);
            sample.boxCenter[entry] = Vector4f(grown.GetCenter().x, grown.GetCenter().y, grown.GetCenter().z, 0.0f);
            sample.boxExtents[entry] = Vector4f(grown.GetExtent().x, grown.GetExtent().y, grown.GetExtent().z, 0.0f);
        }
    }
}

void ReflectionProbes::GetClosestProbes(const AABB& rendererBounds, const Transform* anchor, int usage,
                                        std::vector<ReflectionProbeBlendInfo>& result) const
{
    // Leaves result untouched, whereas every other path clears it first and may return it empty.
    if (usage == kReflectionProbeUsageOff)
        return;
    result.clear();
    AABB box = rendererBounds;
    if (FindProbeFromAnchor(anchor, box) >= 0)
    {
        // The anchor is not null here, because a slot is only found through its game object.
        const Orvik::GameObject* go = anchor->GetGameObjectPtr();
        result.push_back(ReflectionProbeBlendInfo{go->QueryComponent<ReflectionProbe>(), 1.0f});
        return;
    }
    // Reads the boxes from the probes themselves, not from the sample arrays. Entry i belongs to
    // m_Probes[i], so probeIndex in this method is an index into m_Probes and not a cube slot.
    dynamic_array<AABB> boxes(kMemTempAlloc);
    boxes.reserve(m_Probes.size());
    BlendInfoList infos;
    for (size_t i = 0; i < m_Probes.size(); ++i)
    {
        boxes.push_back(m_Probes[i]->GetGlobalAABB());
        const float influence = ProbeInfluence(box.GetMin(), box.GetMax(), boxes[i]);
        if (influence > 0.0f)
            infos.push_back(RuntimeReflectionProbeBlendInfo{SInt64(i), influence, m_Probes[i]->GetImportance()});
    }
    if (infos.size() == 0)
        return;
    RuntimeReflectionProbeBlendInfo* sorted = infos.data();
    SortReflectionProbeBlendInfos(sorted, sorted + infos.size(), CompareReflectionProbes(box.GetCenter(), boxes));
    const AABB& first = boxes[size_t(sorted[0].probeIndex)];
    const AABB& second = infos.size() >= 2 ? boxes[size_t(sorted[1].probeIndex)] : first;
    const float w = FirstProbeWeight(usage, sorted, infos.size(), first, second, BoxVolume(box));
    // All overlapping probes are listed, but only the first two carry weight: with w = 0.75 the
    // list reads 0.75, 0.25, 0, 0. For a lone probe w can be below 1 when the usage blends with
    // the skybox.
    for (size_t i = 0; i < infos.size(); ++i)
    {
        float weight = 0.0f;
        if (usage == kReflectionProbeUsageSimple)
            weight = i == 0 ? 1.0f : 0.0f;
        else if (i == 0)
            weight = w;
        else if (i == 1)
            weight = 1.0f - w;
        result.push_back(ReflectionProbeBlendInfo{m_Probes[size_t(sorted[i].probeIndex)], weight});
    }
}

void GetReflectionSample(const BaseRenderer* renderer, const AABB& bounds, const ReflectionSample& defaultSample, ReflectionSample* out)
{
    // A null renderer counts as usage 0. Usages up to Off copy the caller's default as it is,
    // including its blend.
    const int usage = renderer != nullptr ? renderer->GetReflectionProbeUsage() : 0;
    if (usage <= kReflectionProbeUsageOff)
    {
        *out = defaultSample;
        return;
    }
    Object* anchorObject = InstanceIDToObject(renderer->GetProbeAnchor().GetInstanceID());
    // An anchor that no longer resolves, or is not a transform, is treated as no anchor.
    const Transform* anchor =
        anchorObject != nullptr && anchorObject->IsDerivedFrom(CLASS_Transform) ? static_cast<Transform*>(anchorObject) : nullptr;
    GetReflectionProbes().GetSample(bounds, anchor, usage, *out);
}

FixedReflectionSamples::FixedReflectionSamples(const ReflectionSample& defaultSample) : off(defaultSample), unprobed(defaultSample)
{
    unprobed.blend = 1.0f;
}

const ReflectionSample* FindFixedReflectionSample(const BaseRenderer& renderer, const FixedReflectionSamples& fixed)
{
    // Lets a caller skip GetSample when the answer does not depend on the bounds. The returned
    // pointer refers into fixed and lives no longer than it; null means the sample has to be
    // computed.
    if (renderer.GetReflectionProbeUsage() <= kReflectionProbeUsageOff)
        return &fixed.off;
    // As GetSample with no anchor and no cube: the default sample at full weight.
    if (renderer.GetProbeAnchor().GetInstanceID() == 0 && GetReflectionProbes().GetCubeBounds().empty())
        return &fixed.unprobed;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Realtime updates.

void ReflectionProbes::QueueFullUpdate(ReflectionProbe& probe)
{
    if (probe.GetMode() != ReflectionProbe::kModeRealtime || !IsActiveProbe(&probe))
        return;
    // One queued full update per probe is enough, so repeated requests before the queue is emptied
    // are dropped.
    for (const ReflectionProbeJob& job : m_ImmediateJobs)
        if (job.probe == &probe && job.type == ReflectionProbeJob::kFullUpdate)
            return;
    probe.m_RenderPending = true;
    // 63 has the six lowest bits set, one for each cube face.
    m_ImmediateJobs.push_back(ReflectionProbeJob{&probe, 63, ReflectionProbeJob::kFullUpdate});
}

void ReflectionProbes::Schedule(ReflectionProbeJob::JobType type, ReflectionProbe* probe, int faceMask)
{
    if (probe == nullptr || !IsActiveProbe(probe))
        return;
    // Full updates go through the duplicate check and run together in one update. Other jobs are
    // simply appended and run one at a time in the order they were scheduled, so the caller must
    // queue faces, blur and present in sequence.
    if (type == ReflectionProbeJob::kFullUpdate)
        QueueFullUpdate(*probe);
    else
        m_TimeSlicedJobs.push_back(ReflectionProbeJob{probe, faceMask, type});
}

void ReflectionProbes::ScheduleAutomaticRefresh()
{
    for (size_t i = 0; i < m_Probes.size(); ++i)
    {
        ReflectionProbe* probe = m_Probes[i];
        if (probe->GetRefreshMode() == ReflectionProbe::kRefreshEveryFrame && probe->GetMode() == ReflectionProbe::kModeRealtime)
            probe->ScheduleRender(probe->GetTimeSlicingMode(), PPtr<RenderTexture>(), false);
    }
}

void ReflectionProbes::Update()
{
    ScheduleAutomaticRefresh();
    UpdateSampleData();
    UpdateRealtimeReflectionProbesTimesliced();
}

void ReflectionProbes::UpdateRealtimeReflectionProbesTimesliced()
{
    // Real-time probes render only where the quality level allows them.
    const QualitySettings::QualitySetting* level = GetCurrentQualitySettingPtr();
    // Queued jobs are kept, not dropped, and run once the quality level allows realtime probes.
    if (level == nullptr || !level->realtimeReflectionProbes)
        return;
    // A job may remove probes (and so jobs): walk by index on the live array.
    for (size_t i = 0; i < m_ImmediateJobs.size(); ++i)
    {
        // Copied, because the job may change the array it came from while it runs.
        const ReflectionProbeJob job = m_ImmediateJobs[i];
        job.Run();
    }
    m_ImmediateJobs.clear_dealloc();
    // At most one time sliced job runs per call, so a sequence of eight takes eight updates. It is
    // removed before it runs, so the queue can be changed by the job itself.
    if (!m_TimeSlicedJobs.empty())
    {
        const ReflectionProbeJob job = m_TimeSlicedJobs.front();
        m_TimeSlicedJobs.pop_front();
        job.Run();
    }
}

void ReflectionProbes::RefreshAllRealtimeProbes()
{
    // Iterates over a copy, so a change to m_Probes during these calls cannot invalidate the loop.
    const std::vector<ReflectionProbe*> probes = m_Probes;
    for (ReflectionProbe* probe : probes)
        probe->ScheduleRender(ReflectionProbe::kTimeSliceNone, PPtr<RenderTexture>(), true);
}

void ReflectionProbes::RenderProbeFaces(ReflectionProbe& probe, int faceMask)
{
    ProbeRenderer* renderer = probe.GetCachedRenderer();
    // With more than one bounce the probes keep their current textures, so the capture contains
    // earlier reflections.
    if (ReflectionBounces() == 1)
    {
        // One bounce: no probe reflection shows in the capture.
        for (ReflectionProbe* p : m_Probes)
            ForceProbeToUseTexture(*p, nullptr);
        renderer->Render(&probe, faceMask, probe.GetUseOcclusionCulling());
        // Puts back the textures and decode values that were blacked out for the capture.
        UpdateSampleData();
    }
    else
        renderer->Render(&probe, faceMask, probe.GetUseOcclusionCulling());
}

void ReflectionProbes::BlurProbeFaces(ReflectionProbe& probe, int faceMask)
{
    // Convolves level 1 only; PresentProbe handles the levels from 2 on.
    probe.GetCachedRenderer()->Convolve(true, faceMask, 1, 1, false);
}

void ReflectionProbes::BlurMipmapLevel(ReflectionProbe& probe, int level)
{
    probe.GetCachedRenderer()->Convolve(true, 63, level, level, false);
}

void ReflectionProbes::BlurMipmapLevelsFrom(ReflectionProbe& probe, int level)
{
    probe.GetCachedRenderer()->Convolve(true, 63, level, -1, true);
}

void ReflectionProbes::PresentProbe(ReflectionProbe& probe)
{
    ProbeRenderer* renderer = probe.GetCachedRenderer();
    renderer->Convolve(true, 63, 2, -1, true);
    probe.UseRendererResult(*renderer);
    // Writes the new texture into the probe's slot at once, so the next bounce or sample sees it
    // without a full rebuild. It has to follow UseRendererResult, and the renderer is released
    // last because the result is taken from it.
    UpdateProbe(probe, probe.m_ProbeIndex);
    probe.ReleaseCachedRenderer();
}

void ReflectionProbeJob::Run() const
{
    ReflectionProbes& manager = GetReflectionProbes();
    switch (type)
    {
    case kRenderFaces:
        manager.RenderProbeFaces(*probe, faceMask);
        break;
    case kBlur:
        // The blur covers all faces and ignores the job's faceMask, which only the face rendering
        // step uses.
        manager.BlurProbeFaces(*probe, 63);
        break;
    case kPresent:
        manager.PresentProbe(*probe);
        break;
    case kFullUpdate:
    {
        const int bounces = ReflectionBounces();
        // Each pass presents its result before the next one renders. With two bounces, the second
        // capture can therefore show the reflection made by the first.
        for (int i = 0; i < bounces; ++i)
        {
            manager.RenderProbeFaces(*probe, 63);
            manager.BlurProbeFaces(*probe, 63);
            manager.PresentProbe(*probe);
        }
        break;
    }
    }
}

Hash128 ReflectionProbes::CalculateRendererKey(const ReflectionProbe& probe)
{
    uint64_t h1 = 0, h2 = 0;
    // Each call takes the previous h1 and h2 as seeds, so the key depends on the order and byte
    // length of the steps as well as the values. Anything that changes how AllocateRenderTexture
    // sets up size, format or dimension must be part of this key, or a pooled renderer with
    // unsuitable textures could be reused.
    auto step = [&](const void* data, size_t length) { SpookyHash::Hash128(data, length, &h1, &h2); };
    const uint64_t gpu = uint64_t(int64_t(GetGfxDevice().GetCurrentGPU()));
    step(&gpu, 8);
    const int32_t type = probe.GetType();
    step(&type, 4);
    const int32_t resolution = probe.GetResolution();
    step(&resolution, 4);
    const uint8_t hdr = probe.GetHDR() ? 1 : 0;
    step(&hdr, 1);
    const int32_t colorSpace = Kromel::GetShaderColorSpace();
    step(&colorSpace, 4);
    const uint8_t srgb = colorSpace == kLinearColorSpace && !probe.GetHDR() ? 1 : 0;
    step(&srgb, 1);
    Hash128 key;
    key.hashData.u64[0] = h1;
    key.hashData.u64[1] = h2;
    return key;
}

ProbeRenderer* ReflectionProbes::AcquireRenderer(ReflectionProbe& probe)
{
    const Hash128 key = CalculateRendererKey(probe);
    for (ProbeRenderer* renderer : m_Renderers)
    {
        // Both tests matter: a renderer in use may hold a capture that is spread over several
        // updates, even if its key matches.
        if (renderer->IsFree() && renderer->GetKey() == key)
        {
            renderer->SetFree(false);
            return renderer;
        }
    }
    // Capture and scratch are allocated with identical settings. The new renderer stays in
    // m_Renderers for reuse, and the destructor destroys it along with both textures.
    RenderTexture* capture = AllocateRenderTexture(probe);
    RenderTexture* scratch = AllocateRenderTexture(probe);
    ProbeRenderer* renderer = ORVIK_NEW(ProbeRenderer, kMemRenderer)(capture, scratch);
    renderer->SetKey(key);
    m_Renderers.push_back(renderer);
    return renderer;
}

void ReflectionProbes::ReleaseRenderer(ProbeRenderer* renderer)
{
    // Only marks the renderer free; its textures stay allocated for the next probe with the same
    // key.
    if (renderer != nullptr)
        renderer->SetFree(true);
}

RenderTexture* ReflectionProbes::AllocateRenderTexture(ReflectionProbe& probe)
{
    GfxDevice& device = GetGfxDevice();
    const bool linear = IsLinearProject();
    RenderTexture* rt = ORVIK_NEW(RenderTexture, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
    Object::AllocateAndAssignInstanceID(rt);
    rt->Reset();
    rt->SetHideFlags(61);
    // A pooled texture keeps the name of the probe it was first made for, even when another probe
    // reuses it.
    rt->SetName(probe.GetName());
    rt->SetWidth(probe.GetResolution());
    rt->SetHeight(probe.GetResolution());
    rt->SetColorFormat(probe.GetHDR() ? device.GetDefaultHDRRTFormat() : device.GetDefaultRTFormat());
    rt->SetDepthFormat(kDepthFormatNone);
    rt->SetDimension(probe.GetType() == ReflectionProbe::kTypeQuad ? kTexDim2D : kTexDimCUBE);
    // Only non-HDR textures in a linear project use sRGB conversion, the same condition that
    // CalculateRendererKey hashes.
    rt->SetSRGBReadWrite(linear && !probe.GetHDR());
    rt->SetMipMap(true);
    // The mip chain is allocated but not generated automatically, because the convolution steps
    // fill the levels themselves.
    rt->SetGenerateMips(false);
    rt->Create();
    rt->AwakeFromLoad(kAwakeCreatedFromCode);
    return rt;
}

Camera* ReflectionProbes::GetCamera()
{
    // The camera is made once and found again by instance ID. If it has been destroyed, the ID no
    // longer resolves and a new one is built.
    if (Object* existing = InstanceIDToObject(m_Camera.GetInstanceID()))
        if (existing->IsDerivedFrom(CLASS_Camera))
            return static_cast<Camera*>(existing);
    Orvik::GameObject* go = ORVIK_NEW(Orvik::GameObject, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
    Object::AllocateAndAssignInstanceID(go);
    go->Reset();
    go->SetName("Reflection Probes Camera");
    go->AwakeFromLoad(kAwakeCreatedFromCode);
    go->SetHideFlags(61);
    std::string error;
    Orvik::ProduceAndAddComponent(*go, CLASS_Transform, &error);
    Orvik::Component* component = Orvik::ProduceAndAddComponent(*go, CLASS_Camera, &error);
    // On failure m_Camera is not updated, so a later call tries again. Callers have to handle the
    // null.
    if (component == nullptr)
    {
        ErrorString(Format("Reflection probes: cannot make the capture camera (%s)", error.c_str()));
        return nullptr;
    }
    Camera* camera = static_cast<Camera*>(component);
    camera->SetHideFlags(61);
    go->Activate();
    camera->SetEnabled(false);
    m_Camera = PPtr<Camera>(camera);
    return camera;
}
