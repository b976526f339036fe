// Audio effects written as effect callbacks: the list of the native
// plug-ins' effects (two test libraries in a test game's plug-in folder), the
// units made from a definition and the callbacks forwarding to the plug-in,
// the side chain, and the records the engine refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Audio/AudioEffectDefinitions.h"
#include "Runtime/Audio/AudioMasterDSP.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/PluginInterface/Plugins.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Testing/LogCapture.h"
#include "Testing/TestSupport.h"

namespace
{
// ASSERT_EQ returns from this helper alone, so after a failed command the test is marked failed
// while the caller runs on. Callers put paths in single quotes because the whole string goes
// through the shell.
void Shell(const std::string& command)
{
    ASSERT_EQ(0, std::system(command.c_str())) << command;
}

// A game whose "Contents/Plugins" holds the two test libraries, loaded as
// scripts' native imports load them. The test keeps its own handles to read
// the plug-ins' counters.
class AudioEffectsTest : public ::testing::Test
{
protected:
    // The application path has to be set before Install, which expects the engine to find each
    // library by its bare name under this game's folder. EffectsFirst is loaded before
    // EffectsSecond; the tests that expect the first plug-in's record to win a shared name rely on
    // that order.
    void SetUp() override
    {
        RegisterAudioTestClassesOnce();
        // The running test's name is part of the path, so each test loads its own copies of the
        // libraries. The rm in the next step removes what an earlier run of the same test left.
        m_Game = GetTestHome() + "/effects-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/Game";
        Shell("rm -rf '" + m_Game + "' && mkdir -p '" + m_Game + "/Contents/Plugins'");
        SetApplicationPath(m_Game);
        m_First = Install("EffectsFirst", "ORVIK_TEST_EFFECTS_FIRST_PATH");
        m_Second = Install("EffectsSecond", "ORVIK_TEST_EFFECTS_SECOND_PATH");
    }
    // The order matters. The audio manager goes first, while the units' definitions and the
    // plug-in code their callbacks run in still exist; then the definitions, then the engine's
    // hold on the plug-ins, and last the handles opened here. dlopen counts references, so a
    // library can stay mapped until its last handle is closed.
    void TearDown() override
    {
        m_Audio.reset();
        CleanupAudioEffectDefinitions();
        UnloadAllPlugins();
        for (void* handle : {m_First, m_Second})
        {
            if (handle != nullptr)
                dlclose(handle);
        }
        SetApplicationPath("");
    }

    // Copies a built library into the game, loads it the way the engine does, then opens the same
    // path again. The second dlopen yields the library already loaded, with the same static data,
    // so counters read through this handle are the ones the engine's units change. EXPECT is used
    // since ASSERT can't return from a function with a result.
    void* Install(const std::string& name, const char* variable)
    {
        const std::string path = m_Game + "/Contents/Plugins/" + name + ".so";
        Shell("cp '" + GetTestPath(variable) + "' '" + path + "'");
        EXPECT_EQ(path, std::string(FindAndLoadOrvikPlugin(name.c_str())));
        void* handle = dlopen(path.c_str(), RTLD_NOW);
        EXPECT_NE(nullptr, handle) << dlerror();
        return handle;
    }

    // F must be a function pointer type that matches the export exactly, as the cast checks
    // nothing. A missing symbol is recorded as a failure and comes back as null.
    template <class F> F Export(void* handle, const char* name)
    {
        void* symbol = dlsym(handle, name);
        EXPECT_NE(nullptr, symbol) << name;
        return reinterpret_cast<F>(symbol);
    }
    // Adds up the release counters of both plug-ins. Tests compare the sum before and after a
    // step, so its starting value doesn't matter.
    int Releases()
    {
        return Export<int (*)()>(m_First, "TestEffectsReleaseCount")() + Export<int (*)()>(m_Second, "TestEffectsReleaseCount")();
    }

