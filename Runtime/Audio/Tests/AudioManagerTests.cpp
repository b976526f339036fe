// The audio manager: its stored settings and their clamps, the kit's start-up
// with them (output, speaker mode, rate, buffer, voices, the profiler), the
// channel groups and the master DSP it builds, its failure reports, the kit's
// file and memory hooks, reconfiguration and device changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <unistd.h>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "External/FMOD/FMODKitTestHooks.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Audio/AudioMasterDSP.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/File/File.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/AssetBundleFileSystem.h"
#include "Testing/ArchiveTestWriter.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// The buffer starts zeroed, so a call that fails yields an empty name. Group names have to fit
// into 64 bytes with their terminator.
std::string GroupName(FMOD::ChannelGroup* group)
{
    char name[64] = {};
    group->getName(name, sizeof(name));
    return name;
}

// getInfo is given no buffer size; the 32 bytes are the room the kit may fill with a unit's name.
// The other details are not asked for.
std::string UnitName(FMOD::DSP* unit)
{
    char name[32] = {};
    unit->getInfo(name, nullptr, nullptr, nullptr, nullptr);
    return name;
}

// Lists the direct children only, in the kit's order, so comparing with a list checks the order of
// the groups as well as their names.
std::vector<std::string> ChildNames(FMOD::ChannelGroup* group)
{
    std::vector<std::string> names;
    int count = 0;
    group->getNumGroups(&count);
    for (int i = 0; i < count; ++i)
    {
        FMOD::ChannelGroup* child = nullptr;
        group->getGroup(i, &child);
        names.push_back(GroupName(child));
    }
    return names;
}

// Gives null when the kit has no child at that index. Nested calls pass the result straight on, so
// the outer group must exist.
FMOD::ChannelGroup* Child(FMOD::ChannelGroup* group, int index)
{
    FMOD::ChannelGroup* child = nullptr;
    group->getGroup(index, &child);
    return child;
}

// A 16-bit mono PCM WAV file of `frames` frames at 48 kHz, every sample `value`.
std::vector<uint8_t> WavBytes(uint32_t frames, int16_t value)
{
    std::vector<uint8_t> bytes;
    // Writes the lowest byte first whatever the host's byte order, as RIFF files require: 48000
    // (0xBB80) becomes 80 BB 00 00.
    auto u32 = [&](uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v)
    {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    };
    // Copies exactly four characters without the terminator, which is why the "fmt " tag carries a
    // trailing space.
    auto text = [&](const char* t) { bytes.insert(bytes.end(), t, t + 4); };
    text("RIFF");
    // The RIFF size leaves out the first eight bytes of the file: 44 header bytes - 8 = 36, plus
    // two bytes a frame. For 4800 frames that is 9636.
    u32(36 + frames * 2);
    text("WAVE");
    text("fmt ");
    u32(16);
    // Format tag 1 is plain PCM; the 1 after it is the channel count.
    u16(1);
    u16(1);
    u32(48000);
    // Bytes per second: 48,000 frames of one 2-byte sample. It has to agree with the block size of
    // 2 and the 16 bits that follow.
    u32(96000);
    u16(2);
    u16(16);
    text("data");
    u32(frames * 2);
    for (uint32_t i = 0; i < frames; ++i)
        u16(static_cast<uint16_t>(value));
    return bytes;
}

// The string is built from the iterator range and so keeps its zero bytes; building it from a C
// string would cut the file at the first one.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    return WriteFileContent(path, std::string(bytes.begin(), bytes.end()));
}

class AudioManagerTest : public ::testing::Test
{
protected:
    // Several tests produce an AudioManager directly by its class ID, without a TestAudioManager,
    // so the classes must be registered before any test body runs.
    void SetUp() override { RegisterAudioTestClassesOnce(); }
};

// ---- start-up with the project's settings

struct StartUpCase
{
    const char* name;
    // Changes the stored settings before the kit starts; left empty, the defaults stay.
    std::function<void(AudioManager&)> settings;
    std::vector<std::string> arguments;
    // The mode the kit really runs in. It differs from the reported one when the project asks for
    // more than the driver offers.
    int kitSpeakerMode;
    // What GetConfiguration answers: the mode asked for, even where the kit runs in another one.
    int reportedSpeakerMode;
    int sampleRate;
    unsigned int bufferLength;
    // Set only for a mode the kit itself refuses. A mode merely above the driver's is lowered
    // without a warning.
    bool fallbackWarning;
};

