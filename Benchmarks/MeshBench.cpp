// Meshes.
//
// - graphics/mesh_unshare_65k: UnshareMeshData of a mesh of 65,535 vertices
//   (position, normal, tangent in the hot stream; colour and two texture
//   coordinate sets in the cold one), 180,000 indices and a skin, while a
//   reader holds the data (engine: the copy made and the reader's reference
//   dropped, freeing the old data), against memcpy of the same bytes into
//   buffers that already exist (peer "memcpy").
// - graphics/mesh_upload_65k: CreateMesh of that mesh on the OpenGL device
//   (Mesa llvmpipe through EGL, headless): its two vertex streams and its
//   indices, the shared bytes handed over without a copy (engine), against
//   the benchmark's own UpdateVertexBuffer and UpdateIndexBuffer calls of
//   the same bytes on buffers of its own (peer "naive").
// - graphics/transform_vertices_10k: TransformVerticesStrided of 10,000
//   position, normal and tangent vertices (normals by the inverse transpose)
//   against glm on the same data with the same matrices (peer "glm").
#include <benchmark/benchmark.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cstring>
#include <random>
#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
// Measures copying shared mesh data, uploading it to OpenGL and transforming vertices, each beside
// a plain counterpart. The copy and upload benchmarks share one mesh that is built on first use
// and kept for the life of the process, and the upload pair also shares one device. Both upload
// benchmarks ask for the mesh before the device, so the engine core is started first. The
// transform pair doesn't touch either and builds its own vertices from a fixed seed.
const uint32_t kBenchVertexCount = 65535;
const uint32_t kBenchIndexCount = 180000;

Mesh& BenchMesh()
{
    // The static initializer runs once. The benchmark library may call a benchmark function
    // several times while it settles on an iteration count, and those calls reuse this mesh.
    static Mesh* mesh = []
    {
        StartEngineCoreForBenchmarks();
        Mesh* m = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
        m->ResizeVertices(kBenchVertexCount, 1u << kShaderChannelVertex);
        std::vector<BoneInfluence> skin(kBenchVertexCount);
        // Each vertex gets two bones at half weight, so the weights sum to 1. The indices wrap at
        // 40: vertex 39 uses bones 39 and 0.
        for (uint32_t i = 0; i < kBenchVertexCount; ++i)
            skin[i] = BoneInfluence{{0.5f, 0.5f, 0, 0}, {int32_t(i % 40), int32_t((i + 1) % 40), 0, 0}};
        m->SetBoneWeights(skin.data(), kBenchVertexCount);
        const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelColor) |
                                  (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTexCoord1) | (1u << kShaderChannelTangent);
        m->ResizeVertices(kBenchVertexCount, channels);
        // Taken after the last ResizeVertices, so the size and pointer below belong to the full
        // channel layout.
        VertexData& data = m->GetWritableVertexData();
        // A repeating byte pattern, cut to 8 bits: i = 9 gives 279, stored as 23. Copying and
        // uploading depend on the amount of data, not on its meaning.
        for (uint32_t i = 0; i < data.GetDataSize(); ++i)
            data.GetDataPtr()[i] = uint8_t(i * 31);
        dynamic_array<uint8_t, 16>& indices = m->GetWritableSharedMeshData().m_IndexBuffer;
        // Two bytes per 16-bit index, 360,000 in all. The new storage isn't initialized, so the
        // loop below has to write every index.
        indices.resize_uninitialized(kBenchIndexCount * 2);
        uint16_t* out = reinterpret_cast<uint16_t*>(indices.data());
        // The modulo keeps indices at 65,534 or less, which fits 16 bits and names an existing
        // vertex. For example, i = 9363 gives 65541 % 65535 = 6.
        for (uint32_t i = 0; i < kBenchIndexCount; ++i)
            out[i] = uint16_t((i * 7) % kBenchVertexCount);
        SubMesh& submesh = m->GetWritableSubMeshes()[0];
        submesh.indexCount = kBenchIndexCount;
        m->UpdateSubMeshVertexRange(0);
        return m;
    }();
    return *mesh;
}

