// Vertex data: where the layout computation puts channels and streams, what
// resizing keeps, every conversion of the channel copy, the byte swap, the
// re-indexing, the legacy conversions and the two transform routines.
#include <gtest/gtest.h>

#include <Imath/half.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/Graphics/Mesh/VertexData/VertexData.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Testing/LogCapture.h"

namespace
{
using namespace meshbits;

// Starts from the default layout and overrides one channel, so the other channels keep their
// default format and dimension. The default is copied, and a call leaves it unchanged for later
// tests.
VertexChannelsLayout LayoutWith(int channel, uint8_t format, uint8_t dimension)
{
    VertexChannelsLayout layout = VertexLayouts::kVertexChannelsDefault;
    layout.channels[channel] = {format, dimension};
    return layout;
}

// One channel of `dimension` components per vertex, in a single stream.
struct OneChannel
{
    // The mask holds the one bit of `channel`, so the vertex has no other data and the stride is
    // the size of this channel alone.
    OneChannel(ShaderChannel channel, uint8_t format, uint8_t dimension, uint32_t count)
    {
        // A non-fatal EXPECT is needed here: gtest's ASSERT macros return from the function, which
        // a constructor does not allow. A refused layout therefore marks the test as failed, but
        // the test goes on.
        EXPECT_TRUE(data.Resize(count, 1u << channel, 0, VertexLayouts::kVertexStreamsDefault, LayoutWith(channel, format, dimension)));
    }
    uint8_t* Bytes(ShaderChannel channel) { return data.GetChannelDataPtr(channel); }
    VertexData data;
};

// Reads through memcpy, so `p` may sit at any byte offset in a vertex without alignment or
// aliasing trouble.
float Float(const uint8_t* p)
{
    float f;
    std::memcpy(&f, p, 4);
    return f;
}

TEST(VertexData, TwoStreamsPlaceTheSecondAtTheFirstStreamsEndRoundedTo16)
{
    VertexData data;
    // One channel mask per stream: position and normal in stream 0, colour and UV0 in stream 1,
    // streams 2 and 3 empty.
    const VertexStreamsLayout streams = {{kPosition | kNormal, kColor | kUV0, 0, 0}};
    ASSERT_TRUE(data.Resize(5, kPosition | kNormal | kColor | kUV0, 0, streams, VertexLayouts::kVertexChannelsDefault));
    // Position and normal are three floats each: 12 + 12 = 24.
    EXPECT_EQ(24, data.GetStream(0).bytesPerVertex);
    EXPECT_EQ(0u, data.GetStream(0).start);
    // 24 x 5 = 120 rounds up to 128; the colour (4 bytes) then the UVs.
    EXPECT_EQ(128u, data.GetStream(1).start);
    // A 4-byte colour and two UV floats: 4 + 8 = 12.
    EXPECT_EQ(12, data.GetStream(1).bytesPerVertex);
    // The rounding to 16 applies to where a stream starts, not to the end of the block: 128 + 60 =
    // 188 bytes, with no padding after the last stream.
    EXPECT_EQ(128u + 12 * 5, data.GetDataSize());
    // The vertex size adds up both strides, 24 + 12, and leaves out the gap between the streams.
    EXPECT_EQ(36u, data.GetVertexSize());
    // Channel offsets count from the start of the vertex within the channel's own stream. The
    // normal follows the 12 bytes of position, and UV0 in stream 1 follows the 4 bytes of colour.
    EXPECT_EQ(12, data.GetChannel(kShaderChannelNormal).offset);
    EXPECT_EQ(1, data.GetChannel(kShaderChannelColor).stream);
    EXPECT_EQ(4, data.GetChannel(kShaderChannelTexCoord0).offset);
    EXPECT_EQ(2, data.GetActiveStreamCount());
    // An absent channel has no stream, which is reported as -1 rather than as stream 0.
    EXPECT_EQ(-1, data.GetStreamIndex(kShaderChannelTangent));
    EXPECT_EQ(1, data.GetStreamIndex(kShaderChannelColor));
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(data.GetDataPtr()) % 32) << "the block is 32-byte aligned";

    // Every channel present in the hot/cold split: two streams.
    VertexData split;
    ASSERT_TRUE(
        split.Resize(3, kShaderChannelsAll, 0, VertexLayouts::kVertexStreamsSkinnedHotColdSplit, VertexLayouts::kVertexChannelsDefault));
    EXPECT_EQ(2, split.GetActiveStreamCount());
    // The first stream holds position (12), normal (12) and tangent (16), so 40 bytes a vertex;
    // colour and the UV sets go to the second.
    EXPECT_EQ(12 + 12 + 16, split.GetStream(0).bytesPerVertex);
}

