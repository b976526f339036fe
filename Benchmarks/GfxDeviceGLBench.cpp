// The OpenGL device on Mesa (llvmpipe) through EGL, headless.
//
// - gfxdevice/apply_gpu_program: one ApplyGpuProgram of a GLSL program with
//   16 vec4 and 4 mat4 uniforms whose prepared values do not change, with the
//   uniform cache (engine) against the cache bypassed (peer "uncached": every
//   uniform is sent to GL again).
// - gfxdevice/immediate_vertices: one frame of 100,000 immediate-mode
//   vertices (Begin, Color and Vertex per vertex, End; triangles of zero area,
//   so the rasteriser has nothing to fill), against a memcpy of the same
//   8.8 MB (peer "memcpy"). The counter allocs_per_frame is the change in
//   live blocks of every labelled allocator per frame.
// - gfxdevice/texture_upload_2048: uploading a 2048x2048 RGBA 32 texture with
//   its 12 mip levels through the device (engine; every level allocated)
//   against raw glTexImage2D calls for the same levels (peer "gl"), each
//   followed by glFinish.
// - gfxdevice/frame_2000_draws_gl: a frame of 2,000 small indexed draws
//   (world matrix and DrawBuffers of one quad each, fixed function, between
//   BeginFrame and EndFrame, then PresentFrame), main-thread time per frame:
//   through the device client with a render thread that replays into its own
//   OpenGL device (engine), against the same calls made on the OpenGL device
//   directly (peer "direct"). The time is the wall time of the main thread's
//   calls: waits for the render thread (BeginFrame waiting for the previous
//   present, a full command ring) count; the render thread's work while the
//   main thread is not waiting does not. The counter main_cpu_us is the main
//   thread's CPU time per frame (blocked waits excluded).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "PlatformDependent/Linux/GfxDeviceGL/ContextGL.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/DrawImmediate.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/GlslGpuProgram.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Graphics/Mesh/VertexData/VertexChannelsInfo.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"

namespace
{
GfxDeviceGL* BenchGLDevice()
{
    static GfxDeviceGL* device = CreateGLGfxDevice();
    // Other benchmarks install devices of their own.
    if (device != nullptr)
    {
        SetGfxDevice(device);
        SetRealGfxDevice(device);
    }
    return device;
}

const char* const kBenchProgram = "!!GLSL\n"
                                  "uniform vec4 _BenchV[16];\n"
                                  "uniform mat4 _BenchM0, _BenchM1, _BenchM2, _BenchM3;\n"
                                  "#ifdef VERTEX\n"
                                  "void main() {\n"
                                  "  vec4 s = vec4(0.0);\n"
                                  "  for (int i = 0; i < 16; ++i) s += _BenchV[i];\n"
                                  "  gl_Position = _BenchM0 * _BenchM1 * _BenchM2 * _BenchM3 * gl_Vertex + s;\n"
                                  "}\n"
                                  "#endif\n"
                                  "#ifdef FRAGMENT\n"
                                  "void main() { gl_FragColor = vec4(1.0); }\n"
                                  "#endif\n";

struct ApplyData
{
    CreateGpuProgramOutput output;
    GpuProgram* program = nullptr;
    std::vector<uint8_t> block;

