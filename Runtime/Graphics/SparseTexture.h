// The sparse texture (class 171): a large 2D texture whose storage the device
// commits tile by tile; scripts upload or release single tiles of any level.
// No pixels are kept here, and a loaded one is not created on the device.
#pragma once

#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/SerializeUtility.h"

class SparseTexture : public Texture
{
public:
    SparseTexture(MemLabelId label, ObjectCreationMode mode);
    ~SparseTexture() override;

    static int GetClassIDStatic() { return CLASS_SparseTexture; }
    int GetClassIDVirtualInternal() const override { return CLASS_SparseTexture; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    void MainThreadCleanup() override;

    int GetDimension() const override { return kTexDim2D; }
    bool ExtractImage(ImageReference*, int = 0) const override { return false; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return m_MipCount > 1; }
    int CountMipmaps() const override { return m_MipCount; }
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override {}

    bool InitTexture(int width, int height, TextureFormat format, int mipCount, bool linear);
    // The tile's size at the level: the tile size cut to the level's size.
    // Levels outside the chain give 0 x 0.
    void GetUploadTileSize(int mipLevel, int* width, int* height) const;
    void UploadTile(int tileX, int tileY, int mipLevel, const uint8_t* data, int size);
    void UploadTileColor32(int tileX, int tileY, int mipLevel, const ColorRGBA32* colors, int count);
    bool TileUploadErrorCheck(int tileX, int tileY, int mipLevel) const;

    int GetTileWidth() const { return m_TileWidth; }
    int GetTileHeight() const { return m_TileHeight; }
    bool IsCreated() const { return m_IsCreated; }
    TextureFormat GetTextureFormat() const { return m_Format; }

private:
    void DeleteGfxTexture();

    int m_Width = 0;
    int m_Height = 0;
    int m_MipCount = 1;
    int m_TileWidth = 1;
    int m_TileHeight = 1;
    TextureFormat m_Format = kTexFormatARGB32;
    bool m_IsCreated = false;
};