    // Each call is a fresh query of the engine's list, which is also what makes the engine notice
    // that a plug-in no longer offers an effect. The count starts at -1, so a query that leaves it
    // unset yields an empty list. Sorting keeps the tests independent of the list's own order.
    std::vector<std::string> Names()
    {
        int count = -1;
        AudioEffectInternalDefinition** definitions = GetAudioEffectDefinitions(&count);
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i)
            names.push_back(definitions[i]->GetName());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The returned system belongs to m_Audio and is valid until TearDown resets it.
    FMOD::System* StartKit()
    {
        m_Audio = std::make_unique<TestAudioManager>();
        return m_Audio->system();
    }

    std::string m_Game;
    // These handles hold references of their own, apart from the engine's, and stay null if SetUp
    // never got as far as opening them.
    void* m_First = nullptr;
    void* m_Second = nullptr;
    // Reset by hand in TearDown: left to the fixture's destructor, it would go after the libraries
    // had been unloaded.
    std::unique_ptr<TestAudioManager> m_Audio;
};

// Asks the plug-in's entry point directly, past the engine, to give the tests the original record
// to compare with the engine's copy. The comparison is bounded by the size of the name field, so a
// name that fills it without a terminator is not read past its end. Returns null when no record
// has the name.
const OrvikAudioEffectDefinition* PluginRecord(void* handle, const char* name)
{
    typedef int (*Entry)(OrvikAudioEffectDefinition***);
    Entry entry = reinterpret_cast<Entry>(dlsym(handle, "OrvikGetAudioEffectDefinitions"));
    OrvikAudioEffectDefinition** records = nullptr;
    const int count = entry(&records);
    for (int i = 0; i < count; ++i)
    {
        if (std::strncmp(records[i]->name, name, sizeof(records[i]->name)) == 0)
            return records[i];
    }
    return nullptr;
}

TEST_F(AudioEffectsTest, TheListHoldsEachNameOnceAndRefusesRecordsItCannotRead)
{
    LogCapture log;
    // In the order Names() sorts: 'L' comes before 'T', and "Shared" before "SideChain".
    const std::vector<std::string> expected = {std::string(31, 'L'), "Test Dropped", "Test Failing",  "Test Gain",
                                               "Test Passing",       "Test Shared",  "Test SideChain"};
    EXPECT_EQ(expected, Names());
    // The three short or incomplete records are refused, each logged once
    // with its place in its plug-in.
    ASSERT_EQ(3u, log.Errors().size());
    EXPECT_NE(std::string::npos, log.Errors()[0].find("audio effect 1 of native plug-in 1"));
    EXPECT_NE(std::string::npos, log.Errors()[1].find("audio effect 2 of native plug-in 1"));
    EXPECT_NE(std::string::npos, log.Errors()[2].find("audio effect 3 of native plug-in 1"));
    // A second query gives the same list and adds no errors, so a refused record is not reported
    // again each time the list is asked for.
    EXPECT_EQ(expected, Names());
    EXPECT_EQ(3u, log.Errors().size());

    // The first plug-in's record defines the shared name.
    AudioEffectInternalDefinition* shared = GetAudioEffectDefinition("Test Shared", nullptr, 0);
    ASSERT_NE(nullptr, shared);
    // Version 1 with one parameter marks the record of the first plug-in; the later record of the
    // same name neither replaces it nor adds a second entry to the list.
    EXPECT_EQ(1u, shared->GetDescription()->definition.pluginversion);
    EXPECT_EQ(1, shared->GetDescription()->kit.numparameters);
    EXPECT_EQ(nullptr, GetAudioEffectDefinition("Test shared", nullptr, 0)); // names match exactly

    // Definitions keep their addresses from one query to the next.
    AudioEffectInternalDefinition* gain = GetAudioEffectDefinition("Test Gain", nullptr, 0);
    Names();
    EXPECT_EQ(gain, GetAudioEffectDefinition("Test Gain", nullptr, 0));
}

TEST_F(AudioEffectsTest, AParametersRecordArrivesByteForByte)
{
    const OrvikAudioEffectDefinition* record = PluginRecord(m_First, "Test Gain");
    ASSERT_NE(nullptr, record);
    AudioEffectInternalDefinition* gain = GetAudioEffectDefinition("Test Gain", nullptr, 0);
    ASSERT_NE(nullptr, gain);
    const AudioEffectInternalDescription& description = *gain->GetDescription().Get();
    ASSERT_EQ(1u, description.definition.numparameters);
    // The whole struct is compared, so its display scale and exponent and any pointers in it must
    // be carried over unchanged, not just the fields the kit knows.
    EXPECT_EQ(0, std::memcmp(record->paramdefs, description.definition.paramdefs, sizeof(AudioEffectParameterDefinition)));
    EXPECT_NE(record->paramdefs, description.definition.paramdefs); // our own copy
    EXPECT_EQ(2.5f, description.definition.paramdefs[0].displayscale);
    EXPECT_EQ(1.5f, description.definition.paramdefs[0].displayexponent);

    const FMOD_DSP_PARAMETER_DESCRIPTION& kit = description.kit.parameters[0];
    EXPECT_STREQ("Gain", kit.name);
    EXPECT_STREQ("x", kit.label);
    EXPECT_STREQ("How much louder", kit.description);
    // The kit's description text is a separate copy: equal characters at another address than the
    // plug-in's.
    EXPECT_NE(record->paramdefs[0].description, kit.description);
    EXPECT_EQ(0.0f, kit.min);
    EXPECT_EQ(4.0f, kit.max);
    EXPECT_EQ(1.0f, kit.defaultvalue);
    EXPECT_STREQ("Test Gain", description.kit.name);
}

TEST_F(AudioEffectsTest, ADroppedDefinitionIsDestroyedWithItsLiveUnits)
{
    FMOD::System* system = StartKit();
    AudioEffectInternalDefinition* dropped = GetAudioEffectDefinition("Test Dropped", nullptr, 0);
    ASSERT_NE(nullptr, dropped);
    // The two units are not kept here; the definition tracks them, and its end is what has to
    // release them.
    ASSERT_NE(nullptr, dropped->CreateDSP(system, nullptr, nullptr));
    ASSERT_NE(nullptr, dropped->CreateDSP(system, nullptr, nullptr));
    const int releasesBefore = Releases();

    // Makes the second plug-in leave "Test Dropped" out of what it offers. The units live on until
    // the next query, made by Names(), compares the lists and destroys the definition: two units,
    // so two more releases, and seven names become six.
    Export<void (*)(int)>(m_Second, "TestEffectsDropSecond")(1);
    const std::vector<std::string> names = Names();
    EXPECT_EQ(names.end(), std::find(names.begin(), names.end(), "Test Dropped"));
    EXPECT_EQ(releasesBefore + 2, Releases());
    EXPECT_EQ(6u, names.size());
    Export<void (*)(int)>(m_Second, "TestEffectsDropSecond")(0);
}

TEST_F(AudioEffectsTest, UnitsForwardToThePluginAndAMissingProcessPassesTheSoundOn)
{
    FMOD::System* system = StartKit();
    AudioEffectInternalDefinition* gain = GetAudioEffectDefinition("Test Gain", nullptr, 0);
    AudioEffectInternalDefinition* passing = GetAudioEffectDefinition("Test Passing", nullptr, 0);
    ASSERT_NE(nullptr, gain);
    ASSERT_NE(nullptr, passing);
    FMOD::DSP* gainUnit = gain->CreateDSP(system, nullptr, nullptr);
    FMOD::DSP* passingUnit = passing->CreateDSP(system, nullptr, nullptr);
    ASSERT_NE(nullptr, gainUnit);
    ASSERT_NE(nullptr, passingUnit);

    // The parameter calls reach the plug-in's callbacks.
    EXPECT_EQ(FMOD_OK, gainUnit->setParameter(0, 0.5f));
    float value = 0.0f;
    char text[32] = {};
    // Both the number and the text come from the plug-in's own callback, which shows that the call
    // went through and was not answered by the kit.
    EXPECT_EQ(FMOD_OK, gainUnit->getParameter(0, &value, text, sizeof(text)));
    EXPECT_EQ(0.5f, value);
    EXPECT_STREQ("gain", text);

    // A steady level through both units on the master group: halved by the
    // gain, untouched by the unit without a process callback.
    FMOD::ChannelGroup* master = m_Audio->manager().GetChannelGroup_FMODMaster();
    ASSERT_EQ(FMOD_OK, master->addDSP(passingUnit, nullptr));
    ASSERT_EQ(FMOD_OK, master->addDSP(gainUnit, nullptr));
    // One second at 48 kHz. With the gain at 0.5 from the call above, 0.4 * 0.5 = 0.2 is expected
    // at the output.
    const std::vector<float> level(48000, 0.4f);
    // Raw samples have no header, so the kit must be told the length in bytes (48000 * 4 =
    // 192000), the channel count, the rate and the format.
    FMOD_CREATESOUNDEXINFO exinfo = {};
    exinfo.cbsize = sizeof(exinfo);
    exinfo.length = static_cast<unsigned int>(level.size() * sizeof(float));
    exinfo.numchannels = 1;
    exinfo.defaultfrequency = 48000;
    exinfo.format = kFMODSoundFormatFloat;
    exinfo.suggestedsoundtype = kFMODSoundTypeRaw;
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(FMOD_OK,
              system->createSound(reinterpret_cast<const char*>(level.data()), kFMODModeFromMemory | kFMODModeRaw, &exinfo, &sound));
    FMOD::Channel* channel = nullptr;
    // Started paused so that the channel is in its group before any of it is mixed.
    ASSERT_EQ(FMOD_OK, system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel));
    channel->setChannelGroup(m_Audio->manager().GetChannelGroup_NoFX_IgnoreVolume());
    channel->setPaused(false);
    for (int i = 0; i < 4; ++i)
        m_Audio->manager().Update();
    const AudioAnalysis::Wave wave = m_Audio->FinishAndRead();
    // Guards the reads at Frames() - 1000: the count is unsigned and would wrap on a shorter wave,
    // and the frame read should lie well after the start.
    ASSERT_GT(wave.Frames(), 3000u);
    // A centred mono source is heard at its full level on both sides.
    EXPECT_NEAR(0.2f, wave.At(wave.Frames() - 1000, 0), 1e-4f);
    EXPECT_NEAR(0.2f, wave.At(wave.Frames() - 1000, 1), 1e-4f);
    sound->release();
}

