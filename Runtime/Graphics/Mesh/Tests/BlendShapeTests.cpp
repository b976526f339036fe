// Blend-shape data (sparse frames, channels, lookups, copies) and the
// animation binding of blend-shape weights.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Filters/Mesh/BlendShapeAnimationBinding.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Testing/LogCapture.h"

namespace
{
dynamic_array<Vector3f> Vectors(const std::vector<Vector3f>& values)
{
    return dynamic_array<Vector3f>(values.begin(), values.end());
}

// Reference for the name hashes, taken from zlib directly: CRC-32 over the bytes before the
// terminating zero.
uint32_t ZlibCrc(const char* text)
{
    return static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(text), static_cast<uInt>(std::strlen(text))));
}

// All three frames append to one vertices array, so each firstVertex is the array's length before
// its call, and later checks depend on earlier ones.
TEST(BlendShapeData, FramesKeepOnlyTheVerticesTheyChange)
{
    BlendShapeVertices vertices;
    BlendShape moved;
    EXPECT_EQ(2u, SetBlendShapeVertices(Vectors({{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 2}}), Vectors({}), Vectors({}), vertices, moved));
    EXPECT_EQ(0u, moved.firstVertex);
    ASSERT_EQ(2u, vertices.size());
    // Entries hold the number of the mesh vertex, not a place in the list: of the four deltas, 0
    // and 2 are zero, which leaves 1 and 3.
    EXPECT_EQ(1u, vertices[0].index);
    EXPECT_EQ(3u, vertices[1].index);
    EXPECT_EQ(Vector3f::zero, vertices[1].normal) << "no normals given";
    EXPECT_FALSE(moved.hasNormals);

    BlendShape tiny;
    // Both deltas are non-zero but at most 9e-6 long, and are dropped. The empty frame still gets
    // a start, 2.
    EXPECT_EQ(0u, SetBlendShapeVertices(Vectors({{1e-6f, 0, 0}, {0, 9e-6f, 0}}), Vectors({}), Vectors({}), vertices, tiny));
    EXPECT_EQ(0u, tiny.vertexCount);
    EXPECT_EQ(2u, tiny.firstVertex);

    BlendShape normalOnly;
    // A vertex with no position change is kept when its normal changes.
    EXPECT_EQ(
        1u, SetBlendShapeVertices(Vectors({{0, 0, 0}, {0, 0, 0}}), Vectors({{0, 0, 0}, {0, 0.5f, 0}}), Vectors({}), vertices, normalOnly));
    EXPECT_TRUE(normalOnly.hasNormals);
    EXPECT_FALSE(normalOnly.hasTangents);
    EXPECT_EQ(1u, vertices[2].index);
    // Slot 2 is this frame's only vertex. Swapping its normal for a tangent shows that UpdateFlags
    // clears a flag as well as setting one.
    vertices[2].normal = Vector3f::zero;
    vertices[2].tangent = Vector3f(0, 0, 1);
    normalOnly.UpdateFlags(vertices);
    EXPECT_FALSE(normalOnly.hasNormals);
    EXPECT_TRUE(normalOnly.hasTangents);
}

