// The mesh's stored form: every reader returns what the writer wrote, the
// byte layout of the empty records, the type tree's flags, byte order, the
// channel-list conversions, older records through the type-tree reader, and
// the checks that load a corrupt mesh empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Graphics/Mesh/CompressedMesh.h"
#include "Runtime/Graphics/Mesh/Tests/MeshTransferTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
using namespace meshtransfer;

// Owns the meshes the tests make. The destructor body runs before the members are destroyed, so
// the meshes go while the recording device scope still exists.
struct MeshTransferTest : ::testing::Test
{
    ~MeshTransferTest() override
    {
        for (Object* object : objects)
            DestroyObject(*object);
    }
    // The mesh is registered for destruction when the test ends, also after a failed ASSERT, so a
    // test must not destroy it itself.
    Mesh& Make(const char* name = "Stored")
    {
        Mesh& mesh = NewMesh(name);
        objects.push_back(&mesh);
        return mesh;
    }
    Mesh& MakeRich(const char* name = "Stored")
    {
        Mesh& mesh = Make(name);
        FillRichMesh(mesh);
        return mesh;
    }
    RecordingDeviceScope scope;
    std::vector<Object*> objects;
};

// Reads one source four ways: directly and through the type tree, each in both byte orders. The
// targets start with the name "x", so the name comparison also shows that the stored name was
// read.
TEST_F(MeshTransferTest, EveryReaderReturnsEveryFieldUnchanged)
{
    Mesh& source = MakeRich();
    TypeTree tree;
    GenerateObjectTree(source, tree);
    const dynamic_array<UInt8> native = WriteMesh(source);
    const dynamic_array<UInt8> swapped = WriteMesh<true>(source);
    ASSERT_EQ(native.size(), swapped.size());
    // Without this difference the swapped half of the test would prove nothing about byte order.
    EXPECT_NE(RawBytes(native), RawBytes(swapped));

    LogCapture log;
    Mesh& a = Make("x");
    // An equal size shows that the reader stopped exactly at the end, neither leaving bytes nor
    // running past them.
    EXPECT_EQ(native.size(), ReadMesh(a, native));
    ExpectSameStoredMesh(source, a);
    Mesh& b = Make("x");
    EXPECT_EQ(swapped.size(), ReadMesh<true>(b, swapped));
    ExpectSameStoredMesh(source, b);
    Mesh& c = Make("x");
    SafeReadMesh(c, tree, native, false);
    ExpectSameStoredMesh(source, c);
    Mesh& d = Make("x");
    SafeReadMesh(d, tree, swapped, true);
    ExpectSameStoredMesh(source, d);
    EXPECT_TRUE(log.Errors().empty());

    // A newly read mesh is uploaded whole when it wakes.
    a.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_FALSE(a.IsVertexUploadPending());
}

TEST_F(MeshTransferTest, EmptyRecordsHaveTheirFixedSizes)
{
    CompressedMesh empty;
    // The tail calculation below uses this size again, so both numbers have to change together if
    // the compressed record changes.
    EXPECT_EQ(164u, WriteToBytes(empty).size());
    VertexData none;
    // The 48 bytes are the mask, the vertex count, the channel count and the byte count at 4 bytes
    // each, plus eight channel records of 4 bytes.
    EXPECT_EQ(48u, WriteToBytes(none).size());

    // An uncompressed mesh ends with the empty compressed record, the
    // bounds, the usage flags and two empty baked arrays.
    Mesh& mesh = MakeRich();
    const dynamic_array<UInt8> bytes = WriteMesh(mesh);
    // The parts are the compressed record, six floats of bounds, the usage flags, and a 4-byte
    // count for each of the two arrays: 200 bytes in all.
    const size_t tail = 164 + 24 + 4 + 8;
    const size_t vertexBytes = mesh.GetVertexData().GetDataSize();
    // Stops the test before the iterator arithmetic below could leave the array.
    ASSERT_GT(bytes.size(), tail + vertexBytes);
    std::vector<uint8_t> compressedPart(bytes.begin() + (bytes.size() - tail), bytes.begin() + (bytes.size() - tail + 164));
    EXPECT_EQ(RawBytes(WriteToBytes(empty)), compressedPart);
}

