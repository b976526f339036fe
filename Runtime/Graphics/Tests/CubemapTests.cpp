// Cubemaps: creation checks, uploads as one cube with their flags and the
// clamp wrap mode, refused uploads of data that does not hold six square
// faces, face-by-face mip rebuilding, the source-texture list and the
// colour conversions; on the GL device a six-colour cube sampled along the
// axes and diagonals against a PNG golden.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/CubemapFiltering.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Testing/LogCapture.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// Notes the arguments of each cube upload and then hands the call on, so whatever the base
// recorder keeps for an upload is still kept. Tests read cubeUploads by index, in call order.
class CubeRecordingDevice : public TextureRecordingDevice
{
public:
    struct CubeUpload
    {
        TextureID id;
        int srcSize, faceSize, size, format, mipCount;
        uint32_t flags;
    };
    void UploadTextureCube(TextureID texture, const uint8_t* srcData, int srcSize, int faceDataSize, int size, TextureFormat format,
                           int mipCount, uint32_t uploadFlags, TextureColorSpace colorSpace) override
    {
        cubeUploads.push_back(CubeUpload{texture, srcSize, faceDataSize, size, format, mipCount, uploadFlags});
        TextureRecordingDevice::UploadTextureCube(texture, srcData, srcSize, faceDataSize, size, format, mipCount, uploadFlags, colorSpace);
    }
    std::vector<CubeUpload> cubeUploads;
};

// Puts the recording device in place for one test. The destructor body runs before the members go,
// so the textures in made are destroyed while device still exists. keep is declared first, so it
// is built before the constructor swaps the devices and is the last member to be destroyed.
struct CubeScope
{
    CubeScope()
    {
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
    }
    ~CubeScope()
    {
        for (Object* object : made)
            DestroySingleObject(object);
        // Restores the copy of the caps taken at construction, so a change made to the global
        // during one test does not leak into the next.
        gGraphicsCaps = savedCaps;
    }
    // The scope owns the returned cube: the reference is good until the scope ends, and a test
    // must not destroy it itself.
    Cubemap& Make()
    {
        Cubemap* cube = NewTexture<Cubemap>("Cube");
        made.push_back(cube);
        return *cube;
    }
    KeepGfxDevices keep;
    GraphicsCaps savedCaps = gGraphicsCaps;
    CubeRecordingDevice device;
    std::vector<Object*> made;
};

// Each pair of neighbours in the list is complementary (red and cyan, green and magenta, blue and
// yellow). Each channel is 255 in exactly three of the six colours, so the average of the six
// faces is 127.5 in red, green and blue; FixupEdgesOnLevels relies on that.
const ColorRGBA32 kFaceColors[6] = {ColorRGBA32(255, 0, 0, 255),   ColorRGBA32(0, 255, 255, 255), ColorRGBA32(0, 255, 0, 255),
                                    ColorRGBA32(255, 0, 255, 255), ColorRGBA32(0, 0, 255, 255),   ColorRGBA32(255, 255, 0, 255)};

// Writes one flat colour per face into level 0 only; lower levels keep what they had until
// RebuildMipMap or Convolve runs. The size must be the cube's own width, and the format four bytes
// per texel in r, g, b, a order. A failed ASSERT here leaves this helper, not the calling test.
void FillFaces(Cubemap& cube, int size)
{
    for (int face = 0; face < 6; ++face)
    {
        ImageReference image;
        ASSERT_TRUE(cube.GetWriteImageReference(&image, face, 0));
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                // Rows are stepped by the image's own row size rather than by size * 4, so padded
                // rows would also be filled correctly.
                uint8_t* texel = image.GetImageData() + y * image.GetRowBytes() + x * 4;
                texel[0] = kFaceColors[face].r;
                texel[1] = kFaceColors[face].g;
                texel[2] = kFaceColors[face].b;
                texel[3] = kFaceColors[face].a;
            }
    }
}
} // namespace

TEST(Cubemap, InitChecksSizesAndAlwaysMakesSixFaces)
{
    CubeScope scope;
    Cubemap& cube = scope.Make();
    {
        // The second and third sizes are counted under the power-of-two message and only 64 x 32
        // under the square one. 48 x 32 breaks both rules but is reported once, which pins the
        // order of the two checks.
        LogCapture log;
        EXPECT_FALSE(cube.InitTexture(64, 32, kTexFormatRGBA32));
        EXPECT_FALSE(cube.InitTexture(48, 48, kTexFormatRGBA32));
        EXPECT_FALSE(cube.InitTexture(48, 32, kTexFormatRGBA32));
        EXPECT_EQ(1, log.Count("Cubemap faces must be square"));
        EXPECT_EQ(2, log.Count("Texture has non-power of two size"));
    }
    // The same object is used after three refusals, so a failed InitTexture must leave it fit for
    // a later one. A width of 64 gives the levels 64, 32, 16, 8, 4, 2 and 1, hence seven.
    ASSERT_TRUE(cube.InitTexture(64, 64, kTexFormatRGBA32, Texture2D::kMipmapMask, 1, 0));
    EXPECT_EQ(6, cube.GetImageCount());
    EXPECT_EQ(kTexDimCUBE, cube.GetDimension());
    EXPECT_EQ(7, cube.CountMipmaps());
}

