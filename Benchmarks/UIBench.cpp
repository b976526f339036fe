// The UI's batch generation: 2,000 quads in four materials, overlapping in
// runs, sorted and merged into one mesh by CreateBatchOutput, against a plain
// loop that transforms and copies the same vertices into one 16-bit indexed
// buffer. And a frame of an unchanged overlay canvas of 2,000 renderers on a
// recording device, against a plain loop that checks the same 2,000 dirty
// flags and issues the same draws on the same device (counter
// allocs_per_frame: the growth of live allocations per frame).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Testing/RecordingGfxDevice.h"
#include "Runtime/UI/BatchGeneration.h"

namespace
{
const int kUIQuads = 2000;

// The input shared by both batch benchmarks and the static canvas. Each instruction points into
// the vertices vector of the same object, so that vector must keep its storage for as long as the
// instructions are used.
struct UIBatchData
{
    std::vector<UI::UIVertex> vertices;
    std::vector<UI::UIInstruction> instructions;

    UIBatchData()
    {
        // Both vectors get their final size before the loop, since the loop stores addresses of
        // vertices in the instructions.
        vertices.resize(size_t(kUIQuads) * 4);
        instructions.resize(kUIQuads);
        for (int i = 0; i < kUIQuads; ++i)
        {
            // Rows of 50 quads 10 units apart, each 14 wide: neighbours overlap.
            const float x = float(i % 50) * 10.0f, y = float(i / 50) * 10.0f;
            UI::UIVertex* q = &vertices[size_t(i) * 4];
            // The corners go round the quad, so entries 0 and 2 are opposite each other and serve
            // below as the minimum and maximum of the local bounds.
            const Vector3f corners[4] = {Vector3f(x, y, 0), Vector3f(x, y + 14, 0), Vector3f(x + 14, y + 14, 0), Vector3f(x + 14, y, 0)};
            for (int v = 0; v < 4; ++v)
            {
                q[v].position = corners[v];
                q[v].color = ColorRGBA32(200, 150, 100, 255);
                q[v].uv0 = Vector2f(float(v & 1), float(v >> 1));
            }
            UI::UIInstruction& in = instructions[i];
            // The integer division gives IDs 2, 4, 6 and 8: quad 499 still has 2, quad 500 has 4
            // and quad 1999 has 2 + 2 * 3 = 8.
            in.materialID = 2 + 2 * (i / 500); // four materials in runs of 500
            in.relativeDepth = i;
            in.transform.SetTranslate(Vector3f(3.0f, 4.0f, 0.0f));
            in.localBounds = MinMaxAABB(corners[0], corners[2]);
            // The local quad moved by the translation set above, so the two must change together.
            // Quad 51 is in row 1, column 1, at (10, 10), and its rectangle starts at (13, 14).
            in.canvasRect = RectT<float>(x + 3.0f, y + 4.0f, 14.0f, 14.0f);
            in.vertices = q;
            in.vertexCount = 4;
        }
    }
};

const UIBatchData& BatchData()
{
    static const UIBatchData data;
    return data;
}

// Installs the null device only when there is no device yet, so one set by an earlier benchmark
// stays in place. The device is static because the global pointers to it outlive this call.
void StartUIBench()
{
    static GfxDeviceNull s_Device;
    StartEngineCoreForBenchmarks();
    if (GetUncheckedGfxDevice() == nullptr)
    {
        SetGfxDevice(&s_Device);
        SetRealGfxDevice(&s_Device);
    }
}

void UIBatchEngine(benchmark::State& state)
{
    StartUIBench();
    const UIBatchData& data = BatchData();
    // The same outputs are passed to every iteration and destroyed once after the loop, so the
    // destruction is not timed.
    UI::BatchOutputs outputs;
    for (auto _ : state)
    {
        UI::CreateBatchOutput(data.instructions.data(), kUIQuads, 1.0f, outputs);
        benchmark::DoNotOptimize(outputs[0].mesh);
    }
    UI::DestroyBatchOutput(outputs);
}

// The same vertices transformed by each element's matrix and copied, colour
// multiplied by the element's, into one buffer with two triangles a quad.
void UIBatchNaive(benchmark::State& state)
{
    const UIBatchData& data = BatchData();
    std::vector<UI::UIVertex> out;
    std::vector<uint16_t> indices;
    for (auto _ : state)
    {
        // Only the first iteration allocates; afterwards the sizes already match and both resizes
        // do nothing.
        out.resize(data.vertices.size());
        indices.resize(size_t(kUIQuads) * 6);
        size_t v = 0, n = 0;
        for (const UI::UIInstruction& in : data.instructions)
        {
            for (int i = 0; i < in.vertexCount; ++i)
            {
                // Works on a copy: the source vertices are shared and const, and transforming them
                // in place would add the translation again in each iteration.
                UI::UIVertex o = in.vertices[i];
                o.position = in.transform.MultiplyPoint3(o.position);
                // A normal is a direction, so it goes through the vector form, which leaves out
                // the translation that the point form applies.
                o.normal = in.transform.MultiplyVector3(o.normal);
                o.color.a = uint8_t(o.color.a * in.color.a * in.inheritedAlpha);
                out[v + i] = o;
            }
            // The 2,000 quads have 8,000 vertices, so the highest index, 7,999, fits in 16 bits.
            // The second quad has b = 4 and writes 4, 5, 6, 6, 7, 4, two triangles that share the
            // diagonal from 4 to 6.
            const uint16_t b = uint16_t(v);
            const uint16_t quad[6] = {b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 2), uint16_t(b + 3), b};
            std::memcpy(&indices[n], quad, sizeof(quad));
            n += 6;
            v += size_t(in.vertexCount);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(indices.data());
    }
}

// ---- a static canvas

size_t UILiveAllocations()
{
    MemoryManager& manager = GetMemoryManager();
    size_t count = 0;
    for (int i = 0; i < manager.GetAllocatorCount(); ++i)
        if (BaseAllocator* allocator = manager.GetAllocatorAtIndex(i))
            count += allocator->GetNumberOfAllocations();
    return count;
}

// A screen space overlay canvas with one child object per quad of the batch data, drawn through
// its own recording device. The naive benchmark reads the renderers and the finished batches of
// this same canvas.
struct StaticCanvas
{
    RecordingGfxDevice device;
    UI::Canvas* canvas = nullptr;
    std::vector<UI::CanvasRenderer*> renderers;
    Material* materials[4] = {};

