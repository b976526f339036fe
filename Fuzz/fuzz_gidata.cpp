// Fuzzes baked GI data files: the first byte picks one of the eight kinds,
// the rest is that kind's file for a hash in the memory file system, read
// with ReadHashedData. A system core, normal texture, chart mask or albedo
// workspace that loads then joins well-formed files of the other kinds of its
// system in a radiosity data manager: the system is added, both texel buffers
// are made (albedo sizes up to 2^20 texels) and the albedo filled over the
// whole buffer, its normal texture and
// chart mask go through the albedo post-processing at twice its albedo size,
// and the manager is cleared.
//
// A first byte of 0xF0 or more picks the runtime mode instead: a 32-bit
// length, that many bytes of a system core, then an input workspace, both
// fuzzed, for the first of the two systems of a fixed scene mapping (one
// 16-texel atlas); the second system's files are well formed. Both systems'
// data loads into the runtime GI manager, goes through IssueSystemUpdates
// and one PostUpdate (the kit writes into the atlas), and is cleared.
//
// A first byte from 0xE0 to 0xEF picks the probe-set mode: the rest is a
// probe set core, loaded and handed to AllocateAndEnqueProbeSet with a fixed
// index map (the set at probe 2 of 6 coefficients); one kit update lets an
// accepted set write, and no coefficient outside its stretch may change.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Fuzz/FuzzSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GI/AlbedoRenderer.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Enlighten/GIKitConversions.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Testing/RecordingGfxDevice.h"
#include "Runtime/GI/Enlighten/RadiosityDataManager.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Tools/GIDataWriter/GIDataWriter.h"

namespace
{
const char* const kFolder = "mem:/fuzzgi";
const size_t kMaxInput = 1 << 20;
const int64_t kMaxAlbedoTexels = 1 << 20;

void Put(const Hash128& hash, GIDataKind kind, const uint8_t* data, size_t size)
{
    const std::string path = std::string(kFolder) + "/" + GetGIDataRelativePath(hash.hashData.bytes, kind);
    FileAccessor file;
    uint64_t written = 0;
    FuzzCheck(file.Open(path.c_str(), kWritePermission));
    FuzzCheck(size == 0 || (file.Write(size, data, written) && written == size));
    file.Close();
}

void PutValid(const Hash128& hash, GIDataKind kind, const GIDataDescription& description = GIDataDescription())
{
    const std::string bytes = BuildGIDataFile(kind, description);
    Put(hash, kind, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

template <class T> bool Loads(const Hash128& hash, void (*release)(T*&))
{
    T* out = nullptr;
    const bool loaded = ReadHashedData(out, kFolder, hash, -1);
    FuzzCheck(loaded == (out != nullptr));
    release(out);
    return loaded;
}

void ReleaseMask(ChartMask*& mask)
{
    if (mask != nullptr)
        mask->Release();
}

void ReleaseTexture(RadiosityNormalTexture*& texture)
{
    DeleteRadiosityNormalTexture(texture);
}

// The loaded normal texture's texels, repeated over the image the albedo is
// rendered at (twice its size), dilated and halved with the loaded chart
// mask, as the albedo update does.
void PostprocessAt(const SystemCoreData& record, int width, int height)
{
    if (width > 256 || height > 256)
        return;
    Image image(2 * width, 2 * height, kTexFormatRGBA32);
    ColorRGBA32* pixels = reinterpret_cast<ColorRGBA32*>(image.GetImageData());
    const size_t texels = size_t(4) * size_t(width) * size_t(height);
    const RadiosityNormalTexture* normals = record.normalTexture;
    const size_t available = normals != nullptr ? size_t(normals->width) * size_t(normals->height) : 0;
    for (size_t i = 0; i < texels; ++i)
    {
        if (available > 0)
            std::memcpy(&pixels[i], normals->texels + (i % available) * 4, 4);
        else
            pixels[i] = ColorRGBA32(uint8_t(i), 0, 0, uint8_t(i % 3 == 0 ? 0 : 200));
    }
    std::string out(size_t(width) * size_t(height) * 4, '\0');
    DilateAndDownsample(image, 1, 1, reinterpret_cast<ColorRGBA32*>(&out[0]), record.chartMask);
}

void RunSystem(const Hash128& hash, GIDataKind fuzzed)
{
    const GIDataKind kinds[] = {kGIDataSystemCore, kGIDataNormalTexture, kGIDataChartMask, kGIDataAlbedoWorkspace};
    for (GIDataKind kind : kinds)
        if (kind != fuzzed)
            PutValid(hash, kind);
    RadiosityDataManager manager;
    const bool added = manager.AddRadiosityData(kFolder, hash);
    manager.AddAlbedoData(kFolder, hash);
    FuzzCheck(added == (manager.GetSystemHashes().size() == 1));
    SystemCoreData* record = manager.GetSystemData(hash);
    int width = 0, height = 0;
    // The buffers may take up to the texture limit (2 x 1 GB): the target
    // makes them for the sizes its memory limit affords.
    if (record != nullptr && (!record->GetAlbedoSize(width, height) || int64_t(width) * int64_t(height) <= kMaxAlbedoTexels))
    {
        uint8_t* albedo = record->GetAlbedoTextureData();
        uint8_t* emission = record->GetEmissiveTextureData();
        FuzzCheck((albedo == nullptr) == (emission == nullptr));
        if (albedo != nullptr)
        {
            FillAlbedoWithColour(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f), albedo, width * height);
            PostprocessAt(*record, width, height);
        }
    }
    manager.Clear();
    FuzzCheck(manager.GetAllSystemData().empty());
}

// The runtime mode's scene: the fuzzed system at (0, 0) of a 16-texel atlas,
// the well-formed one at (8, 8); the seeds name the same GUIDs.
const uint8_t kFuzzedGuid[16] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF};
const uint8_t kSecondGuid[16] = {0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF};

LightmapSettings* s_Settings = nullptr;

void SetUpRuntimeScene()
{
    RecordingGfxDevice* device = new RecordingGfxDevice();
    SetGfxDevice(device);
    SetRealGfxDevice(device);
    s_Settings = static_cast<LightmapSettings*>(Object::Produce(CLASS_LightmapSettings, 0, kMemBaseObject, kCreateRegistered));
    s_Settings->GetGISettingsMutable().m_EnableRealtimeLightmaps = true;
    s_Settings->m_RuntimeCPUUsage = 0;
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, s_Settings);
    EnlightenSceneMapping mapping;
    EnlightenSystemAtlasInformation atlas;
    atlas.atlasSize = 16;
    atlas.atlasHash = Hash128(kFuzzedGuid, 8);
    mapping.m_SystemAtlases.push_back(atlas);
    for (int system = 0; system < 2; ++system)
    {
        EnlightenSystemInformation info;
        info.atlasOffsetX = info.atlasOffsetY = system == 0 ? 0 : 8;
        info.inputSystemHash = Hash128(system == 0 ? kFuzzedGuid : kSecondGuid, 16);
        uint8_t radiosity[16] = {0x7a, static_cast<uint8_t>(system)};
        info.radiositySystemHash = Hash128(radiosity, 16);
        mapping.m_Systems.push_back(info);
    }
    s_Settings->SetEnlightenSceneMapping(mapping);
}

