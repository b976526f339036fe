// The DSP graph: units of the caller's own on the mixer thread, bypass,
// inactive units, connection mixes, the order of added units, the shape the
// system builds, a unit played on a channel, and virtual voices.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "External/FMOD/FMODKit.h"
#include "External/FMOD/Tests/KitTestSupport.h"

using AudioAnalysis::Wave;

namespace
{
struct ReadCalls
{
    std::atomic<int> count{0};
    std::thread::id thread;
    unsigned length = 0;
    int inchannels = 0;
    int outchannels = 0;
    float firstLeft = 0.0f;
    float firstRight = 0.0f;
};

FMOD_RESULT Observe(FMOD_DSP_STATE* state, float* in, float* out, unsigned length, int inchannels, int outchannels)
{
    void* userdata = nullptr;
    reinterpret_cast<FMOD::DSP*>(state->instance)->getUserData(&userdata);
    ReadCalls* calls = static_cast<ReadCalls*>(userdata);
    if (calls->count++ == 0)
    {
        calls->thread = std::this_thread::get_id();
        calls->length = length;
        calls->inchannels = inchannels;
        calls->outchannels = outchannels;
        calls->firstLeft = in[0];
        calls->firstRight = in[1];
        // The output starts as a copy of the input.
        EXPECT_EQ(std::memcmp(in, out, length * inchannels * sizeof(float)), 0);
    }
    return FMOD_OK;
}

FMOD_RESULT Silence(FMOD_DSP_STATE*, float*, float* out, unsigned length, int, int outchannels)
{
    std::memset(out, 0, length * outchannels * sizeof(float));
    return FMOD_OK;
}

FMOD_RESULT Double(FMOD_DSP_STATE*, float* in, float* out, unsigned length, int inchannels, int)
{
    for (unsigned i = 0; i < length * inchannels; ++i)
        out[i] = in[i] * 2.0f;
    return FMOD_OK;
}

FMOD_RESULT AddATenth(FMOD_DSP_STATE*, float* in, float* out, unsigned length, int inchannels, int)
{
    for (unsigned i = 0; i < length * inchannels; ++i)
        out[i] = in[i] + 0.1f;
    return FMOD_OK;
}

// Fails without writing a sample.
FMOD_RESULT Fail(FMOD_DSP_STATE*, float*, float*, unsigned, int, int)
{
    return kFMODPluginFailure;
}

FMOD_RESULT Generate(FMOD_DSP_STATE*, float*, float* out, unsigned length, int, int outchannels)
{
    for (unsigned i = 0; i < length * outchannels; ++i)
        out[i] = 0.5f;
    return FMOD_OK;
}

FMOD::DSP* MakeUnit(FMOD::System* system, const char* name, FMOD_DSP_READ_CALLBACK read, void* userdata = nullptr, unsigned readflags = 0)
{
    FMOD_DSP_DESCRIPTION description = {};
    std::strncpy(description.name, name, sizeof(description.name) - 1);
    description.read = read;
    description.userdata = userdata;
    description.readflags = readflags;
    FMOD::DSP* unit = nullptr;
    EXPECT_EQ(system->createDSP(&description, &unit), FMOD_OK);
    return unit;
}

std::string NameOf(FMOD::DSP* unit)
{
    char name[32] = {};
    unit->getInfo(name, nullptr, nullptr, nullptr, nullptr);
    return name;
}
} // namespace

TEST(FMODKitGraph, AUnitsReadCallbackRunsOnTheMixerThreadWithInterleavedBlocks)
{
    ReadCalls calls;
    WavSystem kit("read_callback");
    kit.Init();
    FMOD::DSP* unit = MakeUnit(kit.Get(), "observer", &Observe, &calls);
    ASSERT_EQ(kit.Master()->addDSP(unit, nullptr), FMOD_OK);
    FMOD::Sound* level = MakeSound(kit.Get(), Level(4800, 0.5f), 48000, FMOD_LOOP_NORMAL);
    Play(kit.Get(), level, [](FMOD::Channel* channel) { channel->setPan(-1.0f); });
    kit.Update(2);
    EXPECT_EQ(calls.count.load(), 2);
    EXPECT_NE(calls.thread, std::this_thread::get_id());
    EXPECT_EQ(calls.length, 1024u);
    EXPECT_EQ(calls.inchannels, 2);
    EXPECT_EQ(calls.outchannels, 2);
    EXPECT_FLOAT_EQ(calls.firstLeft, 0.5f);
    EXPECT_EQ(calls.firstRight, 0.0f);
    // A callback that writes nothing passes the sound on.
    Wave wave = kit.Finish();
    EXPECT_FLOAT_EQ(wave.At(2000, 0), 0.5f);
}

