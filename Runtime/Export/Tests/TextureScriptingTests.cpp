// Textures and render textures from scripts in the real runtime, on the GL
// device: the probes of TextureProbes.cs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/SparseTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Export/Tests/ScriptingTestFixtures.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"

namespace
{
// Runs managed probe methods of TextureProbes by name and compares the single string each returns
// with an exact text, so one comparison covers values, exception types and messages. Probe and
// ProbeBytes make the call and copy the answer into native memory; CountObjects watches the native
// side instead. Tests that expect log lines put a LogCapture up before the probe runs, because
// they count what is logged during it. The image test takes a longer path: encoded bytes from
// ProbeBytes go through DecodeWithConvert and are compared channel by channel. A few tests also
// write process-wide settings of the engine.
class TextureScripting : public ScriptingGLTest
{
protected:
    void SetUp() override
    {
        // A skip in the base set-up returns only from the base's function, so the state has to be
        // asked for before the render buffer manager is touched.
        ScriptingGLTest::SetUp();
        if (!IsSkipped())
            RenderBufferManager::InitRenderBufferManager();
    }
    // The ints become the probe's parameters in the order given.
    static std::string Probe(const char* method, std::vector<int> ints = {})
    {
        ScriptingInvocation probe("Assembly-CSharp.dll", "", "TextureProbes", method);
        for (int value : ints)
            probe.Arguments().AddInt(value);
        // The cast is unchecked: a method named here has to return a string.
        return MonoStringToCpp(reinterpret_cast<MonoString*>(probe.InvokeChecked()));
    }
    static std::vector<uint8_t> ProbeBytes(const char* method, int argument)
    {
        ScriptingInvocation probe("Assembly-CSharp.dll", "", "TextureProbes", method);
        probe.Arguments().AddInt(argument);
        MonoArray* array = reinterpret_cast<MonoArray*>(probe.InvokeChecked());
        // A null array becomes an empty vector, which a caller notices by its size.
        if (array == nullptr)
            return {};
        // The element size is 1, so the pointer runs over plain bytes; they are copied out and the
        // result no longer depends on the managed array.
        const uint8_t* data = static_cast<const uint8_t*>(scripting_array_element_ptr(array, 0, 1));
        return std::vector<uint8_t>(data, data + scripting_array_length(array));
    }
    // Counts objects whose class ID is exactly classID; anything else the search returns, such as
    // a derived class, adds 0.
    static int CountObjects(int classID)
    {
        dynamic_array<Object*> objects(kMemDynamicArray);
        Object::FindObjectsOfType(classID, &objects, false);
        int exact = 0;
        for (Object* object : objects)
            exact += object->GetClassID() == classID ? 1 : 0;
        return exact;
    }
};

// The image's pixels as ImageMagick decodes them, RGBA rows from the top;
// empty when it cannot.
std::vector<uint8_t> DecodeWithConvert(const std::vector<uint8_t>& file, const char* extension)
{
    // Input and output share a temporary folder, and the input's extension tells convert which
    // format to decode.
    const std::string folder = MakeTempFolder(GetTestHome(), "convert");
    const std::string in = folder + "/image." + extension, out = folder + "/image.rgba";
    WriteFileContent(in, std::string(file.begin(), file.end()));
    // The quotes keep a path with spaces in one piece, and the depth of 8 gives one byte per
    // channel, four per pixel. Any exit status but 0 ends in the empty result.
    if (std::system(("convert '" + in + "' -depth 8 'rgba:" + out + "'").c_str()) != 0)
        return {};
    const std::string bytes = ReadFileContent(out);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The common tail of the message; the tests put the texture's quoted name in front of it.
const char* const kReadable = "is not readable, the texture memory can not be accessed from scripts. You can make the texture readable in "
                              "the Texture Import Settings.";
} // namespace

TEST_F(TextureScripting, EveryPixelAccessorOfAnUnreadableTextureRaisesNamingIt)
{
    // One probe makes all the calls and labels each outcome "call=result", so the checks below
    // search for substrings and do not depend on the order.
    const std::string lines = Probe("UnreadableAccessorsRaise");
    // These are the labels written by the probe. The "=" added in the search keeps "SetPixels"
    // from matching "SetPixels32=", and the closing quote after 'locked' keeps the cube's
    // 'lockedcube' lines from answering for the 2D ones.
    const char* const texture2D[] = {"SetPixel",         "GetPixel",   "GetPixelBilinear", "SetPixels",          "SetPixels32",
                                     "SetPixels32Block", "GetPixels",  "GetPixels32",      "LoadRawTextureData", "Apply",
                                     "ResizeWH",         "ReadPixels", "EncodeToPNG",      "EncodeToJPG"};
    for (const char* call : texture2D)
        EXPECT_NE(std::string::npos, lines.find(std::string(call) + "=OrvikException:Texture 'locked' " + kReadable)) << call << "\n"
                                                                                                                      << lines;
    for (const char* call : {"CubeSetPixel", "CubeGetPixel", "CubeGetPixels", "CubeSetPixels", "CubeApply"})
        EXPECT_NE(std::string::npos, lines.find(std::string(call) + "=OrvikException:Texture 'lockedcube' " + kReadable)) << call;
    // Compressing, resizing with a format and loading an image ignore it (the
    // resize itself is the texture's to refuse without pixels).
    EXPECT_NE(std::string::npos, lines.find("Compress=none")) << lines;
    // The search stops at the comma: that nothing was raised is checked, the resize's own result
    // after it is not.
    EXPECT_NE(std::string::npos, lines.find("ResizeFormat=none,")) << lines;
    EXPECT_NE(std::string::npos, lines.find("LoadImage=none,4x4")) << lines;
}

TEST_F(TextureScripting, VolumeTexturesHaveNoReadableRule)
{
    EXPECT_EQ("2 4 16 5", Probe("VolumeAndSparseMembersWork"));
}

TEST_F(TextureScripting, SparseTexturesWorkWhereTheDeviceHasThem)
{
    LogCapture log;
    const std::string result = Probe("SparseMembersWork");
    // Either kind of device has a definite answer to give, so the test checks something on both.
    if (gGraphicsCaps.hasSparseTextures)
        EXPECT_EQ("True True none,none", result);
    else
        EXPECT_EQ("OrvikException:Failed to create sparse texture because of invalid parameters.", result);
}

TEST_F(TextureScripting, SetPixels32RefusesBadMipLevelsAndShortArraysWritingNothing)
{
    // Has to exist before the probe runs, or the messages counted below would be missed.
    LogCapture log;
    EXPECT_EQ("3 True 255 True", Probe("SetPixels32RefusesBadLevelsAndShortArrays"));
    EXPECT_EQ(2, log.Count("SetPixels32 failed: invalid miplevel, must be between 0 and 3")) << ::testing::PrintToString(log.Lines());
    // 15 is one short of the 4 x 4 = 16 pixels of the area, the smallest shortfall there is.
    EXPECT_EQ(1, log.Count("SetPixels32 failed: array of size 15 cannot contain 4x4 area"));
    EXPECT_EQ(1, log.Count("GetPixels32 failed: invalid miplevel, must be between 0 and 3"));
}

// The level alone has 2 x 2 = 4 pixels, yet the expected text starts with 16, the pixels of a
// whole block.
TEST_F(TextureScripting, Pixels32OfACompressedMipLevelCoverAWholeBlock)
{
    // 8 x 8 DXT1: level 2 is 2 x 2, read as one 4 x 4 block.
    EXPECT_EQ("16 64", Probe("Pixels32OfACompressedLevelCoverABlock"));
}

TEST_F(TextureScripting, GetPixelsRefusesNegativeAndOversizedBlocksBeforeAllocating)
{
    EXPECT_EQ("ArgumentException ArgumentException ArgumentException ArgumentException none/4 none/0",
              Probe("GetPixelsRefusesSizesBeforeAllocating"));
}

// 524288 is 1024 * 512, the full pixel count. Looking at the last pixel as well shows that the end
// of the data arrived, not only an array of the right length.
TEST_F(TextureScripting, LargeReadsComeBackWhole)
{
    // Pixel 1023 + 1024 * 511 = 524287 has g = (524287 >> 8) & 255 = 255.
    EXPECT_EQ("0 524288 255", Probe("LargeReadsComeBackWhole"));
}

TEST_F(TextureScripting, JpegQualityIsClampedToZeroAndHundred)
{
    EXPECT_EQ("True True False", Probe("JpegQualityIsClamped"));
}

TEST_F(TextureScripting, RawDataShorterThanThePixelsRaisesAndLongerIsCutToSize)
{
    // The short array changes nothing (pixel 0 keeps g = 5); the long one
    // fills the 64 bytes from its start.
    EXPECT_EQ("OrvikException:LoadRawTextureData: not enough data provided (will result in overread).|5|none 1,64",
              Probe("RawDataMustCoverThePixels"));
}

TEST_F(TextureScripting, ATextureWithoutPixelDataReportsFormatFive)
{
    EXPECT_EQ("4 5", Probe("FormatWithoutPixelDataIsFive"));
}

TEST_F(TextureScripting, PackingLogsEachUnreadableTextureAndGivesARectangleForEveryInput)
{
    LogCapture log;
    EXPECT_EQ("3 True True True", Probe("PackingSkipsTheUnreadable"));
    // The count is exact, so a message repeated for the same texture fails just as a missing one
    // does.
    EXPECT_EQ(1, log.Count("Texture atlas needs textures to have Readable flag set!"));
}

TEST_F(TextureScripting, ReadPixelsAfterAnUnauthorisedDownloadRaisesTheSecurityException)
{
    // The flag is static and outlives the test, so it is off for one call only and back on before
    // the result is compared.
    Texture2D::s_ScreenReadAllowed = false;
    const std::string result = Probe("ReadPixelsNeedsScreenReadPermission");
    Texture2D::s_ScreenReadAllowed = true;
    EXPECT_EQ("SecurityException:Reading from the screen is not allowed when you have used a downloaded texture without proper "
              "crossdomain.xml authorization",
              result);
    // The same probe with the flag on raises nothing, which shows that the flag alone made the
    // difference.
    EXPECT_EQ("none", Probe("ReadPixelsNeedsScreenReadPermission"));
}

TEST_F(TextureScripting, AnisotropicLimitsOfMinusOneAreTheDefaults)
{
    // Moves both limits away from 9 and 16 first; otherwise the second call could do nothing and
    // still pass.
    Probe("AnisotropicLimits", {2, 8});
    EXPECT_EQ(2, gForceAnisoMinLevel);
    EXPECT_EQ(8, gAnisoMaxLevel);
    Probe("AnisotropicLimits", {-1, -1});
    EXPECT_EQ(9, gForceAnisoMinLevel);
    EXPECT_EQ(16, gAnisoMaxLevel);
}

TEST_F(TextureScripting, CreationFailuresRaiseAndLeaveNoHalfMadeObject)
{
    const int classes[] = {CLASS_Texture2D, CLASS_Cubemap, CLASS_Texture3D, CLASS_SparseTexture};
    std::vector<int> before;
    // Counts are taken per class before the probe, so objects that already exist do not disturb
    // the comparison afterwards.
    for (int classID : classes)
        before.push_back(CountObjects(classID));
    LogCapture log;
    const std::string failed = "OrvikException:Failed to create texture because of invalid parameters.";
    EXPECT_EQ(failed + "\n" + failed + "\n" + failed + "\nOrvikException:Failed to create sparse texture because of invalid parameters.",
              Probe("CreationFailuresRaise"));
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(before[i], CountObjects(classes[i])) << "class " << classes[i];
}

TEST_F(TextureScripting, DepthBitsMapToTheThreeDepthFormats)
{
    // Each pair is requested>stored: 8 rises to 16, 32 falls to 24, and 0 and the negative -3 both
    // give no depth.
    EXPECT_EQ("8>16 16>16 24>24 32>24 0>0 -3>0", Probe("DepthBitsMapToFormats"));
}

TEST_F(TextureScripting, PowerOfTwoCountsZeroAndItsSetterDoesNothingEvenWhenDestroyed)
{
    // 0 x 256 and 300 x 256; the cube turned 2D by isVolume = false; a
    // volume; the setter on a destroyed texture raises nothing.
    EXPECT_EQ("True False False True False,False True False none", Probe("PowerOfTwoAndDimension"));
}

TEST_F(TextureScripting, BuffersCreateTheTextureAndADestroyedOneGivesNone)
{
    EXPECT_EQ("False True True True True True | none 0 True | none 0,0 none", Probe("BuffersOfLiveAndDestroyedTextures"));
}

TEST_F(TextureScripting, ActiveNullSelectsTheScreenAndThePoolRefusesThreeSamples)
{
    EXPECT_EQ("True True True True,24,2 none", Probe("ActiveTargetAndPool"));
}

TEST_F(TextureScripting, SettersOfACreatedTextureAreRefusedUntilItIsReleased)
{
    LogCapture log;
    EXPECT_EQ("2,True 16,0 False 64", Probe("SettersOfACreatedTextureKeepTheirValues"));
    // A lower bound: at least one refusal must be logged, while the number of messages is left
    // open.
    EXPECT_GE(log.Count("Can't resize already created RenderTexture"), 1);
}

TEST_F(TextureScripting, EncodedPngAndJpegDecodeThroughImageMagickToTheScriptsPixels)
{
    struct Case
    {
        // Passed to the probe as its argument; -1 is the value paired with PNG, 100 the one paired
        // with JPEG.
        int quality;
        const char* extension;
        // The largest difference allowed in a channel, in steps of 0 to 255.
        int tolerance;
    };
    // PNG is exact; JPEG at its best quality stays within a few levels
    // (chroma is subsampled, so the gradient blurs a little).
    for (const Case& c : {Case{-1, "png", 0}, Case{100, "jpg", 6}})
    {
        const std::vector<uint8_t> decoded = DecodeWithConvert(ProbeBytes("EncodedGradient", c.quality), c.extension);
        // A failed decode gives an empty vector, so the test must stop here before the loops index
        // into it.
        ASSERT_EQ(8u * 8u * 4u, decoded.size()) << c.extension;
        // The maximum over all pixels and channels, so one wrong channel anywhere fails the case.
        int worst = 0;
        for (int row = 0; row < 8; ++row)
        {
            const int y = 7 - row; // files run from the top, textures from the bottom
            for (int x = 0; x < 8; ++x)
            {
                // Four bytes per pixel: row 2, x 3 is pixel 19 and starts at byte 76.
                const uint8_t* p = &decoded[size_t(row * 8 + x) * 4];
                // Red grows with x and green with y, so a mirrored or flipped image shows. In row
                // 0, y is 7 and green is 146; upside down it would be 90, far outside either
                // tolerance.
                const int expected[4] = {40 + x * 8, 90 + y * 8, 128, 255};
                for (int k = 0; k < 4; ++k)
                    worst = std::max(worst, std::abs(int(p[k]) - expected[k]));
            }
        }
        EXPECT_LE(worst, c.tolerance) << c.extension;
    }
}
