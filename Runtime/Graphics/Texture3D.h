// The volume texture (class 117): width x height x depth texels of one
// uncompressed format (ids 1-9) with an optional mip chain, power-of-two
// sizes up to 1024, always kept in memory and uploaded as one 3D texture.
#pragma once

#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/SerializeUtility.h"

class Texture3D : public Texture
{
public:
    enum
    {
        kMaxSize = 1024
    };

    Texture3D(MemLabelId label, ObjectCreationMode mode);
    ~Texture3D() override;

    static int GetClassIDStatic() { return CLASS_Texture3D; }
    int GetClassIDVirtualInternal() const override { return CLASS_Texture3D; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;

    int GetDimension() const override { return kTexDim3D; }
    bool ExtractImage(ImageReference* dst, int imageIndex = 0) const override;
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetDepth() const { return m_Depth; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override;
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override { UploadTexture(true); }
    size_t GetStorageMemorySize() const override { return m_DataSize; }

    bool InitTexture(int width, int height, int depth, TextureFormat format, bool mipMaps);
    bool SetPixels(int pixelCount, const ColorRGBAf* colors, int mipLevel);
    bool GetPixels(ColorRGBAf* colors, int mipLevel) const;
    void UpdateImageData(bool rebuildMipmaps);
    void RebuildMipMap();
    void UploadTexture(bool recreate);

    TextureFormat GetTextureFormat() const { return m_Format; }
    uint32_t GetDataSize() const { return m_DataSize; }
    const uint8_t* GetImageData() const { return m_Data; }
    uint8_t* GetImageData() { return m_Data; }
    bool IsUploaded() const { return m_IsUploaded; }

    // A 32-byte aligned buffer of size plus one texel (0xCD with initialize);
    // null when it cannot be had.
    static uint8_t* AllocateTextureData(size_t size, TextureFormat format, bool initialize);

    // The checks of InitTexture, logged against the texture; true when they pass.
    bool CheckInitArguments(int width, int height, int depth, TextureFormat format) const;

private:
    void FreeData();
    void DeleteGfxTexture();
    // The level's start and its texel count per slice row and rows x depth.
    uint8_t* GetLevel(int mipLevel, int& width, int& heightTimesDepth) const;

    int m_Width = 0;
    int m_Height = 0;
    int m_Depth = 0;
    TextureFormat m_Format = kTexFormatARGB32;
    uint8_t* m_Data = nullptr;
    uint32_t m_DataSize = 0;
    bool m_IsUploaded = false;
};

// Bytes of all levels of a volume (each level at least 1 x 1 x 1), in 64 bits.
uint64_t CalculateVolumeSize(int width, int height, int depth, TextureFormat format, bool mipMaps);
