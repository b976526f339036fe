// The texture base and 2D textures: sampling settings and quality knobs,
// mip skipping, device sizes and the scaled and padded copies, creation
// limits, the stored form with its load-time checks, uploads and shared
// pixel storage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/SharedTextureData.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// The stored form of a 2D texture written field by field, so that a test can
// write what a texture never would.
struct StoredTexture2D
{
    // The defaults agree with each other: 4 x 4 pixels of 4 bytes make the 64 of completeImageSize
    // and of bytes. A test can therefore spoil one field and know what caused the refusal.
    std::string name = "Stored";
    int width = 4, height = 4, completeImageSize = 64, format = kTexFormatRGBA32;
    bool mipMap = false, isReadable = true, readAllowed = true;
    int imageCount = 1, dimension = 2;
    TextureSettings settings;
    int usageMode = 0, colorSpace = 0;
    std::vector<uint8_t> bytes = std::vector<uint8_t>(64, 0x11);
    // The byte count stored before the bytes (-1: the bytes' own count).
    int storedCount = -1;

    static const char* GetTypeString() { return "Texture2D"; }
    // Load has a real Texture2D read these bytes, so the order and the types of the fields must
    // match what the texture reads.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(width, "m_Width");
        transfer.Transfer(height, "m_Height");
        transfer.Transfer(completeImageSize, "m_CompleteImageSize");
        transfer.Transfer(format, "m_TextureFormat");
        transfer.Transfer(mipMap, "m_MipMap");
        transfer.Transfer(isReadable, "m_IsReadable");
        transfer.Transfer(readAllowed, "m_ReadAllowed");
        // Three bools in a row leave the position off an int boundary, so padding is needed before
        // the next int.
        transfer.Align();
        transfer.Transfer(imageCount, "m_ImageCount");
        transfer.Transfer(dimension, "m_TextureDimension");
        transfer.Transfer(settings, "m_TextureSettings");
        transfer.Transfer(usageMode, "m_LightmapFormat");
        transfer.Transfer(colorSpace, "m_ColorSpace");
        // The count may differ from what follows: with storedCount at 1 << 30 the record still
        // carries just its 64 bytes.
        unsigned count = storedCount >= 0 ? static_cast<unsigned>(storedCount) : static_cast<unsigned>(bytes.size());
        transfer.TransferTypeless(&count, "image data");
        transfer.TransferTypelessData(static_cast<unsigned>(bytes.size()), bytes.data());
    }
};

class TextureTest : public ::testing::Test
{
protected:
    // Runs before m_Scope is destroyed, so the textures go away while the recording device is
    // still installed. The master limit is static and would otherwise carry over into the next
    // test.
    void TearDown() override
    {
        for (Object* object : m_Made)
            DestroySingleObject(object);
        Texture::SetMasterTextureLimit(0, false);
    }
    // The fixture owns the texture and destroys it in TearDown, also when an ASSERT leaves the
    // test early.
    Texture2D& Make2D(const char* name = "TestTexture")
    {
        Texture2D* texture = NewTexture<Texture2D>(name);
        m_Made.push_back(texture);
        return *texture;
    }
    // A texture read from the record's bytes (of the other byte order when asked).
    template <bool kSwap = false> Texture2D& Load(StoredTexture2D& record)
    {
        dynamic_array<UInt8> bytes = WriteToBytes<kSwap>(record);
        // This name lasts until the read replaces it with the stored one, which is why messages
        // about a loaded texture say 'Stored'.
        Texture2D& texture = Make2D("Loaded");
        ReadFromBytes<kSwap>(texture, bytes, kSwap ? kByteSwap : kNoTransferInstructionFlags);
        return texture;
    }

    TextureDeviceScope m_Scope;
    std::vector<Object*> m_Made;
};

