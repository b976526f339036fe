// Procedural textures: the placeholder, generated pixels updated in place or
// recreated, the full mip chain, the readable copy and GetPixels32, the
// run-time format, baked pixels (checked before any upload), the stored form
// and clones.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "Runtime/Graphics/Image/Image.h"
#include "Testing/SubstanceTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/TransferTestSupport.h"

namespace
{
using namespace substancefixture;

// Follows pixels on their way into procedural textures, from a generated result or from baked
// bytes, and records what reaches the graphics device. The recording device keeps each upload with
// its size, format, flags and bytes, and most checks read that list by index. Some tests therefore
// clear it before the step they look at. Generated results are borrowed from buffers that the
// fixture class owns, while baked ones are put into the texture itself and go up when it wakes.
// When there are no usable pixels, a one-pixel placeholder is uploaded instead.
class TextureTest : public ::testing::Test
{
protected:
    // A generated RGBA result of the size, owned by the test.
    SubstanceTexture_ Result(int width, int height, int mips, uint8_t value = 0x40)
    {
        SubstanceTexture_ result{};
        // For a mip count of 0 the buffer is sized for the full chain although the result keeps
        // the 0. The upload may then fill in the count itself without reading past the end.
        const uint32_t bytes =
            CalculateMipMapOffset(width, height, kTexFormatRGBA32, mips == 0 ? CalculateMipMapCount3D(width, height, 1) : mips);
        // When the outer vector grows, the inner ones are moved and keep their storage, so
        // pointers in results handed out earlier remain valid until the test ends.
        m_Buffers.emplace_back(bytes, value);
        result.buffer = m_Buffers.back().data();
        // The sizes are cut to 16 bits and the mip count to 8, so callers must stay below 65536
        // and 256.
        result.level0Width = static_cast<uint16_t>(width);
        result.level0Height = static_cast<uint16_t>(height);
        result.mipmapCount = static_cast<uint8_t>(mips);
        return result;
    }

