// particlesystem/update_all_modules_100x1000: one frame of 100 listed systems
// of about 1,000 particles each with every module on (velocity, force, speed
// limit, a directional wind zone, rotation and rotation by speed, colour,
// size and texture sheet, collision with a plane) and a death sub-emitter of
// its own, by BeginUpdateAll and EndUpdateAll on every worker, against the
// same systems' (and their children's) Update one after another on this
// thread (peer one_worker).
#include <benchmark/benchmark.h>

#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "Benchmarks/BenchParticleCurves.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Runtime/ParticleSystem/Modules/CollisionModule.h"
#include "Runtime/ParticleSystem/Modules/ColorModule.h"
#include "Runtime/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/ParticleSystem/Modules/RotationModule.h"
#include "Runtime/ParticleSystem/Modules/SizeModule.h"
#include "Runtime/ParticleSystem/Modules/SubModule.h"
#include "Runtime/ParticleSystem/Modules/UVModule.h"
#include "Runtime/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/Terrain/Wind/WindZone.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Builds one world of 100 parent systems, each paired with a child for its sparks, and times whole
// frames of it in two ways. The helpers produce active objects with a transform and attach systems
// to them; the world's constructor installs the services, configures each pair and runs warm-up
// frames. Both cases fetch that world through Get(), which rebuilds the active list before timing
// starts. They share its live particles, so a case continues from the state the previous one left.
Orvik::GameObject& AllModulesBenchObject(const Vector3f& position = Vector3f::zero)
{
    Orvik::GameObject* go = static_cast<Orvik::GameObject*>(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered));
    Transform* transform = static_cast<Transform*>(Object::Produce(CLASS_Transform, 0, kMemBaseObject, kCreateRegistered));
    go->Reset();
    transform->Reset();
    transform->SetPosition(position);
    go->AddComponentInternal(transform);
    go->Activate();
    return *go;
}

class AllModulesBenchGravity : public IPhysics
{
public:
    Vector3f GetGravity() override { return Vector3f(0.0f, -9.81f, 0.0f); }
};

const int kAllModulesSystems = 100;
const int kAllModulesParticles = 1000;
// Goes into the time manager for BeginUpdateAll and straight into Update for the one-worker case.
// Both must use the same step, or the two cases would simulate different frames.
const float kAllModulesDt = 0.02f;

// The system is attached to its object and seeded before AwakeFromLoad runs. Parents use seeds 300
// to 399 and children 900 to 999, so no two systems share one.
ParticleSystem& AllModulesBenchSystem(uint32_t seed)
{
    Orvik::GameObject& go = AllModulesBenchObject();
    ParticleSystem* system = static_cast<ParticleSystem*>(Object::Produce(CLASS_ParticleSystem, 0, kMemBaseObject, kCreateRegistered));
    Orvik::GameObject::AddComponentInternal(go, *system);
    system->SetRandomSeed(seed);
    system->AwakeFromLoad(kDefaultAwakeFromLoad);
    return *system;
}

