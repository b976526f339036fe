/*
 * Keeps a texture's pixels in a reference-counted block and uploads them under one or two device
 * IDs. Pixels arrive through InitTexture or a stored record in Transfer; both check the sizes,
 * replace the block and then derive the device size. UploadTexture sends an image of a size the
 * device accepts under the main ID and, if that had to be resized, a second one with the original
 * pixels under the unscaled ID. The block can be shared with other holders, so code that writes to
 * it calls UnshareTextureData first. A texture that is not readable gives up its block after an
 * upload, and a later reload has to go back to the file.
 */
#include "Runtime/Graphics/Texture2D.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
int NextPowerOfTwoSize(int value)
{
    int power = 1;
    // 5 gives 8, 8 stays 8, and 0 gives 1. The cap at 1 << 30 stops the shift before it overflows
    // an int.
    while (power < value && power < (1 << 30))
        power <<= 1;
    return power;
}

bool IsPow2(int value)
{
    // A power of two shares no bit with the number below it: 8 & 7 is 0, but 12 & 11 is 8. Zero
    // counts as one, so an empty texture is not taken for an odd size.
    return value == 0 || (value > 0 && (value & (value - 1)) == 0);
}

// The bytes of one image of the size and format, with or without its mip
// chain, in 64 bits (a 16384 x 16384 float image does not fit 32).
uint64_t ImageSize64(int width, int height, TextureFormat format, bool mipMaps)
{
    uint64_t total = 0;
    const int levels = mipMaps ? CalculateMipMapCount3D(width, height, 1) : 1;
    for (int level = 0; level < levels; ++level)
    {
        // Sides stop at 1 while the other one goes on shrinking. A 4 x 2 image of 4 bytes a pixel
        // has levels of 32, 8 and 4 bytes, 44 in all.
        const int w = std::max(width >> level, 1);
        const int h = std::max(height >> level, 1);
        // Compressed formats are stored in blocks, so a byte count per pixel does not describe
        // them.
        if (IsCompressedTextureFormat(format))
            total += CalculateImageSize(w, h, format);
        else
            total += static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * static_cast<uint64_t>(GetBytesFromTextureFormat(format));
        // A side of zero was raised to 1 above, so one level is counted for such an image and the
        // rest of the chain is left out.
        if (width == 0 || height == 0)
            break;
    }
    return total;
}

void DeleteDeviceTexture(TextureID id)
{
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->DeleteTexture(id);
}
} // namespace

bool IsNPOTTextureAllowed(bool hasMipMap)
{
    // 2 allows such sizes freely, 1 allows them without mipmaps, and 0 not at all.
    return gGraphicsCaps.npotTextures == 2 || (gGraphicsCaps.npotTextures == 1 && !hasMipMap);
}

bool Texture2D::s_ScreenReadAllowed = true;

Texture2D::Texture2D(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode), m_UnscaledTexID(CreateNewTextureID()) {}

Texture2D::~Texture2D()
{
    // This gives up only this object's reference. The device copies are deleted here just when
    // MainThreadCleanup has not done so already, as it clears both flags.
    ReleaseTextureData();
    if (m_IsUploaded || m_UnscaledUploaded)
        DeleteGfxTexture();
}

Object* Texture2D::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(Texture2D, label)(label, mode);
}

void Texture2D::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_Texture) == nullptr)
        Texture::RegisterClass();
    Object::RegisterClass(CLASS_Texture2D, CLASS_Texture, "Texture2D", sizeof(Texture2D), PRODUCE, false, false);
}

void RegisterClass_Texture()
{
    // The check lets the registration of each derived class call this without registering the base
    // twice.
    if (!HasInitializeClassCallback(CLASS_Texture))
        RegisterInitializeClassCallback(CLASS_Texture, Texture::RegisterClass, nullptr, nullptr, nullptr);
}

void RegisterClass_Texture2D()
{
    RegisterClass_Texture();
    RegisterInitializeClassCallback(CLASS_Texture2D, Texture2D::RegisterClass, nullptr, nullptr, nullptr);
}