    ApplyData()
    {
        if (BenchGLDevice() == nullptr)
            return;
        program = CreateGpuProgram(kBenchProgram, output);
        if (program == nullptr || output.GetParams() == nullptr)
            return;
        Kromel::PropertySheet sheet;
        for (int i = 0; i < 16; ++i)
            sheet.SetVector(Kromel::FastPropertyName(("_BenchV" + std::to_string(i)).c_str()).index, Vector4f(float(i), 1.0f, 2.0f, 3.0f));
        Matrix4x4f m;
        m.SetIdentity();
        for (int i = 0; i < 4; ++i)
            sheet.SetMatrix(Kromel::FastPropertyName(("_BenchM" + std::to_string(i)).c_str()).index, m);
        block.resize(output.GetParams()->GetValuesSize() + 16);
        bool missing = false;
        output.GetParams()->PrepareValues(&sheet, Kromel::GetSharedPassContext(), block.data(), block.data(), nullptr, &missing);
    }
};

ApplyData& GetApplyData()
{
    static ApplyData data;
    return data;
}

void RunApply(benchmark::State& state, bool cached)
{
    BenchGLDevice();
    ApplyData& data = GetApplyData();
    if (data.program == nullptr)
    {
        state.SkipWithError("no GL device or program");
        return;
    }
    GlslGpuProgram::SetUniformCacheDisabledForTesting(!cached);
    data.program->ApplyGpuProgram(*data.output.GetParams(), data.block.data());
    for (auto _ : state)
        data.program->ApplyGpuProgram(*data.output.GetParams(), data.block.data());
    gGL.Finish();
    GlslGpuProgram::SetUniformCacheDisabledForTesting(false);
}

void GfxDeviceApplyGpuProgramEngine(benchmark::State& state)
{
    RunApply(state, true);
}

void GfxDeviceApplyGpuProgramUncached(benchmark::State& state)
{
    RunApply(state, false);
}

const int kImmediateVertices = 100000;

size_t LiveBlocks()
{
    MemoryManager& manager = GetMemoryManager();
    size_t count = 0;
    for (int i = 0; i < manager.GetAllocatorCount(); ++i)
    {
        if (BaseAllocator* allocator = manager.GetAllocatorAtIndex(i))
            count += allocator->GetNumberOfAllocations();
    }
    return count;
}

void GfxDeviceImmediateVerticesEngine(benchmark::State& state)
{
    GfxDeviceGL* device = BenchGLDevice();
    if (device == nullptr)
    {
        state.SkipWithError("no GL device");
        return;
    }
    device->InvalidateState();
    device->SetViewport(RectT<int>(0, 0, 64, 64));
    size_t before = 0;
    bool first = true;
    for (auto _ : state)
    {
        device->ImmediateBegin(kPrimitiveTriangles, nullptr);
        for (int i = 0; i < kImmediateVertices; ++i)
        {
            device->ImmediateColor(1.0f, 0.5f, 0.25f, 1.0f);
            device->ImmediateVertex(0.25f, 0.25f, static_cast<float>(i & 7) * 0.01f);
        }
        device->ImmediateEnd();
        if (first)
        {
            before = LiveBlocks();
            first = false;
        }
    }
    gGL.Finish();
    state.counters["allocs_per_frame"] =
        state.iterations() > 1 ? (static_cast<double>(LiveBlocks()) - static_cast<double>(before)) / (state.iterations() - 1) : 0.0;
    state.SetItemsProcessed(state.iterations() * kImmediateVertices);
}

void GfxDeviceImmediateVerticesMemcpy(benchmark::State& state)
{
    const size_t bytes = sizeof(DrawImmediate::ImmediateVert) * kImmediateVertices;
    std::vector<uint8_t> source(bytes, 3), target(bytes);
    for (auto _ : state)
    {
        std::memcpy(target.data(), source.data(), bytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kImmediateVertices);
}
const int kUploadSize = 2048;

// The 2048² RGBA 32 mip chain, 12 levels.
const std::vector<uint8_t>& UploadChain()
{
    static const std::vector<uint8_t> chain = []
    {
        size_t bytes = 0;
        for (int s = kUploadSize; s >= 1; s /= 2)
            bytes += static_cast<size_t>(s) * s * 4;
        std::vector<uint8_t> data(bytes);
        for (size_t i = 0; i < bytes; ++i)
            data[i] = static_cast<uint8_t>(i * 7);
        return data;
    }();
    return chain;
}

void GfxDeviceTextureUpload2048Engine(benchmark::State& state)
{
    GfxDeviceGL* device = BenchGLDevice();
    if (device == nullptr)
    {
        state.SkipWithError("no GL device");
        return;
    }
    const std::vector<uint8_t>& chain = UploadChain();
    TextureID texture = device->CreateTextureID();
    for (auto _ : state)
    {
        device->UploadTexture2D(texture, kTexDim2D, chain.data(), static_cast<int>(chain.size()), kUploadSize, kUploadSize,
                                kTexFormatRGBA32, 12, kUploadTextureDontUseSubImage, kTexUsageNone, kTexColorSpaceLinear);
        gGL.Finish();
    }
    device->DeleteTexture(texture);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(chain.size()));
}

void GfxDeviceTextureUpload2048GL(benchmark::State& state)
{
    if (BenchGLDevice() == nullptr)
    {
        state.SkipWithError("no GL device");
        return;
    }
    const std::vector<uint8_t>& chain = UploadChain();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (auto _ : state)
    {
        const uint8_t* src = chain.data();
        for (int level = 0, s = kUploadSize; level < 12; ++level, s /= 2)
        {
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, s, s, 0, GL_RGBA, GL_UNSIGNED_BYTE, src);
            src += static_cast<size_t>(s) * s * 4;
        }
        glFinish();
    }
    glDeleteTextures(1, &texture);
    GetRealGfxDeviceGL().InvalidateState();
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(chain.size()));
}