struct AllModulesBenchWorld
{
    AllModulesBenchWorld()
    {
        StartEngineCoreForBenchmarks();
        if (!HasJobSystem())
            CreateJobSystem();
        // An existing time manager is reused; either way its delta time is overwritten below.
        if (GetManagerPtrFromContext(ManagerContext::kTimeManager) == nullptr)
        {
            Object* time = Object::Produce(CLASS_TimeManager, 0, kMemBaseObject, kCreateRegistered);
            time->Reset();
            SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        }
        // Static, because its address is handed to the engine and must stay valid after this
        // constructor returns.
        static AllModulesBenchGravity s_Gravity;
        SetIPhysics(&s_Gravity);
        SetIsWorldPlaying(true);
        static_cast<TimeManager&>(*GetManagerPtrFromContext(ManagerContext::kTimeManager)).SetDeltaTimeHack(kAllModulesDt);
        Orvik::GameObject& windObject = AllModulesBenchObject();
        WindZone* zone = static_cast<WindZone*>(Object::Produce(CLASS_WindZone, 0, kMemBaseObject, kCreateRegistered));
        zone->SetMode(WindZone::kDirectional);
        Orvik::GameObject::AddComponentInternal(windObject, *zone);
        // One plane transform, a unit below the origin where the systems stand, shared by all 100
        // collision modules.
        Transform& ground = AllModulesBenchObject(Vector3f(0.0f, -1.0f, 0.0f)).GetTransform();
        for (int i = 0; i < kAllModulesSystems; ++i)
        {
            // Sparks: a burst of 2 where each particle dies.
            ParticleSystem& child = AllModulesBenchSystem(900 + i);
            // Leaves ample room: about 1,000 parent deaths a second, 2 sparks each and 0.2 s of
            // life make roughly 400 sparks alive at a time.
            child.SetMaxNumParticles(kAllModulesParticles);
            child.SetStartLifeTime(0.2f);
            // With no steady rate, the burst is the child's only source of particles.
            child.SetEmissionRate(0.0f);
            ParticleSystemEmissionData& burst = child.GetEmissionModule().GetEmissionData();
            burst.burstCount = 1;
            burst.burstTime[0] = 0.0f;
            burst.burstParticleCount[0] = 2;

            // A second of life at 1,000 a second: about 1,000 alive.
            ParticleSystem& system = AllModulesBenchSystem(300 + i);
            system.SetMaxNumParticles(kAllModulesParticles);
            system.SetStartLifeTime(1.0f);
            // At a step of 0.02 s this is 20 births a frame. Rate times lifetime equals the
            // particle cap, so the system runs right at its limit.
            system.SetEmissionRate(1000.0f);
            system.SetGravityModifier(1.0f);
            VelocityModule& velocity = system.GetVelocityModule();
            velocity.SetEnabled(true);
            velocity.x = ThreeKeyBenchCurve(0.0f, 1.0f, 0.5f);
            velocity.y = ThreeKeyBenchCurve(1.0f, 2.0f, 0.0f);
            velocity.z = ThreeKeyBenchCurve(-1.0f, 0.0f, 1.0f);
            ForceModule& force = system.GetForceModule();
            force.SetEnabled(true);
            force.x = ThreeKeyBenchCurve(0.5f, -0.5f, 0.0f);
            force.y = ThreeKeyBenchCurve(0.0f, 1.0f, 2.0f);
            force.z = ThreeKeyBenchCurve(0.2f, 0.2f, 0.0f);
            ClampVelocityModule& limit = system.GetClampVelocityModule();
            limit.SetEnabled(true);
            limit.magnitude = ThreeKeyBenchCurve(8.0f, 4.0f, 2.0f);
            limit.dampen = 0.5f;
            // This module reads wind, so it only has work to do because the wind zone was created
            // above.
            system.GetExternalForcesModule().SetEnabled(true);
            system.GetRotationModule().SetEnabled(true);
            system.GetRotationModule().curve = ThreeKeyBenchCurve(0.0f, 2.0f, 1.0f);
            system.GetRotationBySpeedModule().SetEnabled(true);
            system.GetRotationBySpeedModule().curve = ThreeKeyBenchCurve(1.0f, 0.0f, 1.0f);
            // Only switched on: the gradient stays at its default, unlike the modules here that
            // are given curves.
            system.GetColorModule().SetEnabled(true);
            system.GetSizeModule().SetEnabled(true);
            system.GetSizeModule().curve = ThreeKeyBenchCurve(0.5f, 1.5f, 1.0f);
            system.GetUVModule().SetEnabled(true);
            system.GetUVModule().tilesX = 4;
            system.GetUVModule().tilesY = 4;
            CollisionModule& collision = system.GetCollisionModule();
            collision.SetEnabled(true);
            collision.planes[0] = &ground;
            collision.bounce = 0.5f;
            SubModule& sub = system.GetSubModule();
            sub.SetEnabled(true);
            // Each parent gets a child of its own, so parents updated on different workers do not
            // emit into a common system.
            sub.subEmitters[4] = &child;
            // Only the parent is played; its child is left to be driven through the sub-emitter.
            system.Play();
            systems.push_back(&system);
            children.push_back(&child);
        }
        // Two seconds of frames: every system full, its children running.
        List();
        // 100 frames of 0.02 s make 2 s, twice the particle lifetime. The first half fills the
        // systems and the second brings births and deaths into balance.
        for (int frame = 0; frame < 100; ++frame)
        {
            ParticleSystem::BeginUpdateAll();
            ParticleSystem::EndUpdateAll();
        }
    }