TEST(FMODKitGraph, BypassPassesTheInputAndAnInactiveUnitStopsWhatFeedsIt)
{
    ReadCalls below;
    WavSystem kit("bypass_active");
    kit.Init();
    FMOD::ChannelGroup* group = nullptr;
    kit->createChannelGroup("fed", &group);
    kit.Master()->addGroup(group);
    FMOD::DSP* observer = MakeUnit(kit.Get(), "below", &Observe, &below);
    group->addDSP(observer, nullptr);
    FMOD::DSP* silence = MakeUnit(kit.Get(), "silence", &Silence);
    kit.Master()->addDSP(silence, nullptr);
    FMOD::Sound* level = MakeSound(kit.Get(), Level(4800, 0.5f), 48000, FMOD_LOOP_NORMAL);
    Play(kit.Get(), level, [&](FMOD::Channel* channel) { channel->setChannelGroup(group); });
    kit.Update();
    silence->setBypass(true);
    kit.Update();
    FMOD::DSP* head = nullptr;
    group->getDSPHead(&head);
    head->setActive(false);
    int calls = below.count.load();
    kit.Update();
    EXPECT_EQ(below.count.load(), calls);
    bool active = true;
    head->getActive(&active);
    EXPECT_FALSE(active);
    Wave wave = kit.Finish();
    EXPECT_EQ(AudioAnalysis::Peak(wave, 0, 0, 1024), 0.0f);
    EXPECT_FLOAT_EQ(wave.At(1500, 0), 0.5f);
    EXPECT_EQ(AudioAnalysis::Peak(wave, 0, 2048, 3072), 0.0f);
}

TEST(FMODKitGraph, ConnectionMixScalesAndAddedUnitsProcessInTheOrderAdded)
{
    WavSystem kit("mix_order");
    kit.Init();
    FMOD::ChannelGroup* master = kit.Master();
    master->addDSP(MakeUnit(kit.Get(), "double", &Double), nullptr);
    master->addDSP(MakeUnit(kit.Get(), "tenth", &AddATenth), nullptr);
    FMOD::Sound* level = MakeSound(kit.Get(), Level(4800, 0.25f), 48000, FMOD_LOOP_NORMAL);
    Play(kit.Get(), level);
    kit.Update();
    FMOD::DSP* head = nullptr;
    master->getDSPHead(&head);
    FMOD::DSPConnection* toOutput = nullptr;
    ASSERT_EQ(head->getOutput(0, nullptr, &toOutput), FMOD_OK);
    ASSERT_EQ(toOutput->setMix(0.25f), FMOD_OK);
    float mix = 0.0f;
    toOutput->getMix(&mix);
    EXPECT_FLOAT_EQ(mix, 0.25f);
    kit.Update();
    Wave wave = kit.Finish();
    // Doubled first, then a tenth added: 0.25 * 2 + 0.1.
    EXPECT_FLOAT_EQ(wave.At(500, 0), 0.6f);
    EXPECT_FLOAT_EQ(wave.At(1500, 0), 0.15f);
}

// Units that write their whole output get no copy of their input in it; a
// unit after them that writes nothing still gets one and passes the sound on.
// One that fails passes on what it was given, not what its buffer held.
TEST(FMODKitGraph, UnitsThatWriteTheirWholeOutputReadTheResultBeforeThemWhereItLies)
{
    WavSystem kit("whole_output");
    kit.Init();
    FMOD::ChannelGroup* master = kit.Master();
    for (FMOD_DSP_READ_CALLBACK read : {&Double, &AddATenth, &Double, &AddATenth, &Fail})
        master->addDSP(MakeUnit(kit.Get(), "whole", read, nullptr, kFMODDSPReadWritesWholeOutput), nullptr);
    ReadCalls calls;
    master->addDSP(MakeUnit(kit.Get(), "observer", &Observe, &calls), nullptr);
    Play(kit.Get(), MakeSound(kit.Get(), Level(4800, 0.25f), 48000, FMOD_LOOP_NORMAL));
    kit.Update(3);
    const float chain = (0.25f * 2.0f + 0.1f) * 2.0f + 0.1f;
    EXPECT_FLOAT_EQ(calls.firstLeft, chain);
    EXPECT_FLOAT_EQ(calls.firstRight, chain);
    Wave wave = kit.Finish();
    for (size_t frame : {size_t(0), size_t(700), size_t(2500)})
        EXPECT_FLOAT_EQ(wave.At(frame, 1), chain) << "frame " << frame;
}

