// The built-in filter components, the reverb filter and the reverb zones:
// their stored ranges, what they send to their kit units and reverbs (read
// back from the kit's call log), the low-pass curve's defaults and upgrade,
// the zones in the manager's list, and rendered reverb tails.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "External/FMOD/FMODKitTestHooks.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioFilterComponents.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioReverbFilter.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/File/File.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Testing/LogCapture.h"
#include "Testing/SettingsTestSupport.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"
#include "Testing/TransferTestSupport.h"
#include "Tools/MediaWriter/MediaWriter.h"

namespace
{
// The kit's call log is shared by all its objects, so it is cleared on the way in and on the way
// out. The destructor switches logging off before clearing, so that nothing can be recorded after
// the clear. SentTo and SentIndices find nothing for calls made outside such a scope.
class CallLogScope
{
public:
    CallLogScope()
    {
        FMODKitTest::ClearCallLogs();
        FMODKitTest::SetCallLogging(true);
    }
    ~CallLogScope()
    {
        FMODKitTest::SetCallLogging(false);
        FMODKitTest::ClearCallLogs();
    }
};

// The values a unit was sent at one parameter, in order.
std::vector<float> SentTo(FMOD::DSP* unit, int index)
{
    // Each setParameter record holds "index value" as text, so "0 5000" counts as 5000 sent to
    // parameter 0. Records that don't parse as both numbers are passed over. The result is empty
    // if nothing was sent, so a caller that takes back() needs at least one send before it.
    std::vector<float> values;
    for (const FMODKitTest::CallRecord& record : FMODKitTest::GetCallLog(unit))
    {
        int at = -1;
        float value = 0.0f;
        if (record.call == "setParameter" && std::sscanf(record.arguments.c_str(), "%d %f", &at, &value) == 2 && at == index)
            values.push_back(value);
    }
    return values;
}

// The parameter numbers in the order they were sent, repeats included. atoi stops at the space, so
// "3 0.5" gives 3.
std::vector<int> SentIndices(FMOD::DSP* unit)
{
    std::vector<int> indices;
    for (const FMODKitTest::CallRecord& record : FMODKitTest::GetCallLog(unit))
        if (record.call == "setParameter")
            indices.push_back(std::atoi(record.arguments.c_str()));
    return indices;
}

// Reads back what the kit's reverb holds now, which can differ from the zone's fields until they
// are sent. A zone without a kit reverb gives all zeros.
FMOD_REVERB_PROPERTIES KitProperties(const AudioReverbZone& zone)
{
    FMOD_REVERB_PROPERTIES properties = {};
    if (zone.GetFMODReverb() != nullptr)
        zone.GetFMODReverb()->getProperties(&properties);
    return properties;
}

class AudioFilterTest : public ::testing::Test
{
protected:
    // Fixes the frame time at 0.02 seconds, so results don't hang on the speed of the machine, and
    // moves into a fresh folder. The working directory belongs to the whole process, so the old
    // one is kept for TearDown.
    void SetUp() override
    {
        RegisterAudioTestClassesOnce();
        m_Time = std::make_unique<ScopedTimeManager>();
        m_Time->Get().SetDeltaTimeHack(0.02f);
        m_Data = MakeTempFolder(GetTestHome(), "filters");
        m_PreviousFolder = File::GetCurrentDirectory();
        File::SetCurrentDirectory(m_Data);
        // A click at frame 0 of a quarter second of silence, at 48 kHz.
        const std::vector<unsigned char> wav = MediaWriter::WriteWAV(MediaWriter::Clicks(12000, 1, {0}), 1, 48000);
        ASSERT_TRUE(WriteFileContent(m_Data + "/click.resource", std::string(wav.begin(), wav.end())));
        m_Resource.m_Source = (m_Data + "/click.resource").c_str();
        // The size is that of the whole WAV file, header included, not of the samples alone.
        m_Resource.m_Size = wav.size();
    }
    // Game objects go before the loose objects, because a source still points at its clip. An
    // audio manager that is a local of the test body is already gone by now.
    void TearDown() override
    {
        for (Orvik::GameObject* go : m_Objects)
            DestroyObjectHighLevel(go);
        for (Object* object : m_Loose)
            DestroySingleObject(object);
        m_Objects.clear();
        m_Loose.clear();
        m_Time.reset();
        File::SetCurrentDirectory(m_PreviousFolder);
    }
    // The component names form a list that ends at the first null, so names left at their default
    // cut it short. The object goes into m_Objects for TearDown; a test that destroys its objects
    // earlier must clear that list too, or they are destroyed twice.
    Orvik::GameObject& Make(const char* first, const char* second = nullptr, const char* third = nullptr, const char* fourth = nullptr)
    {
        Orvik::GameObject& go = CreateGameObject("filtered", "Transform", first, second, third, fourth, nullptr);
        m_Objects.push_back(&go);
        return go;
    }
    // Makes a component that is on no game object, which is enough for tests of stored values and
    // their checks. TearDown destroys it.
    template <class T> T& Loose()
    {
        T* object = ProduceObject<T>();
        m_Loose.push_back(object);
        return *object;
    }
    // The fields are filled in before AwakeFromLoad, as a load would do it. The length follows
    // from the file: 12000 frames / 48000 Hz = 0.25 s.
    AudioClip& Click()
    {
        AudioClip* clip = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kCreateRegistered));
        m_Loose.push_back(clip);
        clip->m_Resource = m_Resource;
        clip->m_Channels = 1;
        clip->m_Frequency = 48000;
        clip->m_Length = 0.25f;
        clip->AwakeFromLoad(kDefaultAwakeFromLoad);
        return *clip;
    }
    // The RMS of the left side over a quarter second after the click, a click played
    // by a source on a new game object beside a listener; prepare adds and sets
    // the components under test.
    float TailAfterClick(TestAudioManager& audio, const std::function<void(Orvik::GameObject&, AudioSource&)>& prepare)
    {
        // The listener exists before the source plays. Both objects are left in m_Objects for the
        // caller or TearDown to destroy.
        Orvik::GameObject& listener = Make("AudioListener");
        (void)listener;
        Orvik::GameObject& go = Make("AudioSource");
        AudioSource& source = *go.QueryComponent<AudioSource>();
        source.m_audioClip = &Click();
        // Runs before Play, so the components under test are in place when the first block of the
        // click is mixed.
        prepare(go, source);
        source.Play();
        for (int i = 0; i < 60; ++i)
            audio.manager().Update();
        AudioAnalysis::Wave wave = audio.FinishAndRead();
        // The click is found by its level, not by a fixed frame, so latency before it doesn't
        // shift the window. With no sample reaching 0.5, the result is -1, which can't be mistaken
        // for the level of a silent tail.
        const long long onset = AudioAnalysis::OnsetFrame(wave, 0, 0.5f);
        if (onset < 0)
            return -1.0f;
        // A hundredth of a second after the click, for a quarter of a second.
        const size_t from = static_cast<size_t>(onset) + 480;
        return AudioAnalysis::Rms(wave, 0, from, from + 12000);
    }

    // The output of a mono clip of these 48 kHz samples played once in 2D by
    // a source beside a listener, for 40 blocks; prepare adds and sets the
    // components under test.
    AudioAnalysis::Wave Render(const std::vector<float>& samples, const std::function<void(Orvik::GameObject&)>& prepare)
    {
        // The counter gives each render a file of its own, so a later render in the same test
        // doesn't write over an earlier one's resource.
        const std::string path = m_Data + "/render" + std::to_string(m_Renders++) + ".resource";
        const std::vector<unsigned char> wav = MediaWriter::WriteWAV(samples, 1, 48000);
        EXPECT_TRUE(WriteFileContent(path, std::string(wav.begin(), wav.end())));
        // Each render has its own manager, so nothing still ringing from one can reach the next.
        // The objects made below are destroyed by hand while this manager lives and are therefore
        // kept out of m_Objects.
        TestAudioManager audio;
        AudioClip* clip = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kCreateRegistered));
        clip->m_Resource.m_Source = path.c_str();
        clip->m_Resource.m_Size = wav.size();
        clip->m_Channels = 1;
        clip->m_Frequency = 48000;
        clip->m_Length = static_cast<float>(samples.size()) / 48000.0f;
        clip->AwakeFromLoad(kDefaultAwakeFromLoad);
        Orvik::GameObject& listener = CreateGameObject("ears", "Transform", "AudioListener", nullptr);
        Orvik::GameObject& go = CreateGameObject("filtered", "Transform", "AudioSource", nullptr);
        AudioSource& source = *go.QueryComponent<AudioSource>();
        source.m_audioClip = clip;
        // Set before prepare runs, so prepare may still choose another blend.
        source.SetPanLevel(0.0f);
        prepare(go);
        source.Play();
        for (int i = 0; i < 40; ++i)
            audio.manager().Update();
        // Stopped first, then the source is destroyed before the clip it points at.
        source.Stop(true);
        DestroyObjectHighLevel(&go);
        DestroyObjectHighLevel(&listener);
        DestroySingleObject(clip);
        return audio.FinishAndRead();
    }

    std::unique_ptr<ScopedTimeManager> m_Time;
    // Number of renders so far in this test; it makes the file names in Render unique.
    int m_Renders = 0;
    std::string m_Data;
    std::string m_PreviousFolder;
    // The click file from SetUp, shared by the clips that Click() makes.
    StreamedResource m_Resource;
    // Game objects that TearDown destroys with their components. Tests that loop over several
    // managers empty it themselves on each pass.
    std::vector<Orvik::GameObject*> m_Objects;
    // Objects outside any game object, loose components and clips, destroyed after m_Objects.
    std::vector<Object*> m_Loose;
};
} // namespace

