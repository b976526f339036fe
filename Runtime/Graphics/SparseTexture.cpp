/*
 * Manages a device texture whose tiles are filled one at a time from caller data. InitTexture
 * checks the request, creates the device texture and learns the tile size from the device; only
 * then do the upload methods accept tiles. Both uploads pass through TileUploadErrorCheck and
 * GetUploadTileSize, and the colour variant converts its pixels to the texture's format before
 * handing them to UploadTile. The m_IsCreated flag ties creation, upload and deletion together,
 * and loading serialized data restores the description without creating anything on the device.
 */
#include "Runtime/Graphics/SparseTexture.h"

#include <algorithm>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

SparseTexture::SparseTexture(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode) {}

SparseTexture::~SparseTexture()
{
    DeleteGfxTexture();
}

Object* SparseTexture::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(SparseTexture, label)(label, mode);
}

void SparseTexture::RegisterClass()
{
    // The parent class has to be registered before a class that names it as its base.
    if (Object::ClassIDToRTTI(CLASS_Texture) == nullptr)
        Texture::RegisterClass();
    Object::RegisterClass(CLASS_SparseTexture, CLASS_Texture, "SparseTexture", sizeof(SparseTexture), PRODUCE, false, false);
}

void RegisterClass_SparseTexture()
{
    RegisterClass_Texture();
    RegisterInitializeClassCallback(CLASS_SparseTexture, SparseTexture::RegisterClass, nullptr, nullptr, nullptr);
}

void SparseTexture::MainThreadCleanup()
{
    DeleteGfxTexture();
    Texture::MainThreadCleanup();
}

// Reached from the destructor, MainThreadCleanup and UnloadFromGfxDevice, possibly one after
// another; the flag turns repeated calls into no-ops, so the device texture is deleted once.
void SparseTexture::DeleteGfxTexture()
{
    if (!m_IsCreated)
        return;
    // The device may already be gone at shutdown. The flag is cleared in that case too.
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->DeleteTexture(m_TexID);
    m_IsCreated = false;
}

// The force argument makes no difference here. Since UploadToGfxDevice does nothing, the texture
// stays unusable for uploads until InitTexture is called again.
void SparseTexture::UnloadFromGfxDevice(bool)
{
    DeleteGfxTexture();
}

// All checks come before the first field is written, so a refused call returns false and leaves
// the object as it was.
bool SparseTexture::InitTexture(int width, int height, TextureFormat format, int mipCount, bool linear)
{
    if (!IsValidTextureFormat(format))
    {
        ErrorString("Invalid texture format for SparseTexture");
        return false;
    }
    if (!gGraphicsCaps.hasSparseTextures)
    {
        ErrorString("Sparse textures are not supported");
        return false;
    }
    if (width < 1 || height < 1 || width > 16384 || height > 16384)
    {
        ErrorString("SparseTexture has out of range width / height");
        return false;
    }
    // The range test must come first, because the format is then used as an index into the support
    // table.
    if (static_cast<int>(format) < 0 || static_cast<int>(format) >= static_cast<int>(GraphicsCaps::kTextureFormatFlagCount) ||
        !gGraphicsCaps.supportsTextureFormat[format])
    {
        ErrorString("SparseTexture format is not supported on this platform");
        return false;
    }
    const int fullChain = CalculateMipMapCount3D(width, height, 1);
    // -1 asks for the full chain. Other values are forced into 1..fullChain, so 0 gives a single
    // level and too large a count gives the full chain instead of an error.
    mipCount = mipCount == -1 ? fullChain : std::clamp(mipCount, 1, fullChain);
    m_ColorSpace = linear ? kTexColorSpaceLinear : kTexColorSpaceSRGB;
    m_Width = width;
    m_Height = height;
    m_MipCount = mipCount;
    m_Format = format;
    m_IsCreated = true;
    // Start at 1 so that both have a value even if the device does not write them.
    int tileWidth = 1, tileHeight = 1;
    GetGfxDevice().CreateSparseTexture(m_TexID, width, height, format, mipCount, GetActiveTextureColorSpace(), &tileWidth, &tileHeight);
    AddToTextureIDMap(m_TexID, this);
    ApplySettings();
    // TileUploadErrorCheck divides by these sizes, so they must never drop below 1.
    m_TileWidth = std::max(tileWidth, 1);
    m_TileHeight = std::max(tileHeight, 1);
    return true;
}

void SparseTexture::GetUploadTileSize(int mipLevel, int* width, int* height) const
{
    // Rejecting such levels first also keeps the shifts below within range. As an example of a
    // valid level, a 1024 wide texture with 256 wide tiles is 128 wide at level 3, so the tile
    // width there is 128, while level 1 (512) still gives 256.
    if (mipLevel < 0 || mipLevel >= m_MipCount)
    {
        *width = 0;
        *height = 0;
        return;
    }
    *width = std::min(m_TileWidth, std::max(m_Width >> mipLevel, 1));
    *height = std::min(m_TileHeight, std::max(m_Height >> mipLevel, 1));
}

