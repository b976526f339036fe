// What the stored-form tests share: a mesh with every part filled (two
// streams, skin, bind poses, blend shapes, two submeshes), the comparison of
// every stored field of two meshes, and the three readers and two writers
// with the flags a test gives.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"
#include "Testing/TransferTestSupport.h"

namespace meshtransfer
{
using namespace meshbits;

// 6 vertices in a hot/cold split: position, normal, tangent in stream 0,
// colour and two texture-coordinate sets in stream 1.
inline void FillRichMesh(Mesh& mesh, bool skinned = true)
{
    // Six vertices is the limit the rest of the fixture keeps to: the largest index in the two
    // submeshes is 5, and the blend shape entries name vertices 4 and 1. With fewer vertices the
    // mesh itself would be out of range.
    const uint32_t n = 6;
    const uint32_t channels = kPosition | kNormal | kColor | kUV0 | kUV1 | kTangent;
    const VertexStreamsLayout streams = VertexLayouts::kVertexStreamsSkinnedHotColdSplit;
    // This lays out the channels and streams, so it has to come before the channel writes below,
    // which fill that storage.
    mesh.ResizeVertices(n, channels, 0, VertexLayouts::kVertexChannelsDefault, streams);
    std::vector<float> positions, normals, tangents, uv0, uv1;
    std::vector<ColorRGBA32> colors;
    for (uint32_t v = 0; v < n; ++v)
    {
        // The angle and the z step give the six vertices different positions, so data that lands
        // on the wrong vertex shows up in a comparison. Normals and the first three tangent
        // components have length 1, since 0.36 + 0.64 = 1. Colours stay within a byte: for v = 5,
        // red is 200 and blue is 105.
        const float a = v * 0.9f;
        positions.insert(positions.end(), {std::cos(a) * 2.0f, std::sin(a) * 2.0f, v * 0.25f - 0.5f});
        normals.insert(normals.end(), {std::cos(a) * 0.6f, std::sin(a) * 0.6f, v % 2 ? 0.8f : -0.8f});
        tangents.insert(tangents.end(), {-std::sin(a) * 0.8f, std::cos(a) * 0.8f, v % 3 ? 0.6f : -0.6f, v % 2 ? 1.0f : -1.0f});
        uv0.insert(uv0.end(), {v / 5.0f, 1.0f - v / 5.0f});
        uv1.insert(uv1.end(), {v * 0.5f, v * 0.125f});
        colors.push_back(ColorRGBA32(static_cast<uint8_t>(40 * v), 200, static_cast<uint8_t>(255 - 30 * v), 128));
    }
    WriteFloatChannel(mesh, kShaderChannelVertex, positions);
    WriteFloatChannel(mesh, kShaderChannelNormal, normals);
    WriteFloatChannel(mesh, kShaderChannelTangent, tangents);
    WriteFloatChannel(mesh, kShaderChannelTexCoord0, uv0);
    WriteFloatChannel(mesh, kShaderChannelTexCoord1, uv1);
    WriteColorChannel(mesh, colors);
    // With 16-bit indices the six triangle indices take bytes 0 to 11, and the strip's four take
    // bytes 12 to 19. The corrupt-data cases rely on these numbers.
    SetSubMeshes(mesh, {{kPrimitiveTriangles, {0, 1, 2, 2, 3, 0}}, {kPrimitiveTriangleStrip, {2, 3, 4, 5}}});

    if (skinned)
    {
        std::vector<BoneInfluence> skin(n);
        for (uint32_t v = 0; v < n; ++v)
        {
            BoneInfluence& b = skin[v];
            // Rows use from one to four weights and add up to 1. Vertices 4 and 5 take rows 0 and
            // 1 again. Bone indices stay below 3, the number of bind poses: vertex 2 gets 2, 0, 1,
            // 2.
            const float w[4][4] = {{1, 0, 0, 0}, {0.5f, 0.5f, 0, 0}, {0.4f, 0.3f, 0.2f, 0.1f}, {0.7f, 0.3f, 0, 0}};
            std::memcpy(b.weight, w[v % 4], sizeof(b.weight));
            for (int k = 0; k < 4; ++k)
                b.boneIndex[k] = static_cast<int32_t>((v + k) % 3);
        }
        mesh.SetBoneWeights(skin.data(), n);
        SharedMeshData& shared = mesh.GetWritableSharedMeshData();
        // The new elements have no defined values until the loops below write 16 floats for every
        // matrix. The values all differ, for example element 5 of matrix 2 is 18.5, so a swapped
        // matrix or element is noticed.
        shared.m_Skinning.m_BindPose.resize_uninitialized(3);
        for (int b = 0; b < 3; ++b)
            for (int e = 0; e < 16; ++e)
                shared.m_Skinning.m_BindPose[b].m_Data[e] = static_cast<float>(b * 16 + e) * 0.5f;
        BlendShapeData shapes;
        // This first entry is for vertex 4. The second is a copy with only the vertex index
        // changed to 1, so the entries are not in vertex order.
        BlendShapeVertex delta = {Vector3f(0.1f, 0.2f, 0.3f), Vector3f(0, 0, 0.01f), Vector3f(0.02f, 0, 0), 4};
        shapes.vertices.push_back(delta);
        delta.index = 1;
        shapes.vertices.push_back(delta);
        // One variable serves for both frames, so the second frame keeps hasNormals from the first
        // and adds hasTangents. The first frame covers entries 0 and 1, the second only entry 1,
        // ending exactly at the end of the entry array.
        BlendShape frame;
        frame.firstVertex = 0;
        frame.vertexCount = 2;
        frame.hasNormals = true;
        shapes.shapes.push_back(frame);
        frame.firstVertex = 1;
        frame.vertexCount = 1;
        frame.hasTangents = true;
        shapes.shapes.push_back(frame);
        // There has to be one full weight per frame; a mesh with a surplus weight is rejected at
        // load.
        shapes.fullWeights.push_back(50.0f);
        shapes.fullWeights.push_back(100.0f);
        BlendShapeChannel channel;
        InitializeChannel("Smile", 0, 2, channel);
        shapes.channels.push_back(channel);
        mesh.SwapBlendShapeData(shapes);
    }
    mesh.SetRootBoneNameHash(0xDEADBEEF);
    mesh.SetMeshUsageFlags(6);
    // These bounds do not match the positions, whose z runs from -0.5 to 0.75. A reader that
    // recomputed the bounds instead of reading them would therefore fail the comparison.
    mesh.SetLocalAABB(AABB(Vector3f(0.5f, -1.0f, 2.0f), Vector3f(2.0f, 3.0f, 0.75f)));
}

// Copies the elements as bytes, so a comparison is exact to the bit, and a mismatch in length
// shows as well. An empty array gives an empty vector.
template <class A> std::vector<uint8_t> RawBytes(const A& array)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(array.data());
    return std::vector<uint8_t>(p, p + array.size() * sizeof(array[0]));
}