TEST(Cubemap, UploadFlagsClampAndRefusedData)
{
    CubeScope scope;
    Cubemap& cube = scope.Make();
    ASSERT_TRUE(cube.InitTexture(16, 16, kTexFormatRGBA32, Texture2D::kMipmapMask));
    // The wrap mode is put back to 0 before the second upload too, which shows that the clamp is
    // applied on every such upload and not just on the first.
    cube.GetSettings().m_WrapMode = 0;
    cube.UploadTexture(false);
    EXPECT_EQ(1, cube.GetSettings().m_WrapMode);
    cube.GetSettings().m_WrapMode = 0;
    cube.UploadTexture(false);
    EXPECT_EQ(1, cube.GetSettings().m_WrapMode);
    cube.UploadTexture(true);
    ASSERT_EQ(3u, scope.device.cubeUploads.size());
    // The argument alone does not decide the flags: the first upload passes false and still
    // carries 3, the second passes false and carries 1, and the third passes true and carries 3
    // again.
    EXPECT_EQ(3u, scope.device.cubeUploads[0].flags);
    EXPECT_EQ(1u, scope.device.cubeUploads[1].flags);
    EXPECT_EQ(3u, scope.device.cubeUploads[2].flags);
    const int faceSize = static_cast<int>(cube.GetTextureData()->GetImageSize());
    // The source size covers the six faces together while faceSize is the step from one face to
    // the next, so the device can find face n at n * faceSize. The five levels are 16, 8, 4, 2 and
    // 1.
    EXPECT_EQ(6 * faceSize, scope.device.cubeUploads[0].srcSize);
    EXPECT_EQ(faceSize, scope.device.cubeUploads[0].faceSize);
    EXPECT_EQ(16, scope.device.cubeUploads[0].size);
    EXPECT_EQ(5, scope.device.cubeUploads[0].mipCount);
    EXPECT_EQ(cube.GetTextureID(), scope.device.cubeUploads[0].id);

    // Data of a single 2D image (loaded as a plain texture's) is refused.
    Cubemap& flat = scope.Make();
    // The qualified call goes past Cubemap's own InitTexture and makes a single image. The data is
    // square, so it is the image count of 1 that fails the condition quoted in the log.
    flat.Texture2D::InitTexture(16, 16, kTexFormatRGBA32, 0, 1);
    LogCapture log;
    flat.UploadTexture(true);
    EXPECT_EQ(1, log.Count("GetGLWidth() != GetGLHeight() || GetImageCount() != 6"));
    // The count is still that of the first cube's three uploads, so the refused data did not reach
    // the device.
    EXPECT_EQ(3u, scope.device.cubeUploads.size());
}

TEST(Cubemap, MipRebuildIsPerFace)
{
    CubeScope scope;
    Cubemap& cube = scope.Make();
    ASSERT_TRUE(cube.InitTexture(4, 4, kTexFormatRGBA32, Texture2D::kMipmapMask));
    FillFaces(cube, 4);
    cube.RebuildMipMap();
    for (int face = 0; face < 6; ++face)
    {
        ImageReference smallest;
        // Level 2 of a 4 x 4 face is its single 1 x 1 texel. A flat face must average to exactly
        // its own colour, so any texel taken from another face would show as a difference here.
        ASSERT_TRUE(cube.GetWriteImageReference(&smallest, face, 2));
        EXPECT_EQ(kFaceColors[face].r, smallest.GetImageData()[0]) << face;
        EXPECT_EQ(kFaceColors[face].g, smallest.GetImageData()[1]) << face;
        EXPECT_EQ(kFaceColors[face].b, smallest.GetImageData()[2]) << face;
    }
}

TEST(Cubemap, SourceTexturesAreCheckedAndStored)
{
    CubeScope scope;
    Cubemap& cube = scope.Make();
    Texture2D* source = NewTexture<Texture2D>("Source");
    scope.made.push_back(source);
    cube.SetSourceTexture(kCubeFaceNZ, PPtr<Texture2D>(source));
    EXPECT_EQ(source->GetInstanceID(), cube.GetSourceTexture(kCubeFaceNZ).GetInstanceID());
    LogCapture log;
    // One call goes past each end of the range, a store at 6 and a read at -1. Each logs once,
    // giving the count of 2, and the read answers with a null reference, whose instance ID is 0.
    cube.SetSourceTexture(static_cast<CubemapFace>(6), PPtr<Texture2D>(source));
    EXPECT_EQ(0, cube.GetSourceTexture(static_cast<CubemapFace>(-1)).GetInstanceID());
    EXPECT_EQ(2, log.Count("is out of range (0-5)"));

    // The list round-trips through the stored form.
    cube.InitTexture(4, 4, kTexFormatRGBA32);
    dynamic_array<UInt8> bytes = WriteToBytes(cube);
    Cubemap& loaded = scope.Make();
    // The loaded cube was never initialised, so its six images, its dimension and its source list
    // can only come from the bytes.
    ReadFromBytes(loaded, bytes);
    EXPECT_EQ(6u, loaded.GetSourceTextures().size());
    EXPECT_EQ(source->GetInstanceID(), loaded.GetSourceTexture(kCubeFaceNZ).GetInstanceID());
    EXPECT_EQ(6, loaded.GetImageCount());
    EXPECT_EQ(kTexDimCUBE, loaded.GetDimension());
}