void Texture2D::MainThreadCleanup()
{
    // The device textures are deleted first, while both IDs are still valid. The base class then
    // does the same clean-up for m_TexID, so this method handles only the unscaled ID.
    DeleteGfxTexture();
    RemoveFromTextureIDMap(m_UnscaledTexID);
    if (m_UnscaledTexID.IsValid())
    {
        if (GfxDevice* real = GetUncheckedRealGfxDevice())
            real->FreeTextureID(m_UnscaledTexID);
    }
    m_UnscaledTexID = TextureID();
    Texture::MainThreadCleanup();
}

void Texture2D::Reset()
{
    Texture::Reset();
    // The base Reset leaves the sampling settings alone, so they are put back to their defaults
    // here.
    m_TextureSettings.Reset();
}

void Texture2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Texture::AwakeFromLoad(mode);
    // A record that was empty or rejected has no block, and skipping the upload avoids an error
    // line for it.
    if ((mode & kAwakeSkipResourceCreation) == 0 && m_TexData != nullptr)
        UploadTexture(false);
}

// ---------------------------------------------------------------------------
// Sizes

int Texture2D::ComputeDeviceSize(int size, TextureFormat format, bool hasMipMap) const
{
    const int multiple = GetTextureSizeAllowedMultiple(format);
    // Rounds up to the multiple the format needs: with a multiple of 4, a side of 10 becomes (10 +
    // 3) / 4 * 4 = 12. If a power of two is also required, the steps below turn 12 into 16.
    size = (size + multiple - 1) / multiple * multiple;
    if (gGraphicsCaps.compressedTexturesNeedPOT && IsCompressedTextureFormat(format) && gGraphicsCaps.npotTextures != 2)
        size = NextPowerOfTwoSize(size);
    if (!IsNPOTTextureAllowed(hasMipMap))
        size = NextPowerOfTwoSize(size);
    return size;
}

bool Texture2D::IsNPOTAllowed() const
{
    if (gGraphicsCaps.npotTextures == 0)
        return false;
    // Compressed formats can need a power of two even where other formats do not, so the format is
    // tested before the general rule.
    if (gGraphicsCaps.npotTextures == 1 && gGraphicsCaps.compressedTexturesNeedPOT && IsCompressedTextureFormat(GetTextureFormat()))
        return false;
    return IsNPOTTextureAllowed(HasMipMap());
}

void Texture2D::UpdateSizesAndPOTStatus(int width, int height, TextureFormat format, bool hasMipMap)
{
    m_DataWidth = width;
    m_DataHeight = height;
    m_MipMap = hasMipMap;
    // The device size can exceed the stored one. Both are kept, and UploadTexture compares them to
    // decide whether a second, unscaled texture is needed.
    m_GLWidth = ComputeDeviceSize(width, format, hasMipMap);
    m_GLHeight = ComputeDeviceSize(height, format, hasMipMap);
    m_TexelSizeX = 1.0f / static_cast<float>(std::max(m_GLWidth, 1));
    m_TexelSizeY = 1.0f / static_cast<float>(std::max(m_GLHeight, 1));
    m_PowerOfTwo = IsPow2(width) && IsPow2(height);
    // With this limited support, other sizes are used with clamping. The stored wrap mode itself
    // is overwritten, so the change is also written out with the settings.
    if (!m_PowerOfTwo && gGraphicsCaps.npotTextures == 1 && !hasMipMap)
        m_TextureSettings.m_WrapMode = kTexWrapClamp;
}

int Texture2D::CountMipmaps() const
{
    // Counts from the device size, not the stored one. Stored at 100 and scaled to 128, a side
    // takes eight levels down to 1, where the data's own chain has seven.
    return HasMipMap() ? CalculateMipMapCount3D(m_GLWidth, m_GLHeight, 1) : 1;
}

int Texture2D::CountDataMipmaps() const
{
    return HasMipMap() ? CalculateMipMapCount3D(m_DataWidth, m_DataHeight, 1) : 1;
}

