// Meshes loading from data.
//
// - graphics/mesh_read_65k: the native reader on a stored mesh of 65,535
//   vertices (position, normal, tangent in the hot stream; colour and two
//   texture-coordinate sets in the cold one), a skin and 180,000 indices,
//   read into a mesh (the load checks included), against memcpy of the same
//   bytes into a buffer that already exists (peer "memcpy").
// - graphics/mesh_decompress_65k: CompressedMesh::Decompress of that mesh
//   compressed at level 1, against meshoptimizer decoding the same vertex
//   streams, skin and indices from its own vertex and index codecs (peer
//   "meshoptimizer").
#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "Runtime/Graphics/Mesh/CompressedMesh.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
// The highest vertex index is 65,534, so the uint16_t indices below can address the whole mesh. In
// rows of 256 that makes 255 full rows and a last row of 255 vertices.
const uint32_t kVertexCount = 65535;
// 30,000 quads of two triangles. Keep it a multiple of 6: the fill loop writes six indices per
// step and would otherwise run past the end of the buffer.
const uint32_t kIndexCount = 180000;

// Smooth values, as a real model's: a wrapped grid of a sphere-like surface.
Mesh& LoadBenchMesh()
{
    // Built on the first call and kept for the rest of the process, so the benchmarks load the
    // same data and pay for building it once. The object is shared: a benchmark that changed it
    // would change the input of those after it.
    static Mesh* mesh = []
    {
        StartEngineCoreForBenchmarks();
        Mesh* m = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
        // Only positions exist while the skin is set; the second resize keeps the vertex count and
        // adds the other channels.
        m->ResizeVertices(kVertexCount, 1u << kShaderChannelVertex);
        std::vector<BoneInfluence> skin(kVertexCount);
        // The two weights add up to 1, and the bone numbers wrap at 40 to stay within the 40 bind
        // poses set below: vertex 39 uses bones 39 and 0.
        for (uint32_t i = 0; i < kVertexCount; ++i)
            skin[i] = BoneInfluence{{0.75f, 0.25f, 0, 0}, {int32_t(i % 40), int32_t((i + 1) % 40), 0, 0}};
        m->SetBoneWeights(skin.data(), kVertexCount);
        const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelColor) |
                                  (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTexCoord1) | (1u << kShaderChannelTangent);
        m->ResizeVertices(kVertexCount, channels);
        // Fetched after the last resize, so that the channel pointers and strides are those of the
        // final layout.
        VertexData& data = m->GetWritableVertexData();
        // Channels can share a stream, so consecutive values of one channel lie a stride apart,
        // not packed. The size_t cast keeps the offset out of 32-bit arithmetic.
        auto at = [&](ShaderChannel c, uint32_t v) { return data.GetChannelDataPtr(c) + size_t(v) * data.GetChannelStride(c); };
        for (uint32_t v = 0; v < kVertexCount; ++v)
        {
            // u is the column and w the row, each scaled to 0..1: vertex 300 is column 44 of row
            // 1, so u = 44/255 and w = 1/255. Column 255 has u = 1 and falls on the same place as
            // column 0, which closes the surface.
            const float u = float(v % 256) / 255.0f, w = float(v / 256) / 255.0f;
            const float theta = u * 6.2831853f, phi = w * 3.1415926f;
            // A unit vector, so it serves as the normal as it stands, and twice its length gives a
            // position on a sphere of radius 2. The tangent below follows growing theta and is
            // perpendicular to it.
            const float n[3] = {std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
            const float p[3] = {n[0] * 2.0f, n[1] * 2.0f, n[2] * 2.0f};
            const float t[4] = {-std::sin(theta), 0.0f, std::cos(theta), 1.0f};
            const float uv0[2] = {u, w}, uv1[2] = {u * 0.5f, w * 0.5f};
            const uint8_t color[4] = {uint8_t(u * 255), uint8_t(w * 255), 128, 255};
            std::memcpy(at(kShaderChannelVertex, v), p, 12);
            std::memcpy(at(kShaderChannelNormal, v), n, 12);
            std::memcpy(at(kShaderChannelTangent, v), t, 16);
            std::memcpy(at(kShaderChannelTexCoord0, v), uv0, 8);
            std::memcpy(at(kShaderChannelTexCoord1, v), uv1, 8);
            std::memcpy(at(kShaderChannelColor, v), color, 4);
        }
        // The index buffer is raw bytes, two per index. It is resized without being cleared, which
        // holds only because the loop below writes all 180,000 entries.
        dynamic_array<uint8_t, 16>& indices = m->GetWritableSharedMeshData().m_IndexBuffer;
        indices.resize_uninitialized(kIndexCount * 2);
        uint16_t* out = reinterpret_cast<uint16_t*>(indices.data());
        // Quads of the grid as triangle pairs.
        for (uint32_t i = 0, q = 0; i < kIndexCount; i += 6, ++q)
        {
            // The modulo keeps a + 257 at or below the last vertex, 65,534. With 30,000 quads it
            // does not wrap yet: the last quad has a = 29,999 and reaches vertex 30,256, so the
            // triangles use just under half of the vertices.
            const uint32_t a = q % (kVertexCount - 257);
            const uint16_t quad[6] = {uint16_t(a), uint16_t(a + 1), uint16_t(a + 257), uint16_t(a), uint16_t(a + 257), uint16_t(a + 256)};
            std::memcpy(out + i, quad, sizeof(quad));
        }
        // The indices were written straight into the buffer, so the submesh has to be told its
        // count by hand, before its vertex range is updated.
        SubMesh& submesh = m->GetWritableSubMeshes()[0];
        submesh.indexCount = kIndexCount;
        m->UpdateSubMeshVertexRange(0);
        m->GetWritableSharedMeshData().m_Skinning.m_BindPose.resize_initialized(40, Matrix4x4f::identity);
        return m;
    }();
    return *mesh;
}