TEST_F(AudioFilterTest, StoredValuesAreHeldToTheirRangesAndNaNIsLeft)
{
    AudioChorusFilter& chorus = Loose<AudioChorusFilter>();
    chorus.m_Delay = 0.0f;
    chorus.m_Depth = 3.0f;
    chorus.CheckConsistency();
    EXPECT_FLOAT_EQ(0.1f, chorus.m_Delay);
    EXPECT_EQ(1.0f, chorus.m_Depth);

    AudioEchoFilter& echo = Loose<AudioEchoFilter>();
    // Given value and the value held. 20000 comes down to 5000 and 3 goes up to 10. 2147483648 is
    // -2147483648 when taken as a signed 32-bit number, and it lands on the lower bound, not the
    // upper one. 700 lies inside the range and is kept.
    const std::pair<uint32_t, uint32_t> delays[] = {{20000, 5000}, {3, 10}, {2147483648u, 10}, {700, 700}};
    for (const auto& delay : delays)
    {
        echo.m_Delay = delay.first;
        echo.CheckConsistency();
        EXPECT_EQ(delay.second, echo.m_Delay) << delay.first;
    }

    AudioHighPassFilter& high = Loose<AudioHighPassFilter>();
    high.m_CutoffFrequency = 30000.0f;
    // NaN compares false with both bounds, and the filter's check leaves it as it is. The reverb
    // zone's check treats it differently, as a later test shows.
    high.m_HighpassResonanceQ = std::nanf("");
    high.CheckConsistency();
    EXPECT_EQ(22000.0f, high.m_CutoffFrequency);
    EXPECT_TRUE(std::isnan(high.m_HighpassResonanceQ));

    AudioReverbFilter& reverb = Loose<AudioReverbFilter>();
    // A new filter holds 10 here, and the check sets it to 0; this is not a clamp to a range,
    // unlike the two reference frequencies below.
    EXPECT_EQ(10.0f, reverb.m_RoomRolloff);
    reverb.m_HFReference = 5.0f;
    reverb.m_LFReference = 50000.0f;
    reverb.CheckConsistency();
    EXPECT_EQ(0.0f, reverb.m_RoomRolloff);
    EXPECT_EQ(20.0f, reverb.m_HFReference);
    EXPECT_EQ(10000.0f, reverb.m_LFReference);
}

