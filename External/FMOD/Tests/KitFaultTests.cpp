// Values that are not finite are refused and leave the mix finite; units and
// groups released while the mixer is inside their callbacks; settings changed
// while the mixer thread runs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "External/FMOD/FMODKit.h"
#include "External/FMOD/Tests/KitTestSupport.h"

using AudioAnalysis::Wave;

TEST(FMODKitFaults, ValuesThatAreNotFiniteAreRefusedAndTheOldOnesKept)
{
    WavSystem kit("not_finite");
    kit.Init();
    FMOD::Sound* level = MakeSound(kit.Get(), Level(48000, 0.5f), 48000, FMOD_LOOP_NORMAL);
    FMOD::Channel* channel = Play(kit.Get(), level,
                                  [](FMOD::Channel* c)
                                  {
                                      c->setMode(kFMODMode3D);
                                      c->set3DPanLevel(0.0f);
                                  });
    FMOD::ChannelGroup* group = nullptr;
    kit->createChannelGroup("group", &group);
    kit.Master()->addGroup(group);
    FMOD::DSP* head = nullptr;
    group->getDSPHead(&head);
    FMOD::DSPConnection* link = nullptr;
    head->getOutput(0, nullptr, &link);
    FMOD_DSP_PARAMETER_DESCRIPTION parameter = {0.0f, 10.0f, 2.0f, "gain", "x", "a gain"};
    FMOD_DSP_DESCRIPTION description = {};
    description.numparameters = 1;
    description.parameters = &parameter;
    FMOD::DSP* unit = nullptr;
    ASSERT_EQ(kit->createDSP(&description, &unit), FMOD_OK);

    struct Setter
    {
        const char* name;
        std::function<FMOD_RESULT(float)> set;
        std::function<float()> get;
    };
    auto vector = [](float v) { return FMOD_VECTOR{v, 1.0f, 2.0f}; };
    const Setter setters[] = {
        {"volume", [&](float v) { return channel->setVolume(v); },
         [&]
         {
             float v;
             channel->getVolume(&v);
             return v;
         }},
        {"frequency", [&](float v) { return channel->setFrequency(v); },
         [&]
         {
             float v;
             channel->getFrequency(&v);
             return v;
         }},
        {"pan", [&](float v) { return channel->setPan(v); }, [&] { return 0.0f; }},
        {"position",
         [&](float v)
         {
             FMOD_VECTOR p = vector(v);
             return channel->set3DAttributes(&p, nullptr);
         },
         [&]
         {
             FMOD_VECTOR p;
             channel->get3DAttributes(&p, nullptr);
             return p.x;
         }},
        {"velocity",
         [&](float v)
         {
             FMOD_VECTOR p = vector(v);
             return channel->set3DAttributes(nullptr, &p);
         },
         [&]
         {
             FMOD_VECTOR p;
             channel->get3DAttributes(nullptr, &p);
             return p.x;
         }},
        {"min distance", [&](float v) { return channel->set3DMinMaxDistance(v, 100.0f); },
         [&]
         {
             float a, b;
             channel->get3DMinMaxDistance(&a, &b);
             return a;
         }},
        {"max distance", [&](float v) { return channel->set3DMinMaxDistance(1.0f, v); },
         [&]
         {
             float a, b;
             channel->get3DMinMaxDistance(&a, &b);
             return b;
         }},
        {"pan level", [&](float v) { return channel->set3DPanLevel(v); },
         [&]
         {
             float v;
             channel->get3DPanLevel(&v);
             return v;
         }},
        {"doppler level", [&](float v) { return channel->set3DDopplerLevel(v); }, [&] { return 0.0f; }},
        {"spread", [&](float v) { return channel->set3DSpread(v); }, [&] { return 0.0f; }},
        {"cone", [&](float v) { return channel->set3DConeSettings(v, 360.0f, 1.0f); }, [&] { return 0.0f; }},
        {"group volume", [&](float v) { return group->setVolume(v); },
         [&]
         {
             float v;
             group->getVolume(&v);
             return v;
         }},
        {"group pitch", [&](float v) { return group->setPitch(v); },
         [&]
         {
             float v;
             group->getPitch(&v);
             return v;
         }},
        {"audibility", [&](float v) { return group->setAudibilityFactor(v); }, [&] { return 0.0f; }},
        {"mix", [&](float v) { return link->setMix(v); },
         [&]
         {
             float v;
             link->getMix(&v);
             return v;
         }},
        {"parameter", [&](float v) { return unit->setParameter(0, v); },
         [&]
         {
             float v;
             unit->getParameter(0, &v, nullptr, 0);
             return v;
         }},
        {"listener",
         [&](float v)
         {
             FMOD_VECTOR p = vector(v);
             return kit->set3DListenerAttributes(0, &p, nullptr, nullptr, nullptr);
         },
         [&]
         {
             FMOD_VECTOR p;
             kit->get3DListenerAttributes(0, &p, nullptr, nullptr, nullptr);
             return p.x;
         }},
        {"3D settings", [&](float v) { return kit->set3DSettings(v, 1.0f, 1.0f); },
         [&]
         {
             float v;
             kit->get3DSettings(&v, nullptr, nullptr);
             return v;
         }},
    };
    for (const Setter& setter : setters)
    {
        float before = setter.get();
        for (float bad :
             {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()})
        {
            EXPECT_EQ(setter.set(bad), kFMODInvalidParameter) << setter.name << " " << bad;
            EXPECT_EQ(setter.get(), before) << setter.name;
        }
    }
    kit.Update(2);
    Wave wave = kit.Finish();
    for (float sample : wave.samples)
        ASSERT_TRUE(std::isfinite(sample));
    EXPECT_FLOAT_EQ(wave.At(100, 0), 0.5f);
}