const int kFrameDraws = 2000;

struct FrameVertex
{
    float x, y, z;
    ColorRGBA32 color;
};

// A quad of a few pixels in a vertex and an index buffer, the states the
// frame draws with, and the frame itself; made on the device that draws it.
class DrawFrameScene
{
public:
    explicit DrawFrameScene(GfxDevice& device) : m_Device(device)
    {
        Matrix4x4f identity;
        identity.SetIdentity();
        device.InvalidateState();
        device.SetProjectionMatrix(identity);
        device.SetViewMatrix(identity);
        device.SetViewport(RectT<int>(0, 0, 64, 64));
        // No depth test: the depth buffer is never cleared.
        GfxDepthState noDepth;
        noDepth.depthWrite = false;
        noDepth.depthFunc = 0;
        device.SetDepthState(device.CreateDepthState(noDepth));
        GfxRasterState noCull;
        noCull.cullMode = kCullOff;
        device.SetRasterState(device.CreateRasterState(noCull));
        device.SetBlendState(device.CreateBlendState(GfxBlendState()), 0.0f);

        const ColorRGBA32 green(0, 255, 0, 255), red(255, 0, 0, 255);
        const FrameVertex quad[4] = {
            {-1.0f, -1.0f, 0, green}, {-0.95f, -1.0f, 0, red}, {-0.95f, -0.95f, 0, green}, {-1.0f, -0.95f, 0, red}};
        const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
        m_Vertices = device.CreateVertexBuffer();
        device.UpdateVertexBuffer(m_Vertices, kGfxBufferModeImmutable, kGfxBufferLabelDefault, sizeof(quad), quad, 0);
        m_Indices = device.CreateIndexBuffer();
        device.UpdateIndexBuffer(m_Indices, kGfxBufferModeImmutable, kGfxBufferLabelDefault, sizeof(triangles), triangles, 0);
        VertexChannelsInfo info;
        info[kShaderChannelVertex] = ChannelInfo{0, 0, kFormatFloat32, 3};
        info[kShaderChannelColor] = ChannelInfo{0, 12, kFormatColor8, 4};
        m_Declaration = device.GetVertexDeclaration(info);
        m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        m_Channels.Bind(kShaderChannelColor, kVertexCompColor);
        m_Stream.buffer = m_Vertices;
        m_Stream.stride = sizeof(FrameVertex);
        m_Range.indexCount = 6;
        m_Range.vertexCount = 4;
    }
    ~DrawFrameScene()
    {
        m_Device.DeleteVertexBuffer(m_Vertices);
        m_Device.DeleteIndexBuffer(m_Indices);
    }

