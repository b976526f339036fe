// One generation of a material: applying values (clamping, rounding,
// enumerations, what counts as modified), what is pushed and computed, image
// inputs in the layouts the kit asks for, and the pixels that reach the device.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Testing/SubstanceTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
using namespace substancefixture;

class GenerationTest : public ::testing::Test
{
protected:
    void SetUp() override { substanceKitTestReset(); }
    void TearDown() override { substanceKitTestReset(); }

    ProceduralMaterial& Packed(const packagewriter::Graph& graph, std::vector<uint32_t> outputs = {kSolidUID, kCheckerUID}, int format = 1)
    {
        SubstanceArchive& package = fixture.Package({graph});
        ProceduralMaterial& material = fixture.Material(package, graph, outputs, format);
        PackBatch({&material});
        EXPECT_NE(nullptr, material.GetSubstanceHandle());
        return material;
    }

    UploadDeviceScope devices;
    ScopedSubstanceSystem scope{false};
    SubstanceFixture fixture;
};

// Clamping, rounding and snapping of a value for an input.
struct ClampCase
{
    int type;
    int internalType;
    uint32_t flags;
    float minimum, maximum;
    std::vector<int> enumValues;
    float given;
    float stored;
};

TEST(SubstanceClamp, ValuesAreSnappedClampedOrRounded)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const ClampCase cases[] = {
        {1, 4, 0, 0, 0, {}, 2.5f, 3.0f},                            // integers round half up
        {1, 4, 0, 0, 0, {}, -2.7f, -2.0f},                          // the half is added before truncation
        {1, 4, kSubstanceInputClamped, 0.9f, 4.9f, {}, 7.0f, 4.0f}, // bounds truncated too
        {1, 4, kSubstanceInputClamped, 0.9f, 4.9f, {}, -3.0f, 0.0f},
        {1, 0, kSubstanceInputClamped, 0.5f, 1.5f, {}, 2.0f, 1.5f}, // floats
        {1, 0, kSubstanceInputClamped, 0.5f, 1.5f, {}, 0.25f, 0.5f},
        {7, 4, 0, 0, 0, {2, 5, 9}, 5.8f, 5.8f}, // truncates to an item: kept
        {7, 4, 0, 0, 0, {2, 5, 9}, 7.0f, 2.0f}, // no item: the first
        // Values from data or scripts that are no numbers or out of range saturate.
        {1, 4, 0, 0, 0, {}, nan, 0.0f},
        {1, 4, 0, 0, 0, {}, inf, 2147483648.0f},
        {1, 4, 0, 0, 0, {}, -1e30f, -2147483648.0f},
        {1, 4, kSubstanceInputClamped, -inf, nan, {}, 5.0f, 0.0f},
        {7, 4, 0, 0, 0, {0, 3}, nan, nan},
    };
    for (const ClampCase& c : cases)
    {
        SubstanceInput input;
        input.type = c.type;
        input.internalType = c.internalType;
        input.flags = c.flags;
        input.minimum = c.minimum;
        input.maximum = c.maximum;
        for (int v : c.enumValues)
            input.enumValues.push_back({v, "item"});
        SubstanceValue value = Value(c.given);
        ClampSubstanceInputValues(input, value);
        if (std::isnan(c.stored))
            EXPECT_TRUE(std::isnan(value.scalar[0]));
        else
            EXPECT_EQ(c.stored, value.scalar[0]) << c.given;
    }
}

TEST_F(GenerationTest, EqualFloatBitsAreNotModifiedButTheSameTextureIs)
{
    ProceduralMaterial& material = Packed(WallGraph("wall"));
    GenerateNow(*scope.system, material);
    SubstanceInput& tint = *material.FindSubstanceInput("tint");
    tint.flags = 0;
    SubstanceValue same = tint.value;
    material.Callback_SetSubstanceInput("tint", same);
    EXPECT_EQ(0u, tint.flags & kSubstanceInputModified);
    SubstanceValue other = Value(0, 1, 0, 1);
    material.Callback_SetSubstanceInput("tint", other);
    EXPECT_NE(0u, tint.flags & kSubstanceInputModified);

    SubstanceInput image;
    image.name = "picture";
    image.type = kSubstanceInputTypeTexture;
    image.internalType = 5;
    image.flags = 0;
    material.GetSubstanceInputs().push_back(image);
    SubstanceValue none;
    material.Callback_SetSubstanceInput("picture", none);
    EXPECT_NE(0u, material.FindSubstanceInput("picture")->flags & kSubstanceInputModified);
    // Unknown names change nothing.
    material.Callback_SetSubstanceInput("missing", other);
}

