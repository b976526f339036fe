/*
 * Keeps a volume's texels in one CPU buffer, level after level, and hands that buffer to the
 * graphics device as a 3D texture. InitTexture or a reading Transfer sets the size fields and the
 * buffer together; SetPixels then writes into the buffer, and UpdateImageData can rebuild the
 * smaller levels before it uploads. Levels are addressed from the size and format fields, so these
 * must agree with the buffer. m_IsUploaded tells whether a device texture exists, and replacing
 * the buffer also drops that texture.
 */
#include "Runtime/Graphics/Texture3D.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/ImageOperations.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Clearing the lowest set bit leaves zero for a power of two: 8 & 7 is 0, while 6 & 5 is 4. Zero
// passes too, and the sign test makes a negative value fail.
bool IsPow2OrZero(int value)
{
    return value >= 0 && (value & (value - 1)) == 0;
}
} // namespace

// Each side halves per level and stops at 1, so a 4 x 2 x 1 volume of 4-byte texels with three
// levels takes (8 + 2 + 1) * 4 = 44 bytes. The casts come before the products because 1024 x 1024
// x 1024 texels of 4 bytes already pass 32 bits.
uint64_t CalculateVolumeSize(int width, int height, int depth, TextureFormat format, bool mipMaps)
{
    const uint64_t texel = static_cast<uint64_t>(GetBytesFromTextureFormat(format));
    const int levels = mipMaps ? CalculateMipMapCount3D(width, height, depth) : 1;
    uint64_t total = 0;
    for (int level = 0; level < levels; ++level)
        total += texel * static_cast<uint64_t>(std::max(width >> level, 1)) * static_cast<uint64_t>(std::max(height >> level, 1)) *
                 static_cast<uint64_t>(std::max(depth >> level, 1));
    return total;
}

Texture3D::Texture3D(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode) {}

Texture3D::~Texture3D()
{
    FreeData();
    DeleteGfxTexture();
}

Object* Texture3D::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(Texture3D, label)(label, mode);
}

void Texture3D::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_Texture) == nullptr)
        Texture::RegisterClass();
    Object::RegisterClass(CLASS_Texture3D, CLASS_Texture, "Texture3D", sizeof(Texture3D), PRODUCE, false, false);
}

void RegisterClass_Texture3D()
{
    RegisterClass_Texture();
    RegisterInitializeClassCallback(CLASS_Texture3D, Texture3D::RegisterClass, nullptr, nullptr, nullptr);
}

// Clears m_IsUploaded through DeleteGfxTexture, so the same call in the destructor does nothing
// more. The CPU buffer stays until the destructor.
void Texture3D::MainThreadCleanup()
{
    DeleteGfxTexture();
    Texture::MainThreadCleanup();
}

void Texture3D::Reset()
{
    Texture::Reset();
    m_TextureSettings.Reset();
}

void Texture3D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Texture::AwakeFromLoad(mode);
    if ((mode == kDefaultAwakeFromLoad || mode == kAwakeCreatedFromCode) && m_Data == nullptr)
        return;
    UploadTexture(false);
}

int Texture3D::CountMipmaps() const
{
    return m_MipMap ? CalculateMipMapCount3D(m_Width, m_Height, m_Depth) : 1;
}