    // Each draw moves the quad to one cell of a 50x40 grid.
    void Draw()
    {
        m_Device.BeginFrame();
        Matrix4x4f world;
        for (int i = 0; i < kFrameDraws; ++i)
        {
            world.SetTranslate(Vector3f(static_cast<float>(i % 50) * 0.04f, static_cast<float>(i / 50) * 0.05f, 0.0f));
            m_Device.SetWorldMatrix(world);
            m_Device.DrawBuffers(m_Indices, &m_Stream, 1, &m_Range, 1, m_Declaration, m_Channels);
        }
        m_Device.EndFrame();
        m_Device.PresentFrame();
    }

private:
    GfxDevice& m_Device;
    VertexBuffer* m_Vertices = nullptr;
    IndexBuffer* m_Indices = nullptr;
    VertexDeclaration* m_Declaration = nullptr;
    ChannelAssigns m_Channels;
    VertexStreamSource m_Stream;
    DrawBuffersRange m_Range;
};

double ThreadCPUSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Draws frames, each timed by the wall clock around the main thread's calls.
void RunFrames(benchmark::State& state, DrawFrameScene& scene)
{
    double cpuSeconds = 0.0;
    for (auto _ : state)
    {
        const double cpuStart = ThreadCPUSeconds();
        const auto start = std::chrono::steady_clock::now();
        scene.Draw();
        const auto end = std::chrono::steady_clock::now();
        cpuSeconds += ThreadCPUSeconds() - cpuStart;
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["main_cpu_us"] = state.iterations() > 0 ? cpuSeconds * 1e6 / static_cast<double>(state.iterations()) : 0.0;
    state.SetItemsProcessed(state.iterations() * kFrameDraws);
}

void GfxDeviceFrame2000DrawsGLEngine(benchmark::State& state)
{
    if (BenchGLDevice() == nullptr)
    {
        state.SkipWithError("no GL device");
        return;
    }
    // The client makes an OpenGL device of its own on the master context and
    // hands the context to its render thread.
    InstallGLGfxDeviceFactory();
    GfxDevice* client = CreateClientGfxDevice(kGfxRendererOpenGL, kGfxCreateThreaded);
    if (client == nullptr)
    {
        SetOpenGLGfxDeviceFactory(nullptr);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        BenchGLDevice();
        state.SkipWithError("no threaded device client");
        return;
    }
    SetGfxDevice(client);
    {
        DrawFrameScene scene(*client);
        RunFrames(state, scene);
        client->FinishRendering();
    }
    // Deleting the client deletes its OpenGL device; the context comes back
    // to this thread for the other benchmarks' device.
    ORVIK_DELETE(client, kMemGfxDevice);
    SetGfxDevice(nullptr);
    SetOpenGLGfxDeviceFactory(nullptr);
    SetGfxThreadingMode(kGfxThreadingModeDirect);
    if (GetCurrentPlatformContextGL() == nullptr)
        ActivateMasterContextGL();
    BenchGLDevice()->InvalidateState();
}

void GfxDeviceFrame2000DrawsGLDirect(benchmark::State& state)
{
    GfxDeviceGL* device = BenchGLDevice();
    if (device == nullptr)
    {
        state.SkipWithError("no GL device");
        return;
    }
    {
        DrawFrameScene scene(*device);
        RunFrames(state, scene);
        device->FinishRendering();
    }
    device->InvalidateState();
}
} // namespace

BENCHMARK(GfxDeviceApplyGpuProgramEngine)->Name("gfxdevice/apply_gpu_program/engine");
BENCHMARK(GfxDeviceApplyGpuProgramUncached)->Name("gfxdevice/apply_gpu_program/uncached");
BENCHMARK(GfxDeviceImmediateVerticesEngine)->Name("gfxdevice/immediate_vertices/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(GfxDeviceImmediateVerticesMemcpy)->Name("gfxdevice/immediate_vertices/memcpy")->Unit(benchmark::kMillisecond);
BENCHMARK(GfxDeviceTextureUpload2048Engine)->Name("gfxdevice/texture_upload_2048/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(GfxDeviceTextureUpload2048GL)->Name("gfxdevice/texture_upload_2048/gl")->Unit(benchmark::kMillisecond);
BENCHMARK(GfxDeviceFrame2000DrawsGLEngine)->Name("gfxdevice/frame_2000_draws_gl/engine")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(GfxDeviceFrame2000DrawsGLDirect)->Name("gfxdevice/frame_2000_draws_gl/direct")->UseManualTime()->Unit(benchmark::kMicrosecond);