    StaticCanvas()
    {
        StartEngineCoreForBenchmarks();
        // The recording device is installed before the materials and the canvas are created, so
        // that whatever they do with the current device goes to this one.
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        // The class is initialised here only if no canvas manager exists yet, which avoids a
        // second initialisation.
        if (UI::GetCanvasManager() == nullptr)
            UI::Canvas::InitializeClass();
        for (Material*& m : materials)
            m = Material::CreateMaterial("Shader \"Bench/UI\" { SubShader { Pass { } } }", 0);
        Orvik::GameObject& root = CreateGameObject("Canvas", "RectTransform", "Canvas", nullptr);
        canvas = static_cast<UI::Canvas*>(root.QueryComponentExactTypeImplementation(CLASS_Canvas));
        canvas->SetRenderMode(UI::Canvas::kScreenSpaceOverlay);
        const UIBatchData& data = BatchData();
        for (int i = 0; i < kUIQuads; ++i)
        {
            Orvik::GameObject& go = CreateGameObject("Element", "RectTransform", "CanvasRenderer", nullptr);
            go.GetTransform().SetParent(&root.GetTransform(), kKeepLocalValues);
            UI::CanvasRenderer* r = static_cast<UI::CanvasRenderer*>(go.QueryComponentExactTypeImplementation(CLASS_CanvasRenderer));
            r->SetVertices(&data.vertices[size_t(i) * 4], 4);
            // The same runs of 500 as in the batch data: renderers 0 to 499 share materials[0],
            // and renderer 1999 has materials[3].
            r->SetMaterial(materials[i / 500], nullptr);
            renderers.push_back(r);
        }
        // The first frame builds the list and the batches.
        canvas->RenderOverlays();
    }
};

// The canvas is created on the first call and deliberately kept on the heap, so no destructor runs
// for it at exit. The devices are set on every call because another benchmark may have installed a
// different one in between.
StaticCanvas& GetStaticCanvas()
{
    static StaticCanvas* s_Canvas = new StaticCanvas();
    SetGfxDevice(&s_Canvas->device);
    SetRealGfxDevice(&s_Canvas->device);
    return *s_Canvas;
}

void UIStaticCanvasEngine(benchmark::State& state)
{
    StaticCanvas& c = GetStaticCanvas();
    // One frame outside the measurement settles any pending change. Clearing the calls after it
    // leaves just the timed frames in the device's record.
    c.canvas->RenderOverlays();
    c.device.ClearCalls();
    const size_t before = UILiveAllocations();
    for (auto _ : state)
        c.canvas->RenderOverlays();
    state.counters["allocs_per_frame"] = double(UILiveAllocations() - before) / double(state.iterations());
    state.counters["device_calls_per_frame"] = double(c.device.GetCalls().size()) / double(state.iterations());
}

void UIStaticCanvasNaive(benchmark::State& state)
{
    StaticCanvas& c = GetStaticCanvas();
    // The flags are read once, before timing, so the loop below scans a compact array and makes no
    // call per renderer.
    std::vector<uint16_t> dirty(c.renderers.size());
    for (size_t i = 0; i < c.renderers.size(); ++i)
        dirty[i] = c.renderers[i]->GetDirtyFlags();
    UI::BatchOutput& output = const_cast<UI::BatchOutput&>(c.canvas->GetBatchOutputs().at(0));
    c.device.ClearCalls();
    const size_t before = UILiveAllocations();
    for (auto _ : state)
    {
        int changed = 0;
        for (uint16_t flags : dirty)
            changed += flags != 0;
        // The count has no other use; without this the compiler could remove the scan of the
        // flags.
        benchmark::DoNotOptimize(changed);
        GfxDevice& device = GetGfxDevice();
        for (size_t i = 0; i < output.materials.size(); ++i)
        {
            // The matrices are set again for each material, so their calls are part of
            // device_calls_per_frame.
            device.SetProjectionMatrix(Matrix4x4f::identity);
            device.SetWorldMatrix(Matrix4x4f::identity);
            device.SetViewMatrix(Matrix4x4f::identity);
            Material* material = dynamic_pptr_cast<Material*>(PPtr<Material>(output.materials[i]));
            // A null result means there are no channels to draw with, and the draw for this
            // material is skipped. Index i selects both the material and the part of the mesh
            // passed to DrawMeshRaw.
            const ChannelAssigns* channels = material->SetPass(0, Kromel::GetSharedPassContext(), 0, true);
            if (channels != nullptr)
                DrawUtil::DrawMeshRaw(*channels, *output.mesh, int(i), 0);
        }
    }
    state.counters["allocs_per_frame"] = double(UILiveAllocations() - before) / double(state.iterations());
    state.counters["device_calls_per_frame"] = double(c.device.GetCalls().size()) / double(state.iterations());
}
} // namespace

BENCHMARK(UIBatchEngine)->Name("ui/batch_2000/engine");
BENCHMARK(UIBatchNaive)->Name("ui/batch_2000/naive");
BENCHMARK(UIStaticCanvasEngine)->Name("ui/static_canvas_2000/engine");
BENCHMARK(UIStaticCanvasNaive)->Name("ui/static_canvas_2000/naive");