TEST_F(MeshTransferTest, TheTypeTreeMarksEveryNodeAndTheAlignPoints)
{
    // An empty mesh is enough, because the tree describes the element types of arrays even when
    // they hold nothing.
    Mesh& mesh = Make();
    TypeTree tree;
    GenerateObjectTree(mesh, tree);
    std::string text;
    tree.Root().DebugPrint(text);
    EXPECT_EQ(8, tree.Root().GetNode()->m_Version);
    struct Expect
    {
        // Node names from below the root down to the node under test.
        std::vector<const char*> path;
        uint32_t has;
    };
    // The flags listed are those that must be set; other bits are ignored. The topology row lists
    // none, so it checks only that the node exists and carries the hide mask.
    const Expect expects[] = {
        {{"m_Name", "Array"}, kMetaAlignAfter},
        {{"m_KeepIndices"}, kMetaAlignAfter},
        {{"m_IndexBuffer", "Array"}, kMetaAlignAfter},
        {{"m_VertexData"}, kMetaAlignAfter | kMetaChildAligns},
        {{"m_VertexData", "m_DataSize"}, kMetaAlignAfter},
        {{"m_CompressedMesh", "m_Vertices", "m_BitSize"}, kMetaAlignAfter},
        {{"m_CompressedMesh", "m_Triangles", "m_Data", "Array"}, kMetaAlignAfter},
        {{"m_LocalAABB", "m_Center"}, kTransferUsingFlowMappingStyle},
        {{"m_LocalAABB", "m_Center", "x"}, kTransferUsingFlowMappingStyle},
        {{"m_BakedTriangleCollisionMesh", "Array"}, kMetaAlignAfter},
        {{"m_Shapes", "shapes", "Array", "data", "hasTangents"}, kMetaAlignAfter},
        {{"m_SubMeshes", "Array", "data", "topology"}, 0},
    };
    for (const Expect& e : expects)
    {
        TypeTreeIterator node = tree.Root();
        for (const char* name : e.path)
        {
            // Looks for the name among the siblings. If it is absent, the test stops and prints
            // the whole tree, since a null node could not be followed further.
            TypeTreeIterator child = node.Children();
            while (!child.IsNull() && std::strcmp(child.Name(), name) != 0)
                child = child.Next();
            ASSERT_FALSE(child.IsNull()) << name << "\n" << text;
            node = child;
        }
        const uint32_t flags = node.GetNode()->m_MetaFlag;
        // The hide mask is added to both sides, so it is required on every listed node.
        EXPECT_EQ(e.has | kHideInEditorMask, flags & (e.has | kHideInEditorMask)) << e.path.back();
    }
    // These checks search for part of a line, so the indentation and the position of a node in the
    // dump do not matter.
    EXPECT_NE(std::string::npos, text.find("m_CompressedMesh Type:CompressedMesh ByteSize:-1"));
    EXPECT_NE(std::string::npos, text.find("m_Vertices Type:PackedBitVector"));
    EXPECT_NE(std::string::npos, text.find("m_DataSize Type:TypelessData ByteSize:-1 MetaFlag:16385 IsArray"));
    EXPECT_NE(std::string::npos, text.find("m_Center Type:Vector3f ByteSize:12 MetaFlag:2097153"));
}

TEST_F(MeshTransferTest, BigEndianIndicesAreSwappedInUnitsOfTwoBytes)
{
    Mesh& source = Make();
    // The vertex count 0x0203 lies above both indices, so the mesh is valid and loads with its
    // indices.
    source.ResizeVertices(0x0203, kPosition);
    SetSubMeshes(source, {{kPrimitivePoints, {0x0102, 0x0201}}});
    const dynamic_array<UInt8> big = WriteMesh<true>(source);
    // The stored index buffer holds 01 02 02 01.
    std::vector<uint8_t> swappedPattern = {0, 0, 0, 4, 1, 2, 2, 1};
    // The pattern is the array's byte count, 4, with its high byte first, followed by the two
    // indices in the same order. Left alone, or reversed in units of four, the index bytes would
    // be 02 01 01 02 and the search would fail.
    auto at = std::search(big.begin(), big.end(), swappedPattern.begin(), swappedPattern.end());
    ASSERT_NE(big.end(), at);
    Mesh& read = Make("x");
    ReadMesh<true>(read, big);
    ASSERT_EQ(2u, read.GetTotalIndexCount());
    EXPECT_EQ(0x0102, read.GetSharedMeshData().GetIndices()[0]);
    EXPECT_EQ(0x0201, read.GetSharedMeshData().GetIndices()[1]);
}