TEST(VertexData, ResizingInPlaceKeepsBytesAndMovingCopiesTheSecondStream)
{
    // One stream: the block grows in place and keeps every old byte.
    VertexData single;
    ASSERT_TRUE(single.Resize(3, kPosition, 0, VertexLayouts::kVertexStreamsDefault, VertexLayouts::kVertexChannelsDefault));
    // 3 vertices of 3 floats. The values start at 1, so a block cleared by the resize could not
    // pass for a kept one.
    for (int i = 0; i < 9; ++i)
        reinterpret_cast<float*>(single.GetDataPtr())[i] = float(i + 1);
    ASSERT_TRUE(single.Resize(100, kPosition, 0, VertexLayouts::kVertexStreamsDefault, VertexLayouts::kVertexChannelsDefault));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(float(i + 1), reinterpret_cast<float*>(single.GetDataPtr())[i]);

    // Two streams: stream 1 moves to its new start through the copy.
    VertexData two;
    const VertexStreamsLayout streams = {{kPosition, kUV0, 0, 0}};
    ASSERT_TRUE(two.Resize(2, kPosition | kUV0, 0, streams, VertexLayouts::kVertexChannelsDefault));
    // With 2 vertices, stream 0 takes 24 bytes and stream 1 starts at 32. With 10 it takes 120 and
    // stream 1 starts at 128, so the UVs have to move.
    const uint32_t oldStart = two.GetStream(1).start;
    float* uv = reinterpret_cast<float*>(two.GetChannelDataPtr(kShaderChannelTexCoord0));
    uv[0] = 0.25f, uv[1] = 0.5f, uv[2] = 0.75f, uv[3] = 1.0f;
    ASSERT_TRUE(two.Resize(10, kPosition | kUV0, 0, streams, VertexLayouts::kVertexChannelsDefault));
    EXPECT_GT(two.GetStream(1).start, oldStart);
    // The pointer must be fetched again: the old one refers to where stream 1 lay before the
    // resize.
    uv = reinterpret_cast<float*>(two.GetChannelDataPtr(kShaderChannelTexCoord0));
    // The first and the last of the four old UV values show that the whole of the old stream came
    // along.
    EXPECT_EQ(0.25f, uv[0]);
    EXPECT_EQ(1.0f, uv[3]);

    // To 0 vertices: the block goes, the records stay.
    ASSERT_TRUE(two.Resize(0, kPosition | kUV0, 0, streams, VertexLayouts::kVertexChannelsDefault));
    EXPECT_EQ(nullptr, two.GetDataPtr());
    EXPECT_EQ(0u, two.GetDataSize());
    EXPECT_TRUE(two.HasChannel(kShaderChannelTexCoord0));
}

TEST(VertexData, LayoutsPastAByteStrideOr4GBAreRefusedBeforeAllocating)
{
    // 4 and 255 lie outside the known formats and get size 0 instead of a read past a size table.
    EXPECT_EQ(0, GetChannelFormatSize(4));
    EXPECT_EQ(0, GetChannelFormatSize(255));
    // The size is per component, so a four-byte colour is a Color8 channel of dimension 4.
    EXPECT_EQ(1, GetChannelFormatSize(kFormatColor8));

    VertexData data;
    ASSERT_TRUE(data.Resize(4, kPosition, 0, VertexLayouts::kVertexStreamsDefault, VertexLayouts::kVertexChannelsDefault));
    // Kept to show after both refusals that the block was neither freed nor replaced.
    uint8_t* const block = data.GetDataPtr();
    {
        // 100 floats a vertex: 400 bytes, more than a stride holds.
        LogCapture log;
        EXPECT_FALSE(
            data.Resize(4, kUV0, 0, VertexLayouts::kVertexStreamsDefault, LayoutWith(kShaderChannelTexCoord0, kFormatFloat32, 100)));
        EXPECT_EQ(1, log.Count("at most 255"));
    }
    {
        // 2^29 vertices of 12 bytes: 6 GB.
        LogCapture log;
        EXPECT_FALSE(data.Resize(1u << 29, kPosition, 0, VertexLayouts::kVertexStreamsDefault, VertexLayouts::kVertexChannelsDefault));
        EXPECT_EQ(1, log.Count("do not fit 4 GB"));
    }
    // Both refused calls must leave the earlier layout whole: the same block, 4 vertices, the
    // position mask and 4 x 12 = 48 bytes. An object changed halfway would describe memory it does
    // not have.
    EXPECT_EQ(block, data.GetDataPtr());
    EXPECT_EQ(4u, data.GetVertexCount());
    EXPECT_EQ(kPosition, data.GetChannelMask());
    EXPECT_EQ(48u, data.GetDataSize());
}

