// particlesystem/prewarm_10s: Simulate(10, true) of a looping system the
// closed form can integrate (rate 500, start lifetime 3, velocity and force
// curves, fixed step 0.02), against the same fast-forward in fixed steps with
// the closed form switched off for that system (peer naive).
#include <benchmark/benchmark.h>

#include "Benchmarks/BenchEngine.h"
#include "Benchmarks/BenchParticleCurves.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/Transform/Transform.h"

namespace
{
ParticleSystem& PrewarmBenchSystem(bool closedForm)
{
    StartEngineCoreForBenchmarks();
    if (GetManagerPtrFromContext(ManagerContext::kTimeManager) == nullptr)
    {
        Object* time = Object::Produce(CLASS_TimeManager, 0, kMemBaseObject, kCreateRegistered);
        time->Reset();
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    }
    static_cast<TimeManager&>(*GetManagerPtrFromContext(ManagerContext::kTimeManager)).SetFixedDeltaTime(0.02f);
    Orvik::GameObject* go = static_cast<Orvik::GameObject*>(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered));
    Transform* transform = static_cast<Transform*>(Object::Produce(CLASS_Transform, 0, kMemBaseObject, kCreateRegistered));
    go->Reset();
    transform->Reset();
    go->AddComponentInternal(transform);
    go->Activate();
    ParticleSystem* system = static_cast<ParticleSystem*>(Object::Produce(CLASS_ParticleSystem, 0, kMemBaseObject, kCreateRegistered));
    Orvik::GameObject::AddComponentInternal(*go, *system);
    system->SetRandomSeed(5);
    system->AwakeFromLoad(kDefaultAwakeFromLoad);
    system->GetReadOnlyState().moveWithTransform = true;
    system->GetReadOnlyState().lengthInSec = 5.0f;
    system->SetMaxNumParticles(100000);
    system->SetEmissionRate(500.0f);
    system->SetStartLifeTime(3.0f);
    VelocityModule& velocity = system->GetVelocityModule();
    velocity.SetEnabled(true);
    velocity.x = velocity.y = velocity.z = ThreeKeyBenchCurve(0.0f, 1.0f, 0.5f);
    ForceModule& force = system->GetForceModule();
    force.SetEnabled(true);
    force.x = force.y = force.z = ThreeKeyBenchCurve(0.5f, -0.5f, 0.0f);
    // The naive peer is told its settings allow no closed form: a restart
    // clears what setters mark, so the flag a read decides is the switch.
    system->GetState().supportsProcedural = closedForm && ParticleSystem::DetermineSupportsProcedural(*system);
    return *system;
}

void PrewarmEngine(benchmark::State& state)
{
    static ParticleSystem& system = PrewarmBenchSystem(true);
    for (auto _ : state)
        system.Simulate(10.0f, true);
    state.counters["particles"] = static_cast<double>(system.GetParticleCount());
}

void PrewarmNaive(benchmark::State& state)
{
    static ParticleSystem& system = PrewarmBenchSystem(false);
    for (auto _ : state)
        system.Simulate(10.0f, true);
    state.counters["particles"] = static_cast<double>(system.GetParticleCount());
}
} // namespace

BENCHMARK(PrewarmEngine)->Name("particlesystem/prewarm_10s/engine");
BENCHMARK(PrewarmNaive)->Name("particlesystem/prewarm_10s/naive");
