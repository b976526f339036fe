// The legacy particles' frame of 100 ellipsoid emitters with animators in
// steady state at about 1,000 particles each, against a plain loop over the
// same records doing the same emission, ageing, forces, damping and colour
// ramp (particleslegacy/update_100x1000); and the sorted mode's back-to-front
// order of 16,250 particles left sorted by the previous frame after every
// depth moved by a small step, against std::stable_sort of the same keys and
// records (particleslegacy/sort_16250).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Math/Random/Random.h"
#include "Runtime/ParticlesLegacy/EllipsoidParticleEmitter.h"
#include "Runtime/ParticlesLegacy/ParticleAnimator.h"
#include "Runtime/ParticlesLegacy/ParticleRenderer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const int kEmitters = 100;
const float kFrame = 0.02f;

// Each emitter: 1,000 a second living one second, damped, pulled down, with
// the default colour ramp.
void Configure(EllipsoidParticleEmitter& e, ParticleAnimator& a)
{
    e.minEmission = e.maxEmission = 1000.0f;
    e.minEnergy = e.maxEnergy = 1.0f;
    e.rndVelocity = Vector3f(1, 1, 1);
    a.damping = 0.9f;
    a.force = Vector3f(0, -9.81f, 0);
    a.sizeGrow = 0.1f;
}

std::vector<EllipsoidParticleEmitter*>& LegacyEmitters()
{
    static std::vector<EllipsoidParticleEmitter*> s_Emitters;
    if (!s_Emitters.empty())
        return s_Emitters;
    StartEngineCoreForBenchmarks();
    if (GetManagerPtrFromContext(ManagerContext::kTimeManager) == nullptr)
        SetManagerPtrInContext(ManagerContext::kTimeManager, Object::Produce(CLASS_TimeManager, 0, kMemBaseObject, kCreateRegistered));
    static_cast<TimeManager&>(*GetManagerPtrFromContext(ManagerContext::kTimeManager)).SetDeltaTimeHack(kFrame);
    for (int i = 0; i < kEmitters; ++i)
    {
        Orvik::GameObject* go = static_cast<Orvik::GameObject*>(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered));
        Transform* transform = static_cast<Transform*>(Object::Produce(CLASS_Transform, 0, kMemBaseObject, kCreateRegistered));
        go->Reset();
        transform->Reset();
        go->AddComponentInternal(transform);
        transform->SetLocalPosition(Vector3f(static_cast<float>(i), 0, 0));
        go->Activate();
        auto* emitter = static_cast<EllipsoidParticleEmitter*>(Object::Produce(15, 0, kMemBaseObject, kCreateRegistered));
        auto* animator = static_cast<ParticleAnimator*>(Object::Produce(12, 0, kMemBaseObject, kCreateRegistered));
        Configure(*emitter, *animator);
        Orvik::GameObject::AddComponentInternal(*go, *emitter);
        Orvik::GameObject::AddComponentInternal(*go, *animator);
        emitter->AwakeFromLoad(kAwakeCreatedFromCode);
        s_Emitters.push_back(emitter);
    }
    // Into steady state: more than a life of frames.
    for (int frame = 0; frame < 60; ++frame)
        ParticleEmitter::UpdateAllParticleSystems();
    return s_Emitters;
}

void UpdateEngine(benchmark::State& state)
{
    const std::vector<EllipsoidParticleEmitter*>& emitters = LegacyEmitters();
    for (auto _ : state)
        ParticleEmitter::UpdateAllParticleSystems();
    size_t particles = 0;
    for (EllipsoidParticleEmitter* e : emitters)
        particles += static_cast<size_t>(e->GetParticleCount());
    state.counters["particles"] = static_cast<double>(particles);
}

// The same work written plainly: per emitter a vector of records; new
// particles at a random point of the unit sphere with a random velocity;
// then every particle aged, removed when dead, coloured by blending the
// two keys of its life in floats, damped, pushed, moved and grown.
struct NaiveEmitter
{
    std::vector<Particle> particles;
    float carry = 0.0f;
    Vector3f position;
};