// Serialises the mesh through the engine's own binary writer, so the bytes are in the form that
// ReadEngine's reader expects. Both sides of the read benchmark take their input from here and so
// handle the same number of bytes.
dynamic_array<UInt8> Stored(Mesh& mesh)
{
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    MemoryCacheWriter memory(bytes);
    StreamedBinaryWrite<false> write;
    write.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget());
    write.GetCachedWriter().InitWrite(memory);
    mesh.VirtualRedirectTransfer(write);
    // Must come before the bytes are returned: the cached writer may still hold the tail of the
    // data.
    write.GetCachedWriter().CompleteWriting();
    return bytes;
}

void ReadEngine(benchmark::State& state)
{
    const dynamic_array<UInt8> bytes = Stored(LoadBenchMesh());
    // Produced once, outside the timing. From the second iteration on, the read replaces the
    // contents of a mesh that is already filled.
    Mesh* target = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
    for (auto _ : state)
    {
        // The readers are set up anew in each iteration, because a read has to start at offset 0
        // again; that setup is part of the measured time.
        MemoryCacheReader memory(bytes);
        StreamedBinaryRead<false> read;
        CachedReader& reader = read.Init(kNoTransferInstructionFlags);
        reader.InitRead(memory, 0, bytes.size());
        target->VirtualRedirectTransfer(read);
        reader.End();
        benchmark::DoNotOptimize(target->GetVertexCount());
    }
    if (target->GetVertexCount() != kVertexCount)
        state.SkipWithError("the mesh did not read back");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    DestroySingleObject(target);
}

