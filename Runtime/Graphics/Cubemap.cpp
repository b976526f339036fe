/*
 * Keeps six square power-of-two faces on top of Texture2D, uploads them to the device as one cube,
 * and rebuilds, edge-fixes or convolves their mip chains. The pixel-editing methods unshare the
 * data before they write. FixupEdges and Convolve turn stored colours into linear floats, filter
 * those and convert them back, using the colour functions at the end. They edit the CPU data only,
 * so UploadTexture has to follow before the device sees a change. Without pixel data or a mip
 * chain they change no pixels.
 */
#include "Runtime/Graphics/Cubemap.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/CubemapFiltering.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/ImageOperations.h"
#include "Runtime/Graphics/Image/SharedTextureData.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
bool IsCubePow2(int value)
{
    // value & (value - 1) clears the lowest set bit, which leaves zero only for a power of two: 64
    // & 63 is 0, 48 & 47 is 32. Zero and negative values fail the first test.
    return value > 0 && (value & (value - 1)) == 0;
}
} // namespace

Cubemap::Cubemap(MemLabelId label, ObjectCreationMode mode) : Texture2D(label, mode), m_SourceTextures(6) {}

Cubemap::~Cubemap() {}

Object* Cubemap::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(Cubemap, label)(label, mode);
}

void Cubemap::RegisterClass()
{
    // The base class has to be known before a class can be registered as derived from it.
    if (Object::ClassIDToRTTI(CLASS_Texture2D) == nullptr)
        Texture2D::RegisterClass();
    Object::RegisterClass(CLASS_Cubemap, CLASS_Texture2D, "Cubemap", sizeof(Cubemap), PRODUCE, false, false);
}

void RegisterClass_Cubemap()
{
    // Checked first so that the base's callback is not registered twice.
    if (!HasInitializeClassCallback(CLASS_Texture2D))
        RegisterClass_Texture2D();
    RegisterInitializeClassCallback(CLASS_Cubemap, Cubemap::RegisterClass, nullptr, nullptr, nullptr);
}

// Returns false, with an error for a bad size, before the base allocates anything. 48 x 48 fails
// the power-of-two check and 64 x 32 the square check. The unnamed argument is ignored: a cubemap
// always asks the base for six images.
bool Cubemap::InitTexture(int width, int height, TextureFormat format, int flags, int, intptr_t nativeTexture)
{
    if (!IsCubePow2(width) || !IsCubePow2(height))
    {
        TextureErrorRef("Texture has non-power of two size", *this);
        return false;
    }
    if (width != height)
    {
        TextureErrorRef("Cubemap faces must be square", *this);
        return false;
    }
    if (!Texture2D::InitTexture(width, width, format, flags, 6, nativeTexture))
        return false;
    // Set only after the base has succeeded, so a failed call leaves the dimension as it was.
    m_TextureDimension = kTexDimCUBE;
    return true;
}

// Sends the CPU data of all six faces to the device, then records the texture ID and applies the
// settings. It returns without uploading when the data is unsuitable or there is no device.
void Cubemap::UploadTexture(bool dontUseSubImage)
{
    // Six square faces must be there: the device reads six faces of the
    // image size from the data.
    if (m_TexData == nullptr || GetGLWidth() != GetGLHeight() || GetImageCount() != 6 || m_TexData->GetWidth() != m_TexData->GetHeight())
    {
        ErrorString("GetGLWidth() != GetGLHeight() || GetImageCount() != 6");
        return;
    }
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    // Paired with ReleaseSharedTextureData below; the data must not be used after that call.
    SharedTextureData* data = AcquireSharedTextureData();
    // The first upload passes 3 even if the caller allows a sub-image update, because there is no
    // earlier upload to update. Later ones pass 1 unless dontUseSubImage is set.
    const uint32_t flags = (dontUseSubImage || !m_IsUploaded) ? 3u : 1u;
    const int faceSize = static_cast<int>(data->GetImageSize());
    // The texture's own colour space counts only when shaders work in linear space; otherwise the
    // data is passed as linear.
    const TextureColorSpace colorSpace = Kromel::GetShaderColorSpace() == kLinearColorSpace ? m_ColorSpace : kTexColorSpaceLinear;
    device->UploadTextureCube(m_TexID, data->GetData(), 6 * faceSize, faceSize, data->GetWidth(), data->GetFormat(), CountMipmaps(), flags,
                              colorSpace);
    device->ReleaseSharedTextureData(data);
    AddToTextureIDMap(m_TexID, this);
    // Must be set before ApplySettings, which otherwise would apply the old wrap mode.
    m_TextureSettings.m_WrapMode = 1;
    ApplySettings();
    m_IsUploaded = true;
    // A texture that is not readable gives up its CPU data, but only once the upload has used it.
    if (!m_IsReadable)
        ReleaseTextureData();
}

