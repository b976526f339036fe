// A three-key two-curve MinMaxCurve evaluated at 100,000 (t, r) pairs through
// its polynomial forms, against the keyed curves evaluated and blended by r
// in a plain loop (particlesystem/minmax_curve_100k); and the frame of 100
// particle systems (particlesystem/update_100x2000).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const int kPairs = 100000;

struct Pairs
{
    std::vector<float> t;
    std::vector<float> r;
};

// The particles' normalized ages and random values, the same for both sides.
const Pairs& CurvePairs()
{
    static Pairs pairs;
    if (pairs.t.empty())
    {
        std::mt19937 engine(11);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int i = 0; i < kPairs; ++i)
        {
            pairs.t.push_back(unit(engine));
            pairs.r.push_back(unit(engine));
        }
    }
    return pairs;
}

void SetThreeKeys(AnimationCurve& curve, float a, float b, float c)
{
    Keyframe keys[3] = {Keyframe(0.0f, a), Keyframe(0.4f, b), Keyframe(1.0f, c)};
    keys[0].outSlope = 2.0f;
    keys[1].inSlope = keys[1].outSlope = -1.0f;
    keys[2].inSlope = 0.5f;
    curve.Assign(keys, keys + 3);
}

MinMaxCurve TwoCurves()
{
    MinMaxCurve curve;
    curve.minMaxState = kMinMaxTwoCurves;
    curve.scalar = 1.5f;
    SetThreeKeys(curve.editorCurves.maxCurve, 1.0f, 3.0f, 2.0f);
    SetThreeKeys(curve.editorCurves.minCurve, -1.0f, 0.5f, 0.0f);
    // As reading the curve from data decides it.
    curve.isOptimizedCurve = BuildCurves(curve.polyCurves, curve.editorCurves, curve.scalar, curve.minMaxState);
    return curve;
}

void MinMaxCurveEngine(benchmark::State& state)
{
    const MinMaxCurve curve = TwoCurves();
    if (!curve.isOptimizedCurve)
    {
        state.SkipWithError("the curve did not take its polynomial forms");
        return;
    }
    const Pairs& pairs = CurvePairs();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < kPairs; ++i)
            sum += Evaluate(curve, pairs.t[i], pairs.r[i]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPairs);
}

void MinMaxCurveNaive(benchmark::State& state)
{
    const MinMaxCurve source = TwoCurves();
    AnimationCurveTpl<float> maxCurve = source.editorCurves.maxCurve;
    AnimationCurveTpl<float> minCurve = source.editorCurves.minCurve;
    const float scalar = source.scalar;
    const Pairs& pairs = CurvePairs();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < kPairs; ++i)
        {
            const float t = pairs.t[i];
            const float r = pairs.r[i];
            sum += maxCurve.Evaluate(t) * scalar * r + minCurve.Evaluate(t) * scalar * (1.0f - r);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPairs);
}
} // namespace

BENCHMARK(MinMaxCurveEngine)->Name("particlesystem/minmax_curve_100k/engine");
BENCHMARK(MinMaxCurveNaive)->Name("particlesystem/minmax_curve_100k/naive");

// 100 listed systems of 2,000 particles under gravity: one frame's
// BeginUpdateAll and EndUpdateAll, one job per system on every worker,
// against the same systems' Update one after another on this thread
// (particlesystem/update_100x2000).
namespace
{
const int kBenchSystems = 100;
const int kBenchParticles = 2000;

class BenchGravity : public IPhysics
{
public:
    Vector3f GetGravity() override { return Vector3f(0.0f, -9.81f, 0.0f); }
};

struct ParticleBenchWorld
{
    ParticleBenchWorld()
    {
        StartEngineCoreForBenchmarks();
        if (!HasJobSystem())
            CreateJobSystem();
        if (GetManagerPtrFromContext(ManagerContext::kTimeManager) == nullptr)
        {
            Object* time = Object::Produce(CLASS_TimeManager, 0, kMemBaseObject, kCreateRegistered);
            time->Reset();
            SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        }
        static BenchGravity s_Gravity;
        SetIPhysics(&s_Gravity);
        SetIsWorldPlaying(true);
        static_cast<TimeManager&>(*GetManagerPtrFromContext(ManagerContext::kTimeManager)).SetDeltaTimeHack(0.02f);
        for (int i = 0; i < kBenchSystems; ++i)
        {
            Orvik::GameObject* go =
                static_cast<Orvik::GameObject*>(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered));
            Transform* transform = static_cast<Transform*>(Object::Produce(CLASS_Transform, 0, kMemBaseObject, kCreateRegistered));
            go->Reset();
            transform->Reset();
            go->AddComponentInternal(transform);
            go->Activate();
            ParticleSystem* system =
                static_cast<ParticleSystem*>(Object::Produce(CLASS_ParticleSystem, 0, kMemBaseObject, kCreateRegistered));
            Orvik::GameObject::AddComponentInternal(*go, *system);
            system->SetRandomSeed(100 + i);
            system->AwakeFromLoad(kDefaultAwakeFromLoad);
            system->SetMaxNumParticles(kBenchParticles);
            // Long-lived particles: the count stays at 2,000 for the whole run.
            system->SetStartLifeTime(100000.0f);
            system->SetGravityModifier(1.0f);
            system->Play();
            system->Emit(kBenchParticles);
            systems.push_back(system);
        }
    }

    static ParticleBenchWorld& Get()
    {
        static ParticleBenchWorld world;
        return world;
    }

    std::vector<ParticleSystem*> systems;
};

void ParticleUpdateEngine(benchmark::State& state)
{
    ParticleBenchWorld& world = ParticleBenchWorld::Get();
    for (auto _ : state)
    {
        ParticleSystem::BeginUpdateAll();
        ParticleSystem::EndUpdateAll();
    }
    benchmark::DoNotOptimize(world.systems.front()->GetParticles().position[0]);
    state.SetItemsProcessed(state.iterations() * kBenchSystems * kBenchParticles);
}

void ParticleUpdateOneWorker(benchmark::State& state)
{
    ParticleBenchWorld& world = ParticleBenchWorld::Get();
    for (auto _ : state)
    {
        for (ParticleSystem* system : world.systems)
            ParticleSystem::Update(*system, 0.02f, false, false);
    }
    benchmark::DoNotOptimize(world.systems.front()->GetParticles().position[0]);
    state.SetItemsProcessed(state.iterations() * kBenchSystems * kBenchParticles);
}
} // namespace

BENCHMARK(ParticleUpdateEngine)->Name("particlesystem/update_100x2000/engine")->UseRealTime();
BENCHMARK(ParticleUpdateOneWorker)->Name("particlesystem/update_100x2000/one_worker")->UseRealTime();