uint8_t* Texture3D::AllocateTextureData(size_t size, TextureFormat format, bool initialize)
{
    const size_t total = size + static_cast<size_t>(GetBytesFromTextureFormat(format));
    // The option makes a failed allocation come back as null, which InitTexture and Transfer both
    // handle.
    uint8_t* buffer =
        static_cast<uint8_t*>(malloc_internal(total, 32, kMemTexture, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (buffer != nullptr && initialize)
        std::memset(buffer, 0xCD, total);
    return buffer;
}

void Texture3D::FreeData()
{
    if (m_Data != nullptr)
        ORVIK_FREE(kMemTexture, m_Data);
    m_Data = nullptr;
}

void Texture3D::DeleteGfxTexture()
{
    if (!m_IsUploaded)
        return;
    // The device may already be gone; the flag is cleared all the same, so that the next
    // UploadTexture counts as a first one.
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->DeleteTexture(m_TexID);
    m_IsUploaded = false;
}

// Stops at the first failed check, so one error is logged per call. Sizes of zero pass; 2048 is a
// power of two but fails the range check.
bool Texture3D::CheckInitArguments(int width, int height, int depth, TextureFormat format) const
{
    if (!IsPow2OrZero(width) || !IsPow2OrZero(height) || !IsPow2OrZero(depth))
    {
        // Negative sizes are not powers of two either, but belong to the range check.
        if (width >= 0 && height >= 0 && depth >= 0)
        {
            TextureErrorRef("Texture3D has non-power of two size", *this);
            return false;
        }
    }
    if (format > kTexFormatAlpha16 || !IsValidTextureFormat(format))
    {
        TextureErrorRef("Invalid texture format for Texture3D", *this);
        return false;
    }
    if (width > kMaxSize || height > kMaxSize || depth > kMaxSize || width < 0 || height < 0 || depth < 0)
    {
        TextureErrorRef("Texture3D has out of range width / height / depth", *this);
        return false;
    }
    return true;
}

bool Texture3D::InitTexture(int width, int height, int depth, TextureFormat format, bool mipMaps)
{
    if (!CheckInitArguments(width, height, depth, format))
        return false;
    const uint64_t size = CalculateVolumeSize(width, height, depth, format, mipMaps);
    // The new buffer is obtained before anything is changed: when the checks or the allocation
    // fail, the texture keeps its old fields, data and device texture.
    uint8_t* buffer = AllocateTextureData(static_cast<size_t>(size), format, true);
    if (buffer == nullptr)
        return false;
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_MipMap = mipMaps;
    FreeData();
    DeleteGfxTexture();
    m_Data = buffer;
    m_DataSize = static_cast<uint32_t>(size);
    m_TexelSizeX = 1.0f / static_cast<float>(std::max(width, 1));
    m_TexelSizeY = 1.0f / static_cast<float>(std::max(height, 1));
    return true;
}

// Skips the levels before the wanted one, then treats its slices as stacked rows of one image. For
// an 8 x 4 x 2 volume, level 1 starts after 64 texels, is 4 wide and has 2 * 1 = 2 rows. Nothing
// is checked here: callers must make sure of the buffer and the level.
uint8_t* Texture3D::GetLevel(int mipLevel, int& width, int& heightTimesDepth) const
{
    const int texel = GetBytesFromTextureFormat(m_Format);
    size_t offset = 0;
    for (int level = 0; level < mipLevel; ++level)
        offset +=
            static_cast<size_t>(texel) * std::max(m_Width >> level, 1) * std::max(m_Height >> level, 1) * std::max(m_Depth >> level, 1);
    width = std::max(m_Width >> mipLevel, 1);
    heightTimesDepth = std::max(m_Height >> mipLevel, 1) * std::max(m_Depth >> mipLevel, 1);
    return m_Data + offset;
}

// Changes the CPU buffer alone; UpdateImageData has to follow before the device gets the new
// texels. The block spans the whole level, slice after slice. An empty or null input is refused
// without a log entry.
bool Texture3D::SetPixels(int pixelCount, const ColorRGBAf* colors, int mipLevel)
{
    if (pixelCount == 0 || colors == nullptr)
        return false;
    if (m_Data == nullptr)
    {
        TextureErrorRef("Texture has no data", *this);
        return false;
    }
    if (mipLevel < 0 || mipLevel >= CountMipmaps())
    {
        TextureErrorRef("Invalid mip level", *this);
        return false;
    }
    int width = 0, rows = 0;
    uint8_t* level = GetLevel(mipLevel, width, rows);
    return SetImagePixelBlock(level, width, rows, m_Format, 0, 0, width, rows, pixelCount, colors);
}

bool Texture3D::GetPixels(ColorRGBAf* colors, int mipLevel) const
{
    if (colors == nullptr)
        return true;
    if (m_Data == nullptr)
    {
        TextureErrorRef("Texture has no data", *this);
        return false;
    }
    if (mipLevel < 0 || mipLevel >= CountMipmaps())
    {
        TextureErrorRef("Invalid mip level", *this);
        return false;
    }
    int width = 0, rows = 0;
    const uint8_t* level = GetLevel(mipLevel, width, rows);
    return GetImagePixelBlock<ColorRGBAf>(level, width, rows, m_Format, 0, 0, width, rows, colors);
}

void Texture3D::UpdateImageData(bool rebuildMipmaps)
{
    // Rebuilding comes first because the upload sends all levels from the same buffer.
    if (rebuildMipmaps)
        RebuildMipMap();
    UploadTexture(false);
}

void Texture3D::RebuildMipMap()
{
    if (!m_MipMap || m_Data == nullptr)
        return;
    if (IsCompressedTextureFormat(m_Format))
    {
        TextureErrorRef("Rebuilding mipmaps of compressed textures is not supported", *this);
        return;
    }
    CreateMipMap(m_Data, m_Width, m_Height, m_Depth, m_Format);
}

void Texture3D::UploadTexture(bool recreate)
{
    if (!gGraphicsCaps.has3DTextures || m_Data == nullptr)
        return;
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    // The value 2 is passed when the caller asks for a new texture, as UploadToGfxDevice does, or
    // when none is uploaded yet.
    const uint32_t flags = (recreate || !m_IsUploaded) ? 2u : 0u;
    device->UploadTexture3D(m_TexID, m_Data, static_cast<int>(m_DataSize), m_Width, m_Height, m_Depth, m_Format, CountMipmaps(), flags);
    AddToTextureIDMap(m_TexID, this);
    ApplySettings();
    m_IsUploaded = true;
}

void Texture3D::UnloadFromGfxDevice(bool)
{
    DeleteGfxTexture();
}

bool Texture3D::ExtractImage(ImageReference* dst, int) const
{
    if (m_Data == nullptr)
        return false;
    // The view spans m_Height rows from the start of the buffer, which is the first slice of level
    // 0, and is scaled to the size of dst.
    ImageReference slice(m_Width, m_Height, GetRowBytesFromWidthAndFormat(m_Width, m_Format), m_Format, m_Data);
    dst->BlitImage(slice, ImageReference::BLIT_BILINEAR_SCALE);
    return true;
}

// The size fields come ahead of the image data, so that on reading the byte count can be checked
// against them before a buffer is made. Writing ends with the data call; everything after that is
// reading.
template <class TransferFunction> void Texture3D::Transfer(TransferFunction& transfer)
{
    Texture::Transfer(transfer);
    const TransferMetaFlags hidden = static_cast<TransferMetaFlags>(16);
    int format = m_Format;
    transfer.Transfer(m_Width, "m_Width", hidden);
    transfer.Transfer(m_Height, "m_Height", hidden);
    transfer.Transfer(m_Depth, "m_Depth", hidden);
    transfer.Transfer(format, "m_Format");
    transfer.Transfer(m_MipMap, "m_MipMap", hidden);
    transfer.Align();
    transfer.Transfer(m_DataSize, "m_DataSize", hidden);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    unsigned byteCount = transfer.IsReading() ? 0 : (m_Data != nullptr ? m_DataSize : 0);
    transfer.TransferTypeless(&byteCount, "image data", kHideInEditorMask);
    if (!transfer.IsReading())
    {
        transfer.TransferTypelessData(byteCount, m_Data);
        return;
    }

    m_Format = static_cast<TextureFormat>(format);
    // Freeing first leaves m_Data null for each way of failing: bad fields, a wrong byte count or
    // no memory. The one null test further down covers all three.
    FreeData();
    DeleteGfxTexture();
    // The stored count must be the size the fields give: it sizes the buffer
    // and every level is addressed from the fields.
    bool valid = CheckInitArguments(m_Width, m_Height, m_Depth, m_Format);
    if (valid && byteCount != CalculateVolumeSize(m_Width, m_Height, m_Depth, m_Format, m_MipMap))
    {
        TextureErrorRef(Format("Texture3D '%s' has %u bytes of image data where its size needs %llu; it is loaded without data", GetName(),
                               byteCount,
                               static_cast<unsigned long long>(CalculateVolumeSize(m_Width, m_Height, m_Depth, m_Format, m_MipMap))),
                        *this);
        valid = false;
    }
    if (valid)
        m_Data = AllocateTextureData(byteCount, m_Format, false);
    if (m_Data == nullptr)
    {
        // The data call is made with the stored count even without a buffer, so the sequence of
        // transfers stays the same as on writing. The fields then go back to those of an empty
        // texture, so that none of them describes texels that are not there.
        transfer.TransferTypelessData(byteCount, nullptr);
        m_Width = m_Height = m_Depth = 0;
        m_DataSize = 0;
        m_MipMap = false;
        m_Format = kTexFormatARGB32;
        return;
    }
    m_DataSize = byteCount;
    m_TexelSizeX = 1.0f / static_cast<float>(std::max(m_Width, 1));
    m_TexelSizeY = 1.0f / static_cast<float>(std::max(m_Height, 1));
    transfer.TransferTypelessData(byteCount, m_Data);
}

IMPLEMENT_OBJECT_SERIALIZE(Texture3D)