TEST_F(AudioFilterTest, UpdateSendsEveryFieldInParameterOrderAsItStands)
{
    TestAudioManager audio({}, "none");
    // Opened after the manager is up, so its start-up calls are not in the log.
    CallLogScope logging;
    Orvik::GameObject& go = Make("AudioSource", "AudioEchoFilter", "AudioHighPassFilter", "AudioChorusFilter");
    AudioEchoFilter& echo = *go.QueryComponent<AudioEchoFilter>();
    FMOD::DSP* echoUnit = echo.GetDSP();
    ASSERT_NE(nullptr, echoUnit);
    // Making the unit has already sent parameters. Clearing here leaves just what the Update below
    // sends.
    FMODKitTest::ClearCallLogs();
    echo.m_Delay = 20000;
    echo.CheckConsistency();
    echo.Update();
    // The echo has no send for parameter 2; the others go out in rising order.
    EXPECT_EQ(std::vector<int>({0, 1, 3, 4}), SentIndices(echoUnit));
    EXPECT_EQ(std::vector<float>({5000.0f}), SentTo(echoUnit, 0));
    echo.m_Delay = 3;
    echo.CheckConsistency();
    echo.Update();
    // The log was not cleared in between, so both updates show, each with the value its check had
    // held: 20000 as 5000, then 3 as 10.
    EXPECT_EQ(std::vector<float>({5000.0f, 10.0f}), SentTo(echoUnit, 0));

    // A script's value goes out as it stands; the unit holds to its range.
    AudioHighPassFilter& high = *go.QueryComponent<AudioHighPassFilter>();
    FMOD::DSP* highUnit = high.GetDSP();
    // CheckConsistency is left out on purpose: Update sends the raw 30000, and the unit itself
    // holds it at 22000. The field keeps 30000 until the check further down brings it to the same
    // limit.
    high.m_CutoffFrequency = 30000.0f;
    high.Update();
    EXPECT_EQ(30000.0f, SentTo(highUnit, 0).back());
    float held = 0.0f;
    highUnit->getParameter(0, &held, nullptr, 0);
    EXPECT_EQ(22000.0f, held);
    high.CheckConsistency();
    EXPECT_EQ(22000.0f, high.m_CutoffFrequency);

    AudioChorusFilter& chorus = *go.QueryComponent<AudioChorusFilter>();
    FMODKitTest::ClearCallLogs();
    chorus.Update();
    EXPECT_EQ(std::vector<int>({0, 1, 2, 3, 4, 5, 6}), SentIndices(chorus.GetDSP()));
}

TEST_F(AudioFilterTest, ADisabledFilterMakesItsUnitBypassedAndBypassEffectsSwitchesUnitsOff)
{
    TestAudioManager audio({}, "none");
    Orvik::GameObject& go = Make("AudioSource", "AudioLowPassFilter");
    AudioLowPassFilter& lowpass = *go.QueryComponent<AudioLowPassFilter>();
    // Drops the unit the component already had, so that GetDSP must make a new one while the
    // filter is disabled. That new unit has to start bypassed.
    lowpass.Cleanup();
    lowpass.SetEnabled(false);
    FMOD::DSP* unit = lowpass.GetDSP();
    ASSERT_NE(nullptr, unit);
    bool bypass = false;
    unit->getBypass(&bypass);
    EXPECT_TRUE(bypass);

    AudioSource& source = *go.QueryComponent<AudioSource>();
    // The source never plays here, so its channel groups are made by hand before the effects are
    // switched.
    source.CreateFMODGroups();
    bool active = false;
    // Bypassing effects uses the unit's active flag, while a disabled filter uses its bypass flag.
    // The two are separate, so turning this off again makes the unit active without enabling the
    // filter.
    source.SetBypassEffects(true);
    unit->getActive(&active);
    EXPECT_FALSE(active);
    source.SetBypassEffects(false);
    unit->getActive(&active);
    EXPECT_TRUE(active);
}

TEST_F(AudioFilterTest, AnEmptyComponentSlotIsPassedOverByTheListenersAndTheSourcesFilterWalks)
{
    TestAudioManager audio({}, "none");
    Orvik::GameObject& go = Make("AudioSource", "AudioListener", "AudioLowPassFilter");
    FMOD::DSP* unit = go.QueryComponent<AudioLowPassFilter>()->GetDSP();
    ASSERT_NE(nullptr, unit);
    // A slot of an object still being read names a component not made yet.
    go.GetComponentContainerInternal().push_back(Orvik::GameObject::ComponentPair(AudioLowPassFilter::kClassID, nullptr));
    AudioSource& source = *go.QueryComponent<AudioSource>();
    source.CreateFMODGroups();
    go.QueryComponent<AudioListener>()->ApplyFilters();
    source.ApplyFilters();
    source.SetBypassEffects(true);
    bool active = true;
    unit->getActive(&active);
    EXPECT_FALSE(active);
    std::vector<FMOD::DSP*> units;
    source.GetFilterComponents(units, false);
    // One unit is listed: the empty slot adds neither a null nor a second entry.
    EXPECT_EQ(std::vector<FMOD::DSP*>{unit}, units);
    // The source and the listener are cleaned up while the slot is still there; then it is
    // removed, so destroying the object in TearDown doesn't meet it.
    source.Cleanup();
    go.QueryComponent<AudioListener>()->Cleanup();
    go.GetComponentContainerInternal().pop_back();
}