// Shared gate of both upload methods. A false result means that nothing may be sent to the device;
// apart from the missing-support case, the reason has been reported.
bool SparseTexture::TileUploadErrorCheck(int tileX, int tileY, int mipLevel) const
{
    // Silent, unlike the other checks: InitTexture has already reported missing support.
    if (!gGraphicsCaps.hasSparseTextures)
        return false;
    if (!m_IsCreated)
    {
        TextureErrorRef("Uploading sparse texture tile before the texture is initialized!", *this);
        return false;
    }
    if (mipLevel < 0 || mipLevel >= m_MipCount)
    {
        TextureErrorRef("Invalid mip level for sparse texture tile upload", *this);
        return false;
    }
    // Rounds up so that a partly covered last tile counts: a width of 1000 with 256 wide tiles
    // gives (1000 + 255) / 256 = 4, making 0..3 the valid X indices.
    const int tilesX = (m_Width + m_TileWidth - 1) / m_TileWidth;
    const int tilesY = (m_Height + m_TileHeight - 1) / m_TileHeight;
    if (tileX < 0 || tileX >= tilesX)
    {
        TextureErrorRef("Invalid tile X index for sparse texture tile upload", *this);
        return false;
    }
    if (tileY < 0 || tileY >= tilesY)
    {
        TextureErrorRef("Invalid tile Y index for sparse texture tile upload", *this);
        return false;
    }
    return true;
}

void SparseTexture::UploadTile(int tileX, int tileY, int mipLevel, const uint8_t* data, int size)
{
    if (!TileUploadErrorCheck(tileX, tileY, mipLevel))
        return;
    int width = 0, height = 0;
    GetUploadTileSize(mipLevel, &width, &height);
    const int expected = static_cast<int>(CalculateImageSize(width, height, m_Format));
    // Null data is let through whatever the size, as it carries no pixels to measure; this is how
    // a tile is released. Extra bytes beyond the expected size are accepted.
    if (data != nullptr && size < expected)
    {
        TextureErrorRef("Not enough data passed for sparse texture tile upload", *this);
        return;
    }
    // The last argument is the byte count of one row: a 128 x 128 RGBA32 tile takes 65536 bytes,
    // which gives 512.
    GetGfxDevice().UploadSparseTextureTile(m_TexID, tileX, tileY, mipLevel, data, size, expected / std::max(height, 1));
}

void SparseTexture::UploadTileColor32(int tileX, int tileY, int mipLevel, const ColorRGBA32* colors, int count)
{
    if (!TileUploadErrorCheck(tileX, tileY, mipLevel))
        return;
    // The colours are converted pixel by pixel row layout, which block-compressed formats do not
    // have.
    if (IsCompressedTextureFormat(m_Format))
    {
        TextureErrorRef("Can't upload color data into a compressed sparse texture", *this);
        return;
    }
    int width = 0, height = 0;
    GetUploadTileSize(mipLevel, &width, &height);
    const int expected = static_cast<int>(CalculateImageSize(width, height, m_Format));
    // Handled before the count test, so a release works with any count.
    if (colors == nullptr)
    {
        GetGfxDevice().UploadSparseTextureTile(m_TexID, tileX, tileY, mipLevel, nullptr, 0, expected / std::max(height, 1));
        return;
    }
    // The count is in pixels, not bytes: a 128 x 128 tile needs at least 16384 colours.
    if (count < width * height)
    {
        TextureErrorRef("Not enough data passed for sparse texture tile upload", *this);
        return;
    }
    // The source already has the texture's layout, so it goes on without a copy, at 4 bytes per
    // pixel.
    if (m_Format == kTexFormatRGBA32)
    {
        UploadTile(tileX, tileY, mipLevel, reinterpret_cast<const uint8_t*>(colors), count * 4);
        return;
    }
    const int rowBytes = GetRowBytesFromWidthAndFormat(width, m_Format);
    std::vector<uint8_t> converted(static_cast<size_t>(rowBytes) * height + 16);
    ImageReference destination(width, height, rowBytes, m_Format, converted.data());
    // The cast is there because the image reference takes a non-const pointer; this image serves
    // only as the source of the blit.
    ImageReference source(width, height, width * 4, kTexFormatRGBA32, const_cast<ColorRGBA32*>(colors));
    destination.BlitImage(source, ImageReference::BLIT_COPY);
    // Passes only the pixel rows as the size, without the 16 extra bytes of the buffer.
    UploadTile(tileX, tileY, mipLevel, converted.data(), rowBytes * height);
}

// Serves reading and writing alike. The tile size is not stored, as only the device can supply it
// in InitTexture.
template <class TransferFunction> void SparseTexture::Transfer(TransferFunction& transfer)
{
    Texture::Transfer(transfer);
    // The enums travel as plain ints: these copies supply the values when writing and are cast
    // back into the fields when reading.
    int format = m_Format;
    int colorSpace = m_ColorSpace;
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_MipCount, "m_MipCount");
    transfer.Transfer(format, "m_Format");
    transfer.Transfer(colorSpace, "m_ColorSpace");
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    if (transfer.IsReading())
    {
        // Not created by loading; the sizes are still made consistent, as
        // the tile-size query shifts by levels below the mip count.
        m_Format = static_cast<TextureFormat>(format);
        m_ColorSpace = static_cast<TextureColorSpace>(colorSpace);
        m_Width = std::clamp(m_Width, 0, 16384);
        m_Height = std::clamp(m_Height, 0, 16384);
        // Has to come after the sizes are clamped, since they set the longest chain. A stored size
        // of 0 counts as 1 here, which keeps the upper bound valid.
        m_MipCount = std::clamp(m_MipCount, 1, CalculateMipMapCount3D(std::max(m_Width, 1), std::max(m_Height, 1), 1));
        m_IsCreated = false;
    }
}

IMPLEMENT_OBJECT_SERIALIZE(SparseTexture)
