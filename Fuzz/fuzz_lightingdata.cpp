// Fuzzes baked lighting data: a light probes asset or lightmap settings read
// (by the reader the first byte picks). For probes: interpolation at random
// points inside and around the probes' bounds, from random and cached start
// cells, with and without real-time coefficients, the combined lighting of
// every probe and the probe-set lookups. For lightmap settings: the binding
// records, every lookup of the GI scene mapping for every renderer, system,
// hash and terrain in it, and the probe queries through the settings.
#include <cstddef>
#include <cstdint>
#include <random>

#include "Fuzz/FuzzLightingRecord.h"
#include "Fuzz/FuzzRecordRead.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Testing/RecordingGfxDevice.h"

namespace
{
RecordingGfxDevice* s_Device = nullptr;

void Initialize()
{
    if (!InitializeFuzzEngine(kFuzzWithClasses))
        return;
    s_Device = new RecordingGfxDevice();
    SetGfxDevice(s_Device);
    SetRealGfxDevice(s_Device);
    FuzzTypeTreeOf(CLASS_LightProbes);
    FuzzTypeTreeOf(CLASS_LightmapSettings);
}

void QueryProbes(const LightProbes& probes, std::mt19937& random)
{
    // The bounds of the positions (finite ones), grown a little.
    Vector3f low(-1, -1, -1), high(1, 1, 1);
    for (const Vector3f& p : probes.GetData().m_Positions)
        for (int i = 0; i < 3; ++i)
            if (std::isfinite(p[i]) && std::fabs(p[i]) < 1e6f)
            {
                low[i] = std::min(low[i], p[i] - 1.0f);
                high[i] = std::max(high[i], p[i] + 1.0f);
            }
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const int cells = static_cast<int>(probes.GetTetrahedra().size());
    std::uniform_int_distribution<int> start(-2, cells + 2);
    int cached = -1;
    for (int i = 0; i < 64; ++i)
    {
        const Vector3f p(low.x + (high.x - low.x) * unit(random), low.y + (high.y - low.y) * unit(random),
                         low.z + (high.z - low.z) * unit(random));
        SphericalHarmonicsL2 result;
        Vector4f weights;
        float t = 0.0f;
        int cell = i % 2 == 0 ? start(random) : cached;
        probes.GetInterpolatedLightProbe(p, 0.5f, cell, weights, t, result);
        cached = cell;
    }
    const int count = probes.GetNumProbes();
    for (int i = 0; i < count + 2 && i < 4096; ++i)
    {
        SphericalHarmonicsL2 result;
        probes.GetCombinedProbe(static_cast<unsigned>(i), 1.0f, result);
    }
    for (const auto& entry : probes.GetData().m_NonTetrahedralizedProbeSetIndexMap)
        (void)probes.GetNonTetrahedralizedProbeSetIndexOffsetAndSize(entry.first);
    for (const ProbeSetIndex& set : probes.GetData().m_ProbeSets)
        (void)LightProbes::GetPendingCoefficientsOffset(probes.GetPendingData(), set.m_Hash);
}

void QueryMapping(const EnlightenSceneMapping& mapping)
{
    for (const EnlightenRendererInformation& record : mapping.GetRenderers())
    {
        const int id = record.renderer.GetInstanceID();
        (void)mapping.GetRendererInformation(id);
        (void)mapping.GetInstanceHash(id);
        (void)mapping.GetInputSystemHash(id);
        (void)mapping.GetTerrainInstanceHash(id);
        int system = 0, x = 0, y = 0;
        (void)mapping.GetTerrainMainChunkSystemId(system, id, &x, &y);
        (void)EnlightenSceneMapping::GetDynamicLightmapSTInSystem(nullptr, record);
        for (const EnlightenSystemInformation& s : mapping.GetSystems())
        {
            Vector4f st;
            (void)mapping.GetTerrainChunkUVST(st, id, s.inputSystemHash);
        }
    }
    const int systems = static_cast<int>(mapping.GetSystems().size());
    for (int i = -1; i <= systems; ++i)
    {
        const EnlightenRendererInformation* begin = mapping.GetRenderersBegin(i);
        const int size = mapping.GetRenderersSize(i);
        // What the GI runtime does with the range: read every record of it.
        volatile unsigned sum = 0;
        if (begin != nullptr)
            for (int r = 0; r < size; ++r)
                sum = sum + static_cast<unsigned>(begin[r].systemId);
        if (i >= 0 && i < systems)
        {
            const EnlightenSystemInformation& s = mapping.GetSystems()[i];
            (void)mapping.GetSystemAtlas(&s);
            (void)mapping.GetSystemIdFromInputSystemHash(s.inputSystemHash);
            (void)mapping.GetSystemAtlasForInputSystemHash(s.inputSystemHash);
            (void)mapping.RadiositySystemExists(s.radiositySystemHash);
            int x = 0, y = 0;
            (void)mapping.GetTerrainNumChunks(x, y, s.inputSystemHash);
        }
    }
    dynamic_array<Hash128> hashes(kMemTempAlloc);
    mapping.GetRadiositySystemHashes(hashes);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    if (size < kFuzzLightingHeaderSize)
        return 0;
    const FuzzRecordReader reader = static_cast<FuzzRecordReader>(data[0] % 4);
    const bool settings = (data[1] & 1) != 0;
    std::mt19937 random(static_cast<unsigned>(data[2]) | (static_cast<unsigned>(data[3]) << 8));
    const int classID = settings ? CLASS_LightmapSettings : CLASS_LightProbes;
    Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered);
    ReadFuzzedRecord(reader, FuzzTypeTreeOf(classID), data + kFuzzLightingHeaderSize, size - kFuzzLightingHeaderSize,
                     [&](auto& read) { object->VirtualRedirectTransfer(read); });
    object->AwakeFromLoad(kAwakeLoadedFromDisk);

    if (!settings)
    {
        LightProbes& probes = *static_cast<LightProbes*>(object);
        probes.ApplyFromSceneLoad();
        QueryProbes(probes, random);
        // Real-time coefficients of the probe count.
        dynamic_array<SphericalHarmonicsL1> realtime(kMemTempAlloc);
        realtime.resize_initialized(static_cast<size_t>(probes.GetNumProbes()) + (data[2] & 1), SphericalHarmonicsL1());
        probes.SetRealtimeCoefficients(&realtime);
        QueryProbes(probes, random);
        probes.SetRealtimeCoefficients(nullptr);
    }
    else
    {
        LightmapSettings& lightmaps = *static_cast<LightmapSettings*>(object);
        QueryMapping(lightmaps.GetEnlightenSceneMapping());
        for (int i = 0; i < lightmaps.GetLightmapCount() + 2; ++i)
            (void)lightmaps.GetLightmapIDs(static_cast<UInt32>(i));
        (void)lightmaps.GetLightmapDecodeValues();
        (void)lightmaps.AreLightProbesBaked();
        SphericalHarmonicsL2 out;
        int cell = -1;
        lightmaps.GetInterpolatedLightProbe(Vector3f(0, 0, 0), cell, out);
        (void)lightmaps.GetNonInterpolatedLightProbe(0, out);
    }
    DestroySingleObject(object);
    return 0;
}