void ReadMemcpy(benchmark::State& state)
{
    const dynamic_array<UInt8> bytes = Stored(LoadBenchMesh());
    // The vector zero-fills its memory here, so its pages have been written to before the timed
    // copies start.
    std::vector<uint8_t> copy(bytes.size());
    for (auto _ : state)
    {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void DecompressEngine(benchmark::State& state)
{
    CompressedMesh compressed;
    // Compressing happens once, before the loop; only Decompress is timed, into the same target
    // each time.
    compressed.Compress(LoadBenchMesh(), CompressedMesh::GetQuality(1));
    Mesh* target = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
    for (auto _ : state)
        benchmark::DoNotOptimize(compressed.Decompress(*target));
    if (target->GetVertexCount() != kVertexCount)
        state.SkipWithError("the mesh did not decompress");
    DestroySingleObject(target);
}

// meshoptimizer's own encodings of the same streams, skin and indices.
struct MeshoptStreams
{
    // One encoded vertex stream with its output buffer. The decoder has to be given the same
    // vertexSize the stream was encoded with, so it is kept beside the bytes.
    struct Stream
    {
        std::vector<unsigned char> encoded;
        size_t vertexSize;
        std::vector<uint8_t> decoded;
    };
    std::vector<Stream> streams;
    std::vector<unsigned char> indices;
    std::vector<uint16_t> decodedIndices;
};

void DecompressMeshopt(benchmark::State& state)
{
    const Mesh& mesh = LoadBenchMesh();
    const VertexData& data = mesh.GetVertexData();
    MeshoptStreams m;
    auto add = [&](const uint8_t* bytes, size_t vertexSize)
    {
        MeshoptStreams::Stream s;
        s.vertexSize = vertexSize;
        // Sized for the worst case first, then cut to the length the encoder returns; the decoder
        // is later given exactly that length. The output is allocated here too, so the timed loop
        // does not allocate.
        s.encoded.resize(meshopt_encodeVertexBufferBound(kVertexCount, vertexSize));
        s.encoded.resize(meshopt_encodeVertexBuffer(s.encoded.data(), s.encoded.size(), bytes, kVertexCount, vertexSize));
        s.decoded.resize(kVertexCount * vertexSize);
        m.streams.push_back(std::move(s));
    };
    // A stream with 0 bytes per vertex is not in use and is left out. The others are encoded
    // whole, with their channels interleaved as the mesh stores them.
    for (int stream = 0; stream < kMaxVertexStreams; ++stream)
        if (data.GetStream(stream).bytesPerVertex != 0)
            add(data.GetDataPtr() + data.GetStream(stream).start, data.GetStream(stream).bytesPerVertex);
    // The skin is a fixed-size record per vertex, so it goes through the vertex codec as one more
    // stream.
    add(reinterpret_cast<const uint8_t*>(mesh.GetSharedMeshData().m_Skinning.m_Skin.data()), sizeof(BoneInfluence));
    // Widened to 32 bits for the encoder. The decoder writes 16-bit indices again, the width being
    // taken from the type of decodedIndices.
    std::vector<uint32_t> indices(mesh.GetSharedMeshData().GetIndices(), mesh.GetSharedMeshData().GetIndices() + kIndexCount);
    m.indices.resize(meshopt_encodeIndexBufferBound(kIndexCount, kVertexCount));
    m.indices.resize(meshopt_encodeIndexBuffer(m.indices.data(), m.indices.size(), indices.data(), kIndexCount));
    m.decodedIndices.resize(kIndexCount);
    for (auto _ : state)
    {
        int failed = 0;
        for (MeshoptStreams::Stream& s : m.streams)
            failed |= meshopt_decodeVertexBuffer(s.decoded.data(), kVertexCount, s.vertexSize, s.encoded.data(), s.encoded.size());
        failed |= meshopt_decodeIndexBuffer(m.decodedIndices.data(), kIndexCount, m.indices.data(), m.indices.size());
        benchmark::DoNotOptimize(failed);
        benchmark::ClobberMemory();
    }
}
} // namespace

// The part of the name before the last slash pairs an engine case with its peer.
BENCHMARK(ReadEngine)->Name("graphics/mesh_read_65k/engine");
BENCHMARK(ReadMemcpy)->Name("graphics/mesh_read_65k/memcpy");
BENCHMARK(DecompressEngine)->Name("graphics/mesh_decompress_65k/engine");
BENCHMARK(DecompressMeshopt)->Name("graphics/mesh_decompress_65k/meshoptimizer");
