// 3D channels, rendered: the rolloff callback, panning by direction, the pan
// level and spread, and the Doppler shift.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "External/FMOD/FMODKit.h"
#include "External/FMOD/Tests/KitTestSupport.h"

using AudioAnalysis::Wave;

namespace
{
struct RolloffCalls
{
    std::vector<FMOD_CHANNEL*> channels;
    std::vector<float> distances;
    std::vector<std::thread::id> threads;
    float answer = 0.5f;
};
RolloffCalls s_Rolloff;

float RecordRolloff(FMOD_CHANNEL* channel, float distance)
{
    s_Rolloff.channels.push_back(channel);
    s_Rolloff.distances.push_back(distance);
    s_Rolloff.threads.push_back(std::this_thread::get_id());
    return s_Rolloff.answer;
}

FMOD::Channel* Play3D(WavSystem& kit, FMOD::Sound* sound, FMOD_VECTOR position, const std::function<void(FMOD::Channel*)>& set = nullptr)
{
    return Play(kit.Get(), sound,
                [&](FMOD::Channel* channel)
                {
                    channel->setMode(kFMODMode3D);
                    channel->set3DAttributes(&position, nullptr);
                    if (set)
                        set(channel);
                });
}
} // namespace

TEST(FMODKitSpatial, TheRolloffCallbackGivesTheWholeDistanceLevelOfEvery3DChannel)
{
    s_Rolloff = RolloffCalls();
    WavSystem kit("rolloff");
    kit.Init();
    ASSERT_EQ(kit->set3DRolloffCallback(&RecordRolloff), FMOD_OK);
    // The rolloff scale is the callback's business: the distance it gets is the plain one.
    ASSERT_EQ(kit->set3DSettings(1.0f, 1.0f, 2.0f), FMOD_OK);
    FMOD::Sound* level = MakeSound(kit.Get(), Level(48000, 0.8f), 48000, FMOD_LOOP_NORMAL);
    FMOD::Channel* near =
        Play3D(kit, level, FMOD_VECTOR{0.0f, 0.0f, 10.0f}, [](FMOD::Channel* c) { c->set3DMinMaxDistance(1.0f, 100.0f); });
    // The level came before the first block, when the channel was unpaused.
    ASSERT_EQ(s_Rolloff.distances.size(), 1u);
    FMOD::Channel* far = Play3D(kit, level, FMOD_VECTOR{0.0f, 20.0f, 0.0f}, [](FMOD::Channel* c) { c->setMute(true); });
    // A channel that is not 3D has no distance level.
    Play(kit.Get(), level, [](FMOD::Channel* c) { c->setMute(true); });
    s_Rolloff = RolloffCalls();
    kit.Update(2);
    ASSERT_EQ(s_Rolloff.distances.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        FMOD::Channel* expected = i % 2 == 0 ? near : far;
        EXPECT_EQ(s_Rolloff.channels[i], reinterpret_cast<FMOD_CHANNEL*>(expected)) << i;
        EXPECT_FLOAT_EQ(s_Rolloff.distances[i], i % 2 == 0 ? 10.0f : 20.0f) << i;
        EXPECT_EQ(s_Rolloff.threads[i], std::this_thread::get_id()) << i;
    }
    float audibility = 0.0f;
    near->getAudibility(&audibility);
    EXPECT_FLOAT_EQ(audibility, 0.5f);
    Wave wave = kit.Finish();
    // Straight ahead: both sides at the callback's half, nothing of the kit's own.
    EXPECT_FLOAT_EQ(wave.At(100, 0), 0.4f);
    EXPECT_FLOAT_EQ(wave.At(100, 1), 0.4f);
}

TEST(FMODKitSpatial, DirectionPansAndPanLevelAndSpreadBlendItAway)
{
    struct Case
    {
        float panLevel;
        float spread;
        float left;
        float right;
    };
    // A source at +x with the listener facing +z (up +y) is on the right.
    for (const Case& test : {Case{1.0f, 0.0f, 0.0f, 1.0f}, Case{0.0f, 0.0f, 1.0f, 1.0f}, Case{1.0f, 360.0f, 1.0f, 1.0f},
                             Case{0.5f, 0.0f, 0.5f, 1.0f}, Case{1.0f, 180.0f, 0.5f, 1.0f}})
    {
        WavSystem kit("direction");
        kit.Init();
        FMOD::Sound* level = MakeSound(kit.Get(), Level(48000, 1.0f), 48000, FMOD_LOOP_NORMAL);
        Play3D(kit, level, FMOD_VECTOR{5.0f, 0.0f, 0.0f},
               [&](FMOD::Channel* channel)
               {
                   channel->set3DMinMaxDistance(10.0f, 100.0f);
                   channel->set3DPanLevel(test.panLevel);
                   channel->set3DSpread(test.spread);
               });
        kit.Update();
        Wave wave = kit.Finish();
        EXPECT_FLOAT_EQ(wave.At(10, 0), test.left) << test.panLevel << " " << test.spread;
        EXPECT_FLOAT_EQ(wave.At(10, 1), test.right) << test.panLevel << " " << test.spread;
    }
}