TEST(BlendShapeData, ChannelsAreFoundByNameAndByTheirCrc)
{
    BlendShapeData data;
    // The repeated name tests which match wins, and the accented one that hashing works on bytes
    // rather than letters.
    const char* names[] = {"Smile", "Blink", "Smile", "", "Ünïcödé"};
    for (int i = 0; i < 5; ++i)
    {
        BlendShapeChannel channel;
        InitializeChannel(names[i], i, 1, channel);
        EXPECT_EQ(ZlibCrc(names[i]), channel.nameHash) << names[i];
        data.channels.push_back(channel);
    }
    EXPECT_EQ(0u, data.channels[3].nameHash);
    EXPECT_EQ(0, GetChannelIndex(data, "Smile")) << "the first of two with one name";
    EXPECT_EQ(0, GetChannelIndex(data, ZlibCrc("Smile")));
    EXPECT_EQ(-1, GetChannelIndex(data, "smile"));
    EXPECT_EQ(-1, GetChannelIndex(data, 12345u));
    EXPECT_STREQ("Blink", GetChannelName(data, 1));
    EXPECT_STREQ("", GetChannelName(data, -1));
    EXPECT_STREQ("", GetChannelName(data, 5));

    BlendShapeData copy;
    copy = data;
    // The reference turns the next assignment into a self-assignment, which must keep the
    // channels.
    const BlendShapeData& same = copy;
    copy = same;
    ASSERT_EQ(5u, copy.channels.size());
    EXPECT_STREQ("Ünïcödé", GetChannelName(copy, 4));
    ClearBlendShapes(data);
    EXPECT_TRUE(data.channels.empty());
    EXPECT_STREQ("Blink", GetChannelName(copy, 1)) << "a deep copy";
}

// Records what the blend-shape class initialisation registers.
struct RecordingAnimation : IAnimation
{
    bool PathHashesToIndices(Orvik::Component&, const unsigned int*, size_t, unsigned short*) override { return false; }
    JobFence& GetReadWriteGlobalSpaceSkeletonPoseFence(Orvik::Component*) override { return fence; }
    JobFence fence;
    void RegisterIAnimationBinding(int classID, int customType, IAnimationBinding* binding) override
    {
        registrations.push_back({classID, customType});
        last = binding;
    }
    std::vector<std::pair<int, int>> registrations;
    // Not owned; stays null until a binding is registered, and the fixture's Binding()
    // dereferences it.
    IAnimationBinding* last = nullptr;
};

