// The UI's batch generation: 2,000 quads in four materials, overlapping in
// runs, sorted and merged into one mesh by CreateBatchOutput, against a plain
// loop that transforms and copies the same vertices into one 16-bit indexed
// buffer.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/UI/BatchGeneration.h"

namespace
{
const int kUIQuads = 2000;

struct UIBatchData
{
    std::vector<UI::UIVertex> vertices;
    std::vector<UI::UIInstruction> instructions;

    UIBatchData()
    {
        vertices.resize(size_t(kUIQuads) * 4);
        instructions.resize(kUIQuads);
        for (int i = 0; i < kUIQuads; ++i)
        {
            // Rows of 50 quads 10 units apart, each 14 wide: neighbours overlap.
            const float x = float(i % 50) * 10.0f, y = float(i / 50) * 10.0f;
            UI::UIVertex* q = &vertices[size_t(i) * 4];
            const Vector3f corners[4] = {Vector3f(x, y, 0), Vector3f(x, y + 14, 0), Vector3f(x + 14, y + 14, 0), Vector3f(x + 14, y, 0)};
            for (int v = 0; v < 4; ++v)
            {
                q[v].position = corners[v];
                q[v].color = ColorRGBA32(200, 150, 100, 255);
                q[v].uv0 = Vector2f(float(v & 1), float(v >> 1));
            }
            UI::UIInstruction& in = instructions[i];
            in.materialID = 2 + 2 * (i / 500); // four materials in runs of 500
            in.relativeDepth = i;
            in.transform.SetTranslate(Vector3f(3.0f, 4.0f, 0.0f));
            in.localBounds = MinMaxAABB(corners[0], corners[2]);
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
        out.resize(data.vertices.size());
        indices.resize(size_t(kUIQuads) * 6);
        size_t v = 0, n = 0;
        for (const UI::UIInstruction& in : data.instructions)
        {
            for (int i = 0; i < in.vertexCount; ++i)
            {
                UI::UIVertex o = in.vertices[i];
                o.position = in.transform.MultiplyPoint3(o.position);
                o.normal = in.transform.MultiplyVector3(o.normal);
                o.color.a = uint8_t(o.color.a * in.color.a * in.inheritedAlpha);
                out[v + i] = o;
            }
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
} // namespace

BENCHMARK(UIBatchEngine)->Name("ui/batch_2000/engine");
BENCHMARK(UIBatchNaive)->Name("ui/batch_2000/naive");
