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
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

class MoviePlayback;
class WWW;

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

// Clips whose sound comes from a download, a movie's sound track, the
// microphone or a script carry a LegacyData record (AudioClipLegacy.cpp).
class AudioClip : public SampleClip
{
public:
    struct LegacyData
    {
        LegacyData();
        int m_SoundType = 0;
        int m_SoundFormat = 0;
        // Decoded movie sound waiting for the kit (at most kMaxQueuedBytes).
        dynamic_array<uint8_t> m_AudioQueue;
        bool m_UserGenerated = false;
        uint32_t m_UserLengthSamples = 0;
        bool m_UserIsStream = true;
        WWW* m_StreamData = nullptr;
        bool m_ExternalStream = false;
        MoviePlayback* m_MoviePlayback = nullptr;
        int m_OpenState = 3;
        MonoDomain* m_ScriptingDomain = nullptr;
        ScriptingMethodMono m_PCMReaderMethod;
        ScriptingMethodMono m_PCMSetPositionMethod;
        bool m_StreamDownload = false;
        bool m_CompressedDownload = false;

        // One lock for the queues of every clip.
        static Mutex m_AudioQueueMutex;
    };
    static constexpr size_t kMaxQueuedBytes = 65535;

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
    // A legacy clip answers from its sound (or its movie).
    int GetChannelCount() const;
    int GetFrequency() const;
    float GetLengthSec() const;
    bool GetData(float* data, unsigned int frames, unsigned int offsetFrames) const;
    bool SetData(const float* data, unsigned int frames, unsigned int offsetFrames);
    // The kit goes down: the sound is dropped.
    void Cleanup();
    // Read again from its file, which wakes it and builds its sound anew.
    void Reload();

    // ---- Downloads, movies, scripts and the microphone
    void EnableLegacyMode();
    bool IsLegacy() const { return m_LegacyData != nullptr; }
    LegacyData* GetLegacyData() const { return m_LegacyData; }
    bool InitStream(WWW* download, MoviePlayback* movie, bool stream, bool compressed, int soundType);
    void SetMoviePlayback(MoviePlayback* movie);
    MoviePlayback* GetMoviePlayback() const;
    MoviePlayback* GetMovie() const { return m_LegacyData != nullptr ? m_LegacyData->m_MoviePlayback : nullptr; }
    bool CreateUserSound(const std::string& name, uint32_t lengthSamples, int16_t channels, uint32_t frequency, bool stream);
    void CreateScriptCallback();
    bool InitWSound(FMOD::Sound* sound);
    bool ReadyToPlay();
    bool QueueAudioData(void* data, unsigned int size);
    bool GetQueuedAudioData(void** destination, unsigned int size);
    void ClearQueue();
    // Bytes waiting in the queue (0 without a record).
    size_t GetQueuedByteCount() const;

    // The kit's callbacks: file callbacks over a download (the download is
    // the file's name), the movie's PCM reader and a script clip's two.
    // The file size WWWOpen reports: received bytes over the progress, held
    // to 32 bits (0 without a progress or for one that is not a number).
    static uint32_t EstimateDownloadSize(size_t received, float progress);
    static FMOD_RESULT WWWOpen(const char* name, int unicode, unsigned int* filesize, void** handle, void** userdata);
    static FMOD_RESULT WWWClose(void* handle, void* userdata);
    static FMOD_RESULT WWWRead(void* handle, void* buffer, unsigned int sizebytes, unsigned int* bytesread, void* userdata);
    static FMOD_RESULT WWWSeek(void* handle, unsigned int pos, void* userdata);
    static FMOD_RESULT pcmread(FMOD_SOUND* sound, void* data, unsigned int datalen);
    static FMOD_RESULT ScriptPCMReadCallback(FMOD_SOUND* sound, void* data, unsigned int datalen);
    static FMOD_RESULT ScriptPCMSetPositionCallback(FMOD_SOUND* sound, int subsound, unsigned int position, FMOD_TIMEUNIT postype);

    static constexpr int kClassID = 83;

private:
    LegacyData& GetOrCreateLegacyData();
    // The queue's front bytes; the caller holds the queue's lock.
    bool TakeQueuedAudioData(void** destination, unsigned int size);
    // Unhooks the clip from a movie sound that names it as its reader's clip.
    void ForgetMovieSound();
    SoundHandle CreateUserSoundHandle();
    void CutLegacyLinks();

    LegacyData* m_LegacyData = nullptr;
};

void RegisterClass_SampleClip();
void RegisterClass_AudioClip();