TEST_F(AudioManagerTest, StartUpAppliesTheProjectSettingsToTheKit)
{
    // The kit's speaker mode is 2 in every row, while the reported mode stays at the requested 5
    // or 7. A refused rate of 4000 ends up as 48,000, and a buffer of 800 is taken as it is,
    // without rounding to a power of two.
    const StartUpCase cases[] = {
        {"defaults", {}, {}, 2, 2, 48000, 1024, false},
        {"speaker mode above the driver's", [](AudioManager& m) { m.m_DefaultSpeakerMode = 5; }, {}, 2, 5, 48000, 1024, false},
        {"speaker mode the kit refuses", [](AudioManager& m) { m.m_DefaultSpeakerMode = 7; }, {}, 2, 7, 48000, 1024, true},
        {"rate the kit refuses", [](AudioManager& m) { m.m_SampleRate = 4000; }, {}, 2, 2, 48000, 1024, false},
        {"rate 96,000", [](AudioManager& m) { m.m_SampleRate = 96000; }, {}, 2, 2, 96000, 1024, false},
        {"buffer of 800", [](AudioManager& m) { m.m_DSPBufferSize = 800; }, {}, 2, 2, 48000, 800, false},
        {"profiler asked for", {}, {"-fmodprofiler"}, 2, 2, 48000, 1024, false},
    };
    for (const StartUpCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The arguments and the log capture must be in place before the manager is built, because
        // the start-up reads the first and writes to the second.
        ScopedArguments arguments(c.arguments);
        LogCapture log;
        TestAudioManager audio(c.settings);
        FMOD::System* system = audio.system();
        ASSERT_NE(nullptr, system);
        ASSERT_NE(nullptr, audio.manager().GetSoundManager());

        int speakerMode = 0;
        system->getSpeakerMode(&speakerMode);
        EXPECT_EQ(c.kitSpeakerMode, speakerMode);
        int rate = 0;
        system->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(c.sampleRate, rate);
        unsigned int length = 0;
        system->getDSPBufferSize(&length, nullptr);
        EXPECT_EQ(c.bufferLength, length);

        const AudioConfigurationScripting config = audio.manager().GetConfiguration();
        EXPECT_EQ(c.reportedSpeakerMode, config.speakerMode);
        EXPECT_EQ(c.sampleRate, config.sampleRate);
        EXPECT_EQ(static_cast<int>(c.bufferLength), config.dspBufferSize);
        // No row touches the voice counts, so these are the defaults in each case.
        EXPECT_EQ(32, config.numRealVoices);
        EXPECT_EQ(512, config.numVirtualVoices);
        // The kit has no network profiler: the retry starts without it.
        EXPECT_FALSE(audio.manager().IsProfilerEnabled());
        EXPECT_EQ(c.fallbackWarning ? 1 : 0,
                  log.Count("FMOD could not set speaker mode to the one specified in the project settings. Falling back to stereo.",
                            LogType_Warning));
        // The streamed part is evaluated only when the expectation fails, that is, when there is
        // at least one error to index.
        EXPECT_TRUE(log.Errors().empty()) << log.Errors()[0];

        // The mix runs: one block per update.
        const uint64_t before = KitClock(system);
        // With the default settings the clock moves by 1024 samples, with the buffer of 800 by
        // 800.
        audio.manager().Update();
        EXPECT_EQ(before + length, KitClock(system));
    }
}

TEST_F(AudioManagerTest, WithoutADriverTheNoSoundOutputRunsTheClock)
{
    TestAudioManager audio({}, "none");
    FMOD::System* system = audio.system();
    ASSERT_NE(nullptr, system);
    int output = -1;
    system->getOutputType(&output);
    EXPECT_EQ(kFMODOutputTypeNoSound, output);
    const uint64_t start = KitClock(system);
    // The no-sound output mixes in real time on its own thread.
    bool advanced = false;
    // Polls instead of expecting a step per update, because the clock here does not depend on
    // Update. The wait ends at the first advance; 5000 rounds of at least 1 ms bound it at roughly
    // five seconds on a clock that stands still.
    for (int i = 0; i < 5000 && !advanced; ++i)
    {
        audio.manager().Update();
        advanced = KitClock(system) > start;
        if (!advanced)
            usleep(1000);
    }
    EXPECT_TRUE(advanced);
}

TEST_F(AudioManagerTest, TheDebugLevelComesFromTheCommandLine)
{
    {
        // The inner scope ends this manager and its arguments before the second start, which must
        // not inherit level 3.
        ScopedArguments arguments({"-fmoddebuglevel", "3"});
        TestAudioManager audio;
        unsigned int level = 0;
        FMOD::GetDebugLevel(&level);
        EXPECT_EQ(3u, level);
    }
    ScopedArguments none({});
    TestAudioManager audio;
    // Starts at a value other than the expected 0, so a call that wrote nothing would be noticed.
    unsigned int level = 7;
    FMOD::GetDebugLevel(&level);
    EXPECT_EQ(0u, level);
}

// ---- the channel groups, the master DSP and the reverb's place