TEST(FMODKitFaults, HugeLevelsDownTheTreeStayFinite)
{
    // Each value is finite; their products down the tree, or in the 3D levels, are not.
    for (bool muted : {false, true})
    {
        WavSystem kit("huge_levels");
        kit.Init();
        FMOD::ChannelGroup* groups[3] = {};
        FMOD::ChannelGroup* parent = kit.Master();
        for (FMOD::ChannelGroup*& group : groups)
        {
            kit->createChannelGroup("deep", &group);
            parent->addGroup(group);
            ASSERT_EQ(group->setVolume(1e30f), FMOD_OK);
            ASSERT_EQ(group->setPitch(1e30f), FMOD_OK);
            parent = group;
        }
        groups[0]->setMute(muted);
        groups[0]->setPitch(0.0f);
        ASSERT_EQ(kit->set3DSettings(1e30f, 3e38f, 1e30f), FMOD_OK);
        const FMOD_VECTOR far = {3e38f, -3e38f, 3e38f};
        const FMOD_VECTOR fast = {-3e38f, 3e38f, -3e38f};
        ASSERT_EQ(kit->set3DListenerAttributes(0, &fast, &far, nullptr, nullptr), FMOD_OK);
        FMOD::Sound* level = MakeSound(kit.Get(), Level(4800, 0.5f), 48000, FMOD_LOOP_NORMAL);
        for (bool positioned : {false, true})
            Play(kit.Get(), level,
                 [&](FMOD::Channel* channel)
                 {
                     channel->setChannelGroup(groups[2]);
                     channel->setVolume(3e38f);
                     if (positioned)
                     {
                         channel->setMode(kFMODMode3D);
                         channel->set3DAttributes(&far, &fast);
                         channel->set3DMinMaxDistance(1e30f, 3e38f);
                     }
                 });
        kit.Update(2);
        Wave wave = kit.Finish();
        for (float sample : wave.samples)
            ASSERT_TRUE(std::isfinite(sample)) << muted;
    }
}

TEST(FMODKitFaults, FloatSamplesThatAreNotFiniteNeverReachTheMix)
{
    WavSystem kit("bad_samples");
    kit.Init();
    std::vector<float> samples = Level(4800, 0.5f);
    samples[10] = std::numeric_limits<float>::quiet_NaN();
    samples[11] = std::numeric_limits<float>::infinity();
    // Copied: those samples are silence.
    FMOD::Sound* copied = MakeSound(kit.Get(), samples, 48000, FMOD_LOOP_NORMAL);
    ASSERT_NE(copied, nullptr);
    // The caller's own memory is not the kit's to change: refused.
    FMOD_CREATESOUNDEXINFO exinfo = {};
    exinfo.cbsize = sizeof(exinfo);
    exinfo.length = static_cast<unsigned>(samples.size() * sizeof(float));
    exinfo.numchannels = 1;
    exinfo.defaultfrequency = 48000;
    exinfo.format = kFMODSoundFormatFloat;
    FMOD::Sound* shared = nullptr;
    EXPECT_EQ(kit->createSound(reinterpret_cast<const char*>(samples.data()), kFMODModeFromMemory | kFMODModeRaw | kFMODModeMemoryNoCopy,
                               &exinfo, &shared),
              kFMODInvalidParameter);
    EXPECT_EQ(shared, nullptr);
    // Written through lock and unlock: checked again at unlock.
    void* first = nullptr;
    unsigned length = 0;
    ASSERT_EQ(copied->lock(400, 8, &first, nullptr, &length, nullptr), FMOD_OK);
    static_cast<float*>(first)[1] = -std::numeric_limits<float>::infinity();
    ASSERT_EQ(copied->unlock(first, nullptr, length, 0), FMOD_OK);
    Play(kit.Get(), copied, [](FMOD::Channel* channel) { channel->setPan(-1.0f); });
    kit.Update();
    Wave wave = kit.Finish();
    for (float sample : wave.samples)
        ASSERT_TRUE(std::isfinite(sample));
    EXPECT_EQ(wave.At(10, 0), 0.0f);
    EXPECT_EQ(wave.At(11, 0), 0.0f);
    EXPECT_EQ(wave.At(101, 0), 0.0f);
    EXPECT_FLOAT_EQ(wave.At(100, 0), 0.5f);
    EXPECT_FLOAT_EQ(wave.At(12, 0), 0.5f);
}