TEST_F(GenerationTest, NothingPendingFlushesAndReportsFalseWhileReadableAlwaysComputes)
{
    ProceduralMaterial& material = Packed(WallGraph("wall"));
    GenerateNow(*scope.system, material);
    const int starts = substanceKitTestCallCount("substanceHandleStart");
    std::map<ProceduralTexture*, SubstanceTexture_> results;
    EXPECT_FALSE(material.ProcessTexturesThreaded(results));
    EXPECT_EQ(starts, substanceKitTestCallCount("substanceHandleStart"));
    material.SetFlag(kProceduralReadable);
    EXPECT_TRUE(material.ProcessTexturesThreaded(results));
    EXPECT_EQ(starts + 1, substanceKitTestCallCount("substanceHandleStart"));
}

TEST_F(GenerationTest, ATextureWithoutUploadedPixelsIsComputed)
{
    ProceduralMaterial& material = Packed(WallGraph("wall"));
    GenerateNow(*scope.system, material);
    ProceduralTexture* checker = material.GetTexturePointers()[1];
    checker->Invalidate();
    scope.system->QueueSubstance(&material);
    scope.system->UpdateThreaded();
    ASSERT_EQ(1u, scope.system->GetIntegrationQueueSizeForTesting());
    devices.device.uploads.clear();
    scope.system->Update(false);
    ASSERT_EQ(1u, devices.device.uploads.size());
    EXPECT_EQ(checker->GetTextureID(), devices.device.uploads[0].id);
}

TEST_F(GenerationTest, AnInputChangeRegeneratesOnlyTheOutputsItAlters)
{
    ProceduralMaterial& material = Packed(WallGraph("wall"));
    GenerateNow(*scope.system, material);
    devices.device.uploads.clear();
    SubstanceValue blue = Value(0, 0, 1, 1);
    scope.system->QueueSubstance(&material);
    scope.system->QueueInput(&material, "tint", blue);
    scope.system->UpdateThreaded();
    scope.system->Update(false);
    ASSERT_EQ(1u, devices.device.uploads.size());
    const UploadRecordingDevice::Upload& upload = devices.device.uploads[0];
    EXPECT_EQ(material.GetTexturePointers()[0]->GetTextureID(), upload.id);
    EXPECT_EQ(4, upload.width);
    EXPECT_EQ(kTexFormatRGBA32, upload.format);
    ASSERT_GE(upload.bytes.size(), 4u);
    EXPECT_EQ(0, upload.bytes[0]);
    EXPECT_EQ(255, upload.bytes[2]);
}

TEST_F(GenerationTest, ConstSizeAndSeedAreNeverPushedAndANewSeedRelinks)
{
    SubstanceArchive& package = fixture.Package({WallGraph("wall")});
    ProceduralMaterial& material = fixture.Material(package, WallGraph("wall"), {kSolidUID});
    material.SetFlag(kProceduralConstSizeAndSeed);
    PackBatch({&material});
    SubstanceData* first = material.GetSubstanceData();
    ASSERT_NE(nullptr, first);
    GenerateNow(*scope.system, material);
    // tint and scale only, each once.
    EXPECT_EQ(2, substanceKitTestCallCount("substanceHandlePushSetInput"));
    const int links = substanceKitTestCallCount("substanceLinkerHandleLink");
    SubstanceValue seed = material.FindSubstanceInput("$randomseed")->value;
    material.Callback_SetSubstanceInput("$randomseed", seed);
    EXPECT_FALSE(material.HasFlag(kProceduralConstSizeAndSeed));
    EXPECT_EQ(links + 1, substanceKitTestCallCount("substanceLinkerHandleLink"));
    ASSERT_NE(nullptr, material.GetSubstanceHandle());
    EXPECT_NE(0xFFFFFFFFu, material.FindSubstanceInput("$outputsize")->internalIndex);
}