// One row of the conversion table. Byte values are given as the stored integer, not as the
// fraction it stands for: 51 for a Color8 that reads as 0.2.
struct ConversionCase
{
    uint8_t from;
    uint8_t to;
    float input;    // for byte sources: the byte's value
    float expected; // for byte destinations: the byte's value
};

// Stores `value` in the raw form of the format, without normalizing, so that the scaling under
// test is done by the channel copy alone.
void WriteComponent(uint8_t format, uint8_t* p, float value)
{
    if (format == kFormatFloat32)
        std::memcpy(p, &value, 4);
    else if (format == kFormatFloat16)
    {
        // The constructor rounds to the nearest half. The table's 0.333251953125 is exactly a half
        // (1365 / 4096), so nothing is lost before the copy.
        const uint16_t h = Imath::half(value).bits();
        std::memcpy(p, &h, 2);
    }
    else if (format == kFormatColor8)
        *p = static_cast<uint8_t>(value);
    else
        *p = static_cast<uint8_t>(static_cast<int8_t>(value));
}

// Counterpart of WriteComponent for the destination formats in the table, which are Float32,
// Color8 and SNorm8. A Float16 destination would need a branch of its own, as it would end up in
// the signed byte read.
float ReadComponent(uint8_t format, const uint8_t* p)
{
    if (format == kFormatFloat32)
        return Float(p);
    if (format == kFormatColor8)
        return *p;
    // The signed cast matters: the byte 0x81 has to read as -127, not 129.
    return static_cast<int8_t>(*p);
}

