// The audio manager's run time that needs no source: the pause clock and the
// pause-adjusted DSP time, the listener registry and its hand-off to the
// kit's listener 0, the automatic velocity update mode, and the helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Testing/SettingsTestSupport.h"

namespace
{
struct KitListener
{
    FMOD_VECTOR position, velocity, forward, up;
};

KitListener ReadKitListener(FMOD::System* system)
{
    // Zeroed first, so a read that fills nothing is compared as zeros and not as whatever was on
    // the stack.
    KitListener l = {};
    system->get3DListenerAttributes(0, &l.position, &l.velocity, &l.forward, &l.up);
    return l;
}

// Compares each axis on its own with an absolute tolerance of 1e-5; `what` names the vector when
// an axis is off.
void ExpectVector(float x, float y, float z, const FMOD_VECTOR& v, const char* what)
{
    EXPECT_NEAR(x, v.x, 1e-5f) << what;
    EXPECT_NEAR(y, v.y, 1e-5f) << what;
    EXPECT_NEAR(z, v.z, 1e-5f) << what;
}

// The query result is dereferenced unchecked, so the object must have been created with an
// AudioListener.
AudioListener& ListenerOf(Orvik::GameObject& go)
{
    return *go.QueryComponent<AudioListener>();
}
} // namespace

TEST(AudioManagerRunTime, TheDSPTimeStandsStillWhilePausedAndResumesWhereItStopped)
{
    TestAudioManager audio;
    AudioManager& manager = audio.manager();
    int rate = 0;
    // Only the rate is wanted. It divides the sample counts below, hence the ASSERT that it is
    // above zero.
    audio.system()->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_GT(rate, 0);
    // Moves the clock on first, so the comparison is not made between two zeros.
    for (int i = 0; i < 3; ++i)
        audio.system()->update();
    EXPECT_DOUBLE_EQ(double(manager.GetRealDSPTime()) / rate, manager.GetDSPTime());

    manager.SetListenerPause(true);
    const double paused = manager.GetDSPTime();
    audio.system()->update();
    EXPECT_DOUBLE_EQ(paused, manager.GetDSPTime());
    // The application's pause does not move the pause start, and its end
    // while the listener stays paused adds nothing.
    manager.SetApplicationPause(true);
    audio.system()->update();
    manager.SetApplicationPause(false);
    audio.system()->update();
    EXPECT_DOUBLE_EQ(paused, manager.GetDSPTime());
    manager.SetListenerPause(false);
    EXPECT_DOUBLE_EQ(paused, manager.GetDSPTime());
    // The real clock went on through the pause, so only what it gains from here on may be added to
    // the paused time. One block of 1024 samples at 48,000 Hz adds about 0.0213 s.
    const uint64_t before = manager.GetRealDSPTime();
    audio.system()->update();
    EXPECT_DOUBLE_EQ(paused + double(manager.GetRealDSPTime() - before) / rate, manager.GetDSPTime());
    EXPECT_TRUE(manager.ShouldSourcePause(false) == false && manager.ShouldSourcePause(true) == false);
    // With the listener paused the argument decides: true exempts a source from the pause, false
    // does not.
    manager.SetListenerPause(true);
    EXPECT_TRUE(manager.ShouldSourcePause(false));
    EXPECT_FALSE(manager.ShouldSourcePause(true));
}

TEST(AudioManagerRunTime, TheMeterTimeConstantAndTheSpeakerCounts)
{
    EXPECT_EQ(1.0f, AudioMeasurement_GetTimeConstant(0.99f, 0));
    EXPECT_EQ(1.0f, AudioMeasurement_GetTimeConstant(0.99f, -5));
    const int n = 14400;
    // The factor c that leaves 1 - 0.99 = 0.01 of a difference after n steps of multiplying by (1
    // - c): 1 - 0.01^(1/14400), about 0.00032. A length of zero or less gives 1, the whole step at
    // once.
    EXPECT_NEAR(1.0 - std::pow(0.01, 1.0 / n), AudioMeasurement_GetTimeConstant(0.99f, n), 1e-4);
    // Indexed by speaker mode: mode 5 has 6 speakers and mode 6 has 8, while the end values 0 and
    // 7 both give 2.
    const int speakers[] = {2, 1, 2, 4, 5, 6, 8, 2};
    for (int mode = 0; mode <= 7; ++mode)
        EXPECT_EQ(speakers[mode], AudioManager::GetSpeakerCount(mode)) << mode;
}