TEST_F(AudioManagerTest, TheGroupsTheMasterDSPAndTheReverbStandWhereTheyBelong)
{
    TestAudioManager audio(
        [](AudioManager& m)
        {
            m.m_Volume = 0.25f;
            m.m_DopplerFactor = 2.0f;
            m.m_RolloffScale = 3.0f;
        });
    AudioManager& manager = audio.manager();
    FMOD::ChannelGroup* master = nullptr;
    audio.system()->getMasterChannelGroup(&master);
    // An ASSERT, since the tree below is walked from this pointer.
    ASSERT_EQ(master, manager.GetChannelGroup_FMODMaster());

    EXPECT_EQ(std::vector<std::string>({"FX_IgnoreVol", "NoFX_IgnoreVol"}), ChildNames(master));
    EXPECT_EQ(manager.GetChannelGroup_FX_IgnoreVolume(), Child(master, 0));
    EXPECT_EQ(manager.GetChannelGroup_NoFX_IgnoreVolume(), Child(master, 1));
    // Each group that follows the volume sits inside the one that ignores it: master,
    // FX_IgnoreVol, FX_UseVol, and the same for the NoFX pair. Setting the volume on the inner
    // groups therefore leaves sounds in the outer ones untouched.
    EXPECT_EQ(std::vector<std::string>({"FX_UseVol"}), ChildNames(Child(master, 0)));
    EXPECT_EQ(std::vector<std::string>({"NoFX_UseVol"}), ChildNames(Child(master, 1)));
    EXPECT_EQ(manager.GetChannelGroup_FX_UseVolume(), Child(Child(master, 0), 0));
    EXPECT_EQ(manager.GetChannelGroup_NoFX_UseVolume(), Child(Child(master, 1), 0));

    // Walks the signal path backwards from the output: the head's first input is the master DSP,
    // and that unit's first input is the one that collects the mix. The reverb has to feed that
    // last unit, so that its sound passes through the master DSP too.
    FMOD::DSP* head = nullptr;
    master->getDSPHead(&head);
    FMOD::DSP* masterDSP = nullptr;
    ASSERT_EQ(FMOD_OK, head->getInput(0, &masterDSP, nullptr));
    EXPECT_EQ("MasterDSP", UnitName(masterDSP));
    FMOD::DSP* below = nullptr;
    ASSERT_EQ(FMOD_OK, masterDSP->getInput(0, &below, nullptr));
    std::vector<std::string> inputs;
    int count = 0;
    below->getNumInputs(&count);
    for (int i = 0; i < count; ++i)
    {
        FMOD::DSP* input = nullptr;
        below->getInput(i, &input, nullptr);
        inputs.push_back(UnitName(input));
    }
    // Only the reverb's presence matters, not its position among the inputs.
    EXPECT_NE(inputs.end(), std::find(inputs.begin(), inputs.end(), "SFX Reverb"));
    // Nothing above the head pulls the reverb any more.
    FMOD::DSP* output = nullptr;
    head->getOutput(0, &output, nullptr);
    output->getNumInputs(&count);
    for (int i = 0; i < count; ++i)
    {
        FMOD::DSP* input = nullptr;
        output->getInput(i, &input, nullptr);
        EXPECT_NE("SFX Reverb", UnitName(input));
    }

    // The stored 0.25 lands on the two inner groups alone. The outer group stays at 1, so the
    // volume is not applied twice along the chain (0.25 * 0.25 = 0.0625).
    float volume = 0.0f;
    manager.GetChannelGroup_FX_UseVolume()->getVolume(&volume);
    EXPECT_FLOAT_EQ(0.25f, volume);
    manager.GetChannelGroup_NoFX_UseVolume()->getVolume(&volume);
    EXPECT_FLOAT_EQ(0.25f, volume);
    manager.GetChannelGroup_FX_IgnoreVolume()->getVolume(&volume);
    EXPECT_FLOAT_EQ(1.0f, volume);
    EXPECT_FLOAT_EQ(0.25f, manager.GetVolume());
    float doppler = 0.0f, distance = 0.0f, rolloff = 0.0f;
    audio.system()->get3DSettings(&doppler, &distance, &rolloff);
    EXPECT_FLOAT_EQ(2.0f, doppler);
    // No stored setting stands behind the distance factor; it has to stay at 1 while its two
    // neighbours change.
    EXPECT_FLOAT_EQ(1.0f, distance);
    EXPECT_FLOAT_EQ(3.0f, rolloff);
}

TEST_F(AudioManagerTest, TheMasterDSPCountsTheKitClockAndTheFlagsFollowTheFrame)
{
    // Declared before the manager because the kit's clock takes its start value at start-up. A
    // start far from zero shows that the DSP's counter follows the clock and does not merely count
    // blocks from zero.
    ScopedAudioEnvironment clockStart("ORVIK_AUDIO_CLOCK_START", "100000");
    TestAudioManager audio;
    AudioManager& manager = audio.manager();
    FMOD::System* system = audio.system();
    EXPECT_EQ(KitClock(system), g_AudioMasterDSPInternal.tick.load());
    for (int i = 0; i < 5; ++i)
        manager.Update();
    EXPECT_EQ(KitClock(system), g_AudioMasterDSPInternal.tick.load());
    EXPECT_GT(KitClock(system), 100000u);
    EXPECT_EQ(48000u, g_AudioMasterDSPInternal.sampleRate.load());
    // The mask keeps the two lowest flags: bit 0 is set while the manager runs, bit 1 is added
    // while the player is paused. The value goes from 1 to 3 and back to 1.
    EXPECT_EQ(1u, g_AudioMasterDSPInternal.flags.load() & 3u);

    // The pause state is a global shared with other tests, so it is put back. The flags pick up a
    // change of it at the next Update.
    const PlayerPause saved = gPlayerPause;
    gPlayerPause = kPlayerPaused;
    manager.Update();
    EXPECT_EQ(3u, g_AudioMasterDSPInternal.flags.load() & 3u);
    gPlayerPause = saved;
    manager.Update();
    EXPECT_EQ(1u, g_AudioMasterDSPInternal.flags.load() & 3u);

    // A new configuration restarts the kit: the counter goes on from its clock.
    AudioConfigurationScripting config = manager.GetConfiguration();
    config.sampleRate = 44100;
    // Taken before the restart, to show afterwards that the counter did not fall back. `system` is
    // used again further down, so the new configuration must keep the same system object.
    const uint64_t before = KitClock(system);
    EXPECT_TRUE(manager.SetConfiguration(config));
    EXPECT_EQ(44100u, g_AudioMasterDSPInternal.sampleRate.load());
    manager.Update();
    EXPECT_GT(g_AudioMasterDSPInternal.tick.load(), before);
    EXPECT_EQ(KitClock(system), g_AudioMasterDSPInternal.tick.load());
    EXPECT_EQ(44100, manager.GetConfiguration().sampleRate);
}

