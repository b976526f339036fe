// Compressed meshes: what the writer stores at a compression level, what
// the readers rebuild, the skin weight walk, the colour format choice, the
// rebuilt normals, older texture-coordinate data, copies in memory, and the
// checks that refuse a corrupt compressed form.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Graphics/Mesh/CompressedMesh.h"
#include "Runtime/Graphics/Mesh/Tests/MeshTransferTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
using namespace meshtransfer;

// Owns the meshes a test makes, so a test that stops at a failed ASSERT still has them destroyed.
struct CompressedMeshTest : ::testing::Test
{
    // Members are destroyed after this body, so the meshes go while scope still exists.
    ~CompressedMeshTest() override
    {
        for (Object* object : objects)
            DestroyObject(*object);
    }
    Mesh& Make(const char* name = "Packed")
    {
        Mesh& mesh = NewMesh(name);
        objects.push_back(&mesh);
        return mesh;
    }
    RecordingDeviceScope scope;
    std::vector<Object*> objects;
};

// The stored record as plain containers, to see what the writer put where.
struct StoredMeshView
{
    std::string name;
    std::vector<SubMesh> submeshes;
    BlendShapeData shapes;
    dynamic_array<Matrix4x4f> bindPose{kMemTempAlloc};
    dynamic_array<uint32_t> hashes{kMemTempAlloc};
    uint32_t root = 0;
    UInt8 compression = 0;
    bool readable = false, keepVertices = false, keepIndices = false;
    dynamic_array<uint8_t> indices{kMemTempAlloc};
    dynamic_array<BoneInfluence> skin{kMemTempAlloc};
    VertexData vertices;
    CompressedMesh compressed;

    static const char* GetTypeString() { return "Mesh"; }
    // The bytes come from WriteMesh, so the fields have to follow the order in which the mesh
    // writes them; one left out would shift those that come after.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(submeshes, "m_SubMeshes");
        transfer.Transfer(shapes, "m_Shapes");
        transfer.Transfer(bindPose, "m_BindPose");
        transfer.Transfer(hashes, "m_BoneNameHashes");
        transfer.Transfer(root, "m_RootBoneNameHash");
        transfer.Transfer(compression, "m_MeshCompression");
        transfer.Transfer(readable, "m_IsReadable");
        transfer.Transfer(keepVertices, "m_KeepVertices");
        transfer.Transfer(keepIndices, "m_KeepIndices");
        transfer.Align();
        TransferAlignedByteArray(transfer, indices, "m_IndexBuffer");
        transfer.Transfer(skin, "m_Skin");
        transfer.Transfer(vertices, "m_VertexData");
        transfer.Align();
        transfer.Transfer(compressed, "m_CompressedMesh");
    }
};

TEST_F(CompressedMeshTest, QualityRowsFollowTheTable)
{
    // Columns are bits for positions, normals, texture coordinates and colours. From level 1 up no
    // column rises with the level; level 0 holds -1 throughout.
    const int rows[4][4] = {{-1, -1, -1, -1}, {20, 8, 16, 8}, {16, 8, 10, 6}, {10, 6, 8, 4}};
    for (int level = 0; level < 4; ++level)
    {
        const CompressedMeshQuality& q = CompressedMesh::GetQuality(level);
        EXPECT_EQ(rows[level][0], q.vertexBits);
        EXPECT_EQ(rows[level][1], q.normalBits);
        EXPECT_EQ(rows[level][2], q.uvBits);
        EXPECT_EQ(rows[level][3], q.colorBits);
    }
}