TEST_F(AudioFilterTest, ALowPassCurveGetsItsDefaultKeyAndOlderCurvesAreScaledByTheSource)
{
    AudioLowPassFilter& lowpass = Loose<AudioLowPassFilter>();
    EXPECT_EQ(0, lowpass.lowpassLevelCustomCurve.GetKeyCount());
    // The default key is put into an empty curve by the check, not by the constructor, and depends
    // on the cutoff: 1 - 5000 / 22000 = 0.772727.
    lowpass.CheckConsistency();
    ASSERT_EQ(1, lowpass.lowpassLevelCustomCurve.GetKeyCount());
    EXPECT_EQ(0.0f, lowpass.lowpassLevelCustomCurve.GetKey(0).time);
    EXPECT_EQ(0.77272725f, lowpass.lowpassLevelCustomCurve.GetKey(0).value);
    // Empties the curve, since the check adds its key to an empty one. At 22000 the new key is 1 -
    // 22000 / 22000 = 0.
    lowpass.lowpassLevelCustomCurve.Assign(nullptr, nullptr);
    lowpass.m_CutoffFrequency = 22000.0f;
    lowpass.CheckConsistency();
    EXPECT_EQ(0.0f, lowpass.lowpassLevelCustomCurve.GetKey(0).value);
    // Reset restores the cutoff and the curve together, so the key again matches 5000.
    lowpass.Reset();
    EXPECT_EQ(5000.0f, lowpass.m_CutoffFrequency);
    EXPECT_EQ(0.77272725f, lowpass.lowpassLevelCustomCurve.GetKey(0).value);

    // Stored as version 2, beside a source with MaxDistance 500 and without one.
    for (bool withSource : {true, false})
    {
        SCOPED_TRACE(withSource ? "beside a source" : "alone");
        // Written from and read into the filter on its game object, which the stored form names.
        Orvik::GameObject& go = withSource ? Make("AudioSource", "AudioLowPassFilter") : Make("AudioListener", "AudioLowPassFilter");
        AudioLowPassFilter& read = *go.QueryComponent<AudioLowPassFilter>();
        // Two keys at distances 0 and 250 replace whatever the curve held, so the second key's
        // time shows whether it was scaled.
        read.lowpassLevelCustomCurve.Assign(nullptr, nullptr);
        read.lowpassLevelCustomCurve.AddKey(AnimationCurve::Keyframe(0.0f, 0.0f));
        read.lowpassLevelCustomCurve.AddKey(AnimationCurve::Keyframe(250.0f, 1.0f));
        TypeTree tree;
        GenerateObjectTree(read, tree);
        // The bytes are written in the present layout; just the version in the type tree is
        // lowered, which sends the read down the upgrade path.
        tree.GetNodeMutable(size_t(0)).m_Version = 2;
        const dynamic_array<UInt8> bytes = WriteObjectToBytes(read);
        EXPECT_FALSE(read.m_NeedsCurveScaling);
        SafeReadObjectFromBytes(read, tree, bytes);
        // Reading merely notes that the curve needs scaling. The division waits for AwakeFromLoad,
        // when the source beside the filter can be asked for its distance.
        EXPECT_TRUE(read.m_NeedsCurveScaling);
        read.AwakeFromLoad(kDefaultAwakeFromLoad);
        // Beside the source 250 / 500 = 0.5. Alone there is no distance to divide by, and the key
        // stays at 250.
        EXPECT_FLOAT_EQ(withSource ? 0.5f : 250.0f, read.lowpassLevelCustomCurve.GetKey(1).time);
    }
}

TEST_F(AudioFilterTest, ASourceWhoseOnlyFilterIsBuiltInTellsItNeedsACustomOne)
{
    TestAudioManager audio({}, "none");
    Orvik::GameObject& go = Make("AudioSource", "AudioLowPassFilter");
    go.SetName("Clicks");
    LogCapture log;
    // The source has no clip, and a low-pass makes no sound of its own, so there is nothing to
    // play. The message carries the game object's name, set above.
    go.QueryComponent<AudioSource>()->Play();
    EXPECT_TRUE(log.Contains("Only custom filters can be played. Please add a custom filter or an audioclip to the audiosource (Clicks)."));
}

TEST_F(AudioFilterTest, TheReverbFilterSendsItsFieldsAndAChosenPresetsValues)
{
    TestAudioManager audio({}, "none");
    CallLogScope logging;
    Orvik::GameObject& go = Make("AudioSource", "AudioReverbFilter");
    AudioReverbFilter& reverb = *go.QueryComponent<AudioReverbFilter>();
    FMOD::DSP* unit = reverb.GetDSP();
    ASSERT_NE(nullptr, unit);
    // Removes the sends made when the unit was created, so the count of 14 is that of one Update.
    FMODKitTest::ClearCallLogs();
    reverb.Update();
    ASSERT_EQ(14u, SentIndices(unit).size());
    EXPECT_EQ(0.0f, SentTo(unit, 0).back());
    EXPECT_EQ(-10000.0f, SentTo(unit, 5).back());
    EXPECT_EQ(0.04f, SentTo(unit, 8).back());
    EXPECT_EQ(250.0f, SentTo(unit, 13).back());

    // Set to an unusual value first, to show below that choosing a preset leaves this field alone.
    reverb.m_ReflectionsDelay = 0.15f;
    // The preset's values are copied into the component's own fields, so a script reads them back
    // at once.
    reverb.SetReverbPreset(12);
    EXPECT_EQ(-1000.0f, reverb.m_Room);
    EXPECT_EQ(-4000.0f, reverb.m_RoomHF);
    EXPECT_EQ(0.3f, reverb.m_DecayTime);
    EXPECT_EQ(0.1f, reverb.m_DecayHFRatio);
    EXPECT_EQ(-1831.0f, reverb.m_ReflectionsLevel);
    EXPECT_EQ(-1630.0f, reverb.m_ReverbLevel);
    EXPECT_EQ(0.03f, reverb.m_ReverbDelay);
    EXPECT_EQ(100.0f, reverb.m_Density);
    EXPECT_EQ(0.15f, reverb.m_ReflectionsDelay);

    // While a preset is chosen its values win over a script's.
    reverb.SetReverbPreset(1);
    reverb.m_Room = -500.0f;
    reverb.m_DryLevel = -200.0f;
    reverb.Update();
    EXPECT_EQ(-1000.0f, SentTo(unit, 1).back());
    EXPECT_EQ(-200.0f, SentTo(unit, 0).back());

    // Numbers on either side of the table mean the component's own fields. SetReverbPreset sends
    // them itself, with no Update needed here, whereas a zone waits for SetFMODValues.
    for (int user : {27, -1})
    {
        reverb.m_Room = -500.0f;
        reverb.SetReverbPreset(user);
        EXPECT_EQ(-500.0f, reverb.m_Room) << user;
        EXPECT_EQ(-500.0f, SentTo(unit, 1).back()) << user;
    }
}

