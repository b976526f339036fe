// Fuzzes procedural cache files: byte 0 holds the flags (bit 0 a readable
// material, bit 1 an availability check first), the rest is a cache file,
// read for a texture of each generated format (compressed DXT5, RGBA32,
// compressed DXT1) and uploaded on the null device.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "Fuzz/FuzzSupport.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Substance/ProceduralMaterial.h"
#include "Runtime/Graphics/Substance/ProceduralTexture.h"
#include "Runtime/Graphics/Substance/SubstanceSystem.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"

namespace
{
// Stays null when the temporary folder cannot be made, and each input then returns early. It is
// not freed, so the exit handler can still read the path.
std::string* s_Folder = nullptr;

void Initialize()
{
    if (!InitializeFuzzEngine(kFuzzWithClasses))
        return;
    // The engine keeps this address, so the device is static and outlives the call.
    static GfxDeviceNull s_Device;
    SetGfxDevice(&s_Device);
    SetRealGfxDevice(&s_Device);
    gGraphicsCaps.maxTextureSize = 16384;
    gGraphicsCaps.hasS3TCCompression = true;
    // mkdtemp writes the final name over the X's, so this must be a writable array. The name is
    // copied to the heap because the array ends with this function.
    char pattern[] = "/tmp/orvik-fuzz-substancecache-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr)
        return;
    s_Folder = new std::string(made);
    // Each input's file is deleted after it; the folder goes at exit.
    std::atexit([] { rmdir(s_Folder->c_str()); });
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    if (size < 1 || s_Folder == nullptr)
        return 0;
    const uint8_t flags = data[0];
    // ReadCachedTexture gets the folder and the texture but not this path, so the file name has to
    // agree with the UID set below, whose halves are both 1.
    const std::string path = *s_Folder + "/1.cache";
    if (!WriteBytesToFile(data + 1, size - 1, path))
        return 0;
    ProceduralMaterial* material =
        static_cast<ProceduralMaterial*>(Object::Produce(CLASS_ProceduralMaterial, 0, kMemBaseObject, kCreateRegistered));
    if (flags & 1)
        material->SetFlag(kProceduralReadable);
    std::vector<ProceduralTexture*> textures;
    for (int format = 0; format < 3; ++format)
    {
        ProceduralTexture* texture =
            static_cast<ProceduralTexture*>(Object::Produce(CLASS_ProceduralTexture, 0, kMemBaseObject, kCreateRegistered));
        // The three textures share one UID, so the same bytes are read once for each format.
        texture->SetSubstanceTextureUID((1ull << 32) | 1);
        texture->SetFormat(format);
        texture->FixNormalUsageAndFormatAtRuntime();
        texture->SetOwner(material);
        textures.push_back(texture);
    }
    for (ProceduralTexture* texture : textures)
    {
        std::string read;
        // This check runs for each input. Flag bit 1 only decides whether a failed check skips the
        // texture; with it clear, the full read is tried anyway.
        const bool available = material->ReadCachedTexture(read, ProceduralMaterial::unusedMap, *s_Folder, *texture, true);
        if ((flags & 2) && !available)
            continue;
        std::map<ProceduralTexture*, SubstanceTexture_> results;
        if (material->ReadCachedTexture(read, results, *s_Folder, *texture, false))
        {
            SubstanceTexture_& result = results[texture];
            texture->UploadSubstanceTexture(result);
            // The buffer is released only after the upload, which takes its data from this result.
            SubstanceSystem::OnFree(result.buffer);
        }
    }
    for (ProceduralTexture* texture : textures)
        DestroySingleObject(texture);
    DestroySingleObject(material);
    // A failed read only moves on to the next texture, so this point is still reached and the file
    // does not pile up in the folder, which rmdir can remove only when empty.
    DeleteFile(path);
    return 0;
}
