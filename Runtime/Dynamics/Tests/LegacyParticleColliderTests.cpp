// Legacy particles bouncing off real colliders of the physics scene: the
// world collider casts each moving particle's ray through the module's ray
// cast, so the box's own faces and layer decide the bounce, and the hit
// collider's game object hears of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Dynamics/Tests/StepTestSupport.h"
#include "Runtime/ParticlesLegacy/EllipsoidParticleEmitter.h"
#include "Runtime/ParticlesLegacy/ParticleAnimator.h"
#include "Runtime/ParticlesLegacy/WorldParticleCollider.h"

namespace
{
const int kParticleListenerClassID = 296;
const float kFrame = 0.02f;
const float kSize = 0.2f;

// The names of the game objects whose particles hit a listener's object.
std::vector<std::string> s_HeardFrom;

class ParticleListener : public Orvik::Component
{
public:
    ParticleListener(MemLabelId label, ObjectCreationMode mode) : Orvik::Component(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kParticleListenerClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ORVIK_NEW(ParticleListener, label)(label, mode); }
};

void OnParticleCollision(void*, int, MessageData& data)
{
    Orvik::GameObject* other = data.GetData<Orvik::GameObject*>();
    s_HeardFrom.push_back(other != nullptr ? other->GetName() : "");
}

class LegacyParticleColliderTest : public SceneStepTest
{
public:
    static void SetUpTestSuite()
    {
        SceneStepTest::SetUpTestSuite();
        if (Object::ClassIDToRTTI(kParticleListenerClassID) == nullptr)
        {
            Object::RegisterClass(kParticleListenerClassID, CLASS_Component, "ParticleListener", sizeof(ParticleListener),
                                  ParticleListener::PRODUCE, false, false);
            Object::InitializeAllClasses();
            GameObject::RegisterMessageHandler(kParticleListenerClassID, kParticleCollisionEvent, OnParticleCollision, CLASS_GameObject);
            // The handler table is built from every registration at once.
            Rigidbody::InitializeClass();
            Collider::InitializeClass();
            MeshCollider::InitializeClass();
            GameObject::InitializeMessageHandlers();
        }
    }

protected:
    void SetUp() override
    {
        SceneStepTest::SetUp();
        m_Time->SetDeltaTimeHack(kFrame);
        SetIsWorldPlaying(true);
        s_HeardFrom.clear();
    }
    void TearDown() override
    {
        SetIsWorldPlaying(false);
        SceneStepTest::TearDown();
    }

    // A static box on a layer, with a listener on its game object.
    BoxCollider& StaticBox(const char* name, const Vector3f& position, const Vector3f& size, int layer = 0)
    {
        GameObject& go = Make(name);
        go.SetLayer(layer);
        go.GetTransform().SetPosition(position);
        EXPECT_NE(AddComponentUnchecked(go, kParticleListenerClassID, nullptr, nullptr, nullptr), nullptr);
        BoxCollider& box = Add<BoxCollider>(go);
        box.SetSize(size);
        return box;
    }
    // A world-space emitter that does not emit on its own, moving its one
    // particle (no forces, no damping) and colliding it with the world.
    WorldParticleCollider& OneParticle(const char* name, const Vector3f& position, const Vector3f& velocity)
    {
        GameObject& go = Make(name);
        EllipsoidParticleEmitter& emitter = Add<EllipsoidParticleEmitter>(go);
        emitter.SetEmit(false);
        Add<ParticleAnimator>(go);
        WorldParticleCollider& collider = Add<WorldParticleCollider>(go);
        collider.m_SendCollisionMessage = true;
        emitter.Emit(position, velocity, kSize, 5.0f, ColorRGBA32(255, 255, 255, 255), 0.0f, 0.0f);
        return collider;
    }
    static const Particle& OnlyParticle(const WorldParticleCollider& collider)
    {
        const ParticleArray& particles = collider.GetGameObject().QueryComponent<ParticleEmitter>()->GetParticles();
        EXPECT_EQ(1u, particles.size());
        return particles[0];
    }
    static void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            ParticleEmitter::UpdateAllParticleSystems();
    }
};
} // namespace

TEST_F(LegacyParticleColliderTest, ParticlesBounceOffTheFacesOfBoxesOnTheLayersTheyCollideWith)
{
    // A floor whose top is at y = 0, a wall whose face is at x = 1, and a
    // floor on layer 8 that the third particle's collider ignores.
    StaticBox("Floor", Vector3f(0.0f, -0.5f, 0.0f), Vector3f(4.0f, 1.0f, 4.0f));
    StaticBox("Wall", Vector3f(1.5f, 2.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f));
    StaticBox("Ignored", Vector3f(10.0f, -0.5f, 0.0f), Vector3f(4.0f, 1.0f, 4.0f), 8);
    WorldParticleCollider& falling = OneParticle("Falling", Vector3f(0.0f, 0.35f, 0.0f), Vector3f(0.0f, -5.0f, 0.0f));
    WorldParticleCollider& sideways = OneParticle("Sideways", Vector3f(0.75f, 2.0f, 0.0f), Vector3f(5.0f, 0.0f, 0.0f));
    WorldParticleCollider& through = OneParticle("Through", Vector3f(10.0f, 0.35f, 0.0f), Vector3f(0.0f, -5.0f, 0.0f));
    through.m_CollidesWith.m_Bits = ~(1u << 8);

    // Each frame a particle moves 0.1 and its ray reaches from where it was
    // to half its size past where it is. The side-moving one reaches the
    // wall in its second frame, the falling one the floor in its third: each
    // is put 0.51 of its size off the face, its velocity reflected and
    // halved (the default bounce).
    Frames(2);
    ExpectNear(Vector3f(1.0f - 0.51f * kSize, 2.0f, 0.0f), OnlyParticle(sideways).position);
    ExpectNear(Vector3f(-2.5f, 0.0f, 0.0f), OnlyParticle(sideways).velocity);
    ExpectNear(Vector3f(0.0f, 0.15f, 0.0f), OnlyParticle(falling).position);
    EXPECT_EQ(std::vector<std::string>{"Sideways"}, s_HeardFrom);
    Frames(1);
    ExpectNear(Vector3f(0.0f, 0.51f * kSize, 0.0f), OnlyParticle(falling).position);
    ExpectNear(Vector3f(0.0f, 2.5f, 0.0f), OnlyParticle(falling).velocity);
    ExpectNear(Vector3f(1.0f - 0.51f * kSize - 0.05f, 2.0f, 0.0f), OnlyParticle(sideways).position);
    EXPECT_EQ((std::vector<std::string>{"Sideways", "Falling"}), s_HeardFrom);
    Frames(1);
    ExpectNear(Vector3f(0.0f, 0.51f * kSize + 0.05f, 0.0f), OnlyParticle(falling).position);
    // The ignored floor's layer lets its particle fall on through it.
    ExpectNear(Vector3f(10.0f, -0.05f, 0.0f), OnlyParticle(through).position);
    ExpectNear(Vector3f(0.0f, -5.0f, 0.0f), OnlyParticle(through).velocity);
    EXPECT_EQ(2u, s_HeardFrom.size());
}