// Rebuilds the smaller levels of each face from its level 0. Compressed formats and a face count
// other than six are refused with an error.
void Cubemap::RebuildMipMap()
{
    if (!HasMipMap() || m_TexData == nullptr)
        return;
    if (IsCompressedTextureFormat(GetTextureFormat()))
    {
        TextureErrorRef("Rebuilding mipmaps of compressed textures is not supported", *this);
        return;
    }
    if (GetImageCount() != 6)
    {
        TextureErrorRef("Cubemap must have 6 faces", *this);
        return;
    }
    // Has to come before any pointer into the data is taken, because unsharing may move the data
    // to a new copy.
    UnshareTextureData();
    const int width = m_TexData->GetWidth();
    // Each face is filtered on its own, so neighbouring faces may differ along their common edge;
    // FixupEdges deals with that.
    for (int face = 0; face < 6; ++face)
        CreateMipMap(GetRawImageData(face), width, width, 1, m_TexData->GetFormat());
}

// Works level by level, since the edges of a face can be matched only with its neighbours at the
// same size. The data is unshared even when a width of 0 means that there is nothing to fix.
void Cubemap::FixupEdges(int fixupWidth)
{
    if (m_TexData == nullptr)
        return;
    UnshareTextureData();
    if (fixupWidth == 0 || !HasMipMap())
        return;
    const int size = m_TexData->GetWidth();
    const TextureColorSpace colorSpace = GetStoredColorSpace();
    CImageSurface faces[6];
    ImageReference images[6];
    for (int level = 0; level < CountMipmaps(); ++level)
    {
        // Halves per level and stops at 1: a 64 wide cubemap has 8 at level 3 and 1 at level 6.
        const int levelSize = std::max(size >> level, 1);
        bool complete = true;
        for (int face = 0; face < 6 && complete; ++face)
        {
            faces[face].Init(levelSize, levelSize, 4);
            // The width is compared before the conversion because that writes as many texels as
            // the image has, while the float buffer is sized for levelSize.
            if (!GetWriteImageReference(&images[face], face, level) || images[face].GetWidth() != levelSize ||
                !ConvertImageToFloatArray(faces[face].data.data(), images[face], colorSpace))
            {
                TextureErrorRef("Can't draw into cubemap", *this);
                complete = false;
            }
        }
        // A level is written back only when all six faces took part.
        if (!complete)
            continue;
        FixupCubeEdges(faces, kCubeFixupHermite, fixupWidth);
        for (int face = 0; face < 6; ++face)
            ConvertFloatArrayToImage(images[face], faces[face].data.data(), colorSpace);
    }
}