void PutSystemFiles(const Hash128& hash, const uint8_t guid[16], bool coreAndWorkspace)
{
    GIDataDescription description;
    std::memcpy(description.systemGuid, guid, 16);
    description.environmentResolution = 8;
    for (GIDataKind kind :
         {kGIDataInputWorkspace, kGIDataVisibility, kGIDataSystemCore, kGIDataAlbedoWorkspace, kGIDataChartMask, kGIDataNormalTexture})
        if (coreAndWorkspace || (kind != kGIDataSystemCore && kind != kGIDataInputWorkspace))
            PutValid(hash, kind, description);
}

void RunRuntime(const uint8_t* data, size_t size)
{
    if (s_Settings == nullptr)
    {
        SetUpRuntimeScene();
        EnlightenRuntimeManager::InitializeClass();
    }
    EnlightenRuntimeManager* manager = EnlightenRuntimeManager::Get();
    FuzzCheck(manager != nullptr);
    uint32_t coreLength = 0;
    if (size < 4)
        return;
    std::memcpy(&coreLength, data, 4);
    data += 4;
    size -= 4;
    coreLength = coreLength < size ? coreLength : static_cast<uint32_t>(size);
    const EnlightenSceneMapping& mapping = s_Settings->GetEnlightenSceneMapping();
    const Hash128 fuzzed = mapping.GetSystems()[0].radiositySystemHash, second = mapping.GetSystems()[1].radiositySystemHash;
    PutSystemFiles(fuzzed, kFuzzedGuid, false);
    Put(fuzzed, kGIDataSystemCore, data, coreLength);
    Put(fuzzed, kGIDataInputWorkspace, data + coreLength, size - coreLength);
    PutSystemFiles(second, kSecondGuid, true);

    dynamic_array<Hash128> hashes;
    hashes.push_back(fuzzed);
    hashes.push_back(second);
    manager->LoadSystemsData(kFolder, hashes);
    JobArray<Hash128, LoadedSystemData> jobs;
    for (const Hash128& hash : manager->m_RadiosityData.GetSystemHashes())
        jobs.m_Add.push_back(hash);
    manager->IssueSystemUpdates(jobs);
    manager->PostUpdate();
    FuzzCheck(manager->m_SystemsByGuid.size() <= 2);
    manager->Clear();
    FuzzCheck(manager->m_SystemsByGuid.empty());
}

