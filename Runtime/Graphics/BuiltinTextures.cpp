/*
 * Builds small textures in code and keeps them as instance IDs in file-level variables, with 0
 * meaning none. GenerateBuiltinTextures drives the work: the build functions create an object,
 * call a generator function for each texel and upload the result, and the dither masks are copied
 * from a byte table. It then registers a default texture per dimension and calls
 * ReinitBuiltinTextures, which walks kSlots and binds the current textures to the device.
 * Generation must therefore come before binding. The getters turn the stored IDs back into objects
 * on each call.
 */
#include "Runtime/Graphics/BuiltinTextures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Shaders/ShaderState/TexEnv.h"

// Inside the named namespace, so that the file's helpers cannot meet other
// files' in a jumbo build.
namespace builtintex
{
// Stands outside the unnamed namespace because the header declares it extern for its inline
// getter; the other IDs stay private to this file.
int gAttenuationTex = 0;

namespace
{
// Instance IDs rather than pointers: each use looks the object up again through PPtr, so a
// destroyed texture is not reached through a stale pointer.
int gWhiteTex = 0;
int gBlackTex = 0;
int s_RedTex = 0;
int s_GrayTex = 0;
int s_NormalMapTex = 0;
int s_GrayRampTex = 0;
int s_RandomRotationTex = 0;
int gHaloTex = 0;
int s_NHxRoughnessTex = 0;
int gBlackCube = 0;
int gDitherMask2DTex = 0;
int gDitherMask3DTex = 0;
// Device-side IDs captured once during generation. ReinitBuiltinTextures does not refresh them.
// The extra element makes kTexDimAny itself a valid index.
TextureID gDefaultTextures[kTexDimAny + 1];

// The state seeding the generator with 0 gives; set once per process, so the
// texture is the same on every run.
uint32_t gRandomSeed[4] = {0u, 1u, 0x6C078966u, 0x714ACB3Fu};

const float kPi = 3.14159265358979323846f;

// A xorshift generator over four words: the state moves down one word and the new last word is the
// result. The state must not become all zero, or every later result would be 0. On the first call
// word 0 is 0, so t is 0 and the result is 0x714ACB3F ^ (0x714ACB3F >> 19) = 0x714AC516.
uint32_t NextRandom()
{
    const uint32_t t = gRandomSeed[0] ^ (gRandomSeed[0] << 11);
    gRandomSeed[0] = gRandomSeed[1];
    gRandomSeed[1] = gRandomSeed[2];
    gRandomSeed[2] = gRandomSeed[3];
    gRandomSeed[3] = gRandomSeed[3] ^ (gRandomSeed[3] >> 19) ^ t ^ (t >> 8);
    return gRandomSeed[3];
}

uint8_t ToByte(float v)
{
    return NormalizedToByte(v);
}

// Maps a failed build (null) to 0, so callers can store the result without a check of their own.
int IDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

// Looks the object up by ID and gives a default TextureID when there is none, which lets a failed
// build pass through as an empty ID.
TextureID TextureIDOf(int instanceID)
{
    const Texture* texture = PPtr<Texture>(instanceID);
    return texture != nullptr ? texture->GetTextureID() : TextureID();
}

// The colour is a template argument because BuildTextureGenerator is a plain function pointer with
// no room for user data. It writes four bytes per texel, so it fits only four-byte formats such as
// RGBA32.
template <uint8_t R, uint8_t G, uint8_t B, uint8_t A> void SolidColor(Texture2D*, uint8_t* texel, int, int, int, int)
{
    texel[0] = R;
    texel[1] = G;
    texel[2] = B;
    texel[3] = A;
}

template <uint8_t V> void SolidCube(uint8_t* texel, const Vector3f&)
{
    std::memset(texel, V, 4);
}

void Solid3D128(uint8_t* texel, int, int, int, int, int, int)
{
    std::memset(texel, 128, 4);
}

// Stores the 2 x 2 rotation matrix (c, -s, s, c) of a random angle, moved from -1..1 to 0..1; a
// reader must undo that with v * 2 - 1. Angle 0 gives 1, 0.5, 0.5, 1 before conversion to bytes.
// Each texel takes one draw from the generator, so the contents depend on the order in which
// texels are visited.
void RandomRotation(Texture2D*, uint8_t* texel, int, int, int, int)
{
    // The low 23 bits divided by 8388607, their largest value, give 0 to 1 inclusive, which is
    // then scaled to a full turn.
    const float angle = static_cast<float>(NextRandom() & 0x7FFFFF) / 8388607.0f * 2.0f * kPi;
    const float c = std::cos(angle), s = std::sin(angle);
    texel[0] = ToByte(c * 0.5f + 0.5f);
    texel[1] = ToByte(-s * 0.5f + 0.5f);
    texel[2] = ToByte(s * 0.5f + 0.5f);
    texel[3] = texel[0];
}

// The column number is the byte value, so the texture must be 256 wide to cover 0 to 255 once;
// past column 255 the value would wrap.
void GrayscaleRamp(Texture2D*, uint8_t* texel, int x, int, int, int)
{
    std::memset(texel, x, 4);
}

// One minus the squared distance from the centre, cut off at 0 outside the circle. In a 64 x 64
// texture hw is 32: texel (32, 32) gets 255, (16, 32) has dx = -0.5 and gets 191, and (0, 32) gets
// 0. Width and height must be at least 2, since the halves are divisors.
void Halo(Texture2D*, uint8_t* texel, int x, int y, int width, int height)
{
    const int hw = width / 2, hh = height / 2;
    const float dx = static_cast<float>(x - hw) / hw, dy = static_cast<float>(y - hh) / hh;
    *texel = static_cast<uint8_t>((1.0f - std::min(1.0f, dx * dx + dy * dy)) * 255.0f + 0.5f);
}

// The light's normalised falloff: 1 / (1 + 25 t), faded to 0 over the last
// 36 % of the range.
float AttenuateNormalized(float t)
{
    // Beyond the range the fade factor below would turn negative, and the callers convert the
    // result to an unsigned integer.
    if (t > 1.0f)
        return 0.0f;
    // The fade starts at factor 1, so the curve has no jump at 0.64, where it is 1 / 17. At t =
    // 0.82 the factor is 0.5 and the result is 1 / 21.5 * 0.5, about 0.023; at t = 1 it reaches 0.
    float a = 1.0f / (1.0f + 25.0f * t);
    if (t >= 0.64f)
        a *= 1.0f - (t - 0.64f) / 0.36f;
    return a;
}

// Column x stands for t = x / width, so the first texel holds the full 65535 and the last stays
// just short of t = 1. Adding 0.5 rounds to nearest; at 1.0 the sum 65535.5 still truncates to
// 65535.
void Attenuation16(Texture2D*, uint8_t* texel, int x, int, int width, int)
{
    const uint16_t value = static_cast<uint16_t>(AttenuateNormalized(static_cast<float>(x) / width) * 65535.0f + 0.5f);
    std::memcpy(texel, &value, 2);
}

void Attenuation8(Texture2D*, uint8_t* texel, int x, int, int width, int)
{
    *texel = static_cast<uint8_t>(AttenuateNormalized(static_cast<float>(x) / width) * 255.0f + 0.5f);
}

// A table of a normalised specular power: the row selects the roughness r and the column the
// fourth power of the cosine h. The result is scaled down by 16^2.2 and sRGB-encoded by hand, as
// the texture itself is created as linear. Width must be at least 2, because width - 1 is a
// divisor.
float NHxRoughness(int x, int y, int width, int height)
{
    // Subtracting half a row keeps r below 1: the last of 64 rows gives 63 / 63.5, about 0.992.
    const float r = y / (height - 0.5f);
    // The scale and offset keep the argument between 0.03 and 0.998, so the logarithm is negative
    // and never 0, and the division on the next line is defined.
    const float l = std::log2((1.0f - r) * 0.968f + 0.03f);
    // The exponent runs from about 3 million in row 0 to about 1.1 in the last of 64 rows.
    const float n = (10.0f / l) * (10.0f / l) * 0.25f;
    // The fourth root undoes the column's mapping, so columns are packed more densely towards h =
    // 1, where high exponents change fastest.
    const float h = std::pow(static_cast<float>(x) / (width - 1), 0.25f);
    float s = ((n + 2.0f) / (2.0f * kPi)) * std::pow(h, n) / std::pow(16.0f, 2.2f);
    // For smooth rows the last column exceeds 1 by far, since h^n is 1 there while n is huge.
    // Without the clamp the integer conversion in the callers would overflow.
    s = std::clamp(s, 0.0f, 1.0f);
    float encoded;
    if (s <= 0.0f)
        encoded = 0.0f;
    else if (s <= 0.0031308f)
        encoded = s * 12.92f;
    else if (s < 1.0f)
        encoded = 1.055f * std::pow(s, 0.41666f) - 0.055f;
    else
        encoded = 1.0f;
    // In the smoothest rows the highlight would sit in the last column at full strength. It is
    // scaled from 0 at r = 0 up to unchanged at r = 0.05: with 64 rows, row 3 (r = 0.047) keeps
    // about 94 % and row 4 is untouched.
    if (x >= width - 1 && r <= 0.05f)
        encoded *= r / 0.05f;
    return encoded;
}

void NHxRoughness16(Texture2D*, uint8_t* texel, int x, int y, int width, int height)
{
    const uint16_t value = static_cast<uint16_t>(NHxRoughness(x, y, width, height) * 65535.0f + 0.5f);
    std::memcpy(texel, &value, 2);
}

void NHxRoughness8(Texture2D*, uint8_t* texel, int x, int y, int width, int height)
{
    *texel = static_cast<uint8_t>(NHxRoughness(x, y, width, height) * 255.0f + 0.5f);
}

// Creates the object and gives it its instance ID, but no storage: the caller still has to call
// InitTexture, and to destroy the object if that fails.
template <class T> T* NewHiddenTexture()
{
    T* texture = ORVIK_NEW(T, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
    Object::AllocateAndAssignInstanceID(texture);
    texture->Reset();
    texture->AwakeFromLoad(kAwakeCreatedFromCode);
    texture->SetHideFlags(61);
    return texture;
}

// Accepts null so that the result of a failed build can be handed over unchecked.
void ClampAndApply(Texture* texture)
{
    if (texture == nullptr)
        return;
    texture->GetSettings().m_WrapMode = 1;
    texture->ApplySettings();
}

// One texel per face is enough for a constant colour. The image count of 6 is what
// GenerateCubeTexture insists on; it only writes the pixels, so the upload follows here. Unlike in
// BuildTexture, the name must not be null.
Cubemap* BuildCube(const char* name, CubeTextureGenerator generator)
{
    Cubemap* cube = NewHiddenTexture<Cubemap>();
    if (!cube->InitTexture(1, 1, kTexFormatRGBA32, 0, 6, 0))
    {
        DestroySingleObject(cube);
        return nullptr;
    }
    cube->SetStoredColorSpaceNoDirtyNoApply(kTexColorSpaceSRGB);
    cube->SetName(name);
    GenerateCubeTexture(cube, generator);
    cube->UpdateImageDataDontTouchMipmap();
    ClampAndApply(cube);
    return cube;
}

// Rows of the 4 x 4 threshold pattern.
const uint8_t kDitherMask[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};

// Writes 16 tiles of 16 bytes, so the buffer must hold 256. Tile i sets the entries below i, and
// tile 15 - i is its inverse. The pattern holds 0 to 7 once each and 9 eight times, and 9 is never
// below i. Tile 0 is thus empty, tile 1 has one texel set, tile 7 has seven, tile 8 has nine and
// tile 15 is full.
void FillDitherTiles(uint8_t* bytes)
{
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 16; ++j)
        {
            const uint8_t value = kDitherMask[j] < i ? 255 : 0;
            bytes[i * 16 + j] = value;
            bytes[(15 - i) * 16 + j] = static_cast<uint8_t>(255 - value);
        }
}

// Ties a built-in slot name to the variable holding a texture's ID and to the names of two vector
// parameters. The pointer to the variable lets the constant table exist before generation, with
// the ID read at binding time.
struct SlotBinding
{
    const char* slot;
    const int* texture;
    const char* texelSize;
    const char* decode;
};

// Several slots share one texture, such as both spellings of grey, and the lightmap slots that
// fall back to black.
const SlotBinding kSlots[] = {
    {"white", &gWhiteTex, "white_TexelSize", "white_HDR"},
    {"black", &gBlackTex, "black_TexelSize", "black_HDR"},
    {"red", &s_RedTex, "red_TexelSize", "red_HDR"},
    {"gray", &s_GrayTex, "gray_TexelSize", "gray_HDR"},
    {"grey", &s_GrayTex, "grey_TexelSize", "grey_HDR"},
    {"grayscaleRamp", &s_GrayRampTex, "grayscaleRamp_TexelSize", "grayscaleRamp_HDR"},
    {"greyscaleRamp", &s_GrayRampTex, "greyscaleRamp_TexelSize", "greyscaleRamp_HDR"},
    {"bump", &s_NormalMapTex, "bump_TexelSize", "bump_HDR"},
    {"blackCube", &gBlackCube, "blackCube_TexelSize", "blackCube_HDR"},
    {"lightmap", &gBlackTex, "lightmap_TexelSize", "lightmap_HDR"},
    {"orvik_Lightmap", &gBlackTex, "orvik_Lightmap_TexelSize", "orvik_Lightmap_HDR"},
    {"orvik_LightmapInd", &gBlackTex, "orvik_LightmapInd_TexelSize", "orvik_LightmapInd_HDR"},
    {"orvik_DynamicLightmap", &gBlackTex, "orvik_DynamicLightmap_TexelSize", "orvik_DynamicLightmap_HDR"},
    {"orvik_DynamicDirectionality", &gBlackTex, "orvik_DynamicLightmapDirectionality_TexelSize", "orvik_DynamicLightmapDirectionality_HDR"},
    {"orvik_DynamicNormal", &gBlackTex, "orvik_DynamicLightmapDirectionality_TexelSize", "orvik_DynamicLightmapDirectionality_HDR"},
    {"_DitherMaskLOD", &gDitherMask3DTex, "_DitherMaskLOD_TexelSize", "_DitherMaskLOD_HDR"},
    {"_DitherMaskLOD2D", &gDitherMask2DTex, "_DitherMaskLOD2D_TexelSize", "_DitherMaskLOD2D_HDR"},
    {"orvik_RandomRotation16", &s_RandomRotationTex, "orvik_RandomRotation16_TexelSize", "orvik_RandomRotation16_HDR"},
    {"orvik_NHxRoughness", &s_NHxRoughnessTex, "orvik_NHxRoughness_TexelSize", "orvik_NHxRoughness_HDR"},
    {"orvik_SpecCube0", &gBlackCube, "orvik_SpecCube_TexelSize", "orvik_SpecCube0_HDR"},
};
} // namespace
} // namespace builtintex