// Filters the six level 0 faces into a complete new mip chain and writes back every level, level 0
// included. The callback and userData are handed to the filter as they are.
void Cubemap::Convolve(bool useConeAngles, int fixupWidth, int fixupMipCount, int angleCount, float angleExponent, float sizeScale,
                       void (*progressCallback)(float, void*), void* userData)
{
    if (m_TexData == nullptr)
        return;
    UnshareTextureData();
    if (!HasMipMap())
        return;
    const int size = m_TexData->GetWidth();
    const int mipCount = CountMipmaps();
    const TextureColorSpace colorSpace = GetStoredColorSpace();
    // Separate float copies, so the filter's input is not touched by the writes at the end. If a
    // face cannot be read, the method returns before any pixel has changed.
    CImageSurface source[6];
    for (int face = 0; face < 6; ++face)
    {
        ImageReference image;
        source[face].Init(size, size, 4);
        if (!GetWriteImageReference(&image, face, 0) || !ConvertImageToFloatArray(source[face].data.data(), image, colorSpace))
        {
            TextureErrorRef("Can't draw into cubemap", *this);
            return;
        }
    }
    // One flat array, level by level with six faces each: level 2, face 3 is entry 2 * 6 + 3 = 15.
    std::vector<CImageSurface> chain(static_cast<size_t>(mipCount) * 6);
    for (int level = 0; level < mipCount; ++level)
        for (int face = 0; face < 6; ++face)
            chain[level * 6 + face].Init(std::max(size >> level, 1), std::max(size >> level, 1), 4);

    CubemapgenOptions options;
    options.filterType = 3;
    options.unusedFlag = useConeAngles ? 0 : 1;
    options.lightingModel = 0;
    options.fixupType = fixupWidth >= 1 ? kCubeFixupWarp : kCubeFixupNone;
    options.fixupWidth = fixupWidth;
    // Counts back from the end of the chain: with 8 levels and a fixupMipCount of 3, this is level
    // 5.
    options.firstFixupMip = mipCount - fixupMipCount;
    options.maxFilterBox = 32;
    // The scale is inverted, so 0.5 becomes 2. The lower limit of 0.1 avoids a division by zero
    // and caps the result at 10.
    options.filterSizeScale = 1.0f / std::max(0.1f, sizeScale);
    options.useSolidAngle = true;
    options.progress = progressCallback;
    options.userData = userData;
    if (useConeAngles)
    {
        // At most 16 angles are filled, however many the caller asks for.
        const int n = std::min(angleCount, 16);
        // Spreads the angles from 0 to 180 degrees: 5 angles with exponent 1 give a step of 0.25
        // and 0, 45, 90, 135, 180. A single angle would divide by zero, so its step is fixed at 1.
        const float step = n >= 2 ? 1.0f / static_cast<float>(n - 1) : 1.0f;
        for (int j = 0; j < n; ++j)
            options.coneAngles[j] = std::pow(static_cast<float>(j) * step, angleExponent) * 180.0f;
    }
    FilterCubeMapMipChain(source, chain.data(), mipCount, options);

    for (int level = 0; level < mipCount; ++level)
        for (int face = 0; face < 6; ++face)
        {
            ImageReference image;
            if (!GetWriteImageReference(&image, face, level))
            {
                TextureErrorRef("Can't draw into cubemap", *this);
                // Leaves the face loop only: the other faces of this level are skipped and the
                // next level is still written.
                break;
            }
            ConvertFloatArrayToImage(image, chain[level * 6 + face].data.data(), colorSpace);
        }
}

void Cubemap::SetSourceTexture(CubemapFace face, PPtr<Texture2D> texture)
{
    // An enum can carry any integer cast to it, so both ends are checked before it is used as an
    // index.
    if (face < 0 || face > 5)
    {
        TextureErrorRef(Format("Cubemap source texture face %d is out of range (0-5)", static_cast<int>(face)), *this);
        return;
    }
    // The constructor makes six slots, but reading serialized data can leave a list of another
    // length.
    if (m_SourceTextures.size() < 6)
        m_SourceTextures.resize(6);
    m_SourceTextures[face] = texture;
}

PPtr<Texture2D> Cubemap::GetSourceTexture(CubemapFace face) const
{
    if (face < 0 || face > 5)
    {
        TextureErrorRef(Format("Cubemap source texture face %d is out of range (0-5)", static_cast<int>(face)), *this);
        return PPtr<Texture2D>();
    }
    // A short list counts as having no texture in the missing slots; a const getter cannot grow
    // it.
    if (static_cast<size_t>(face) >= m_SourceTextures.size())
        return PPtr<Texture2D>();
    return m_SourceTextures[face];
}