// Along a chain a unit writes where the unit two before it wrote, unless that
// result is still read: by a second unit it feeds, or as a group's wave.
TEST(FMODKitGraph, AChainsResultsHoldWhileTheyAreStillRead)
{
    WavSystem kit("chain_results");
    kit.Init();
    FMOD::ChannelGroup* child = nullptr;
    ASSERT_EQ(kit->createChannelGroup("child", &child), FMOD_OK);
    ASSERT_EQ(kit.Master()->addGroup(child), FMOD_OK);
    child->addDSP(MakeUnit(kit.Get(), "double", &Double), nullptr);
    child->addDSP(MakeUnit(kit.Get(), "tenth", &AddATenth), nullptr);
    FMOD::DSP* first = MakeUnit(kit.Get(), "double", &Double);
    kit.Master()->addDSP(first, nullptr);
    kit.Master()->addDSP(MakeUnit(kit.Get(), "tenth", &AddATenth), nullptr);
    kit.Master()->addDSP(MakeUnit(kit.Get(), "double", &Double), nullptr);
    kit.Master()->addDSP(MakeUnit(kit.Get(), "tenth", &AddATenth), nullptr);
    // The first of the master's chain also feeds a unit of its own into the master's head.
    FMOD::DSP* branch = MakeUnit(kit.Get(), "branch", &Double);
    ASSERT_EQ(branch->addInput(first, nullptr), FMOD_OK);
    FMOD::DSP* head = nullptr;
    kit.Master()->getDSPHead(&head);
    ASSERT_EQ(head->addInput(branch, nullptr), FMOD_OK);
    float childWave[256];
    ASSERT_EQ(child->getWaveData(childWave, 256, 0), FMOD_OK);
    FMOD::Sound* level = MakeSound(kit.Get(), Level(4800, 0.25f), 48000, FMOD_LOOP_NORMAL);
    Play(kit.Get(), level, [&](FMOD::Channel* channel) { channel->setChannelGroup(child); });
    kit.Update(2);
    ASSERT_EQ(child->getWaveData(childWave, 256, 0), FMOD_OK);
    const float fromChild = 0.25f * 2.0f + 0.1f;
    EXPECT_FLOAT_EQ(childWave[255], fromChild);
    const float chain = (fromChild * 2.0f + 0.1f) * 2.0f + 0.1f;
    Wave wave = kit.Finish();
    EXPECT_FLOAT_EQ(wave.At(1500, 0), chain + fromChild * 2.0f * 2.0f);
}

// Timing each callback costs two clock reads a unit, and the mix and the
// update two each: only a caller who asks for a figure starts it.
TEST(FMODKitGraph, CPUUsageIsMeasuredOnceAskedFor)
{
    WavSystem kit("unit_cpu");
    kit.Init();
    FMOD::DSP* unit = MakeUnit(kit.Get(), "double", &Double);
    kit.Master()->addDSP(unit, nullptr);
    Play(kit.Get(), MakeSound(kit.Get(), Level(4800, 0.25f), 48000, FMOD_LOOP_NORMAL));
    kit.Update(2);
    float usage = -1.0f;
    ASSERT_EQ(unit->getCPUUsage(&usage), FMOD_OK);
    EXPECT_EQ(usage, 0.0f);
    kit.Update(2);
    ASSERT_EQ(unit->getCPUUsage(&usage), FMOD_OK);
    EXPECT_GT(usage, 0.0f);

    float mixing = -1.0f, updating = -1.0f;
    ASSERT_EQ(kit.Get()->getCPUUsage(&mixing, nullptr, &updating, nullptr), FMOD_OK);
    EXPECT_EQ(mixing, 0.0f);
    EXPECT_EQ(updating, 0.0f);
    kit.Update(2);
    ASSERT_EQ(kit.Get()->getCPUUsage(&mixing, nullptr, &updating, nullptr), FMOD_OK);
    EXPECT_GT(mixing, 0.0f);
    EXPECT_GT(updating, 0.0f);
}