// The check looks at sixteen values a step in four lanes, then at the rest
// one by one: a value that is not finite is found in each lane and in the
// rest, and only it becomes silence.
TEST(FMODKitFaults, ASampleThatIsNotFiniteIsFoundWhereverItStands)
{
    WavSystem kit("bad_sample_places");
    kit.Init();
    const size_t count = 4805;
    for (size_t at : {size_t(0), size_t(5), size_t(10), size_t(15), size_t(4799), size_t(4802), count - 1})
    {
        std::vector<float> samples = Level(count, 0.5f);
        samples[at] = std::numeric_limits<float>::infinity();
        FMOD::Sound* sound = MakeSound(kit.Get(), samples, 48000, FMOD_LOOP_NORMAL);
        ASSERT_NE(sound, nullptr) << at;
        void* data = nullptr;
        unsigned length = 0;
        ASSERT_EQ(sound->lock(0, static_cast<unsigned>(count * sizeof(float)), &data, nullptr, &length, nullptr), FMOD_OK) << at;
        const float* read = static_cast<const float*>(data);
        EXPECT_EQ(read[at], 0.0f) << at;
        EXPECT_EQ(read[at == 0 ? 1 : at - 1], 0.5f) << at;
        EXPECT_EQ(sound->unlock(data, nullptr, length, 0), FMOD_OK) << at;
        EXPECT_EQ(sound->release(), FMOD_OK) << at;
    }
}

namespace
{
// A unit that sleeps inside its callback, telling the test when it is inside.
struct SlowUnit
{
    std::mutex lock;
    std::condition_variable changed;
    bool inside = false;
    int calls = 0;
    bool released = false;
};

FMOD_RESULT SlowRead(FMOD_DSP_STATE* state, float*, float*, unsigned, int, int)
{
    void* userdata = nullptr;
    reinterpret_cast<FMOD::DSP*>(state->instance)->getUserData(&userdata);
    SlowUnit* unit = static_cast<SlowUnit*>(userdata);
    {
        std::lock_guard<std::mutex> lock(unit->lock);
        EXPECT_FALSE(unit->released);
        unit->inside = true;
        ++unit->calls;
    }
    unit->changed.notify_all();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    {
        std::lock_guard<std::mutex> lock(unit->lock);
        unit->inside = false;
    }
    return FMOD_OK;
}

FMOD_RESULT SlowRelease(FMOD_DSP_STATE* state)
{
    void* userdata = nullptr;
    reinterpret_cast<FMOD::DSP*>(state->instance)->getUserData(&userdata);
    SlowUnit* unit = static_cast<SlowUnit*>(userdata);
    std::lock_guard<std::mutex> lock(unit->lock);
    unit->released = true;
    return FMOD_OK;
}

FMOD::System* MakeNoSoundSystem()
{
    FMOD::System* system = nullptr;
    ScopedEnvironment output("ORVIK_AUDIO_OUTPUT", "none");
    EXPECT_EQ(FMOD::CreateSystem(&system), FMOD_OK);
    EXPECT_EQ(system->setOutputType(kFMODOutputTypeNoSound), FMOD_OK);
    EXPECT_EQ(system->setDSPBufferSize(256, 2), FMOD_OK);
    EXPECT_EQ(system->init(64, 0, nullptr), FMOD_OK);
    return system;
}
} // namespace