TEST(Cubemap, ColourConversionsRoundTripAndMatchTheCurves)
{
    // Texel i holds the value i in all four channels, so each of the 256 byte values goes through
    // every channel in each colour space. The 16 x 16 images wrap the vectors' memory with rows of
    // 64 bytes, which is how the result lands in back. One step of rounding is allowed.
    for (int space : {0, 1, 2})
    {
        std::vector<uint8_t> bytes(256 * 4), back(256 * 4);
        for (int i = 0; i < 256; ++i)
            for (int c = 0; c < 4; ++c)
                bytes[i * 4 + c] = static_cast<uint8_t>(i);
        ImageReference image(16, 16, 64, kTexFormatRGBA32, bytes.data());
        std::vector<float> linear(256 * 4);
        ASSERT_TRUE(ConvertImageToFloatArray(linear.data(), image, static_cast<TextureColorSpace>(space)));
        ImageReference out(16, 16, 64, kTexFormatRGBA32, back.data());
        ASSERT_TRUE(ConvertFloatArrayToImage(out, linear.data(), static_cast<TextureColorSpace>(space)));
        for (int i = 0; i < 256 * 4; ++i)
            EXPECT_NEAR(bytes[i], back[i], 1) << "space " << space << " byte " << i;
    }
    // The curves at a few points (double-precision oracle).
    EXPECT_NEAR(std::pow((0.5 + 0.055) / 1.055, 2.4), StoredToLinear(0.5f, kTexColorSpaceSRGB), 1e-6);
    // 0.02 lies below the sRGB curve's 0.04045 threshold, so this point tests the straight
    // segment, where the one above it tests the power segment.
    EXPECT_NEAR(0.02 / 12.92, StoredToLinear(0.02f, kTexColorSpaceSRGB), 1e-7);
    // This curve is made of straight lines. From 0.25 to 0.3 the result climbs from 0.0625 to
    // 0.0875, a slope of one half, so the point checks the inside of a segment and not only its
    // end.
    EXPECT_NEAR(0.0875, StoredToLinear(0.3f, kTexColorSpaceSRGBXenon), 1e-6);
    EXPECT_FLOAT_EQ(0.0625f, StoredToLinear(0.25f, kTexColorSpaceSRGBXenon));
    EXPECT_FLOAT_EQ(0.5f, StoredToLinear(0.75f, kTexColorSpaceSRGBXenon));
    // The inverse of the line above: 0.75 maps to 0.5 and 0.5 must map back to 0.75.
    EXPECT_FLOAT_EQ(0.75f, LinearToStored(0.5f, kTexColorSpaceSRGBXenon));
    std::vector<uint8_t> texel(4, 9);
    ImageReference tiny(1, 1, 4, kTexFormatRGBA32, texel.data());
    float values[4] = {};
    // 3 is one past the three colour spaces converted above; an unknown space must be refused with
    // false.
    EXPECT_FALSE(ConvertImageToFloatArray(values, tiny, static_cast<TextureColorSpace>(3)));
}

TEST(CubemapFiltering, MappingsAndSolidAngles)
{
    const float diagonal[3] = {1, 1, 1};
    // The results start at -1, which is no valid face or texel, so an output that is left
    // unwritten cannot pass by luck. The same is done for each texel below.
    int face = -1, u = -1, v = -1;
    VectToTexelCoord(diagonal, 8, face, u, v);
    EXPECT_EQ(0, face) << "ties go to x";
    // Every texel centre maps back onto itself, on every face.
    for (int f = 0; f < 6; ++f)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                float d[3];
                TexelCoordToVect(f, static_cast<float>(x), static_cast<float>(y), 8, d, kCubeFixupNone);
                int gf = -1, gu = -1, gv = -1;
                VectToTexelCoord(d, 8, gf, gu, gv);
                // The face must match exactly. On an 8-wide face the outermost centres lie at
                // 0.875 from the middle, short of the edge at 1, so no centre ties between two
                // faces.
                ASSERT_EQ(f, gf);
                // The nearest texel to a centre on an 8-wide face by floor((c + 1) * 7 / 2).
                EXPECT_NEAR(x, gu, 1);
                // One texel of slack is needed because the scale is 7 and not 8. Texel 4 has its
                // centre at c = 0.125, and 1.125 * 7 / 2 = 3.94 falls to texel 3.
                EXPECT_NEAR(y, gv, 1);
            }
    // The solid angles of a whole cube cover the sphere.
    double total = 0.0;
    // A sphere spans 4 pi, about 12.566. A gap or an overlap between faces, or one face weighed
    // differently from the rest, would move the sum of these 1536 texels.
    for (int f = 0; f < 6; ++f)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                total += TexelCoordSolidAngle(f, static_cast<float>(x), static_cast<float>(y), 16);
    EXPECT_NEAR(4.0 * 3.14159265358979, total, 1e-4);
    // The warp of a 1-texel face is the plain centre mapping.
    float plain[3], warped[3];
    TexelCoordToVect(3, 0, 0, 1, plain, kCubeFixupNone);
    TexelCoordToVect(3, 0, 0, 1, warped, kCubeFixupWarp);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(plain[i], warped[i]);
}