TEST_F(AudioFilterTest, AReverbFilterPresetLeavesATailAfterAClickAndTheOffPresetNone)
{
    float tails[2] = {};
    // Preset 12 fills tails[0] and preset 0 fills tails[1], each under a manager of its own.
    for (int preset : {12, 0})
    {
        SCOPED_TRACE(preset);
        TestAudioManager audio;
        tails[preset == 12 ? 0 : 1] = TailAfterClick(audio,
                                                     [&](Orvik::GameObject& go, AudioSource& source)
                                                     {
                                                         AddComponent(go, "AudioReverbFilter", nullptr);
                                                         go.QueryComponent<AudioReverbFilter>()->SetReverbPreset(preset);
                                                         source.SetPanLevel(0.0f);
                                                     });
        // The objects are destroyed while this pass's manager still exists, and the list is
        // cleared so that TearDown doesn't destroy them again. The clip stays in m_Loose.
        for (Orvik::GameObject* go : m_Objects)
            DestroyObjectHighLevel(go);
        m_Objects.clear();
    }
    EXPECT_GT(tails[0], 1e-4f);
    // Rules out the -1 that stands for a click never found; without it, a source that stayed
    // silent would pass as having no tail.
    EXPECT_GE(tails[1], 0.0f);
    EXPECT_LT(tails[1], 1e-6f);
}

TEST_F(AudioFilterTest, ANewZoneHoldsPresetOneAndResetRestoresIt)
{
    AudioReverbZone& zone = Loose<AudioReverbZone>();
    // Used on the new zone and again after Reset, so both must give the same state. The distances
    // and the rolloff are not compared with the table but with fixed values.
    auto expectPresetOne = [&]()
    {
        EXPECT_EQ(1, zone.m_ReverbPreset);
        EXPECT_EQ(10.0f, zone.m_MinDistance);
        EXPECT_EQ(15.0f, zone.m_MaxDistance);
        EXPECT_EQ(ReverbPresets[1].Room, zone.m_Room);
        EXPECT_EQ(ReverbPresets[1].RoomHF, zone.m_RoomHF);
        EXPECT_EQ(ReverbPresets[1].DecayTime, zone.m_DecayTime);
        EXPECT_EQ(ReverbPresets[1].DecayHFRatio, zone.m_DecayHFRatio);
        EXPECT_EQ(ReverbPresets[1].Reflections, zone.m_Reflections);
        EXPECT_EQ(ReverbPresets[1].ReflectionsDelay, zone.m_ReflectionsDelay);
        EXPECT_EQ(ReverbPresets[1].Reverb, zone.m_Reverb);
        EXPECT_EQ(ReverbPresets[1].ReverbDelay, zone.m_ReverbDelay);
        EXPECT_EQ(0.0f, zone.m_RoomRolloffFactor);
    };
    expectPresetOne();
    // Moves the fields away from preset one, together with a distance and the rolloff, which makes
    // the Reset below do visible work.
    zone.SetReverbPreset(9);
    zone.m_MaxDistance = 3.0f;
    zone.m_RoomRolloffFactor = 5.0f;
    zone.Reset();
    expectPresetOne();
}

TEST_F(AudioFilterTest, ZoneValuesAreHeldToTheirRanges)
{
    AudioReverbZone& zone = Loose<AudioReverbZone>();
    // Both distances are negative and both come up to 0, which also keeps the outer one no smaller
    // than the inner one.
    zone.m_MinDistance = -4.0f;
    zone.m_MaxDistance = -8.0f;
    zone.m_DecayTime = 0.0f;
    zone.m_HFReference = 500.0f;
    zone.m_Reflections = 5000;
    // The check holds the rolloff at its upper limit of 10; it is AwakeFromLoad that drops it to
    // 0, as a later test shows.
    zone.m_RoomRolloffFactor = 30.0f;
    zone.CheckConsistency();
    EXPECT_EQ(0.0f, zone.m_MinDistance);
    EXPECT_EQ(0.0f, zone.m_MaxDistance);
    EXPECT_FLOAT_EQ(0.1f, zone.m_DecayTime);
    EXPECT_EQ(1000.0f, zone.m_HFReference);
    EXPECT_EQ(1000, zone.m_Reflections);
    EXPECT_EQ(10.0f, zone.m_RoomRolloffFactor);
    // The outer distance stood at 0, so setting the inner one to 6 pushes it up to 6 as well. The
    // outer distance must not fall below the inner one.
    zone.SetMinDistance(6.0f);
    EXPECT_EQ(6.0f, zone.m_MaxDistance);
}