// ---------------------------------------------------------------------------
// Storage

void Texture2D::ReleaseTextureData()
{
    // Release drops one reference; another holder of the block keeps the pixels alive.
    if (m_TexData != nullptr)
        m_TexData->Release();
    m_TexData = nullptr;
}

void Texture2D::DestroyTexture()
{
    ReleaseTextureData();
    DeleteGfxTexture();
}

void Texture2D::UnshareTextureData()
{
    // A count of 1 means no one else can see a write, so no copy is made. Otherwise this texture
    // moves to a clone, and pointers fetched earlier still lead to the old block and must be
    // fetched again.
    if (m_TexData == nullptr || m_TexData->GetRefCount() == 1)
        return;
    SharedTextureData* copy = m_TexData->Clone();
    m_TexData->Release();
    m_TexData = copy;
}

SharedTextureData* Texture2D::AcquireSharedTextureData() const
{
    if (m_TexData == nullptr)
        return nullptr;
    // The caller receives a reference of its own and has to release it.
    m_TexData->AddRef();
    return m_TexData;
}

uint8_t* Texture2D::GetRawImageData(int imageIndex) const
{
    // The images lie one after the other, each with its full mip chain, so image 2 starts at twice
    // the image size. The index is not checked, and the block may be shared: whoever writes
    // through the pointer unshares first.
    return m_TexData != nullptr ? m_TexData->GetData() + static_cast<size_t>(imageIndex) * m_TexData->GetImageSize() : nullptr;
}

bool Texture2D::GetImageReferenceInternal(ImageReference* out, int imageIndex, int mipLevel) const
{
    return m_TexData != nullptr && m_TexData->GetImageReference(out, imageIndex, mipLevel);
}

bool Texture2D::GetWriteImageReference(ImageReference* out, int imageIndex, int mipLevel)
{
    // Unsharing has to come first, because the reference handed out points straight into the
    // block.
    UnshareTextureData();
    return GetImageReferenceInternal(out, imageIndex, mipLevel);
}

bool Texture2D::ExtractImage(ImageReference* dst, int imageIndex) const
{
    if (m_TexData == nullptr)
    {
        TextureErrorRef("Texture is not accessible.", *this);
        return false;
    }
    return m_TexData->ExtractImage(dst, true, imageIndex);
}

bool Texture2D::ExtractImageInternal(ImageReference* dst, bool bilinear, int imageIndex) const
{
    if (m_TexData == nullptr)
    {
        TextureErrorRef("Texture is not accessible.", *this);
        return false;
    }
    return m_TexData->ExtractImage(dst, bilinear, imageIndex);
}

void Texture2D::ExtractCompressedImageInternal(uint8_t* dst, int width, int height, int imageIndex) const
{
    if (m_TexData == nullptr)
    {
        TextureErrorRef("Texture data can not be accessed", *this);
        return;
    }
    m_TexData->ExtractCompressedImage(dst, width, height, imageIndex);
}

void Texture2D::ExtractMipLevel(SharedTextureData* dest, int imageIndex, int mipLevel, bool copyCompressed, bool bilinear) const
{
    // Without pixels this does nothing and reports nothing, unlike the other extraction methods.
    if (m_TexData != nullptr)
        m_TexData->ExtractMipLevel(dest, imageIndex, mipLevel, copyCompressed, bilinear);
}

// ---------------------------------------------------------------------------
// Creation