TEST_F(GenerationTest, ANewSizeForAMaterialWaitingToBePackedOnlyFreesItsInputs)
{
    SubstanceArchive& package = fixture.Package({WallGraph("wall")});
    ProceduralMaterial& material = fixture.Material(package, WallGraph("wall"), {kSolidUID});
    material.SetFlag(kProceduralConstSizeAndSeed);
    scope.system->QueueLoading(&material);
    SubstanceValue size = Value(3, 3);
    scope.system->QueueInput(&material, "$outputsize", size);
    EXPECT_FALSE(material.HasFlag(kProceduralConstSizeAndSeed));
    EXPECT_EQ(0, substanceKitTestCallCount("substanceLinkerHandleLink"));
    // The pending packing links it with both inputs free: 8 x 8.
    scope.system->UpdateThreaded();
    scope.system->UpdateThreaded();
    scope.system->Update(false);
    EXPECT_EQ(1, substanceKitTestCallCount("substanceLinkerHandleLink"));
    EXPECT_EQ(8, material.GetTexturePointers()[0]->GetDataWidth());
}

TEST_F(GenerationTest, AnOutputSizeAboveTheKitsLimitFailsTheComputation)
{
    ProceduralMaterial& material = Packed(WallGraph("wall"));
    SubstanceValue huge = Value(14, 14);
    LogCapture log;
    scope.system->QueueSubstance(&material);
    scope.system->QueueInput(&material, "$outputsize", huge);
    scope.system->UpdateThreaded();
    EXPECT_EQ(1, log.Count("Failed to start substance computation"));
}

// Image inputs: the layouts by requested format, red for an unreadable
// texture, transparent black without one.
struct ImageCase
{
    uint32_t format;
    bool withTexture;
    int expected[4]; // the kit's sampled output pixel
};

class ImageInputTest : public GenerationTest, public ::testing::WithParamInterface<ImageCase>
{
};

