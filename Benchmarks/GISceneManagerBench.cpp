// The GI scene manager's light step for one client over 10,000 point lights
// (gi/light_hashes_*_10000): unchanged, where the engine compares the combined
// hash of the new set with the client's, and with one light moved per
// iteration, where the engine sorts both sets, walks them and applies the
// difference. The peer hashes every light into a std::vector, sorts it and
// compares it element by element with the previous frame's (and, when one
// moved, takes std::set_difference both ways).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/GI/ExtractionHelpers.h"
#include "Runtime/GI/GIHashes.h"
#include "Runtime/GI/GISceneManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const int kLightCount = 10000;

class BenchClient final : public GISceneManagerClient
{
public:
    bool IsDone() const override { return true; }
    void ClearIsDone() override {}
    int GetLightsTypeFilter() const override { return 4; }
};

Light* MakeBenchLight(const Vector3f& position)
{
    Orvik::GameObject* go = static_cast<Orvik::GameObject*>(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered));
    go->Reset();
    Transform* transform = static_cast<Transform*>(Object::Produce(CLASS_Transform, 0, kMemBaseObject, kCreateRegistered));
    transform->Reset();
    go->AddComponentInternal(transform);
    transform->SetPosition(position);
    Light* light = static_cast<Light*>(Object::Produce(CLASS_Light, 0, kMemBaseObject, kCreateRegistered));
    light->Reset();
    go->AddComponentInternal(light);
    light->SetEnabled(true);
    go->Activate();
    light->SetType(2);
    return light;
}

// The 10,000 lights, made once and kept for the process: the light manager's
// list holds nothing else while a case runs.
struct BenchLights
{
    std::vector<Light*> lights;
    BenchLights()
    {
        StartEngineCoreForBenchmarks();
        GetLightManager().GetAllLights().clear();
        for (int i = 0; i < kLightCount; ++i)
            lights.push_back(MakeBenchLight(Vector3f(float(i % 100), float(i / 100), 0.0f)));
    }
    // Moves the first light between two places, so every iteration changes one.
    void MoveOne(int iteration)
    {
        lights[0]->GetGameObject().GetTransform().SetPosition(Vector3f(0.0f, 0.0f, iteration % 2 == 0 ? 5.0f : 0.0f));
    }
};

BenchLights& Lights()
{
    static BenchLights* s_Lights = new BenchLights();
    return *s_Lights;
}

void RunEngine(benchmark::State& state, bool moveOne)
{
    BenchLights& lights = Lights();
    BenchClient client;
    GIClientList clients(kMemTempAlloc);
    clients.push_back(&client);
    gi::UpdateLights(clients);
    int iteration = 0;
    for (auto _ : state)
    {
        if (moveOne)
            lights.MoveOne(++iteration);
        gi::UpdateLights(clients);
        benchmark::DoNotOptimize(client.m_Lights.GetCombinedHash());
    }
    if (client.m_Lights.size() != static_cast<size_t>(kLightCount))
        state.SkipWithError("the client lost lights");
}

// Every light hashed into a vector, sorted, compared with the previous
// frame's; with a change, the additions and removals both ways.
void RunNaive(benchmark::State& state, bool moveOne)
{
    BenchLights& lights = Lights();
    auto hashAll = [](std::vector<Hash128>& out)
    {
        dynamic_array<Light*> found(kMemTempAlloc);
        ExtractLights(found, 4);
        out.clear();
        for (const Light* light : found)
            out.push_back(ComputeHashForLight(*light));
        std::sort(out.begin(), out.end(), SortByHash);
    };
    std::vector<Hash128> previous, now, added, removed;
    hashAll(previous);
    int iteration = 0;
    size_t changes = 0;
    for (auto _ : state)
    {
        if (moveOne)
            lights.MoveOne(++iteration);
        hashAll(now);
        const bool same = now.size() == previous.size() && std::equal(now.begin(), now.end(), previous.begin());
        if (!same && moveOne)
        {
            added.clear();
            removed.clear();
            std::set_difference(now.begin(), now.end(), previous.begin(), previous.end(), std::back_inserter(added), SortByHash);
            std::set_difference(previous.begin(), previous.end(), now.begin(), now.end(), std::back_inserter(removed), SortByHash);
            changes += added.size() + removed.size();
        }
        benchmark::DoNotOptimize(same);
        now.swap(previous);
    }
    benchmark::DoNotOptimize(changes);
}

void BM_UnchangedEngine(benchmark::State& state)
{
    RunEngine(state, false);
}
void BM_UnchangedNaive(benchmark::State& state)
{
    RunNaive(state, false);
}
void BM_OneMovedEngine(benchmark::State& state)
{
    RunEngine(state, true);
}
void BM_OneMovedNaive(benchmark::State& state)
{
    RunNaive(state, true);
}
} // namespace

BENCHMARK(BM_UnchangedEngine)->Name("gi/light_hashes_unchanged_10000/engine")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnchangedNaive)->Name("gi/light_hashes_unchanged_10000/naive")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneMovedEngine)->Name("gi/light_hashes_one_moved_10000/engine")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneMovedNaive)->Name("gi/light_hashes_one_moved_10000/naive")->UseRealTime()->Unit(benchmark::kMicrosecond);
