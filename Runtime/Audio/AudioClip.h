// The sound asset. SampleClip (class 271) holds the stored description of
// one encoded sound and its range in a resource file, and owns the clip's
// SoundHandle; AudioClip (class 83) adds the stored form and the wake-up that
// builds the sound. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/File/StreamedResource.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/LinkedList.h"

class SampleClip : public NamedObject
{
public:
    SampleClip(MemLabelId label, ObjectCreationMode mode);
    ~SampleClip() override;

    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClass();
    static int GetClassIDStatic() { return kClassID; }
    int GetClassIDVirtualInternal() const override { return kClassID; }
    DECLARE_OBJECT_SERIALIZE()

    void MainThreadCleanup() override;

    // The load state of the clip's sound (0 without one).
    virtual int GetLoadState() const;
    bool LoadAudioData();
    bool UnloadAudioData();
    bool GetPreloadAudioData() const { return m_PreloadAudioData; }
    int GetCompressionFormat() const { return m_CompressionFormat; }
    // A channel for the clip's sound; startTime (DSP clock ticks) delays its
    // start when not 0.
    SoundChannel AllocateChannel(bool paused, uint64_t startTime);
    // Builds the sound from the resource file (when preloaded or requested).
    void LoadBaseSound();
    bool IsLive() const { return !m_Sound.IsNull(); }
    // The mode and instance flags the sound is created with; false when the
    // load type makes none.
    bool GetCreationMode(FMOD_MODE& mode, uint32_t& flags) const;

    static constexpr int kClassID = 271;

    SoundHandle m_Sound;
    ListNode<SampleClip> m_ModifiedClipsNode;
    bool m_AudioDataLoaded = false;

    int m_LoadType = 0;
    int m_Channels = 0;
    int m_Frequency = 0;
    int m_BitsPerSample = 0;
    float m_Length = 0.0f;
    bool m_IsTrackerFormat = false;
    int m_SubsoundIndex = 0;
    bool m_PreloadAudioData = true;
    bool m_LoadInBackground = false;
    bool m_Legacy3D = false;
    StreamedResource m_Resource;
    int m_CompressionFormat = 0;
};

class AudioClip : public SampleClip
{
public:
    AudioClip(MemLabelId label, ObjectCreationMode mode);
    ~AudioClip() override;

    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClass();
    static int GetClassIDStatic() { return kClassID; }
    int GetClassIDVirtualInternal() const override { return kClassID; }
    DECLARE_OBJECT_SERIALIZE()

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override {}

    SoundHandle CreateSound();
    static int GetFormatFromExtension(const std::string& extension);
    static bool IsFormatSupportedByPlatform(const std::string& extension);

    uint32_t GetSampleCount() const;
    int GetChannelCount() const { return m_Channels; }
    int GetFrequency() const { return m_Frequency; }
    float GetLengthSec() const { return m_Length; }
    bool GetData(float* data, unsigned int frames, unsigned int offsetFrames) const;
    bool SetData(const float* data, unsigned int frames, unsigned int offsetFrames);
    // The kit goes down: the sound is dropped.
    void Cleanup();
    // Read again from its file, which wakes it and builds its sound anew.
    void Reload();

    static constexpr int kClassID = 83;
};

void RegisterClass_SampleClip();
void RegisterClass_AudioClip();
