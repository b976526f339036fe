// The modules that move particles and those that colour and size them.
// particlesystem/update_modules_100x1000: one frame of 100 listed systems of
// 1,000 particles with velocity curves, a force curve, a speed limit and a
// directional wind zone, on every worker, against the same systems' Update one
// after another on this thread (peer one_worker). particlesystem/color_size_100k:
// the draw's colours and sizes of 100,000 particles (a gradient over
// lifetime, a gradient by speed, a size curve and a size by speed, all in
// their precomputed forms) against a plain loop of the gradients' and keyed
// curves' own evaluation and float colour products (peer naive).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "Benchmarks/BenchParticleCurves.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Runtime/ParticleSystem/Modules/ColorModule.h"
#include "Runtime/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/ParticleSystem/Modules/SizeModule.h"
#include "Runtime/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/Terrain/Wind/WindZone.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Two independent worlds serve the two pairs of cases. The update world holds 100 playing systems
// that keep simulating from case to case, and is listed afresh each time a case fetches it. The
// draw world holds one unlisted system with randomised particles, plus output buffers that both
// draw cases overwrite. The naive draw loop takes its gradients, curves and ranges from that
// system's modules, so a change to the setup reaches both sides. This helper fills only the
// maximum gradient, the one the naive loop reads, with colour keys at 0, 0.4 and 1 and an alpha
// that fades from 1 to 0.
MinMaxGradient ModuleBenchGradient(const ColorRGBAf& a, const ColorRGBAf& b, const ColorRGBAf& c)
{
    MinMaxGradient gradient;
    gradient.minMaxState = kGradientGradient;
    const GradientNEW::ColorKey colors[] = {GradientNEW::ColorKey(a, 0.0f), GradientNEW::ColorKey(b, 0.4f), GradientNEW::ColorKey(c, 1.0f)};
    const GradientNEW::AlphaKey alphas[] = {GradientNEW::AlphaKey(1.0f, 0.0f), GradientNEW::AlphaKey(0.0f, 1.0f)};
    gradient.maxGradient.SetKeys(colors, 3, alphas, 2);
    return gradient;
}

// Both parts are reset before the transform is attached, and activation comes last, so callers
// receive an active object that already has its transform.
Orvik::GameObject& ModuleBenchObject()
{
    Orvik::GameObject* go = static_cast<Orvik::GameObject*>(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered));
    Transform* transform = static_cast<Transform*>(Object::Produce(CLASS_Transform, 0, kMemBaseObject, kCreateRegistered));
    go->Reset();
    transform->Reset();
    go->AddComponentInternal(transform);
    go->Activate();
    return *go;
}

// A constant stands in for a physics backend, giving the systems' gravity modifier something to
// scale.
class ModuleBenchGravity : public IPhysics
{
public:
    Vector3f GetGravity() override { return Vector3f(0.0f, -9.81f, 0.0f); }
};

const int kModuleBenchSystems = 100;
const int kModuleBenchParticles = 1000;

