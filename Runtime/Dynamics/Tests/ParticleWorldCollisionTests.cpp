// Particle systems colliding with the physics world: their update jobs run
// on several workers at once, each casting its particles' rays through the
// module's batched casts against real colliders.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Dynamics/Tests/StepTestSupport.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/ParticleSystem/Modules/CollisionModule.h"
#include "Runtime/ParticleSystem/ParticleCollisionEvents.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"

namespace
{
class ParticleWorldCollisionTest : public SceneStepTest
{
protected:
    void SetUp() override
    {
        SceneStepTest::SetUp();
        DestroyJobSystem();
        CreateJobSystem(4);
        m_Time->SetDeltaTimeHack(kTestFixedStep);
        SetIsWorldPlaying(true);
    }
    void TearDown() override
    {
        ParticleSystem::SyncJobs();
        while (!ParticleSystem::GetActiveEmitters().empty())
            ParticleSystem::GetActiveEmitters().back()->RemoveFromManager();
        SetIsWorldPlaying(false);
        SceneStepTest::TearDown();
    }

    BoxCollider& StaticBox(const char* name, const Vector3f& position, const Vector3f& size)
    {
        GameObject& go = Make(name);
        go.GetTransform().SetPosition(position);
        BoxCollider& box = Add<BoxCollider>(go);
        box.SetSize(size);
        return box;
    }

    // A world-space system at the position whose particles start at rest
    // and fall under gravity onto what lies below.
    ParticleSystem& FallingSystem(const Vector3f& position)
    {
        GameObject& go = Make("Particles");
        go.GetTransform().SetPosition(position);
        ParticleSystem& system = *static_cast<ParticleSystem*>(Object::Produce(CLASS_ParticleSystem, 0, kMemBaseObject, kCreateRegistered));
        GameObject::AddComponentInternal(go, system);
        m_Objects.push_back(system.GetInstanceID());
        system.SetSimulationSpace(1);
        system.SetEmissionRate(0.0f);
        system.SetStartSpeed(0.0f);
        system.SetStartLifeTime(10.0f);
        system.SetGravityModifier(1.0f);
        CollisionModule& collision = system.GetCollisionModule();
        collision.SetEnabled(true);
        collision.type = CollisionModule::kCollisionWorld;
        collision.quality = 0;
        collision.bounce = 0.3f;
        collision.dampen = 0.2f;
        collision.particleRadius = 0.02f;
        collision.collisionMessages = true;
        system.Play();
        system.Emit(150);
        return system;
    }
};
} // namespace

TEST_F(ParticleWorldCollisionTest, SystemsOnFourWorkersCastAtOnceAndNoParticleFallsThroughTheGroundOrABlock)
{
    BoxCollider& ground = StaticBox("Ground", Vector3f(0.0f, -0.5f, 0.0f), Vector3f(40.0f, 1.0f, 40.0f));
    BoxCollider& block = StaticBox("Block", Vector3f(4.0f, 0.5f, 0.0f), Vector3f(6.0f, 1.0f, 6.0f));
    // Six systems over the ground, two over the block; every particle casts
    // its ray each step (high quality).
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < 8; ++i)
    {
        const bool overBlock = i >= 6;
        const Vector3f at = overBlock ? Vector3f(3.0f + 2.0f * float(i - 6), 2.5f, 0.0f) : Vector3f(-10.0f + 2.5f * float(i), 1.5f, -8.0f);
        systems.push_back(&FallingSystem(at));
    }
    size_t groundEvents = 0, blockEvents = 0;
    std::vector<MonoParticleCollisionEvent> events(4096);
    // 0.8 s: without collision the particles would fall 3 m.
    for (int frame = 0; frame < 40; ++frame)
    {
        ParticleSystem::BeginUpdateAll();
        ParticleSystem::EndUpdateAll();
        for (ParticleSystem* system : systems)
        {
            groundEvents += system->GetCollisionEventsExternal(ground.GetGameObject().GetInstanceID(), events.data(), int(events.size()));
            blockEvents += system->GetCollisionEventsExternal(block.GetGameObject().GetInstanceID(), events.data(), int(events.size()));
        }
    }
    for (size_t s = 0; s < systems.size(); ++s)
    {
        const ParticleSystemParticles& particles = systems[s]->GetParticles();
        ASSERT_EQ(150u, particles.array_size()) << s;
        // Resting within a little of the surface below, never under it.
        const float surface = s >= 6 ? 1.0f : 0.0f;
        for (size_t i = 0; i < particles.array_size(); ++i)
        {
            EXPECT_GT(particles.position[i].y, surface - 0.05f) << s << " " << i;
            EXPECT_LT(particles.position[i].y, surface + 0.5f) << s << " " << i;
        }
    }
    EXPECT_GE(groundEvents, 6u * 150u);
    EXPECT_GE(blockEvents, 2u * 150u);
}