// Looks at the stored record through StoredMeshView first, then reads the same bytes into a mesh
// and compares it with the source, within what each bit count allows.
TEST_F(CompressedMeshTest, LevelTwoStoresOnlyThePackedFormAndReadsBackQuantised)
{
    Mesh& source = Make();
    FillRichMesh(source);
    source.SetMeshCompression(2);
    const dynamic_array<UInt8> bytes = WriteMesh(source);

    StoredMeshView view;
    ReadFromBytes(view, bytes);
    EXPECT_EQ(2, view.compression);
    EXPECT_TRUE(view.indices.empty());
    EXPECT_TRUE(view.skin.empty());
    EXPECT_EQ(0u, view.vertices.GetVertexCount());
    // Six vertices of three floats. The bit sizes checked next are those of the level 2 row: 16, 8
    // and 6.
    EXPECT_EQ(18u, view.compressed.m_Vertices.m_NumItems);
    EXPECT_EQ(16, view.compressed.m_Vertices.m_BitSize);
    EXPECT_EQ(8, view.compressed.m_Normals.m_BitSize);
    EXPECT_EQ(6, view.compressed.m_FloatColors.m_BitSize);
    EXPECT_EQ(10u, view.compressed.m_Triangles.m_NumItems);
    // Sets 0 and 1, two components each.
    EXPECT_EQ(0x55u, view.compressed.m_UVInfo);

    Mesh& read = Make("x");
    LogCapture log;
    ReadMesh(read, bytes);
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_EQ(2, read.GetMeshCompression());
    EXPECT_EQ(RawBytes(source.GetSharedMeshData().m_IndexBuffer), RawBytes(read.GetSharedMeshData().m_IndexBuffer));
    EXPECT_EQ(source.GetAvailableChannels(), read.GetAvailableChannels());
    const std::vector<Vector3f> a = ReadPositions(source);
    const std::vector<Vector3f> b = ReadPositions(read);
    // Sixteen bits split the range into 65535 steps. Rounding to the nearest costs half a step, so
    // a whole one leaves room for float error.
    const float step = view.compressed.m_Vertices.m_Range / 65535.0f;
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_NEAR(a[i].x, b[i].x, step);
        EXPECT_NEAR(a[i].z, b[i].z, step);
    }
    Vector3f na[6], nb[6];
    source.ExtractNormalArray(na);
    read.ExtractNormalArray(nb);
    for (int i = 0; i < 6; ++i)
    {
        // z is rebuilt from x, y and a sign, so it gathers the error of both and gets twice the
        // tolerance.
        EXPECT_NEAR(na[i].x, nb[i].x, 0.01f);
        EXPECT_NEAR(na[i].z, nb[i].z, 0.02f);
    }
    ColorRGBA32 ca[6], cb[6];
    source.ExtractColorArray(ca);
    read.ExtractColorArray(cb);
    // Six bits give 63 steps, so one step of a full 0 to 255 range is about 4.
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(ca[i].r, cb[i].r, 4);
    // The skin is quantised to 31ths.
    ASSERT_TRUE(read.HasBoneWeights());
    // 0.5 * 31 = 15.5 is cut to 15; the second weight takes the rest, 16, so the sum stays 31.
    const BoneInfluence& half = read.GetSharedMeshData().m_Skinning.m_Skin[1];
    EXPECT_FLOAT_EQ(15.0f / 31.0f, half.weight[0]);
    EXPECT_FLOAT_EQ(16.0f / 31.0f, half.weight[1]);
    EXPECT_EQ(0.0f, half.weight[2]);
    EXPECT_EQ(0.0f, half.weight[3]);
    EXPECT_EQ(0, half.boneIndex[3]);
    // 12.4, 9.3 and 6.2 are cut to 12, 9 and 6, and the fourth weight is what is missing to 31,
    // here 4.
    const BoneInfluence& four = read.GetSharedMeshData().m_Skinning.m_Skin[2];
    EXPECT_FLOAT_EQ(12.0f / 31.0f, four.weight[0]);
    EXPECT_FLOAT_EQ(9.0f / 31.0f, four.weight[1]);
    EXPECT_FLOAT_EQ(6.0f / 31.0f, four.weight[2]);
    EXPECT_FLOAT_EQ(4.0f / 31.0f, four.weight[3]);
    EXPECT_EQ(2, four.boneIndex[3]);
    // Bind poses, bounds and submeshes are stored as usual.
    EXPECT_EQ(RawBytes(source.GetSharedMeshData().m_Skinning.m_BindPose), RawBytes(read.GetSharedMeshData().m_Skinning.m_BindPose));
    EXPECT_EQ(source.GetSubMesh(1).topology, read.GetSubMesh(1).topology);
}

// A vertex's list ends once its weights reach 31. After three weights the fourth follows from the
// sum and is not stored.
TEST_F(CompressedMeshTest, TheSkinWalkStoresAsFewWeightsAsItCan)
{
    Mesh& mesh = Make();
    FillRichMesh(mesh);
    CompressedMesh compressed;
    compressed.Compress(mesh, CompressedMesh::GetQuality(1));
    std::vector<uint32_t> weights(compressed.m_Weights.m_NumItems);
    std::vector<uint32_t> bones(compressed.m_BoneIndices.m_NumItems);
    ASSERT_TRUE(compressed.m_Weights.UnpackInts(weights.data()));
    ASSERT_TRUE(compressed.m_BoneIndices.UnpackInts(bones.data()));
    // Vertex 0 (1, 0, 0, 0): 31; vertex 1 (0.5, 0.5): 15, 16; vertex 2
    // (0.4, 0.3, 0.2, 0.1): 12, 9, 6 and four bones; vertex 3 (0.7, 0.3): 21, 10.
    const std::vector<uint32_t> expected = {31, 15, 16, 12, 9, 6, 21, 10, 31, 15, 16};
    EXPECT_EQ(expected, weights);
    // One bone per stored weight, plus the fourth bone of vertex 2, whose weight is implied.
    EXPECT_EQ(11u + 1u, bones.size());
}