struct ModuleBenchWorld
{
    // The services come first: the engine core, job system, time manager, gravity and playing flag
    // are all in place before a system is played.
    ModuleBenchWorld()
    {
        StartEngineCoreForBenchmarks();
        if (!HasJobSystem())
            CreateJobSystem();
        // Keeps a time manager that is already installed. Its delta time is set below in either
        // case.
        if (GetManagerPtrFromContext(ManagerContext::kTimeManager) == nullptr)
        {
            Object* time = Object::Produce(CLASS_TimeManager, 0, kMemBaseObject, kCreateRegistered);
            time->Reset();
            SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        }
        // Static storage keeps the address given to SetIPhysics valid after the constructor ends.
        static ModuleBenchGravity s_Gravity;
        SetIPhysics(&s_Gravity);
        SetIsWorldPlaying(true);
        // Must stay equal to the 0.02f that UpdateModulesOneWorker passes to Update, or the two
        // cases would advance by different steps.
        static_cast<TimeManager&>(*GetManagerPtrFromContext(ManagerContext::kTimeManager)).SetDeltaTimeHack(0.02f);
        Orvik::GameObject& windObject = ModuleBenchObject();
        WindZone* zone = static_cast<WindZone*>(Object::Produce(CLASS_WindZone, 0, kMemBaseObject, kCreateRegistered));
        zone->SetMode(WindZone::kDirectional);
        Orvik::GameObject::AddComponentInternal(windObject, *zone);
        for (int i = 0; i < kModuleBenchSystems; ++i)
        {
            Orvik::GameObject& go = ModuleBenchObject();
            ParticleSystem* system =
                static_cast<ParticleSystem*>(Object::Produce(CLASS_ParticleSystem, 0, kMemBaseObject, kCreateRegistered));
            Orvik::GameObject::AddComponentInternal(go, *system);
            // Seeds run from 300 to 399: the systems differ from one another, yet get the same
            // seeds on each run.
            system->SetRandomSeed(300 + i);
            system->AwakeFromLoad(kDefaultAwakeFromLoad);
            // Set before Emit, and equal to the number emitted, so the single call fills the
            // system and later emission has no room to raise the count.
            system->SetMaxNumParticles(kModuleBenchParticles);
            // Long-lived particles that keep their age spread: the count
            // and the curves' work stay the same for the whole run.
            system->SetStartLifeTime(100000.0f);
            system->SetGravityModifier(1.0f);
            VelocityModule& velocity = system->GetVelocityModule();
            velocity.SetEnabled(true);
            velocity.x = ThreeKeyBenchCurve(0.0f, 1.0f, 0.5f);
            velocity.y = ThreeKeyBenchCurve(1.0f, 2.0f, 0.0f);
            velocity.z = ThreeKeyBenchCurve(-1.0f, 0.0f, 1.0f);
            ForceModule& force = system->GetForceModule();
            force.SetEnabled(true);
            force.x = ThreeKeyBenchCurve(0.5f, -0.5f, 0.0f);
            force.y = ThreeKeyBenchCurve(0.0f, 1.0f, 2.0f);
            force.z = ThreeKeyBenchCurve(0.2f, 0.2f, 0.0f);
            // Gravity and the force curve act through the whole run, so the limit also keeps
            // speeds from growing without end.
            ClampVelocityModule& limit = system->GetClampVelocityModule();
            limit.SetEnabled(true);
            limit.magnitude = ThreeKeyBenchCurve(8.0f, 4.0f, 2.0f);
            limit.dampen = 0.5f;
            // Depends on the directional wind zone created before this loop; without a zone the
            // module would have no wind to apply.
            system->GetExternalForcesModule().SetEnabled(true);
            system->Play();
            // One call supplies the whole population. At 0.02 s a frame, a lifetime of 100,000 s
            // lasts 5,000,000 frames, so none should expire while the cases run.
            system->Emit(kModuleBenchParticles);
            systems.push_back(system);
        }
    }

    // Only this world's systems are listed while its cases run.
    void List()
    {
        // Each pass must shorten the list, which RemoveFromManager does. Foreign systems are
        // dropped as well, so that BeginUpdateAll does not spend time on them.
        while (!ParticleSystem::GetActiveEmitters().empty())
            ParticleSystem::GetActiveEmitters().back()->RemoveFromManager();
        for (ParticleSystem* system : systems)
            system->AddToManager();
    }

    // Construction happens once, listing on each call, because another world's List() may have
    // removed these systems since.
    static ModuleBenchWorld& Get()
    {
        static ModuleBenchWorld world;
        world.List();
        return world;
    }

    std::vector<ParticleSystem*> systems;
};

void UpdateModulesEngine(benchmark::State& state)
{
    ModuleBenchWorld& world = ModuleBenchWorld::Get();
    for (auto _ : state)
    {
        ParticleSystem::BeginUpdateAll();
        ParticleSystem::EndUpdateAll();
    }
    // Reads one result after the loop so the simulation counts as used. Index 0 is valid because
    // each system was filled with 1,000 particles.
    benchmark::DoNotOptimize(world.systems.front()->GetParticles().velocity[0]);
    state.SetItemsProcessed(state.iterations() * kModuleBenchSystems * kModuleBenchParticles);
}

void UpdateModulesOneWorker(benchmark::State& state)
{
    ModuleBenchWorld& world = ModuleBenchWorld::Get();
    for (auto _ : state)
    {
        // Goes through the world's own vector with an explicit step, so neither the active list
        // nor the time manager's delta drives this loop.
        for (ParticleSystem* system : world.systems)
            ParticleSystem::Update(*system, 0.02f, false, false);
    }
    benchmark::DoNotOptimize(world.systems.front()->GetParticles().velocity[0]);
    state.SetItemsProcessed(state.iterations() * kModuleBenchSystems * kModuleBenchParticles);
}

