// Fuzzes baked GI data files: the first byte picks one of the eight kinds,
// the rest is that kind's file for a hash in the memory file system, read
// with ReadHashedData. A system core, normal texture, chart mask or albedo
// workspace that loads then joins well-formed files of the other kinds of its
// system in a radiosity data manager: the system is added, both texel buffers
// are made and the albedo filled over the whole buffer, and the manager is
// cleared.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Fuzz/FuzzSupport.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Enlighten/RadiosityDataManager.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Tools/GIDataWriter/GIDataWriter.h"

namespace
{
const char* const kFolder = "mem:/fuzzgi";
const size_t kMaxInput = 1 << 20;

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void Put(const Hash128& hash, GIDataKind kind, const uint8_t* data, size_t size)
{
    const std::string path = std::string(kFolder) + "/" + GetGIDataRelativePath(hash.hashData.bytes, kind);
    FileAccessor file;
    uint64_t written = 0;
    Check(file.Open(path.c_str(), kWritePermission));
    Check(size == 0 || (file.Write(size, data, written) && written == size));
    file.Close();
}

void PutValid(const Hash128& hash, GIDataKind kind)
{
    const std::string bytes = BuildGIDataFile(kind, GIDataDescription());
    Put(hash, kind, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

template <class T> bool Loads(const Hash128& hash, void (*release)(T*&))
{
    T* out = nullptr;
    const bool loaded = ReadHashedData(out, kFolder, hash, -1);
    Check(loaded == (out != nullptr));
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

void RunSystem(const Hash128& hash, GIDataKind fuzzed)
{
    const GIDataKind kinds[] = {kGIDataSystemCore, kGIDataNormalTexture, kGIDataChartMask, kGIDataAlbedoWorkspace};
    for (GIDataKind kind : kinds)
        if (kind != fuzzed)
            PutValid(hash, kind);
    RadiosityDataManager manager;
    const bool added = manager.AddRadiosityData(kFolder, hash);
    manager.AddAlbedoData(kFolder, hash);
    Check(added == (manager.GetSystemHashes().size() == 1));
    if (SystemCoreData* record = manager.GetSystemData(hash))
    {
        uint8_t* albedo = record->GetAlbedoTextureData();
        uint8_t* emission = record->GetEmissiveTextureData();
        Check((albedo == nullptr) == (emission == nullptr));
        int width = 0, height = 0;
        if (albedo != nullptr && record->GetAlbedoSize(width, height))
            FillAlbedoWithColour(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f), albedo, width * height);
    }
    manager.Clear();
    Check(manager.GetAllSystemData().empty());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (InitializeFuzzEngine(kFuzzRuntimeOnly))
        GetFileSystem().MountMemoryFileSystem();
    if (size < 1 || size > kMaxInput)
        return 0;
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