TEST_F(CompressedMeshTest, ColoursOutsideZeroToOneComeBackAsFloats)
{
    for (bool outside : {false, true})
    {
        Mesh& mesh = Make();
        mesh.ResizeVertices(2, kPosition);
        mesh.CreateCustomFormatChannel(kShaderChannelColor, kFormatFloat32, 4);
        WriteFloatChannel(mesh, kShaderChannelVertex, {0, 0, 0, 1, 1, 1});
        // Only the second vertex's green differs between the runs: 1.0 or 2.0.
        WriteFloatChannel(mesh, kShaderChannelColor, {0.25f, 0.5f, 0.75f, 1.0f, 0.0f, outside ? 2.0f : 1.0f, 0.5f, 0.5f});
        CompressedMesh compressed;
        compressed.Compress(mesh, CompressedMesh::GetQuality(1));
        Mesh& read = Make("x");
        ASSERT_TRUE(compressed.Decompress(read));
        // The format follows the stored values, not the source channel, which is float in both
        // runs.
        EXPECT_EQ(outside ? kFormatFloat32 : kFormatColor8, read.GetVertexData().GetChannel(kShaderChannelColor).format);
        ColorRGBAf colors[2];
        read.ExtractColorArray(colors);
        // Eight bits over a range of 2 give steps of about 0.008, below the tolerance.
        EXPECT_NEAR(outside ? 2.0f : 1.0f, colors[1].g, 0.01f);
        EXPECT_NEAR(0.25f, colors[0].r, 0.01f);
    }
}

// A stored colour range that is not a number reads back as black, not as
// whatever the float-to-byte conversion happens to give.
TEST_F(CompressedMeshTest, ColoursFromANonNumberRangeReadBackAsZero)
{
    CompressedMesh compressed;
    const float position[3] = {0, 0, 0};
    compressed.m_Vertices.PackFloats(position, 3, 12, 1, 20, false);
    const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    compressed.m_FloatColors.PackFloats(colour, 4, 16, 1, 6, false);
    // Only the start of the range is spoilt; counts and bytes stay valid, so Decompress succeeds.
    compressed.m_FloatColors.m_Start = std::nanf("");
    Mesh& mesh = Make();
    ASSERT_TRUE(compressed.Decompress(mesh));
    ColorRGBA32 read;
    mesh.ExtractColorArray(&read);
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 0), read);
}

TEST_F(CompressedMeshTest, PairsLongerThanOneBecomeUnitNormalsInThePlane)
{
    CompressedMesh compressed;
    const float position[3] = {0, 0, 0};
    compressed.m_Vertices.PackFloats(position, 3, 12, 1, 20, false);
    // 0.81 + 0.81 = 1.62 would make z squared 1 - 1.62, below zero, with no real root. The pair is
    // scaled to length one instead: 0.9 / sqrt(1.62) = sqrt(0.5).
    const float one[2] = {0.9f, 0.9f};
    compressed.m_Normals.PackFloats(one, 2, 8, 1, 8, false);
    const uint32_t sign = 0;
    compressed.m_NormalSigns.PackInts(&sign, 1);
    Mesh& mesh = Make();
    ASSERT_TRUE(compressed.Decompress(mesh));
    Vector3f normal;
    mesh.ExtractNormalArray(&normal);
    EXPECT_FLOAT_EQ(std::sqrt(0.5f), normal.x);
    EXPECT_FLOAT_EQ(std::sqrt(0.5f), normal.y);
    EXPECT_EQ(0.0f, normal.z);
    // -0.0 equals 0.0, so the sign, negative for a stored 0, needs its own check.
    EXPECT_TRUE(std::signbit(normal.z));
}

TEST_F(CompressedMeshTest, OlderDataWithoutTheSetWordTakesTwoSetsFromFourFloatsAVertex)
{
    // m_UVInfo keeps its default throughout this test, which sends Decompress to the older layout.
    CompressedMesh compressed;
    const float positions[6] = {0, 0, 0, 1, 2, 3};
    compressed.m_Vertices.PackFloats(positions, 3, 12, 2, 20, false);
    // Set 0 takes the first four floats, two per vertex, and set 1 the last four; the sets follow
    // one another rather than alternate by vertex. So set1[0] is uv[4] and set1[3] is uv[7].
    const float uv[8] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 0.0f, 0.5f, 0.5f};
    compressed.m_UV.PackFloats(uv, 8, 4, 1, 16, true);
    Mesh& mesh = Make();
    ASSERT_TRUE(compressed.Decompress(mesh));
    EXPECT_EQ(kPosition | kUV0 | kUV1, mesh.GetAvailableChannels());
    float set1[4];
    mesh.ExtractUvArray(1, set1, 2);
    EXPECT_NEAR(1.0f, set1[0], 1e-4f);
    EXPECT_NEAR(0.5f, set1[3], 1e-4f);

    // Only 2n floats: set 0 alone.
    compressed.m_UV.PackFloats(uv, 4, 4, 1, 16, true);
    Mesh& single = Make();
    ASSERT_TRUE(compressed.Decompress(single));
    EXPECT_EQ(kPosition | kUV0, single.GetAvailableChannels());
}

