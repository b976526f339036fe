// Fuzzes the stored forms of 2D, 3D, sparse and render textures and cubemaps: the first byte picks
// the class and the reader (native, other byte order, or by name against the
// class's own type tree), the rest is the record. The loaded texture is then
// woken on the null device and its pixels read back whole and as an image.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Fuzz/FuzzSupport.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/SparseTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace
{
template <class T> void ReadRecord(T& texture, int reader, const dynamic_array<UInt8>& bytes)
{
    MemoryCacheReader memory(bytes);
    if (reader == 0)
    {
        StreamedBinaryRead<false> read;
        CachedReader& cache = read.Init(kNoTransferInstructionFlags);
        cache.InitRead(memory, 0, bytes.size());
        texture.VirtualRedirectTransfer(read);
        cache.End();
    }
    else if (reader == 1)
    {
        StreamedBinaryRead<true> read;
        CachedReader& cache = read.Init(kByteSwap);
        cache.InitRead(memory, 0, bytes.size());
        texture.VirtualRedirectTransfer(read);
        cache.End();
    }
    else
    {
        T* model = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateRegistered));
        TypeTree tree;
        GenerateTypeTree(*model, &tree, kNoTransferInstructionFlags);
        SafeBinaryRead read;
        CachedReader& cache = read.Init(tree.Root(), 0, static_cast<SInt64>(bytes.size()), kNoTransferInstructionFlags, kMemTempAlloc);
        cache.InitRead(memory, 0, bytes.size());
        texture.VirtualRedirectTransfer(read);
        cache.End();
        DestroySingleObject(model);
    }
}

template <class T> void ReadBack(T& texture)
{
    // Large textures are read through a small image only.
    Image image(16, 16, kTexFormatRGBA32);
    texture.ExtractImage(&image, 0);
}

void ReadPixels(Texture2D& texture)
{
    ReadBack(texture);
    const int64_t pixels = static_cast<int64_t>(texture.GetGLWidth()) * texture.GetGLHeight();
    if (pixels <= 0 || pixels > (4 << 20))
        return;
    std::vector<ColorRGBA32> colors(static_cast<size_t>(pixels) + 16);
    for (int level = 0; level < texture.CountMipmaps(); ++level)
        texture.GetPixels32(level, colors.data(), static_cast<int>(colors.size()));
}

template <class T> void FuzzClass(int reader, const dynamic_array<UInt8>& bytes)
{
    T* texture = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateRegistered));
    ReadRecord(*texture, reader, bytes);
    texture->AwakeFromLoad(kAwakeLoadedFromDisk);
    if constexpr (std::is_same_v<T, Texture2D>)
        ReadPixels(*texture);
    else if constexpr (std::is_same_v<T, Cubemap>)
    {
        ReadPixels(*texture);
        texture->RebuildMipMap();
        texture->GetSourceTexture(kCubeFaceNZ);
    }
    else if constexpr (std::is_same_v<T, RenderTexture>)
    {
        // The null device makes no surfaces: creation fails after its checks.
        texture->Create();
        texture->GetRuntimeMemorySize();
    }
    else
        ReadBack(*texture);
    DestroySingleObject(texture);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static GfxDeviceNull s_Device;
    if (InitializeFuzzEngine(kFuzzWithClasses))
    {
        SetGfxDevice(&s_Device);
        SetRealGfxDevice(&s_Device);
        gGraphicsCaps.npotTextures = 0;
        gGraphicsCaps.maxTextureSize = 2048;
        gGraphicsCaps.has3DTextures = true;
        gGraphicsCaps.hasRenderToTexture = true;
        gGraphicsCaps.maxRenderTextureSize = 4096;
        gGraphicsCaps.npotRenderTextures = 2;
        for (bool& supported : gGraphicsCaps.supportsRenderTextureFormat)
            supported = true;
    }
    if (size < 1)
        return 0;
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    const int reader = data[0] % 3;
    switch ((data[0] / 3) % 5)
    {
    case 0:
        FuzzClass<Texture2D>(reader, bytes);
        break;
    case 1:
        FuzzClass<Texture3D>(reader, bytes);
        break;
    case 2:
        FuzzClass<SparseTexture>(reader, bytes);
        break;
    case 3:
        FuzzClass<RenderTexture>(reader, bytes);
        break;
    default:
        FuzzClass<Cubemap>(reader, bytes);
        break;
    }
    return 0;
}