namespace
{
// Makes one-channel faces whose tens name the face and whose units follow the texel index, so a
// value taken from a wrong face or place is recognisable. The units stay below 7 and the faces'
// ranges do not overlap, but the pattern repeats: on a 4 x 4 face texels 0 and 7 hold the same
// value.
void MakeFaces(CImageSurface cube[6], int size)
{
    for (int f = 0; f < 6; ++f)
    {
        cube[f].Init(size, size, 1);
        for (int i = 0; i < size * size; ++i)
            cube[f].data[i] = static_cast<float>(f * 10 + i % 7);
    }
}
} // namespace

TEST(CubemapFiltering, SeamFixupCases)
{
    CImageSurface cube[6];
    MakeFaces(cube, 1);
    // With one texel per face every texel touches all its neighbours at once, so the whole cube
    // takes one value: (0 + 10 + 20 + 30 + 40 + 50) / 6 = 25.
    FixupCubeEdges(cube, kCubeFixupHermite, 1);
    for (int f = 0; f < 6; ++f)
        EXPECT_FLOAT_EQ(25.0f, cube[f].data[0]) << "the six faces' average";

    // Width 0 changes nothing; size 2 only averages the corners.
    MakeFaces(cube, 2);
    FixupCubeEdges(cube, kCubeFixupHermite, 0);
    EXPECT_FLOAT_EQ(1.0f, cube[0].data[1]);
    // The asked width of 4 is larger than the face, and the result must still be the plain corner
    // average. The call above changed nothing, so the expected value can be worked out from
    // MakeFaces' pattern.
    FixupCubeEdges(cube, kCubeFixupHermite, 4);
    // Corner 7 (+,+,+): face 0 upper-left, face 2 lower-right, face 4 upper-right.
    const float corner7 = (0.0f + (20.0f + 3.0f) + (40.0f + 1.0f)) / 3.0f;
    // The three texels that meet at the corner hold 0, 23 and 41, so each becomes 64 / 3, about
    // 21.33. Indices are row * 2 + column.
    EXPECT_FLOAT_EQ(corner7, cube[0].data[0]);
    EXPECT_FLOAT_EQ(corner7, cube[2].data[3]);
    EXPECT_FLOAT_EQ(corner7, cube[4].data[1]);

    // Width 1 on size 4: edge pairs become their mean, the inside is untouched.
    MakeFaces(cube, 4);
    // These are read before the call because the fixup works in place. Row 1 is used to stay clear
    // of the corners, where three faces meet instead of two. The edge texels hold 4 and 40, so
    // both should become 22.
    const float inside = cube[0].data[1 + 4];
    const float leftEdge = cube[0].data[4], neighbour = cube[4].data[4 + 3];
    FixupCubeEdges(cube, kCubeFixupHermite, 1);
    EXPECT_FLOAT_EQ(inside, cube[0].data[1 + 4]);
    EXPECT_FLOAT_EQ((leftEdge + neighbour) * 0.5f, cube[0].data[4]) << "face 0 left meets face 4 right in the same sense";
    EXPECT_FLOAT_EQ(cube[0].data[4], cube[4].data[4 + 3]);
}