// A script's value that is not finite leaves a source's spatial settings and
// a zone's ranges as they were (or at the field's default), always finite.
TEST_F(AudioFilterTest, ValuesThatAreNotFiniteLeaveEverySpatialSettingFinite)
{
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    AudioSource& source = Loose<AudioSource>();
    AudioReverbZone& zone = Loose<AudioReverbZone>();
    // One row for each setter: how to set it, how to read it, and a valid value to start from. The
    // functions hold references to the source and the zone above, so the rows share those two
    // objects.
    struct Case
    {
        const char* name;
        std::function<void(float)> set;
        std::function<float()> get;
        float before;
    };
    // The starting values must lie inside their ranges and fit together, since a minimum can move
    // its maximum: 2 goes with 40 on the source and 3 with 30 on the zone. Otherwise the valid set
    // itself would read back changed.
    const Case cases[] = {
        {"spatial blend", [&](float v) { source.SetPanLevel(v); }, [&] { return source.GetPanLevel(); }, 0.25f},
        {"spread", [&](float v) { source.SetSpread(v); }, [&] { return source.GetSpread(); }, 90.0f},
        {"reverb zone mix", [&](float v) { source.SetReverbZoneMix(v); }, [&] { return source.GetReverbZoneMix(); }, 0.5f},
        {"source min distance", [&](float v) { source.SetMinDistance(v); }, [&] { return source.MinDistance; }, 2.0f},
        {"source max distance", [&](float v) { source.SetMaxDistance(v); }, [&] { return source.MaxDistance; }, 40.0f},
        {"zone min distance", [&](float v) { zone.SetMinDistance(v); }, [&] { return zone.GetMinDistance(); }, 3.0f},
        {"zone max distance", [&](float v) { zone.SetMaxDistance(v); }, [&] { return zone.GetMaxDistance(); }, 30.0f},
    };
    for (const Case& c : cases)
        for (float bad : {nan, inf, -inf})
        {
            // The valid value is set afresh before each bad one, so every bad value is tried from
            // the same state.
            c.set(c.before);
            c.set(bad);
            EXPECT_EQ(c.before, c.get()) << c.name << " set to " << bad;
        }

    // A zone field a script stores directly takes its default at the check.
    zone.m_DecayTime = nan;
    zone.m_HFReference = inf;
    zone.m_Diffusion = -inf;
    zone.m_MinDistance = nan;
    zone.m_MaxDistance = inf;
    zone.CheckConsistency();
    EXPECT_FLOAT_EQ(1.49f, zone.m_DecayTime);
    EXPECT_EQ(5000.0f, zone.m_HFReference);
    // Minus infinity gives the default of 100 and not the bottom of the range: a value that isn't
    // finite is replaced, not clamped.
    EXPECT_EQ(100.0f, zone.m_Diffusion);
    EXPECT_EQ(10.0f, zone.m_MinDistance);
    EXPECT_EQ(15.0f, zone.m_MaxDistance);
}

TEST_F(AudioFilterTest, AZoneSendsItsPresetOrItsOwnFieldsToTheKitReverb)
{
    TestAudioManager audio({}, "none");
    Orvik::GameObject& go = Make("AudioReverbZone");
    AudioReverbZone& zone = *go.QueryComponent<AudioReverbZone>();
    FMOD::Reverb* reverb = zone.GetFMODReverb();
    ASSERT_NE(nullptr, reverb);
    bool active = false;
    reverb->getActive(&active);
    EXPECT_TRUE(active);
    // Activation has already sent preset one, with no call to SetFMODValues from here.
    EXPECT_EQ(ReverbPresets[1].Room, KitProperties(zone).Room);

    // A preset changes the fields at once and the kit at the next SetFMODValues.
    zone.SetReverbPreset(4);
    EXPECT_EQ(ReverbPresets[4].RoomHF, zone.m_RoomHF);
    EXPECT_EQ(ReverbPresets[1].RoomHF, KitProperties(zone).RoomHF);
    // Setting a distance sends everything, so the preset's values that were waiting in the fields
    // reach the kit along with it.
    zone.SetMinDistance(2.0f);
    EXPECT_EQ(ReverbPresets[4].RoomHF, KitProperties(zone).RoomHF);

    // The table wins while a preset is chosen; any other number sends the fields.
    zone.SetReverbPreset(1);
    // The field keeps the script's -500 even though the table's -1000 is sent; sending doesn't
    // write back into the zone.
    zone.m_Room = -500;
    zone.SetFMODValues();
    EXPECT_EQ(-500, zone.m_Room);
    EXPECT_EQ(-1000, KitProperties(zone).Room);
    // One number past the end of the table and two below it, down to the smallest int, which must
    // not be used as an index.
    for (int user : {27, -1, INT_MIN})
    {
        SCOPED_TRACE(user);
        // The preset is chosen before the field is written, since choosing one can overwrite the
        // fields.
        zone.SetReverbPreset(user);
        zone.m_Room = -500;
        zone.SetFMODValues();
        const FMOD_REVERB_PROPERTIES sent = KitProperties(zone);
        EXPECT_EQ(-500, sent.Room);
        // These three are sent as fixed values next to the zone's own fields; the test sets none
        // of them.
        EXPECT_EQ(-1, sent.Environment);
        EXPECT_EQ(831u, sent.Flags);
        EXPECT_EQ(0.25f, sent.ModulationTime);
    }

    // Deactivating keeps the kit reverb for the next activation.
    go.Deactivate(Orvik::kDeactivateNormal);
    reverb->getActive(&active);
    EXPECT_FALSE(active);
    EXPECT_FALSE(zone.m_ZoneNode.IsInList());
    go.Activate();
    EXPECT_EQ(reverb, zone.GetFMODReverb());
    EXPECT_TRUE(zone.m_ZoneNode.IsInList());
}

TEST_F(AudioFilterTest, AWokenZoneDropsItsRoomRolloffAndTheReverbSitsBelowTheMasterHead)
{
    TestAudioManager audio({}, "none");
    Orvik::GameObject& go = Make("AudioReverbZone");
    AudioReverbZone& zone = *go.QueryComponent<AudioReverbZone>();
    zone.m_RoomRolloffFactor = 3.0f;
    // Waking sets the rolloff to 0 whatever was stored, where CheckConsistency alone would have
    // kept 3 as a value within range.
    zone.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(0.0f, zone.m_RoomRolloffFactor);

    // Climbs from the master group's head to the unit it feeds, then looks at each input of that
    // unit. The zone's reverb must not be among them: as a neighbour of the head it would join the
    // sound after the master group instead of below it. Null arguments stand for results that
    // aren't wanted.
    FMOD::DSP *head = nullptr, *parent = nullptr;
    audio.manager().GetChannelGroup_FMODMaster()->getDSPHead(&head);
    head->getOutput(0, &parent, nullptr);
    int inputs = 0;
    parent->getNumInputs(&inputs);
    for (int i = 0; i < inputs; ++i)
    {
        FMOD::DSP* input = nullptr;
        parent->getInput(i, &input, nullptr);
        char name[32] = {};
        input->getInfo(name, nullptr, nullptr, nullptr, nullptr);
        EXPECT_STRNE("SFX Reverb", name);
    }
}