namespace
{
// Three groups of one sine each, the second's head at a mix of a half into
// the master's head, rendered in blocks of the given length for 2997 frames.
std::vector<float> RenderGroupsInBlocksOf(unsigned block)
{
    WavSystem kit(("group_sum_" + std::to_string(block)).c_str());
    EXPECT_EQ(kit->setDSPBufferSize(block, 4), FMOD_OK);
    kit.Init();
    const float pans[] = {-0.5f, 0.25f, 1.0f};
    for (int g = 0; g < 3; ++g)
    {
        FMOD::ChannelGroup* group = nullptr;
        EXPECT_EQ(kit->createChannelGroup("summed", &group), FMOD_OK);
        EXPECT_EQ(kit.Master()->addGroup(group), FMOD_OK);
        if (g == 1)
        {
            FMOD::DSP* head = nullptr;
            group->getDSPHead(&head);
            FMOD::DSPConnection* toMaster = nullptr;
            EXPECT_EQ(head->getOutput(0, nullptr, &toMaster), FMOD_OK);
            EXPECT_EQ(toMaster->setMix(0.5f), FMOD_OK);
        }
        FMOD::Sound* sine = MakeSound(kit.Get(), Sine(300.0 + 170.0 * g, 48000, 4800, 0.3f), 48000, FMOD_LOOP_NORMAL);
        Play(kit.Get(), sine,
             [&](FMOD::Channel* channel)
             {
                 channel->setChannelGroup(group);
                 channel->setPan(pans[g]);
             });
    }
    kit.Update(static_cast<int>((2997 + block - 1) / block));
    Wave wave = kit.Finish();
    EXPECT_GE(wave.Frames(), 2997u);
    wave.samples.resize(std::min<size_t>(wave.samples.size(), 2997 * 2));
    return wave.samples;
}
} // namespace

// The master's head sums its groups in pieces of the block; a block that
// ends inside a piece, or inside a group of four samples, sums the same.
TEST(FMODKitGraph, GroupsSumToTheSameSamplesWhateverTheBlockLength)
{
    const std::vector<float> whole = RenderGroupsInBlocksOf(1024);
    ASSERT_EQ(whole.size(), 2997u * 2);
    EXPECT_GT(AudioAnalysis::Peak(Wave{48000, 2, whole}, 0, 0, 2997), 0.2f);
    for (unsigned block : {1000u, 333u})
        EXPECT_EQ(RenderGroupsInBlocksOf(block), whole) << block;
}

