// Bounds of a mesh and its submeshes, extraction into plain arrays, the
// transformed copy, the per-owner instance and the preferred texture set.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/Math/Quaternion.h"
#include "Testing/LogCapture.h"
#include "Testing/NearEquality.h"

namespace
{
using namespace meshbits;

// Checks the mesh data that is computed or copied on the CPU: boxes, index ranges, extracted
// arrays, baked copies and owner instances. Tests build a mesh with Make, size its vertices, write
// channels, and then set submeshes, whose ranges and boxes are derived from the data already
// present. Mesh users append to one shared message list, which the fixture empties first so that
// tests can compare it whole. Objects put in the objects list are destroyed by the fixture at the
// end of the test.
struct MeshBoundsTest : ::testing::Test
{
    MeshBoundsTest() { MeshMessages().clear(); }
    // The destructor body runs before the members are destroyed, so the objects go while scope
    // still exists.
    ~MeshBoundsTest() override
    {
        for (Object* object : objects)
            DestroyObject(*object);
    }
    Mesh& Make(const char* name = "Bounded")
    {
        Mesh& mesh = NewMesh(name);
        objects.push_back(&mesh);
        return mesh;
    }
    RecordingDeviceScope scope;
    std::vector<Object*> objects;
};

TEST_F(MeshBoundsTest, BoundsOfTheMeshAndItsSubmeshes)
{
    Mesh& mesh = Make();
    MeshUser& user = NewMeshUser("u");
    objects.push_back(&user);
    // The user has to be registered before the recalculation, or the message expected below would
    // not reach it.
    mesh.AddObjectUser(user.node);
    // With no vertices there is nothing to enclose: both boxes collapse to zero and the user still
    // gets its one message. GetSubMesh(0) works here although no submesh has been set.
    mesh.RecalculateBounds();
    EXPECT_EQ(AABB(Vector3f::zero, Vector3f::zero), mesh.GetLocalAABB());
    EXPECT_EQ(AABB(Vector3f::zero, Vector3f::zero), mesh.GetSubMesh(0).localAABB);
    EXPECT_EQ((std::vector<std::string>{"u bounds Bounded"}), MeshMessages());

    mesh.ResizeVertices(10, kPosition);
    std::vector<float> positions;
    // Vertex i lies at (i, -i, 1), which makes the boxes easy to derive from vertex numbers.
    for (int i = 0; i < 10; ++i)
        positions.insert(positions.end(), {float(i), float(-i), 1.0f});
    WriteFloatChannel(mesh, kShaderChannelVertex, positions);
    // Indices 5, 9 and 7 span vertices 5 to 9, so the count is 9 - 5 + 1 = 5, including 6 and 8,
    // which no index names.
    SetSubMeshes(mesh, {{kPrimitiveTriangles, {5, 9, 7}}, {kPrimitiveLines, {}}});
    EXPECT_EQ(5u, mesh.GetSubMesh(0).firstVertex);
    EXPECT_EQ(5u, mesh.GetSubMesh(0).vertexCount);
    EXPECT_EQ(0u, mesh.GetSubMesh(1).vertexCount);
    // The box is given as centre and half size: x runs from 0 to 9, hence 4.5 and 4.5. For the
    // submesh x runs from 5 to 9, hence 7 and 2.
    EXPECT_EQ(AABB(Vector3f(4.5f, -4.5f, 1), Vector3f(4.5f, 4.5f, 0)), mesh.GetLocalAABB());
    EXPECT_EQ(AABB(Vector3f(7, -7, 1), Vector3f(2, 2, 0)), mesh.GetSubMesh(0).localAABB);
    EXPECT_EQ(AABB(Vector3f::zero, Vector3f::zero), mesh.GetSubMesh(1).localAABB);
}

// Index lists around the eight-at-a-time width, with the extremes in the
// whole groups, in the tail and on both sides of 32,768.
TEST_F(MeshBoundsTest, TheVertexRangeOfASubmeshSpansItsSmallestAndLargestIndex)
{
    struct Case
    {
        std::vector<uint16_t> indices;
        uint32_t firstVertex, vertexCount;
    };
    // The nine-index case has its minimum, 1, in the tail after one whole group. Values around
    // 0x7FFF and 0x8000 would be misordered by a signed 16-bit comparison. A span from 0 to 0xFFFF
    // counts 0x10000 vertices, one more than 16 bits hold.
    std::vector<Case> cases = {
        {{3}, 3, 1},
        {{9, 2, 7, 5, 4, 8, 6, 3}, 2, 8},
        {{10, 11, 12, 13, 14, 15, 16, 17, 1}, 1, 17},
        {{0x7FFF, 0x8000, 0x8001, 0x7FFE, 0x8000, 0x8000, 0x8000, 0x8000, 0xFFFF, 0x0000, 0x1234}, 0, 0x10000},
        {std::vector<uint16_t>(16, 0x8000), 0x8000, 1},
        {std::vector<uint16_t>(24, 40000), 39999, 3},
        {{}, 0, 0x10000},
    };
    // Sixteen equal values fill two groups and the maximum follows alone in the tail: 0xFFFF -
    // 0x8000 + 1 = 0x8000.
    cases[4].indices.push_back(0xFFFF);
    cases[4].vertexCount = 0x8000;
    // The minimum sits inside the second group and the maximum in the last place of the third, so
    // both must survive the merge of the groups: 39999 to 40001 is 3 vertices.
    cases[5].indices[12] = 39999;
    cases[5].indices[23] = 40001;
    // Every group of eight meets values on both sides of 32,768.
    for (uint16_t value : {uint16_t(0x7FFF), uint16_t(0x8000), uint16_t(0xFFFF), uint16_t(0x0000)})
        cases[6].indices.insert(cases[6].indices.end(), 8, value);
    cases[6].indices.push_back(0x1234);
    // One submesh per case, each after the others in one buffer: most start
    // at an index that is not a multiple of eight.
    std::vector<SubMeshIndices> submeshes;
    // The lists hold 1, 8, 9, 11 and more indices, so the submeshes start at indices 0, 1, 9, 18
    // and so on. Points accept any index count.
    for (const Case& c : cases)
        submeshes.push_back({kPrimitivePoints, c.indices});
    // The mesh gets no vertices, so the ranges must come from the indices alone.
    Mesh& mesh = Make();
    SetSubMeshes(mesh, submeshes);
    for (size_t i = 0; i < cases.size(); ++i)
    {
        EXPECT_EQ(cases[i].firstVertex, mesh.GetSubMesh(uint32_t(i)).firstVertex) << "case " << i;
        EXPECT_EQ(cases[i].vertexCount, mesh.GetSubMesh(uint32_t(i)).vertexCount) << "case " << i;
    }
}

TEST_F(MeshBoundsTest, ExtractionConvertsAndFillsAbsentChannelsWithZeros)
{
    Mesh& mesh = Make();
    VertexChannelsLayout layout = VertexLayouts::kVertexChannelsDefault;
    layout.channels[kShaderChannelTexCoord0] = {kFormatFloat32, 3};
    // Normals and colours are left out on purpose, so that their extraction has to fill in zeros.
    mesh.ResizeVertices(2, kPosition | kUV0 | kTangent, 0, layout);
    WriteFloatChannel(mesh, kShaderChannelTexCoord0, {1, 2, 3, 4, 5, 6});
    WriteFloatChannel(mesh, kShaderChannelTangent, {1, 0, 0, -1, 0, 1, 0, 1});
    float uv[2 * 4];
    // Three stored floats widen to four per vertex: 1, 2, 3, 0 and then 4, 5, 6, 0.
    mesh.ExtractUvArray(0, uv, 4);
    EXPECT_EQ(6.0f, uv[6]);
    EXPECT_EQ(0.0f, uv[7]) << "the fourth component is zero";
    // With one component per vertex the output is packed as 1, 4, so the second vertex lands at
    // uv[1].
    mesh.ExtractUvArray(0, uv, 1);
    EXPECT_EQ(4.0f, uv[1]);
    // Filled with nines so that zeros afterwards prove that extraction wrote them.
    Vector3f normals[2] = {Vector3f(9, 9, 9), Vector3f(9, 9, 9)};
    mesh.ExtractNormalArray(normals);
    EXPECT_EQ(Vector3f::zero, normals[1]);
    Vector4f tangents[2];
    mesh.ExtractTangentArray(tangents);
    EXPECT_EQ(-1.0f, tangents[0].w);
    ColorRGBA32 colors[2] = {ColorRGBA32(1, 1, 1, 1), ColorRGBA32(1, 1, 1, 1)};
    mesh.ExtractColorArray(colors);
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 0), colors[1]) << "no colours: zeros";
}