// ---- colours and sizes of one draw

const int kDrawModuleParticles = 100000;

struct ColorSizeWorld
{
    // Both buffers get their full size up front: the engine case hands out raw pointers to them
    // and the naive loop writes by index. The job system and time manager are not set up here, as
    // no frame is simulated.
    ColorSizeWorld() : colors(kDrawModuleParticles), sizes(kDrawModuleParticles)
    {
        StartEngineCoreForBenchmarks();
        Orvik::GameObject& go = ModuleBenchObject();
        system = static_cast<ParticleSystem*>(Object::Produce(CLASS_ParticleSystem, 0, kMemBaseObject, kCreateRegistered));
        Orvik::GameObject::AddComponentInternal(go, *system);
        system->AwakeFromLoad(kDefaultAwakeFromLoad);
        system->SetMaxNumParticles(kDrawModuleParticles);
        // Must precede Emit, because the emitted particles take their start lifetime from it and
        // the ages below are computed against 10.
        system->SetStartLifeTime(10.0f);
        // Has to yield the full 100,000 particles, since both draw loops run to that constant and
        // not to the array's size.
        system->Emit(kDrawModuleParticles);
        // Off the active list, the particles are not moved or aged by frames that other cases run.
        // The draw cases pass the system directly and need no listing.
        system->RemoveFromManager();
        ParticleSystemParticles& p = system->GetParticles();
        // With a fixed seed, each run of the same build draws the same particles.
        std::mt19937 engine(23);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (size_t i = 0; i < p.array_size(); ++i)
        {
            // This is the time remaining, spread over 0 to 10, so ages cover the whole curve: 2.5
            // s left of 10 is an age of 0.75.
            p.lifetime[i] = 10.0f * unit(engine);
            // Together with the animated part below, y reaches almost 5 and speeds go slightly
            // past it. That exceeds the upper end of both speed ranges, and some speeds fall under
            // 0.5, so clamping happens at both ends of the colour range.
            p.velocity[i] = Vector3f(unit(engine), 4.0f * unit(engine), unit(engine));
            p.animatedVelocity[i] = Vector3f(0.0f, unit(engine), 0.0f);
            p.color[i] = ColorRGBA32(uint8_t(255 * unit(engine)), 200, 120, 255);
            p.size[i] = 0.5f + unit(engine);
        }
        system->GetColorModule().SetEnabled(true);
        system->GetColorModule().gradient =
            ModuleBenchGradient(ColorRGBAf(1, 1, 1, 1), ColorRGBAf(1, 0.6f, 0.2f, 1), ColorRGBAf(0.3f, 0.1f, 0.1f, 1));
        system->GetColorBySpeedModule().SetEnabled(true);
        system->GetColorBySpeedModule().gradient =
            ModuleBenchGradient(ColorRGBAf(0.2f, 0.4f, 1, 1), ColorRGBAf(1, 1, 1, 1), ColorRGBAf(1, 0.9f, 0.2f, 1));
        system->GetColorBySpeedModule().range = Vector2f(0.5f, 4.0f);
        system->GetSizeModule().SetEnabled(true);
        system->GetSizeModule().curve = ThreeKeyBenchCurve(0.5f, 1.5f, 1.0f);
        system->GetSizeBySpeedModule().SetEnabled(true);
        system->GetSizeBySpeedModule().curve = ThreeKeyBenchCurve(1.0f, 0.7f, 0.3f);
        system->GetSizeBySpeedModule().range = Vector2f(0.0f, 5.0f);
    }

    // Unlike the update world, nothing is listed here, so every call just returns the same system
    // and buffers.
    static ColorSizeWorld& Get()
    {
        static ColorSizeWorld world;
        return world;
    }

    ParticleSystem* system;
    std::vector<ColorRGBA32> colors;
    std::vector<float> sizes;
};

