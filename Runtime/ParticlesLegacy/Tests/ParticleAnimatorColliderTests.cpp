// The animator (colour ramp against a per-channel oracle, energies that are
// not numbers, damping, growth, freezing, the rotation axis) and the world
// collider against a floor ray cast (bounces, kills, layers, local space, and
// message receivers that destroy or rewrite what the loop was using).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/ParticlesLegacy/Tests/LegacyParticleTestSupport.h"

namespace
{
// A floor at y = 0 on layer 0, owned by one game object.
class FloorRaycast : public IRaycast
{
public:
    bool Raycast(const Ray& ray, float distance, uint32_t layerMask, RaycastHit& hit) const override
    {
        ++casts;
        if ((layerMask & 1u) == 0 || ray.GetDirection().y >= 0.0f)
            return false;
        const float t = -ray.GetOrigin().y / ray.GetDirection().y;
        if (t < 0.0f || t > distance)
            return false;
        hit.point = ray.GetOrigin() + ray.GetDirection() * t;
        hit.normal = Vector3f(0.0f, 1.0f, 0.0f);
        hit.distance = t;
        return true;
    }
    Orvik::GameObject* GetGameObjectForRaycastHit(const RaycastHit&) const override
    {
        Object* o = Object::IDToPointer(floorID);
        return o != nullptr ? static_cast<Orvik::GameObject*>(o) : nullptr;
    }
    int floorID = 0;
    mutable int casts = 0;
};

struct RaycastScope
{
    explicit RaycastScope(IRaycast* r) : previous(GetRaycastInterface()) { SetRaycastInterface(r); }
    ~RaycastScope() { SetRaycastInterface(previous); }
    IRaycast* previous;
};

// One particle at `position` moving at `velocity`, on a bare emitter.
Particle MakeParticle(const Vector3f& position, const Vector3f& velocity, float size = 0.2f, float energy = 5.0f)
{
    Particle p = Particle();
    p.position = position;
    p.velocity = velocity;
    p.size = size;
    p.energy = p.startEnergy = energy;
    p.color = ColorRGBA32(255, 255, 255, 255);
    return p;
}
} // namespace

TEST(ParticleAnimator, ColourRampBlendsEveryKeyPairPerChannel)
{
    LegacyParticleWorld world;
    EllipsoidParticleEmitter& emitter = world.MakeEmitter();
    ParticleAnimator& animator = world.Add<ParticleAnimator>(emitter, 12);
    const ColorRGBA32 keys[5] = {ColorRGBA32(0, 10, 250, 5), ColorRGBA32(200, 100, 0, 255), ColorRGBA32(40, 40, 40, 40),
                                 ColorRGBA32(255, 0, 255, 0), ColorRGBA32(7, 200, 30, 120)};
    for (int i = 0; i < 5; ++i)
        animator.colorAnimation[i] = keys[i];
    PrivateParticleInfo info;
    for (float energy : {0.1f, 0.3f, 0.45f, 0.6f, 0.77f, 0.9f, 0.999f})
    {
        ParticleArray particles(kMemParticles);
        particles.push_back(MakeParticle(Vector3f::zero, Vector3f::zero, 1.0f, energy + 0.01f));
        particles[0].startEnergy = 1.0f;
        animator.UpdateParticles(particles, info, 0.01f);
        const float f = std::min(particles[0].energy * 4.0f, 3.99999f);
        const int k = static_cast<int>(f);
        const int w = static_cast<int>((f - k) * 255.0f + 0.5f);
        // ramp[k] is key 4 - k.
        const ColorRGBA32 c0 = keys[4 - k], c1 = keys[3 - k];
        const uint8_t* a = &c0.r;
        const uint8_t* b = &c1.r;
        const uint8_t* got = &particles[0].color.r;
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_EQ(static_cast<uint8_t>(a[ch] + (((b[ch] - a[ch]) * w) >> 8)), got[ch]) << energy << " channel " << ch;
    }
}