// Gives each test a renderer whose mesh has channels Smile, Blink and Frown at 0, 1 and 2, plus a
// recorder in place of the animation module.
struct BlendShapeBindingTest : ::testing::Test
{
    BlendShapeBindingTest() : mesh(NewMesh("Face"))
    {
        mesh.ResizeVertices(2, 1u << kShaderChannelVertex);
        BlendShapeData data;
        for (const char* name : {"Smile", "Blink", "Frown"})
        {
            BlendShapeChannel channel;
            InitializeChannel(name, 0, 1, channel);
            data.channels.push_back(channel);
        }
        mesh.SwapBlendShapeData(data);
        renderer = ORVIK_NEW(SkinnedMeshRenderer, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
        Object::AllocateAndAssignInstanceID(renderer);
        renderer->SetMesh(&mesh);
        // The recorder has to be set first: InitializeClass registers with the module present at
        // that moment.
        SetIAnimation(&animation);
        SkinnedMeshRenderer::InitializeClass();
    }
    ~BlendShapeBindingTest() override
    {
        // Undoes the setup in reverse, the renderer going before the mesh it was given.
        SkinnedMeshRenderer::CleanupClass();
        SetIAnimation(nullptr);
        DestroyObject(*renderer);
        DestroyObject(mesh);
    }
    const IAnimationBinding& Binding() { return *animation.last; }

    RecordingAnimation animation;
    Mesh& mesh;
    SkinnedMeshRenderer* renderer = nullptr;
};

TEST_F(BlendShapeBindingTest, TheClassInitialisationRegistersOneBinding)
{
    EXPECT_EQ((std::vector<std::pair<int, int>>{{137, 20}}), animation.registrations);
    // Each InitializeClass is paired with a CleanupClass, the last one in the fixture's
    // destructor. The count must stay at the one registration made by the constructor.
    SkinnedMeshRenderer::CleanupClass();
    SetIAnimation(nullptr);
    SkinnedMeshRenderer::InitializeClass();
    EXPECT_EQ(1u, animation.registrations.size()) << "without the module nothing is registered";
}

TEST_F(BlendShapeBindingTest, CurvesBindToChannelsByTheHashOfTheirName)
{
    OrvikEngine::Animation::GenericBinding binding;
    // The attribute is the CRC of what follows the prefix, here Blink.
    EXPECT_TRUE(Binding().GenerateBinding("blendShape.Blink", false, binding));
    EXPECT_EQ(ZlibCrc("Blink"), binding.attribute);
    EXPECT_FALSE(Binding().GenerateBinding("blendShape.Blink", true, binding)) << "no object references";
    EXPECT_FALSE(Binding().GenerateBinding("BlendShape.Blink", false, binding)) << "the prefix's case counts";
    OrvikEngine::Animation::GenericBinding bare;
    // The prefix alone still generates a binding; it fails later, in BindValue.
    EXPECT_TRUE(Binding().GenerateBinding("blendShape.", false, bare));
    EXPECT_EQ(0u, bare.attribute);

    OrvikEngine::Animation::BoundCurve bound;
    bound.targetObject = renderer;
    // Resolves the hash to a channel and leaves the result in bound, which the later calls use:
    // Blink is channel 1, as the weight and the path show.
    EXPECT_EQ(100002, Binding().BindValue(*renderer, binding, bound));
    Binding().SetFloatValue(bound, 42.0f);
    EXPECT_EQ(42.0f, renderer->GetBlendShapeWeight(1));
    EXPECT_EQ(3u, renderer->GetBlendShapeWeightCount());
    EXPECT_EQ(42.0f, Binding().GetFloatValue(bound));
    EXPECT_EQ("m_BlendShapeWeights.Array.data[1]", Binding().CurveAttributeToSerializedPath(bound));

    EXPECT_EQ(-1, Binding().BindValue(*renderer, bare, bound)) << "no channel has the empty name";
    renderer->SetMesh(nullptr);
    EXPECT_EQ(-1, Binding().BindValue(*renderer, binding, bound));
    {
        LogCapture log;
        // With the mesh gone even index 0 is reported, while the message still gives size 3.
        renderer->SetBlendShapeWeight(0, 1.0f);
        EXPECT_EQ((std::vector<std::string>{"Array index (0) is out of bounds (size=3)"}), log.Lines());
    }
}

TEST_F(BlendShapeBindingTest, PropertyPathsNameChannelsOfSkinnedRenderersOnly)
{
    // Index 3 is one past the last channel. 4294967295 is 2^32 - 1, which reads as -1 in a signed
    // 32-bit integer, and 4294967297 would wrap to 1, a real channel; the row of nines exceeds 64
    // bits. Text after the bracket, as in .x, does not matter.
    const struct
    {
        const char* path;
        const char* attribute;
    } cases[] = {
        {"m_BlendShapeWeights.Array.data[2]", "blendShape.Frown"},
        {"m_BlendShapeWeights.Array.data[0].x", "blendShape.Smile"},
        {"m_BlendShapeWeights.Array.data[3]", ""},
        {"m_BlendShapeWeights.Array.data[4294967295]", ""},
        {"m_BlendShapeWeights.Array.data[4294967297]", ""},
        {"m_BlendShapeWeights.Array.data[99999999999999999999999]", ""},
        {"m_BlendShapeWeights.Array.data[]", ""},
        {"m_Materials.Array.data[0]", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.attribute, Binding().SerializedPropertyPathToCurveAttribute(*renderer, c.path)) << c.path;

    // A mesh renderer is no skinned mesh renderer.
    Object* meshRenderer = Object::Produce(CLASS_MeshRenderer, 0, kMemBaseObject, kCreateRegistered);
    ASSERT_NE(nullptr, meshRenderer);
    EXPECT_EQ("", Binding().SerializedPropertyPathToCurveAttribute(*meshRenderer, "m_BlendShapeWeights.Array.data[0]"));
    // Made by this test, so the fixture does not destroy it.
    DestroyObject(*meshRenderer);
}
} // namespace
