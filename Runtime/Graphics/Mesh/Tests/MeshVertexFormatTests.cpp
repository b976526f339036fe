// Shared vertex formats: the declaration a format asks the device for (the
// channels it drops, the texture coordinates it binds to lower sets, the
// white colour stream), its cache and its keys, the manager, and the
// scripting layout conversions.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
using namespace meshbits;

// Answers every layout with a declaration of its own and keeps the layouts
// it was asked for.
class DeclarationDevice : public RecordingGfxDevice
{
public:
    // The base class is called first so that CountCalls still sees the request. Equal layouts get
    // the same declaration and different layouts get different ones, so the tests can compare
    // pointers to tell whether two requests came down to one layout.
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& key) override
    {
        RecordingGfxDevice::GetVertexDeclaration(key);
        requests.push_back(key);
        std::unique_ptr<VertexDeclaration>& declaration = declarations[key];
        if (declaration == nullptr)
            declaration.reset(new VertexDeclaration());
        return declaration.get();
    }
    // Holds one entry per call, in call order and with repeats, so its size shows how often a
    // format had to go to the device instead of its cache.
    std::vector<VertexChannelsInfo> requests;
    // Owns the declarations. The pointers handed out stay valid as the map grows, until the device
    // is destroyed.
    std::map<VertexChannelsInfo, std::unique_ptr<VertexDeclaration>> declarations;
};

// Installs the recording device as both the current and the real device for the length of a test.
struct DeclarationScope
{
    DeclarationScope()
    {
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        // Starts with no required channels, so a channel the format lacks is not filled in on the
        // device's behalf. A test that needs a required channel sets it after creating the scope.
        gGraphicsCaps.requiredShaderChannels = 0;
    }
    // Both keepers are constructed before the constructor body runs, so they exist before it
    // replaces the devices and changes the caps.
    KeepGfxDevices keep;
    KeepGraphicsCaps caps;
    DeclarationDevice device;
};

// A format of its own (not the manager's) over the channels in one stream.
MeshVertexFormat SingleStreamFormat(uint32_t channels, uint32_t id = 900)
{
    // Zeroed first, so that channels outside the mask don't hold leftover stack values.
    ChannelInfo records[kShaderChannelCount] = {};
    BuildSingleStreamChannelInfo(channels, VertexLayouts::kVertexChannelsDefault, records);
    return MeshVertexFormat(id, VertexChannelsInfo(records), false);
}

TEST(MeshVertexFormat, MissingTextureCoordinatesAreDroppedOrBoundToALowerSet)
{
    DeclarationScope scope;
    MeshVertexFormat format = SingleStreamFormat(kPosition | kNormal | kUV1);
    // The format lacks UV0, so it falls out of the wanted mask; there is no lower set to take its
    // place.
    EXPECT_EQ(kPosition | kNormal | kUV1, format.RemoveUnusedChannels(kPosition | kNormal | kUV0 | kUV1));

    format.GetVertexDeclaration(kPosition | kNormal | kUV0 | kUV1, nullptr);
    ASSERT_EQ(1u, scope.device.requests.size());
    // This refers into the requests vector, which the next request may reallocate, so it has to be
    // read before then.
    const VertexChannelsInfo& dropped = scope.device.requests[0];
    EXPECT_FALSE(dropped[kShaderChannelTexCoord0].IsValid());
    EXPECT_EQ(format.GetChannels()[kShaderChannelTexCoord1], dropped[kShaderChannelTexCoord1]);

    // UV2 is missing but UV1 is present, so set 2 gets the stream, offset and format of set 1.
    format.GetVertexDeclaration(kUV1 | kUV2, nullptr);
    ASSERT_EQ(2u, scope.device.requests.size());
    const VertexChannelsInfo& bound = scope.device.requests[1];
    EXPECT_EQ(format.GetChannels()[kShaderChannelTexCoord1], bound[kShaderChannelTexCoord2]) << "set 2 reads set 1";
    EXPECT_FALSE(bound[kShaderChannelVertex].IsValid()) << "only wanted channels are bound";
}

// The format has neither normals nor tangents and the device requires none, so both requests
// reduce to position and UV0 before the cache is searched. The second is answered without asking
// the device.
TEST(MeshVertexFormat, RequestsDifferingOnlyInMissingChannelsShareOneEntry)
{
    DeclarationScope scope;
    MeshVertexFormat format = SingleStreamFormat(kPosition | kUV0);
    VertexDeclaration* plain = format.GetVertexDeclaration(kPosition | kUV0, nullptr);
    VertexDeclaration* withNormals = format.GetVertexDeclaration(kPosition | kUV0 | kNormal | kTangent, nullptr);
    EXPECT_EQ(plain, withNormals);
    EXPECT_EQ(1u, format.GetCachedDeclarationCount());
    EXPECT_EQ(1, scope.device.CountCalls("GetVertexDeclaration"));
    EXPECT_FALSE(scope.device.requests[0][kShaderChannelNormal].IsValid());
}

