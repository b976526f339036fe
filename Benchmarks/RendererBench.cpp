// Batched and per-renderer mesh drawing.
//
// - gfxdevice/dynamic_batch_1000: 1,000 submeshes of 24 vertices (position,
//   normal, texture coordinates; 36 indices each) batched with different
//   matrices into one chunk of the dynamic buffer of a null device (one whose
//   buffers are memory; the closing draw does nothing): BeginDynamicBatching,
//   1,000 DynamicBatchMesh, EndDynamicBatching (engine), against a glm loop
//   that transforms the same vertices into a buffer of the same layout and
//   rebases the same indices (peer "glm").
// - graphics/draw_mesh_renderers_2000: 2,000 MeshRenderer::Render calls of one
//   mesh with one GLSL program and a different world matrix each on the
//   OpenGL device, then glFinish (engine), against a plain loop of the GL
//   calls that draw the same: the program's matrix uniform and one
//   glDrawElements per draw from one vertex and index buffer (peer "naive").
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "Benchmarks/BenchEngine.h"
#include "PlatformDependent/Linux/GfxDeviceGL/ContextGL.h"
#include "Runtime/GfxDevice/opengl/GLDispatch.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Mesh/VertexData/GenericDynamicVBO.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Shaders/ShaderState/SubProgram.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// ---- gfxdevice/dynamic_batch_1000

class MemoryBufferDevice : public GfxDeviceNull
{
public:
    // BeginDynamicBatching gets its chunk from the buffer made here, so DynamicBatchEngine times
    // the engine's transform and copy work with ordinary memory as the target.
    DynamicVBO* CreateDynamicVBO() override { return ORVIK_NEW(GenericDynamicVBO, kMemGfxDevice)(*this, kGfxBufferModeDynamic, 0, 0); }
};

// Eight packed floats, 32 bytes: position at byte 0, normal at 12, texture coordinates at 24. The
// ChannelInfo offsets in BatchData and the glm peer's output both depend on this layout, so a
// changed field must be changed there too.
struct BatchVertex
{
    float position[3], normal[3], uv[2];
};

// Input for both sides of the comparison, plus the output arrays that only the glm peer writes.
// 1,000 meshes of 24 vertices give 24,000 vertices, which 16-bit indices can still address;
// raising the counts beyond 65,536 vertices would wrap the rebased indices.
struct BatchData
{
    static const int kMeshes = 1000;
    static const int kVertices = 24;
    static const int kIndices = 36;
    BatchData() : vertices(kVertices), output(size_t(kMeshes) * kVertices), outputIndices(size_t(kMeshes) * kIndices)
    {
        // The fixed seed gives the engine and the peer identical vertices.
        std::mt19937 random(5);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        // The pointer starts at the position and runs through the normal to the end of uv, so it
        // fills all eight floats and relies on the three arrays lying back to back.
        for (BatchVertex& v : vertices)
            for (float* f = v.position; f != v.uv + 2; ++f)
                *f = value(random);
        // 7 and 24 share no factor, so the first 24 indices visit every vertex once in a scattered
        // order (0, 7, 14, 21, 4, ...) and the last 12 repeat the start of that order.
        for (int i = 0; i < kIndices; ++i)
            indices[i] = uint16_t((i * 7) % kVertices);
        matrices.resize(kMeshes);
        // Meshes stand on a grid ten wide: m = 237 goes to (7, 23, 0). The quaternion has a length
        // of nearly one and the scale is 1, which is what lets the engine side pass
        // kTransformNoScale and the peer use the plain 3x3 part for normals.
        for (int m = 0; m < kMeshes; ++m)
            matrices[m].SetTRS(Vector3f(float(m % 10), float(m / 10), 0), Quaternionf(0.1f, 0.2f, 0.3f, 0.927f), Vector3f(1, 1, 1));
        data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kFormatFloat32, 3};
        data.channels[kShaderChannelNormal] = ChannelInfo{0, 12, kFormatFloat32, 3};
        data.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 24, kFormatFloat32, 2};
        data.streams[0].channelBits = mask;
        data.streams[0].bytesPerVertex = sizeof(BatchVertex);
        // The buffer points into the vector's own storage, so vertices must not be resized after
        // this. The size is 24 * 32 = 768 bytes.
        data.buffer = reinterpret_cast<uint8_t*>(vertices.data());
        data.bufferSize = uint32_t(vertices.size() * sizeof(BatchVertex));
        data.vertexCount = kVertices;
    }
    // Initialised before the constructor body runs, which already reads it for the stream's
    // channel bits. The same mask is later handed to BeginDynamicBatching.
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0);
    std::vector<BatchVertex> vertices;
    uint16_t indices[kIndices];
    std::vector<Matrix4x4f> matrices;
    VertexBufferData data;
    std::vector<BatchVertex> output;
    std::vector<uint16_t> outputIndices;
};

