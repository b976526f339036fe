// The mesh records under Data/ come from Tools/SerializedFileWriter/golden_writer.py
// (--meshes), written byte by byte from the record's layout: the engine's
// writer must produce the same bytes, and every reader must read them back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Graphics/Mesh/Tests/MeshTransferTestSupport.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"

namespace
{
using namespace meshtransfer;

// Copies by the string's length, not up to a terminator, so zero bytes inside a record survive.
dynamic_array<UInt8> GoldenBytes(const char* name)
{
    const std::string text = ReadFileContent(SourceTreePath(std::string("Runtime/Graphics/Mesh/Tests/Data/") + name));
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    bytes.assign(text.begin(), text.end());
    return bytes;
}

struct MeshGoldenTest : ::testing::Test
{
    // The body of the destructor runs before the members are destroyed, so the meshes go while the
    // recording device scope still exists.
    ~MeshGoldenTest() override
    {
        for (Object* object : objects)
            DestroyObject(*object);
    }
    Mesh& Make(const char* name = "x")
    {
        Mesh& mesh = NewMesh(name);
        objects.push_back(&mesh);
        return mesh;
    }
    // The golden writer's mesh: the unit square, position in stream 0,
    // colour and texture coordinates in stream 1.
    Mesh& MakeGolden()
    {
        Mesh& mesh = Make("Golden");
        // Each entry is the channel mask of one stream; the last two streams stay empty.
        const VertexStreamsLayout streams = {{kPosition, kColor | kUV0, 0, 0}};
        mesh.ResizeVertices(4, kPosition | kColor | kUV0, 0, VertexLayouts::kVertexChannelsDefault, streams);
        WriteFloatChannel(mesh, kShaderChannelVertex, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
        WriteFloatChannel(mesh, kShaderChannelTexCoord0, {0, 0, 1, 0, 1, 1, 0, 1});
        // Red rises by 10 with each vertex, so colours written or read in the wrong vertex order
        // do not compare equal.
        WriteColorChannel(
            mesh, {ColorRGBA32(0, 20, 30, 255), ColorRGBA32(10, 20, 30, 255), ColorRGBA32(20, 20, 30, 255), ColorRGBA32(30, 20, 30, 255)});
        SetSubMeshes(mesh, {{kPrimitiveTriangles, {0, 1, 2, 2, 3, 0}}});
        mesh.SetLocalAABB(AABB(Vector3f(0.5f, 0.5f, 0.0f), Vector3f(0.5f, 0.5f, 0.0f)));
        // The four bytes all differ, so a hash written in the wrong byte order changes the record.
        mesh.SetRootBoneNameHash(0x01020304);
        return mesh;
    }
    // A fatal failure in SetUp keeps the test body from running, so a source tree that cannot be
    // found is reported once here and not as a row of mismatched records.
    void SetUp() override { ASSERT_FALSE(SourceTreePath("").empty()); }
    RecordingDeviceScope scope;
    std::vector<Object*> objects;
};

// A looser check than ExpectSameStoredMesh, used for compressed records: it compares positions,
// the first texture coordinates, colours and index bytes, but not the submeshes or bounds. The
// arrays are sized for four vertices with two coordinates each, so neither mesh may have more than
// four.
void ExpectSameContent(const Mesh& a, const Mesh& b)
{
    EXPECT_EQ(ReadPositions(a), ReadPositions(b));
    float uvA[8], uvB[8];
    a.ExtractUvArray(0, uvA, 2);
    b.ExtractUvArray(0, uvB, 2);
    EXPECT_EQ(std::vector<float>(uvA, uvA + 8), std::vector<float>(uvB, uvB + 8));
    ColorRGBA32 cA[4], cB[4];
    a.ExtractColorArray(cA);
    b.ExtractColorArray(cB);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(cA[i], cB[i]) << i;
    EXPECT_EQ(RawBytes(a.GetSharedMeshData().m_IndexBuffer), RawBytes(b.GetSharedMeshData().m_IndexBuffer));
}

// The offset of the first byte that differs, for the failure message.
size_t FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    // When one array is the beginning of the other, this is the shorter length, and for equal
    // arrays it is their full size.
    return i;
}

// Writes the same mesh in both byte orders, plain and then compressed. SetMeshCompression changes
// the mesh for good, so the plain records have to be compared first.
TEST_F(MeshGoldenTest, TheEnginesWriterWritesTheIndependentRecords)
{
    Mesh& mesh = MakeGolden();
    // Expecting the golden size means that every golden byte was matched, and a failure prints the
    // offset where the two part. A written record with extra bytes at the end would still pass
    // this line, which is why the full comparison follows.
    EXPECT_EQ(RawBytes(GoldenBytes("golden_mesh_plain_le.bin")).size(),
              FirstDifference(RawBytes(GoldenBytes("golden_mesh_plain_le.bin")), RawBytes(WriteMesh(mesh))));
    EXPECT_EQ(RawBytes(GoldenBytes("golden_mesh_plain_le.bin")), RawBytes(WriteMesh(mesh)));
    EXPECT_EQ(RawBytes(GoldenBytes("golden_mesh_plain_be.bin")), RawBytes(WriteMesh<true>(mesh)));
    mesh.SetMeshCompression(1);
    EXPECT_EQ(RawBytes(GoldenBytes("golden_mesh_compressed_le.bin")), RawBytes(WriteMesh(mesh)));
    EXPECT_EQ(RawBytes(GoldenBytes("golden_mesh_compressed_be.bin")), RawBytes(WriteMesh<true>(mesh)));
}

// Reads each record by two routes: straight through in the order of the layout, and by field name
// through a type tree generated from the source mesh. Both must give the same mesh, and one log
// capture spans all the reads, so an error in any of them fails the last check.
TEST_F(MeshGoldenTest, EveryReaderReadsTheIndependentRecords)
{
    Mesh& source = MakeGolden();
    TypeTree tree;
    GenerateObjectTree(source, tree);
    LogCapture log;
    struct Case
    {
        const char* file;
        bool big;
    };
    for (const Case& c : {Case{"golden_mesh_plain_le.bin", false}, Case{"golden_mesh_plain_be.bin", true}})
    {
        const dynamic_array<UInt8> bytes = GoldenBytes(c.file);
        Mesh& streamed = Make();
        // The byte order is a template argument, so the runtime flag has to choose between two
        // calls. The returned value must equal the record's size, which shows that the reader
        // stopped exactly at its end.
        EXPECT_EQ(bytes.size(), c.big ? ReadMesh<true>(streamed, bytes) : ReadMesh(streamed, bytes)) << c.file;
        ExpectSameStoredMesh(source, streamed);
        Mesh& byName = Make();
        SafeReadMesh(byName, tree, bytes, c.big);
        ExpectSameStoredMesh(source, byName);
    }
    for (const Case& c : {Case{"golden_mesh_compressed_le.bin", false}, Case{"golden_mesh_compressed_be.bin", true}})
    {
        const dynamic_array<UInt8> bytes = GoldenBytes(c.file);
        Mesh& streamed = Make();
        c.big ? ReadMesh<true>(streamed, bytes) : ReadMesh(streamed, bytes);
        EXPECT_EQ(1, streamed.GetMeshCompression());
        // The square's values are exact at these bit sizes.
        ExpectSameContent(source, streamed);
        Mesh& byName = Make();
        SafeReadMesh(byName, tree, bytes, c.big);
        ExpectSameContent(source, byName);
    }
    // Baked collision bytes are dropped without a physics module.
    Mesh& baked = Make();
    const dynamic_array<UInt8> bytes = GoldenBytes("golden_mesh_baked_le.bin");
    // Dropping the collision bytes must still move past them: the reader has to use up the whole
    // record, and the mesh must equal the one without them.
    EXPECT_EQ(bytes.size(), ReadMesh(baked, bytes));
    ExpectSameStoredMesh(source, baked);
    EXPECT_TRUE(log.Errors().empty());
}

// Loads object 1 from a whole serialized file in each byte order, letting the file's own type tree
// guide the read, and checks that the older data arrives in the current mesh form.
TEST_F(MeshGoldenTest, TheVersionFiveFileReadsThroughItsTypeTree)
{
    for (const char* name : {"golden_mesh_v5_le.assets", "golden_mesh_v5_be.assets"})
    {
        SCOPED_TRACE(name);
        SerializedFile* file = ORVIK_NEW(SerializedFile, kMemSerialization)();
        ASSERT_TRUE(file->InitializeRead(SourceTreePath(std::string("Runtime/Graphics/Mesh/Tests/Data/") + name), ResourceImageGroup(),
                                         7168, 2, kNoTransferInstructionFlags, 0, -1));
        Mesh& mesh = Make();
        LogCapture log;
        file->ReadObject(1, kCreateRegistered, true, nullptr, nullptr, mesh);
        // Released before the checks, so these look at what the mesh holds by itself.
        file->Release();
        EXPECT_TRUE(log.Errors().empty());
        EXPECT_STREQ("Old", mesh.GetName());
        EXPECT_EQ(kPosition | kColor | kUV0, mesh.GetAvailableChannels());
        // All three channels share stream 0: 12 bytes of position, 4 of colour and 8 of texture
        // coordinates make 24.
        EXPECT_EQ(24, mesh.GetVertexData().GetStream(0).bytesPerVertex);
        ASSERT_EQ(1u, mesh.GetSubMeshCount());
        EXPECT_EQ(kPrimitiveTriangleStrip, mesh.GetSubMesh(0).topology);
        EXPECT_EQ(Vector3f(1, 1, 0), ReadPositions(mesh)[2]);
        ColorRGBA32 colors[4];
        mesh.ExtractColorArray(colors);
        EXPECT_EQ(ColorRGBA32(30, 20, 30, 255), colors[3]);
        // A strip of four indices gives 4 - 2 = 2 triangles, enough for the square, where a
        // triangle list takes six.
        ASSERT_EQ(4u, mesh.GetTotalIndexCount());
        EXPECT_EQ(3, mesh.GetSharedMeshData().GetIndices()[2]);
    }
}
} // namespace
