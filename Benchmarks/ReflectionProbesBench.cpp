// Reflection sampling (camera/reflection_sample_10k): the reflection of
// 10,000 renderer boxes among 64 cube probes of mixed importance, against a
// plain loop over every probe that computes the overlap volume and keeps the
// best two by plain comparison.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "Runtime/Camera/ReflectionProbe.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Builds one scene on first use and has two benchmarks answer the same queries on it. Data()
// creates real probe components for the engine and records their boxes and importances in plain
// arrays for the brute-force loop. The engine's sample data is updated once, after the last probe
// is active and before any query. Both loops add up blend factors and hand the sum to
// DoNotOptimize, so the work is not removed.
const int kRenderers = 10000;
const int kProbes = 64;

// probeBoxes and importance run in parallel, indexed by probe number; both must match what was set
// on the components.
struct SampleData
{
    std::vector<AABB> renderers;
    std::vector<AABB> probeBoxes;
    std::vector<int> importance;
};

const SampleData& Data()
{
    static SampleData d;
    // The renderers are filled last, so a non-empty list means that the whole scene is built.
    if (!d.renderers.empty())
        return d;
    StartEngineCoreForBenchmarks();
    // The fixed seed gives the same boxes in every run of a build, which keeps timings comparable.
    std::mt19937 random(74);
    std::uniform_real_distribution<float> place(0.0f, 40.0f);
    std::uniform_real_distribution<float> size(0.2f, 3.0f);
    std::uniform_real_distribution<float> boxSize(8.0f, 20.0f);
    for (int i = 0; i < kProbes; ++i)
    {
        Orvik::GameObject* go = static_cast<Orvik::GameObject*>(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered));
        go->Reset();
        go->AwakeFromLoad(kAwakeCreatedFromCode);
        std::string error;
        Orvik::ProduceAndAddComponent(*go, CLASS_Transform, &error);
        ReflectionProbe* probe = static_cast<ReflectionProbe*>(Orvik::ProduceAndAddComponent(*go, CLASS_ReflectionProbe, &error));
        // A 4 x 4 x 4 grid 10 apart, boxes of 8 to 20: most points see 1 to 8 probes.
        const Vector3f position(5.0f + 10.0f * float(i % 4), 5.0f + 10.0f * float((i / 4) % 4), 5.0f + 10.0f * float(i / 16));
        // Probe 37, for example, has grid cell (1, 1, 2) and so stands at (15, 15, 25), with
        // importance 1 + 37 % 3 = 2.
        go->GetComponent<Transform>().SetPosition(position);
        const Vector3f box(boxSize(random), boxSize(random), boxSize(random));
        probe->SetBoxSize(box);
        probe->SetImportance(1 + i % 3);
        go->Activate();
        // The box size is a full width and AABB takes half of it, hence the factor 0.5.
        d.probeBoxes.push_back(AABB(position, box * 0.5f));
        d.importance.push_back(1 + i % 3);
    }
    GetReflectionProbes().UpdateSampleData();
    for (int i = 0; i < kRenderers; ++i)
        d.renderers.push_back(
            AABB(Vector3f(place(random), place(random), place(random)), Vector3f(size(random), size(random), size(random))));
    return d;
}

void ReflectionSampleEngine(benchmark::State& state)
{
    const SampleData& d = Data();
    const ReflectionProbes& manager = GetReflectionProbes();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (const AABB& box : d.renderers)
        {
            ReflectionSample sample;
            manager.GetSample(box, nullptr, kReflectionProbeUsageBlendProbes, sample);
            sum += sample.blend;
        }
        benchmark::DoNotOptimize(sum);
    }
}

void ReflectionSampleNaive(benchmark::State& state)
{
    const SampleData& d = Data();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (const AABB& box : d.renderers)
        {
            const Vector3f rmin = box.GetMin(), rmax = box.GetMax();
            int best[2] = {-1, -1};
            float weight[2] = {0.0f, 0.0f};
            for (int p = 0; p < kProbes; ++p)
            {
                const Vector3f pmin = d.probeBoxes[size_t(p)].GetMin(), pmax = d.probeBoxes[size_t(p)].GetMax();
                // Overlap along one axis: spans 4 to 6 and 5 to 12 give 6 - 5 = 1. A negative
                // result is the gap between the boxes.
                const float dx = std::min(rmax.x, pmax.x) - std::max(rmin.x, pmin.x);
                const float dy = std::min(rmax.y, pmax.y) - std::max(rmin.y, pmin.y);
                const float dz = std::min(rmax.z, pmax.z) - std::max(rmin.z, pmin.z);
                if (dx < 0.0f || dy < 0.0f || dz < 0.0f)
                    continue;
                // Boxes that merely touch have zero volume but pass the test above. The small
                // floor keeps their weight positive, so the blend below never divides zero by
                // zero.
                const float w = std::max(dx * dy * dz, 0.00001f);
                const int importance = d.importance[size_t(p)];
                // An empty slot is always taken; otherwise higher importance wins, and overlap
                // decides only between equals. On a full tie the earlier probe stays.
                auto better = [&](int slot)
                {
                    return best[slot] < 0 || importance > d.importance[size_t(best[slot])] ||
                           (importance == d.importance[size_t(best[slot])] && w > weight[slot]);
                };
                if (better(0))
                {
                    // The former best moves down before it is overwritten, or the runner-up would
                    // be lost.
                    best[1] = best[0];
                    weight[1] = weight[0];
                    best[0] = p;
                    weight[0] = w;
                }
                else if (better(1))
                {
                    best[1] = p;
                    weight[1] = w;
                }
            }
            // The blend is the best probe's share of the two weights: 3 and 1 give 0.75. With one
            // probe or none it is 1.
            if (best[0] >= 0)
                sum += best[1] >= 0 ? weight[0] / (weight[0] + weight[1]) : 1.0f;
            else
                sum += 1.0f;
        }
        benchmark::DoNotOptimize(sum);
    }
}

BENCHMARK(ReflectionSampleEngine)->Name("camera/reflection_sample_10k/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(ReflectionSampleNaive)->Name("camera/reflection_sample_10k/naive")->Unit(benchmark::kMillisecond);
} // namespace