// Takes the whole block, including any gap between streams. A mesh without a block gives the same
// empty result as one whose block has size zero.
inline std::vector<uint8_t> VertexBytes(const Mesh& mesh)
{
    const VertexData& data = mesh.GetVertexData();
    if (data.GetDataPtr() == nullptr)
        return {};
    return std::vector<uint8_t>(data.GetDataPtr(), data.GetDataPtr() + data.GetDataSize());
}

// Every stored field of the two meshes is equal.
inline void ExpectSameStoredMesh(const Mesh& a, const Mesh& b)
{
    EXPECT_STREQ(a.GetName(), b.GetName());
    // The count checks are ASSERTs because the loops index both meshes. A failed ASSERT leaves
    // only this function; the calling test goes on.
    ASSERT_EQ(a.GetSubMeshCount(), b.GetSubMeshCount());
    for (uint32_t i = 0; i < a.GetSubMeshCount(); ++i)
    {
        const SubMesh& x = a.GetSubMesh(i);
        const SubMesh& y = b.GetSubMesh(i);
        EXPECT_EQ(x.firstByte, y.firstByte);
        EXPECT_EQ(x.indexCount, y.indexCount);
        EXPECT_EQ(x.topology, y.topology);
        EXPECT_EQ(x.firstVertex, y.firstVertex);
        EXPECT_EQ(x.vertexCount, y.vertexCount);
        EXPECT_EQ(0, std::memcmp(&x.localAABB, &y.localAABB, sizeof(AABB)));
    }
    const BlendShapeData& sa = a.GetBlendShapeData();
    const BlendShapeData& sb = b.GetBlendShapeData();
    EXPECT_EQ(RawBytes(sa.vertices), RawBytes(sb.vertices));
    ASSERT_EQ(sa.shapes.size(), sb.shapes.size());
    for (size_t i = 0; i < sa.shapes.size(); ++i)
    {
        EXPECT_EQ(sa.shapes[i].firstVertex, sb.shapes[i].firstVertex);
        EXPECT_EQ(sa.shapes[i].vertexCount, sb.shapes[i].vertexCount);
        EXPECT_EQ(sa.shapes[i].hasNormals, sb.shapes[i].hasNormals);
        EXPECT_EQ(sa.shapes[i].hasTangents, sb.shapes[i].hasTangents);
    }
    ASSERT_EQ(sa.channels.size(), sb.channels.size());
    for (size_t i = 0; i < sa.channels.size(); ++i)
    {
        EXPECT_STREQ(sa.channels[i].name.c_str(), sb.channels[i].name.c_str());
        EXPECT_EQ(sa.channels[i].nameHash, sb.channels[i].nameHash);
        EXPECT_EQ(sa.channels[i].frameIndex, sb.channels[i].frameIndex);
        EXPECT_EQ(sa.channels[i].frameCount, sb.channels[i].frameCount);
    }
    EXPECT_EQ(RawBytes(sa.fullWeights), RawBytes(sb.fullWeights));
    const SharedMeshData& da = a.GetSharedMeshData();
    const SharedMeshData& db = b.GetSharedMeshData();
    EXPECT_EQ(RawBytes(da.m_Skinning.m_BindPose), RawBytes(db.m_Skinning.m_BindPose));
    EXPECT_EQ(RawBytes(da.m_Skinning.m_Skin), RawBytes(db.m_Skinning.m_Skin));
    EXPECT_EQ(RawBytes(a.GetBoneNameHashes()), RawBytes(b.GetBoneNameHashes()));
    EXPECT_EQ(a.GetRootBoneNameHash(), b.GetRootBoneNameHash());
    EXPECT_EQ(a.GetMeshCompression(), b.GetMeshCompression());
    EXPECT_EQ(a.GetIsReadable(), b.GetIsReadable());
    // Index bytes are compared as they lie in memory, so a mesh read from byte-swapped data must
    // already be back in native order.
    EXPECT_EQ(RawBytes(da.m_IndexBuffer), RawBytes(db.m_IndexBuffer));
    const VertexData& va = a.GetVertexData();
    const VertexData& vb = b.GetVertexData();
    EXPECT_EQ(va.GetVertexCount(), vb.GetVertexCount());
    EXPECT_EQ(va.GetChannelMask(), vb.GetChannelMask());
    // The full channel and stream tables are compared, including the slots of channels that the
    // mesh does not use.
    EXPECT_EQ(0, std::memcmp(va.GetChannels(), vb.GetChannels(), sizeof(ChannelInfo) * kShaderChannelCount));
    EXPECT_EQ(0, std::memcmp(va.GetStreams(), vb.GetStreams(), sizeof(StreamInfo) * kMaxVertexStreams));
    EXPECT_EQ(VertexBytes(a), VertexBytes(b));
    EXPECT_EQ(0, std::memcmp(&a.GetLocalAABB(), &b.GetLocalAABB(), sizeof(AABB)));
    EXPECT_EQ(a.GetMeshUsageFlags(), b.GetMeshUsageFlags());
}