TEST(MeshVertexFormat, AMissingColourTheDeviceRequiresReadsAStreamAfterTheLastOne)
{
    DeclarationScope scope;
    gGraphicsCaps.requiredShaderChannels = kColor;
    ChannelInfo records[kShaderChannelCount] = {};
    // Position is in stream 0 and UV0 in stream 1, which makes 2 the first free stream.
    records[kShaderChannelVertex] = {0, 0, kFormatFloat32, 3};
    records[kShaderChannelTexCoord0] = {1, 0, kFormatFloat32, 2};
    MeshVertexFormat format(901, VertexChannelsInfo(records), false);
    format.GetVertexDeclaration(kPosition | kColor, nullptr);
    ASSERT_EQ(1u, scope.device.requests.size());
    // The fields are stream, offset, format and dimension: colour is read from offset 0 of stream
    // 2 as four 8-bit components.
    EXPECT_EQ((ChannelInfo{2, 0, kFormatColor8, 4}), scope.device.requests[0][kShaderChannelColor]);

    // A device that does not require it binds no colour.
    gGraphicsCaps.requiredShaderChannels = 0;
    // The channels asked for next are the same as before, so without this the declaration made
    // under the old caps could come back from the cache and there would be no second request to
    // look at.
    format.ClearDeclarations();
    format.GetVertexDeclaration(kPosition | kColor, nullptr);
    EXPECT_FALSE(scope.device.requests[1][kShaderChannelColor].IsValid());
}

// The first format has no colour. Asked alone it leaves colour unbound; with the second format
// beside it, colour comes from there. The two results must therefore be cached apart, although the
// wanted channels are the same.
TEST(MeshVertexFormat, TheSecondFormatIsPartOfTheKeyAndFollowsThisFormatsStreams)
{
    DeclarationScope scope;
    MeshVertexFormat format = SingleStreamFormat(kPosition | kUV1, 902);
    // Has an id of its own, different from the first format's.
    MeshVertexFormat second = SingleStreamFormat(kColor | kNormal, 903);
    VertexDeclaration* alone = format.GetVertexDeclaration(kPosition | kColor | kUV1, nullptr);
    VertexDeclaration* both = format.GetVertexDeclaration(kPosition | kColor | kUV1, &second);
    EXPECT_EQ(2u, format.GetCachedDeclarationCount());
    EXPECT_NE(alone, both);
    const VertexChannelsInfo& key = scope.device.requests[1];
    EXPECT_EQ(0, key[kShaderChannelVertex].stream);
    EXPECT_EQ(1, key[kShaderChannelColor].stream) << "the second format's colour, in the stream after this format's";
    // Within the second format the normal's three floats take bytes 0 to 11, so colour starts at
    // 12. The normal still counts for the offset although it was not asked for.
    EXPECT_EQ(12, key[kShaderChannelColor].offset);
    EXPECT_EQ(0, key[kShaderChannelTexCoord1].stream);
    EXPECT_FALSE(scope.device.requests[0][kShaderChannelColor].IsValid());
    // The same channels with the same second format hit the cache, so the device's call count
    // stays at 2.
    EXPECT_EQ(both, format.GetVertexDeclaration(kPosition | kColor | kUV1, &second)) << "cached";
    EXPECT_EQ(2, scope.device.CountCalls("GetVertexDeclaration"));
}

TEST(MeshVertexFormat, TheManagerSharesFormatsAndReleasesDeclarations)
{
    DeclarationScope scope;
    MeshVertexFormatManager& manager = GetMeshVertexFormatManager();
    const uint32_t maskA = kPosition | kNormal | kUV2 | kTangent;
    const uint32_t maskB = kPosition | kUV0 | kUV2 | kTangent;
    MeshVertexFormat* a = manager.GetDefault(maskA);
    MeshVertexFormat* b = manager.GetDefault(maskB);
    EXPECT_EQ(a, manager.GetDefault(maskA));
    // Ids follow the order of creation. This relies on the manager creating the two formats one
    // right after the other; a mask requested earlier elsewhere would keep its older id.
    EXPECT_EQ(a->GetFormatID() + 1, b->GetFormatID());
    EXPECT_EQ(maskA, a->GetAvailableChannels());
    EXPECT_EQ(1, a->GetUsedStreamCount());

    VertexDeclaration* first = a->GetVertexDeclaration(maskA, nullptr);
    // Empties the cached declarations but keeps the formats, so the pointer a can still be used.
    manager.ReleaseAll();
    EXPECT_EQ(0u, a->GetCachedDeclarationCount());
    // The device returns the same pointer for an equal layout, so this alone would not show a new
    // request; the call count of 2 does.
    EXPECT_EQ(first, a->GetVertexDeclaration(maskA, nullptr)) << "asked of the device again";
    EXPECT_EQ(2, scope.device.CountCalls("GetVertexDeclaration"));
}

