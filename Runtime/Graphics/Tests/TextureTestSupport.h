// What the texture tests share: a recording device that keeps the arguments
// of texture uploads, sampler settings and sparse-tile calls, made the main
// and real device for a scope; capability fields put back afterwards; and
// textures made and destroyed as the engine does.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/SparseTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Testing/GLTestSupport.h"
#include "Testing/RecordingGfxDevice.h"

// Notes the arguments of texture calls in lists and then, except for 3D uploads, hands the call on
// to the base recorder, so a test can check values here and call counts there. TextureDeviceScope
// installs such a device and sets the capability fields, and NewTexture makes the objects whose
// uploads land in the lists. Entries stay in call order and nothing here removes them, so a test
// that counts them clears the list first or starts from a fresh scope.
class TextureRecordingDevice : public RecordingGfxDevice
{
public:
    struct Upload
    {
        TextureID id;
        int width, height, format, mipCount;
        uint32_t flags;
        int usageMode;
        // An owned copy, because the storage behind srcData may be rewritten or released once the
        // call has returned.
        std::vector<uint8_t> bytes;
    };
    struct Params
    {
        TextureID id;
        int filter, wrap, aniso;
        bool hasMipMap;
    };
    struct Tile
    {
        int x, y, mip;
        // Tells a null pointer from real data; the tile's bytes themselves are not kept.
        bool hasData;
        int size, pitch;
    };

    void UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* srcData, int srcSize, int width, int height,
                         TextureFormat format, int mipCount, uint32_t uploadFlags, TextureUsageMode usageMode,
                         TextureColorSpace colorSpace) override
    {
        {
            // The call can arrive on a render thread. The lock ends before the base call, and
            // tests read the list without it, so they must first wait for the rendering to finish.
            std::lock_guard<std::mutex> lock(m_Mutex);
            Upload upload{texture, width, height, format, mipCount, uploadFlags, usageMode, {}};
            // A null or empty upload still adds an entry, with no bytes, so the number of uploads
            // stays right.
            if (srcData != nullptr && srcSize > 0)
                upload.bytes.assign(srcData, srcData + srcSize);
            uploads.push_back(upload);
        }
        RecordingGfxDevice::UploadTexture2D(texture, dimension, srcData, srcSize, width, height, format, mipCount, uploadFlags, usageMode,
                                            colorSpace);
    }
    void UploadTexture3D(TextureID texture, const uint8_t* srcData, int srcSize, int width, int height, int depth, TextureFormat format,
                         int mipCount, uint32_t uploadFlags) override
    {
        // Neither the depth nor a usage mode is kept; the latter is stored as 0.
        uploads3D.push_back(Upload{texture, width, height, format, mipCount, uploadFlags, 0, {}});
        uploads3D.back().bytes.assign(srcData, srcData + srcSize);
        (void)depth;
    }
    void SetTextureParams(TextureID texture, TextureDimension texDim, TextureFilterMode filter, TextureWrapMode wrap, int anisoLevel,
                          bool hasMipMap, TextureColorSpace colorSpace) override
    {
        params.push_back(Params{texture, filter, wrap, anisoLevel, hasMipMap});
        RecordingGfxDevice::SetTextureParams(texture, texDim, filter, wrap, anisoLevel, hasMipMap, colorSpace);
    }
    void CreateSparseTexture(TextureID texture, int width, int height, TextureFormat format, int mipCount, TextureColorSpace colorSpace,
                             int* tileWidth, int* tileHeight) override
    {
        // The base call comes first, so that the tile size set by the test overwrites whatever it
        // stored.
        RecordingGfxDevice::CreateSparseTexture(texture, width, height, format, mipCount, colorSpace, tileWidth, tileHeight);
        *tileWidth = sparseTile;
        *tileHeight = sparseTile;
    }
    void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* srcData, int srcSize,
                                 int srcPitch) override
    {
        tiles.push_back(Tile{tileX, tileY, mip, srcData != nullptr, srcSize, srcPitch});
        RecordingGfxDevice::UploadSparseTextureTile(texture, tileX, tileY, mip, srcData, srcSize, srcPitch);
    }

    std::mutex m_Mutex;
    std::vector<Upload> uploads;
    std::vector<Upload> uploads3D;
    std::vector<Params> params;
    std::vector<Tile> tiles;
    int sparseTile = 128;
};

// The recording device as the main and real device; capabilities of a
// device with full non-power-of-two support and DXT, restored afterwards.
struct TextureDeviceScope
{
    TextureDeviceScope()
    {
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        gGraphicsCaps.npotTextures = 2;
        gGraphicsCaps.compressedTexturesNeedPOT = false;
        gGraphicsCaps.maxTextureSize = 4096;
        gGraphicsCaps.hasS3TCCompression = true;
        gGraphicsCaps.has3DTextures = true;
        gGraphicsCaps.hasSparseTextures = 0;
    }
    ~TextureDeviceScope() { gGraphicsCaps = savedCaps; }
    KeepGfxDevices keep;
    // Copied by the member initialiser, which runs before the constructor body changes the fields.
    GraphicsCaps savedCaps = gGraphicsCaps;
    TextureRecordingDevice device;
};

// The result has a name but no pixels until InitTexture or a read supplies them, and the caller
// must destroy it with DestroySingleObject.
template <class T> T* NewTexture(const char* name = "TestTexture")
{
    T* texture = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateRegistered));
    texture->SetName(name);
    return texture;
}