void DynamicBatchEngine(benchmark::State& state)
{
    StartEngineCoreForBenchmarks();
    // The null device below is a local that replaces both global devices, so the earlier pointers
    // are kept and put back before it goes out of scope.
    GfxDevice* previous = GetUncheckedGfxDevice();
    GfxDevice* previousReal = GetUncheckedRealGfxDevice();
    MemoryBufferDevice device;
    SetGfxDevice(&device);
    SetRealGfxDevice(&device);
    BatchData batch;
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    for (auto _ : state)
    {
        // The batch is opened for the full totals, 24,000 vertices and 36,000 indices, so that all
        // the meshes go into a single chunk.
        device.BeginDynamicBatching(channels, batch.mask, sizeof(BatchVertex), nullptr, size_t(BatchData::kMeshes) * BatchData::kVertices,
                                    size_t(BatchData::kMeshes) * BatchData::kIndices, kPrimitiveTriangles);
        for (int m = 0; m < BatchData::kMeshes; ++m)
            device.DynamicBatchMesh(batch.matrices[m], batch.data, 0, BatchData::kVertices, batch.indices, BatchData::kIndices, 0);
        // A mesh left out of the batch would make the run look faster than it is. The count is
        // compared while the batch is still open, before EndDynamicBatching closes it.
        if (GetDynamicBatchState().batchedObjects != uint32_t(BatchData::kMeshes))
            state.SkipWithError("not every mesh was batched");
        device.EndDynamicBatching(kTransformNoScale);
    }
    // Items are vertices, not meshes, on both sides: 24,000 for each iteration.
    state.SetItemsProcessed(int64_t(state.iterations()) * BatchData::kMeshes * BatchData::kVertices);
    // Without this the globals would point at a destroyed local device once the function returns.
    SetGfxDevice(previous);
    SetRealGfxDevice(previousReal);
}

void DynamicBatchGlm(benchmark::State& state)
{
    BatchData batch;
    for (auto _ : state)
    {
        BatchVertex* out = batch.output.data();
        uint16_t* outIndices = batch.outputIndices.data();
        for (int m = 0; m < BatchData::kMeshes; ++m)
        {
            // make_mat4 takes the sixteen floats as four consecutive columns, with the translation
            // in the last one.
            const glm::mat4 matrix = glm::make_mat4(batch.matrices[m].GetPtr());
            // The upper 3x3 part is enough for normals because these matrices only rotate and
            // move; with uneven scale an inverse transpose would be needed.
            const glm::mat3 normals(matrix);
            for (const BatchVertex& v : batch.vertices)
            {
                // The fourth component of 1 lets the translation act on positions, while the
                // normal below goes through the 3x3 matrix and is only rotated.
                const glm::vec4 p = matrix * glm::vec4(v.position[0], v.position[1], v.position[2], 1.0f);
                const glm::vec3 n = normals * glm::vec3(v.normal[0], v.normal[1], v.normal[2]);
                const BatchVertex written = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {v.uv[0], v.uv[1]}};
                std::memcpy(out++, &written, sizeof(written));
            }
            // Indices are moved to the mesh's own block of vertices: index 7 of mesh 2 becomes 7 +
            // 48 = 55. The largest offset is 999 * 24 = 23,976, well inside 16 bits.
            const uint16_t offset = uint16_t(m * BatchData::kVertices);
            for (int i = 0; i < BatchData::kIndices; ++i)
                *outIndices++ = uint16_t(batch.indices[i] + offset);
        }
        // Keeps the compiler from treating the writes to the output arrays as dead stores.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * BatchData::kMeshes * BatchData::kVertices);
}

// ---- graphics/draw_mesh_renderers_2000

const int kRenderers = 2000;