TEST_F(MeshBoundsTest, TheTransformedCopyKeepsNormalsUnitLength)
{
    Mesh& source = Make("Text");
    source.ResizeVertices(3, kPosition | kNormal | kColor | kUV0 | kTangent);
    WriteFloatChannel(source, kShaderChannelVertex, {1, 0, 0, 0, 1, 0, 0, 0, 1});
    // The third normal has no length, so it cannot be scaled to unit length.
    WriteFloatChannel(source, kShaderChannelNormal, {1, 0, 0, 0, 1, 0, 0, 0, 0});
    WriteFloatChannel(source, kShaderChannelTangent, {0, 0, 1, -1, 0, 0, 1, 1, 1, 0, 0, 1});
    WriteFloatChannel(source, kShaderChannelTexCoord0, {0.5f, 0.25f, 1, 1, 0, 0});
    WriteColorChannel(source, {ColorRGBA32(1, 2, 3, 4), ColorRGBA32(5, 6, 7, 8), ColorRGBA32(9, 10, 11, 12)});
    SetSubMeshes(source, {{kPrimitiveTriangles, {0, 1, 2}}});

    Mesh& baked = Make("Baked");
    // The target starts with more vertices and another texture set, so the copy must replace its
    // layout as well as its values.
    baked.ResizeVertices(7, kPosition | kUV2);
    Matrix4x4f matrix;
    // A turn of 90 degrees about z with scale 2: (1, 0, 0) becomes (2, 0, 0), then (0, 2, 0), and
    // the translation makes it (10, 2, 0). Normals take the turn but neither the scale nor the
    // translation.
    matrix.SetTRS(Vector3f(10, 0, 0), Quaternionf(0, 0, 0.7071068f, 0.7071068f), Vector3f(2, 2, 2));
    MeshUser& user = NewMeshUser("u");
    objects.push_back(&user);
    // Registered after the resize, so the single message expected at the end comes from the copy.
    baked.AddObjectUser(user.node);
    baked.CopyTransformed(source, matrix);

    EXPECT_EQ(3u, baked.GetVertexCount());
    EXPECT_EQ(source.GetAvailableChannels(), baked.GetAvailableChannels()) << "the set the source lacks is gone";
    EXPECT_VECTOR3_NEAR(Vector3f(10, 2, 0), ReadPositions(baked)[0], 1e-5f);
    Vector3f normals[3];
    baked.ExtractNormalArray(normals);
    EXPECT_VECTOR3_NEAR(Vector3f(0, 1, 0), normals[0], 1e-5f);
    EXPECT_VECTOR3_NEAR(Vector3f(-1, 0, 0), normals[1], 1e-5f);
    EXPECT_EQ(Vector3f::zero, normals[2]) << "too short to normalise";
    Vector4f tangents[3];
    baked.ExtractTangentArray(tangents);
    // The scale of 2 must not remain in the tangent's direction, while w, the sign of -1 checked
    // next, passes through unchanged.
    EXPECT_NEAR(1.0f, Magnitude(Vector3f(tangents[2].x, tangents[2].y, tangents[2].z)), 1e-5f);
    EXPECT_EQ(-1.0f, tangents[0].w);
    ColorRGBA32 colors[3];
    baked.ExtractColorArray(colors);
    EXPECT_EQ(ColorRGBA32(9, 10, 11, 12), colors[2]);
    float uv[6];
    baked.ExtractUvArray(0, uv, 2);
    EXPECT_EQ(0.25f, uv[1]);
    EXPECT_EQ(3u, baked.GetTotalIndexCount());
    EXPECT_EQ(source.GetLocalAABB(), baked.GetLocalAABB()) << "the box is left for the caller to transform";
    EXPECT_TRUE(baked.IsVertexUploadPending());
    EXPECT_TRUE(baked.IsIndexUploadPending());
    EXPECT_EQ((std::vector<std::string>{"u modified Baked"}), MeshMessages());
}