namespace
{
// Double-precision brute force of one level: every source texel, exact acos
// and exp, no box and no table.
void BruteForceLevel(const CImageSurface source[6], int dstSize, double coneAngle, std::vector<std::vector<double>>& out)
{
    const int size = source[0].width;
    const double pi = 3.14159265358979323846;
    // The angle in degrees that one source texel spans at the middle of a face, about 3.58 for a
    // width of 16. It is the floor for the cone's half-angle, so a cone angle of 0 still has some
    // width, and 90 is the ceiling: an angle of 180 takes in half the sphere.
    const double texel = std::atan2(1.0, static_cast<double>(size)) * 180.0 / pi;
    const double half = std::min(90.0, std::max(texel, coneAngle / 2.0));
    // The cone's edge lies at three sigma, where the weight has dropped to exp(-4.5), about 0.011.
    // Cutting the Gaussian off there leaves only a small step.
    const double sigma = half * pi / 180.0 / 3.0;
    const double threshold = std::cos(half * pi / 180.0);
    // Four channels per texel are stored and read throughout, so the source surfaces must have
    // four channels as well.
    out.assign(6, std::vector<double>(static_cast<size_t>(dstSize) * dstSize * 4));
    // Every source texel's direction, found once for all the texels it is
    // weighed for.
    std::vector<float> directions(static_cast<size_t>(6) * size * size * 3);
    for (int sf = 0; sf < 6; ++sf)
        for (int sy = 0; sy < size; ++sy)
            for (int sx = 0; sx < size; ++sx)
                TexelCoordToVect(sf, static_cast<float>(sx), static_cast<float>(sy), size,
                                 &directions[((static_cast<size_t>(sf) * size + sy) * size + sx) * 3], kCubeFixupNone);
    for (int f = 0; f < 6; ++f)
        for (int y = 0; y < dstSize; ++y)
            for (int x = 0; x < dstSize; ++x)
            {
                float centre[3];
                TexelCoordToVect(f, static_cast<float>(x), static_cast<float>(y), dstSize, centre, kCubeFixupNone);
                double acc[4] = {}, sum = 0.0;
                for (int sf = 0; sf < 6; ++sf)
                    for (int sy = 0; sy < size; ++sy)
                        for (int sx = 0; sx < size; ++sx)
                        {
                            // The index must match the one used to fill the table: (face * size +
                            // row) * size + column, times three floats.
                            const float* d3 = &directions[((static_cast<size_t>(sf) * size + sy) * size + sx) * 3];
                            // Rounding can push the dot product of two unit vectors just above 1,
                            // for which acos returns NaN; one such texel would spoil the whole
                            // sum.
                            const double d =
                                std::min(1.0, double(d3[0]) * centre[0] + double(d3[1]) * centre[1] + double(d3[2]) * centre[2]);
                            if (d < threshold)
                                continue;
                            const double angle = std::acos(d);
                            // The solid angle makes up for texels near a face's corners covering
                            // less of the sphere than those in the middle. Without it the corners
                            // would count too heavily. The total is not 1, so the result is
                            // divided by sum.
                            const double w = TexelCoordSolidAngle(sf, static_cast<float>(sx), static_cast<float>(sy), size) *
                                             std::exp(-angle * angle / (2.0 * sigma * sigma));
                            const float* s = source[sf].data.data() + (static_cast<size_t>(sy) * size + sx) * 4;
                            for (int c = 0; c < 4; ++c)
                                acc[c] += s[c] * w;
                            sum += w;
                        }
                // No texel inside the cone: the texel the direction hits.
                int hf = 0, hu = 0, hv = 0;
                // The hit is looked up for each texel but used only when sum is 0, where dividing
                // would give no number.
                VectToTexelCoord(centre, size, hf, hu, hv);
                const float* hit = source[hf].data.data() + (static_cast<size_t>(hv) * size + hu) * 4;
                for (int c = 0; c < 4; ++c)
                    out[f][(static_cast<size_t>(y) * dstSize + x) * 4 + c] = sum > 0.0 ? acc[c] / sum : hit[c];
            }
}

// The largest difference of every level from the brute force of the level
// above it.
double LargestLevelError(CImageSurface source[6], int size, int mipCount, const float* angles)
{
    // The surfaces are laid out level by level, six faces each, so face f of a level is at level *
    // 6 + f. Level 0 has its place in the chain too.
    std::vector<CImageSurface> chain(static_cast<size_t>(mipCount) * 6);
    for (int level = 0; level < mipCount; ++level)
        for (int f = 0; f < 6; ++f)
            chain[level * 6 + f].Init(std::max(size >> level, 1), std::max(size >> level, 1), 4);
    CubemapgenOptions options;
    // All 16 entries are copied whatever mipCount is, so the caller must pass an array of at least
    // 16.
    for (int i = 0; i < 16; ++i)
        options.coneAngles[i] = angles[i];
    FilterCubeMapMipChain(source, chain.data(), mipCount, options);
    double largest = 0.0;
    for (int level = 1; level < mipCount; ++level)
    {
        std::vector<std::vector<double>> expected;
        // The reference starts from the level the filter itself produced above this one, not from
        // an earlier brute-force result. Each level is thus judged alone and errors do not add up
        // down the chain.
        BruteForceLevel(&chain[(level - 1) * 6], chain[level * 6].width, angles[level], expected);
        for (int f = 0; f < 6; ++f)
            for (size_t i = 0; i < expected[f].size(); ++i)
                largest = std::max(largest, std::fabs(expected[f][i] - chain[level * 6 + f].data[i]));
    }
    return largest;
}
} // namespace

// Both a smooth picture (colour from the direction) and six flat faces,
// filtered with widening cones and with none (the one-texel half-angle).
TEST(CubemapFiltering, MipChainMatchesTheBruteForceFilter)
{
    const int size = 16;
    CImageSurface smooth[6], flat[6];
    for (int f = 0; f < 6; ++f)
    {
        // Both pictures have four channels, as the chain and the brute force expect. The smooth
        // one stays within 0 to 1; in the flat one the bits of the face index choose the colour,
        // giving six different ones with hard steps at the seams.
        smooth[f].Init(size, size, 4);
        flat[f].Init(size, size, 4);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                float d[3];
                TexelCoordToVect(f, static_cast<float>(x), static_cast<float>(y), size, d, kCubeFixupNone);
                float* s = smooth[f].GetSurfaceTexelPtr(x, y);
                s[0] = 0.5f + 0.5f * d[0];
                s[1] = 0.5f + 0.5f * d[1] * d[1];
                s[2] = 0.5f + 0.5f * d[2];
                s[3] = 1.0f;
                float* t = flat[f].GetSurfaceTexelPtr(x, y);
                t[0] = (f & 1) ? 1.0f : 0.0f;
                t[1] = (f & 2) ? 1.0f : 0.0f;
                t[2] = (f & 4) ? 1.0f : 0.2f;
                t[3] = 1.0f;
            }
    }
    // The entries after the fifth are 0, and the first is not used by the reference, which starts
    // at level 1. The angle 30 there means a half-angle of 15 degrees, and 180 at level 4 one of
    // 90.
    const float widening[16] = {0, 30, 60, 120, 180};
    const float none[16] = {};
    // The job system has to be up before the filter runs. The checks are EXPECT and not ASSERT, so
    // a failed one still goes on to DestroyJobSystem.
    CreateJobSystem(3);
    EXPECT_LT(LargestLevelError(smooth, size, 5, widening), 0.01);
    EXPECT_LT(LargestLevelError(smooth, size, 5, none), 0.01);
    // The flat faces get a wider tolerance: their colours jump at the seams, so a small difference
    // in which texels count, or by how much, shows more than in the smooth picture.
    EXPECT_LT(LargestLevelError(flat, size, 5, widening), 0.05);
    EXPECT_LT(LargestLevelError(flat, size, 5, none), 0.05);
    DestroyJobSystem();
}