template <class TransferFunction> void Cubemap::Transfer(TransferFunction& transfer)
{
    Texture2D::Transfer(transfer);
    transfer.Transfer(m_SourceTextures, "m_SourceTextures");
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
    {
        // Drops spare capacity left from reading.
        m_SourceTextures.shrink_to_fit();
        // A loaded cubemap gets its dimension here, as a created one does in InitTexture.
        m_TextureDimension = kTexDimCUBE;
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Cubemap)

// ---------------------------------------------------------------- colours

float StoredToLinear(float c, TextureColorSpace colorSpace)
{
    switch (colorSpace)
    {
    case kTexColorSpaceLinear:
        return c;
    case kTexColorSpaceSRGB:
        // A straight line near black, then the sRGB curve: 0.5 becomes about 0.214. Values of 1
        // and above use a plain 2.2 power, which also gives 1 at 1, so there is no jump.
        if (c <= 0.04045f)
            return c / 12.92f;
        if (c < 1.0f)
            return std::pow((c + 0.055f) / 1.055f, 2.4f);
        return std::pow(c, 2.2f);
    case kTexColorSpaceSRGBXenon:
        if (c < 0.0f)
            return 0.0f;
        // Four straight pieces that meet at their ends: 0.25 gives 0.0625, 0.375 gives 0.125, 0.75
        // gives 0.5. A stored 0.5 falls in the third piece and gives 0.25.
        if (c < 0.25f)
            return c * 0.25f;
        if (c < 0.375f)
            return (c - 0.25f) * 0.5f + 0.0625f;
        if (c < 0.75f)
            return c - 0.375f + 0.125f;
        if (c < 1.0f)
            return (c - 0.75f) * 2.0f + 0.5f;
        return std::pow(c, 2.2f);
    }
    return c;
}

float LinearToStored(float c, TextureColorSpace colorSpace)
{
    switch (colorSpace)
    {
    case kTexColorSpaceLinear:
        return c;
    case kTexColorSpaceSRGB:
        // Negative values, which filtering can produce, are stored as 0; pow would give NaN for
        // them.
        if (c <= 0.0f)
            return 0.0f;
        if (c <= 0.0031308f)
            return 12.92f * c;
        if (c < 1.0f)
            return 1.055f * std::pow(c, 0.41666f) - 0.055f;
        return std::pow(c, 0.45454547f);
    case kTexColorSpaceSRGBXenon:
        if (c < 0.0f)
            return 0.0f;
        // The limits are the results of the decoding pieces, so each piece undoes its counterpart:
        // 0.25 goes back to 0.25 - 0.125 + 0.375 = 0.5.
        if (c < 0.0625f)
            return 4.0f * c;
        if (c < 0.125f)
            return (c - 0.0625f) * 2.0f + 0.25f;
        if (c < 0.5f)
            return c - 0.125f + 0.375f;
        if (c < 1.0f)
            return (c - 0.5f) * 0.5f + 0.75f;
        return std::pow(c, 0.45454547f);
    }
    return c;
}

// Writes four floats per texel, so destination must have room for width * height * 4. On failure
// it returns false and leaves destination untouched, because the pixels are read into a temporary
// first.
bool ConvertImageToFloatArray(float* destination, const ImageReference& image, TextureColorSpace colorSpace)
{
    if (colorSpace < kTexColorSpaceLinear || colorSpace > kTexColorSpaceSRGBXenon)
        return false;
    const int width = image.GetWidth(), height = image.GetHeight();
    std::vector<ColorRGBAf> texels(static_cast<size_t>(width) * height);
    if (!GetImagePixelBlock<ColorRGBAf>(image.GetImageData(), width, height, image.GetFormat(), 0, 0, width, height, texels.data()))
        return false;
    for (size_t i = 0; i < texels.size(); ++i)
    {
        destination[i * 4 + 0] = StoredToLinear(texels[i].r, colorSpace);
        destination[i * 4 + 1] = StoredToLinear(texels[i].g, colorSpace);
        destination[i * 4 + 2] = StoredToLinear(texels[i].b, colorSpace);
        // Alpha is not a colour and is copied without conversion, here and on the way back.
        destination[i * 4 + 3] = texels[i].a;
    }
    return true;
}

// The reverse of ConvertImageToFloatArray, with the same layout of four floats per texel. False
// means an unknown colour space, or that the pixels could not be written in the image's format.
bool ConvertFloatArrayToImage(ImageReference& image, const float* source, TextureColorSpace colorSpace)
{
    if (colorSpace < kTexColorSpaceLinear || colorSpace > kTexColorSpaceSRGBXenon)
        return false;
    const int width = image.GetWidth(), height = image.GetHeight();
    std::vector<ColorRGBAf> texels(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = ColorRGBAf(LinearToStored(source[i * 4 + 0], colorSpace), LinearToStored(source[i * 4 + 1], colorSpace),
                               LinearToStored(source[i * 4 + 2], colorSpace), source[i * 4 + 3]);
    return SetImagePixelBlock(image.GetImageData(), width, height, image.GetFormat(), 0, 0, width, height, static_cast<int>(texels.size()),
                              texels.data());
}