TEST_F(AudioEffectsTest, CallbacksOfAUnitWithoutStateOrOfAFailingPluginAnswerTheKitsCodes)
{
    // The second member is where the callbacks look for a unit's instance, as the states built
    // further down show. With null there, each has to answer with a code instead of reading
    // through it.
    FMOD_DSP_STATE noState = {nullptr, nullptr};
    float block[8] = {};
    char text[32] = {};
    float value = 0.0f;
    EXPECT_EQ(kFMODInvalidHandle, OrvikAudioEffect_InternalCreateCallback(&noState));
    EXPECT_EQ(kFMODInvalidHandle, OrvikAudioEffect_InternalReleaseCallback(&noState));
    EXPECT_EQ(kFMODInvalidHandle, OrvikAudioEffect_InternalResetCallback(&noState));
    // Four frames of two channels are eight floats, exactly the size of block.
    EXPECT_EQ(kFMODInvalidHandle, OrvikAudioEffect_InternalReadCallback(&noState, block, block, 4, 2, 2));
    EXPECT_EQ(kFMODInvalidHandle, OrvikAudioEffect_InternalSetPositionCallback(&noState, 0));
    EXPECT_EQ(kFMODInvalidHandle, OrvikAudioEffect_InternalSetFloatParameterCallback(&noState, 0, 1.0f));
    EXPECT_EQ(kFMODInvalidHandle, OrvikAudioEffect_InternalGetFloatParameterCallback(&noState, 0, &value, text));

    // A unit made from the description without a state behind it fails at creation.
    FMOD::System* system = StartKit();
    AudioEffectInternalDefinition* gain = GetAudioEffectDefinition("Test Gain", nullptr, 0);
    ASSERT_NE(nullptr, gain);
    FMOD::DSP* orphan = nullptr;
    // Goes round CreateDSP, which supplies the instance. The create callback finds none, and the
    // kit passes its code on and hands out no unit.
    EXPECT_EQ(kFMODInvalidHandle, system->createDSP(&gain->GetDescription()->kit, &orphan));
    EXPECT_EQ(nullptr, orphan);

    // A plug-in callback that fails gives the kit's plug-in failure code.
    AudioEffectInternalDefinition* failing = GetAudioEffectDefinition("Test Failing", nullptr, 0);
    ASSERT_NE(nullptr, failing);
    ASSERT_NE(nullptr, failing->CreateDSP(system, nullptr, nullptr));
    // The ring's head is a marker and not a unit; the first live unit follows it. In an empty ring
    // the head points back to itself, which the next check rules out.
    AudioEffectInstanceState* instance = failing->GetInstanceRing()->next;
    ASSERT_NE(failing->GetInstanceRing(), instance);
    FMOD_DSP_STATE forwarded = {nullptr, instance};
    EXPECT_EQ(kFMODPluginFailure, OrvikAudioEffect_InternalReadCallback(&forwarded, block, block, 4, 2, 2));
    // The gain's parameter callback refuses an index it does not have.
    ASSERT_NE(nullptr, gain->CreateDSP(system, nullptr, nullptr));
    FMOD_DSP_STATE gainState = {nullptr, gain->GetInstanceRing()->next};
    // "Test Gain" has one parameter, so index 0 is the sole valid one and 5 is refused.
    EXPECT_EQ(kFMODPluginFailure, OrvikAudioEffect_InternalSetFloatParameterCallback(&gainState, 5, 1.0f));
    EXPECT_EQ(FMOD_OK, OrvikAudioEffect_InternalSetFloatParameterCallback(&gainState, 0, 1.0f));
}