TEST(FMODKitFaults, ReleaseWaitsForTheUnitsCallbackAndNoneRunsAfterIt)
{
    for (bool releaseGroup : {false, true})
    {
        SlowUnit slow;
        FMOD::System* system = MakeNoSoundSystem();
        FMOD::ChannelGroup* group = nullptr;
        system->createChannelGroup("slow group", &group);
        FMOD::ChannelGroup* master = nullptr;
        system->getMasterChannelGroup(&master);
        master->addGroup(group);
        FMOD_DSP_DESCRIPTION description = {};
        description.read = &SlowRead;
        description.release = &SlowRelease;
        description.userdata = &slow;
        FMOD::DSP* unit = nullptr;
        ASSERT_EQ(system->createDSP(&description, &unit), FMOD_OK);
        group->addDSP(unit, nullptr);
        {
            std::unique_lock<std::mutex> lock(slow.lock);
            ASSERT_TRUE(slow.changed.wait_for(lock, std::chrono::seconds(10), [&] { return slow.inside; }));
        }
        if (releaseGroup)
            ASSERT_EQ(group->release(), FMOD_OK);
        else
            ASSERT_EQ(unit->release(), FMOD_OK);
        int calls;
        {
            std::lock_guard<std::mutex> lock(slow.lock);
            EXPECT_FALSE(slow.inside) << releaseGroup;
            EXPECT_EQ(slow.released, !releaseGroup);
            calls = slow.calls;
        }
        // The mixer goes on without it.
        uint64_t clock = Clock(system);
        EXPECT_TRUE(WaitUntil([&] { return Clock(system) >= clock + 4 * 256; }));
        {
            std::lock_guard<std::mutex> lock(slow.lock);
            EXPECT_EQ(slow.calls, calls) << releaseGroup;
        }
        system->release();
        EXPECT_TRUE(slow.released);
    }
}

namespace
{
FMOD_RESULT ReleaseItself(FMOD_DSP_STATE* state, float*, float*, unsigned, int, int)
{
    reinterpret_cast<FMOD::DSP*>(state->instance)->release();
    return FMOD_OK;
}

FMOD_RESULT CountRelease(FMOD_DSP_STATE* state)
{
    void* userdata = nullptr;
    reinterpret_cast<FMOD::DSP*>(state->instance)->getUserData(&userdata);
    ++*static_cast<int*>(userdata);
    return FMOD_OK;
}
} // namespace

TEST(FMODKitFaults, AUnitReleasedFromItsOwnCallbackGoesAfterTheBlock)
{
    int releases = 0;
    WavSystem kit("self_release");
    kit.Init();
    FMOD_DSP_DESCRIPTION description = {};
    description.read = &ReleaseItself;
    description.release = &CountRelease;
    description.userdata = &releases;
    FMOD::DSP* unit = nullptr;
    ASSERT_EQ(kit->createDSP(&description, &unit), FMOD_OK);
    kit.Master()->addDSP(unit, nullptr);
    FMOD::Sound* level = MakeSound(kit.Get(), Level(48000, 0.5f), 48000, FMOD_LOOP_NORMAL);
    Play(kit.Get(), level);
    kit.Update(3);
    EXPECT_EQ(releases, 1);
    // The master group's channels still reach the output.
    Wave wave = kit.Finish();
    EXPECT_FLOAT_EQ(wave.At(2500, 0), 0.5f);
}

TEST(FMODKitThreads, SettingsChangeWhileTheMixerThreadRuns)
{
    FMOD::System* system = MakeNoSoundSystem();
    FMOD::ChannelGroup* group = nullptr;
    system->createChannelGroup("moving", &group);
    FMOD::ChannelGroup* master = nullptr;
    system->getMasterChannelGroup(&master);
    master->addGroup(group);
    FMOD::Sound* sine = MakeSound(system, Sine(500.0, 48000, 4800), 48000, FMOD_LOOP_NORMAL);
    FMOD::Channel* channels[4] = {};
    for (FMOD::Channel*& channel : channels)
        channel = Play(system, sine,
                       [&](FMOD::Channel* c)
                       {
                           c->setMode(kFMODMode3D);
                           c->setChannelGroup(group);
                       });
    uint64_t start = Clock(system);
    int round = 0;
    while (Clock(system) < start + 16 * 256)
    {
        float t = static_cast<float>(round++ % 100) / 100.0f;
        FMOD_VECTOR position = {t * 10.0f, 0.0f, 5.0f};
        for (FMOD::Channel* channel : channels)
        {
            channel->setVolume(t);
            channel->setPan(t * 2.0f - 1.0f);
            channel->setFrequency(24000.0f + t * 48000.0f);
            channel->set3DAttributes(&position, nullptr);
        }
        group->setVolume(1.0f - t);
        group->setPitch(0.5f + t);
        system->set3DListenerAttributes(0, &position, nullptr, nullptr, nullptr);
        FMOD::Channel* extra = nullptr;
        if (system->playSound(FMOD_CHANNEL_FREE, sine, false, &extra) == FMOD_OK)
            extra->stop();
        ASSERT_EQ(system->update(), FMOD_OK);
        std::this_thread::yield();
    }
    float wave[256];
    ASSERT_EQ(master->getWaveData(wave, 256, 0), FMOD_OK);
    for (float sample : wave)
        EXPECT_TRUE(std::isfinite(sample));
    for (FMOD::Channel* channel : channels)
    {
        bool playing = false;
        EXPECT_EQ(channel->isPlaying(&playing), FMOD_OK);
        EXPECT_TRUE(playing);
    }
    system->release();
}