TEST_F(CompressedMeshTest, ACopyInMemoryKeepsTheExactData)
{
    Mesh& source = Make();
    FillRichMesh(source);
    source.SetMeshCompression(2);
    // The copy mode goes to both writer and reader. Level 2 then travels as a setting only: the
    // mesh data is not quantised, unlike in an ordinary write at that level.
    const dynamic_array<UInt8> bytes = WriteMesh(source, kCopySerializedMode);
    Mesh& copy = Make("x");
    ReadMesh(copy, bytes, kCopySerializedMode);
    ExpectSameStoredMesh(source, copy);
    EXPECT_EQ(2, copy.GetMeshCompression());
}

TEST_F(CompressedMeshTest, CorruptFormsLeaveTheMeshAsItWas)
{
    struct Case
    {
        const char* what;
        std::function<void(CompressedMesh&)> corrupt;
    };
    const Case cases[] = {
        {"position count not a multiple of 3", [](CompressedMesh& c) { c.m_Vertices.m_NumItems = 17; }},
        {"normal signs missing", [](CompressedMesh& c) { c.m_NormalSigns.m_NumItems = 5; }},
        {"bit size above 32", [](CompressedMesh& c) { c.m_Triangles.m_BitSize = 40; }},
        {"bytes short", [](CompressedMesh& c) { c.m_UV.m_Data.pop_back(); }},
        {"sets past the floats", [](CompressedMesh& c) { c.m_UVInfo |= 7u << 8; }},
        {"weights past the vertices",
         [](CompressedMesh& c)
         {
             // Each 31 completes a vertex, so 19 of them describe 19 vertices where there are 6.
             std::vector<uint32_t> w(19, 31);
             c.m_Weights.PackInts(w.data(), 19);
         }},
        {"bone indices run out",
         [](CompressedMesh& c)
         {
             // The walk over this skin needs 12 bone indices.
             std::vector<uint32_t> b(3, 1);
             c.m_BoneIndices.PackInts(b.data(), 3);
         }},
        {"index past the vertices",
         [](CompressedMesh& c)
         {
             // Six vertices allow indices 0 to 5.
             const uint32_t indices[] = {0, 1, 6};
             c.m_Triangles.PackInts(indices, 3);
         }},
        {"too many vertices",
         [](CompressedMesh& c)
         {
             // Starting from an empty form leaves the count as the only thing set: 196608 floats,
             // or 65536 vertices.
             c = CompressedMesh();
             c.m_Vertices.m_NumItems = 3 * 65536;
         }},
        {"too many indices",
         [](CompressedMesh& c)
         {
             // With zero bits per item no bytes are needed, so the limit on the count is what has
             // to refuse this.
             c.m_Triangles.m_NumItems = CompressedMesh::kMaxIndexCount + 1;
             c.m_Triangles.m_BitSize = 0;
             c.m_Triangles.m_Data.clear();
         }},
    };
    Mesh& source = Make();
    FillRichMesh(source);
    for (const Case& c : cases)
    {
        // Compressed afresh for every case, since corrupt changes it.
        CompressedMesh compressed;
        compressed.Compress(source, CompressedMesh::GetQuality(1));
        c.corrupt(compressed);
        Mesh& target = Make();
        // Three vertices and three indices differ from the source's six and ten, so a mesh resized
        // before the refusal would show in the counts.
        target.ResizeVertices(3, kPosition);
        SetSubMeshes(target, {{kPrimitiveTriangles, {0, 1, 2}}});
        // Declared inside the loop, so the count of 1 holds for each case alone.
        LogCapture log;
        EXPECT_FALSE(compressed.Decompress(target)) << c.what;
        EXPECT_EQ(1, log.Count("Corrupt compressed mesh")) << c.what;
        EXPECT_EQ(3u, target.GetVertexCount()) << c.what;
        EXPECT_EQ(3u, target.GetTotalIndexCount()) << c.what;
    }
}
} // namespace