Texture2D* BuildTexture(const char* name, int width, int height, TextureFormat format, BuildTextureGenerator generator,
                        TextureColorSpace colorSpace, bool mipmaps)
{
    Texture2D* texture = builtintex::NewHiddenTexture<Texture2D>();
    if (!texture->InitTexture(width, height, format, mipmaps ? Texture2D::kMipmapMask : 0, 1, 0))
    {
        DestroySingleObject(texture);
        return nullptr;
    }
    texture->SetStoredColorSpaceNoDirtyNoApply(colorSpace);
    if (name != nullptr)
        texture->SetName(name);
    texture->GetSettings().m_Aniso = 0;

    // The pixels are about to be written in place, so the texture needs data of its own before the
    // pointers are fetched.
    texture->UnshareTextureData();
    const SharedTextureData* data = texture->GetTextureData();
    uint8_t* texel = texture->GetRawImageData();
    if (data != nullptr && texel != nullptr)
    {
        // The data's own level 0: the device size can differ from it.
        const int w = data->GetWidth(), h = data->GetHeight();
        // The step follows the format of the stored data, not the requested one, so a generator
        // must write no more bytes than a stored texel has.
        const int bytes = GetBytesFromTextureFormat(data->GetFormat());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x, texel += bytes)
                generator(texture, texel, x, y, w, h);
    }
    if (mipmaps)
        texture->UpdateImageData();
    else
        texture->UpdateImageDataDontTouchMipmap();
    return texture;
}