TEST_F(MeshBoundsTest, AnOwnerGetsItsInstanceOnce)
{
    MeshUser& owner = NewMeshUser("owner");
    owner.SetName("Crate");
    objects.push_back(&owner);
    Mesh& shared = Make("Shared");
    shared.ResizeVertices(3, kPosition);

    LogCapture log;
    // The playing state is global, so it is remembered here and put back once the last instance
    // has been made.
    const bool playing = IsWorldPlaying();
    SetIsWorldPlaying(false);
    Mesh* instance = Mesh::GetInstantiatedMesh(&shared, owner);
    ASSERT_NE(nullptr, instance);
    objects.push_back(instance);
    EXPECT_NE(&shared, instance);
    EXPECT_STREQ("Shared Instance", instance->GetName());
    EXPECT_EQ(owner.GetInstanceID(), instance->GetInstanceOwnerID());
    EXPECT_EQ(1, log.Count("Instantiating mesh due to calling MeshFilter.mesh during edit mode."));
    // Asking again with the instance itself returns it, because it already carries this owner's
    // ID.
    EXPECT_EQ(instance, Mesh::GetInstantiatedMesh(instance, owner));

    // Without a mesh, or one without bytes: a fresh one named after the owner.
    SetIsWorldPlaying(true);
    Mesh* fresh = Mesh::GetInstantiatedMesh(nullptr, owner);
    SetIsWorldPlaying(playing);
    objects.push_back(fresh);
    EXPECT_STREQ("Crate", fresh->GetName());
    EXPECT_NE(0u, fresh->GetMeshID()) << "woken";
    // The log still holds the one edit-mode message, so neither the repeated request nor the one
    // while playing added another.
    EXPECT_EQ(1, log.Count("Instantiating mesh")) << "no error while playing";
}

TEST_F(MeshBoundsTest, ThePreferredTextureSetIsTheNearestPresentOneBelow)
{
    Mesh& mesh = Make();
    mesh.ResizeVertices(1, kPosition | kUV0 | kUV2);
    // The search goes downwards from the channel asked for. Tangent comes after the texture sets
    // and finds set 2; normal and position come before them and find none.
    const struct
    {
        int channel;
        int expected;
    } cases[] = {{kShaderChannelTexCoord0, kShaderChannelTexCoord0},
                 {kShaderChannelTexCoord1, kShaderChannelTexCoord0},
                 {kShaderChannelTexCoord3, kShaderChannelTexCoord2},
                 {kShaderChannelTangent, kShaderChannelTexCoord2},
                 {kShaderChannelNormal, -1},
                 {kShaderChannelVertex, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, mesh.GetPreferredTexCoordChannel(c.channel)) << c.channel;
    mesh.RemoveChannel(kShaderChannelTexCoord0);
    // Set 2 is still present but lies above set 1, and the search does not go upwards.
    EXPECT_EQ(-1, mesh.GetPreferredTexCoordChannel(kShaderChannelTexCoord1));
}
} // namespace