// One source holds both stages, chosen by the VERTEX and FRAGMENT defines. The position comes from
// the built-in matrix, so the matrices set on the device reach the shader without a uniform of its
// own.
const char* const kRendererProgram = "!!GLSL\n"
                                     "#ifdef VERTEX\n"
                                     "void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }\n"
                                     "#endif\n"
                                     "#ifdef FRAGMENT\n"
                                     "void main() { gl_FragColor = vec4(1.0); }\n"
                                     "#endif\n";

// Creates the GL device on the first call and keeps the result, even a null one, so a failed
// creation is not tried again. A valid device is made the global one on every call, whatever
// device was set before.
GfxDeviceGL* BenchGLDevice()
{
    static GfxDeviceGL* device = CreateGLGfxDevice();
    if (device != nullptr)
    {
        SetGfxDevice(device);
        SetRealGfxDevice(device);
    }
    return device;
}

// A small quad mesh and the world matrices of the draws.
struct DrawData
{
    // Quads are 0.02 wide and 0.04 apart in a grid of 45 columns: i = 100 is column 10, row 2, at
    // (-0.5, -0.82). The last row and column end near 0.87, so with identity view and projection
    // no quad is clipped or overlaps another.
    DrawData()
    {
        mesh = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
        const Vector3f positions[4] = {{-0.01f, -0.01f, 0}, {0.01f, -0.01f, 0}, {0.01f, 0.01f, 0}, {-0.01f, 0.01f, 0}};
        mesh->SetVertices(positions, 4);
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles);
        // Comes after the vertices and indices are set, so the mesh is awakened with its full
        // contents.
        mesh->AwakeFromLoad(kAwakeCreatedFromCode);
        matrices.resize(kRenderers);
        for (int i = 0; i < kRenderers; ++i)
            matrices[i].SetTranslate(Vector3f(-0.9f + 0.04f * float(i % 45), -0.9f + 0.04f * float(i / 45), 0));
    }
    ~DrawData() { DestroySingleObject(mesh); }
    Mesh* mesh;
    std::vector<Matrix4x4f> matrices;
};

void DrawRenderersEngine(benchmark::State& state)
{
    StartEngineCoreForBenchmarks();
    GfxDeviceGL* device = BenchGLDevice();
    if (device == nullptr)
    {
        state.SkipWithError("no GL device");
        return;
    }
    Kromel::InitKromel();
    DrawData draw;
    Orvik::GameObject* go = static_cast<Orvik::GameObject*>(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered));
    Transform* transform = static_cast<Transform*>(Object::Produce(CLASS_Transform, 0, kMemBaseObject, kCreateRegistered));
    MeshRenderer* renderer = static_cast<MeshRenderer*>(Object::Produce(CLASS_MeshRenderer, 0, kMemBaseObject, kCreateRegistered));
    go->Reset();
    transform->Reset();
    // The transform and the renderer are joined to one game object before the mesh is assigned,
    // since the renderer is drawn as a component and not on its own.
    go->AddComponentInternal(transform);
    go->AddComponentInternal(renderer);
    renderer->SetSharedMesh(PPtr<Mesh>(draw.mesh));
    Kromel::SubProgram* program = ORVIK_NEW(Kromel::SubProgram, kMemShader)(kRendererProgram, nullptr);
    // The parameters and channels read below belong to the compiled program, so compiling has to
    // come first; it also keeps the compile time out of the loop.
    program->EnsureCompiled();
    Kromel::PropertySheet sheet;
    // The extra 16 bytes keep the vector from being empty, so data() is a usable pointer even for
    // a program without values.
    std::vector<uint8_t> values(program->GetParams().GetValuesSize() + 16);
    bool missing = false;
    // The parameter values are worked out once here, and each iteration only hands the finished
    // bytes to the device.
    program->GetParams().PrepareValues(&sheet, Kromel::GetSharedPassContext(), values.data(), values.data(), nullptr, &missing);
    // All stages start as null and only the vertex slot is filled; it carries the program, its
    // parameters and its values.
    GpuProgram* programs[kShaderTypeCount] = {};
    const GpuProgramParameters* params[kShaderTypeCount] = {};
    const uint8_t* buffers[kShaderTypeCount] = {};
    programs[kShaderVertex] = program->GetGpuProgram();
    params[kShaderVertex] = &program->GetParams();
    buffers[kShaderVertex] = values.data();
    const ChannelAssigns& channels = program->GetChannels();
    Matrix4x4f identity;
    identity.SetIdentity();
    for (auto _ : state)
    {
        // With identity projection and view, the world matrix alone places each quad, as the
        // peer's single uniform does.
        device->SetProjectionMatrix(identity);
        device->SetViewMatrix(identity);
        device->SetShadersThreadable(programs, params, buffers);
        for (int i = 0; i < kRenderers; ++i)
        {
            // Has to precede Render, which is given no matrix and draws with the one the device
            // holds.
            device->SetWorldMatrixAndType(draw.matrices[i], kTransformNoScale);
            renderer->Render(0, channels);
        }
        // Waits until the GL has finished the draws, so the time covers their execution and not
        // just the queuing of commands.
        glFinish();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRenderers);
    // The components go before their game object, and the mesh last of all, when draw leaves scope
    // and the renderer that refers to it is gone.
    DestroySingleObject(renderer);
    DestroySingleObject(transform);
    DestroySingleObject(go);
    device->DestroySubProgram(program);
    GetMeshVertexFormatManager().ReleaseAll();
    device->InvalidateState();
}