// Runs the mesh's own transfer function into memory. With kSwap the numbers are stored in the
// other byte order, and the result must be read back with the same setting. The writer is given
// its target before the transfer and is completed before the bytes are returned.
template <bool kSwap = false> dynamic_array<UInt8> WriteMesh(Mesh& mesh, TransferInstructionFlags flags = kNoTransferInstructionFlags)
{
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    MemoryCacheWriter memory(bytes);
    StreamedBinaryWrite<kSwap> write;
    write.Init(flags, BuildTargetSelection::NoTarget());
    write.GetCachedWriter().InitWrite(memory);
    mesh.VirtualRedirectTransfer(write);
    write.GetCachedWriter().CompleteWriting();
    return bytes;
}

// Returns where the reader ended, so a test can check that the whole record was consumed. It does
// not wake the mesh; a test that needs that calls AwakeFromLoad itself.
template <bool kSwap = false>
size_t ReadMesh(Mesh& mesh, const dynamic_array<UInt8>& bytes, TransferInstructionFlags flags = kNoTransferInstructionFlags)
{
    MemoryCacheReader memory(bytes);
    StreamedBinaryRead<kSwap> read;
    CachedReader& reader = read.Init(flags);
    reader.InitRead(memory, 0, bytes.size());
    mesh.VirtualRedirectTransfer(read);
    return reader.End();
}

// Reads through the type tree of the stored record, which may differ from the mesh's current
// fields. The byte order is a run-time flag here, not a template argument, and the tree and the
// bytes must come from the same object layout.
inline void SafeReadMesh(Mesh& mesh, const TypeTree& stored, const dynamic_array<UInt8>& bytes, bool swap)
{
    MemoryCacheReader memory(bytes);
    SafeBinaryRead read;
    CachedReader& reader =
        read.Init(stored.Root(), 0, static_cast<SInt64>(bytes.size()), swap ? kByteSwap : kNoTransferInstructionFlags, kMemTempAlloc);
    reader.InitRead(memory, 0, bytes.size());
    mesh.VirtualRedirectTransfer(read);
    reader.End();
}
} // namespace meshtransfer
