// The demo's particle systems in the running player core on a manual clock:
// listed and finished by the after-load update, then 100 particles emitted
// from native code into the gravity system follow the semi-implicit steps of
// the frames under a test gravity, with no job pending after any frame. One
// player start per process: a program of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Testing/LogCapture.h"
#include "Testing/ManualClock.h"
#include "Testing/TestSupport.h"
#include "Tools/DemoGame/DemoParticles.h"
#include "Tools/DemoGame/Tests/DemoPlayerCore.h"

namespace
{
class DemoTestPhysics : public IPhysics
{
public:
    Vector3f GetGravity() override { return Vector3f(0.0f, -9.81f, 0.0f); }
};

ParticleSystem* FindSystem(const std::string& name)
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(CLASS_GameObject, &objects, false);
    for (Object* object : objects)
    {
        Orvik::GameObject* go = static_cast<Orvik::GameObject*>(object);
        if (go->GetName() == name)
            return go->QueryComponent<ParticleSystem>();
    }
    return nullptr;
}
} // namespace

TEST(DemoParticles, TheSystemsWakeAndTheirParticlesFollowGravityFrameByFrame)
{
    const std::string root = AppendPathName(GetTestHome(), "demo-particles");
    const std::string data = AppendPathName(root, "Data");
    ASSERT_TRUE(WriteDemoGameInChild(data));
    ASSERT_EQ("", PlaceDemoBuiltinResources(root));
    static DemoTestPhysics s_Physics;
    SetIPhysics(&s_Physics);
    ManualClock::Set(100.0);
    TimeManager::SetClockForTesting(ManualClock::Now, ManualClock::Advance);
    LogCapture log;
    ASSERT_TRUE(StartDemoPlayerCore(data, root));

    const char* const names[] = {kDemoGravityParticlesName, kDemoDelayedParticlesName, "Demo Spinner", kDemoOneShotParticlesName};
    std::vector<ParticleSystem*> systems;
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        ParticleSystem* system = FindSystem(name);
        ASSERT_NE(nullptr, system);
        EXPECT_TRUE(system->IsPlaying());
        EXPECT_GE(system->GetEmittersIndex(), 0);
        // Woken playing by the load, listed, and finished by the first frame.
        EXPECT_GE(system->GetUpdate2CountForTesting(), 1);
        EXPECT_EQ(Vector3f::zero, system->GetState().minMaxAABB.m_Max);
        systems.push_back(system);
    }
    EXPECT_EQ(kDemoParticleFirstSeed, systems[0]->GetRandomSeed());
    EXPECT_EQ(1, systems[2]->GetSimulationSpace());
    EXPECT_FALSE(ParticleSystem::GetNeedSync());

    ParticleSystem& gravity = *systems[0];
    gravity.Emit(100);
    ASSERT_EQ(100u, gravity.GetParticleCount());
    std::vector<Vector3f> positions(gravity.GetParticles().position.begin(), gravity.GetParticles().position.end());
    std::vector<Vector3f> velocities(gravity.GetParticles().velocity.begin(), gravity.GetParticles().velocity.end());
    const Vector3f g(0.0f, -9.81f, 0.0f);
    for (int frame = 0; frame < 50; ++frame)
    {
        ManualClock::Advance(0.02);
        PlayerLoop(true, true, nullptr);
        ASSERT_FALSE(ParticleSystem::GetNeedSync()) << frame;
        ASSERT_NEAR(0.02f, GetTimeManager().GetDeltaTime(), 1e-6f) << frame;
        for (size_t i = 0; i < positions.size(); ++i)
        {
            velocities[i] += g * 0.02f;
            positions[i] += velocities[i] * 0.02f;
        }
    }
    ASSERT_EQ(100u, gravity.GetParticleCount());
    for (size_t i = 0; i < positions.size(); ++i)
    {
        EXPECT_NEAR(positions[i].y, gravity.GetParticles().position[i].y, 1e-3f) << i;
        EXPECT_NEAR(positions[i].z, gravity.GetParticles().position[i].z, 1e-3f) << i;
    }
    // The one-shot system ran its second and stopped; the looping ones play on.
    EXPECT_TRUE(systems[3]->IsStopped());
    EXPECT_EQ(-1, systems[3]->GetEmittersIndex());
    EXPECT_TRUE(systems[1]->IsPlaying());
    for (const std::string& error : log.Errors())
        EXPECT_EQ(std::string::npos, error.find("article")) << error;
}