// Texels are laid out with x fastest, then y, then z, in one unbroken run, which the single
// advancing pointer relies on.
Texture3D* Build3DTexture(const char* name, int width, int height, int depth, TextureFormat format, Build3DTextureGenerator generator,
                          TextureColorSpace colorSpace)
{
    Texture3D* texture = builtintex::NewHiddenTexture<Texture3D>();
    if (!texture->InitTexture(width, height, depth, format, false))
    {
        DestroySingleObject(texture);
        return nullptr;
    }
    texture->SetStoredColorSpaceNoDirtyNoApply(colorSpace);
    if (name != nullptr)
        texture->SetName(name);
    uint8_t* texel = texture->GetImageData();
    const int bytes = GetBytesFromTextureFormat(format);
    for (int z = 0; z < depth; ++z)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x, texel += bytes)
                generator(texel, x, y, z, width, height, depth);
    texture->UpdateImageData(false);
    return texture;
}

void GenerateCubeTexture(Cubemap* cubemap, CubeTextureGenerator generator)
{
    // For each face, the X and Y tables name the component that receives u and v, and the Z table
    // the fixed axis; the three always differ, so the direction is fully written. The faces come
    // out as +X, -X, +Y, -Y, +Z, -Z. Face 0 gives (1, -v, -u), so a 1 x 1 cube with u = v = -1
    // passes (1, 1, 1).
    static const int kCubeXRemap[6] = {2, 2, 0, 0, 0, 0};
    static const int kCubeYRemap[6] = {1, 1, 2, 2, 1, 1};
    static const int kCubeZRemap[6] = {0, 0, 1, 1, 2, 2};
    static const float kCubeXSign[6] = {-1, 1, 1, 1, 1, -1};
    static const float kCubeYSign[6] = {-1, -1, 1, -1, -1, -1};
    static const float kCubeZSign[6] = {1, -1, 1, -1, 1, -1};
    if (cubemap == nullptr || cubemap->GetImageCount() != 6)
        return;
    cubemap->UnshareTextureData();
    const SharedTextureData* data = cubemap->GetTextureData();
    const int w = data->GetWidth(), h = data->GetHeight();
    const int bytes = GetBytesFromTextureFormat(data->GetFormat());
    for (int face = 0; face < 6; ++face)
    {
        uint8_t* texel = cubemap->GetRawImageData(face);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x, texel += bytes)
            {
                // Runs from -1 up to, but not reaching, 1: with w = 4 the columns give -1, -0.5, 0
                // and 0.5. The resulting direction is not normalised.
                const float u = static_cast<float>(x) / w * 2.0f - 1.0f;
                const float v = static_cast<float>(y) / h * 2.0f - 1.0f;
                float direction[3];
                direction[kCubeXRemap[face]] = u * kCubeXSign[face];
                direction[kCubeYRemap[face]] = v * kCubeYSign[face];
                direction[kCubeZRemap[face]] = kCubeZSign[face];
                generator(texel, Vector3f(direction[0], direction[1], direction[2]));
            }
    }
}