TEST(AudioManagerRunTime, TheListenerHandsItsPlaceToTheKitStartingWithZeroVelocity)
{
    TestAudioManager audio;
    ScopedTimeManager time;
    // A fixed frame time makes the velocities below exact quotients.
    time->SetDeltaTimeHack(0.5f);
    Orvik::GameObject& first = CreateGameObject("first listener", "Transform", "AudioListener", nullptr);
    first.GetComponent<Transform>().SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    Orvik::GameObject& second = CreateGameObject("second listener", "Transform", "AudioListener", nullptr);
    second.GetComponent<Transform>().SetPosition(Vector3f(-4.0f, 0.0f, 0.0f));
    // Enabled again where it stands now.
    ListenerOf(second).SetEnabled(false);
    // The move from the place of creation to (-4, 0, 0) lies before this point and must not show
    // up as velocity in the first update.
    ListenerOf(second).SetEnabled(true);
    AudioManager& manager = audio.manager();
    EXPECT_EQ(&ListenerOf(second), manager.GetAudioListener());

    // The first frame after enabling: no velocity; the last listener in the
    // list is the kit's.
    manager.Update();
    KitListener kit = ReadKitListener(audio.system());
    ExpectVector(-4.0f, 0.0f, 0.0f, kit.position, "position");
    ExpectVector(0.0f, 0.0f, 0.0f, kit.velocity, "velocity");
    ExpectVector(0.0f, 1.0f, 0.0f, kit.up, "up");
    ExpectVector(0.0f, 0.0f, 1.0f, kit.forward, "forward");
    EXPECT_EQ(AudioListener::kVelocityUpdateDynamic, ListenerOf(second).GetVelocityUpdateMode());

    // Moved by (1, 0, -2) in a frame of 0.5 s; a zero scale leaves no axes.
    second.GetComponent<Transform>().SetPosition(Vector3f(-3.0f, 0.0f, -2.0f));
    second.GetComponent<Transform>().SetLocalScale(Vector3f(0.0f, 0.0f, 0.0f));
    manager.Update();
    kit = ReadKitListener(audio.system());
    // Displacement over frame time: (1, 0, -2) / 0.5 = (2, 0, -4).
    ExpectVector(2.0f, 0.0f, -4.0f, kit.velocity, "velocity");
    ExpectVector(0.0f, 0.0f, 0.0f, kit.up, "up of a zero scale");
    ExpectVector(0.0f, 0.0f, 0.0f, kit.forward, "forward of a zero scale");

    // Disabled, it leaves the list.
    ListenerOf(second).SetEnabled(false);
    EXPECT_EQ(&ListenerOf(first), manager.GetAudioListener());
    DestroyObjectHighLevel(&second);
    DestroyObjectHighLevel(&first);
    EXPECT_EQ(nullptr, manager.GetAudioListener());
}

TEST(AudioManagerRunTime, AListenerUnderARigidbodyUpdatesInTheFixedStepOnly)
{
    TestAudioManager audio;
    ScopedTimeManager time;
    time->SetDeltaTimeHack(0.25f);
    Orvik::GameObject& body = CreateGameObject("body", "Transform", "Rigidbody", nullptr);
    Orvik::GameObject& ears = CreateGameObject("ears", "Transform", "AudioListener", nullptr);
    ears.GetComponent<Transform>().SetParent(&body.GetComponent<Transform>(), kKeepWorldPose);
    // The ears have no Rigidbody of their own; the one on the parent decides, so child and body
    // get the same answer.
    EXPECT_EQ(1, AudioManager::GetAutomaticUpdateMode(&ears));
    EXPECT_EQ(1, AudioManager::GetAutomaticUpdateMode(&body));
    ears.GetComponent<Transform>().SetPosition(Vector3f(5.0f, 0.0f, 0.0f));
    // The frame update settles the velocity mode but must leave the kit's listener alone, so the
    // position still reads as zero.
    audio.manager().Update();
    ExpectVector(0.0f, 0.0f, 0.0f, ReadKitListener(audio.system()).position, "no frame update");
    EXPECT_EQ(AudioListener::kVelocityUpdateFixed, ListenerOf(ears).GetVelocityUpdateMode());
    audio.manager().FixedUpdate();
    const KitListener kit = ReadKitListener(audio.system());
    ExpectVector(5.0f, 0.0f, 0.0f, kit.position, "fixed step");
    // Not enabled again after the move, unlike the listener in the test above, so the way from the
    // origin counts: 5 / 0.25 = 20.
    ExpectVector(20.0f, 0.0f, 0.0f, kit.velocity, "fixed step velocity");
    // The ears hang below the body and go with it, so they are not destroyed separately.
    DestroyObjectHighLevel(&body);
}