TEST_F(AudioManagerTest, AChangedConfigurationAtLoadRebuildsTheKit)
{
    TestAudioManager audio;
    AudioManager& manager = audio.manager();
    FMOD::ChannelGroup* before = manager.GetChannelGroup_FX_UseVolume();
    // Loading with unchanged settings must not restart the kit; the same group pointer shows that
    // the groups were left standing.
    manager.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(before, manager.GetChannelGroup_FX_UseVolume()); // nothing changed

    // Writing the fields alone does nothing to the running kit. AwakeFromLoad notices the
    // difference and rebuilds with the new values.
    manager.m_DSPBufferSize = 512;
    manager.m_RealVoiceCount = 16;
    manager.AwakeFromLoad(kDefaultAwakeFromLoad);
    unsigned int length = 0;
    audio.system()->getDSPBufferSize(&length, nullptr);
    EXPECT_EQ(512u, length);
    int voices = 0;
    audio.system()->getSoftwareChannels(&voices);
    EXPECT_EQ(16, voices);
    EXPECT_EQ(16, manager.GetConfiguration().numRealVoices);
    // The rebuild has to create the groups again, in the same order and without leaving the old
    // ones beside them.
    EXPECT_EQ(std::vector<std::string>({"FX_IgnoreVol", "NoFX_IgnoreVol"}), ChildNames(manager.GetChannelGroup_FMODMaster()));
}

// ---- the stored settings