void UpdateNaive(benchmark::State& state)
{
    std::vector<NaiveEmitter> emitters(kEmitters);
    for (int i = 0; i < kEmitters; ++i)
        emitters[i].position = Vector3f(static_cast<float>(i), 0, 0);
    const ColorRGBA32 keys[5] = {ColorRGBA32(255, 255, 255, 10), ColorRGBA32(255, 255, 255, 180), ColorRGBA32(255, 255, 255, 255),
                                 ColorRGBA32(255, 255, 255, 180), ColorRGBA32(255, 255, 255, 10)};
    Rand rand(3);
    const float damp = std::pow(0.9f, kFrame), grow = std::pow(1.1f, kFrame);
    const Vector3f force = Vector3f(0, -9.81f, 0) * kFrame;
    auto frame = [&]()
    {
        for (NaiveEmitter& e : emitters)
        {
            const float a = 1000.0f * kFrame + e.carry;
            const int count = static_cast<int>(a);
            e.carry = a - static_cast<float>(count);
            for (int n = 0; n < count; ++n)
            {
                Particle p = Particle();
                const float z = 1.0f - 2.0f * rand.GetFloat(), angle = rand.GetFloat() * 6.2831853f;
                const float shell = std::cbrt(rand.GetFloat()), ring = std::sqrt(1.0f - z * z);
                p.position = e.position + Vector3f(std::cos(angle) * ring, std::sin(angle) * ring, z) * shell;
                p.velocity = Vector3f(rand.GetFloat() - 0.5f, rand.GetFloat() - 0.5f, rand.GetFloat() - 0.5f);
                p.size = 0.1f;
                p.startEnergy = 1.0f;
                p.energy = kFrame + 1.001f;
                e.particles.push_back(p);
            }
            for (size_t i = 0; i < e.particles.size();)
            {
                Particle& p = e.particles[i];
                p.energy -= kFrame;
                if (p.energy <= 0.0f)
                {
                    p = e.particles.back();
                    e.particles.pop_back();
                    continue;
                }
                const float f = std::min(p.energy * 4.0f / p.startEnergy, 3.99999f);
                const int k = static_cast<int>(f);
                const float w = f - static_cast<float>(k);
                const ColorRGBA32& c0 = keys[4 - k];
                const ColorRGBA32& c1 = keys[3 - k];
                p.color = ColorRGBA32(static_cast<uint8_t>(c0.r + (c1.r - c0.r) * w), static_cast<uint8_t>(c0.g + (c1.g - c0.g) * w),
                                      static_cast<uint8_t>(c0.b + (c1.b - c0.b) * w), static_cast<uint8_t>(c0.a + (c1.a - c0.a) * w));
                p.velocity = p.velocity * damp + force;
                p.position += p.velocity * kFrame;
                p.size *= grow;
                ++i;
            }
        }
    };
    for (int i = 0; i < 60; ++i)
        frame();
    for (auto _ : state)
        frame();
    benchmark::DoNotOptimize(emitters.front().particles.data());
}

// 16,250 particles in back-to-front order along z; each iteration moves
// every depth by a small step that swaps some neighbours, as between frames.
struct SortData
{
    ParticleArray particles{kMemParticles};
    std::vector<float> steps;
    SortData()
    {
        std::mt19937 engine(5);
        std::uniform_real_distribution<float> step(-0.02f, 0.02f);
        for (int i = 0; i < kMaxParticlesPerEmitter; ++i)
        {
            Particle p = Particle();
            p.position = Vector3f(0, 0, -100.0f + 0.01f * static_cast<float>(i));
            particles.push_back(p);
            steps.push_back(step(engine));
        }
    }
    // The same step for the particle at each slot, flipping sign each time.
    void Move(float sign)
    {
        for (size_t i = 0; i < particles.size(); ++i)
            particles[i].position.z += sign * steps[i];
    }
};

void SortEngine(benchmark::State& state)
{
    SortData data;
    float sign = 1.0f;
    for (auto _ : state)
    {
        data.Move(sign);
        sign = -sign;
        ParticleRenderer::SortBackToFront(data.particles, Matrix4x4f::identity);
    }
    benchmark::DoNotOptimize(data.particles.data());
}

void SortStd(benchmark::State& state)
{
    SortData data;
    std::vector<std::pair<float, Particle>> keyed(data.particles.size());
    float sign = 1.0f;
    for (auto _ : state)
    {
        data.Move(sign);
        sign = -sign;
        for (size_t i = 0; i < data.particles.size(); ++i)
            keyed[i] = {Dot(data.particles[i].position, Vector3f(0, 0, 1)), data.particles[i]};
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < keyed.size(); ++i)
            data.particles[i] = keyed[i].second;
    }
    benchmark::DoNotOptimize(data.particles.data());
}
} // namespace

BENCHMARK(UpdateEngine)->Name("particleslegacy/update_100x1000/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(UpdateNaive)->Name("particleslegacy/update_100x1000/naive")->Unit(benchmark::kMicrosecond);
BENCHMARK(SortEngine)->Name("particleslegacy/sort_16250/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(SortStd)->Name("particleslegacy/sort_16250/std")->Unit(benchmark::kMicrosecond);