TEST_F(AudioEffectsTest, ASideChainThatMissedABlockStartsFromAZeroedBuffer)
{
    FMOD::System* system = StartKit();
    AudioEffectInternalDefinition* sideChain = GetAudioEffectDefinition("Test SideChain", nullptr, 0);
    ASSERT_NE(nullptr, sideChain);
    std::vector<float> buffer(8192 * 8, 0.0f);
    FMOD::DSP* unit = sideChain->CreateDSP(system, nullptr, buffer.data());
    ASSERT_NE(nullptr, unit);
    EXPECT_NE(0u, sideChain->GetInstanceRing()->next->visible.flags & ORVIK_AUDIO_EFFECT_STATE_SIDECHAIN_TARGET);
    // On a group below the master DSP, so that the clock runs on while the
    // unit is inactive.
    ASSERT_EQ(FMOD_OK, m_Audio->manager().GetChannelGroup_NoFX_IgnoreVolume()->addDSP(unit, nullptr));
    // Reads the side chain value the plug-in saw when its last processing call began, before any
    // clearing that follows.
    auto at = Export<float (*)()>(m_First, "TestEffectsSideChainAtEntry");
    AudioManager& manager = m_Audio->manager();

    manager.Update();
    // After a block that follows the one before, the buffer is cleared
    // afterwards; what is written in between is seen by the next block.
    EXPECT_EQ(0.0f, buffer[0]);
    // Written between two blocks in a row: the next block reads 0.5 at entry, and the buffer is
    // back at zero once it is done.
    buffer[0] = 0.5f;
    manager.Update();
    EXPECT_EQ(0.5f, at());
    EXPECT_EQ(0.0f, buffer[0]);

    // One block skipped: the stale contents are cleared before processing.
    unit->setActive(false);
    // The clock moves on while the unit does not run, so its next block no longer follows its last
    // one. The 0.75 written below is then wiped before the plug-in sees it, and 0 is read.
    manager.Update();
    unit->setActive(true);
    buffer[0] = 0.75f;
    manager.Update();
    EXPECT_EQ(0.0f, at());
    // The block just processed closed the gap, so this value arrives again.
    buffer[0] = 0.25f;
    manager.Update();
    EXPECT_EQ(0.25f, at());
}