TEST(VertexData, EveryConversionOfTheChannelCopy)
{
    // To Color8 the value is clamped to 0..1, scaled by 255 and rounded: 0.5 gives 127.5, stored
    // as 128. To SNorm8 it is clamped to -1..1 and scaled by 127: 0.1 gives 12.7, stored as 13,
    // and -1 gives -127, not -128. Back to float, 51 / 255 is 0.2, and a signed byte is multiplied
    // by 0.007874016, about 1 / 127.
    const ConversionCase cases[] = {
        {kFormatFloat32, kFormatColor8, -0.5f, 0},
        {kFormatFloat32, kFormatColor8, 0.5f, 128},
        {kFormatFloat32, kFormatColor8, 2.0f, 255},
        {kFormatFloat32, kFormatSNorm8, -1.0f, -127},
        {kFormatFloat32, kFormatSNorm8, 1.0f, 127},
        {kFormatFloat32, kFormatSNorm8, 0.1f, 13},
        {kFormatFloat32, kFormatSNorm8, -3.0f, -127},
        // A stored NaN becomes 0 in either byte format.
        {kFormatFloat32, kFormatColor8, std::numeric_limits<float>::quiet_NaN(), 0},
        {kFormatFloat32, kFormatSNorm8, -std::numeric_limits<float>::quiet_NaN(), 0},
        {kFormatColor8, kFormatFloat32, 51, 0.2f},
        {kFormatColor8, kFormatFloat32, 255, 1.0f},
        {kFormatSNorm8, kFormatFloat32, -127, -127 * 0.007874016f},
        {kFormatSNorm8, kFormatFloat32, 64, 64 * 0.007874016f},
        {kFormatFloat16, kFormatFloat32, 0.333251953125f, 0.333251953125f},
    };
    for (const ConversionCase& c : cases)
    {
        // Names the failing row. The casts to int are needed because a uint8_t would print as a
        // character.
        SCOPED_TRACE(testing::Message() << int(c.from) << " -> " << int(c.to) << " of " << c.input);
        // The source has three components and the destination four, so each row also checks how a
        // missing component is filled.
        OneChannel source(kShaderChannelNormal, c.from, 3, 1);
        OneChannel dest(kShaderChannelNormal, c.to, 4, 1);
        uint8_t* in = source.Bytes(kShaderChannelNormal);
        for (int d = 0; d < 3; ++d)
            WriteComponent(c.from, in + d * GetChannelFormatSize(c.from), c.input);
        // A non-zero pattern, so that the fourth component reads as zero only if the copy has
        // written it.
        std::memset(dest.Bytes(kShaderChannelNormal), 0x5A, dest.data.GetChannel(kShaderChannelNormal).CalcSize());
        CopyVertexDataChannels(1, kNormal, source.data, dest.data);
        const uint8_t* out = dest.Bytes(kShaderChannelNormal);
        const int size = GetChannelFormatSize(c.to);
        // Exact comparison, also for floats, so a different scale constant or rounding in the copy
        // shows up. The first and third components are read to catch a wrong step between
        // components.
        EXPECT_EQ(c.expected, ReadComponent(c.to, out));
        EXPECT_EQ(c.expected, ReadComponent(c.to, out + 2 * size));
        EXPECT_EQ(0, ReadComponent(c.to, out + 3 * size)) << "the component the source lacks is zero";
    }

    // Same format: a longer source is cut, a shorter one padded with zeros.
    OneChannel four(kShaderChannelTangent, kFormatFloat32, 4, 1);
    OneChannel three(kShaderChannelTangent, kFormatFloat32, 3, 1);
    const float xyzw[4] = {1, 2, 3, 4};
    std::memcpy(four.Bytes(kShaderChannelTangent), xyzw, 16);
    // Four components into three: z, at byte 8, survives and w is dropped.
    CopyVertexDataChannels(1, kTangent, four.data, three.data);
    EXPECT_EQ(3.0f, Float(three.Bytes(kShaderChannelTangent) + 8));
    OneChannel two(kShaderChannelTangent, kFormatFloat32, 2, 1);
    std::memcpy(two.Bytes(kShaderChannelTangent), xyzw, 8);
    // `four` still holds 1, 2, 3, 4 from above, so the zeros read at bytes 8 and 12 must come from
    // the padding.
    CopyVertexDataChannels(1, kTangent, two.data, four.data);
    EXPECT_EQ(2.0f, Float(four.Bytes(kShaderChannelTangent) + 4));
    EXPECT_EQ(0.0f, Float(four.Bytes(kShaderChannelTangent) + 8));
    EXPECT_EQ(0.0f, Float(four.Bytes(kShaderChannelTangent) + 12));

    // An absent source channel reads as zeros.
    std::memcpy(four.Bytes(kShaderChannelTangent), xyzw, 16);
    // The source holds a position and no tangent. `four` was refilled first, so its w has to go
    // from 4 to 0. The temporary lives until the end of the full expression, so its data outlasts
    // the call.
    CopyVertexDataChannels(1, kTangent, OneChannel(kShaderChannelVertex, kFormatFloat32, 3, 1).data, four.data);
    EXPECT_EQ(0.0f, Float(four.Bytes(kShaderChannelTangent) + 12));
}

TEST(VertexData, APairWithoutAConversionIsRefusedPerChannel)
{
    // Half colours have no conversion to the destination's default colour format.
    OneChannel source(kShaderChannelColor, kFormatFloat16, 4, 2);
    VertexData dest;
    ASSERT_TRUE(dest.Resize(2, kColor | kPosition, 0, VertexLayouts::kVertexStreamsDefault, VertexLayouts::kVertexChannelsDefault));
    // The fill marks untouched bytes. The source is zeroed below, so a colour that was written
    // after all would differ from 0x33.
    std::memset(dest.GetDataPtr(), 0x33, dest.GetDataSize());
    std::memset(source.Bytes(kShaderChannelColor), 0, 16);
    LogCapture log;
    CopyVertexDataChannels(2, kColor | kPosition, source.data, dest);
    // Two vertices but a single message: the refusal is reported once for the channel, not once
    // for each vertex.
    EXPECT_EQ((std::vector<std::string>{"Unsupported conversion of vertex formats"}), log.Lines());
    EXPECT_EQ(0x33, dest.GetChannelDataPtr(kShaderChannelColor)[0]) << "the refused channel is not written";
    // The source has no position, so this channel is filled with zeros over the 0x33 pattern
    // although the colour was refused in the same call.
    EXPECT_EQ(0.0f, Float(dest.GetChannelDataPtr(kShaderChannelVertex))) << "the other channel still is";
}