    // Only this world's systems (and their children with particles) are
    // listed while its cases run.
    void List()
    {
        // Ends only because RemoveFromManager takes the emitter off this very list. It also
        // unlists systems of other worlds, which is why a world must list its own again before its
        // cases run.
        while (!ParticleSystem::GetActiveEmitters().empty())
            ParticleSystem::GetActiveEmitters().back()->RemoveFromManager();
        for (ParticleSystem* system : systems)
            system->AddToManager();
        for (ParticleSystem* child : children)
            if (child->GetParticleCount() > 0)
                child->AddToManager();
    }

    // The world is built on the first call, but List() runs on each one, since other cases may
    // have changed the active list in between. The repeat right after construction does no harm,
    // because List() empties the list first.
    static AllModulesBenchWorld& Get()
    {
        static AllModulesBenchWorld world;
        world.List();
        return world;
    }

    // Entries at the same index in the two vectors belong together as parent and child.
    std::vector<ParticleSystem*> systems;
    std::vector<ParticleSystem*> children;
};

// Called after the timed loop, so the counters show the state at the last frame, not an average.
// The item count is nominal: 100 * 1,000 = 100,000 per iteration, without the sparks or any
// shortfall of parents.
void CountParticles(benchmark::State& state, const AllModulesBenchWorld& world)
{
    size_t parents = 0, sparks = 0;
    for (const ParticleSystem* system : world.systems)
        parents += system->GetParticleCount();
    for (const ParticleSystem* child : world.children)
        sparks += child->GetParticleCount();
    state.counters["particles"] = static_cast<double>(parents);
    state.counters["sparks"] = static_cast<double>(sparks);
    state.SetItemsProcessed(state.iterations() * kAllModulesSystems * kAllModulesParticles);
}

void UpdateAllModulesEngine(benchmark::State& state)
{
    AllModulesBenchWorld& world = AllModulesBenchWorld::Get();
    for (auto _ : state)
    {
        // The two calls together make one frame. EndUpdateAll belongs inside the timed loop, so
        // that a frame is finished before the next begins.
        ParticleSystem::BeginUpdateAll();
        ParticleSystem::EndUpdateAll();
    }
    CountParticles(state, world);
}

void UpdateAllModulesOneWorker(benchmark::State& state)
{
    AllModulesBenchWorld& world = AllModulesBenchWorld::Get();
    for (auto _ : state)
    {
        // Walks the world's own vectors rather than the active list, so all 100 children are
        // updated, including any with no particles.
        for (ParticleSystem* system : world.systems)
            ParticleSystem::Update(*system, kAllModulesDt, false, false);
        for (ParticleSystem* child : world.children)
            ParticleSystem::Update(*child, kAllModulesDt, false, false);
    }
    CountParticles(state, world);
}
} // namespace

// Wall time is needed because much of the engine case runs on worker threads, which the calling
// thread's CPU time would leave out.
BENCHMARK(UpdateAllModulesEngine)->Name("particlesystem/update_all_modules_100x1000/engine")->UseRealTime();
BENCHMARK(UpdateAllModulesOneWorker)->Name("particlesystem/update_all_modules_100x1000/one_worker")->UseRealTime();