bool Texture2D::InitTexture(int width, int height, TextureFormat format, int flags, int imageCount, intptr_t nativeTexture)
{
    // Every check comes before the first change, so a refused call leaves the texture with its old
    // pixels and sizes.
    if (width < 0 || height < 0 || width > kMaxTextureSize || height > kMaxTextureSize)
    {
        TextureErrorRef("Texture has out of range width / height", *this);
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        TextureErrorRef("TextureFormat is invalid!", *this);
        return false;
    }
    const bool mipMaps = (flags & kMipmapMask) != 0;
    const uint64_t imageSize = ImageSize64(width, height, format, mipMaps);
    const uint64_t total = imageSize * static_cast<uint64_t>(std::max(imageCount, 0));
    // The sizes are held in 64 bits so that this can tell when they no longer fit the 32-bit
    // fields of the block. A 16384 x 16384 image at 16 bytes a pixel is exactly 2 to the power of
    // 32 and is refused. Room for one more pixel is counted too. This refusal logs no error.
    if (imageCount < 0 || imageSize > 0xFFFFFFFFull || total > 0xFFFFFFFFull || total + GetBytesForOnePixel(format) > 0xFFFFFFFFull)
        return false;

    if (nativeTexture != 0)
    {
        if (GfxDevice* device = GetUncheckedGfxDevice())
            device->RegisterNativeTexture(m_TexID, nativeTexture);
    }
    // With kOSDrawingCompatible the device texture stays and only the pixels are replaced;
    // otherwise both go, and the next upload creates the texture anew.
    if (flags & kOSDrawingCompatible)
        ReleaseTextureData();
    else
        DestroyTexture();

    const MemLabelId label = GetMemoryLabel().label == kMemTextureCacheId ? kMemTextureCache : kMemTexture;
    m_TexData = SharedTextureData::Create(label, width, height, format, static_cast<uint32_t>(imageSize), imageCount, mipMaps,
                                          (flags & kNoFillMask) == 0);
    m_TextureDimension = kTexDim2D;
    m_InitFlags = flags;
    // Runs after the checks and the allocation, so the sizes change only together with the block
    // they describe.
    UpdateSizesAndPOTStatus(width, height, format, mipMaps);
    return true;
}

bool Texture2D::ResizeWithFormat(int width, int height, TextureFormat format, int flags)
{
    // A texture that is not readable or a compressed target format is turned down before anything
    // is released. The old pixels are not carried over on success.
    if (!m_IsReadable || IsCompressedTextureFormat(format))
        return false;
    return InitTexture(width, height, format, flags, 1, 0);
}

// ---------------------------------------------------------------------------
// Stored form