// Runs through the whole 16-bit range, one half per vertex, and so covers both zeros, the
// denormals, the infinities and the NaNs.
TEST(VertexData, EveryHalfConvertsAsImathDoes)
{
    OneChannel source(kShaderChannelTexCoord0, kFormatFloat16, 1, 65536);
    OneChannel dest(kShaderChannelTexCoord0, kFormatFloat32, 1, 65536);
    uint16_t* halves = reinterpret_cast<uint16_t*>(source.Bytes(kShaderChannelTexCoord0));
    for (uint32_t i = 0; i < 65536; ++i)
        halves[i] = static_cast<uint16_t>(i);
    CopyVertexDataChannels(65536, kUV0, source.data, dest.data);
    const float* floats = reinterpret_cast<const float*>(dest.Bytes(kShaderChannelTexCoord0));
    int wrong = 0;
    for (uint32_t i = 0; i < 65536; ++i)
    {
        Imath::half h;
        h.setBits(static_cast<uint16_t>(i));
        const float expected = h;
        // A NaN only has to stay a NaN, whatever its payload. The rest is compared by bits, which
        // tells -0 from +0 where == would not.
        const bool same = std::isnan(expected) ? std::isnan(floats[i]) : std::memcmp(&expected, &floats[i], 4) == 0;
        // `wrong` counts each mismatch, but just the first four are printed, so a broken
        // conversion does not flood the log.
        if (!same && ++wrong < 5)
            ADD_FAILURE() << "half 0x" << std::hex << i << " gave " << floats[i] << ", Imath " << expected;
    }
    EXPECT_EQ(0, wrong);
}

TEST(VertexData, LegacyChannelsMoveTheTangentToItsPlace)
{
    // Legacy bit 5 is the tangent and moves to bit 7, while bits 0 to 4 stay: 0x21 becomes 0x01 +
    // 0x80 = 0x81, and 0x3F becomes 0x1F + 0x80 = 0x9F.
    EXPECT_EQ(0x81u, ConvertLegacyShaderChannelMask(0x21));
    EXPECT_EQ(0x9Fu, ConvertLegacyShaderChannelMask(0x3F));
    EXPECT_EQ(0x1Fu, ConvertLegacyShaderChannelMask(0x1F));

    // The six records in legacy order, with the tangent last at index 5. The colour has dimension
    // 1, although its four bytes reach from offset 24 to 28.
    ChannelInfo legacy[6] = {{0, 0, kFormatFloat32, 3},  {0, 12, kFormatFloat32, 3}, {0, 24, kFormatColor8, 1},
                             {0, 28, kFormatFloat32, 2}, {0, 36, kFormatFloat32, 2}, {0, 44, kFormatFloat32, 4}};
    VertexData data;
    data.ConvertLegacyShaderChannels(legacy, 5);
    // Offset 44 and dimension 4 are those of the legacy record 5, now found in the tangent's slot.
    EXPECT_EQ(44, data.GetChannel(kShaderChannelTangent).offset);
    EXPECT_EQ(4, data.GetChannel(kShaderChannelTangent).dimension);
    EXPECT_EQ(4, data.GetChannel(kShaderChannelColor).dimension) << "a Color8 colour is four bytes";
    // The slots between the second UV set and the tangent have no legacy counterpart and must be
    // empty; a plain copy by index would leave the tangent in the first of them.
    EXPECT_FALSE(data.HasChannel(kShaderChannelTexCoord2));
    EXPECT_FALSE(data.HasChannel(kShaderChannelTexCoord3));
}

TEST(VertexData, ByteSwapReversesFloatComponentsOnly)
{
    VertexData data;
    // UV0 as two halves, so the vertex mixes 4-byte, 2-byte and 1-byte components.
    VertexChannelsLayout layout = LayoutWith(kShaderChannelTexCoord0, kFormatFloat16, 2);
    ASSERT_TRUE(data.Resize(2, kPosition | kColor | kUV0, 0, VertexLayouts::kVertexStreamsDefault, layout));
    // Each of the 40 bytes holds its own index, so a moved byte tells where it came from.
    for (uint32_t i = 0; i < data.GetDataSize(); ++i)
        data.GetDataPtr()[i] = static_cast<uint8_t>(i);
    std::vector<uint8_t> before(data.GetDataPtr(), data.GetDataPtr() + data.GetDataSize());
    data.SwapEndianess();
    const uint8_t* after = data.GetDataPtr();
    // Vertex 1 (stride 12 + 4 + 4 = 20): position bytes 20-23 reversed,
    // the colour at 32 untouched, the first half at 36 swapped.
    EXPECT_EQ(before[23], after[20]);
    // The four bytes of a float are mirrored: 20 and 23 change places.
    EXPECT_EQ(before[20], after[23]);
    EXPECT_EQ(before[32], after[32]);
    EXPECT_EQ(before[35], after[35]);
    // Halves swap in pairs, so 36 and 37 change places. Reversing the four UV bytes as one word
    // would put byte 39 at 36.
    EXPECT_EQ(before[37], after[36]);
    EXPECT_EQ(before[36], after[37]);
    // A second swap undoes the first, which also covers the bytes not compared one by one.
    data.SwapEndianess();
    EXPECT_TRUE(std::equal(before.begin(), before.end(), data.GetDataPtr()));
}