// The basis is orthonormal over the sphere (summed over the texels of a 32
// cube with their solid angles) and carries the Condon-Shortley sign.
TEST(CubemapFiltering, SphericalHarmonicsBasis)
{
    const int size = 32;
    // Entry (i, j) gathers the integral of basis i times basis j over the sphere, stored row by
    // row. For an orthonormal basis this is the identity matrix. The sum over texels only
    // approximates the integral, which is why the tolerance is as wide as 0.02.
    std::vector<double> gram(kSHCoefficientCount * kSHCoefficientCount, 0.0);
    double basis[kSHCoefficientCount];
    for (int f = 0; f < 6; ++f)
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                float d[3];
                TexelCoordToVect(f, static_cast<float>(x), static_cast<float>(y), size, d, kCubeFixupNone);
                const double w = TexelCoordSolidAngle(f, static_cast<float>(x), static_cast<float>(y), size);
                EvalSHBasis(d, basis);
                for (int i = 0; i < kSHCoefficientCount; ++i)
                    for (int j = 0; j < kSHCoefficientCount; ++j)
                        gram[i * kSHCoefficientCount + j] += basis[i] * basis[j] * w;
            }
    for (int i = 0; i < kSHCoefficientCount; ++i)
        for (int j = 0; j < kSHCoefficientCount; ++j)
            EXPECT_NEAR(i == j ? 1.0 : 0.0, gram[i * kSHCoefficientCount + j], 0.02) << i << " " << j;
    // Along an axis only one band-1 function is non-zero, with size sqrt(3 / (4 pi)), about
    // 0.4886. The checks below fix the order as y, z, x at indices 1, 2 and 3, with the minus sign
    // on x and y but not on z.
    const double band1 = std::sqrt(3.0 / (4.0 * M_PI));
    const float px[3] = {1, 0, 0}, py[3] = {0, 1, 0}, pz[3] = {0, 0, 1};
    EvalSHBasis(px, basis);
    EXPECT_NEAR(0.5 / std::sqrt(M_PI), basis[0], 1e-9);
    EXPECT_NEAR(-band1, basis[3], 1e-9);
    EvalSHBasis(py, basis);
    EXPECT_NEAR(-band1, basis[1], 1e-9);
    EvalSHBasis(pz, basis);
    EXPECT_NEAR(band1, basis[2], 1e-9);
}

// A picture that lies in one band comes back scaled by that band's factor:
// a constant by 1, x by 2/3, xy by 1/4, a band-3 harmonic by 0.
TEST(CubemapFiltering, SphericalHarmonicsFilterScalesEachBand)
{
    struct Case
    {
        const char* name;
        // The picture must lie in a single band, or no one factor would describe the result. The
        // lambdas capture nothing, which is what lets them convert to plain function pointers.
        float (*picture)(const float d[3]);
        float factor;
    };
    const Case cases[] = {
        {"constant", [](const float*) { return 0.7f; }, 1.0f},
        {"x", [](const float* d) { return d[0]; }, 2.0f / 3.0f},
        {"xy", [](const float* d) { return d[0] * d[1]; }, 0.25f},
        {"band 3", [](const float* d) { return d[2] * (5.0f * d[2] * d[2] - 3.0f); }, 0.0f},
    };
    const int size = 16, out = 8;
    for (const Case& c : cases)
    {
        CImageSurface source[6], destination[6];
        for (int f = 0; f < 6; ++f)
        {
            source[f].Init(size, size, 4);
            destination[f].Init(out, out, 3);
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                {
                    float d[3];
                    TexelCoordToVect(f, static_cast<float>(x), static_cast<float>(y), size, d, kCubeFixupNone);
                    float* t = source[f].GetSurfaceTexelPtr(x, y);
                    t[0] = c.picture(d);
                    // The second channel is a control: it is constant in every case, so it must
                    // come back as 1 even where the first channel is filtered down to 0. It would
                    // expose channels that get mixed.
                    t[1] = 1.0f;
                }
        }
        SHFilterCubeMap(source, destination, true, kCubeFixupNone);
        double largest = 0.0;
        for (int f = 0; f < 6; ++f)
            for (int y = 0; y < out; ++y)
                for (int x = 0; x < out; ++x)
                {
                    float d[3];
                    // The directions are found anew with the output's width, since texel (x, y) of
                    // an 8-wide face looks elsewhere than the same texel of the 16-wide source.
                    // For the x case a direction with d[0] = 0.9 is expected to give 0.6.
                    TexelCoordToVect(f, static_cast<float>(x), static_cast<float>(y), out, d, kCubeFixupNone);
                    const float* t = destination[f].GetSurfaceTexelPtr(x, y);
                    largest = std::max(largest, std::fabs(static_cast<double>(t[0]) - c.factor * c.picture(d)));
                    largest = std::max(largest, std::fabs(static_cast<double>(t[1]) - 1.0));
                }
        EXPECT_LT(largest, 0.01) << c.name;
    }
}