TEST_P(ImageInputTest, ReachesTheKitInTheRequestedLayout)
{
    const ImageCase& c = GetParam();
    ProceduralMaterial& material = Packed(ImageGraph("pictured", c.format), {kImageOutputUID});
    if (c.withTexture)
    {
        Texture2D& picture = fixture.Picture(2, 2, std::vector<ColorRGBA32>(4, ColorRGBA32(30, 60, 91, 255)));
        material.GetTextureInputs()[0].sourceTexture = &picture;
    }
    GenerateNow(*scope.system, material);
    ASSERT_FALSE(devices.device.uploads.empty());
    const std::vector<uint8_t>& bytes = devices.device.uploads.back().bytes;
    ASSERT_GE(bytes.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(c.expected[i], bytes[static_cast<size_t>(i)]) << "format " << c.format << " channel " << i;
}

INSTANTIATE_TEST_SUITE_P(Layouts, ImageInputTest,
                         ::testing::Values(ImageCase{0, true, {30, 60, 91, 255}}, ImageCase{8, true, {30, 60, 91, 255}},
                                           ImageCase{12, true, {60, 60, 60, 255}}, ImageCase{16, true, {30, 60, 91, 255}},
                                           ImageCase{24, true, {30, 60, 91, 255}}, ImageCase{28, true, {60, 60, 60, 255}},
                                           ImageCase{0, false, {0, 0, 0, 0}}, ImageCase{16, false, {0, 0, 0, 0}}));

TEST_F(GenerationTest, WideAndGreyLayoutsHoldTheirExactValues)
{
    struct
    {
        uint32_t format;
        uint8_t pixel[4];
        uint16_t first;
    } cases[] = {{28, {30, 60, 91, 255}, 15445}, {24, {255, 0, 0, 255}, 65535}, {16, {255, 0, 0, 255}, 65535}};
    for (const auto& c : cases)
    {
        ProceduralMaterial& material = Packed(ImageGraph("pictured", c.format), {kImageOutputUID});
        Texture2D& picture =
            fixture.Picture(2, 2, std::vector<ColorRGBA32>(4, ColorRGBA32(c.pixel[0], c.pixel[1], c.pixel[2], c.pixel[3])));
        material.GetTextureInputs()[0].sourceTexture = &picture;
        GenerateNow(*scope.system, material);
        const ProceduralMaterial::TextureInput& slot = material.GetTextureInputs()[0];
        ASSERT_NE(nullptr, slot.wideBuffer);
        uint16_t first = 0;
        std::memcpy(&first, slot.wideBuffer, 2);
        EXPECT_EQ(c.first, first) << c.format;
    }
    // 8-bit grey: the slot's image becomes one channel of (r + g + b) / 3.
    ProceduralMaterial& grey = Packed(ImageGraph("grey", 12), {kImageOutputUID});
    Texture2D& picture = fixture.Picture(2, 2, std::vector<ColorRGBA32>(4, ColorRGBA32(30, 60, 91, 255)));
    grey.GetTextureInputs()[0].sourceTexture = &picture;
    GenerateNow(*scope.system, grey);
    ASSERT_NE(nullptr, grey.GetTextureInputs()[0].image);
    EXPECT_EQ(kTexFormatAlpha8, grey.GetTextureInputs()[0].image->GetFormat());
    EXPECT_EQ(60, grey.GetTextureInputs()[0].image->GetImageData()[0]);
    const std::vector<uint8_t>& bytes = devices.device.uploads.back().bytes;
    EXPECT_EQ(60, bytes[0]);
}

TEST_F(GenerationTest, AnUnreadableImageInputGivesRed)
{
    ProceduralMaterial& material = Packed(ImageGraph("pictured", 0), {kImageOutputUID});
    Texture2D* picture = static_cast<Texture2D*>(Object::Produce(CLASS_Texture2D, 0, kMemBaseObject, kCreateRegistered));
    material.GetTextureInputs()[0].sourceTexture = picture;
    LogCapture log;
    GenerateNow(*scope.system, material);
    EXPECT_EQ(1, log.Count("Incorrect ProceduralMaterial input"));
    EXPECT_EQ(1, log.Count("ProceduralMaterial: Unexpected error (Texture input is not in RAM), try a reimport"));
    const std::vector<uint8_t>& bytes = devices.device.uploads.back().bytes;
    EXPECT_EQ(255, bytes[0]);
    EXPECT_EQ(0, bytes[1]);
    EXPECT_EQ(255, bytes[3]);
    DestroySingleObject(picture);
}

TEST_F(GenerationTest, DXTOutputsDecodeToThePatternWithinTheBlockError)
{
    // Format 0 generates DXT5, format 2 DXT1.
    for (int format : {0, 2})
    {
        packagewriter::Graph graph = WallGraph(format == 0 ? "dxt5" : "dxt1", 3);
        graph.outputs[1].pattern = packagewriter::kPatternGradient;
        ProceduralMaterial& material = Packed(graph, {kCheckerUID}, format);
        ProceduralMaterial& raw = Packed(graph, {kCheckerUID}, 1);
        GenerateNow(*scope.system, material);
        const std::vector<uint8_t> compressed = devices.device.uploads.back().bytes;
        GenerateNow(*scope.system, raw);
        const std::vector<uint8_t> pixels = devices.device.uploads.back().bytes;
        std::vector<uint8_t> decoded(8 * 8 * 4);
        ASSERT_TRUE(DecompressNativeTextureFormat(format == 0 ? kTexFormatDXT5 : kTexFormatDXT1, 8, 8, compressed.data(), 8, 8,
                                                  reinterpret_cast<ColorRGBA32*>(decoded.data())));
        for (size_t i = 0; i < 8 * 8 * 4; ++i)
            EXPECT_NEAR(pixels[i], decoded[i], 12) << "format " << format << " byte " << i;
    }
}
} // namespace
