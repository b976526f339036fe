// The built-in generated textures on the recording device: their bytes,
// formats and settings, the fallbacks of a device without 16-bit alpha or 3D
// textures, the default texture per dimension, the slots they are bound to,
// and a second generation that does nothing. Generation happens once per
// process, so every case runs in a forked child.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Testing/ChildProcess.h"

namespace
{
// The generated texture of that name (null when none).
Texture* FindGenerated(const char* name)
{
    // Goes through every live texture and returns the first match. The name is compared as a
    // std::string, by content and not by pointer.
    std::vector<Object*> textures;
    Object::FindObjectsOfType(CLASS_Texture, &textures, false);
    for (Object* object : textures)
        if (static_cast<Texture*>(object)->GetName() == std::string(name))
            return static_cast<Texture*>(object);
    return nullptr;
}

// A cube map also passes the first cast, so its name gives the data of a single image and not of
// all six faces. An unknown name falls through both casts to null; callers then skip their checks,
// since the table of expected textures reports what is missing.
const uint8_t* Texels(const char* name)
{
    Texture* texture = FindGenerated(name);
    if (Texture2D* t2 = dynamic_cast<Texture2D*>(texture))
        return t2->GetRawImageData();
    if (Texture3D* t3 = dynamic_cast<Texture3D*>(texture))
        return t3->GetImageData();
    return nullptr;
}

TextureID SlotTexture(const char* slot)
{
    int index = -1;
    // An unknown slot name returns here, so no lookup is made with an index of -1.
    if (!IsTexEnvBuiltinParam(slot, &index))
        return TextureID(-1);
    return GetGfxDevice().GetBuiltinParamValues().GetTexEnvParam(index).GetTextureID();
}

Vector4f BuiltinVector(const char* name)
{
    int index = -1;
    IsVectorBuiltinParam(name, &index);
    // The index stays -1 for an unknown name. The all -1 vector then differs from any texel size
    // expected below, as those are all positive.
    return index >= 0 ? GetGfxDevice().GetBuiltinParamValues().GetVectorParam(index) : Vector4f(-1, -1, -1, -1);
}

// Two digits per byte, high half first: 127, 127, 255, 127 becomes 7f7fff7f. Blocks of bytes can
// so be compared and reported as text.
std::string Hex(const uint8_t* bytes, int count)
{
    std::string text;
    static const char kDigits[] = "0123456789abcdef";
    for (int i = 0; i < count; ++i)
    {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

// Generates on the recording device with or without format 9 and 3D
// textures; the report holds the failed checks, then "rotation=" and the
// random-rotation texture's bytes.
std::string GenerateAndCheck(bool full)
{
    ChildReport report;
    TextureDeviceScope scope;
    // The names must be registered before anything is generated, because slots and vectors are
    // looked up by name.
    InitializeBuiltinShaderParamNames();
    // The capabilities are set before the generation, which chooses its formats and decides on the
    // 3D textures from them.
    gGraphicsCaps.has3DTextures = full;
    // Every format counts as supported except kTexFormatAlpha16, which follows the parameter.
    for (int format = 0; format <= 21; ++format)
        gGraphicsCaps.supportsTextureFormat[format] = format != kTexFormatAlpha16 || full;
    builtintex::GenerateBuiltinTextures();

    // Name, size, format, colour space, mip maps, wrap mode, anisotropy.
    struct Expected
    {
        const char* name;
        int width, height, format, colorSpace;
        bool mips;
        int wrap, aniso;
    };
    // The attenuation and NHxRoughness curves have two bytes per texel in the 16-bit format and
    // one in the fallback. The checks further down compute their byte offsets accordingly.
    const int curveFormat = full ? kTexFormatAlpha16 : kTexFormatAlpha8;
    // The cube maps are listed here because they too can be cast to Texture2D. The 3D textures
    // cannot, so they are checked separately. The dither mask's 4 by 64 texels are 16 tiles of 4
    // by 4, one below the other.
    const Expected expected[] = {
        {"OrvikNormalMap", 4, 4, 4, 0, false, 0, 0},
        {"OrvikWhite", 4, 4, 4, 1, false, 0, 0},
        {"OrvikBlack", 4, 4, 4, 1, false, 0, 0},
        {"OrvikRandomRotation", 16, 16, 4, 0, false, 0, 0},
        {"OrvikRed", 4, 4, 4, 1, true, 0, 0},
        {"OrvikGrey", 4, 4, 4, 1, false, 0, 0},
        {"OrvikGrayscaleRamp", 256, 2, 4, 0, false, 1, 0},
        {"OrvikHalo", 64, 64, 1, 0, false, 1, 0},
        {"OrvikAttenuation", 1024, 1, curveFormat, 0, false, 1, 0},
        {"OrvikBlackCube", 1, 1, 4, 1, false, 1, 1},
        {"OrvikDefault2D", 16, 16, 4, 1, false, 0, 0},
        {"OrvikDefaultCube", 1, 1, 4, 1, false, 1, 1},
        {"OrvikDitherMask2D", 4, 64, 1, 0, false, 0, 0},
        {"OrvikNHxRoughness", 256, 64, curveFormat, 0, false, 1, 0},
    };
    for (const Expected& e : expected)
    {
        Texture2D* texture = dynamic_cast<Texture2D*>(FindGenerated(e.name));
        // A missing texture is reported once and its other checks are skipped, which also avoids
        // using the null pointer.
        report.Check(texture != nullptr, std::string("missing ") + e.name);
        if (texture == nullptr)
            continue;
        report.Equal(texture->GetDataWidth(), e.width, std::string(e.name) + " width");
        report.Equal(texture->GetDataHeight(), e.height, std::string(e.name) + " height");
        report.Equal(static_cast<int>(texture->GetTextureFormat()), e.format, std::string(e.name) + " format");
        report.Equal(static_cast<int>(texture->GetStoredColorSpace()), e.colorSpace, std::string(e.name) + " colour space");
        report.Equal(texture->HasMipMap(), e.mips, std::string(e.name) + " mips");
        report.Equal(texture->GetSettings().m_WrapMode, e.wrap, std::string(e.name) + " wrap");
        report.Equal(texture->GetSettings().m_Aniso, e.aniso, std::string(e.name) + " aniso");
        report.Equal(static_cast<int>(texture->GetHideFlags()), 61, std::string(e.name) + " hide flags");
        report.Check(texture->IsUploaded(), std::string(e.name) + " not uploaded");
    }

    // Constant colours, first texel (R, G, B, A).
    struct Colour
    {
        const char* name;
        uint8_t rgba[4];
    };
    // The two greys differ by one: OrvikGrey holds 127, the default textures 128. OrvikRed has an
    // alpha of 0.
    const Colour colours[] = {{"OrvikNormalMap", {127, 127, 255, 127}},
                              {"OrvikWhite", {255, 255, 255, 255}},
                              {"OrvikBlack", {0, 0, 0, 0}},
                              {"OrvikRed", {255, 0, 0, 0}},
                              {"OrvikGrey", {127, 127, 127, 127}},
                              {"OrvikDefault2D", {128, 128, 128, 128}},
                              {"OrvikDefaultCube", {128, 128, 128, 128}},
                              {"OrvikBlackCube", {0, 0, 0, 0}}};
    for (const Colour& c : colours)
        if (const uint8_t* texel = Texels(c.name))
            report.Equal(Hex(texel, 4), Hex(c.rgba, 4), std::string(c.name) + " texel");
    // Every face of the black cube is transparent black.
    if (Cubemap* cube = builtintex::GetBlackCube())
    {
        // The loop repeats the test of the count, so a cube with the wrong number of faces is
        // reported and no missing face is read.
        report.Equal(cube->GetImageCount(), 6, "black cube faces");
        for (int face = 0; face < 6 && cube->GetImageCount() == 6; ++face)
            report.Equal(Hex(cube->GetRawImageData(face), 4), std::string("00000000"), "black cube face");
    }
    else
        report.Check(false, "no black cube");

    // Texels have four bytes and rows 256 texels. For x = 200, row 0 is read at byte 800 (red) and
    // row 1 at byte 456 * 4 + 3 = 1827 (alpha); both must be 200.
    if (const uint8_t* ramp = Texels("OrvikGrayscaleRamp"))
        for (int x : {0, 1, 127, 200, 255})
        {
            report.Equal(int(ramp[x * 4]), x, "ramp row 0");
            report.Equal(int(ramp[(256 + x) * 4 + 3]), x, "ramp row 1 alpha");
        }
    if (const uint8_t* halo = Texels("OrvikHalo"))
    {
        report.Equal(int(halo[32 * 64 + 32]), 255, "halo centre");
        report.Equal(int(halo[0]), 0, "halo corner");
        // Along row 32 these texels lie 8 and 18 columns from the centre, so the brightness must
        // drop with distance but not yet reach 0.
        report.Check(halo[32 * 64 + 40] > halo[32 * 64 + 50] && halo[32 * 64 + 50] > 0, "halo falls off towards the edge");
    }
    if (const uint8_t* tiles = Texels("OrvikDitherMask2D"))
    {
        std::vector<int> setCells(16, 0);
        // With rows of 4 one-byte texels, a tile's 16 cells are contiguous: tile 2 covers bytes 32
        // to 47.
        for (int tile = 0; tile < 16; ++tile)
            for (int cell = 0; cell < 16; ++cell)
            {
                const uint8_t value = tiles[tile * 16 + cell];
                report.Check(value == 0 || value == 255, "dither texel neither 0 nor 255");
                setCells[tile] += value == 255 ? 1 : 0;
            }
        // The number of set cells grows with the tile but leaves out 8: tile 7 has 7, tile 8 has
        // 9, and so the last tile, 15, is completely set with 16.
        for (int tile = 0; tile < 8; ++tile)
            report.Equal(setCells[tile], tile, "cells of dither tile " + std::to_string(tile));
        report.Equal(setCells[8], 9, "cells of dither tile 8");
        report.Equal(setCells[15], 16, "cells of dither tile 15");
        // Tiles 9 to 14 have no exact count of their own; this rules out the skipped value for
        // them too.
        for (int tile = 0; tile < 16; ++tile)
            report.Check(setCells[tile] != 8, "a dither tile with 8 cells");
        if (full)
        {
            // The slices of the volume must follow each other like the stacked tiles, so the 256
            // bytes are the same. The null test comes first because Hex reads its pointer
            // unchecked.
            const uint8_t* volume = Texels("OrvikDitherMask3D");
            report.Check(volume != nullptr && Hex(volume, 256) == Hex(tiles, 256), "3D dither mask differs from the 2D one");
        }
    }
    if (const uint8_t* curve = Texels("OrvikAttenuation"))
    {
        // The low byte comes first, and the shift binds tighter than the or: 255 | 255 << 8 gives
        // 65535.
        const int first = full ? curve[0] | curve[1] << 8 : curve[0];
        report.Equal(first, full ? 65535 : 255, "attenuation texel 0");
        // 1 / (1 + 25 t) at t = 0.25 before the fade.
        const int quarter = full ? curve[512] | curve[513] << 8 : curve[256];
        // Texel 256 of 1024 is t = 0.25, where 1 + 25 * 0.25 = 7.25. The expected value is about
        // 9039 in 16 bits and about 35 in 8 bits, with one step of tolerance for rounding.
        report.Check(std::abs(quarter - (full ? 65535.0 : 255.0) / 7.25) <= 1.0, "attenuation at a quarter: " + std::to_string(quarter));
        const int last = full ? curve[2046] | curve[2047] << 8 : curve[1023];
        // Without a fade the curve would still be near 1/26 here, about 2520 in 16 bits or 10 in 8
        // bits. Both limits lie well below that, so they fail if the fade is absent.
        report.Check(last < (full ? 300 : 2), "attenuation fades at the end: " + std::to_string(last));
    }
    if (const uint8_t* nh = Texels("OrvikNHxRoughness"))
    {
        // Reads texel (x, y) in either format: (255, 4) is texel 1279, which is bytes 2558 and
        // 2559 in 16 bits or byte 1279 in 8 bits.
        auto at = [&](int x, int y) { return full ? nh[(y * 256 + x) * 2] | nh[(y * 256 + x) * 2 + 1] << 8 : nh[y * 256 + x]; };
        report.Equal(at(255, 0), 0, "NH last column row 0");
        // Row 3 of 64 lies at about 0.047 and row 4 at about 0.063, on either side of the 0.05
        // named below, so the ramp must have ended by row 4.
        report.Check(at(255, 2) < at(255, 4), "NH last column ramps up over rows 0-3");
        // Row 4 (r > 0.05) keeps the full value the sharp lobe clamps to.
        report.Equal(at(255, 4), full ? 65535 : 255, "NH last column row 4");
        report.Equal(at(0, 10), 0, "NH at h = 0");
    }
    if (const uint8_t* rotation = Texels("OrvikRandomRotation"))
        for (int i = 0; i < 256; ++i)
        {
            // A texel holds a 2D rotation as cos, -sin, sin, cos, with -1 to 1 mapped onto 0 to
            // 255; dividing by 127.5 and subtracting 1 undoes that.
            const uint8_t* t = rotation + i * 4;
            const double c = t[0] / 127.5 - 1.0, s = t[2] / 127.5 - 1.0, minusS = t[1] / 127.5 - 1.0;
            // One byte step is about 0.008. An error of a step in both numbers moves the sum of
            // squares by about 0.022 at most, which stays within 0.03.
            report.Check(std::fabs(c * c + s * s - 1.0) < 0.03, "rotation texel not a unit pair");
            report.Check(std::fabs(s + minusS) < 0.01, "rotation G is not -sin");
            report.Equal(int(t[3]), int(t[0]), "rotation A = R");
        }

    // Getters and defaults.
    report.Check(builtintex::GetWhiteTexture() == FindGenerated("OrvikWhite"), "white getter");
    report.Check(builtintex::GetHaloTexture() == FindGenerated("OrvikHalo"), "halo getter");
    report.Check(builtintex::GetAttenuationTexture() == FindGenerated("OrvikAttenuation"), "attenuation getter");
    report.Check(builtintex::GetDitherMaskTexture2D() == FindGenerated("OrvikDitherMask2D"), "2D mask getter");
    // Without 3D textures the getter must give null, so its callers have to be ready for that.
    report.Check((builtintex::GetDitherMaskTexture3D() != nullptr) == full, "3D mask getter");
    report.Check(builtintex::GetBlackTextureID() == builtintex::GetBlackTexture()->GetTextureID(), "black ID");
    report.Check(builtintex::GetBlackCubeTextureID() == builtintex::GetBlackCube()->GetTextureID(), "black cube ID");
    const TextureID default2D = FindGenerated("OrvikDefault2D")->GetTextureID();
    report.Check(builtintex::GetDefaultTexture(kTexDim2D) == default2D, "default 2D");
    report.Check(builtintex::GetDefaultTexture(kTexDimAny) == default2D, "default any = default 2D");
    report.Check(builtintex::GetDefaultTexture(kTexDimCUBE) == FindGenerated("OrvikDefaultCube")->GetTextureID(), "default cube");
    report.Check(!builtintex::GetDefaultTexture(kTexDimNone).IsValid() && !builtintex::GetDefaultTexture(kTexDimUnknown).IsValid(),
                 "defaults 0 and 1 are none");
    report.Check(builtintex::GetDefaultTexture(kTexDim3D).IsValid() == full, "default 3D exists only with 3D textures");
    report.Check((FindGenerated("OrvikDefault3D") != nullptr) == full, "default 3D object");
    // Shader slots left empty must resolve to the same textures as the defaults above, not to a
    // set of their own.
    report.Check(Kromel::GetDefaultTextureForDimension(kTexDimCUBE) == builtintex::GetDefaultTexture(kTexDimCUBE), "empty cube slot");
    report.Check(Kromel::GetDefaultTextureForDimension(kTexDimAny) == default2D, "empty slot of any dimension");

    // Slots.
    report.Check(SlotTexture("white") == builtintex::GetWhiteTexture()->GetTextureID(), "slot white");
    report.Check(SlotTexture("bump") == FindGenerated("OrvikNormalMap")->GetTextureID(), "slot bump");
    report.Check(SlotTexture("greyscaleRamp") == FindGenerated("OrvikGrayscaleRamp")->GetTextureID(), "slot greyscaleRamp");
    report.Check(SlotTexture("blackCube") == builtintex::GetBlackCubeTextureID(), "slot blackCube");
    report.Check(SlotTexture("orvik_SpecCube0") == builtintex::GetBlackCubeTextureID(), "slot orvik_SpecCube0");
    report.Check(SlotTexture("orvik_DynamicNormal") == builtintex::GetBlackTextureID(), "slot orvik_DynamicNormal");
    report.Check(SlotTexture("_DitherMaskLOD2D") == builtintex::GetDitherMaskTexture2D()->GetTextureID(), "slot _DitherMaskLOD2D");
    // Its neighbour orvik_SpecCube0 gets the black cube, but this slot must stay unbound.
    report.Check(!SlotTexture("orvik_SpecCube1").IsValid(), "orvik_SpecCube1 is left alone");
    if (full)
        report.Check(SlotTexture("_DitherMaskLOD") == builtintex::GetDitherMaskTexture3D()->GetTextureID(), "slot _DitherMaskLOD");
    else
        report.Check(!SlotTexture("_DitherMaskLOD").IsValid(), "slot _DitherMaskLOD bound without 3D textures");
    const Vector4f rampTexel = BuiltinVector("grayscaleRamp_TexelSize");
    // The vector is 1/width, 1/height, width, height, here for 256 by 2. The sizes are powers of
    // two, so the reciprocals are exact and can be compared for equality.
    report.Check(rampTexel == Vector4f(1.0f / 256, 0.5f, 256, 2), "grayscaleRamp_TexelSize");
    report.Check(BuiltinVector("orvik_NHxRoughness_TexelSize") == Vector4f(1.0f / 256, 1.0f / 64, 256, 64), "orvik_NHxRoughness_TexelSize");

    // A second generation makes nothing and binds nothing.
    std::vector<Object*> before;
    Object::FindObjectsOfType(CLASS_Texture, &before, false);
    int white = -1;
    IsTexEnvBuiltinParam("white", &white);
    // Empties the slot by hand. Otherwise a second generation that bound the same texture again
    // would go unnoticed.
    GetGfxDevice().GetBuiltinParamValues().GetWritableTexEnvParam(white).InitFromTexture(nullptr, nullptr, -1, nullptr, -1);
    // Taken just before the second call, so that any upload made by it shows as a difference.
    const size_t uploads = scope.device.uploads.size();
    builtintex::GenerateBuiltinTextures();
    std::vector<Object*> after;
    Object::FindObjectsOfType(CLASS_Texture, &after, false);
    report.Equal(after.size(), before.size(), "textures after a second generation");
    report.Equal(scope.device.uploads.size(), uploads, "uploads of a second generation");
    report.Check(!SlotTexture("white").IsValid(), "a second generation bound the slots again");
    // Binding again is what the device's re-creation asks for.
    builtintex::ReinitBuiltinTextures();
    // Re-binding fills the slot emptied above with the existing texture, without a new generation.
    report.Check(SlotTexture("white") == builtintex::GetWhiteTexture()->GetTextureID(), "slot white after re-binding");

    const uint8_t* rotation = Texels("OrvikRandomRotation");
    // 16 by 16 texels of four bytes are 1024 bytes, or 2048 digits. The marker is written even
    // when checks failed, so the parent can always split the text there.
    return report.Text() + "rotation=" + (rotation != nullptr ? Hex(rotation, 1024) : std::string());
}

struct GeneratedChild
{
    std::string failures;
    std::string rotation;
};

GeneratedChild RunGeneration(bool full)
{
    const ChildResult child = RunInChild([full] { return GenerateAndCheck(full); });
    // An EXPECT lets the function go on after a crash in the child, so whatever report exists is
    // still returned.
    EXPECT_EQ(0, child.exitCode) << "signal " << child.signal;
    GeneratedChild result;
    const size_t at = child.report.find("rotation=");
    // If the marker is missing, at is npos and the whole report counts as failures. The rotation
    // then stays empty, which the callers' length checks catch.
    result.failures = child.report.substr(0, at);
    if (at != std::string::npos)
        result.rotation = child.report.substr(at + 9);
    return result;
}
} // namespace

TEST(BuiltinTextures, GeneratedOnceWithTheirBytesFormatsAndSlots)
{
    const GeneratedChild full = RunGeneration(true);
    EXPECT_EQ("", full.failures);
    // The 1024 bytes as hexadecimal digits; a child that ended early would give fewer.
    EXPECT_EQ(2048u, full.rotation.size());
}

TEST(BuiltinTextures, WithoutSixteenBitAlphaOr3DTexturesAndTheSameRotationInEveryProcess)
{
    const GeneratedChild reduced = RunGeneration(false);
    EXPECT_EQ("", reduced.failures);
    const GeneratedChild full = RunGeneration(true);
    // Without this check two empty strings would pass as equal rotations.
    EXPECT_EQ(2048u, reduced.rotation.size());
    // The two strings come from separate processes with different capabilities, so the pattern may
    // depend neither on the run nor on the device.
    EXPECT_EQ(full.rotation, reduced.rotation);
}

TEST(BuiltinTextures, CubeDirectionsPointAtTexelCorners)
{
    // This case does not call GenerateBuiltinTextures, so it needs no child process of its own.
    TextureDeviceScope scope;
    Cubemap* cube = NewTexture<Cubemap>("Directions");
    ASSERT_TRUE(cube->InitTexture(4, 4, kTexFormatRGBA32));
    // Each texel stores its direction as bytes (d + 1) * 100.
    GenerateCubeTexture(cube,
                        [](uint8_t* texel, const Vector3f& d)
                        {
                            // Components from -1 to 1 become 0 to 200, which fits a byte; adding
                            // 0.5 turns the truncating cast into rounding.
                            texel[0] = static_cast<uint8_t>((d.x + 1.0f) * 100.0f + 0.5f);
                            texel[1] = static_cast<uint8_t>((d.y + 1.0f) * 100.0f + 0.5f);
                            texel[2] = static_cast<uint8_t>((d.z + 1.0f) * 100.0f + 0.5f);
                            texel[3] = 0;
                        });
    // Texel (x, y) = (1, 3) of a 4-texel face: u = -0.5, v = 0.5.
    const float u = -0.5f, v = 0.5f;
    // u = 2 * 1 / 4 - 1 and v = 2 * 3 / 4 - 1 give the texel's corner; its centre would be -0.25
    // and 0.75. The directions are not normalized: the main axis stays at 1 or -1, so face 0
    // expects (1, -0.5, 0.5), stored as 200, 50, 150.
    const float expected[6][3] = {{1, -v, -u}, {-1, -v, u}, {u, 1, v}, {u, -1, -v}, {u, -v, 1}, {-u, -v, -1}};
    for (int face = 0; face < 6; ++face)
    {
        // Row 3, column 1 of a 4-texel face is texel 13, at byte 52.
        const uint8_t* texel = cube->GetRawImageData(face) + (3 * 4 + 1) * 4;
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_EQ(static_cast<int>((expected[face][axis] + 1.0f) * 100.0f + 0.5f), texel[axis]) << face << " " << axis;
    }
    DestroySingleObject(cube);
}