// Many particles in one update, each with a life ratio of its own (the
// odd ones included), against the same per-channel oracle.
TEST(ParticleAnimator, ColourRampOfEveryParticleInABatchMatchesTheOracle)
{
    LegacyParticleWorld world;
    EllipsoidParticleEmitter& emitter = world.MakeEmitter();
    ParticleAnimator& animator = world.Add<ParticleAnimator>(emitter, 12);
    const ColorRGBA32 keys[5] = {ColorRGBA32(9, 250, 3, 77), ColorRGBA32(120, 0, 255, 1), ColorRGBA32(255, 255, 0, 200),
                                 ColorRGBA32(0, 33, 66, 99), ColorRGBA32(180, 90, 45, 255)};
    for (int i = 0; i < 5; ++i)
        animator.colorAnimation[i] = keys[i];
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float starts[] = {1.0f, 3.0f, 0.7f, 2.5f, 0.0f, -1.0f, nan, inf, 1.9f, 0.33f, 5.0f};
    ParticleArray particles(kMemParticles);
    for (int i = 0; i < 23; ++i)
    {
        const float start = starts[i % 11];
        const float energy = i == 21 ? nan : i == 22 ? inf : 0.01f + 0.013f * static_cast<float>(i * i % 97);
        particles.push_back(MakeParticle(Vector3f::zero, Vector3f::zero, 1.0f, energy));
        particles.back().startEnergy = start;
    }
    PrivateParticleInfo info;
    animator.UpdateParticles(particles, info, 0.005f);
    ASSERT_EQ(23u, particles.size());
    for (const Particle& p : particles)
    {
        float f = p.energy * 4.0f / p.startEnergy;
        f = std::isnan(f) ? 3.99999f : std::max(0.0f, std::min(f, 3.99999f));
        const int k = static_cast<int>(f);
        const int w = static_cast<int>((f - k) * 255.0f + 0.5f);
        const ColorRGBA32 c0 = keys[4 - k], c1 = keys[3 - k];
        const uint8_t* a = &c0.r;
        const uint8_t* b = &c1.r;
        const uint8_t* got = &p.color.r;
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_EQ(static_cast<uint8_t>(a[ch] + (((b[ch] - a[ch]) * w) >> 8)), got[ch])
                << p.energy << " of " << p.startEnergy << " channel " << ch;
    }
}

// Dead particles among the living, some next to each other and at the end:
// each dead one takes the last one's place and that one is aged there, every
// particle aged exactly once.
TEST(ParticleAnimator, RemovalFillsEachDeadSlotFromTheEndAndAgesEveryParticleOnce)
{
    LegacyParticleWorld world;
    EllipsoidParticleEmitter& emitter = world.MakeEmitter();
    ParticleAnimator& animator = world.Add<ParticleAnimator>(emitter, 12);
    const float energies[] = {1.0f, 0.005f, 2.0f, 3.0f, 0.005f, 4.0f, 5.0f, 6.0f, 0.005f, 7.0f, 0.005f, 8.0f, 9.0f};
    ParticleArray particles(kMemParticles);
    for (float energy : energies)
        particles.push_back(MakeParticle(Vector3f::zero, Vector3f::zero, 1.0f, energy));
    PrivateParticleInfo info;
    animator.UpdateParticles(particles, info, 0.01f);
    // 0.005 dies at slot 1 and takes 9, 0.005 at slot 4 takes 8, at slot 8
    // takes 0.005 (dead again) and then 7.
    const float survivors[] = {1.0f, 9.0f, 2.0f, 3.0f, 8.0f, 4.0f, 5.0f, 6.0f, 7.0f};
    ASSERT_EQ(std::size(survivors), particles.size());
    for (size_t i = 0; i < particles.size(); ++i)
    {
        EXPECT_EQ(survivors[i], particles[i].startEnergy) << i;
        EXPECT_EQ(survivors[i] - 0.01f, particles[i].energy) << i;
    }
}