// Both unshare benchmarks take their byte count from here, so their throughput figures have the
// same basis.
size_t SharedBytes(const SharedMeshData& data)
{
    return data.m_VertexData.GetDataSize() + data.m_IndexBuffer.size() + data.m_Skinning.m_Skin.size() * sizeof(BoneInfluence) +
           data.m_Skinning.m_BindPose.size() * sizeof(Matrix4x4f);
}

void UnshareEngine(benchmark::State& state)
{
    Mesh& mesh = BenchMesh();
    for (auto _ : state)
    {
        // The extra reference is what makes the data shared and forces UnshareMeshData to copy.
        // The mesh then points at the new block while reader still points at the old one, so the
        // release must go through reader.
        SharedMeshData* reader = mesh.AcquireSharedMeshData();
        mesh.UnshareMeshData();
        reader->Release(kMemVertexData);
        benchmark::DoNotOptimize(&mesh.GetSharedMeshData());
    }
    // The data is fetched again from the mesh, because a reference taken before the loop would
    // refer to a block that has since been released.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(SharedBytes(mesh.GetSharedMeshData())));
}

void UnshareMemcpy(benchmark::State& state)
{
    const SharedMeshData& data = BenchMesh().GetSharedMeshData();
    const size_t vertexBytes = data.m_VertexData.GetDataSize(), indexBytes = data.m_IndexBuffer.size(),
                 skinBytes = data.m_Skinning.m_Skin.size() * sizeof(BoneInfluence);
    // The vectors are zero-filled on construction, so their memory has been written once before
    // timing and the loop doesn't pay for first use of the pages.
    std::vector<uint8_t> vertices(vertexBytes), indices(indexBytes), skin(skinBytes);
    for (auto _ : state)
    {
        std::memcpy(vertices.data(), data.m_VertexData.GetDataPtr(), vertexBytes);
        std::memcpy(indices.data(), data.m_IndexBuffer.data(), indexBytes);
        std::memcpy(skin.data(), data.m_Skinning.m_Skin.data(), skinBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(SharedBytes(data)));
}

GfxDeviceGL* MeshBenchGLDevice()
{
    // Creation is tried once. If it fails, the null is remembered and later calls return it too,
    // which makes both upload benchmarks skip.
    static GfxDeviceGL* device = CreateGLGfxDevice();
    if (device != nullptr)
    {
        SetGfxDevice(device);
        SetRealGfxDevice(device);
    }
    return device;
}

void UploadEngine(benchmark::State& state)
{
    Mesh& mesh = BenchMesh();
    if (MeshBenchGLDevice() == nullptr)
    {
        state.SkipWithError("no OpenGL device");
        return;
    }
    const uint32_t channels = mesh.GetAvailableChannels();
    for (auto _ : state)
    {
        // Everything is marked changed again in each iteration, so that CreateMesh has a full
        // upload to do each time and not only the first.
        mesh.SetChannelsDirty(channels, true);
        mesh.CreateMesh();
    }
    // Drops the device side only; the mesh itself is shared with the other benchmarks and must
    // survive.
    mesh.UnloadFromGfxDevice();
}

void UploadNaive(benchmark::State& state)
{
    const SharedMeshData& data = BenchMesh().GetSharedMeshData();
    GfxDeviceGL* device = MeshBenchGLDevice();
    if (device == nullptr)
    {
        state.SkipWithError("no OpenGL device");
        return;
    }
    const VertexData& vertices = data.m_VertexData;
    // One buffer per vertex stream, created before the loop so that iterations time the updates
    // alone.
    VertexBuffer* streams[2] = {device->CreateVertexBuffer(), device->CreateVertexBuffer()};
    IndexBuffer* indices = device->CreateIndexBuffer();
    for (auto _ : state)
    {
        // Each stream is a contiguous block at its own start offset. The cast widens the size
        // before multiplying; a 40-byte stream would send 40 * 65,535 = 2,621,400 bytes.
        for (int s = 0; s < 2; ++s)
            device->UpdateVertexBuffer(streams[s], kGfxBufferModeImmutable, kGfxBufferLabelDefault,
                                       size_t(vertices.GetStream(s).bytesPerVertex) * vertices.GetVertexCount(),
                                       vertices.GetDataPtr() + vertices.GetStream(s).start, 1);
        device->UpdateIndexBuffer(indices, kGfxBufferModeImmutable, kGfxBufferLabelDefault, data.m_IndexBuffer.size(),
                                  data.m_IndexBuffer.data(), 1);
    }
    device->DeleteVertexBuffer(streams[0]);
    device->DeleteVertexBuffer(streams[1]);
    device->DeleteIndexBuffer(indices);
}

struct TransformData
{
    // Ten packed floats, 40 bytes, with the normal at byte 12 and the tangent at byte 24.
    // TransformEngine passes these offsets as literals, and the constructor's 40 is the same size,
    // so a layout change must reach all of them.
    struct Vertex
    {
        float position[3], normal[3], tangent[4];
    };
    // Members are initialized in declaration order, so source must stay declared before output,
    // whose size (400,000 bytes) is computed from it.
    TransformData() : source(10000), output(source.size() * 40)
    {
        std::mt19937 random(3);
        std::uniform_real_distribution<float> value(-2.0f, 2.0f);
        for (Vertex& v : source)
            for (float* f = v.position; f != v.tangent + 4; ++f)
                *f = value(random);
        // The scale differs per axis on purpose of the normals: an axis scaled by 0.5 shrinks
        // directions to 0.5 but stretches normals by 2, so the two need different matrices.
        matrix.SetTRS(Vector3f(1, 2, 3), Quaternionf(0.1f, 0.2f, 0.3f, 0.927f), Vector3f(1.5f, 0.5f, 2.0f));
    }
    std::vector<Vertex> source;
    std::vector<uint8_t> output;
    Matrix4x4f matrix;
};

void TransformEngine(benchmark::State& state)
{
    TransformData data;
    const uint8_t* source = reinterpret_cast<const uint8_t*>(data.source.data());
    for (auto _ : state)
    {
        TransformVerticesStrided(data.output.data(), data.matrix, uint32_t(data.source.size()), source, 12, 24,
                                 sizeof(TransformData::Vertex), nullptr, 0, 0, kGfxTransformVerticesInverseTransposeNormals);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(data.source.size()));
}

void TransformGlm(benchmark::State& state)
{
    TransformData data;
    for (auto _ : state)
    {
        // The matrix setup is inside the timed loop, once per batch, because the engine call also
        // receives just the matrix and the inverse-transpose flag.
        const glm::mat4 m = glm::make_mat4(data.matrix.GetPtr());
        const glm::mat3 direction(m);
        const glm::mat3 normals = glm::inverseTranspose(direction);
        float* out = reinterpret_cast<float*>(data.output.data());
        for (const TransformData::Vertex& v : data.source)
        {
            const glm::vec4 p = m * glm::vec4(v.position[0], v.position[1], v.position[2], 1.0f);
            const glm::vec3 n = normals * glm::vec3(v.normal[0], v.normal[1], v.normal[2]);
            const glm::vec3 t = direction * glm::vec3(v.tangent[0], v.tangent[1], v.tangent[2]);
            // The tangent's fourth component is copied unchanged; only its direction is
            // transformed. No vector is renormalized.
            const float vertex[10] = {p.x, p.y, p.z, n.x, n.y, n.z, t.x, t.y, t.z, v.tangent[3]};
            std::memcpy(out, vertex, sizeof(vertex));
            out += 10;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(data.source.size()));
}
} // namespace

BENCHMARK(UnshareEngine)->Name("graphics/mesh_unshare_65k/engine");
BENCHMARK(UnshareMemcpy)->Name("graphics/mesh_unshare_65k/memcpy");
BENCHMARK(UploadEngine)->Name("graphics/mesh_upload_65k/engine");
BENCHMARK(UploadNaive)->Name("graphics/mesh_upload_65k/naive");
BENCHMARK(TransformEngine)->Name("graphics/transform_vertices_10k/engine");
BENCHMARK(TransformGlm)->Name("graphics/transform_vertices_10k/glm");