// Setting 2 raises a texture's own value to at least 9 and caps it at 16: 1 becomes 9, 12 stays
// and 20 becomes 16. A value of 0 stays off, giving 1. Setting 1 takes the texture's value as it
// is, setting 0 gives 1 throughout, and nearest filtering gives 1 even under setting 2.
TEST_F(TextureTest, EffectiveAnisotropyFollowsTheLimitsInForce)
{
    struct Case
    {
        int setting, aniso, filter, expected;
    } cases[] = {
        {2, 0, kTexFilterBilinear, 1}, {2, 1, kTexFilterBilinear, 9},   {2, 12, kTexFilterBilinear, 12}, {2, 20, kTexFilterBilinear, 16},
        {2, 12, kTexFilterNearest, 1}, {1, 12, kTexFilterBilinear, 12}, {0, 12, kTexFilterBilinear, 1},
    };
    for (const Case& c : cases)
    {
        // These limits are static, so they are set anew for each row rather than inherited from
        // the row before.
        Texture::SetGlobalAnisoLimits(-1, -1);
        Texture::SetAnisoLimit(c.setting);
        TextureSettings settings;
        settings.m_Aniso = c.aniso;
        settings.m_FilterMode = c.filter;
        EXPECT_EQ(c.expected, settings.GetAniso()) << "setting " << c.setting << " aniso " << c.aniso;
    }
    // TearDown does not reset this setting, so the test does it for those that follow.
    Texture::SetAnisoLimit(1);
}

TEST_F(TextureTest, SettingsReachTheDeviceOnlyWhenTheyChange)
{
    Texture2D& texture = Make2D();
    ASSERT_TRUE(texture.InitTexture(4, 4, kTexFormatRGBA32));
    // Drops whatever creation sent, so that the list shows the setters' calls alone.
    m_Scope.device.params.clear();
    texture.SetFilterMode(texture.GetSettings().m_FilterMode);
    EXPECT_TRUE(m_Scope.device.params.empty());
    texture.SetFilterMode(kTexFilterNearest);
    ASSERT_EQ(1u, m_Scope.device.params.size());
    EXPECT_EQ(kTexFilterNearest, m_Scope.device.params[0].filter);
    // Nearest filtering brings the anisotropy sent to the device down to 1, as in the table of the
    // test above.
    EXPECT_EQ(1, m_Scope.device.params[0].aniso);
}

TEST_F(TextureTest, MipSkippingKeepsEightPixelsAndFallsBackToThePlaceholder)
{
    // 64 x 16 with 7 levels and limit 3: only one level goes (32 x 8).
    std::vector<uint8_t> chain(CalculateImageMipMapSize(64, 16, kTexFormatRGBA32));
    const uint8_t* data = chain.data();
    int width = 64, height = 16, skipped = -1;
    // A second skip would give 16 x 4, whose height is under eight pixels, so the limit of 3 is
    // not used up. The call moves the data pointer and both sizes in place.
    EXPECT_TRUE(SkipMipLevelsForTextureUpload(3, kTexFormatRGBA32, 7, &data, &width, &height, &skipped));
    EXPECT_EQ(1, skipped);
    EXPECT_EQ(32, width);
    EXPECT_EQ(8, height);
    // The pointer has moved past the first level, 64 * 16 * 4 = 4096 bytes.
    EXPECT_EQ(chain.data() + 64 * 16 * 4, data);

    // One level above the device maximum: the 1 x 1 placeholder goes up instead.
    gGraphicsCaps.maxTextureSize = 64;
    std::vector<uint8_t> big(128 * 128 * 4, 0);
    // Half the size would fit the maximum of 64, but with a single level there is no smaller one
    // to move on to.
    UploadTexture2DData(TextureID(77), big.data(), static_cast<int>(big.size()), 128, 128, 1, kTexFormatRGBA32, 1, kTexUsageNone,
                        kTexColorSpaceLinear, 0);
    ASSERT_EQ(1u, m_Scope.device.uploads.size());
    const TextureRecordingDevice::Upload& upload = m_Scope.device.uploads[0];
    EXPECT_EQ(1, upload.width);
    EXPECT_EQ(1, upload.height);
    EXPECT_EQ(kTexFormatARGB32, upload.format);
    EXPECT_EQ((std::vector<uint8_t>{0xFF, 0x80, 0x80, 0xFF}), upload.bytes);
}

// The limit works on the upload and not on the stored pixels: 64 x 16 with 7 levels goes up as 32
// x 8 with 6. The second argument of SetMasterTextureLimit asks for a reload, which happens just
// when the value differs from the one in force.
TEST_F(TextureTest, MasterLimitAppliesAtUploadAndReloadsOnlyOnChange)
{
    Texture2D& texture = Make2D();
    ASSERT_TRUE(texture.InitTexture(64, 16, kTexFormatRGBA32, Texture2D::kMipmapMask));
    Texture::SetMasterTextureLimit(3, false);
    // With false as the second argument the new limit waits for the next upload.
    EXPECT_TRUE(m_Scope.device.uploads.empty());
    texture.Apply(false, false);
    ASSERT_EQ(1u, m_Scope.device.uploads.size());
    EXPECT_EQ(32, m_Scope.device.uploads[0].width);
    EXPECT_EQ(6, m_Scope.device.uploads[0].mipCount);
    Texture::SetMasterTextureLimit(0, true);
    // Going from 3 back to 0 is a change, so the texture goes up again from its CPU copy; the same
    // call repeated adds nothing.
    EXPECT_EQ(2u, m_Scope.device.uploads.size());
    Texture::SetMasterTextureLimit(0, true);
    EXPECT_EQ(2u, m_Scope.device.uploads.size());
}