TEST_F(AudioFilterTest, AListenerInsideAZoneHearsATailAndOneBeyondItOrABypassingSourceNone)
{
    // Where the zone sits, whether the source bypasses zones, and whether a tail is expected. A
    // new zone reaches out to 15, so 40 is well outside it.
    struct Case
    {
        const char* name;
        float zoneAt;
        bool bypass;
        bool tail;
    } cases[] = {{"inside", 0.0f, false, true}, {"beyond the outer radius", 40.0f, false, false}, {"bypassing", 0.0f, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestAudioManager audio;
        Orvik::GameObject& zoneObject = Make("AudioReverbZone");
        zoneObject.QueryComponent<Transform>()->SetPosition(Vector3f(c.zoneAt, 0.0f, 0.0f));
        zoneObject.QueryComponent<AudioReverbZone>()->SetReverbPreset(7);
        // Choosing a preset on a zone changes its fields alone; this call passes them to the kit.
        zoneObject.QueryComponent<AudioReverbZone>()->SetFMODValues();
        const float tail = TailAfterClick(audio,
                                          [&](Orvik::GameObject&, AudioSource& source)
                                          {
                                              source.SetBypassReverbZones(c.bypass);
                                              // The source is played in 2D, so its own position
                                              // has no say in the level; what differs is the
                                              // zone's place and the bypass.
                                              source.SetPanLevel(0.0f);
                                          });
        EXPECT_EQ(c.tail, tail > 1e-4f) << tail;
        // As above, the objects must go before this pass's manager does, and the cleared list
        // keeps TearDown from destroying them twice.
        for (Orvik::GameObject* go : m_Objects)
            DestroyObjectHighLevel(go);
        m_Objects.clear();
    }
}

TEST_F(AudioFilterTest, ARestartMakesTheZonesReverbAfterTheListenersFilterIsInItsChain)
{
    TestAudioManager audio({}, "none");
    Orvik::GameObject& ears = Make("AudioListener", "AudioLowPassFilter");
    AudioReverbZone& zone = *Make("AudioReverbZone").QueryComponent<AudioReverbZone>();
    // Logging begins once the first filter unit and reverb exist, so the records found below come
    // from the restart.
    CallLogScope logging;
    AudioManager& manager = audio.manager();
    // Setting the configuration the manager already has still restarts the kit, and the units and
    // the reverb are made again.
    ASSERT_TRUE(manager.SetConfiguration(manager.GetConfiguration()));
    // The sequence number of the last matching call on one object, or 0 if there was none. The
    // numbers run across all objects, which is what lets a call on the filter's unit be compared
    // with one on the reverb.
    auto last = [](const void* object, const char* call)
    {
        uint64_t sequence = 0;
        for (const FMODKitTest::CallRecord& record : FMODKitTest::GetCallLog(object))
            if (record.call == call)
                sequence = record.sequence;
        return sequence;
    };
    // The unit and the reverb are fetched after the restart, because the ones from before it
    // belonged to the old kit system.
    const uint64_t filterPlaced = last(ears.QueryComponent<AudioLowPassFilter>()->GetDSP(), "addDSP");
    const uint64_t reverbSet = last(zone.GetFMODReverb(), "setProperties");
    ASSERT_NE(0u, filterPlaced);
    ASSERT_NE(0u, reverbSet);
    // A higher number is a later call: the reverb got its properties after the listener's filter
    // was in the chain.
    EXPECT_GT(reverbSet, filterPlaced);
}

namespace
{
// One second at 48 kHz. Each tone has a peak of 0.25, so two together stay at or below 0.5 and
// don't clip.
std::vector<float> Tones(std::initializer_list<double> frequencies)
{
    std::vector<float> sum(48000, 0.0f);
    for (double frequency : frequencies)
    {
        const std::vector<float> tone = MediaWriter::Sine(48000, 1, 48000, frequency, 0.25f);
        for (size_t i = 0; i < sum.size(); ++i)
            sum[i] += tone[i];
    }
    return sum;
}

// The level of a band of the left side, in decibels against the same band
// of a reference, from the 8192th frame over 16384 frames.
double BandGain(const AudioAnalysis::Wave& wave, const AudioAnalysis::Wave& reference, double low, double high)
{
    // Dividing by the same band of an unfiltered render cancels the source's level and the
    // analysis's own scale, leaving the filter's effect. Frames 8192 to 24576 lie past the start
    // and the filter's settling and inside the one-second clip. The window resolves about 48000 /
    // 16384 = 2.9 Hz.
    return AudioAnalysis::Decibels(AudioAnalysis::BandPower(wave, 0, 8192, 16384, low, high) /
                                   AudioAnalysis::BandPower(reference, 0, 8192, 16384, low, high));
}

// The frame of the largest magnitude of the left side in [from, to).
size_t PeakFrame(const AudioAnalysis::Wave& wave, size_t from, size_t to)
{
    // Stops at the end of a short wave and returns from when the range is empty. Of equal peaks
    // the earliest wins.
    size_t best = from;
    for (size_t f = from; f < to && f < wave.Frames(); ++f)
        if (std::fabs(wave.At(f, 0)) > std::fabs(wave.At(best, 0)))
            best = f;
    return best;
}
} // namespace

TEST_F(AudioFilterTest, EachFilterComponentChangesTheSoundItFilters)
{
    const std::vector<float> lowAndHigh = Tones({200.0, 8000.0});
    const std::vector<float> sine = MediaWriter::Sine(48000, 1, 48000, 440.0, 0.5f);
    const std::vector<float> click = MediaWriter::Clicks(48000, 1, {0});
    // Renders the same samples along the same path with no filter added, as the reference to
    // compare with.
    const auto none = [](Orvik::GameObject&) {};

    {
        SCOPED_TRACE("low pass at 1 kHz, 24 dB an octave");
        const AudioAnalysis::Wave reference = Render(lowAndHigh, none);
        const AudioAnalysis::Wave wave = Render(lowAndHigh,
                                                [](Orvik::GameObject& go)
                                                {
                                                    AddComponent(go, "AudioLowPassFilter", nullptr);
                                                    go.QueryComponent<AudioLowPassFilter>()->m_CutoffFrequency = 1000.0f;
                                                    // Writing the field doesn't reach the unit by
                                                    // itself; Update sends it.
                                                    go.QueryComponent<AudioLowPassFilter>()->Update();
                                                });
        // A fifth of the cutoff passes; three octaves above, about 72 dB down.
        EXPECT_NEAR(0.0, BandGain(wave, reference, 190.0, 210.0), 1.0);
        // 8000 Hz is log2(8000 / 1000) = 3 octaves above the cutoff, and 3 * 24 = 72 dB.
        EXPECT_NEAR(-72.0, BandGain(wave, reference, 7900.0, 8100.0), 6.0);
    }
    {
        SCOPED_TRACE("high pass at 1 kHz");
        const AudioAnalysis::Wave reference = Render(lowAndHigh, none);
        const AudioAnalysis::Wave wave = Render(lowAndHigh,
                                                [](Orvik::GameObject& go)
                                                {
                                                    AddComponent(go, "AudioHighPassFilter", nullptr);
                                                    go.QueryComponent<AudioHighPassFilter>()->m_CutoffFrequency = 1000.0f;
                                                    go.QueryComponent<AudioHighPassFilter>()->Update();
                                                });
        // 2.3 octaves below the cutoff, about 56 dB down; three above, unchanged.
        EXPECT_NEAR(-56.0, BandGain(wave, reference, 190.0, 210.0), 6.0);
        // The mirror of the low-pass case. 200 Hz lies log2(1000 / 200) = 2.32 octaves below the
        // cutoff, and 2.32 * 24 is about 56 dB, while the 8 kHz tone comes through as it was.
        EXPECT_NEAR(0.0, BandGain(wave, reference, 7900.0, 8100.0), 1.0);
    }
    {
        SCOPED_TRACE("distortion");
        const AudioAnalysis::Wave reference = Render(sine, none);
        const AudioAnalysis::Wave wave = Render(sine,
                                                [](Orvik::GameObject& go)
                                                {
                                                    AddComponent(go, "AudioDistortionFilter", nullptr);
                                                    go.QueryComponent<AudioDistortionFilter>()->m_DistortionLevel = 0.9f;
                                                    go.QueryComponent<AudioDistortionFilter>()->Update();
                                                });
        // A symmetric clipper gives a sine odd harmonics; the clean sine has none.
        auto third = [](const AudioAnalysis::Wave& w)
        {
            // The third harmonic of 440 Hz is 1320 Hz, inside the upper band. It is measured
            // against the fundamental of the same wave, so a change in overall level made by the
            // filter doesn't count.
            return AudioAnalysis::Decibels(AudioAnalysis::BandPower(w, 0, 8192, 16384, 1300.0, 1340.0) /
                                           AudioAnalysis::BandPower(w, 0, 8192, 16384, 420.0, 460.0));
        };
        EXPECT_LT(third(reference), -80.0);
        EXPECT_GT(third(wave), -30.0);
    }
    {
        SCOPED_TRACE("echo of 100 ms, decay 0.5");
        const AudioAnalysis::Wave wave = Render(click,
                                                [](Orvik::GameObject& go)
                                                {
                                                    AddComponent(go, "AudioEchoFilter", nullptr);
                                                    AudioEchoFilter& echo = *go.QueryComponent<AudioEchoFilter>();
                                                    echo.m_Delay = 100;
                                                    echo.m_DecayRatio = 0.5f;
                                                    echo.Update();
                                                });
        // All positions below are counted from the click as it was heard, not from frame 0, so the
        // delay before it drops out.
        const long long onset = AudioAnalysis::OnsetFrame(wave, 0, 0.5f);
        ASSERT_GE(onset, 0);
        const size_t at = static_cast<size_t>(onset);
        // Repeats every 4800 frames, each half the one before, and silence between.
        const size_t first = PeakFrame(wave, at + 4000, at + 5600);
        // The windows reach 800 frames to each side of the expected repeats: 100 ms is 4800
        // frames, so they are centred on 4800 and 9600 and can't take one repeat for the other.
        const size_t second = PeakFrame(wave, at + 8800, at + 10400);
        EXPECT_NEAR(4800.0, static_cast<double>(first - at), 2.0);
        EXPECT_NEAR(9600.0, static_cast<double>(second - at), 2.0);
        EXPECT_GT(std::fabs(wave.At(first, 0)), 0.1f);
        EXPECT_NEAR(0.5f, std::fabs(wave.At(second, 0)) / std::fabs(wave.At(first, 0)), 0.05f);
        // From 1 ms after the click up to the first repeat's window there should be nothing.
        EXPECT_LT(AudioAnalysis::Peak(wave, 0, at + 48, at + 4000), 0.01f);
    }
    {
        SCOPED_TRACE("chorus of 40 ms, dry mix 0.5");
        // The component is added and left alone, so this covers its default values and that adding
        // it is enough to send them.
        const AudioAnalysis::Wave wave = Render(click, [](Orvik::GameObject& go) { AddComponent(go, "AudioChorusFilter", nullptr); });
        // The lower threshold is needed because the dry click arrives at half its level, right at
        // the 0.5 used for the echo.
        const long long onset = AudioAnalysis::OnsetFrame(wave, 0, 0.2f);
        ASSERT_GE(onset, 0);
        const size_t at = static_cast<size_t>(onset);
        // The click at half its level, then its delayed copies about 40 ms on.
        EXPECT_NEAR(0.5f, AudioAnalysis::Peak(wave, 0, at, at + 4), 0.02f);
        // 1440 frames are 30 ms and 2400 are 50 ms. The first 30 ms after the click must be quiet,
        // and the delayed copies, about 40 ms on, fall in the window after that.
        EXPECT_LT(AudioAnalysis::Peak(wave, 0, at + 48, at + 1440), 0.01f);
        EXPECT_GT(AudioAnalysis::Peak(wave, 0, at + 1440, at + 2400), 0.1f);
    }
}