TEST(Cubemap, ConvolveWritesEveryLevel)
{
    CubeScope scope;
    Cubemap& cube = scope.Make();
    ASSERT_TRUE(cube.InitTexture(16, 16, kTexFormatRGBA32, Texture2D::kMipmapMask));
    FillFaces(cube, 16);
    std::vector<float> progress;
    // The callback is a plain function pointer that captures nothing, so the vector reaches it
    // through the user pointer. Levels 1 to 4 report once per face, and the final report must be
    // exactly 1.
    cube.Convolve(
        true, 0, 0, 5, 1.0f, 1.0f, [](float p, void* user) { static_cast<std::vector<float>*>(user)->push_back(p); }, &progress);
    ASSERT_EQ(24u, progress.size()) << "six faces of the four filtered levels";
    EXPECT_FLOAT_EQ(1.0f, progress.back());
    // Level 0 is kept; the last level (a half-angle of 90 degrees over the
    // level above) is far from any single face's colour.
    ImageReference top, last;
    ASSERT_TRUE(cube.GetWriteImageReference(&top, 0, 0));
    ASSERT_TRUE(cube.GetWriteImageReference(&last, 0, 4));
    EXPECT_EQ(255, top.GetImageData()[0]);
    EXPECT_EQ(0, top.GetImageData()[1]);
    // Face 0 starts as pure red, so green can only come from other faces. Both bounds are loose on
    // purpose: they prove that blending happened without fixing its exact result.
    EXPECT_GT(last.GetImageData()[1], 40);
    EXPECT_LT(last.GetImageData()[0], 230);
}

TEST(Cubemap, FixupEdgesOnLevels)
{
    CubeScope scope;
    Cubemap& cube = scope.Make();
    ASSERT_TRUE(cube.InitTexture(4, 4, kTexFormatRGBA32, Texture2D::kMipmapMask));
    FillFaces(cube, 4);
    cube.RebuildMipMap();
    // Width 0: nothing but the private copy.
    const std::vector<uint8_t> before(cube.GetRawImageData(0), cube.GetRawImageData(0) + cube.GetTextureData()->GetDataSize());
    cube.FixupEdges(0);
    // The pointer is fetched again after the call, because a private copy may have put the pixels
    // at another address.
    EXPECT_TRUE(std::equal(before.begin(), before.end(), cube.GetRawImageData(0)));
    cube.FixupEdges(1);
    // The 1 x 1 level of every face is the average of the six colours.
    for (int face = 0; face < 6; ++face)
    {
        ImageReference level;
        ASSERT_TRUE(cube.GetWriteImageReference(&level, face, 2));
        // Three of the six colours have 255 in each channel, so the average is 127.5. The
        // tolerance accepts it rounded either way.
        EXPECT_NEAR(128, level.GetImageData()[0], 1) << face;
        EXPECT_NEAR(128, level.GetImageData()[1], 1) << face;
        EXPECT_NEAR(128, level.GetImageData()[2], 1) << face;
    }
}

namespace
{
// The frame is 64 pixels wide for four cells a side, so each cell covers 16 x 16 pixels.
const int kCubeFrame = 64;
// One source serves both stages, told apart by the VERTEX and FRAGMENT defines. The position is
// used without a matrix, so vertices must already be in clip space, and the direction travels in
// the first texture coordinate.
const char* const kCubeProgram = "!!GLSL\n"
                                 "varying vec3 dir;\n"
                                 "#ifdef VERTEX\n"
                                 "void main() { gl_Position = gl_Vertex; dir = gl_MultiTexCoord0.xyz; }\n"
                                 "#endif\n"
                                 "#ifdef FRAGMENT\n"
                                 "uniform samplerCube _Cube;\n"
                                 "void main() { gl_FragColor = textureCube(_Cube, dir); }\n"
                                 "#endif\n";
} // namespace