TEST(FMODKitSpatial, WithoutACallbackTheLevelFallsByInverseDistance)
{
    WavSystem kit("inverse_distance");
    kit.Init();
    FMOD::Sound* level = MakeSound(kit.Get(), Level(48000, 1.0f), 48000, FMOD_LOOP_NORMAL);
    Play3D(kit, level, FMOD_VECTOR{0.0f, 0.0f, 8.0f}, [](FMOD::Channel* c) { c->set3DMinMaxDistance(2.0f, 100.0f); });
    kit.Update();
    Wave wave = kit.Finish();
    EXPECT_FLOAT_EQ(wave.At(10, 0), 0.25f);
}

TEST(FMODKitSpatial, AnApproachingSourceIsShiftedByDoppler)
{
    struct Case
    {
        float dopplerScale;
        float dopplerLevel;
        double expected;
    };
    // 34 units per second towards the listener: a tenth of the speed of sound at distance factor 1.
    for (const Case& test : {Case{1.0f, 1.0f, 1000.0 * 340.0 / 306.0}, Case{2.0f, 1.0f, 1250.0}, Case{1.0f, 0.0f, 1000.0}})
    {
        WavSystem kit("doppler");
        kit.Init();
        ASSERT_EQ(kit->set3DSettings(test.dopplerScale, 1.0f, 1.0f), FMOD_OK);
        FMOD::Sound* sine = MakeSound(kit.Get(), Sine(1000.0, 48000, 48000), 48000, FMOD_LOOP_NORMAL);
        FMOD_VECTOR velocity = {0.0f, 0.0f, 34.0f};
        Play3D(kit, sine, FMOD_VECTOR{0.0f, 0.0f, -100.0f},
               [&](FMOD::Channel* channel)
               {
                   channel->set3DAttributes(nullptr, &velocity);
                   channel->set3DMinMaxDistance(1000.0f, 10000.0f);
                   channel->set3DDopplerLevel(test.dopplerLevel);
               });
        kit.Update(9);
        Wave wave = kit.Finish();
        EXPECT_NEAR(AudioAnalysis::StrongestFrequency(wave, 0, 0, 8192), test.expected, 48000.0 / 8192.0) << test.dopplerScale;
    }
}

TEST(FMODKitSpatial, TheConeLowersTheLevelOutsideItsInnerAngle)
{
    struct Case
    {
        FMOD_VECTOR facing;
        float expected;
    };
    // Inner 90°, outer 180°, outside volume 0.2; the source is 10 units ahead of the listener.
    const float between = 1.0f + (0.2f - 1.0f) * (2.0f * 60.0f - 90.0f) / 90.0f;
    for (const Case& test : {Case{{0.0f, 0.0f, -1.0f}, 1.0f}, Case{{0.0f, 0.0f, 1.0f}, 0.2f}, Case{{1.0f, 0.0f, 0.0f}, 0.2f},
                             Case{{std::sqrt(3.0f), 0.0f, -1.0f}, between}})
    {
        WavSystem kit("cone");
        kit.Init();
        FMOD::Sound* level = MakeSound(kit.Get(), Level(48000, 1.0f), 48000, FMOD_LOOP_NORMAL);
        Play3D(kit, level, FMOD_VECTOR{0.0f, 0.0f, 10.0f},
               [&](FMOD::Channel* channel)
               {
                   channel->set3DMinMaxDistance(100.0f, 1000.0f);
                   ASSERT_EQ(channel->set3DConeSettings(90.0f, 180.0f, 0.2f), FMOD_OK);
                   ASSERT_EQ(channel->set3DConeOrientation(const_cast<FMOD_VECTOR*>(&test.facing)), FMOD_OK);
               });
        kit.Update();
        Wave wave = kit.Finish();
        EXPECT_NEAR(wave.At(10, 0), test.expected, 1e-4f) << test.facing.x << " " << test.facing.z;
        EXPECT_NEAR(wave.At(10, 1), test.expected, 1e-4f) << test.facing.x << " " << test.facing.z;
    }
}
