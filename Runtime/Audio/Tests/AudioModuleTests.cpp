// The audio module: its twenty classes in the registry (the built ones as
// themselves, the others as their rows), its interface object from
// initialisation to clean-up, and the frame's update reaching the kit.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/BaseClasses/BaseObject.h"

namespace
{
struct ClassRow
{
    int classID;
    const char* name;
    int baseID;
    bool isAbstract;
};

// The module's classes in their registration order.
const ClassRow kAudioClasses[] = {
    {11, "AudioManager", 6, false},
    {81, "AudioListener", 180, false},
    {82, "AudioSource", 180, false},
    {83, "AudioClip", 271, false},
    {180, "AudioBehaviour", 8, true},
    {271, "SampleClip", 130, false},
    {164, "AudioReverbFilter", 181, false},
    {165, "AudioHighPassFilter", 181, false},
    {166, "AudioChorusFilter", 181, false},
    {167, "AudioReverbZone", 8, false},
    {168, "AudioEchoFilter", 181, false},
    {169, "AudioLowPassFilter", 181, false},
    {170, "AudioDistortionFilter", 181, false},
    {181, "AudioFilter", 8, true},
    {240, "AudioMixer", 130, false},
    {273, "AudioMixerGroup", 130, false},
    {272, "AudioMixerSnapshot", 130, false},
    {237, "BaseVideoTexture", 27, true},
    {152, "MovieTexture", 237, false},
    {158, "WebCamTexture", 27, false},
};

TEST(AudioModule, RegistersItsTwentyClasses)
{
    RegisterAudioTestClassesOnce();
    for (const ClassRow& row : kAudioClasses)
    {
        SCOPED_TRACE(row.name);
        const Object::RTTI* rtti = Object::ClassIDToRTTI(row.classID);
        ASSERT_NE(nullptr, rtti);
        EXPECT_STREQ(row.name, rtti->className);
        ASSERT_NE(nullptr, rtti->base);
        EXPECT_EQ(row.baseID, rtti->base->classID);
        EXPECT_EQ(row.isAbstract, rtti->isAbstract);
        EXPECT_EQ(row.isAbstract, rtti->factory == nullptr);
    }
    // The built classes are themselves, not their rows, also as the base of
    // rows registered before them.
    const Object::RTTI* manager = Object::ClassIDToRTTI(AudioManager::kClassID);
    EXPECT_EQ(static_cast<int>(sizeof(AudioManager)), manager->size);
    EXPECT_EQ(static_cast<int>(sizeof(AudioFilter)), Object::ClassIDToRTTI(AudioFilter::kClassID)->size);
    EXPECT_EQ(Object::ClassIDToRTTI(AudioFilter::kClassID), Object::ClassIDToRTTI(164)->base);
    Object* produced = Object::Produce(AudioManager::kClassID, 0, kMemBaseObject, kCreateRegistered);
    EXPECT_NE(nullptr, dynamic_cast<AudioManager*>(produced));
    DestroySingleObject(produced);
}

TEST(AudioModule, TheInterfaceLivesFromInitialisationToCleanupAndRunsTheKitOncePerFrame)
{
    EXPECT_EQ(nullptr, GetIAudio());
    InitializeModule_Audio();
    IAudio* audio = GetIAudio();
    ASSERT_NE(nullptr, audio);
    EXPECT_NE(nullptr, dynamic_cast<AudioModule*>(audio));
    // Without an audio manager the frame's calls do nothing.
    audio->Update();
    audio->SetApplicationPause(true);
    {
        TestAudioManager manager;
        FMOD::System* system = manager.system();
        unsigned int block = 0;
        system->getDSPBufferSize(&block, nullptr);
        const uint64_t before = KitClock(system);
        for (int frame = 0; frame < 3; ++frame)
            audio->Update();
        EXPECT_EQ(before + 3 * block, KitClock(system));

        audio->SetListenerPause(true);
        EXPECT_TRUE(manager.manager().GetListenerPause());
        audio->SetListenerPause(false);
        EXPECT_FALSE(manager.manager().GetListenerPause());

        // The manager's wake through the interface applies the volume.
        manager.manager().m_Volume = 0.5f;
        audio->AudioManagerAwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(0.5f, manager.manager().GetVolume());

        FMOD::DSP* head = nullptr;
        manager.manager().GetChannelGroup_FMODMaster()->getDSPHead(&head);
        FMOD::DSP* unit = nullptr;
        head->getInput(0, &unit, nullptr);
        audio->SetBypassOnDSP(unit, true);
        bool bypass = false;
        unit->getBypass(&bypass);
        EXPECT_TRUE(bypass);
        audio->SetBypassOnDSP(nullptr, true);
    }
    // The parts still to come keep their empty answers.
    EXPECT_EQ(nullptr, audio->CreateAudioCustomFilter(nullptr));
    EXPECT_EQ(nullptr, audio->GetDSPFromAudioCustomFilter(nullptr));
    audio->DeleteAudioCustomFilter(nullptr);
    CleanupModule_Audio();
    EXPECT_EQ(nullptr, GetIAudio());
}
} // namespace