TEST_F(AudioManagerTest, CheckConsistencyClampsEverySetting)
{
    // NaN compares false with everything, so an ordinary range clamp can let it through. These
    // settings fall back to 1 instead.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        // Each row pushes one setting past a limit. The ranges that result: real voices 1 to 255,
        // virtual voices 1 to 4095, speaker mode 1 to 7, rate 0 to 96,000, with upper limits of
        // 8192 for the buffer, 1 for the volume and 10 for the doppler factor, and a lower limit
        // of 0 for the rolloff.
        std::function<void(AudioManager&)> set;
        std::function<void(const AudioManager&)> check;
    } cases[] = {
        {"real voices 0", [](AudioManager& m) { m.m_RealVoiceCount = 0; }, [](const AudioManager& m) { EXPECT_EQ(1, m.m_RealVoiceCount); }},
        {"real voices 300", [](AudioManager& m) { m.m_RealVoiceCount = 300; },
         [](const AudioManager& m) { EXPECT_EQ(255, m.m_RealVoiceCount); }},
        {"virtual voices 5000", [](AudioManager& m) { m.m_VirtualVoiceCount = 5000; },
         [](const AudioManager& m) { EXPECT_EQ(4095, m.m_VirtualVoiceCount); }},
        {"virtual voices 0", [](AudioManager& m) { m.m_VirtualVoiceCount = 0; },
         [](const AudioManager& m) { EXPECT_EQ(1, m.m_VirtualVoiceCount); }},
        {"rate 192000", [](AudioManager& m) { m.m_SampleRate = 192000; }, [](const AudioManager& m) { EXPECT_EQ(96000, m.m_SampleRate); }},
        {"rate -1", [](AudioManager& m) { m.m_SampleRate = -1; }, [](const AudioManager& m) { EXPECT_EQ(0, m.m_SampleRate); }},
        {"buffer 9000", [](AudioManager& m) { m.m_DSPBufferSize = 9000; },
         [](const AudioManager& m) { EXPECT_EQ(8192, m.m_DSPBufferSize); }},
        {"volume 1.5", [](AudioManager& m) { m.m_Volume = 1.5f; }, [](const AudioManager& m) { EXPECT_EQ(1.0f, m.m_Volume); }},
        {"rolloff -1", [](AudioManager& m) { m.m_RolloffScale = -1.0f; }, [](const AudioManager& m) { EXPECT_EQ(0.0f, m.m_RolloffScale); }},
        {"doppler 11", [](AudioManager& m) { m.m_DopplerFactor = 11.0f; },
         [](const AudioManager& m) { EXPECT_EQ(10.0f, m.m_DopplerFactor); }},
        {"speaker mode 9", [](AudioManager& m) { m.m_DefaultSpeakerMode = 9; },
         [](const AudioManager& m) { EXPECT_EQ(7, m.m_DefaultSpeakerMode); }},
        {"speaker mode 0", [](AudioManager& m) { m.m_DefaultSpeakerMode = 0; },
         [](const AudioManager& m) { EXPECT_EQ(1, m.m_DefaultSpeakerMode); }},
        {"volume NaN", [nan](AudioManager& m) { m.m_Volume = nan; }, [](const AudioManager& m) { EXPECT_EQ(1.0f, m.m_Volume); }},
        {"rolloff NaN", [nan](AudioManager& m) { m.m_RolloffScale = nan; },
         [](const AudioManager& m) { EXPECT_EQ(1.0f, m.m_RolloffScale); }},
        {"doppler NaN", [nan](AudioManager& m) { m.m_DopplerFactor = nan; },
         [](const AudioManager& m) { EXPECT_EQ(1.0f, m.m_DopplerFactor); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new object for each row keeps one row's value out of the next. The kit is not started,
        // as the clamps work on the stored fields alone.
        AudioManager* manager = static_cast<AudioManager*>(Object::Produce(AudioManager::kClassID, 0, kMemBaseObject, kCreateRegistered));
        c.set(*manager);
        manager->CheckConsistency();
        c.check(*manager);
        DestroySingleObject(manager);
    }
}

TEST_F(AudioManagerTest, TheStoredFormInBothByteOrders)
{
    AudioManager* written = static_cast<AudioManager*>(Object::Produce(AudioManager::kClassID, 0, kMemBaseObject, kCreateRegistered));
    // All the values differ from one another, so two fields exchanged on writing or reading would
    // show up.
    written->m_Volume = 0.5f;
    written->m_RolloffScale = 2.0f;
    written->m_DopplerFactor = 3.0f;
    written->m_DefaultSpeakerMode = 5;
    written->m_SampleRate = 44100;
    written->m_DSPBufferSize = 800;
    written->m_VirtualVoiceCount = 100;
    written->m_RealVoiceCount = 20;
    written->m_DisableAudio = true;

    TypeTree typeTree;
    GenerateObjectTree(*written, typeTree);
    std::string tree;
    typeTree.Root().DebugPrint(tree);
    // The search goes on from the last hit, which checks the order of the fields and not just
    // their presence. After a miss the position stays, so the remaining fields are still looked
    // for.
    size_t at = 0;
    for (const char* field : {"m_Volume Type:float", "Rolloff Scale Type:float", "Doppler Factor Type:float",
                              "Default Speaker Mode Type:int", "m_SampleRate Type:int", "m_DSPBufferSize Type:int",
                              "m_VirtualVoiceCount Type:int", "m_RealVoiceCount Type:int", "m_DisableAudio Type:bool"})
    {
        const size_t found = tree.find(field, at);
        EXPECT_NE(std::string::npos, found) << field << " in\n" << tree;
        at = found == std::string::npos ? at : found;
    }

    const dynamic_array<UInt8> little = WriteObjectToBytes<false>(*written);
    const dynamic_array<UInt8> big = WriteObjectToBytes<true>(*written);
    // Eight four-byte fields, the bool and its alignment.
    EXPECT_EQ(36u, little.size());
    EXPECT_EQ(little.size(), big.size());
    // Equal sizes with different bytes show that the big-endian form was really swapped. Otherwise
    // both reads could succeed on the same data.
    EXPECT_NE(0, std::memcmp(little.data(), big.data(), little.size()));
    for (bool swapped : {false, true})
    {
        SCOPED_TRACE(swapped ? "big-endian" : "little-endian");
        AudioManager* read = static_cast<AudioManager*>(Object::Produce(AudioManager::kClassID, 0, kMemBaseObject, kCreateRegistered));
        // The reader returns the number of bytes it used: all 36, including the three that pad the
        // bool.
        EXPECT_EQ(little.size(), swapped ? ReadObjectFromBytes<true>(*read, big) : ReadObjectFromBytes<false>(*read, little));
        EXPECT_EQ(0.5f, read->m_Volume);
        EXPECT_EQ(2.0f, read->m_RolloffScale);
        EXPECT_EQ(3.0f, read->m_DopplerFactor);
        EXPECT_EQ(5, read->m_DefaultSpeakerMode);
        EXPECT_EQ(44100, read->m_SampleRate);
        EXPECT_EQ(800, read->m_DSPBufferSize);
        EXPECT_EQ(100, read->m_VirtualVoiceCount);
        EXPECT_EQ(20, read->m_RealVoiceCount);
        EXPECT_TRUE(read->m_DisableAudio);
        DestroySingleObject(read);
    }
    DestroySingleObject(written);
}

// ---- failure reports

TEST_F(AudioManagerTest, AFailedKitCallIsRecordedAndLoggedWithTheKitsText)
{
    // Never started: checking and recording a result needs no running kit.
    AudioManager* manager = static_cast<AudioManager*>(Object::Produce(AudioManager::kClassID, 0, kMemBaseObject, kCreateRegistered));
    LogCapture log;
    EXPECT_TRUE(manager->ValidateFMODResult(FMOD_OK, "Never shown ... "));
    EXPECT_TRUE(log.Lines().empty());

    EXPECT_FALSE(manager->ValidateFMODResult(kFMODFileNotFound, "FMOD failed to open ... "));
    // The logged line is the caller's text followed directly by the kit's, so the caller supplies
    // the separating " ... ". The stored error string holds the kit's text alone.
    EXPECT_EQ(std::string("FMOD failed to open ... ") + FMOD::ErrorText(kFMODFileNotFound), log.Errors().back());
    EXPECT_EQ(FMOD::ErrorText(kFMODFileNotFound), manager->GetLastErrorString());
    EXPECT_EQ(kFMODFileNotFound, manager->GetLastFMODErrorResult());
    EXPECT_NE(std::string::npos, manager->GetLastErrorString().find_first_not_of(' '));

    // A code the kit has no text for. The log says "Unknown error.", but the number is kept as it
    // came.
    EXPECT_FALSE(manager->ValidateFMODResult(static_cast<FMOD_RESULT>(120), "FMOD failed ... "));
    EXPECT_EQ("FMOD failed ... Unknown error.", log.Errors().back());
    EXPECT_EQ(120, manager->GetLastFMODErrorResult());
    DestroySingleObject(manager);
}

// ---- device changes

TEST_F(AudioManagerTest, ADeviceChangeSwitchesToTheDefaultDriverOrRebuildsTheKit)
{
    TestAudioManager audio;
    AudioManager& manager = audio.manager();
    FMOD::ChannelGroup* groupBefore = manager.GetChannelGroup_NoFX_UseVolume();
    {
        LogCapture log;
        // The event is only taken note of here and handled in the next Update. With false the new
        // default driver can be used; with true its initialisation fails.
        FMODKitTest::RaiseDeviceListChange(audio.system(), false);
        manager.Update();
        EXPECT_EQ(groupBefore, manager.GetChannelGroup_NoFX_UseVolume()); // switched, not rebuilt
        EXPECT_TRUE(log.Lines().empty());
    }
    {
        LogCapture log;
        FMODKitTest::RaiseDeviceListChange(audio.system(), true);
        manager.Update();
        // The warning is matched in two halves because the reason for the failure stands between
        // the brackets.
        EXPECT_EQ(1, log.Count("Default audio device was changed, but the audio system failed to initialize it (", LogType_Warning));
        EXPECT_EQ(1, log.Count("). Attempting to reset sound system.", LogType_Warning));
        // Rebuilt within the same update: new groups, the kit running.
        EXPECT_NE(nullptr, manager.GetChannelGroup_NoFX_UseVolume());
        EXPECT_EQ(std::vector<std::string>({"FX_IgnoreVol", "NoFX_IgnoreVol"}), ChildNames(manager.GetChannelGroup_FMODMaster()));
        EXPECT_NE(nullptr, manager.GetSoundManager());
        // Read after the rebuild, so the comparison concerns the new run of the clock alone.
        const uint64_t before = KitClock(audio.system());
        manager.Update();
        EXPECT_GT(KitClock(audio.system()), before);
        EXPECT_TRUE(log.Errors().empty());
    }
}

TEST_F(AudioManagerTest, CleanupClosesAndReleasesTheKit)
{
    int before = 0;
    // Measured before the manager exists, as the level that memory use must return to. The inner
    // block makes sure the manager is destroyed before the second reading.
    FMOD::GetMemoryUse(&before, nullptr, true);
    {
        TestAudioManager audio;
        int running = 0;
        FMOD::GetMemoryUse(&running, nullptr, true);
        EXPECT_GT(running, before);
        // Closing drops the sound manager and the groups but keeps the system object, so InitFMOD
        // can start it again on the spot.
        audio.manager().CloseFMOD();
        EXPECT_EQ(nullptr, audio.manager().GetSoundManager());
        EXPECT_EQ(nullptr, audio.manager().GetChannelGroup_FX_UseVolume());
        EXPECT_EQ(nullptr, audio.manager().GetChannelGroup_FMODMaster());
        EXPECT_NE(nullptr, audio.system()); // the system itself stays
        EXPECT_TRUE(audio.manager().InitFMOD());
        EXPECT_NE(nullptr, audio.manager().GetChannelGroup_FX_UseVolume());
    }
    int after = 0;
    FMOD::GetMemoryUse(&after, nullptr, true);
    // An exact match, so neither the first start nor the restart after CloseFMOD may leave a block
    // behind.
    EXPECT_EQ(before, after);
}

// ---- the kit's hooks

class AudioFileHooksTest : public AudioManagerTest
{
protected:
    void SetUp() override
    {
        // The base registers the audio classes; the tests here need them as well.
        AudioManagerTest::SetUp();
        // Two folders under the same home: the first becomes the current directory and may be read
        // from, the second stands for everything outside. The "../" names in the tests reach the
        // second only because the two are siblings.
        m_Data = MakeTempFolder(GetTestHome(), "audio-data");
        m_Outside = MakeTempFolder(GetTestHome(), "audio-outside");
        m_PreviousFolder = File::GetCurrentDirectory();
        File::SetCurrentDirectory(m_Data);
        ASSERT_TRUE(WriteBytes(m_Data + "/clip.wav", WavBytes(4800, 1000)));
        ASSERT_TRUE(WriteBytes(m_Outside + "/clip.wav", WavBytes(4800, 1000)));
    }
    // The current directory belongs to the whole process, so later tests would otherwise run
    // inside this test's folder.
    void TearDown() override { File::SetCurrentDirectory(m_PreviousFolder); }

    std::string m_Data;
    std::string m_Outside;
    std::string m_PreviousFolder;
};

TEST_F(AudioFileHooksTest, OpenReadSeekAndCloseAnswerTheKitsCodes)
{
    void* handle = nullptr;
    unsigned int size = 0;
    EXPECT_EQ(kFMODFileNotFound, FMOD_FILE_Open((m_Data + "/missing.wav").c_str(), 0, &size, &handle, nullptr));
    // A null handle is answered with a code, not a crash, and the code depends on the call: a bad
    // file for closing, an internal error for reading and seeking.
    EXPECT_EQ(kFMODFileBad, FMOD_FILE_Close(nullptr, nullptr));
    char buffer[64];
    unsigned int got = 0;
    EXPECT_EQ(kFMODInternalError, FMOD_FILE_Read(nullptr, buffer, sizeof(buffer), &got, nullptr));
    EXPECT_EQ(kFMODInternalError, FMOD_FILE_Seek(nullptr, 0, nullptr));

    // A relative name is looked up in the current directory, which SetUp made the data folder.
    ASSERT_EQ(FMOD_OK, FMOD_FILE_Open("clip.wav", 0, &size, &handle, nullptr));
    // The 44-byte header and 4800 frames of two bytes: 9644.
    EXPECT_EQ(44u + 9600u, size);
    EXPECT_EQ(FMOD_OK, FMOD_FILE_Read(handle, buffer, 12, &got, nullptr));
    EXPECT_EQ(12u, got);
    // The format name stands at byte 8, after "RIFF" and the four-byte size.
    EXPECT_EQ(0, std::memcmp(buffer + 8, "WAVE", 4));
    // Ten bytes before the end, at 9634, a read of 64 gets just those ten. It reports the end of
    // the file and still sets the count, so the caller can use what did arrive.
    EXPECT_EQ(FMOD_OK, FMOD_FILE_Seek(handle, size - 10, nullptr));
    EXPECT_EQ(kFMODFileEndOfFile, FMOD_FILE_Read(handle, buffer, sizeof(buffer), &got, nullptr));
    EXPECT_EQ(10u, got);
    EXPECT_EQ(FMOD_OK, FMOD_FILE_Close(handle, nullptr));
}

TEST_F(AudioFileHooksTest, OnlyNamesInsideTheGamesFoldersOpen)
{
    // A mounted archive holding the clip.
    archivetest::StreamArchive archive;
    archive.version = 1;
    const std::vector<uint8_t> wav = WavBytes(4800, 1000);
    archive.entries.push_back({"CAB-audio/clip.wav", archivetest::Bytes(wav.begin(), wav.end()), -1});
    // The archive file itself lies in the outside folder. Its clip opens all the same, because it
    // is asked for by its name in the mounted archive and not by a disk path.
    const std::string archivePath = m_Outside + "/bundle.bin";
    ASSERT_TRUE(archivetest::WriteFile(archivePath, archive.Build()));
    AssetBundleFileSystem* bundles = GetAssetBundleFileSystem();
    ASSERT_TRUE(bundles->AddArchive(archivePath.c_str()));

    struct Case
    {
        std::string name;
        // The refused names leave by a relative "..", by an absolute path, by a ".." behind the
        // data folder's own path, and by a ".." behind the archive prefix. Comparing the beginning
        // of the name would let the third through, so ".." has to be resolved first. The
        // "./sub/../" name opens although no folder "sub" exists, so that happens on the text,
        // before the disk is asked.
        bool opens;
    } cases[] = {
        {"../" + m_Outside.substr(m_Outside.rfind('/') + 1) + "/clip.wav", false},
        {m_Outside + "/clip.wav", false},
        {m_Data + "/../" + m_Outside.substr(m_Outside.rfind('/') + 1) + "/clip.wav", false},
        {"archive:/../etc/passwd", false},
        {m_Data + "/clip.wav", true},
        {m_Data + "/./sub/../clip.wav", true},
        {"clip.wav", true},
        {"archive:/CAB-audio/clip.wav", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        void* handle = nullptr;
        unsigned int size = 0;
        const FMOD_RESULT result = FMOD_FILE_Open(c.name.c_str(), 0, &size, &handle, nullptr);
        if (c.opens)
        {
            EXPECT_EQ(FMOD_OK, result);
            EXPECT_EQ(44u + 9600u, size);
            EXPECT_EQ(FMOD_OK, FMOD_FILE_Close(handle, nullptr));
            EXPECT_TRUE(log.Errors().empty());
        }
        else
        {
            // The kit gets the same answer as for a missing file; the difference shows in the
            // single logged error, which carries the name as it was passed in.
            EXPECT_EQ(kFMODFileNotFound, result);
            ASSERT_EQ(1u, log.Errors().size());
            EXPECT_NE(std::string::npos, log.Errors()[0].find(c.name));
        }
    }

    // A clip-sized read through the kit's own file use, from the archive.
    {
        TestAudioManager audio;
        FMOD::Sound* sound = nullptr;
        // The manager's start-up gave the kit its file hooks, so createSound understands the
        // archive name just like the direct calls above.
        ASSERT_EQ(FMOD_OK, audio.system()->createSound("archive:/CAB-audio/clip.wav", kFMODModeDecodedSample, nullptr, &sound));
        unsigned int frames = 0;
        sound->getLength(&frames, FMOD_TIMEUNIT_PCM);
        EXPECT_EQ(4800u, frames);
        sound->release();
        // A name outside the folders never reaches the disk.
        LogCapture log;
        EXPECT_EQ(kFMODFileNotFound,
                  audio.system()->createSound((m_Outside + "/clip.wav").c_str(), kFMODModeDecodedSample, nullptr, &sound));
    }
    // The archive file system is shared beyond this test, so the mount is taken out again under
    // the path it was added with, once the handle and the sound from it are closed.
    bundles->RemoveArchive(archivePath.c_str());
}

TEST_F(AudioManagerTest, KitMemoryComesFromTheEnginesAllocator)
{
    // Every block is 16-byte aligned, whatever its type.
    for (FMOD_MEMORY_TYPE type :
         {kFMODMemoryStreamFile, kFMODMemoryStreamDecode, kFMODMemorySampleData, kFMODMemoryDSPBuffer, kFMODMemoryObject})
    {
        // 24 is no multiple of 16, so the alignment has to come from the allocator and does not
        // follow from the size.
        void* block = FMODMemoryAlloc(24, type);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % 16);
        // Growing to 4000 bytes may move the block, so the new pointer replaces the old one and
        // its alignment is checked again. The type stays the same from allocation to release.
        block = FMODMemoryRealloc(block, 4000, type);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % 16);
        FMODMemoryFree(block, type);
    }

#if defined(ORVIK_ALLOCATOR_PASSTHROUGH)
    // Leaves the test here, after the alignment checks, as there is no separate count for a label
    // to look at.
    GTEST_SKIP() << "the pass-through build serves every label from malloc";
#endif
    TestAudioManager audio;
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(kMemFMODSample);
    ASSERT_NE(nullptr, allocator);
    const size_t before = allocator->GetAllocatedMemorySize();
    // 262,144 floats make 1 MiB, large enough to stand out clearly from the small blocks the kit
    // takes besides.
    const std::vector<float> samples(1 << 18, 0.25f);
    FMOD_CREATESOUNDEXINFO exinfo = {};
    exinfo.cbsize = sizeof(exinfo);
    // In bytes, not samples: 262,144 * 4 = 1,048,576. Raw data has no header, so length, channels,
    // rate and format must all be given here.
    exinfo.length = static_cast<unsigned int>(samples.size() * sizeof(float));
    exinfo.numchannels = 1;
    exinfo.defaultfrequency = 48000;
    exinfo.format = kFMODSoundFormatFloat;
    exinfo.suggestedsoundtype = kFMODSoundTypeRaw;
    FMOD::Sound* sound = nullptr;
    // With the from-memory mode the name argument is the address of the data. The kit keeps the
    // decoded sample in memory of its own, which is what the label's count must show.
    ASSERT_EQ(FMOD_OK, audio.system()->createSound(reinterpret_cast<const char*>(samples.data()),
                                                   kFMODModeFromMemory | kFMODModeRaw | kFMODModeDecodedSample, &exinfo, &sound));
    // At least the sample's size, since the kit may take some more for its own use. The release
    // below must likewise give back at least that much.
    EXPECT_GE(allocator->GetAllocatedMemorySize(), before + exinfo.length);
    const size_t created = allocator->GetAllocatedMemorySize();
    sound->release();
    EXPECT_LE(allocator->GetAllocatedMemorySize(), created - exinfo.length);
}
TEST_F(AudioManagerTest, AFailedCallThatDoesNotStopTheCallerIsLoggedWithItsPlaceAndCall)
{
    TestAudioManager audio;
    FMOD::DSP* head = nullptr;
    // From the head, output 0 leads to the unit above, input 0 to the master DSP, and that unit's
    // input 0 to the target where the reverb belongs.
    audio.manager().GetChannelGroup_FMODMaster()->getDSPHead(&head);
    FMOD::DSP *parent = nullptr, *masterDSP = nullptr, *target = nullptr;
    head->getOutput(0, &parent, nullptr);
    head->getInput(0, &masterDSP, nullptr);
    masterDSP->getInput(0, &target, nullptr);
    FMOD::DSP* reverb = nullptr;
    int inputs = 0;
    target->getNumInputs(&inputs);
    for (int i = 0; i < inputs && reverb == nullptr; ++i)
    {
        FMOD::DSP* input = nullptr;
        target->getInput(i, &input, nullptr);
        if (UnitName(input) == "SFX Reverb")
            reverb = input;
    }
    ASSERT_NE(nullptr, reverb);
    // The reverb back above the head, and fed by the target: moving it below
    // the target again would close a loop, which the kit refuses.
    ASSERT_EQ(FMOD_OK, reverb->disconnectAll(false, true));
    ASSERT_EQ(FMOD_OK, parent->addInput(reverb, nullptr));
    ASSERT_EQ(FMOD_OK, reverb->addInput(target, nullptr));
    LogCapture log;
    // Tries to make the reverb an input of the target while the target already feeds the reverb.
    // The kit refuses, and the routing call returns to its caller all the same, with one logged
    // error.
    audio.manager().FixMasterGroupRouting();
    ASSERT_EQ(1u, log.Errors().size());
    const std::string line = log.Errors()[0];
    // The line number after the bracket is left out of the match, so edits to AudioManager.cpp do
    // not break the test. The second search picks up again at the closing bracket with the call's
    // text and the kit's reason.
    EXPECT_NE(std::string::npos, line.find("AudioManager.cpp("));
    EXPECT_NE(std::string::npos, line.find(std::string(") : Error executing dspTarget->addInput(dspToBeRerouted, NULL) (") +
                                           FMOD::ErrorText(kFMODInvalidParameter) + ")"))
        << line;
}
} // namespace