TEST_F(AudioEffectsTest, AKitTypeThatCannotBeMadeIsAFailedDefinition)
{
    // The definition makes a probe unit of the kit type, so the kit must be running first. The log
    // is captured afterwards, which keeps start-up messages out of the exact comparison below.
    StartKit();
    LogCapture log;
    AudioEffectInternalDefinition definition(4);
    EXPECT_TRUE(definition.IsFailed());
    EXPECT_EQ(std::vector<std::string>({"Instantiation of FMOD effect type 4 failed"}), log.Errors());
    // A failed definition can still be asked for a unit and answers null.
    EXPECT_EQ(nullptr, definition.CreateDSP(m_Audio->system(), nullptr, nullptr));
}

TEST_F(AudioEffectsTest, AKitTypeIsDescribedFromItsProbeUnit)
{
    StartKit();
    // Name, ranges and defaults are read from a unit of this kit type; the unit text and the
    // display scale and exponent are chosen from what the kit reports.
    AudioEffectInternalDefinition lowpass(kFMODDSPTypeLowPass);
    ASSERT_FALSE(lowpass.IsFailed());
    EXPECT_STREQ("Lowpass", lowpass.GetName());
    const OrvikAudioEffectDefinition& low = lowpass.GetDescription().Get()->definition;
    ASSERT_EQ(2u, low.numparameters);
    EXPECT_STREQ("Hz", low.paramdefs[0].unit);
    EXPECT_EQ(3.0f, low.paramdefs[0].displayexponent);
    EXPECT_EQ(10.0f, low.paramdefs[0].min);
    EXPECT_EQ(22000.0f, low.paramdefs[0].max);
    EXPECT_EQ(5000.0f, low.paramdefs[0].defaultval);

    AudioEffectInternalDefinition chorus(kFMODDSPTypeChorus);
    ASSERT_FALSE(chorus.IsFailed());
    EXPECT_STREQ("Chorus", chorus.GetName());
    const OrvikAudioEffectDefinition& wide = chorus.GetDescription().Get()->definition;
    EXPECT_STREQ("%", wide.paramdefs[0].unit);
    // With a scale of 100, a stored fraction of 0.5 reads as 50 %. Percentages are shown linearly,
    // whereas Hz and ms use the exponent 3.
    EXPECT_EQ(100.0f, wide.paramdefs[0].displayscale);
    EXPECT_EQ(1.0f, wide.paramdefs[0].displayexponent);
    EXPECT_STREQ("ms", wide.paramdefs[4].unit);
    EXPECT_EQ(3.0f, wide.paramdefs[4].displayexponent);
    EXPECT_EQ(1.0f, wide.paramdefs[4].displayscale);
}