TEST(VertexData, ClearingGivesWhiteColoursAndZeroElsewhere)
{
    VertexData data;
    // Normal (12) and colour (4) give a stride of 16, with the colour at offset 12.
    ASSERT_TRUE(data.Resize(3, kNormal | kColor, 0, VertexLayouts::kVertexStreamsDefault, VertexLayouts::kVertexChannelsDefault));
    std::memset(data.GetDataPtr(), 0x42, data.GetDataSize());
    // The range starts at vertex 1 and reaches past the last of the 3 vertices, so vertices 1 and
    // 2 are the ones to clear.
    ClearVertexDataChannels(1, 5, kNormal | kColor, data);
    const uint8_t* color = data.GetChannelDataPtr(kShaderChannelColor);
    EXPECT_EQ(0x42, color[0]) << "vertex 0 is outside the range";
    EXPECT_EQ(0xFF, color[16]);
    // The last colour byte of vertex 2, the end of the data: alpha is set as well.
    EXPECT_EQ(0xFF, color[16 * 2 + 3]);
    EXPECT_EQ(0.0f, Float(data.GetChannelDataPtr(kShaderChannelNormal) + 16 * 2 + 8));
}

TEST(VertexData, RemappingReordersAndSkipsIndicesOutOfRange)
{
    VertexData data;
    ASSERT_TRUE(data.Resize(3, kPosition, 0, VertexLayouts::kVertexStreamsDefault, VertexLayouts::kVertexChannelsDefault));
    // The x of vertex n is 3n, which identifies the vertex after the reordering.
    for (int i = 0; i < 9; ++i)
        reinterpret_cast<float*>(data.GetDataPtr())[i] = float(i);
    // Entry n names the old vertex that becomes vertex n. 7 is past the 3 vertices there are.
    const uint32_t remap[4] = {2, 0, 7, 1};
    LogCapture log;
    RemapVertexDataChannels(remap, 4, data);
    EXPECT_EQ((std::vector<std::string>{"Index out of range in RemapVertexDataChannels()"}), log.Lines());
    // The vertex count becomes the length of the index list, with the bad entry still taking up a
    // place.
    ASSERT_EQ(4u, data.GetVertexCount());
    const float* p = reinterpret_cast<const float*>(data.GetDataPtr());
    // New vertices 0, 1 and 3 come from old 2, 0 and 1, so their x is 6, 0 and 3. Vertex 2, whose
    // index was refused, is deliberately not compared.
    EXPECT_EQ(6.0f, p[0]);
    EXPECT_EQ(0.0f, p[3]);
    EXPECT_EQ(3.0f, p[9]);
}