// A 4 x 4 grid of cells, each a constant direction: the six axes, then
// eight diagonals, and two more directions.
TEST(CubemapGL, SixColourCubeSampledAlongAxesAndDiagonals)
{
    KeepGfxDevices keep;
    GfxDeviceGL& device = UseSharedTestGLDevice();
    Cubemap* cube = NewTexture<Cubemap>("SixColours");
    ASSERT_TRUE(cube->InitTexture(8, 8, kTexFormatRGBA32));
    FillFaces(*cube, 8);
    cube->SetFilterMode(0);
    cube->UploadTexture(true);

    // On the diagonals three faces tie, so the colour depends on how the implementation breaks the
    // tie; the golden image alone covers those cells. The explicit checks at the end keep to the
    // six axes, which are the first six entries and follow the order of kFaceColors.
    const float directions[16][3] = {{1, 0, 0},   {-1, 0, 0},   {0, 1, 0},       {0, -1, 0},     {0, 0, 1},   {0, 0, -1},
                                     {1, 1, 1},   {-1, 1, 1},   {1, -1, 1},      {1, 1, -1},     {-1, -1, 1}, {-1, 1, -1},
                                     {1, -1, -1}, {-1, -1, -1}, {0.2f, 1, 0.1f}, {1, 0.1f, 0.9f}};
    CreateGpuProgramOutput output;
    GpuProgram* program = CreateGpuProgram(kCubeProgram, output);
    ASSERT_NE(nullptr, program);
    GpuProgramParameters& params = *output.GetParams();
    Kromel::PropertySheet material;
    std::vector<uint8_t> values(params.GetValuesSize() + 16);
    bool missing = false;
    // The values must be prepared before ApplyGpuProgram, which takes them from the same buffer.
    // The material is left empty, so the cube is bound directly with SetTexture below.
    params.PrepareValues(&material, Kromel::GetSharedPassContext(), values.data(), values.data(), nullptr, &missing);

    BeginClipSpaceFrame(device, kCubeFrame);
    device.SetBlendState(device.CreateBlendState(GfxBlendState()), 0.0f);
    // The clear colour is a dark grey that matches no face colour, so a cell that was not drawn
    // stands out.
    device.Clear(kGfxClearAll, ColorRGBAf(0.1f, 0.1f, 0.1f, 1.0f), 1.0f, 0);
    program->ApplyGpuProgram(params, values.data());
    device.SetTexture(kShaderFragment, 0, 0, cube->GetTextureID(), kTexDimCUBE, 0.0f);
    std::vector<float> corners;
    std::vector<uint16_t> triangles;
    for (int cell = 0; cell < 16; ++cell)
    {
        // Cells run along x first and then up y, each half a clip-space unit wide. Cell 5 is
        // column 1, row 1 and starts at (-0.5, -0.5).
        const float x0 = -1.0f + 0.5f * (cell % 4), y0 = -1.0f + 0.5f * (cell / 4);
        const float* d = directions[cell];
        const uint16_t base = static_cast<uint16_t>(cell * 4);
        // The corners go round the cell: (0, 0), (1, 0), (1, 1), (0, 1). They share one direction,
        // so interpolation leaves it constant across the cell. The two triangles split the cell
        // along the diagonal from corner 0 to corner 2.
        for (int k = 0; k < 4; ++k)
            corners.insert(corners.end(), {x0 + ((k == 1 || k == 2) ? 0.5f : 0.0f), y0 + (k >= 2 ? 0.5f : 0.0f), 0, d[0], d[1], d[2]});
        triangles.insert(triangles.end(), {base, uint16_t(base + 1), uint16_t(base + 2), base, uint16_t(base + 2), uint16_t(base + 3)});
    }
    VertexBuffer* vertices = device.CreateVertexBuffer();
    // Buffer sizes are in bytes. 64 vertices of six floats make 1536 bytes here, and 96 indices of
    // two bytes make 192 below.
    device.UpdateVertexBuffer(vertices, kGfxBufferModeImmutable, kGfxBufferLabelDefault, corners.size() * 4, corners.data(), 0);
    IndexBuffer* indices = device.CreateIndexBuffer();
    device.UpdateIndexBuffer(indices, kGfxBufferModeImmutable, kGfxBufferLabelDefault, triangles.size() * 2, triangles.data(), 0);
    VertexChannelsInfo info;
    info[kShaderChannelVertex] = ChannelInfo{0, 0, kFormatFloat32, 3};
    // The direction follows the three position floats, so it starts at byte 12, and the stride of
    // 24 covers both. This layout must agree with the order in which the corners are inserted
    // above.
    info[kShaderChannelTexCoord0] = ChannelInfo{0, 12, kFormatFloat32, 3};
    VertexStreamSource stream;
    stream.buffer = vertices;
    stream.stride = 24;
    DrawBuffersRange range;
    range.indexCount = static_cast<uint32_t>(triangles.size());
    range.vertexCount = 64;
    device.DrawBuffers(indices, &stream, 1, &range, 1, device.GetVertexDeclaration(info), *output.GetChannelAssigns());
    std::vector<uint8_t> frame(kCubeFrame * kCubeFrame * 4);
    // The pixels are read back before EndFrame, while the drawn frame is still current.
    ASSERT_TRUE(device.CaptureScreenshot(0, 0, kCubeFrame, kCubeFrame, frame.data()));
    device.EndFrame();
    device.DeleteVertexBuffer(vertices);
    device.DeleteIndexBuffer(indices);
    ORVIK_DELETE(program, kMemGfxDevice);

    EXPECT_MATCHES_GOLDEN("Runtime/Graphics/Tests/Data/CubemapAxesGolden.png", frame.data(), kCubeFrame, kCubeFrame, 3, 0);
    // The axes give their faces' colours.
    for (int face = 0; face < 6; ++face)
    {
        // Takes the pixel in the middle of the face's cell, well away from its borders. Face 5 is
        // at column 1, row 1, so pixel (24, 24), which is byte (24 * 64 + 24) * 4 = 6240. The
        // first rows of the buffer hold the cells drawn at y = -1.
        const uint8_t* p = frame.data() + ((face / 4) * 16 + 8) * kCubeFrame * 4 + ((face % 4) * 16 + 8) * 4;
        EXPECT_EQ(kFaceColors[face].r, p[0]) << face;
        EXPECT_EQ(kFaceColors[face].g, p[1]) << face;
        EXPECT_EQ(kFaceColors[face].b, p[2]) << face;
    }
    // This test uses no CubeScope, so it has to destroy the cube itself.
    DestroySingleObject(cube);
}