void RunProbeSet(const uint8_t* data, size_t size)
{
    if (s_Settings == nullptr)
    {
        SetUpRuntimeScene();
        EnlightenRuntimeManager::InitializeClass();
    }
    EnlightenRuntimeManager* manager = EnlightenRuntimeManager::Get();
    FuzzCheck(manager != nullptr);
    uint8_t hashBytes[16] = {0x9b, 0x05};
    const Hash128 hash(hashBytes, 16);
    Put(hash, kGIDataProbeSetCore, data, size);
    const int kOffset = 2, kCoefficients = 6;
    LightProbes::PendingProbeSetMap indexMap;
    ProbeSetIndex index;
    index.m_Hash = hash;
    index.m_Offset = kOffset;
    index.m_Size = kCoefficients - kOffset;
    indexMap.push_back(std::make_pair(hash, index));
    manager->ReallocatePendingCoefficients(kCoefficients);
    if (manager->m_RadiosityData.AddProbeSetData(kFolder, hash))
    {
        const bool added = manager->AllocateAndEnqueProbeSet(hash, manager->m_RadiosityData.GetProbeSetData(hash), indexMap);
        Enlighten::RadProbeSetCoreInfo info;
        const bool readable = Enlighten::GetRadProbeSetCoreInfo(manager->m_RadiosityData.GetProbeSetData(hash)->radProbeSetCore, info);
        FuzzCheck(!added || (readable && info.probeCount <= kCoefficients - kOffset));
        if (HLRTManager* kit = EnlightenRuntimeManager::GetUpdateManager())
        {
            Geo::GeoGuid light;
            Enlighten::InputLight sun;
            sun.m_Type = 2;
            sun.m_Direction.y = -1.0f;
            sun.m_Colour.x = sun.m_Colour.y = sun.m_Colour.z = 1.0f;
            kit->EnqueueUpdateLight(light, sun, true, false, 0, 1);
            kit->Update();
        }
        const int written = added ? info.probeCount : 0;
        for (int probe = 0; probe < kCoefficients; ++probe)
            if (probe < kOffset || probe >= kOffset + written)
                for (float value : manager->m_PendingCoefficients[probe].sh)
                    FuzzCheck(value == 0.0f);
    }
    manager->Clear();
    FuzzCheck(manager->m_ProbeSetsByGuid.empty());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (InitializeFuzzEngine(kFuzzWithClasses))
        GetFileSystem().MountMemoryFileSystem();
    if (size < 1 || size > kMaxInput)
        return 0;
    if (data[0] >= 0xF0)
    {
        RunRuntime(data + 1, size - 1);
        FileSystemEntry(kFolder).Delete(true);
        return 0;
    }
    if (data[0] >= 0xE0)
    {
        RunProbeSet(data + 1, size - 1);
        FileSystemEntry(kFolder).Delete(true);
        return 0;
    }
    const GIDataKind kind = static_cast<GIDataKind>(data[0] % kGIDataKindCount);
    uint8_t hashBytes[16] = {0x6a, 0x11};
    const Hash128 hash(hashBytes, 16);
    Put(hash, kind, data + 1, size - 1);

    bool loaded = false;
    switch (kind)
    {
    case kGIDataInputWorkspace:
        loaded = Loads<Enlighten::InputWorkspace>(hash, Enlighten::DeleteInputWorkspace);
        break;
    case kGIDataVisibility:
        loaded = Loads<Enlighten::PrecomputedVisibilityData>(hash, Enlighten::DeletePrecomputedVisibilityData);
        break;
    case kGIDataSystemCore:
        loaded = Loads<Enlighten::RadSystemCore>(hash, Enlighten::DeleteRadSystemCore);
        break;
    case kGIDataProbeSetCore:
        loaded = Loads<Enlighten::RadProbeSetCore>(hash, Enlighten::DeleteRadProbeSetCore);
        break;
    case kGIDataCubeMapCore:
        loaded = Loads<Enlighten::RadCubeMapCore>(hash, Enlighten::DeleteRadCubeMapCore);
        break;
    case kGIDataAlbedoWorkspace:
        loaded = Loads<Enlighten::TextureAlbedoWorkspaceMaterialData>(hash, Enlighten::DeleteTextureAlbedoWorkspaceMaterialData);
        break;
    case kGIDataChartMask:
        loaded = Loads<ChartMask>(hash, ReleaseMask);
        break;
    default:
        loaded = Loads<RadiosityNormalTexture>(hash, ReleaseTexture);
        break;
    }
    if (loaded && (kind == kGIDataSystemCore || kind == kGIDataNormalTexture || kind == kGIDataChartMask || kind == kGIDataAlbedoWorkspace))
        RunSystem(hash, kind);
    FileSystemEntry(kFolder).Delete(true);
    return 0;
}