// Compression can change values, so the two read meshes are compared with each other and not with
// the source.
TEST_F(MeshTransferTest, ACompressedMeshReadsTheSameInBothByteOrders)
{
    Mesh& source = MakeRich();
    source.SetMeshCompression(1);
    const dynamic_array<UInt8> little = WriteMesh(source);
    const dynamic_array<UInt8> big = WriteMesh<true>(source);
    Mesh& a = Make("x");
    Mesh& b = Make("x");
    LogCapture log;
    ReadMesh(a, little);
    ReadMesh<true>(b, big);
    EXPECT_TRUE(log.Errors().empty());
    // Two meshes that had both loaded empty would also be equal, so the vertex count is checked
    // first.
    EXPECT_EQ(6u, a.GetVertexCount());
    ExpectSameStoredMesh(a, b);
}

// A vertex-data record written byte by byte: the mask, the count, the
// channel entries, the bytes.
dynamic_array<UInt8> VertexRecord(uint32_t mask, uint32_t count, const std::vector<ChannelInfo>& entries, const std::vector<uint8_t>& bytes)
{
    dynamic_array<UInt8> out(kMemTempAlloc);
    AppendRaw(out, mask);
    AppendRaw(out, count);
    AppendRaw(out, static_cast<int32_t>(entries.size()));
    for (const ChannelInfo& e : entries)
        AppendRaw(out, e);
    // The count is that of the real bytes; the zeros added below are not part of it. With eight
    // entries and 35 bytes the record is 83 bytes long and is padded to 84.
    AppendRaw(out, static_cast<int32_t>(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
    while (out.size() % 4 != 0)
        out.push_back(0);
    return out;
}

// Each block reads a handmade record and checks the channels built from it. The four numbers of an
// entry are stream, offset, format and component count.
TEST(VertexDataStoredForm, ChannelListsOfEverySupportedLengthConvert)
{
    // Six entries: colour of format 2 gets four components, the sixth entry is the tangent.
    {
        // The mask 0x8D has bits 0, 2, 3 and 7. The sixth entry moves to slot 7, which leaves slot
        // 5 without a channel. The colour's stored component count of 1 is replaced by 4, giving a
        // stride of 12 + 4 + 8 + 16 = 40 bytes, hence the 2 * 40 bytes supplied.
        const std::vector<ChannelInfo> six = {{0, 0, 0, 3}, {0, 0, 0, 0}, {0, 0, 2, 1}, {0, 0, 0, 2}, {0, 0, 0, 0}, {0, 0, 0, 4}};
        VertexData data;
        ReadFromBytes(data, VertexRecord(0x8D, 2, six, std::vector<uint8_t>(2 * 40, 7)));
        EXPECT_EQ(kPosition | kColor | kUV0 | kTangent, data.GetChannelMask());
        EXPECT_EQ(4, data.GetChannel(kShaderChannelColor).dimension);
        EXPECT_FALSE(data.HasChannel(kShaderChannelTexCoord2));
        EXPECT_EQ(4, data.GetChannel(kShaderChannelTangent).dimension);
        EXPECT_EQ(12 + 4 + 8 + 16, data.GetStream(0).bytesPerVertex);
    }
    // No entries: the older mask 0x21 is position and tangent in the default formats.
    {
        VertexData data;
        // The tangent moves from bit 5 of the old mask to bit 7, so 0x21 becomes 0x81. Three
        // floats and four floats make the 28 bytes per vertex.
        ReadFromBytes(data, VertexRecord(0x21, 3, {}, std::vector<uint8_t>(3 * 28, 1)));
        EXPECT_EQ(0x81u, data.GetChannelMask());
        EXPECT_EQ(28, data.GetStream(0).bytesPerVertex);
        EXPECT_EQ(kFormatFloat32, data.GetChannel(kShaderChannelTangent).format);
        EXPECT_EQ(4, data.GetChannel(kShaderChannelTangent).dimension);
    }
    // Seven entries are unknown: no channels.
    {
        LogCapture log;
        VertexData data;
        ReadFromBytes(data, VertexRecord(0x01, 1, std::vector<ChannelInfo>(7), {}));
        EXPECT_EQ(1, log.Count("Unknown shader channel count"));
        EXPECT_EQ(0u, data.GetChannelMask());
    }
    // Zero vertices still get a block.
    {
        const std::vector<ChannelInfo> eight = {{0, 0, 0, 3}, {}, {}, {}, {}, {}, {}, {}};
        VertexData data;
        ReadFromBytes(data, VertexRecord(0x01, 0, eight, {}));
        // Code that tests the pointer can thus tell a mesh with no vertices from one that has no
        // vertex data.
        EXPECT_NE(nullptr, data.GetDataPtr());
        EXPECT_EQ(0u, data.GetDataSize());
    }
    // Stored offsets are recomputed; a larger byte count is read whole.
    {
        // The offsets 9, 1 and 77 are deliberately useless. Position and colour make 16 bytes per
        // vertex, so for three vertices stream 1 starts at 48. Its two floats per vertex add 24
        // bytes, and the last 8 of the 80 supplied belong to no channel.
        const std::vector<ChannelInfo> eight = {{0, 9, 0, 3}, {}, {0, 1, 2, 4}, {1, 77, 0, 2}, {}, {}, {}, {}};
        std::vector<uint8_t> bytes(3 * 16 + 8 * 3 + 8);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i);
        VertexData data;
        ReadFromBytes(data, VertexRecord(0x0D, 3, eight, bytes));
        EXPECT_EQ(12, data.GetChannel(kShaderChannelColor).offset);
        EXPECT_EQ(48u, data.GetStream(1).start);
        EXPECT_EQ(8, data.GetStream(1).bytesPerVertex);
        EXPECT_EQ(bytes.size(), data.GetDataSize());
        EXPECT_EQ(0, std::memcmp(bytes.data(), data.GetDataPtr(), bytes.size()));
    }
}

TEST(VertexDataStoredForm, UnusableChannelRecordsLeaveTheDataEmpty)
{
    struct Case
    {
        // Only the first channel is in the mask, so its entry alone decides whether the record is
        // usable.
        ChannelInfo position;
        size_t bytes;
        // Part of the expected message, or null for the row that must be accepted.
        const char* fault;
    };
    // Three vertices of three floats need 36 bytes, so 35 is the smallest shortage. The last row
    // is the valid counterpart, which shows that the other rows fail for their one changed value.
    const Case cases[] = {
        {{0, 0, 4, 3}, 36, "unknown format"}, {{0, 0, 0, 5}, 60, "more than four components"},
        {{4, 0, 0, 3}, 36, "stream above 3"}, {{0, 0, 0, 3}, 35, "fewer than the channels need"},
        {{0, 0, 0, 3}, 36, nullptr},
    };
    for (const Case& c : cases)
    {
        std::vector<ChannelInfo> eight(8);
        eight[0] = c.position;
        const dynamic_array<UInt8> record = VertexRecord(0x01, 3, eight, std::vector<uint8_t>(c.bytes, 5));
        VertexData data;
        const char* fault = nullptr;
        MemoryCacheReader memory(record);
        StreamedBinaryRead<false> read;
        read.Init(kNoTransferInstructionFlags).InitRead(memory, 0, record.size());
        data.Transfer(read, &fault);
        // The reader consumed the whole record either way.
        EXPECT_EQ(record.size(), read.GetCachedReader().End());
        if (c.fault == nullptr)
        {
            EXPECT_EQ(nullptr, fault);
            EXPECT_EQ(3u, data.GetVertexCount());
            continue;
        }
        ASSERT_NE(nullptr, fault);
        // Only part of the text is compared, so the rest of the message may change.
        EXPECT_NE(nullptr, std::strstr(fault, c.fault)) << fault;
        EXPECT_EQ(0u, data.GetVertexCount());
        EXPECT_EQ(0u, data.GetChannelMask());
    }
}

// The single vertex has one 4-byte float, four colour bytes and two 2-byte values, 12 bytes in
// all, so units of four, one and two bytes are covered together.
TEST(VertexDataStoredForm, BigEndianFloatsAreReversedAndColoursKept)
{
    const std::vector<ChannelInfo> eight = {{0, 0, 0, 1}, {}, {0, 0, 2, 4}, {0, 0, 1, 2}, {}, {}, {}, {}};
    const std::vector<uint8_t> bytes = {0x3F, 0x80, 0, 0, 1, 2, 3, 4, 0x3C, 0x00, 0xC0, 0x00};
    dynamic_array<UInt8> record(kMemTempAlloc);
    // The counts are swapped by hand to build a big-endian record on a little-endian machine. The
    // channel entries consist of single bytes and are appended as they are.
    AppendRaw(record, __builtin_bswap32(0x0Du));
    AppendRaw(record, __builtin_bswap32(1u));
    AppendRaw(record, __builtin_bswap32(8u));
    for (const ChannelInfo& e : eight)
        AppendRaw(record, e);
    AppendRaw(record, __builtin_bswap32(static_cast<uint32_t>(bytes.size())));
    record.insert(record.end(), bytes.begin(), bytes.end());
    VertexData data;
    ReadFromBytes<true>(data, record);
    // Reading swaps the counts but leaves the vertex bytes in stored order; this separate call
    // puts them right. It needs the channels that were just read to know the size of each value.
    data.SwapEndianess();
    const uint8_t* p = data.GetDataPtr();
    float one;
    std::memcpy(&one, p, 4);
    EXPECT_EQ(1.0f, one);
    EXPECT_EQ(1, p[4]);
    EXPECT_EQ(4, p[7]);
    // The stored pair 3C 00 has become 00 3C: reversed within its two bytes, not across four.
    EXPECT_EQ(0x00, p[8]);
    EXPECT_EQ(0x3C, p[9]);
}

// Finds the stored channel records of the mesh (count 8 and the records).
size_t FindChannelRecords(const dynamic_array<UInt8>& bytes, const Mesh& mesh)
{
    // The search includes the count in front of the records, which makes a chance match elsewhere
    // less likely. It expects native byte order and unchanged records. The result is the offset of
    // the first record; since that is at least 4 when found, 0 can mean not found.
    std::vector<uint8_t> pattern = {8, 0, 0, 0};
    const uint8_t* records = reinterpret_cast<const uint8_t*>(mesh.GetVertexData().GetChannels());
    pattern.insert(pattern.end(), records, records + 32);
    auto at = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
    return at == bytes.end() ? 0 : static_cast<size_t>(at - bytes.begin()) + 4;
}

// Every case breaks one thing in an otherwise valid mesh and expects one error that names the
// check, followed by an empty but usable mesh.
TEST_F(MeshTransferTest, DataThatWouldIndexPastItsArraysLoadsTheMeshEmpty)
{
    struct Case
    {
        // Text the error must contain, so a case cannot pass because some other check rejected the
        // mesh.
        const char* check;
        // Applied to the mesh before writing, for faults the mesh object can hold. A case sets
        // either this or the patch and leaves the other null.
        std::function<void(Mesh&)> corrupt;
        // Applied to the written bytes, given the channel records' offset.
        std::function<void(dynamic_array<UInt8>&, size_t)> patch;
    };
    // The explicit return type matters: without it the lambda would return a copy, and the
    // corruption would not reach the mesh.
    auto shapes = [](Mesh& m) -> BlendShapeData& { return m.GetWritableBlendShapeData(); };
    // The values lie just past the limits. Five strip indices from byte 12 end at 22 in a 20-byte
    // buffer, index 6 equals the vertex count, and two entries from entry 1 end at 3 where there
    // are two. In the patches a record is 4 bytes, so at + 4 * 3 + 3 is the component count of
    // channel 3 and at + 4 * 7 the stream of channel 7.
    const Case cases[] = {
        {"unknown topology", [](Mesh& m) { m.GetWritableSubMeshes()[0].topology = static_cast<GfxPrimitiveType>(9); }, nullptr},
        {"odd byte", [](Mesh& m) { m.GetWritableSubMeshes()[1].firstByte = 13; }, nullptr},
        {"past the index buffer", [](Mesh& m) { m.GetWritableSubMeshes()[1].indexCount = 5; }, nullptr},
        {"vertex range", [](Mesh& m) { m.GetWritableSubMeshes()[0].vertexCount = 7; }, nullptr},
        {"not below the vertex count", [](Mesh& m) { m.GetWritableSharedMeshData().GetIndices()[3] = 6; }, nullptr},
        {"one entry per vertex", [](Mesh& m) { m.GetWritableSharedMeshData().m_Skinning.m_Skin.resize_uninitialized(5); }, nullptr},
        {"frame's entries", [&](Mesh& m) { shapes(m).shapes[1].vertexCount = 2; }, nullptr},
        {"channel's frames", [&](Mesh& m) { shapes(m).channels[0].frameCount = 3; }, nullptr},
        {"full weights", [&](Mesh& m) { shapes(m).fullWeights.push_back(1.0f); }, nullptr},
        {"names a vertex", [&](Mesh& m) { shapes(m).vertices[0].index = 6; }, nullptr},
        {"unknown format", nullptr, [](dynamic_array<UInt8>& b, size_t at) { b[at + 2] = 7; }},
        {"more than four", nullptr, [](dynamic_array<UInt8>& b, size_t at) { b[at + 4 * 3 + 3] = 200; }},
        {"stream above 3", nullptr, [](dynamic_array<UInt8>& b, size_t at) { b[at + 4 * 7] = 9; }},
        {"fewer than the channels", nullptr,
         [](dynamic_array<UInt8>& b, size_t at)
         {
             // The byte count after the 32 bytes of records, and the bytes,
             // four fewer.
             uint32_t size;
             // Copied with memcpy because the count lies at an arbitrary place in a byte array.
             std::memcpy(&size, &b[at + 32], 4);
             size -= 4;
             std::memcpy(&b[at + 32], &size, 4);
             // The count and the data shrink together, so the fields after the vertex data are
             // still found. Removing four bytes also keeps their 4-byte alignment.
             b.erase(b.begin() + at + 36, b.begin() + at + 40);
         }},
    };
    for (const Case& c : cases)
    {
        // A new source is made for every case, because the corruption changes the mesh itself.
        Mesh& source = MakeRich("Broken");
        if (c.corrupt)
            c.corrupt(source);
        dynamic_array<UInt8> bytes = WriteMesh(source);
        if (c.patch)
        {
            // The records are looked up before the patch, while the bytes still match those of the
            // mesh.
            const size_t at = FindChannelRecords(bytes, source);
            ASSERT_NE(0u, at);
            c.patch(bytes, at);
        }
        Mesh& read = Make("x");
        LogCapture log;
        ReadMesh(read, bytes);
        const std::vector<std::string> errors = log.Errors();
        ASSERT_EQ(1u, errors.size()) << c.check;
        EXPECT_NE(std::string::npos, errors[0].find("Mesh \"Broken\" is corrupt and was loaded empty")) << errors[0];
        EXPECT_NE(std::string::npos, errors[0].find(c.check)) << errors[0];
        EXPECT_EQ(0u, read.GetVertexCount());
        EXPECT_EQ(0u, read.GetTotalIndexCount());
        // An emptied mesh keeps one submesh with no indices, so code that asks for submesh 0 still
        // works.
        ASSERT_EQ(1u, read.GetSubMeshCount());
        EXPECT_EQ(0u, read.GetSubMesh(0).indexCount);
        EXPECT_FALSE(read.HasBoneWeights());
        EXPECT_EQ(0, read.GetBlendShapeChannelCount());
        EXPECT_TRUE(read.GetBlendShapeData().vertices.empty());
        // The empty mesh still wakes, bounds and uploads.
        read.AwakeFromLoad(kDefaultAwakeFromLoad);
        read.RecalculateBounds();
    }
}

TEST_F(MeshTransferTest, ACompressionLevelAboveThreeIsClampedAtLoad)
{
    Mesh& source = MakeRich();
    // The setter keeps the 9 and the writer stores it; the limit is applied by the reader.
    source.SetMeshCompression(9);
    LogCapture log;
    const dynamic_array<UInt8> bytes = WriteMesh(source);
    Mesh& read = Make("x");
    ReadMesh(read, bytes);
    EXPECT_EQ(3, read.GetMeshCompression());
    // The log covers the write as well, so a count of one also shows that writing does not report
    // the level.
    EXPECT_EQ(1, log.Count("compression level 9; using 3"));
    // The clamped mesh is still decompressed and not dropped.
    EXPECT_EQ(6u, read.GetVertexCount());
}

// ---------------------------------------------------------------------------
// Older records, read through their type trees.

struct OldSubMesh
{
    // The old form has a strip flag where the current one has a topology.
    uint32_t firstByte = 0, indexCount = 0, isTriStrip = 0, firstVertex = 0, vertexCount = 0;
    AABB localAABB = AABB(Vector3f::zero, Vector3f::zero);
    // For every element (the type tree is made from a new one).
    static inline bool s_WithStripFlag = true;

    static const char* GetTypeString() { return "SubMesh"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version goes into the type tree, which is how the reader recognises the old form.
        transfer.SetVersion(1);
        transfer.Transfer(firstByte, "firstByte");
        transfer.Transfer(indexCount, "indexCount");
        // The tree and the bytes must both be made with the same value of the switch, or they
        // would describe different layouts.
        if (s_WithStripFlag)
            transfer.Transfer(isTriStrip, "isTriStrip");
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(localAABB, "localAABB");
    }
};

// Stands for a stored mesh that keeps its vertices in separate arrays. The transfer order below
// defines the record, and the names are what the reader matches with the mesh's fields.
struct OldMesh
{
    // Tests change this to present the same fields as a record of another version.
    int version = 5;
    std::string name = "Old";
    std::vector<OldSubMesh> submeshes;
    UInt8 compression = 0;
    dynamic_array<uint8_t> indices{kMemTempAlloc};
    dynamic_array<BoneInfluence> skin{kMemTempAlloc};
    dynamic_array<Vector3f> vertices{kMemTempAlloc};
    dynamic_array<Vector2f> uv{kMemTempAlloc};
    dynamic_array<ColorRGBA32> colors{kMemTempAlloc};
    AABB bounds = AABB(Vector3f::zero, Vector3f::one);

    static const char* GetTypeString() { return "Mesh"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(submeshes, "m_SubMeshes");
        transfer.Transfer(compression, "m_MeshCompression");
        // The compression level is a single byte, so the record is padded here before the index
        // buffer.
        transfer.Align();
        TransferAlignedByteArray(transfer, indices, "m_IndexBuffer");
        transfer.Transfer(skin, "m_Skin");
        transfer.Transfer(vertices, "m_Vertices");
        transfer.Transfer(uv, "m_UV");
        transfer.Transfer(colors, "m_Colors");
        transfer.Transfer(bounds, "m_LocalAABB");
    }
};

// Tree and bytes are both made from the same object, so they agree on the layout. kSwap goes to
// the writer and the reader alike.
template <bool kSwap> void ReadOld(OldMesh& old, Mesh& mesh)
{
    TypeTree tree;
    GenerateTree(old, tree);
    SafeReadMesh(mesh, tree, WriteToBytes<kSwap>(old), kSwap);
}

// Vertex v is at (v, 2v, -1) with texture coordinate (v / 4, 1). One strip submesh covers all four
// vertices.
OldMesh FourVertexOldMesh()
{
    OldMesh old;
    for (int v = 0; v < 4; ++v)
    {
        old.vertices.push_back(Vector3f(float(v), float(v * 2), -1.0f));
        old.uv.push_back(Vector2f(v * 0.25f, 1.0f));
    }
    const uint16_t strip[] = {0, 1, 2, 3};
    // Four 16-bit indices make 8 bytes; the field holds plain bytes, so the caller answers for
    // their order.
    old.indices.assign(reinterpret_cast<const uint8_t*>(strip), reinterpret_cast<const uint8_t*>(strip) + 8);
    OldSubMesh submesh;
    submesh.indexCount = 4;
    submesh.vertexCount = 4;
    submesh.isTriStrip = 1;
    old.submeshes.push_back(submesh);
    return old;
}

TEST_F(MeshTransferTest, AVersionFiveMeshBuildsItsVerticesFromTheSeparateArrays)
{
    OldMesh old = FourVertexOldMesh();
    Mesh& mesh = Make("x");
    LogCapture log;
    ReadOld<false>(old, mesh);
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_STREQ("Old", mesh.GetName());
    EXPECT_EQ(4u, mesh.GetVertexCount());
    // Bits 0 and 3 are position and the first texture-coordinate set, with 12 + 8 = 20 bytes per
    // vertex.
    EXPECT_EQ(0x09u, mesh.GetAvailableChannels());
    EXPECT_EQ(20, mesh.GetVertexData().GetStream(0).bytesPerVertex);
    EXPECT_EQ(kPrimitiveTriangleStrip, mesh.GetSubMesh(0).topology);
    EXPECT_EQ(Vector3f(3, 6, -1), ReadPositions(mesh)[3]);
    float uv[8];
    mesh.ExtractUvArray(0, uv, 2);
    // Two floats per vertex put the first coordinate of vertex 3 at element 6: 3 * 0.25 = 0.75.
    EXPECT_EQ(0.75f, uv[6]);
    // Readable when the record has no such field.
    EXPECT_TRUE(mesh.GetIsReadable());

    // With skin the streams split; a shorter UV array leaves the rest as resized.
    OldMesh skinned = FourVertexOldMesh();
    BoneInfluence one = {{1, 0, 0, 0}, {0, 0, 0, 0}};
    skinned.skin.assign(4, one);
    // Two of four vertices keep a texture coordinate; the read must accept this without an error.
    skinned.uv.resize_uninitialized(2);
    skinned.submeshes[0].isTriStrip = 0;
    Mesh& split = Make("x");
    ReadOld<false>(skinned, split);
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_EQ(kPosition, split.GetVertexData().GetStream(0).channelBits);
    EXPECT_EQ(kUV0, split.GetVertexData().GetStream(1).channelBits);
    EXPECT_EQ(kPrimitiveTriangles, split.GetSubMesh(0).topology);
    EXPECT_TRUE(split.HasBoneWeights());

    // A strip flag missing from a version-1 submesh reads as triangles.
    OldMesh noFlag = FourVertexOldMesh();
    // The submesh still has its flag set to 1 in memory but does not write it, so triangles can
    // only come from the reader's default. The switch is static, so it is set back right after the
    // read for the tests that follow.
    OldSubMesh::s_WithStripFlag = false;
    Mesh& triangles = Make("x");
    ReadOld<false>(noFlag, triangles);
    OldSubMesh::s_WithStripFlag = true;
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_EQ(kPrimitiveTriangles, triangles.GetSubMesh(0).topology);
}

TEST_F(MeshTransferTest, VersionFiveColoursKeepTheirByteOrderInBothByteOrders)
{
    for (bool big : {false, true})
    {
        OldMesh old = FourVertexOldMesh();
        old.colors.assign(4, ColorRGBA32(0x10, 0x20, 0x30, 0x40));
        // Without texture coordinates the mesh should have exactly the position and colour
        // channels checked below.
        old.uv.clear();
        // The fixture's index bytes are taken as given: store them in the file's order.
        if (big)
            for (size_t i = 0; i + 1 < old.indices.size(); i += 2)
                std::swap(old.indices[i], old.indices[i + 1]);
        Mesh& mesh = Make("x");
        if (big)
            ReadOld<true>(old, mesh);
        else
            ReadOld<false>(old, mesh);
        // Checked with ASSERT so that colours are not extracted from a mesh that has none.
        ASSERT_EQ(kPosition | kColor, mesh.GetAvailableChannels());
        ColorRGBA32 colors[4];
        mesh.ExtractColorArray(colors);
        // A colour is four separate bytes. Treated as one 32-bit number in the big-endian case, it
        // would come back as 40 30 20 10.
        EXPECT_EQ(ColorRGBA32(0x10, 0x20, 0x30, 0x40), colors[2]) << big;
        EXPECT_EQ(Vector3f(1, 2, -1), ReadPositions(mesh)[1]) << big;
    }
}

// The record claims version 8 and a compression level but has no compressed field. The level is
// kept, yet nothing is decoded, so the mesh has no vertices and no corruption is reported.
TEST_F(MeshTransferTest, ACompressedRecordWithoutItsCompressedFieldIsNotDecompressed)
{
    OldMesh record;
    record.version = 8;
    record.compression = 1;
    Mesh& mesh = Make("x");
    LogCapture log;
    ReadOld<false>(record, mesh);
    EXPECT_EQ(1, mesh.GetMeshCompression());
    EXPECT_EQ(0u, mesh.GetVertexCount());
    EXPECT_FALSE(log.Contains("Corrupt compressed mesh"));
}
} // namespace
