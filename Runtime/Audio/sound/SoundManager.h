// The sound layer's manager: every kit sound made for clips lives in a
// SoundHandle::Instance it owns; clips hold counted weak SoundHandles. It
// tracks background loads, shares instances, starts channels and releases
// a kit sound once no handle refers to it and its load has ended. Main
// thread only.
#pragma once

#include <cstdint>

#include "External/FMOD/FMODKit.h"
#include "Runtime/Audio/sound/SoundUserData.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/File/StreamedResource.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/WeakPtr.h"

class SampleClip;
class SoundChannelInstance;
class SoundHandle;
typedef WeakPtr<SoundChannelInstance> SoundChannel;
// Through a SoundChannel that reads null, calls reach a null channel instance
// that does nothing and answers kFMODInvalidHandle.
template <> SoundChannelInstance* WeakPtr<SoundChannelInstance>::operator->() const;

// Logs calls made off the main thread (the call then goes on).
void __audio_mainthread_check_internal(const char* signature);
#define AUDIO_MAINTHREAD_CHECK(signature) __audio_mainthread_check_internal(signature)

// Guards a loop that waits or walks: more than 15 seconds since the guard was
// made ends the process with status 1.
class SoundManagerWatchDog
{
public:
    typedef double (*Clock)();
    SoundManagerWatchDog();
    void Update(const char* file, int line) const;

    // The time source (seconds) and sleep of every guard; tests drive them.
    static void SetClock(Clock clock, void (*sleep)(double));
    static void Sleep(double seconds);

private:
    double m_Start;
};

// The queries and sample data of an instance, reached through a handle.
class SoundHandleAPI
{
public:
    int GetLoadState() const;
    // 0 unless loaded.
    unsigned int GetLengthPCM() const;
    float GetLengthMS() const;
    int GetNumChannels() const;
    int GetBitsPerSample() const;
    float GetFrequency() const;
    int GetMusicChannelCount() const;
    // With wholeRing, the sum over every instance made for the clip.
    unsigned int GetMemoryInfo(bool wholeRing) const;
    // Interleaved floats to and from the sound's sample memory, from a frame
    // offset; a range past the end wraps to the start.
    bool SetData(const float* data, unsigned int frames, unsigned int offsetFrames);
    bool GetData(float* data, unsigned int frames, unsigned int offsetFrames) const;

protected:
    SoundHandleAPI() = default;
};

class SoundHandle
{
public:
    enum LoadState
    {
        kLoadStateNone = 0,
        kLoadStateLoadingContainer = 1,
        kLoadStateLoadingSubSound = 2,
        kLoadStateLoaded = 3,
        kLoadStateFailed = 4,
    };

    class Instance;

    SoundHandle() = default;
    explicit SoundHandle(Instance* instance);
    SoundHandle(const SoundHandle& other);
    SoundHandle& operator=(const SoundHandle& other);
    ~SoundHandle();

    void Release() { *this = SoundHandle(); }
    SoundChannel CreateChannel(bool paused);

    Instance* GetInstance() const { return m_Data != nullptr ? m_Data->Get() : nullptr; }
    SoundHandleAPI* operator->() const;
    bool IsNull() const { return GetInstance() == nullptr; }
    // kLoadStateNone for a null handle.
    int GetLoadState() const;

private:
    WeakPtr<Instance>::SharedData* m_Data = nullptr;
};

enum SoundInstanceFlags : uint32_t
{
    kSoundShareable = 1,
    kSoundInstancePerChannel = 2,
};

class SoundHandle::Instance : public SoundHandleAPI
{
public:
    Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;
    // Stops its channels, leaves its ring and lists, releases its kit sound.
    ~Instance();