// A texture whose size the device cannot take goes up twice: a scaled copy under the main ID, then
// a padded copy under the second ID. For 100 x 60 without non-power-of-two support both are 128 x
// 64. A DXT texture keeps its format in the padded copy, while its scaled copy is RGBA32 and so
// may keep its own width, as 30 does in the DXT5 row. The padded usage row has one upload, at the
// enlarged size.
TEST_F(TextureTest, DeviceSizesFollowTheNonPowerOfTwoSupport)
{
    struct Case
    {
        const char* name;
        int npot;
        bool compressedNeedPOT;
        int width, height, format, flags, usageMode;
        // The device size, and the scaled copy's width and format (sized
        // for its own format: RGBA32 needs no multiple of 4).
        int glWidth, glHeight, scaledWidth, scaledFormat, uploads;
    } cases[] = {
        {"full", 2, false, 100, 60, kTexFormatARGB32, 0, 0, 100, 60, 100, kTexFormatARGB32, 1},
        {"restricted, no mips", 1, false, 100, 60, kTexFormatARGB32, 0, 0, 100, 60, 100, kTexFormatARGB32, 1},
        {"restricted, mips", 1, false, 100, 60, kTexFormatARGB32, Texture2D::kMipmapMask, 0, 128, 64, 128, kTexFormatARGB32, 2},
        {"none", 0, false, 100, 60, kTexFormatARGB32, 0, 0, 128, 64, 128, kTexFormatARGB32, 2},
        {"DXT5 30x30", 2, false, 30, 30, kTexFormatDXT5, 0, 0, 32, 32, 30, kTexFormatRGBA32, 2},
        {"DXT1 restricted", 1, true, 100, 60, kTexFormatDXT1, 0, 0, 128, 64, 100, kTexFormatRGBA32, 2},
        {"padded usage", 0, false, 100, 60, kTexFormatARGB32, 0, 6, 128, 64, 128, kTexFormatARGB32, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gGraphicsCaps.npotTextures = c.npot;
        gGraphicsCaps.compressedTexturesNeedPOT = c.compressedNeedPOT;
        m_Scope.device.uploads.clear();
        Texture2D& texture = Make2D();
        // Set ahead of InitTexture, so the mode holds through both creation and upload.
        texture.SetUsageModeNoDirtyNoApply(static_cast<TextureUsageMode>(c.usageMode));
        ASSERT_TRUE(texture.InitTexture(c.width, c.height, static_cast<TextureFormat>(c.format), c.flags));
        texture.Apply(false, false);
        EXPECT_EQ(c.glWidth, texture.GetGLWidth());
        EXPECT_EQ(c.glHeight, texture.GetGLHeight());
        // Texel sizes follow the device size and not the size asked for: 1/128 for a width of 100
        // that was enlarged.
        EXPECT_FLOAT_EQ(1.0f / c.glWidth, texture.GetTexelSizeX());
        EXPECT_FLOAT_EQ(1.0f / c.glHeight, texture.GetTexelSizeY());
        ASSERT_EQ(static_cast<size_t>(c.uploads), m_Scope.device.uploads.size());
        EXPECT_EQ(texture.GetTextureID(), m_Scope.device.uploads[0].id);
        EXPECT_EQ(c.scaledWidth, m_Scope.device.uploads[0].width);
        EXPECT_EQ(c.scaledFormat, m_Scope.device.uploads[0].format);
        if (c.uploads == 2)
        {
            // The padded copy under the second ID, in the data's own format.
            EXPECT_EQ(texture.GetUnscaledID(), m_Scope.device.uploads[1].id);
            EXPECT_EQ(texture.GetUnscaledTextureID(), texture.GetUnscaledID());
            EXPECT_EQ(c.format, m_Scope.device.uploads[1].format);
            EXPECT_EQ(texture.GetGLWidth(), m_Scope.device.uploads[1].width);
            // Both IDs must lead back to the same texture.
            EXPECT_EQ(&texture, Texture::FindTextureByID(texture.GetUnscaledID()));
        }
        else
        {
            // With one upload there is no second copy, so the unscaled ID is the main one.
            EXPECT_EQ(texture.GetTextureID(), texture.GetUnscaledTextureID());
        }
        EXPECT_EQ(&texture, Texture::FindTextureByID(texture.GetTextureID()));
    }
}

TEST_F(TextureTest, ScaledCopyIsBilinearAndPaddedCopyRepeatsTheEdges)
{
    // Without non-power-of-two support 3 x 2 becomes 4 x 2, which makes both copies necessary.
    gGraphicsCaps.npotTextures = 0;
    Texture2D& texture = Make2D();
    ASSERT_TRUE(texture.InitTexture(3, 2, kTexFormatRGBA32));
    std::vector<ColorRGBA32> pixels;
    for (int i = 0; i < 6; ++i)
        pixels.push_back(ColorRGBA32(static_cast<uint8_t>(40 * i), 0, 0, 255));
    texture.SetPixels32(0, pixels.data(), 6);
    texture.Apply(false, false);
    ASSERT_EQ(2u, m_Scope.device.uploads.size());
    // The scaled copy is entry 0 and the padded one entry 1; their order in the list is the order
    // of the uploads.
    const std::vector<uint8_t>& padded = m_Scope.device.uploads[1].bytes;
    ASSERT_EQ(4 * 2 * 4u, padded.size());
    // Row 0: 0, 40, 80 and the last column repeated; row 1: 120, 160, 200, 200.
    const uint8_t expectedRed[8] = {0, 40, 80, 80, 120, 160, 200, 200};
    // Red is the first of the four bytes of an RGBA32 pixel, hence the step of 4.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(expectedRed[i], padded[i * 4]) << i;
    const std::vector<uint8_t>& scaled = m_Scope.device.uploads[0].bytes;
    ASSERT_EQ(4 * 2 * 4u, scaled.size());
    EXPECT_EQ(0, scaled[0]);
    EXPECT_LT(scaled[1 * 4], 80); // between the first and the second texel
}

// Restricted support takes 100 x 60 as it is if there are no mips, but then without repeating, so
// the wrap mode is forced to clamp. With mips the texture is scaled to 128 x 64, a power of two,
// and can keep repeat.
TEST_F(TextureTest, RestrictedSupportClampsNonPowerOfTwoTexturesWithoutMips)
{
    gGraphicsCaps.npotTextures = 1;
    Texture2D& texture = Make2D();
    ASSERT_TRUE(texture.InitTexture(100, 60, kTexFormatRGBA32));
    EXPECT_EQ(kTexWrapClamp, texture.GetSettings().m_WrapMode);
    Texture2D& mipmapped = Make2D();
    ASSERT_TRUE(mipmapped.InitTexture(100, 60, kTexFormatRGBA32, Texture2D::kMipmapMask));
    EXPECT_EQ(kTexWrapRepeat, mipmapped.GetSettings().m_WrapMode);
}

// The limit of 16384 is inclusive: that width passes and 16385 fails.
TEST_F(TextureTest, InitTextureRefusesSizesAndFormatsOutOfRange)
{
    struct Case
    {
        int width, height, format;
        bool ok;
        const char* message;
    } cases[] = {
        {16384, 1, kTexFormatAlpha8, true, nullptr},
        {16385, 1, kTexFormatAlpha8, false, "Texture has out of range width / height"},
        {-1, 4, kTexFormatAlpha8, false, "Texture has out of range width / height"},
        {4, 4, 23, false, "TextureFormat is invalid!"},
        // 16384 x 16384 x 16 bytes overflows 32 bits: refused without a message.
        {16384, 16384, kTexFormatRGBAFloat, false, nullptr},
    };
    for (const Case& c : cases)
    {
        // A new capture for each row, so that a message from an earlier one is not counted again.
        LogCapture log;
        Texture2D& texture = Make2D();
        EXPECT_EQ(c.ok, texture.InitTexture(c.width, c.height, static_cast<TextureFormat>(c.format))) << c.width;
        if (c.message != nullptr)
        {
            EXPECT_EQ(1, log.Count(c.message));
        }
        else
        {
            EXPECT_TRUE(log.Errors().empty());
        }
        if (!c.ok)
        {
            // A refusal must leave no storage behind that a later call could take for pixels.
            EXPECT_FALSE(texture.HasTextureData());
        }
    }
}

TEST_F(TextureTest, ApplyMakingUnreadableFreesTheCpuCopyAndKeepsTheDeviceCopy)
{
    Texture2D& texture = Make2D("Frozen");
    ASSERT_TRUE(texture.InitTexture(8, 8, kTexFormatRGBA32));
    // The second argument gives up the CPU copy, but after the upload, so the device already has
    // the pixels.
    texture.Apply(false, true);
    EXPECT_EQ(1u, m_Scope.device.uploads.size());
    EXPECT_FALSE(texture.HasTextureData());
    EXPECT_TRUE(texture.IsUploaded());
    {
        LogCapture log;
        // Reading a pixel that is no longer there gives 1.0 for red and logs the texture's name.
        EXPECT_EQ(1.0f, texture.GetPixel(0, 0, 0).r);
        EXPECT_EQ(1, log.Count("Texture 'Frozen' is not readable"));
    }
    // A reload would delete the device copy and fill it again from CPU pixels. None are left here,
    // so the changed limit must cause neither a delete nor an upload, or the picture would be
    // lost.
    const int deletes = m_Scope.device.CountCalls("DeleteTexture");
    Texture::SetMasterTextureLimit(2, true);
    EXPECT_EQ(deletes, m_Scope.device.CountCalls("DeleteTexture"));
    EXPECT_TRUE(texture.IsUploaded());
    EXPECT_EQ(1u, m_Scope.device.uploads.size());
}

TEST_F(TextureTest, UploadFlagsFollowCreationReadabilityAndInitFlags)
{
    // Makes 100 x 60 need a scaled and a padded copy, so the three UploadTexture calls below give
    // six entries.
    gGraphicsCaps.npotTextures = 0;
    Texture2D& texture = Make2D();
    ASSERT_TRUE(texture.InitTexture(100, 60, kTexFormatRGBA32, Texture2D::kThreadedInitialize));
    texture.UploadTexture(false);
    texture.UploadTexture(false);
    texture.SetIsReadable(false);
    texture.UploadTexture(true);
    ASSERT_EQ(6u, m_Scope.device.uploads.size());
    // Entries go in pairs, scaled copy first. The value 2 is present in the first pair, absent
    // when the same texture goes up again, and back once the texture is unreadable. The value 16
    // appears on the scaled copy alone, and no longer after SetIsReadable(false).
    const uint32_t expected[6] = {1 | 2 | 4 | 16, 1 | 2 | 4, 1 | 4 | 16, 1 | 4, 1 | 2 | 4, 1 | 2 | 4};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(expected[i], m_Scope.device.uploads[i].flags) << i;
}

// A record in the other byte order has its 16-bit RGB565 pixels swapped, so 0x12 0x34 is held as
// 0x34 0x12. RGBAHalf pixels keep the order in which they were stored, although the fields around
// them are swapped.
TEST_F(TextureTest, StoredTextureRoundTripsAndSwapsPackedFormatsOnly)
{
    StoredTexture2D record;
    record.format = kTexFormatRGB565;
    // 4 x 4 pixels of 2 bytes; the half-float record below needs 8 bytes a pixel, hence its 128.
    record.completeImageSize = 32;
    record.bytes = {0x12, 0x34};
    record.bytes.resize(32, 0);
    Texture2D& swapped = Load<true>(record);
    ASSERT_TRUE(swapped.HasTextureData());
    EXPECT_EQ(0x12, swapped.GetRawImageData()[1]);
    EXPECT_EQ(0x34, swapped.GetRawImageData()[0]);

    StoredTexture2D half;
    half.format = kTexFormatRGBAHalf;
    half.completeImageSize = 128;
    half.bytes.assign(128, 0);
    half.bytes[0] = 0x12;
    half.bytes[1] = 0x34;
    Texture2D& unswapped = Load<true>(half);
    ASSERT_TRUE(unswapped.HasTextureData());
    EXPECT_EQ(0x12, unswapped.GetRawImageData()[0]);

    // Written back, it reads the same.
    Texture2D& again = Make2D();
    // Written in native order this time, so the second read swaps nothing and the bytes must match
    // exactly.
    dynamic_array<UInt8> bytes = WriteToBytes(swapped);
    ReadFromBytes(again, bytes);
    EXPECT_EQ(0, std::memcmp(again.GetRawImageData(), swapped.GetRawImageData(), 32));
    EXPECT_EQ(kTexFormatRGB565, again.GetTextureFormat());
}

// Each refused row differs from the valid one in what its name says. The size mismatch row, for
// instance, claims 16 bytes where 4 x 4 RGBA32 needs 64. A refused texture ends up with no data
// and a width of 0, so its size never describes pixels it lacks.
TEST_F(TextureTest, LoadingRefusesRecordsThatDoNotDescribeTheirPixels)
{
    struct Case
    {
        const char* name;
        // A storedCount of -1 writes the true number of bytes; another value replaces it.
        int width, height, completeImageSize, format, imageCount, storedCount;
        bool loads;
    } cases[] = {
        {"valid", 4, 4, 64, kTexFormatRGBA32, 1, -1, true},
        {"claims 2 GB", 16384, 16384, 0x7FFFFFF0, kTexFormatRGBA32, 1, -1, false},
        {"too wide", 16385, 1, 16385 * 4, kTexFormatRGBA32, 1, -1, false},
        {"negative", -4, 4, 64, kTexFormatRGBA32, 1, -1, false},
        {"bad format", 4, 4, 64, 23, 1, -1, false},
        {"six images", 4, 4, 64, kTexFormatRGBA32, 6, -1, false},
        {"size mismatch", 4, 4, 16, kTexFormatRGBA32, 1, -1, false},
        {"count past the file", 4, 4, 64, kTexFormatRGBA32, 1, 1 << 30, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        StoredTexture2D record;
        record.width = c.width;
        record.height = c.height;
        record.completeImageSize = c.completeImageSize;
        record.format = c.format;
        record.imageCount = c.imageCount;
        record.storedCount = c.storedCount;
        Texture2D& texture = Load(record);
        EXPECT_EQ(c.loads, texture.HasTextureData());
        if (c.loads)
        {
            // The last of the 64 bytes, which shows that the whole picture was read.
            EXPECT_EQ(0x11, texture.GetRawImageData()[63]);
            EXPECT_TRUE(log.Errors().empty());
        }
        else
        {
            EXPECT_FALSE(log.Errors().empty());
            EXPECT_EQ(0, texture.GetDataWidth());
        }
        // The row with the oversized count must log an error too, but the test does not tie it to
        // this message.
        if (c.storedCount < 0 && !c.loads)
        {
            EXPECT_EQ(1, log.Count("Texture 'Stored' has invalid stored data"));
        }
    }
}

TEST_F(TextureTest, LoadingSkipsASurplusAndLeavesAShortfallFilled)
{
    StoredTexture2D longer;
    // 80 bytes for a 64-byte picture: the 16 left over must not spill into the storage behind the
    // pixels.
    longer.bytes.assign(80, 0x22);
    Texture2D& surplus = Load(longer);
    ASSERT_TRUE(surplus.HasTextureData());
    EXPECT_EQ(0x22, surplus.GetRawImageData()[63]);
    EXPECT_EQ(0xCD, surplus.GetRawImageData()[64]); // the slack

    StoredTexture2D shorter;
    // A quarter of the picture: bytes 0 to 15 come from the record, and from 16 on the 0xCD fill
    // of new storage remains.
    shorter.bytes.assign(16, 0x33);
    Texture2D& shortfall = Load(shorter);
    ASSERT_TRUE(shortfall.HasTextureData());
    EXPECT_EQ(0x33, shortfall.GetRawImageData()[15]);
    EXPECT_EQ(0xCD, shortfall.GetRawImageData()[16]);

    // The record of a texture without data stays valid.
    StoredTexture2D empty;
    // No size, no images and no bytes agree with each other, so the load-time checks must let this
    // record through without an error.
    empty.width = empty.height = empty.completeImageSize = empty.imageCount = 0;
    empty.format = 0;
    empty.bytes.clear();
    LogCapture log;
    Texture2D& none = Load(empty);
    EXPECT_FALSE(none.HasTextureData());
    EXPECT_TRUE(log.Errors().empty());
}

// ---------------------------------------------------------------------------
// Shared pixel storage

TEST_F(TextureTest, SharedDataIsFilledWithSlackAndRefusesCompressedViews)
{
    SharedTextureData* data =
        SharedTextureData::Create(kMemTexture, 5, 3, kTexFormatRGBA32, CalculateImageMipMapSize(5, 3, kTexFormatRGBA32), 1, true, true);
    // Storage is four bytes longer than the pixels, and the loop below covers those bytes as well.
    EXPECT_EQ(data->GetDataSize() + 4u, data->GetStorageSize());
    for (size_t i = 0; i < data->GetStorageSize(); ++i)
        ASSERT_EQ(0xCD, data->GetData()[i]) << i;
    ImageReference level3;
    // Levels count from 0, so 2 is the third: 5 x 3, then 2 x 1, then 1 x 1 with a row of 4 bytes.
    ASSERT_TRUE(data->GetImageReference(&level3, 0, 2));
    EXPECT_EQ(1, level3.GetWidth());
    EXPECT_EQ(4, level3.GetRowBytes());
    data->Release();

    SharedTextureData* dxt = SharedTextureData::Create(kMemTexture, 8, 8, kTexFormatDXT5, 64, 1, false, true);
    ImageReference untouched(2, 2, kTexFormatRGBA32);
    // A view addresses single pixels by row, which block-compressed data does not allow. The
    // refusal must also leave the caller's reference as it was, still 2 wide.
    EXPECT_FALSE(dxt->GetImageReference(&untouched, 0, 0));
    EXPECT_EQ(2, untouched.GetWidth());
    dxt->Release();

    SharedTextureData* empty = SharedTextureData::Create(kMemTexture, 0, 0, kTexFormatDXT1, 0, 0, false, true);
    // Storage without images has nothing to show either, so asking for image 0 fails instead of
    // giving an empty view.
    EXPECT_FALSE(empty->GetImageReference(&untouched, 0, 0));
    empty->Release();
}

TEST_F(TextureTest, SourceLevelForBlit)
{
    // The axis that shrinks more decides: 256 to 64 is a factor of 4 and gives level 2, although
    // 128 to 64 is just a factor of 2.
    EXPECT_EQ(2, SourceMipLevelForBlit(256, 128, 64, 64));
    // A factor of about 4.3 rounds down to level 2 (64 x 32), which is still no smaller than the
    // target.
    EXPECT_EQ(2, SourceMipLevelForBlit(256, 128, 60, 30));
    // Enlarging starts from the full-size level.
    EXPECT_EQ(0, SourceMipLevelForBlit(256, 128, 300, 300));
}

// A 2 x 2 source in a 4 x 3 destination keeps its pixels at the top left. The last column repeats
// to the right (10, 20, 20, 20), and the last row, already padded, repeats below.
TEST_F(TextureTest, UnscaledExtractionPadsTheLastRowAndColumn)
{
    SharedTextureData* data = SharedTextureData::Create(kMemTexture, 2, 2, kTexFormatRGBA32, 16, 1, false, true);
    const uint8_t texels[16] = {10, 0, 0, 255, 20, 0, 0, 255, 30, 0, 0, 255, 40, 0, 0, 255};
    std::memcpy(data->GetData(), texels, 16);
    Image destination(4, 3, kTexFormatRGBA32);
    ASSERT_TRUE(data->ExtractImage(&destination, false, 0));
    const uint8_t expected[12] = {10, 20, 20, 20, 30, 40, 40, 40, 30, 40, 40, 40};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(expected[i], destination.GetImageData()[i * 4]) << i;
    data->Release();
}

// Held storage stands for an upload that has not run yet. Writing pixels while someone else holds
// a reference must move the texture to storage of its own.
TEST_F(TextureTest, WritingAfterAnUploadLeavesTheUploadedBytesAlone)
{
    Texture2D& texture = Make2D();
    ASSERT_TRUE(texture.InitTexture(2, 2, kTexFormatRGBA32));
    // This second reference is what makes the storage shared, so the write below may not happen in
    // place.
    SharedTextureData* held = texture.AcquireSharedTextureData();
    std::vector<ColorRGBA32> red(4, ColorRGBA32(255, 0, 0, 255));
    texture.SetPixels32(0, red.data(), 4);
    EXPECT_NE(held, texture.GetTextureData());
    // The held storage still has the fill it was created with, while the texture reads back the
    // new red.
    EXPECT_EQ(0xCD, held->GetData()[0]);
    EXPECT_EQ(255, texture.GetRawImageData()[0]);
    // Given back after the last read, as this may be the final reference.
    held->Release();
}

} // namespace