TEST_F(AudioEffectsTest, AUnitWithoutTrackingKeepsItsDescriptionAfterTheDefinitionGoes)
{
    FMOD::System* system = StartKit();
    OrvikAudioEffectDefinition record;
    // A zeroed record has no callbacks and no parameters. The two struct sizes still have to be
    // filled in, since records that are too short are refused.
    std::memset(&record, 0, sizeof(record));
    record.structsize = sizeof(record);
    record.paramstructsize = sizeof(AudioEffectParameterDefinition);
    std::strcpy(record.name, "Untracked");
    FMOD::DSP* unit = nullptr;
    AudioEffectInternalDescription* description = nullptr;
    {
        // False turns tracking off: there is no ring, and the definition's end does not release
        // its units as it does for a tracked one.
        AudioEffectInternalDefinition definition(&record, false);
        EXPECT_EQ(nullptr, definition.GetInstanceRing());
        unit = definition.CreateDSP(system, nullptr, nullptr);
        ASSERT_NE(nullptr, unit);
        description = definition.GetDescription().Get();
        // One reference is the definition's, the other the unit's. When the definition leaves the
        // scope one remains, which is why the raw pointer can still be read below.
        EXPECT_EQ(2, description->referenceCount);
    }
    EXPECT_EQ(1, description->referenceCount);
    EXPECT_STREQ("Untracked", description->definition.name);
    // Gives up the last reference, so the description must not be read after this.
    EXPECT_EQ(FMOD_OK, unit->release());
}
} // namespace