TEST(VertexData, LayoutKeysCompareByTheirFirstDifferingByte)
{
    // Zeroed arrays, so the keys differ just in the records set below.
    ChannelInfo a[kShaderChannelCount] = {};
    ChannelInfo b[kShaderChannelCount] = {};
    a[kShaderChannelTangent] = {0, 24, kFormatFloat32, 3};
    b[kShaderChannelTangent] = {0, 24, kFormatFloat32, 4};
    EXPECT_TRUE(VertexChannelsInfo(a) < VertexChannelsInfo(b));
    EXPECT_FALSE(VertexChannelsInfo(b) < VertexChannelsInfo(a));
    // Now `a` is larger in the position record, which comes before the tangent, and its smaller
    // tangent dimension no longer counts.
    a[kShaderChannelVertex] = {0, 0, kFormatFloat32, 3};
    EXPECT_FALSE(VertexChannelsInfo(a) < VertexChannelsInfo(b)) << "an earlier byte decides";

    uint32_t offsets[kShaderChannelCount] = {};
    EXPECT_EQ(12u + 4 + 8 + 16, CalculateVertexSize(kPosition | kColor | kUV0 | kTangent, VertexLayouts::kVertexChannelsDefault, offsets));
    // Offsets follow channel order and skip absent channels: 12 for the position plus 4 for the
    // colour, with nothing for the normal.
    EXPECT_EQ(16u, offsets[kShaderChannelTexCoord0]);
    ChannelInfo records[kShaderChannelCount] = {};
    // Position is in both masks but is laid out once, as three floats from the first layout: 12 +
    // 8 for UV0 = 20. Had the second layout's four halves won, it would be 8 + 8 = 16.
    EXPECT_EQ(20u, BuildSingleStreamChannelInfo(kPosition, VertexLayouts::kVertexChannelsDefault, kUV0 | kPosition,
                                                LayoutWith(kShaderChannelVertex, kFormatFloat16, 4), records));
    EXPECT_EQ(kFormatFloat32, records[kShaderChannelVertex].format) << "the first mask's layout wins";
    EXPECT_EQ(12, records[kShaderChannelTexCoord0].offset);
}

// The batching layouts without a white colour or a tangent (the faster
// variant's fixed-size copies): with and without normals, each copied block
// size, a size past the fixed ones, and no copy source; bit for bit.
TEST(VertexData, TransformLayoutsWithoutColourOrTangentFollowTheReference)
{
    Matrix4x4f matrix;
    // The scale differs per axis, so normals come out differently by the matrix and by its inverse
    // transpose, and the flag below has an effect.
    matrix.SetTRS(Vector3f(-1, 0.5f, 3), Quaternionf(0.1f, 0.7f, 0.1f, 0.7f), Vector3f(1, 3, 0.25f));
    // Position, normal, then 24 bytes that may be copied.
    const uint32_t stride = 48;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(-5.0f, 5.0f);
    // 29 vertices of 12 floats each.
    std::vector<float> source(size_t(29) * stride / 4);
    for (float& f : source)
        f = value(random);
    const uint8_t* base = reinterpret_cast<const uint8_t*>(source.data());
    for (const bool normals : {true, false})
    {
        // -1 stands for a null copy pointer and 0 for a valid pointer with nothing to copy; both
        // are passed on as size 0.
        for (const int copySize : {-1, 0, 4, 8, 11, 16, 24})
        {
            const uint8_t* copy = copySize < 0 ? nullptr : base + 24;
            // Copying is done in whole 4-byte words, so a copy size of 11 adds 8 bytes. With
            // normals the output vertex is then 12 + 12 + 8 = 32 bytes.
            const size_t outStride = 12 + (normals ? 12 : 0) + (copySize > 0 ? size_t(copySize / 4) * 4 : 0);
            // Both buffers start with the same pattern, so a byte that one routine writes and the
            // other leaves alone shows as a difference.
            std::vector<uint8_t> reference(29 * outStride, 0xAB), fast(reference.size(), 0xAB);
            for (const uint32_t flags : {0u, uint32_t(kGfxTransformVerticesInverseTransposeNormals)})
            {
                // An offset of -1 tells the routine that the channel is absent: the normal when
                // `normals` is false, the tangent in each run here.
                TransformVerticesStridedREF(reference.data(), matrix, 29, base, normals ? 12 : -1, -1, stride, copy, stride,
                                            copySize < 0 ? 0 : copySize, flags);
                TransformVerticesStrided(fast.data(), matrix, 29, base, normals ? 12 : -1, -1, stride, copy, stride,
                                         copySize < 0 ? 0 : copySize, flags);
                EXPECT_TRUE(reference == fast) << "normals " << normals << ", copy " << copySize << ", flags " << flags;
            }
        }
    }
}