namespace builtintex
{
void GenerateDitherTextures()
{
    // One buffer serves both masks: 4 x 64 and 4 x 4 x 16 Alpha8 texels are both 256 bytes, and a
    // 3D slice is the same 16 bytes as four rows of the 2D mask.
    uint8_t tiles[256];
    FillDitherTiles(tiles);

    Texture2D* mask2D = ORVIK_NEW(Texture2D, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
    Object::AllocateAndAssignInstanceID(mask2D);
    mask2D->Reset();
    mask2D->AwakeFromLoad(kAwakeCreatedFromCode);
    mask2D->SetHideFlags(61);
    if (!mask2D->InitTexture(4, 64, kTexFormatAlpha8, 0, 1, 0))
    {
        DestroySingleObject(mask2D);
        mask2D = nullptr;
    }
    else
    {
        mask2D->SetName("OrvikDitherMask2D");
        mask2D->GetSettings().m_Aniso = 0;
        mask2D->ApplySettings();
        mask2D->UnshareTextureData();
        std::memcpy(mask2D->GetRawImageData(), tiles, sizeof(tiles));
    }

    Texture3D* mask3D = nullptr;
    if (gGraphicsCaps.has3DTextures)
    {
        mask3D = NewHiddenTexture<Texture3D>();
        if (!mask3D->InitTexture(4, 4, 16, kTexFormatAlpha8, false))
        {
            DestroySingleObject(mask3D);
            mask3D = nullptr;
        }
        else
        {
            mask3D->SetName("OrvikDitherMask3D");
            mask3D->GetSettings().m_Aniso = 0;
            mask3D->ApplySettings();
            std::memcpy(mask3D->GetImageData(), tiles, sizeof(tiles));
            mask3D->UpdateImageData(false);
        }
    }
    if (mask2D != nullptr)
        mask2D->UpdateImageData();
    // A mask that could not be made is stored as 0, so its getter returns null.
    gDitherMask2DTex = IDOf(mask2D);
    gDitherMask3DTex = IDOf(mask3D);
}

void GenerateBuiltinTextures()
{
    static bool generated = false;
    if (generated)
        return;
    // Set before the work starts, so a texture that fails to build is not tried again.
    generated = true;

    // The attenuation and specular tables prefer 16 bits because their small values suffer in 8: a
    // falloff of 0.0265 is 7 of 255 but 1734 of 65535.
    const bool has16Bit = gGraphicsCaps.supportsTextureFormat[kTexFormatAlpha16];
    const bool has3D = gGraphicsCaps.has3DTextures;

    // Linear, so the bytes are read as stored: 127 / 255 * 2 - 1 is about -0.004, close to an
    // unbent normal, and blue 255 gives z = 1.
    s_NormalMapTex =
        IDOf(BuildTexture("OrvikNormalMap", 4, 4, kTexFormatRGBA32, SolidColor<127, 127, 255, 127>, kTexColorSpaceLinear, false));
    gWhiteTex = IDOf(BuildTexture("OrvikWhite", 4, 4, kTexFormatRGBA32, SolidColor<255, 255, 255, 255>, kTexColorSpaceSRGB, false));
    gBlackTex = IDOf(BuildTexture("OrvikBlack", 4, 4, kTexFormatRGBA32, SolidColor<0, 0, 0, 0>, kTexColorSpaceSRGB, false));
    s_RandomRotationTex = IDOf(BuildTexture("OrvikRandomRotation", 16, 16, kTexFormatRGBA32, RandomRotation, kTexColorSpaceLinear, false));
    s_RedTex = IDOf(BuildTexture("OrvikRed", 4, 4, kTexFormatRGBA32, SolidColor<255, 0, 0, 0>, kTexColorSpaceSRGB, true));
    s_GrayTex = IDOf(BuildTexture("OrvikGrey", 4, 4, kTexFormatRGBA32, SolidColor<127, 127, 127, 127>, kTexColorSpaceSRGB, false));

    Texture2D* ramp = BuildTexture("OrvikGrayscaleRamp", 256, 2, kTexFormatRGBA32, GrayscaleRamp, kTexColorSpaceLinear, false);
    ClampAndApply(ramp);
    s_GrayRampTex = IDOf(ramp);

    Texture2D* halo = BuildTexture("OrvikHalo", 64, 64, kTexFormatAlpha8, Halo, kTexColorSpaceLinear, false);
    ClampAndApply(halo);
    gHaloTex = IDOf(halo);

    Texture2D* attenuation = has16Bit
                                 ? BuildTexture("OrvikAttenuation", 1024, 1, kTexFormatAlpha16, Attenuation16, kTexColorSpaceLinear, false)
                                 : BuildTexture("OrvikAttenuation", 1024, 1, kTexFormatAlpha8, Attenuation8, kTexColorSpaceLinear, false);
    ClampAndApply(attenuation);
    gAttenuationTex = IDOf(attenuation);

    gBlackCube = IDOf(BuildCube("OrvikBlackCube", SolidCube<0>));

    gDefaultTextures[kTexDim2D] = TextureIDOf(
        IDOf(BuildTexture("OrvikDefault2D", 16, 16, kTexFormatRGBA32, SolidColor<128, 128, 128, 128>, kTexColorSpaceSRGB, false)));
    if (has3D)
        gDefaultTextures[kTexDim3D] =
            TextureIDOf(IDOf(Build3DTexture("OrvikDefault3D", 1, 1, 1, kTexFormatRGBA32, Solid3D128, kTexColorSpaceSRGB)));
    gDefaultTextures[kTexDimCUBE] = TextureIDOf(IDOf(BuildCube("OrvikDefaultCube", SolidCube<128>)));

    GenerateDitherTextures();

    Texture2D* nh = has16Bit ? BuildTexture("OrvikNHxRoughness", 256, 64, kTexFormatAlpha16, NHxRoughness16, kTexColorSpaceLinear, false)
                             : BuildTexture("OrvikNHxRoughness", 256, 64, kTexFormatAlpha8, NHxRoughness8, kTexColorSpaceLinear, false);
    ClampAndApply(nh);
    s_NHxRoughnessTex = IDOf(nh);

    // Copied only after the 2D entry is filled. The loop below also registers entries that were
    // not built, such as 3D without support, with their default ID.
    gDefaultTextures[kTexDimAny] = gDefaultTextures[kTexDim2D];
    for (int dim = kTexDim2D; dim <= kTexDimAny; ++dim)
        Kromel::SetDefaultTextureForDimension(static_cast<TextureDimension>(dim), gDefaultTextures[dim]);
    // Comes last because binding reads the IDs stored above.
    ReinitBuiltinTextures();
}

void ReinitBuiltinTextures()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    // The parameter names have to be set up before the lookups by name below.
    InitializeBuiltinShaderParamNames();
    BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    for (const SlotBinding& binding : kSlots)
    {
        // Start at -1 so that a vector name that is not a built-in parameter is passed on as -1
        // rather than as a stray index.
        int slot = -1, texelSize = -1, decode = -1;
        if (!IsTexEnvBuiltinParam(binding.slot, &slot))
            continue;
        IsVectorBuiltinParam(binding.texelSize, &texelSize);
        IsVectorBuiltinParam(binding.decode, &decode);
        Texture* texture = PPtr<Texture>(*binding.texture);
        values.GetWritableTexEnvParam(slot).InitFromTexture(texture, nullptr, texelSize, nullptr, decode);
    }
}

Texture2D* GetWhiteTexture()
{
    return PPtr<Texture2D>(gWhiteTex);
}

Texture2D* GetBlackTexture()
{
    return PPtr<Texture2D>(gBlackTex);
}

Texture2D* GetDitherMaskTexture2D()
{
    return PPtr<Texture2D>(gDitherMask2DTex);
}

Texture3D* GetDitherMaskTexture3D()
{
    return PPtr<Texture3D>(gDitherMask3DTex);
}

Texture2D* GetAttenuationTexture()
{
    return PPtr<Texture2D>(gAttenuationTex);
}

Texture2D* GetHaloTexture()
{
    return PPtr<Texture2D>(gHaloTex);
}

Cubemap* GetBlackCube()
{
    return PPtr<Cubemap>(gBlackCube);
}

TextureID GetBlackTextureID()
{
    return TextureIDOf(gBlackTex);
}

TextureID GetBlackCubeTextureID()
{
    return TextureIDOf(gBlackCube);
}

// Anything outside the array gives a default TextureID, as does a dimension with no texture.
TextureID GetDefaultTexture(TextureDimension dim)
{
    return dim >= 0 && dim <= kTexDimAny ? gDefaultTextures[dim] : TextureID();
}
} // namespace builtintex