void ColorSizeEngine(benchmark::State& state)
{
    ColorSizeWorld& world = ColorSizeWorld::Get();
    ParticleSystemParticlesTempData temp;
    // These pointers refer to the world's vectors, which must not be resized while temp is in use.
    temp.color = world.colors.data();
    temp.size = world.sizes.data();
    temp.particleCount = kDrawModuleParticles;
    for (auto _ : state)
    {
        // The range from 0 to the full count handles the whole draw in one call, writing to the
        // same buffers on each iteration.
        ParticleSystem::UpdateModulesNonIncremental(*world.system, world.system->GetParticles(), temp, 0, kDrawModuleParticles);
        benchmark::DoNotOptimize(world.colors[kDrawModuleParticles - 1]);
        benchmark::DoNotOptimize(world.sizes[kDrawModuleParticles - 1]);
    }
    state.SetItemsProcessed(state.iterations() * kDrawModuleParticles);
}

// Per particle: both gradients' own evaluation, both keyed curves', float
// colour products.
void ColorSizeNaive(benchmark::State& state)
{
    ColorSizeWorld& world = ColorSizeWorld::Get();
    // Gradients and curves are copied before timing, so the loop works on locals and does not go
    // through the module getters for each particle.
    const GradientNEW overLife = world.system->GetColorModule().gradient.maxGradient;
    const GradientNEW bySpeed = world.system->GetColorBySpeedModule().gradient.maxGradient;
    // Takes the keyed curve, so that evaluation searches keys rather than using the precomputed
    // form.
    AnimationCurveTpl<float> sizeCurve = world.system->GetSizeModule().curve.editorCurves.maxCurve;
    AnimationCurveTpl<float> speedCurve = world.system->GetSizeBySpeedModule().curve.editorCurves.maxCurve;
    const Vector2f colorRange = world.system->GetColorBySpeedModule().range;
    const Vector2f sizeRange = world.system->GetSizeBySpeedModule().range;
    const ParticleSystemParticles& p = world.system->GetParticles();
    for (auto _ : state)
    {
        for (int i = 0; i < kDrawModuleParticles; ++i)
        {
            // Normalised age: 0 at birth, 1 at death. The division relies on a start lifetime
            // above zero, which the setup fixes at 10.
            const float age = (p.startLifetime[i] - p.lifetime[i]) / p.startLifetime[i];
            const float speed = Magnitude(p.velocity[i] + p.animatedVelocity[i]);
            // Maps speed into the module's range and clamps it. With a range of 0.5 to 4, a speed
            // of 2.25 gives 1.75 / 3.5 = 0.5, and anything above 4 gives 1.
            const float colorT = std::clamp((speed - colorRange.x) / (colorRange.y - colorRange.x), 0.0f, 1.0f);
            const float sizeT = std::clamp((speed - sizeRange.x) / (sizeRange.y - sizeRange.x), 0.0f, 1.0f);
            // Multiplies channel by channel in float and converts to bytes only at the end, so the
            // products themselves are not rounded in between.
            const ColorRGBAf c = ToColorRGBAf(p.color[i]) * ToColorRGBAf(overLife.Evaluate(age)) * ToColorRGBAf(bySpeed.Evaluate(colorT));
            world.colors[i] = ToColorRGBA32(c);
            // A curve can dip below zero between or at its keys. The floor at 0 turns that into a
            // vanished particle instead of a negative size, and keeps two negative factors from
            // multiplying into a positive one.
            world.sizes[i] = p.size[i] * std::max(sizeCurve.Evaluate(age), 0.0f) * std::max(speedCurve.Evaluate(sizeT), 0.0f);
        }
        benchmark::DoNotOptimize(world.colors[kDrawModuleParticles - 1]);
        benchmark::DoNotOptimize(world.sizes[kDrawModuleParticles - 1]);
    }
    state.SetItemsProcessed(state.iterations() * kDrawModuleParticles);
}
} // namespace

// The update pair is timed by the wall clock, since the engine case spreads its work over workers.
// The colour and size pair keeps the library's default CPU time.
BENCHMARK(UpdateModulesEngine)->Name("particlesystem/update_modules_100x1000/engine")->UseRealTime();
BENCHMARK(UpdateModulesOneWorker)->Name("particlesystem/update_modules_100x1000/one_worker")->UseRealTime();
BENCHMARK(ColorSizeEngine)->Name("particlesystem/color_size_100k/engine");
BENCHMARK(ColorSizeNaive)->Name("particlesystem/color_size_100k/naive");