void DrawRenderersNaive(benchmark::State& state)
{
    StartEngineCoreForBenchmarks();
    GfxDeviceGL* device = BenchGLDevice();
    if (device == nullptr)
    {
        state.SkipWithError("no GL device");
        return;
    }
    DrawData draw;
    const char* vertexSource = "#version 120\nuniform mat4 world;\nattribute vec3 position;\n"
                               "void main() { gl_Position = world * vec4(position, 1.0); }\n";
    const char* fragmentSource = "#version 120\nvoid main() { gl_FragColor = vec4(1.0); }\n";
    const GLuint vs = glCreateShader(GL_VERTEX_SHADER);
    glShaderSource(vs, 1, &vertexSource, nullptr);
    glCompileShader(vs);
    const GLuint fs = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(fs, 1, &fragmentSource, nullptr);
    glCompileShader(fs);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // An attribute binding takes effect only at link time, so it stands before glLinkProgram. Slot
    // 0 is the one glVertexAttribPointer fills below.
    glBindAttribLocation(program, 0, "position");
    glLinkProgram(program);
    const GLint world = glGetUniformLocation(program, "world");
    // The same corners and index order as the mesh in DrawData, whose matrices this side uses too.
    const float positions[12] = {-0.01f, -0.01f, 0, 0.01f, -0.01f, 0, 0.01f, 0.01f, 0, -0.01f, 0.01f, 0};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    // The GL calls from here on bypass the device, so its state is invalidated before them and
    // again after the clean-up.
    device->InvalidateState();
    // The element buffer binding belongs to the bound vertex array object, so that object is
    // unbound before the buffers are bound.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof(positions), positions, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STATIC_DRAW);
    for (auto _ : state)
    {
        // Program, buffers and attribute are bound again in each iteration, as the engine side
        // sets its matrices and shaders once per iteration.
        glUseProgram(program);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        // The null pointer means offset 0 in the buffer bound to GL_ARRAY_BUFFER, so that binding
        // must come first. The stride of 12 is three floats.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
        glEnableVertexAttribArray(0);
        for (int i = 0; i < kRenderers; ++i)
        {
            // GL_FALSE passes the matrix as it lies in memory, column after column.
            glUniformMatrix4fv(world, 1, GL_FALSE, draw.matrices[i].GetPtr());
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        }
        glFinish();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRenderers);
    glDisableVertexAttribArray(0);
    // A program in use is only marked for deletion, so it is released before glDeleteProgram.
    glUseProgram(0);
    glDeleteBuffers(2, buffers);
    glDeleteProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    device->InvalidateState();
}
} // namespace

// Both sides of a pair share the path before the last slash, so one benchmark filter selects them
// together.
BENCHMARK(DynamicBatchEngine)->Name("gfxdevice/dynamic_batch_1000/engine");
BENCHMARK(DynamicBatchGlm)->Name("gfxdevice/dynamic_batch_1000/glm");
BENCHMARK(DrawRenderersEngine)->Name("graphics/draw_mesh_renderers_2000/engine");
BENCHMARK(DrawRenderersNaive)->Name("graphics/draw_mesh_renderers_2000/naive");