    // Declared first and so destroyed last: the system and the fixture go while the device still
    // exists.
    UploadDeviceScope devices;
    ScopedSubstanceSystem scope{false};
    SubstanceFixture fixture;
    std::vector<std::vector<uint8_t>> m_Buffers;
};

TEST_F(TextureTest, TheSameSizeIsUpdatedInPlaceAndANewSizeRecreated)
{
    ProceduralTexture& texture = fixture.Texture(1, 1);
    SubstanceTexture_ first = Result(8, 8, 1);
    texture.UploadSubstanceTexture(first);
    SubstanceTexture_ again = Result(8, 8, 1);
    texture.UploadSubstanceTexture(again);
    SubstanceTexture_ larger = Result(16, 8, 1);
    texture.UploadSubstanceTexture(larger);
    ASSERT_EQ(3u, devices.device.uploads.size());
    // Flag 2 goes with a texture that is created and 0 with one updated in place, so the three
    // uploads read 2, 0, 2.
    EXPECT_EQ(2u, devices.device.uploads[0].flags);
    EXPECT_EQ(0u, devices.device.uploads[1].flags);
    EXPECT_EQ(2u, devices.device.uploads[2].flags);
    // Only the change from 8 by 8 to 16 by 8 deletes; neither the first upload nor the update in
    // place does.
    EXPECT_EQ(1, devices.device.CountCalls("DeleteTexture"));
    EXPECT_EQ(16, texture.GetDataWidth());
    EXPECT_EQ(kProceduralTextureGenerated, texture.GetUploadState());
    // The texture must still be found by its ID after it has been recreated.
    EXPECT_EQ(&texture, Texture::FindTextureByID(texture.GetTextureID()));
}

TEST_F(TextureTest, AResultWithoutMipCountGetsTheFullChain)
{
    ProceduralTexture& texture = fixture.Texture(1, 1);
    SubstanceTexture_ result = Result(256, 128, 0);
    texture.UploadSubstanceTexture(result);
    // The count is written back into the caller's result. The longer side is 256, 2 to the 8th, so
    // the chain has 8 + 1 = 9 levels.
    EXPECT_EQ(9, result.mipmapCount);
    ASSERT_EQ(1u, devices.device.uploads.size());
    EXPECT_EQ(9, devices.device.uploads[0].mipCount);
    EXPECT_EQ(CalculateMipMapOffset(256, 128, kTexFormatRGBA32, 9), devices.device.uploads[0].bytes.size());
    EXPECT_TRUE(texture.HasMipMap());
}

TEST_F(TextureTest, GetPixels32NeedsRawFormatAndAReadableOwner)
{
    SubstanceArchive& package = fixture.Package({WallGraph("wall")});
    // Of the four cases only format 1 with a readable owner works. Format 3 keeps its pixels too
    // but is refused like the compressed one, and the last case fails on the owner's flag alone.
    struct
    {
        int format;
        bool readable;
        bool works;
        const char* warning;
    } cases[] = {{1, true, true, nullptr},
                 {0, true, false, "should be set to RAW in order to use GetPixels32"},
                 {3, true, false, "should be set to RAW in order to use GetPixels32"},
                 {1, false, false, "The isReadable property of Substance material should be set to true"}};
    for (const auto& c : cases)
    {
        // A new material for each case, so that the readable flag of an earlier one is not carried
        // over.
        ProceduralMaterial& material = fixture.Material(package, WallGraph("wall"), {kSolidUID}, c.format);
        if (c.readable)
            material.SetFlag(kProceduralReadable);
        ProceduralTexture& texture = *material.GetTexturePointers()[0];
        // The kept copy exists only for raw formats; give a compressed one its pixels as if kept.
        SubstanceTexture_ result = Result(2, 2, 1, 0x33);
        texture.UploadSubstanceTexture(result);
        if (c.format != 1 && c.format != 3)
        {
            // 2 by 2 pixels of four bytes make the 16. Data and parameters belong together and are
            // set as a pair.
            texture.GetBakedData().assign(16, 0x33);
            texture.GetBakedParameters() = TextureParameters(2, 2, 1, kTexFormatRGBA32);
        }
        // Opened after the upload, so that only messages from GetPixels32 are counted.
        LogCapture log;
        std::vector<ColorRGBA32> colors(4);
        EXPECT_EQ(c.works, texture.GetPixels32(0, 0, 2, 2, colors.data())) << c.format;
        if (c.works)
        {
            // The last of the four pixels shows that the whole block was filled.
            EXPECT_EQ(0x33, colors[3].a);
            EXPECT_TRUE(log.Lines().empty());
        }
        else
            EXPECT_EQ(1, log.Count(c.warning)) << c.format;
    }
}

TEST_F(TextureTest, ExtractImageReadsTheKeptPixelsOrSaysTheyAreNotAccessible)
{
    ProceduralTexture& texture = fixture.Texture(1, 1);
    Image image(2, 2, kTexFormatRGBA32);
    LogCapture log;
    EXPECT_FALSE(texture.ExtractImage(&image));
    EXPECT_EQ(1, log.Count("Texture data not accessible."));
    texture.GetBakedData().assign(16, 0x22);
    texture.GetBakedParameters() = TextureParameters(2, 2, 1, kTexFormatRGBA32);
    // The target has another format than the kept pixels, so the call has to convert. As all bytes
    // are 0x22, the first one is the same whatever the channel order.
    Image rgb(2, 2, kTexFormatRGB24);
    EXPECT_TRUE(texture.ExtractImage(&rgb));
    EXPECT_EQ(0x22, rgb.GetImageData()[0]);
}

TEST_F(TextureTest, TheRunTimeFormatFollowsFormatAndUsage)
{
    // Formats 1 and 3 give 4 whatever the usage listed, and format 0 gives 12. Format 2 depends on
    // the usage: 10 for usage 0, but 12 for usages 3 and 4.
    struct
    {
        int format, usage, runtime;
    } cases[] = {{0, 0, 12}, {1, 0, 4}, {2, 0, 10}, {3, 0, 4}, {2, 3, 12}, {2, 4, 12}, {1, 3, 4}};
    for (const auto& c : cases)
    {
        ProceduralTexture& texture = fixture.Texture(1, c.format);
        // The usage has to be in place before the next call, which works out the run-time format
        // from it.
        texture.SetUsageModeNoDirtyNoApply(static_cast<TextureUsageMode>(c.usage));
        texture.FixNormalUsageAndFormatAtRuntime();
        EXPECT_EQ(c.runtime, texture.GetRuntimeFormat()) << c.format << " " << c.usage;
    }
}

TEST_F(TextureTest, AStoredFormatOutsideTheRangeLoadsAsZero)
{
    ProceduralTexture& stored = fixture.Texture(5, 1);
    stored.SetFormat(7);
    // The two halves are different, 5 and 9, so an exchange of the halves or a wrong byte order
    // would show.
    stored.SetSubstanceTextureUID(0x0000000500000009ull);
    dynamic_array<UInt8> bytes = WriteObjectToBytes(stored);
    ProceduralTexture& loaded = fixture.Texture(1, 1);
    ReadObjectFromBytes(loaded, bytes);
    EXPECT_EQ(0, loaded.GetFormat());
    // The bad format is replaced without giving up the read: the rest of the object still arrives
    // whole.
    EXPECT_EQ(0x0000000500000009ull, loaded.GetSubstanceTextureUID());
    // The byte-swapping reader agrees.
    dynamic_array<UInt8> swapped = WriteObjectToBytes<true>(stored);
    ProceduralTexture& other = fixture.Texture(1, 1);
    ReadObjectFromBytes<true>(other, swapped);
    EXPECT_EQ(0, other.GetFormat());
    EXPECT_EQ(0x0000000500000009ull, other.GetSubstanceTextureUID());
}

TEST_F(TextureTest, BakedPixelsAreUploadedOnceAndTheBytesDropped)
{
    ProceduralTexture& texture = fixture.Texture(1, 1);
    // Levels of 4 by 4, 2 by 2 and 1 by 1 take 64 + 16 + 4 = 84 bytes.
    texture.GetBakedData().assign(CalculateMipMapOffset(4, 4, kTexFormatRGBA32, 3), 0x55);
    texture.GetBakedParameters() = TextureParameters(4, 4, 3, kTexFormatRGBA32);
    EXPECT_TRUE(texture.IsBaked());
    texture.AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_EQ(1u, devices.device.uploads.size());
    EXPECT_EQ(2u, devices.device.uploads[0].flags);
    EXPECT_EQ(3, devices.device.uploads[0].mipCount);
    EXPECT_EQ(kProceduralTextureBaked, texture.GetUploadState());
    EXPECT_TRUE(texture.GetBakedData().empty());
    // IsBaked goes by the bytes that are still held, so it turns false once they are uploaded; the
    // upload state is what remembers where the pixels came from.
    EXPECT_FALSE(texture.IsBaked());
    // A second wake-up finds no bytes and must neither upload again nor put the placeholder over
    // the baked pixels.
    texture.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(1u, devices.device.uploads.size());
    EXPECT_EQ(4, texture.GetDataWidth());
}

TEST_F(TextureTest, BakedPixelsThatDoNotMatchTheirParametersShowThePlaceholder)
{
    // The first case needs 2 * 2 * 4 = 16 bytes. In the second and third, 64 bytes are right for
    // one 4 by 4 level, so the mip count or the format alone is at fault. The last two have a side
    // that is too large or negative.
    struct
    {
        size_t bytes;
        TextureParameters parameters;
    } cases[] = {{15, TextureParameters(2, 2, 1, kTexFormatRGBA32)},  // one byte short
                 {64, TextureParameters(4, 4, 40, kTexFormatRGBA32)}, // more mips than the chain
                 {64, TextureParameters(4, 4, 1, static_cast<TextureFormat>(99))},
                 {64, TextureParameters(20000, 4, 1, kTexFormatRGBA32)},
                 {64, TextureParameters(4, -4, 1, kTexFormatRGBA32)}};
    for (const auto& c : cases)
    {
        ProceduralTexture& texture = fixture.Texture(1, 1);
        texture.GetBakedData().assign(c.bytes, 0x55);
        texture.GetBakedParameters() = c.parameters;
        // Emptied for each case, so that index 0 is this texture's upload.
        devices.device.uploads.clear();
        LogCapture log;
        texture.AwakeFromLoad(kDefaultAwakeFromLoad);
        // One message for each bad texture, however many of its parameters are wrong.
        EXPECT_EQ(1u, log.Errors().size()) << c.parameters.mipLevels;
        ASSERT_EQ(1u, devices.device.uploads.size());
        EXPECT_EQ(1, devices.device.uploads[0].width);
        EXPECT_EQ(kTexFormatARGB32, devices.device.uploads[0].format);
        EXPECT_EQ(kProceduralTexturePlaceholder, texture.GetUploadState());
        std::vector<ColorRGBA32> colors(64 * 64);
        texture.SetFormat(1);
        EXPECT_FALSE(texture.GetPixels32(0, 0, 0, 0, colors.data()));
    }
}

TEST_F(TextureTest, AWokenTextureWithoutPixelsShowsTheBluePlaceholder)
{
    ProceduralTexture& texture = fixture.Texture(1, 1);
    texture.AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_EQ(1u, devices.device.uploads.size());
    const UploadRecordingDevice::Upload& upload = devices.device.uploads[0];
    EXPECT_EQ(kTexFormatARGB32, upload.format);
    // The placeholder goes up with flag 1, which sets it apart from the 2 of newly created
    // generated or baked textures.
    EXPECT_EQ(1u, upload.flags);
    // In ARGB order the bytes are alpha 0xFF, red 0, green 0 and blue 0xFF, an opaque blue.
    EXPECT_EQ((std::vector<uint8_t>{0xFF, 0x00, 0x00, 0xFF}), upload.bytes);
    EXPECT_EQ(kProceduralTexturePlaceholder, texture.GetUploadState());
}

TEST_F(TextureTest, ACloneShowsThePlaceholderAndThenReplacesItsSourceEverywhere)
{
    SubstanceArchive& package = fixture.Package({WallGraph("wall")});
    ProceduralMaterial& source = fixture.Material(package, WallGraph("wall"), {kSolidUID});
    ProceduralMaterial& copy = fixture.Material(package, WallGraph("wall"), {});
    ProceduralTexture& original = *source.GetTexturePointers()[0];
    const Kromel::FastPropertyName mainTex("_MainTex"), detail("_DetailTex"), other("_Other");
    // Two properties use the original and "_Other" uses nothing, so the later replacement has to
    // find both and leave the empty one alone.
    for (const Kromel::FastPropertyName& name : {mainTex, detail})
        copy.GetSavedProperties().m_TexEnvs[name].m_Texture = PPtr<Texture>(original.GetInstanceID());
    copy.GetSavedProperties().m_TexEnvs[other].m_Texture = PPtr<Texture>(0);
    // Uploads made while setting up must not be counted as the clone's.
    devices.device.uploads.clear();
    ProceduralTexture* clone = original.Clone(&copy);
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ(kProceduralTexturePlaceholder, clone->GetUploadState());
    ASSERT_EQ(1u, devices.device.uploads.size());
    EXPECT_EQ(1, devices.device.uploads[0].width);
    EXPECT_EQ(original.GetSubstanceTextureUID(), clone->GetSubstanceTextureUID());
    EXPECT_EQ(&copy, clone->GetOwner());
    EXPECT_EQ(copy.GetInstanceID(), clone->GetSubstanceMaterial().GetInstanceID());
    // Until the clone has pixels of its own, the copy goes on showing the source. The null check
    // turns a missing texture into a failed comparison instead of a crash.
    EXPECT_EQ(original.GetTextureID(), copy.GetTexture(mainTex) != nullptr ? copy.GetTexture(mainTex)->GetTextureID() : TextureID());
    SubstanceTexture_ result = Result(4, 4, 1);
    // The clone's first generated pixels trigger the exchange: each property of the copy that
    // pointed to the source now points to the clone.
    clone->UploadSubstanceTexture(result);
    for (const Kromel::FastPropertyName& name : {mainTex, detail})
        EXPECT_EQ(clone->GetInstanceID(), copy.GetSavedProperties().m_TexEnvs[name].m_Texture.GetInstanceID());
    EXPECT_EQ(0, copy.GetSavedProperties().m_TexEnvs[other].m_Texture.GetInstanceID());
    // The mark is cleared with the exchange, so later uploads do not search the properties again.
    EXPECT_EQ(0u, clone->GetUploadFlags() & kProceduralTextureReplaceClonedSource);
    DestroySingleObject(clone);
}

TEST_F(TextureTest, ADestroyedTextureCancelsItsOwnersWork)
{
    SubstanceArchive& package = fixture.Package({WallGraph("wall")});
    ProceduralMaterial& material = fixture.Material(package, WallGraph("wall"), {kSolidUID});
    PackBatch({&material});
    scope.system->QueueSubstance(&material);
    // No main update follows, so the result stays in the integration queue and there is work left
    // to cancel.
    scope.system->UpdateThreaded();
    ASSERT_EQ(1u, scope.system->GetIntegrationQueueSizeForTesting());
    ProceduralTexture* texture = material.GetTexturePointers()[0];
    // The fixture has to let go first, or it would keep a pointer to a destroyed object.
    fixture.Forget(*texture);
    DestroySingleObject(texture);
    // The list still holds the address of the destroyed texture and is emptied before anything can
    // follow it.
    material.GetTexturePointers().clear();
    EXPECT_EQ(0u, scope.system->GetIntegrationQueueSizeForTesting());
    EXPECT_TRUE(material.HasFlag(kProceduralDestructionNotified));
}

// Whatever the textures' addresses, generated outputs are uploaded in the
// material's texture order: listed in both orders of the addresses.
TEST_F(TextureTest, OutputsAreUploadedInTheMaterialsTextureOrder)
{
    SubstanceArchive& package = fixture.Package({WallGraph("wall")});
    for (bool descending : {false, true})
    {
        ProceduralMaterial& material = fixture.Material(package, WallGraph("wall"), {kSolidUID, kCheckerUID});
        std::vector<ProceduralTexture*>& pointers = material.GetTexturePointers();
        // std::less and std::greater order pointers to unrelated objects reliably, which the
        // built-in < and > do not promise.
        std::sort(pointers.begin(), pointers.end(),
                  [descending](ProceduralTexture* a, ProceduralTexture* b)
                  { return descending ? std::greater<ProceduralTexture*>()(a, b) : std::less<ProceduralTexture*>()(a, b); });
        // The material holds its textures twice, as references and as pointers, and both lists
        // must have the same order. This comes before packing, so that the batch is built from the
        // sorted lists.
        material.GetTextures().assign(pointers.begin(), pointers.end());
        PackBatch({&material});
        devices.device.uploads.clear();
        GenerateNow(*scope.system, material);
        ASSERT_EQ(2u, devices.device.uploads.size()) << descending;
        // Together the two passes rule out an upload order that follows the addresses: it would
        // agree with one sorting and fail on the other.
        EXPECT_EQ(pointers[0]->GetTextureID(), devices.device.uploads[0].id) << descending;
        EXPECT_EQ(pointers[1]->GetTextureID(), devices.device.uploads[1].id) << descending;
    }
}
} // namespace
