// The two-dimensional texture (class 28): an image with an optional mip
// chain, loaded from data or made by code, uploaded to the device and, while
// readable, kept in memory (SharedTextureData) for pixel access. A device
// that cannot take the data size gets a rescaled copy under the main ID and
// a padded copy under a second ("unscaled") ID. Pixel access, read-back,
// encoding and compression are in Texture2DPixels.cpp. Main thread, except
// the reading transfer (loading thread).
#pragma once

#include "Runtime/Graphics/Image/SharedTextureData.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/dynamic_array.h"

class Texture2D : public Texture
{
public:
    // Init flags.
    enum
    {
        kMipmapMask = 0x1,
        kThreadedInitialize = 0x8,
        kNoFillMask = 0x10,
        kOSDrawingCompatible = 0x20,
    };
    // Device upload flags.
    enum
    {
        kUploadFlagNoCopy = 1,
        kUploadFlagCreate = 2,
        kUploadFlagThreaded = 4,
        kUploadFlagReadable = 16,
    };
    enum
    {
        kMaxTextureSize = 16384,
        kPaddedUsageMode = 6,
    };

    Texture2D(MemLabelId label, ObjectCreationMode mode);
    ~Texture2D() override;

    // Whether scripts may read the screen back into a texture: cleared once
    // a texture is made from a download that had no cross-domain
    // authorisation.
    static bool s_ScreenReadAllowed;

    static int GetClassIDStatic() { return CLASS_Texture2D; }
    int GetClassIDVirtualInternal() const override { return CLASS_Texture2D; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;

    // ---- Texture
    int GetDimension() const override { return m_TextureDimension; }
    bool ExtractImage(ImageReference* dst, int imageIndex = 0) const override;
    TextureID GetUnscaledTextureID() const override { return m_UnscaledUploaded ? m_UnscaledTexID : m_TexID; }
    int GetDataWidth() const override { return m_DataWidth; }
    int GetDataHeight() const override { return m_DataHeight; }
    bool IsNPOTAllowed() const override;
    int GetGLWidth() const override { return m_GLWidth; }
    int GetGLHeight() const override { return m_GLHeight; }
    int CountMipmaps() const override;
    void ApplySettings() override;
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;
    size_t GetStorageMemorySize() const override { return m_TexData != nullptr ? m_TexData->GetStorageSize() : 0; }

    // ---- Texture2D
    virtual void UploadTexture(bool recreate);
    // False (with a message for a size out of 0-16384 or an invalid format;
    // silently when the byte count overflows 32 bits) leaves the texture as it was.
    virtual bool InitTexture(int width, int height, TextureFormat format, int flags = 0, int imageCount = 1, intptr_t nativeTexture = 0);
    virtual void UpdateImageData();
    virtual void UpdateImageDataDontTouchMipmap();
    virtual void RebuildMipMap();

    bool ResizeWithFormat(int width, int height, TextureFormat format, int flags);
    int CountDataMipmaps() const;
    TextureFormat GetTextureFormat() const { return m_TexData != nullptr ? m_TexData->GetFormat() : kTexFormatARGB32; }
    int GetImageCount() const { return m_TexData != nullptr ? m_TexData->GetImageCount() : 0; }
    bool HasTextureData() const { return m_TexData != nullptr; }
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    bool GetIsUnreloadable() const { return m_IsUnreloadable; }
    void SetIsUnreloadable(bool value) { m_IsUnreloadable = value; }
    bool GetReadAllowed() const { return m_ReadAllowed; }
    void SetReadAllowed(bool allowed) { m_ReadAllowed = allowed; }
    bool IsUploaded() const { return m_IsUploaded; }
    bool IsUnscaledUploaded() const { return m_UnscaledUploaded; }
    TextureID GetUnscaledID() const { return m_UnscaledTexID; }
    int GetInitFlags() const { return m_InitFlags; }

    void UnshareTextureData();
    SharedTextureData* AcquireSharedTextureData() const;
    // The storage itself (null without data); writers unshare first.
    const SharedTextureData* GetTextureData() const { return m_TexData; }
    uint8_t* GetRawImageData(int imageIndex = 0) const;
    bool GetImageReferenceInternal(ImageReference* out, int imageIndex, int mipLevel) const;
    bool GetWriteImageReference(ImageReference* out, int imageIndex, int mipLevel);
    bool ExtractImageInternal(ImageReference* dst, bool bilinear, int imageIndex) const;
    void ExtractCompressedImageInternal(uint8_t* dst, int width, int height, int imageIndex) const;
    void ExtractMipLevel(SharedTextureData* dest, int imageIndex, int mipLevel, bool copyCompressed, bool bilinear) const;

    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    // Deletes the device textures that are uploaded.
    void DeleteGfxTexture();

    // ---- pixel access (Texture2DPixels.cpp)
    bool CheckHasPixelData() const;
    void SetPixel(int imageIndex, int x, int y, const ColorRGBAf& color);
    ColorRGBAf GetPixel(int imageIndex, int x, int y) const;
    ColorRGBAf GetPixelBilinear(int imageIndex, float u, float v) const;
    void SetPixels(int x, int y, int blockWidth, int blockHeight, int pixelCount, const ColorRGBAf* pixels, int mipLevel, int imageIndex);
    bool GetPixels(int x, int y, int blockWidth, int blockHeight, int mipLevel, ColorRGBAf* colors, int imageIndex) const;
    bool GetPixels(int x, int y, int blockWidth, int blockHeight, int mipLevel, ColorRGBA32* colors, int imageIndex) const;
    bool GetPixels32(int mipLevel, ColorRGBA32* colors, int count) const;
    void SetPixels32(int mipLevel, const ColorRGBA32* colors, int count);
    void SetPixels32(int x, int y, int blockWidth, int blockHeight, int mipLevel, const ColorRGBA32* colors);
    void ReadPixels(int imageIndex, int x, int y, int width, int height, int destX, int destY, bool flipped, bool reconstructMipmaps);
    bool EncodeToPNG(dynamic_array<uint8_t>& buffer);
    bool EncodeToJPG(dynamic_array<uint8_t>& buffer, int quality);
    void Compress(bool highQuality);

protected:
    // Both the data's level 0 and the device size; the clamp on restricted
    // non-power-of-two support.
    void UpdateSizesAndPOTStatus(int width, int height, TextureFormat format, bool hasMipMap);
    int ComputeDeviceSize(int size, TextureFormat format, bool hasMipMap) const;
    void ReleaseTextureData();
    void DestroyTexture();
    SharedTextureData* AllocateScaledOrPaddedData(TextureFormat format) const;
    void CreateScaledAndPaddedData(SharedTextureData** scaled, SharedTextureData** padded);
    // The class's number of images: 1 (6 for the cubemap).
    virtual int GetExpectedImageCount() const { return 1; }

    SharedTextureData* m_TexData = nullptr;
    TextureID m_UnscaledTexID;
    int m_TextureDimension = 0;
    int m_DataWidth = 0;
    int m_DataHeight = 0;
    int m_GLWidth = 0;
    int m_GLHeight = 0;
    int m_InitFlags = 0;
    bool m_PowerOfTwo = true;
    bool m_IsUploaded = false;
    bool m_UnscaledUploaded = false;
    bool m_IsReadable = true;
    bool m_ReadAllowed = true;
    bool m_IsUnreloadable = false;
};

// Whether the device takes non-power-of-two sizes for a texture with or
// without mip maps.
bool IsNPOTTextureAllowed(bool hasMipMap);