template <class TransferFunction> void Texture2D::Transfer(TransferFunction& transfer)
{
    Texture::Transfer(transfer);
    if (transfer.IsReading())
        UnshareTextureData();

    // These stay zero when there are no pixels to write. Such a record is recognised below as
    // empty and loads without an error.
    int width = 0, height = 0, completeImageSize = 0, format = 0, imageCount = 0;
    bool mipMap = false;
    if (!transfer.IsReading() && m_TexData != nullptr)
    {
        width = m_TexData->GetWidth();
        height = m_TexData->GetHeight();
        completeImageSize = static_cast<int>(m_TexData->GetImageSize());
        format = m_TexData->GetFormat();
        mipMap = m_TexData->HasMipMaps();
        imageCount = m_TexData->GetImageCount();
    }
    const TransferMetaFlags hidden = static_cast<TransferMetaFlags>(16);
    transfer.Transfer(width, "m_Width", hidden);
    transfer.Transfer(height, "m_Height", hidden);
    transfer.Transfer(completeImageSize, "m_CompleteImageSize", hidden);
    transfer.Transfer(format, "m_TextureFormat", kHideInEditorMask);
    transfer.Transfer(mipMap, "m_MipMap", hidden);
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Transfer(m_ReadAllowed, "m_ReadAllowed", hidden);
    // The three flags before this take a byte each, so the stream is aligned again before the next
    // integer. The order of the fields and this step are part of the stored form.
    transfer.Align();
    transfer.Transfer(imageCount, "m_ImageCount", hidden);
    transfer.Transfer(m_TextureDimension, "m_TextureDimension", kHideInEditorMask);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    // The enums pass through plain integers so that both directions use the same stored type.
    int usageMode = m_UsageMode;
    int colorSpace = m_ColorSpace;
    transfer.Transfer(usageMode, "m_LightmapFormat");
    transfer.Transfer(colorSpace, "m_ColorSpace");
    m_UsageMode = static_cast<TextureUsageMode>(usageMode);
    m_ColorSpace = static_cast<TextureColorSpace>(colorSpace);

    // When reading, the count starts at 0 and is filled in by the next call. The bytes themselves
    // follow in a separate step, after the header has been checked.
    unsigned byteCount = m_TexData != nullptr && !transfer.IsReading() ? m_TexData->GetDataSize() : 0;
    transfer.TransferTypeless(&byteCount, "image data", kHideInEditorMask);
    if (!transfer.IsReading())
    {
        transfer.TransferTypelessData(byteCount, m_TexData != nullptr ? m_TexData->GetData() : nullptr);
        return;
    }

    // Every stored size is made consistent before it sizes storage: a record
    // that does not describe its own pixels loads without data.
    const TextureFormat textureFormat = static_cast<TextureFormat>(format);
    bool empty = width == 0 && height == 0 && completeImageSize == 0 && imageCount == 0;
    const char* problem = nullptr;
    if (!empty)
    {
        // The order matters: the size calculation further down works from a width, height and
        // format that have already passed.
        if (width < 0 || height < 0 || width > kMaxTextureSize || height > kMaxTextureSize)
            problem = "width or height out of range";
        else if (!IsValidTextureFormat(textureFormat))
            problem = "invalid texture format";
        else if (imageCount != GetExpectedImageCount())
            problem = "wrong image count";
        else if (completeImageSize < 0 || static_cast<uint64_t>(completeImageSize) != ImageSize64(width, height, textureFormat, mipMap))
            problem = "image size does not match its width, height and format";
        else if (static_cast<uint64_t>(completeImageSize) * static_cast<uint64_t>(imageCount) + GetBytesForOnePixel(textureFormat) >
                 0xFFFFFFFFull)
            problem = "image size too large";
    }
    // The reader refused a byte count beyond the file's end (it reads 0 then):
    // the record is cut short, and nothing is allocated for it.
    if constexpr (TransferFunction::IsReading())
    {
        // Compiled for reading transfers alone, since writing ones need not have a cached reader.
        if (problem == nullptr && transfer.GetCachedReader().IsOutOfBounds())
        {
            problem = "image data runs past the end of the file";
            empty = false;
        }
    }

    // The old pixels and device copies go in either case, so a rejected record does not leave the
    // previous image in place.
    DestroyTexture();
    if (empty || problem != nullptr)
    {
        if (problem != nullptr)
            TextureErrorRef(Format("Texture '%s' has invalid stored data (%s); it is loaded without data", GetName(), problem), *this);
        // The bytes still have to be consumed, or the reader would stand in the middle of them
        // when it comes to the next object.
        transfer.TransferTypelessData(byteCount, nullptr);
        m_DataWidth = m_DataHeight = m_GLWidth = m_GLHeight = 0;
        return;
    }

    const MemLabelId label = GetMemoryLabel().label == kMemTextureCacheId ? kMemTextureCache : kMemTexture;
    // The narrowing of the size cannot lose anything, as the checks above bounded the total by 32
    // bits.
    m_TexData =
        SharedTextureData::Create(label, width, height, textureFormat, static_cast<uint32_t>(completeImageSize), imageCount, mipMap, true);
    UpdateSizesAndPOTStatus(width, height, textureFormat, mipMap);

    const uint32_t dataSize = m_TexData->GetDataSize();
    // A record may hold fewer bytes than the block. They fill its front, and the rest stays as
    // Create left it.
    if (byteCount <= dataSize)
    {
        transfer.TransferTypelessData(byteCount, m_TexData->GetData());
    }
    else
    {
        // The surplus is skipped; the reader has checked the count against
        // the bytes the file holds.
        dynamic_array<uint8_t> all(kMemTempAlloc);
        all.resize_uninitialized(byteCount);
        transfer.TransferTypelessData(byteCount, all.data());
        // An image of no bytes (its stored size says 0) has no block to fill.
        if (dataSize > 0)
            std::memcpy(m_TexData->GetData(), all.data(), dataSize);
    }

    // Swaps bytes in formats whose elements are wider than a byte; the remaining formats are left
    // as read. The 16-bit formats swap in pairs, so 12 34 becomes 34 12.
    if (transfer.ConvertEndianess())
    {
        uint8_t* bytes = m_TexData->GetData();
        if (textureFormat == kTexFormatARGB4444 || textureFormat == kTexFormatRGB565 || textureFormat == kTexFormatRGBA4444)
        {
            for (uint32_t i = 0; i + 1 < dataSize; i += 2)
                std::swap(bytes[i], bytes[i + 1]);
        }
        else if (textureFormat == kTexFormatARGBFloat)
        {
            // The float format reverses each group of four: bytes 0 1 2 3 become 3 2 1 0. The
            // bound leaves an incomplete group at the end alone, and with no data the loop does
            // not start.
            for (uint32_t i = 0; i + 3 < dataSize; i += 4)
            {
                std::swap(bytes[i], bytes[i + 3]);
                std::swap(bytes[i + 1], bytes[i + 2]);
            }
        }
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Texture2D)

// ---------------------------------------------------------------------------
// Device

SharedTextureData* Texture2D::AllocateScaledOrPaddedData(TextureFormat format) const
{
    const bool mipMaps = HasMipMap();
    // The sizes follow from the format passed in, which is not the texture's own when a compressed
    // image is unpacked for scaling.
    const int width = ComputeDeviceSize(m_DataWidth, format, mipMaps);
    const int height = ComputeDeviceSize(m_DataHeight, format, mipMaps);
    const uint32_t imageSize = mipMaps ? CalculateImageMipMapSize(width, height, format) : CalculateImageSize(width, height, format);
    return SharedTextureData::Create(kMemTexture, width, height, format, imageSize, m_TexData->GetImageCount(), mipMaps, true);
}

void Texture2D::CreateScaledAndPaddedData(SharedTextureData** scaled, SharedTextureData** padded)
{
    // Gives the caller two references, one through each pointer, whichever branch is taken. The
    // caller has to release both, even if they point to the same block.
    if (m_TextureDimension == kTexDim1D)
        m_TextureDimension = kTexDim2D;
    const TextureFormat format = GetTextureFormat();
    const int multiple = GetTextureSizeAllowedMultiple(format);
    if (m_DataWidth % multiple == 0 && m_DataHeight % multiple == 0 && (m_PowerOfTwo || IsNPOTAllowed()))
    {
        // The pixels can go up as they are, so both results are the texture's own block. It is
        // counted twice because UploadTexture lets go of each result separately.
        m_TexData->AddRef();
        m_TexData->AddRef();
        *scaled = m_TexData;
        *padded = m_TexData;
        m_TexelSizeX = 1.0f / static_cast<float>(std::max(m_DataWidth, 1));
        m_TexelSizeY = 1.0f / static_cast<float>(std::max(m_DataHeight, 1));
        return;
    }
    const bool paddedMode = static_cast<int>(m_UsageMode) == kPaddedUsageMode;
    SharedTextureData* scaledData = nullptr;
    // Filtering needs single pixels, so a compressed image is unpacked to RGBA32 for the scaled
    // copy. The padded copy keeps the texture's format.
    if (!paddedMode)
        scaledData = AllocateScaledOrPaddedData(IsCompressedTextureFormat(format) ? kTexFormatRGBA32 : format);
    SharedTextureData* paddedData = AllocateScaledOrPaddedData(format);
    const int levels = CountMipmaps();
    for (int image = 0; image < m_TexData->GetImageCount(); ++image)
    {
        for (int level = 0; level < levels; ++level)
        {
            // The two flags are copyCompressed and bilinear: the scaled copy is resampled with
            // filtering, while the padded one below takes the pixels over without it.
            if (!paddedMode)
                m_TexData->ExtractMipLevel(scaledData, image, level, false, true);
            m_TexData->ExtractMipLevel(paddedData, image, level, true, false);
        }
    }
    // In this mode the padded image takes the place of the scaled one and goes out under the main
    // ID. The second result is the original block, with a reference added so that the caller can
    // release it like any other.
    if (paddedMode)
    {
        m_TexData->AddRef();
        *scaled = paddedData;
        *padded = m_TexData;
    }
    else
    {
        *scaled = scaledData;
        *padded = paddedData;
    }
}

void Texture2D::UploadTexture(bool recreate)
{
    if (m_TexData == nullptr)
    {
        TextureErrorRef("No texture data available to upload", *this);
        return;
    }
    if (m_DataWidth == 0 || m_DataHeight == 0)
        return;
    GfxDevice* device = GetUncheckedGfxDevice();
    // Returning here also skips the release at the end, so a texture that is not readable keeps
    // its pixels until a device can take them.
    if (device == nullptr)
        return;

    SharedTextureData* scaled = nullptr;
    SharedTextureData* padded = nullptr;
    CreateScaledAndPaddedData(&scaled, &padded);
    // In the padded mode the device size is that of the padded image. It has to be set before
    // CountMipmaps, which counts from m_GLWidth and m_GLHeight.
    if (static_cast<int>(m_UsageMode) == kPaddedUsageMode)
    {
        m_GLWidth = scaled->GetWidth();
        m_GLHeight = scaled->GetHeight();
        m_TexelSizeX = 1.0f / static_cast<float>(std::max(m_GLWidth, 1));
        m_TexelSizeY = 1.0f / static_cast<float>(std::max(m_GLHeight, 1));
    }
    const int mipCount = CountMipmaps();
    const int masterLimit = GetMasterTextureLimit();
    const TextureColorSpace colorSpace = GetActiveTextureColorSpace();

    uint32_t flags = kUploadFlagNoCopy;
    // A first upload creates the device texture; later ones update it unless recreate asks for a
    // new one.
    if (recreate || !m_IsUploaded)
        flags |= kUploadFlagCreate;
    if (m_InitFlags & kThreadedInitialize)
        flags |= kUploadFlagThreaded;
    if (m_IsReadable)
        flags |= kUploadFlagReadable;
    UploadTexture2DData(m_TexID, scaled->GetData(), static_cast<int>(scaled->GetDataSize()), scaled->GetWidth(), scaled->GetHeight(),
                        mipCount, scaled->GetFormat(), flags, m_UsageMode, colorSpace, masterLimit);
    AddToTextureIDMap(m_TexID, this);
    m_TextureSettings.Apply(m_TexID, static_cast<TextureDimension>(GetDimension()), scaled->HasMipMaps(), colorSpace);
    m_IsUploaded = true;
    // The upload was told not to copy the pixels, so the reference goes to the device to release
    // instead of being dropped here directly.
    device->ReleaseSharedTextureData(scaled);

    // If a 100 x 60 image has to become 128 x 64, the scaled version is under the main ID, and the
    // branch below uploads the unscaled pixels under the second. With equal sizes, or in the
    // padded mode, one texture is enough. The padded block was then not given to the device, so a
    // plain Release will do.
    if ((m_DataWidth == m_GLWidth && m_DataHeight == m_GLHeight) || static_cast<int>(m_UsageMode) == kPaddedUsageMode)
    {
        padded->Release();
    }
    else
    {
        uint32_t unscaledFlags = kUploadFlagNoCopy;
        if (recreate || !m_UnscaledUploaded)
            unscaledFlags |= kUploadFlagCreate;
        if (m_InitFlags & kThreadedInitialize)
            unscaledFlags |= kUploadFlagThreaded;
        m_UnscaledUploaded = true;
        UploadTexture2DData(m_UnscaledTexID, padded->GetData(), static_cast<int>(padded->GetDataSize()), padded->GetWidth(),
                            padded->GetHeight(), mipCount, padded->GetFormat(), unscaledFlags, m_UsageMode, colorSpace, masterLimit);
        AddToTextureIDMap(m_UnscaledTexID, this);
        m_TextureSettings.Apply(m_UnscaledTexID, static_cast<TextureDimension>(GetDimension()), padded->HasMipMaps(), colorSpace);
        device->ReleaseSharedTextureData(padded);
    }
    // From here on the device holds the pixels, and UploadToGfxDevice has to read the file again
    // to restore them.
    if (!m_IsReadable)
        ReleaseTextureData();
}

void Texture2D::UpdateImageData()
{
    // The lower levels are rebuilt before the upload, so that they match the edited top level when
    // they reach the device.
    RebuildMipMap();
    UploadTexture(false);
}

void Texture2D::UpdateImageDataDontTouchMipmap()
{
    UploadTexture(false);
}

void Texture2D::RebuildMipMap()
{
    if (!HasMipMap() || m_TexData == nullptr)
        return;
    if (IsCompressedTextureFormat(GetTextureFormat()))
    {
        TextureErrorRef("Rebuilding mipmaps of compressed textures is not supported", *this);
        return;
    }
    // The levels are written in place, so the block must not be shared. The pointers below are
    // fetched after this call because it can replace the block.
    UnshareTextureData();
    // Each image has its own chain, built from its top level in the same memory.
    for (int image = 0; image < m_TexData->GetImageCount(); ++image)
        CreateMipMap(GetRawImageData(image), m_TexData->GetWidth(), m_TexData->GetHeight(), 1, m_TexData->GetFormat());
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    // Both flags are set before the upload, which reads m_IsReadable to choose its flags and to
    // decide whether to drop the pixels. Edited pixels are not in the file, so the texture is also
    // marked as one that must not be unloaded and read again.
    if (makeNoLongerReadable)
    {
        m_IsReadable = false;
        m_IsUnreloadable = true;
    }
    // Compressed levels cannot be rebuilt, so they are uploaded as they are, whatever
    // updateMipmaps says.
    if (IsCompressedTextureFormat(GetTextureFormat()))
        UpdateImageDataDontTouchMipmap();
    else if (updateMipmaps)
        UpdateImageData();
    else
        UpdateImageDataDontTouchMipmap();
}

void Texture2D::ApplySettings()
{
    const TextureColorSpace colorSpace = GetActiveTextureColorSpace();
    m_TextureSettings.Apply(m_TexID, static_cast<TextureDimension>(GetDimension()), HasMipMap(), colorSpace);
    // The second texture gets the same settings, but only once it exists on the device.
    if (m_UnscaledUploaded)
        m_TextureSettings.Apply(m_UnscaledTexID, static_cast<TextureDimension>(GetDimension()), HasMipMap(), colorSpace);
    NotifyMipBiasChanged();
}

void Texture2D::DeleteGfxTexture()
{
    if (m_IsUploaded)
        DeleteDeviceTexture(m_TexID);
    if (m_UnscaledUploaded)
        DeleteDeviceTexture(m_UnscaledTexID);
    // Clearing the flags keeps the destructor from deleting the textures twice and makes the next
    // upload create them again.
    m_IsUploaded = false;
    m_UnscaledUploaded = false;
}

void Texture2D::UnloadFromGfxDevice(bool forceUnloadAll)
{
    // A texture marked by Apply may have its last pixels on the device, so an ordinary unload
    // passes it by. A forced one deletes it, and UploadToGfxDevice does not bring it back.
    if (m_IsUnreloadable && !forceUnloadAll)
        return;
    DeleteGfxTexture();
}

void Texture2D::UploadToGfxDevice()
{
    if (m_IsUnreloadable)
        return;
    // A readable texture without pixels also goes this way: UploadTexture reports the missing
    // data, and the file is not read.
    if (m_TexData != nullptr || m_IsReadable)
    {
        UploadTexture(true);
        return;
    }
    // Only the device held the pixels: read them again from the file.
    const TextureSettings settings = m_TextureSettings;
    // Reading the record overwrites the sampling settings with the stored ones. The copy taken
    // before puts back changes made at run time, and ApplySettings then sends them to the device.
    GetPersistentManager().ReloadFromDisk(this);
    m_TextureSettings = settings;
    ApplySettings();
}