TEST(FMODKitGraph, TheShapeWalksFromTheMasterHeadAndRewires)
{
    WavSystem kit("shape");
    kit.Init();
    FMOD::ChannelGroup* master = kit.Master();
    FMOD::ChannelGroup* fx = nullptr;
    kit->createChannelGroup("fx", &fx);
    FMOD::DSP* masterUnit = MakeUnit(kit.Get(), "MasterDSP", nullptr);
    master->addDSP(masterUnit, nullptr);
    master->addGroup(fx);

    FMOD::DSP* head = nullptr;
    ASSERT_EQ(master->getDSPHead(&head), FMOD_OK);
    FMOD::DSP* parent = nullptr;
    ASSERT_EQ(head->getOutput(0, &parent, nullptr), FMOD_OK);
    int inputs = 0;
    parent->getNumInputs(&inputs);
    ASSERT_EQ(inputs, 2);
    FMOD::DSP* first = nullptr;
    FMOD::DSP* reverb = nullptr;
    parent->getInput(0, &first, nullptr);
    parent->getInput(1, &reverb, nullptr);
    EXPECT_EQ(first, head);
    EXPECT_EQ(NameOf(reverb), "SFX Reverb");
    // Below the head: the unit added, and below it the child group's head.
    FMOD::DSP* target = nullptr;
    head->getInput(0, &target, nullptr);
    EXPECT_EQ(target, masterUnit);
    target->getInput(0, &target, nullptr);
    FMOD::DSP* fxHead = nullptr;
    fx->getDSPHead(&fxHead);
    EXPECT_EQ(target, fxHead);
    // The reverb moves below the head: out of the output unit, into that unit.
    ASSERT_EQ(reverb->disconnectAll(false, true), FMOD_OK);
    ASSERT_EQ(target->addInput(reverb, nullptr), FMOD_OK);
    parent->getNumInputs(&inputs);
    EXPECT_EQ(inputs, 1);
    FMOD::DSP* above = nullptr;
    reverb->getOutput(0, &above, nullptr);
    EXPECT_EQ(above, fxHead);
    // A cycle is refused.
    EXPECT_EQ(reverb->addInput(head, nullptr), kFMODInvalidParameter);
    EXPECT_EQ(head->getInput(5, &target, nullptr), kFMODInvalidParameter);
    EXPECT_EQ(target, nullptr);
    // The name is cut to the caller's length and always terminated.
    char shortName[4] = {'x', 'x', 'x', 'x'};
    reverb->getInfo(shortName, nullptr, nullptr, nullptr, nullptr);
    EXPECT_STREQ(shortName, "SFX");
    char one[1] = {'x'};
    reverb->getInfo(one, 1, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(one[0], '\0');
    kit.Update();
}

TEST(FMODKitGraph, PlayDSPPlaysAGeneratingUnit)
{
    WavSystem kit("play_dsp");
    kit.Init();
    FMOD::DSP* unit = MakeUnit(kit.Get(), "generator", &Generate);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(kit->playDSP(FMOD_CHANNEL_FREE, unit, true, &channel), FMOD_OK);
    channel->setVolume(0.5f);
    kit.Update();
    channel->setPaused(false);
    kit.Update();
    FMOD::Sound* sound = reinterpret_cast<FMOD::Sound*>(1);
    channel->getCurrentSound(&sound);
    EXPECT_EQ(sound, nullptr);
    Wave wave = kit.Finish();
    EXPECT_EQ(AudioAnalysis::Peak(wave, 0, 0, 1024), 0.0f);
    EXPECT_FLOAT_EQ(wave.At(1024, 0), 0.25f);
    EXPECT_FLOAT_EQ(wave.At(2047, 1), 0.25f);
}

TEST(FMODKitVoices, TheMostImportantChannelsAreRealAndTheOthersVirtual)
{
    WavSystem kit("voices");
    ASSERT_EQ(kit->setSoftwareChannels(2), FMOD_OK);
    kit.Init(4);
    // Each channel adds a level of its own, so the output tells which are mixed.
    const float levels[4] = {0.001f, 0.01f, 0.1f, 0.5f};
    const int priorities[4] = {3, 0, 2, 1};
    FMOD::Channel* channels[4] = {};
    for (int i = 0; i < 4; ++i)
    {
        FMOD::Sound* level = MakeSound(kit.Get(), Level(48000, levels[i]), 48000);
        channels[i] = Play(kit.Get(), level, [&](FMOD::Channel* channel) { channel->setPriority(priorities[i]); });
    }
    FMOD::Sound* extra = MakeSound(kit.Get(), Level(100, 1.0f), 48000);
    FMOD::Channel* fifth = nullptr;
    EXPECT_EQ(kit->playSound(FMOD_CHANNEL_FREE, extra, true, &fifth), kFMODNoFreeChannel);
    EXPECT_EQ(fifth, nullptr);
    kit.Update();
    for (int i = 0; i < 4; ++i)
    {
        bool isVirtual = false;
        channels[i]->isVirtual(&isVirtual);
        EXPECT_EQ(isVirtual, priorities[i] >= 2) << i;
        // A virtual channel goes on as if it played.
        unsigned position = 0;
        channels[i]->getPosition(&position, FMOD_TIMEUNIT_PCM);
        EXPECT_EQ(position, 1024u) << i;
    }
    // A channel that ended frees its place with the update after it.
    channels[0]->stop();
    kit.Update();
    EXPECT_EQ(kit->playSound(FMOD_CHANNEL_FREE, extra, true, &fifth), FMOD_OK);
    Wave wave = kit.Finish();
    EXPECT_FLOAT_EQ(wave.At(100, 0), 0.51f);
}

TEST(FMODKitGraph, TheRoomLevelScalesTheSendToTheGlobalReverb)
{
    struct Case
    {
        int room;       // millibels
        bool bypassed;  // the reverb unit passes its sends on
        float expected; // the output, the direct path muted
    };
    // A level of 0.5; -602 mB is about half, +10 dB is the most a send gets.
    for (const Case& test : {Case{0, true, 0.5f}, Case{-602, true, 0.25f}, Case{-10000, true, 0.0f}, Case{5000, true, 0.5f * 3.1622777f},
                             Case{0, false, 0.0f}})
    {
        WavSystem kit("reverb_send");
        kit.Init();
        FMOD::DSP* head = nullptr;
        kit.Master()->getDSPHead(&head);
        FMOD::DSP* output = nullptr;
        FMOD::DSPConnection* direct = nullptr;
        head->getOutput(0, &output, &direct);
        ASSERT_EQ(direct->setMix(0.0f), FMOD_OK);
        FMOD::DSP* reverb = nullptr;
        output->getInput(1, &reverb, nullptr);
        ASSERT_EQ(NameOf(reverb), "SFX Reverb");
        reverb->setBypass(test.bypassed);
        FMOD::Sound* level = MakeSound(kit.Get(), Level(4800, 0.5f), 48000, FMOD_LOOP_NORMAL);
        FMOD::Channel* channel = Play(kit.Get(), level,
                                      [&](FMOD::Channel* c)
                                      {
                                          FMOD_REVERB_CHANNELPROPERTIES properties = {0, test.room, 0, nullptr};
                                          ASSERT_EQ(c->setReverbProperties(&properties), FMOD_OK);
                                      });
        FMOD_REVERB_CHANNELPROPERTIES back = {};
        ASSERT_EQ(channel->getReverbProperties(&back), FMOD_OK);
        EXPECT_EQ(back.Room, test.room);
        kit.Update();
        Wave wave = kit.Finish();
        EXPECT_NEAR(wave.At(500, 0), test.expected, 0.002f) << test.room << " " << test.bypassed;
        EXPECT_NEAR(wave.At(500, 1), test.expected, 0.002f) << test.room << " " << test.bypassed;
    }
}

namespace
{
struct ParameterCalls
{
    int created = 0;
    int resets = 0;
    std::vector<std::pair<int, float>> set;
};

FMOD_RESULT CountCreate(FMOD_DSP_STATE* state)
{
    void* userdata = nullptr;
    reinterpret_cast<FMOD::DSP*>(state->instance)->getUserData(&userdata);
    ++static_cast<ParameterCalls*>(userdata)->created;
    return FMOD_OK;
}

FMOD_RESULT CountReset(FMOD_DSP_STATE* state)
{
    void* userdata = nullptr;
    reinterpret_cast<FMOD::DSP*>(state->instance)->getUserData(&userdata);
    ++static_cast<ParameterCalls*>(userdata)->resets;
    return FMOD_OK;
}

FMOD_RESULT RecordParameter(FMOD_DSP_STATE* state, int index, float value)
{
    void* userdata = nullptr;
    reinterpret_cast<FMOD::DSP*>(state->instance)->getUserData(&userdata);
    static_cast<ParameterCalls*>(userdata)->set.emplace_back(index, value);
    return FMOD_OK;
}

FMOD_RESULT Refuse(FMOD_DSP_STATE*)
{
    return kFMODInvalidParameter;
}
} // namespace

TEST(FMODKitGraph, AUnitsParametersAreDescribedHeldInRangeAndReachItsCallbacks)
{
    ParameterCalls calls;
    WavSystem kit("parameters");
    kit.Init();
    FMOD_DSP_PARAMETER_DESCRIPTION parameters[2] = {{-10.0f, 10.0f, 2.0f, "gain", "dB", "how loud"},
                                                    {0.0f, 1.0f, 0.5f, "wet", "", nullptr}};
    FMOD_DSP_DESCRIPTION description = {};
    std::strncpy(description.name, "described", sizeof(description.name) - 1);
    description.create = &CountCreate;
    description.reset = &CountReset;
    description.setparameter = &RecordParameter;
    description.numparameters = 2;
    description.parameters = parameters;
    description.userdata = &calls;
    FMOD::DSP* unit = nullptr;
    ASSERT_EQ(kit->createDSP(&description, &unit), FMOD_OK);
    // The kit keeps its own copy of the descriptions.
    std::strncpy(parameters[0].name, "changed", sizeof(parameters[0].name));
    EXPECT_EQ(calls.created, 1);

    int count = 0;
    unit->getNumParameters(&count);
    EXPECT_EQ(count, 2);
    char name[kFMODParameterNameLength] = {};
    char label[kFMODParameterNameLength] = {};
    char text[5] = {};
    float minimum = 0.0f, maximum = 0.0f;
    ASSERT_EQ(unit->getParameterInfo(0, name, label, text, sizeof(text), &minimum, &maximum), FMOD_OK);
    EXPECT_STREQ(name, "gain");
    EXPECT_STREQ(label, "dB");
    EXPECT_STREQ(text, "how ");
    EXPECT_EQ(minimum, -10.0f);
    EXPECT_EQ(maximum, 10.0f);
    ASSERT_EQ(unit->getParameterInfo(1, name, label, text, sizeof(text), nullptr, nullptr), FMOD_OK);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(unit->getParameterInfo(2, name, nullptr, nullptr, 0, nullptr, nullptr), kFMODInvalidParameter);

    float value = 0.0f;
    unit->getParameter(0, &value, nullptr, 0);
    EXPECT_EQ(value, 2.0f);
    EXPECT_EQ(unit->setParameter(0, 25.0f), FMOD_OK);
    EXPECT_EQ(unit->setParameter(1, 0.25f), FMOD_OK);
    EXPECT_EQ(unit->setParameter(2, 0.0f), kFMODInvalidParameter);
    EXPECT_EQ(unit->setParameter(-1, 0.0f), kFMODInvalidParameter);
    unit->getParameter(0, &value, nullptr, 0);
    EXPECT_EQ(value, 10.0f);
    ASSERT_EQ(calls.set.size(), 2u);
    EXPECT_EQ(calls.set[0], std::make_pair(0, 10.0f));
    EXPECT_EQ(calls.set[1], std::make_pair(1, 0.25f));
    EXPECT_EQ(unit->reset(), FMOD_OK);
    EXPECT_EQ(calls.resets, 1);

    FMOD::System* owner = nullptr;
    unit->getSystemObject(&owner);
    EXPECT_EQ(owner, kit.Get());
    int reported = 0;
    char infoName[32] = {};
    unit->getInfo(infoName, nullptr, nullptr, &reported, nullptr);
    EXPECT_STREQ(infoName, "described");
    EXPECT_EQ(reported, 2);

    // A create callback that fails leaves no unit, and so does a type the kit has no built-in unit of.
    description.create = &Refuse;
    FMOD::DSP* refused = reinterpret_cast<FMOD::DSP*>(1);
    EXPECT_EQ(kit->createDSP(&description, &refused), kFMODInvalidParameter);
    EXPECT_EQ(refused, nullptr);
    description.create = nullptr;
    parameters[1].min = 2.0f;
    EXPECT_EQ(kit->createDSP(&description, &refused), kFMODInvalidParameter);
    for (int type : {0, 1, 4, 20})
    {
        FMOD::DSP* builtIn = reinterpret_cast<FMOD::DSP*>(1);
        EXPECT_EQ(kit->createDSPByType(type, &builtIn), kFMODInvalidParameter) << type;
        EXPECT_EQ(builtIn, nullptr);
    }
}

TEST(FMODKitVoices, AmongEqualPrioritiesTheMostAudibleAreReal)
{
    WavSystem kit("voices_audibility");
    ASSERT_EQ(kit->setSoftwareChannels(2), FMOD_OK);
    kit.Init();
    FMOD::ChannelGroup* faint = nullptr;
    kit->createChannelGroup("faint", &faint);
    kit.Master()->addGroup(faint);
    // The audibility factor only ranks: the loudest channel sits in a group that counts it at a tenth.
    ASSERT_EQ(faint->setAudibilityFactor(0.1f), FMOD_OK);
    struct Voice
    {
        float volume;
        bool inFaintGroup;
        bool virtualExpected;
    };
    const Voice voices[] = {{1.0f, true, true}, {0.5f, false, false}, {0.3f, false, false}, {0.05f, false, true}};
    FMOD::Sound* level = MakeSound(kit.Get(), Level(48000, 1.0f), 48000, FMOD_LOOP_NORMAL);
    std::vector<FMOD::Channel*> channels;
    for (const Voice& voice : voices)
        channels.push_back(Play(kit.Get(), level,
                                [&](FMOD::Channel* channel)
                                {
                                    channel->setVolume(voice.volume);
                                    if (voice.inFaintGroup)
                                        channel->setChannelGroup(faint);
                                }));
    kit.Update();
    for (size_t i = 0; i < channels.size(); ++i)
    {
        bool isVirtual = false;
        channels[i]->isVirtual(&isVirtual);
        EXPECT_EQ(isVirtual, voices[i].virtualExpected) << i;
    }
    Wave wave = kit.Finish();
    EXPECT_FLOAT_EQ(wave.At(100, 0), 0.8f);
}