    void UpdateLoadState();
    SoundChannel CreateChannel(SoundHandle& handle, bool paused);
    void Dispose();
    void ReleaseIfNotReferenced();
    bool HasLoadEnded() const { return m_LoadState == kLoadStateLoaded || m_LoadState == kLoadStateFailed; }
    // Destroys the channels no end callback will reach: never started, or
    // their kit channel is gone (its group or the kit went first).
    void DestroyUnstartedChannels();
    unsigned int GetMemoryInfoInternal(bool) const;

    ListNode<Instance> m_ListNode;
    SoundUserDataGeneric m_UserData;
    int m_SubSoundIndex = -1;
    List<SoundChannelInstance> m_Channels;
    FMOD::Sound* m_FSB = nullptr;
    FMOD::Sound* m_Sound = nullptr;
    LoadState m_LoadState = kLoadStateNone;
    FMOD_MODE m_Mode = 0;
    PPtr<SampleClip> m_Clip;
    SampleClip* m_ClipPtr = nullptr;
    uint32_t m_Flags = 0;
    StreamedResource m_Resource;
    List<SoundChannelInstance> m_WaitingChannels;
    Instance* m_RingNext;
    Instance* m_RingPrev;
    int m_LoadPolls = 0;
    bool m_Disposed = false;
    WeakPtr<Instance>::SharedData* m_WeakData;

    void DetachWeakData();
    void LeaveRing();
    void InsertIntoRingBefore(Instance& other);
};

class SoundManager
{
public:
    SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;
    ~SoundManager();

    SoundHandle GetHandle(const StreamedResource& resource, int subSoundIndex, FMOD_MODE mode, uint32_t flags, PPtr<SampleClip> clip,
                          bool forceNew);
    SoundHandle GetHandleFromFMODSound(FMOD::Sound* sound, uint32_t flags, PPtr<SampleClip> clip);
    FMOD_RESULT createSound(const char* name, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, SoundHandle& out, uint32_t flags,
                            PPtr<SampleClip> clip);
    bool AwaitLoading(SoundHandle::Instance* instance);

    // Once per frame, after the audio manager's update.
    void Update();
    void UpdateChannels();
    void DisposeSound(SoundHandle::Instance* instance);
    void FlushDisposedSounds();
    void UnloadSound(SoundHandle handle);
    void UnloadSound(SoundHandle::Instance* instance);
    void DynamicUnload(SoundHandle::Instance* instance);
    void RegisterModifiedClip(SampleClip* clip);
    void UnloadDynamicClip(SampleClip* clip);
    // Clips loaded on demand are unloaded, clips written at run time reloaded.
    void OnExitPlayMode();
    static void OnExitPlayModeStatic();

    // Plays the loaded instance's sound paused into the channel instance;
    // a refused play destroys the channel instance.
    void StartChannel(SoundHandle::Instance& instance, SoundChannelInstance& channel);

    List<SoundChannelInstance> m_ChannelInstances;
    List<SoundHandle::Instance> m_LoadingSounds;
    List<SoundHandle::Instance> m_LoadedSounds;
    List<SoundHandle::Instance> m_DisposedSounds;
    int m_LoadingPolled = 0;
    int m_LoadedCount = 0;
    int m_DisposedVisited = 0;
    int m_DisposedPending = 0;
    List<SampleClip> m_ModifiedClips;

private:
    void DestroyInstance(SoundHandle::Instance* instance);
};

SoundManager* GetSoundManagerPtr();
SoundManager& GetSoundManager();
PPtr<SampleClip> GetSampleClipFromInstance(SoundHandle::Instance* instance);
SampleClip* GetPreResolvedSampleClipPtrFromInstance(SoundHandle::Instance* instance);
// The kit system the sound layer plays on (the audio manager's).
FMOD::System* GetSoundSystem();
// "%s(%d) : Error executing %s (%s)" for a failed kit call.
bool CheckSoundResult(FMOD_RESULT result, const char* file, int line, const char* call);
#define SOUND_CHECK(call) CheckSoundResult((call), __FILE__, __LINE__, #call)