TEST(ParticleAnimator, EnergiesThatAreNotNumbersShowTheNewbornColour)
{
    LegacyParticleWorld world;
    EllipsoidParticleEmitter& emitter = world.MakeEmitter();
    emitter.SetEmit(false);
    world.Add<ParticleAnimator>(emitter, 12);
    for (float energy : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        emitter.Emit(Vector3f::zero, Vector3f::zero, 1.0f, energy, ColorRGBA32(0, 0, 0, 0), 0.0f, 0.0f);
    emitter.UpdateParticleSystem(0.02f);
    ASSERT_EQ(2, emitter.GetParticleCount());
    // Key 1 blended 255/256 towards key 0: alpha 180 + floor(-170 x 255 / 256).
    for (const Particle& p : emitter.GetParticles())
        EXPECT_EQ(ColorRGBA32(255, 255, 255, static_cast<uint8_t>(180 + ((-170 * 255) >> 8))), p.color);
}

TEST(ParticleAnimator, DampingGrowthFreezeAndAxis)
{
    LegacyParticleWorld world;
    EllipsoidParticleEmitter& emitter = world.MakeEmitter();
    ParticleAnimator& animator = world.Add<ParticleAnimator>(emitter, 12);
    PrivateParticleInfo info;
    info.useWorldSpace = true;
    info.maxEmitterParticleSize = 0.5f;

    ParticleArray particles(kMemParticles);
    particles.push_back(MakeParticle(Vector3f::zero, Vector3f(3.0f, 0.0f, 0.0f), 1.0f));
    animator.damping = 0.0f;
    animator.force = Vector3f(0.0f, 10.0f, 0.0f);
    animator.sizeGrow = -1.0f;
    animator.UpdateAnimator(particles, info, 0.1f);
    EXPECT_EQ(Vector3f(0.0f, 1.0f, 0.0f), particles[0].velocity);
    EXPECT_EQ(0.0f, particles[0].size);
    EXPECT_EQ(0.5f, info.maxParticleSize);

    animator.stopSimulation = true;
    const Particle before = particles[0];
    animator.UpdateAnimator(particles, info, 0.1f);
    EXPECT_EQ(before.energy, particles[0].energy);
    EXPECT_EQ(before.position, particles[0].position);

    // A forceless particle about (0, 1, 0) circles: it turns and lengthens slightly.
    animator.stopSimulation = false;
    animator.damping = 1.0f;
    animator.force = Vector3f::zero;
    animator.sizeGrow = 0.0f;
    animator.worldRotationAxis = Vector3f(0.0f, 1.0f, 0.0f);
    particles[0] = MakeParticle(Vector3f::zero, Vector3f(1.0f, 0.0f, 0.0f), 1.0f, 100.0f);
    for (int i = 0; i < 157; ++i)
        animator.UpdateParticles(particles, info, 0.01f);
    EXPECT_NEAR(0.0f, particles[0].velocity.x, 0.05f);
    EXPECT_LT(particles[0].velocity.z, -0.95f);
    EXPECT_GT(Magnitude(particles[0].velocity), 1.0f);
}

TEST(ParticleAnimator, AutodestructAfterEmissionWasSwitchedOffButNotWhenNeverOn)
{
    for (bool everOn : {true, false})
    {
        LegacyParticleWorld world;
        EllipsoidParticleEmitter& emitter = world.MakeEmitter();
        emitter.minEmission = emitter.maxEmission = 0.0f;
        ParticleAnimator& animator = world.Add<ParticleAnimator>(emitter, 12);
        animator.SetAutodestruct(true);
        if (!everOn)
            emitter.SetEmit(false);
        emitter.UpdateParticleSystem(0.02f);
        emitter.SetEmit(false);
        emitter.UpdateParticleSystem(0.02f);
        EXPECT_EQ(everOn ? 1u : 0u, LegacyDestroyRequests().size()) << everOn;
    }
}

TEST(WorldParticleCollider, BouncesKillsLayersAndLocalSpace)
{
    LegacyParticleWorld world;
    FloorRaycast floor;
    RaycastScope scope(&floor);
    EllipsoidParticleEmitter& emitter = world.MakeEmitter(Vector3f(0.0f, 0.0f, 0.0f));
    WorldParticleCollider& collider = world.Add<WorldParticleCollider>(emitter, 76);
    PrivateParticleInfo info;
    info.useWorldSpace = true;
    ParticleArray particles(kMemParticles);

    // Bounce 1: falling at 5 just below the floor leaves at 5, 0.51 x size up.
    collider.m_BounceFactor = 1.0f;
    particles.push_back(MakeParticle(Vector3f(0.0f, -0.05f, 0.0f), Vector3f(0.0f, -5.0f, 0.0f)));
    collider.UpdateParticleCollider(particles, info, 0.02f);
    ASSERT_EQ(1u, particles.size());
    EXPECT_NEAR(5.0f, particles[0].velocity.y, 1e-5f);
    EXPECT_NEAR(0.102f, particles[0].position.y, 1e-5f);

    // Bounce 0 with a kill speed removes it; the particle moved into its slot
    // is still tested (it also hits, and dies).
    collider.m_BounceFactor = 0.0f;
    collider.m_MinKillVelocity = 0.1f;
    particles.resize_uninitialized(0);
    particles.push_back(MakeParticle(Vector3f(0.0f, -0.05f, 0.0f), Vector3f(0.0f, -5.0f, 0.0f)));
    particles.push_back(MakeParticle(Vector3f(1.0f, -0.05f, 0.0f), Vector3f(0.0f, -5.0f, 0.0f)));
    particles.push_back(MakeParticle(Vector3f(2.0f, 5.0f, 0.0f), Vector3f::zero));
    floor.casts = 0;
    collider.UpdateParticleCollider(particles, info, 0.02f);
    ASSERT_EQ(1u, particles.size());
    EXPECT_EQ(2.0f, particles[0].position.x);
    EXPECT_EQ(2, floor.casts); // the resting particle casts no ray

    // A layer outside the mask is passed through.
    collider.m_CollidesWith.m_Bits = 2u;
    particles[0] = MakeParticle(Vector3f(0.0f, -0.05f, 0.0f), Vector3f(0.0f, -5.0f, 0.0f));
    collider.UpdateParticleCollider(particles, info, 0.02f);
    EXPECT_EQ(-0.05f, particles[0].position.y);

    // Local space under an emitter turned upside down at height 1 matches the
    // world result, stored back in the emitter's axes.
    collider.m_CollidesWith.m_Bits = 0xFFFFFFFFu;
    collider.m_BounceFactor = 1.0f;
    collider.m_MinKillVelocity = 0.0f;
    emitter.GetTransform().SetLocalPosition(Vector3f(0.0f, 1.0f, 0.0f));
    emitter.GetTransform().SetLocalRotation(AxisAngleToQuaternion(Vector3f(1.0f, 0.0f, 0.0f), 3.14159265f));
    info.useWorldSpace = false;
    // World (0, -0.05, 0) falling at 5 is local (0, 1.05, 0) rising at 5 (y flipped).
    particles[0] = MakeParticle(Vector3f(0.0f, 1.05f, 0.0f), Vector3f(0.0f, 5.0f, 0.0f));
    collider.UpdateParticleCollider(particles, info, 0.02f);
    EXPECT_NEAR(-5.0f, particles[0].velocity.y, 1e-4f);
    EXPECT_NEAR(1.0f - 0.102f, particles[0].position.y, 1e-4f);
}

namespace
{
// An emitter that does not emit on its own, with a message-sending collider
// and three particles about to hit the floor.
struct FallingEmitter
{
    FallingEmitter(LegacyParticleWorld& world, const char* name, float energyLoss = 0.0f)
    {
        emitter = &world.MakeEmitter(Vector3f::zero, name);
        emitter->SetEmit(false);
        collider = &world.Add<WorldParticleCollider>(*emitter, 76);
        collider->m_SendCollisionMessage = true;
        collider->m_CollisionEnergyLoss = energyLoss;
        receiver = &world.Add<LegacyCollisionReceiver>(emitter->GetGameObject(), LegacyCollisionReceiver::kClassID);
        for (int i = 0; i < 3; ++i)
            emitter->Emit(Vector3f(static_cast<float>(i), -0.05f, 0.0f), Vector3f(0.0f, -5.0f, 0.0f), 0.2f, 1.0f, ColorRGBA32(), 0.0f,
                          0.0f);
        id = emitter->GetGameObject().GetInstanceID();
    }
    bool Alive() const { return Object::IDToPointer(id) != nullptr; }
    EllipsoidParticleEmitter* emitter;
    WorldParticleCollider* collider;
    LegacyCollisionReceiver* receiver;
    int id;
};

struct FloorWorld
{
    FloorWorld()
    {
        Orvik::GameObject& go = world.MakeGameObject("floor");
        floorReceiver = &world.Add<LegacyCollisionReceiver>(go, LegacyCollisionReceiver::kClassID);
        raycast.floorID = go.GetInstanceID();
        world.SetDeltaTime(0.02f);
    }
    LegacyParticleWorld world;
    FloorRaycast raycast;
    RaycastScope scope{&raycast};
    LegacyCollisionReceiver* floorReceiver;
};
} // namespace

TEST(WorldParticleCollider, MessagesGoOutAfterTheLoopInHitOrderEvenForRemovedParticles)
{
    FloorWorld f;
    FallingEmitter a(f.world, "a", 5.0f); // every hit takes all life
    std::vector<Orvik::GameObject*> heardByFloor;
    f.floorReceiver->onCollision = [&](LegacyCollisionReceiver&, Orvik::GameObject* other) { heardByFloor.push_back(other); };
    // A receiver that rewrites the emitter's particles while messages remain.
    a.receiver->onCollision = [&](LegacyCollisionReceiver&, Orvik::GameObject*) { a.emitter->Emit(50u, 1.0f); };
    ParticleEmitter::UpdateAllParticleSystems();
    EXPECT_EQ(3, a.receiver->heard);
    ASSERT_EQ(3u, heardByFloor.size());
    for (Orvik::GameObject* other : heardByFloor)
        EXPECT_EQ(&a.emitter->GetGameObject(), other);
    // The three hit particles died; what is left came from the receivers.
    EXPECT_EQ(150, a.emitter->GetParticleCount());
}

TEST(WorldParticleCollider, ReceiverDestroyingTheEmittersGameObjectEndsThatEmittersUpdate)
{
    FloorWorld f;
    FallingEmitter a(f.world, "a");
    FallingEmitter b(f.world, "b");
    // The floor's receiver destroys the sending emitter's game object at once.
    f.floorReceiver->onCollision = [&](LegacyCollisionReceiver&, Orvik::GameObject* sender)
    {
        if (sender != nullptr && sender->GetInstanceID() == a.id)
            LegacyParticleWorld::DestroyGameObject(*sender);
    };
    ParticleEmitter::UpdateAllParticleSystems();
    EXPECT_FALSE(a.Alive());
    // No message of the first emitter after its destruction; the next
    // emitter is still updated.
    EXPECT_EQ(1 + 3, f.floorReceiver->heard);
    EXPECT_EQ(3, b.receiver->heard);
}

TEST(WorldParticleCollider, ReceiverDestroyingTheNextEmitterTakesItOutOfTheWalk)
{
    FloorWorld f;
    FallingEmitter a(f.world, "a");
    FallingEmitter b(f.world, "b");
    FallingEmitter c(f.world, "c");
    a.receiver->onCollision = [&](LegacyCollisionReceiver&, Orvik::GameObject*)
    {
        if (b.Alive())
            LegacyParticleWorld::DestroyGameObject(b.emitter->GetGameObject());
    };
    ParticleEmitter::UpdateAllParticleSystems();
    EXPECT_FALSE(b.Alive());
    EXPECT_EQ(3, a.receiver->heard);
    EXPECT_EQ(3, c.receiver->heard);
    EXPECT_EQ(2, CountLiveParticleEmitters());
}