// The reference routine against the formulas, and the faster variant
// against the reference, bit for bit.
TEST(VertexData, TransformRoutinesFollowTheReference)
{
    Matrix4x4f matrix;
    matrix.SetTRS(Vector3f(1, 2, 3), Quaternionf(0.2f, 0.3f, 0.1f, 0.927f), Vector3f(2, 1, 0.5f));
    // The offsets 12 (normal), 24 (UV) and 32 (tangent) are passed as numbers to the calls below,
    // so the order and sizes of these members must not change without them.
    struct Source
    {
        float position[3], normal[3], uv[2];
        float tangent[4];
    };
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-5.0f, 5.0f);
    std::vector<Source> sources(37);
    for (Source& s : sources)
        for (float* f = s.position; f != s.tangent + 4; ++f)
            *f = value(random);
    const uint32_t flags = kGfxTransformVerticesAddWhiteColor | kGfxTransformVerticesInverseTransposeNormals;
    // The output order is position at 0, normal at 12, white colour at 24, copied bytes at 28 and
    // tangent at 36: 52 bytes in total.
    const size_t outStride = 12 + 12 + 4 + 8 + 16;
    std::vector<uint8_t> reference(sources.size() * outStride), fast(reference.size());
    const uint8_t* base = reinterpret_cast<const uint8_t*>(sources.data());
    // The copy size is 9 on purpose: it is cut to two whole words, which matches the 8 in
    // `outStride`.
    TransformVerticesStridedREF(reference.data(), matrix, uint32_t(sources.size()), base, 12, 32, sizeof(Source), base + 24, sizeof(Source),
                                9, flags);
    TransformVerticesStrided(fast.data(), matrix, uint32_t(sources.size()), base, 12, 32, sizeof(Source), base + 24, sizeof(Source), 9,
                             flags);
    // With the two outputs equal, the formula checks on `reference` below hold for the faster
    // variant too.
    EXPECT_TRUE(reference == fast);

    // Matches the inverse-transpose flag. The result is not normalized, so the expected normal is
    // the plain product.
    Matrix3x3f normalMatrix(matrix);
    normalMatrix.InvertTranspose();
    const Source& s = sources[5];
    // Vertex 5 begins at 5 x 52 = 260, so a wrong output stride would show here as well.
    const uint8_t* v = reference.data() + 5 * outStride;
    const Vector3f position = matrix.MultiplyPoint3(Vector3f(s.position[0], s.position[1], s.position[2]));
    const Vector3f normal = normalMatrix.MultiplyVector3(Vector3f(s.normal[0], s.normal[1], s.normal[2]));
    // The tangent is a direction along the surface: it goes through the matrix itself, without
    // translation and without the inverse transpose.
    const Vector3f tangent = matrix.MultiplyVector3(Vector3f(s.tangent[0], s.tangent[1], s.tangent[2]));
    EXPECT_FLOAT_EQ(position.y, Float(v + 4));
    EXPECT_FLOAT_EQ(normal.z, Float(v + 20));
    uint32_t white;
    std::memcpy(&white, v + 24, 4);
    EXPECT_EQ(0xFFFFFFFFu, white);
    EXPECT_EQ(s.uv[1], Float(v + 32)) << "9 bytes copy two words";
    EXPECT_FLOAT_EQ(tangent.x, Float(v + 36));
    // The tangent's w passes through untransformed, so it is compared exactly.
    EXPECT_EQ(s.tangent[3], Float(v + 48));

    // Separate inputs: directions by the matrix with its scale divided out.
    std::vector<uint8_t> separate(sources.size() * (12 + 12 + 8 + 16));
    // Empty iterators mark absent channels. With positions alone the output is tightly packed at
    // 12 bytes a vertex.
    TransformVerticesStridedSeparatePointersREF(separate.data(), matrix, uint32_t(sources.size()),
                                                StrideIterator<float>(sources[0].position, sizeof(Source)), {}, {}, {}, {}, {});
    EXPECT_FLOAT_EQ(matrix.MultiplyPoint3(Vector3f(sources[0].position[0], sources[0].position[1], sources[0].position[2])).x,
                    Float(separate.data() + 0));
    std::vector<uint8_t> withNormals(sources.size() * 24);
    TransformVerticesStridedSeparatePointersREF(withNormals.data(), matrix, uint32_t(sources.size()),
                                                StrideIterator<float>(sources[0].position, sizeof(Source)),
                                                StrideIterator<float>(sources[0].normal, sizeof(Source)), {}, {}, {}, {});
    Matrix3x3f direction(matrix);
    // One factor, the length of the matrix's first three stored floats, scales all axes, so a
    // non-uniform scale keeps its proportions in the directions.
    direction *= 1.0f / Magnitude(Vector3f(matrix.GetPtr()));
    const Vector3f n = direction.MultiplyVector3(Vector3f(sources[3].normal[0], sources[3].normal[1], sources[3].normal[2]));
    // Vertex 3 at a stride of 24, then 12 bytes of position and 4 of normal x: 72 + 16.
    EXPECT_FLOAT_EQ(n.y, Float(withNormals.data() + 3 * 24 + 16));
}
} // namespace