TEST(MeshVertexFormat, ScriptingLayoutsConvertBothWays)
{
    // Pairs of scripting type and native format, checked in both directions. Types 0 to 4 are that
    // many 32-bit floats, 5 and 6 are two and four half floats, and 7 is a four-component colour.
    const struct
    {
        int32_t type;
        ChannelFormatDimension native;
    } types[] = {{0, {kFormatFloat32, 0}}, {1, {kFormatFloat32, 1}}, {4, {kFormatFloat32, 4}},
                 {5, {kFormatFloat16, 2}}, {6, {kFormatFloat16, 4}}, {7, {kFormatColor8, 4}}};
    for (const auto& t : types)
    {
        const ChannelFormatDimension native = ScriptingToNativeVertexDataType(t.type);
        EXPECT_EQ(t.native.format, native.format) << t.type;
        EXPECT_EQ(t.native.dimension, native.dimension) << t.type;
        EXPECT_EQ(t.type, NativeToScriptingVertexDataType(native));
    }
    {
        // Captured in a block of its own, so the log holds just the messages of these two calls,
        // in order.
        LogCapture log;
        // 8 is one past the last type. Both directions report failure as 0, which is also what an
        // absent channel converts to.
        EXPECT_EQ(0, ScriptingToNativeVertexDataType(8).dimension);
        EXPECT_EQ(0, NativeToScriptingVertexDataType({kFormatSNorm8, 4}));
        EXPECT_EQ((std::vector<std::string>{"Unknown VertexDataType", "Format does not match a VertexDataType"}), log.Lines());
    }

    ScriptingVertexDataLayout layouts[5];
    layouts[0].channels[kShaderChannelVertex] = kScriptingVertexDataFloat3;
    layouts[0].channels[kShaderChannelColor] = kScriptingVertexDataColor;
    layouts[1].channels[kShaderChannelTexCoord0] = kScriptingVertexDataHalf2;
    VertexStreamsLayout streams = {};
    VertexChannelsLayout channels = {};
    ASSERT_TRUE(ScriptingToNativeVertexLayout(layouts, 2, streams, channels));
    EXPECT_EQ(kPosition | kColor, streams.channelMasks[0]);
    EXPECT_EQ(kUV0, streams.channelMasks[1]);
    VertexData data;
    // The streams are read back from real vertex data built with the converted layout, so the
    // round trip covers the native layout as well as the two conversions.
    ASSERT_TRUE(data.Resize(1, kPosition | kColor | kUV0, 0, streams, channels));
    ScriptingVertexDataLayout back[kMaxVertexStreams];
    int streamCount = 0;
    NativeToScriptingVertexLayout(data.GetChannels(), back, streamCount);
    EXPECT_EQ(2, streamCount);
    EXPECT_EQ(kScriptingVertexDataHalf2, back[1].channels[kShaderChannelTexCoord0]);
    EXPECT_EQ(kScriptingVertexDataColor, back[0].channels[kShaderChannelColor]);

    // Each case breaks one rule and keeps the others, so exactly one message is expected. A
    // position type of 2 is two floats, too few for a position; 3 is valid.
    struct Refusal
    {
        int streams;
        int32_t position;
        bool colourTwice;
        const char* message;
    } refusals[] = {{0, 3, false, "Invalid number of vertex streams"},
                    {5, 3, false, "Invalid number of vertex streams"},
                    {1, 2, false, "Vertex layout requires Float3 or Float4 positions"},
                    {2, 3, true, "Channel was already defined in another vertex stream: color"}};
    for (const Refusal& r : refusals)
    {
        // Five elements, so that the refused count of 5 still describes an array that exists.
        ScriptingVertexDataLayout in[5];
        in[0].channels[kShaderChannelVertex] = r.position;
        in[0].channels[kShaderChannelColor] = kScriptingVertexDataColor;
        if (r.colourTwice)
            in[1].channels[kShaderChannelColor] = kScriptingVertexDataColor;
        VertexStreamsLayout s = {};
        VertexChannelsLayout c = {};
        // Created anew for each case, so messages of earlier cases don't count.
        LogCapture log;
        EXPECT_FALSE(ScriptingToNativeVertexLayout(in, r.streams, s, c));
        EXPECT_EQ((std::vector<std::string>{r.message}), log.Lines());
    }
}
} // namespace
