// The audio system's global manager (class 11, manager-context slot 3): the
// project's audio settings, the one kit system it starts with them, the fixed
// channel groups under the kit's master group, the master DSP, the sound
// manager, re-initialisation with a new configuration or after a device
// change, and shutdown.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "External/FMOD/FMODKit.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"

class SoundManager;

// The configuration exchanged with scripts.
struct AudioConfigurationScripting
{
    int speakerMode;
    int dspBufferSize;
    int sampleRate;
    int numRealVoices;
    int numVirtualVoices;
};

class AudioScriptBufferManager;
class AudioClip;
class WWW;
class AudioListener;
class AudioReverbZone;
class AudioMixer;
struct OrvikGUID;
class AudioSource;
namespace Orvik
{
class GameObject;
}

class AudioManager : public GlobalGameManager
{
public:
    AudioManager(MemLabelId label, ObjectCreationMode mode);
    ~AudioManager() override;

    // Starts the kit on the first wake; a configuration that differs from
    // the running one rebuilds it; then the volume and the 3D settings.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    // Unlinks the live objects, closes and releases the kit.
    void MainThreadCleanup() override;

    // The kit's start-up with the settings; true when the kit runs.
    bool InitFMOD();
    bool InitNormal();
    // Tears down every kit-side object; the kit system itself stays.
    void CloseFMOD();
    void ShutdownReinitializeAndReload();
    // Moves the kit's global reverb unit into the master group's chain.
    void FixMasterGroupRouting();
    // True for a kit result of 0; else records the kit's text and code and
    // logs the message followed by that text.
    bool ValidateFMODResult(FMOD_RESULT result, const char* message);

    AudioConfigurationScripting GetConfiguration() const;
    bool SetConfiguration(const AudioConfigurationScripting& config);
    void HandlePendingAudioConfigurationCallback();
    static FMOD_RESULT systemCallback(FMOD_SYSTEM* system, FMOD_SYSTEM_CALLBACKTYPE type, void* commanddata1, void* commanddata2);

    // Once per frame: the clock record, one kit update, a requested
    // re-initialisation, a due configuration callback.
    void Update();
    // Once per fixed step: the listeners' fixed-step update.
    void FixedUpdate();

    // Pausing: either flag holds the pause-adjusted clock; each change of a
    // flag runs the pause-clock update.
    void SetApplicationPause(bool pause);
    void SetListenerPause(bool pause);
    void UpdatePauseState();
    bool GetListenerPause() const { return m_IsListenerPaused; }
    bool ShouldSourcePause(bool ignoresListenerPause) const
    {
        return m_IsApplicationPaused || (m_IsListenerPaused && !ignoresListenerPause);
    }
    float GetVolume() const { return m_AppliedVolume; }
    // The listener volume on the two volume-following groups (not stored).
    void SetVolume(float volume);
    // The output driver's speaker mode and the one the kit runs with.
    int GetSpeakerModeCaps() const { return m_DriverSpeakerMode; }
    int GetSpeakerMode() const { return m_ActiveSpeakerMode; }
    // Seconds of pause-adjusted kit time (frozen while paused); the raw clock.
    double GetDSPTime() const;
    uint64_t GetRealDSPTime() const;

    // The playing and the scheduled sources (a relink moves to the end).
    void AddAudioSource(AudioSource* source);
    void RemoveAudioSource(AudioSource* source);
    void ScheduleSource(AudioSource* source, double time);
    void UnScheduleSource(AudioSource* source);
    // Turns each scheduled source's time into a DSP-clock start delay on its
    // channel and moves it to the playing list (once per update).
    void ProcessScheduledSources();
    // Ticks of the DSP clock for a number of seconds times the rate: 0 for
    // values that are not finite or not above 0, saturated at the top.
    static uint64_t SecondsToTicks(double ticks);
    uint64_t GetAccumulatedPauseTicks() const { return m_AccumulatedPauseTicks; }
    // Stops every playing source and its one-shots.
    void StopSources();
    // Routes the groups of every playing source again (after a change of
    // their mixer targets).
    void OnMixerChanged();
    // The loaded mixers, updated every frame in list order.
    void AddAudioMixer(AudioMixer* mixer);
    void RemoveAudioMixer(AudioMixer* mixer);
    // Cleans up every mixer whose output is a group of `mixer`.
    void CleanupDependentMixers(AudioMixer* mixer);
    bool GroupGUIDHasDependentMixers(const OrvikGUID& groupID);
    void OnEnterPlayModePreStart();
    void OnExitPlayMode();
    bool IsPlaying(const AudioSource* source) const;
    bool IsScheduled(const AudioSource* source) const;

    // The live listeners, the last added last.
    void AddAudioListener(AudioListener* listener);
    void RemoveAudioListener(AudioListener* listener);
    AudioListener* GetAudioListener() const;
    // The active reverb zones, re-placed every frame.
    void AddAudioReverbZone(AudioReverbZone* zone);
    void RemoveAudioReverbZone(AudioReverbZone* zone);
    // Listener 0 of the kit.
    void UpdateListener(const Vector3f& position, const Vector3f& velocity, const Vector3f& up, const Vector3f& forward);
    // 1 (fixed step) when the object or an ancestor has a Rigidbody, else 2.
    static int GetAutomaticUpdateMode(Orvik::GameObject* go);

    FMOD_RESULT CreateAllocationBoundSound(const char* name, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, FMOD::Sound** sound);
    // A kit sound over a download's bytes, or fed by a clip's movie queue;
    // null on failure (the kit's text and code kept as the last error).
    FMOD::Sound* CreateFMODSoundFromWWW(WWW* download, int soundType, int soundFormat, int frequency, int channels, bool stream,
                                        bool compressed);
    FMOD::Sound* CreateFMODSoundFromMovie(AudioClip* clip);

    // The microphone (device: a record driver's index), available with a kit
    // system and the user's microphone authorization (AudioManagerMicrophone).
    std::vector<std::string> GetRecordDevices();
    int GetMicrophoneDeviceIDFromName(const std::string& name);
    void GetDeviceCaps(int device, int* minFrequency, int* maxFrequency);
    FMOD::Sound* CreateSound(int device, int lengthSeconds, int frequency);
    // The instance ID of a new clip named "Microphone" recording into its
    // sound, or 0.
    int StartRecord(int device, bool loop, int lengthSeconds, int frequency);
    void EndRecord(int device);
    bool IsRecording(int device);
    unsigned int GetRecordPosition(int device);
    int GetMicAudioClip(int device);
    // The kit's format and bytes per sample for a record driver's caps.
    static int CapsToSoundFormat(unsigned int caps, int* bytesPerSample);
    // Bytes the kit holds now (no kit system needed).
    int GetMemoryAllocated() const;
    float GetCPUUsage() const;
    int GetSpeakerCount() const;
    static int GetSpeakerCount(int speakerMode);

    FMOD::System* GetFMODSystem() const { return m_FMODSystem; }
    FMOD::ChannelGroup* GetChannelGroup_FMODMaster() const { return m_ChannelGroup_FMODMaster; }
    FMOD::ChannelGroup* GetChannelGroup_FX_IgnoreVolume() const { return m_ChannelGroup_FX_IgnoreVol; }
    FMOD::ChannelGroup* GetChannelGroup_FX_UseVolume() const { return m_ChannelGroup_FX_UseVol; }
    FMOD::ChannelGroup* GetChannelGroup_NoFX_IgnoreVolume() const { return m_ChannelGroup_NoFX_IgnoreVol; }
    FMOD::ChannelGroup* GetChannelGroup_NoFX_UseVolume() const { return m_ChannelGroup_NoFX_UseVol; }
    SoundManager* GetSoundManager() const { return m_SoundManager; }
    // The arrays of the script filters and script-made clips, made on the
    // first request from any thread (the kit's mixer thread included).
    AudioScriptBufferManager& GetScriptBufferManager();
    AudioScriptBufferManager* GetScriptBufferManagerPtr() { return &GetScriptBufferManager(); }
    void InitScriptBufferManager() { GetScriptBufferManager(); }
    bool IsAudioDisabled() const { return m_DisableAudio; }
    bool IsProfilerEnabled() const { return m_ProfilerEnabled; }
    const std::string& GetLastErrorString() const { return m_LastErrorString; }
    int GetLastFMODErrorResult() const { return m_LastFMODErrorResult; }
    int GetConfigurationCallbackDepth() const { return m_ConfigurationCallbackDepth; }

    // The serialized settings.
    float m_Volume = 1.0f;
    float m_RolloffScale = 1.0f;
    float m_DopplerFactor = 1.0f;
    int m_DefaultSpeakerMode = 2;
    int m_SampleRate = 0;
    int m_DSPBufferSize = 0;
    int m_VirtualVoiceCount = 512;
    int m_RealVoiceCount = 32;
    bool m_DisableAudio = false;

    int GetClassIDVirtualInternal() const override { return kClassID; }
    static int GetClassIDStatic() { return kClassID; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    static constexpr int kClassID = 11;

private:
    // Logs a failed call that does not stop its caller.
    void ReportFailedCall(FMOD_RESULT result, const char* file, int line, const char* call) const;

    float m_AppliedVolume = 1.0f;
    bool m_IsListenerPaused = false;
    bool m_IsApplicationPaused = false;
    bool m_ProfilerEnabled = false;

    FMOD::System* m_FMODSystem = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_FMODMaster = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_FX_IgnoreVol = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_FX_UseVol = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_NoFX_IgnoreVol = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_NoFX_UseVol = nullptr;

    unsigned int m_DriverCaps = 0;
    int m_DriverSpeakerMode = 2;
    int m_ActiveSpeakerMode = 2;
    int m_ActiveSampleRate = 0;
    int m_ActiveDSPBufferSize = 0;
    int m_ActiveVirtualVoiceCount = 512;
    int m_ActiveRealVoiceCount = 32;

    std::string m_LastErrorString;
    int m_LastFMODErrorResult = 0;
    std::map<std::string, int> m_MicrophoneDeviceIDs;
    std::map<int, int> m_MicrophoneClips;
    SoundManager* m_SoundManager = nullptr;
    AudioScriptBufferManager* m_ScriptBufferManager = nullptr;
    std::mutex m_ScriptBufferManagerMutex;

    List<AudioListener> m_Listeners;
    List<AudioSource> m_Sources;
    List<AudioReverbZone> m_ReverbZones;
    List<AudioMixer> m_Mixers;
    List<AudioSource> m_ScheduledSources;
    uint64_t m_AccumulatedPauseTicks = 0;
    uint64_t m_PauseStartDSPClock = 0;

    bool m_PendingConfigurationCallback = false;
    bool m_PendingDeviceWasChanged = false;
    bool m_RequestReinitialize = false;
    int m_ConfigurationCallbackDepth = 0;
};

// The per-sample smoothing coefficient after which n samples leave a
// fraction (1 - accuracy) of a step (fast log2 and power); 1 for n <= 0.
float AudioMeasurement_GetTimeConstant(float accuracy, int sampleCount);

AudioManager& GetAudioManager();
AudioManager* GetAudioManagerPtr();
void RegisterClass_AudioManager();

// The kit's file hooks over the engine's file system. Names must lie under
// the data folder, the built-in resources folder or the bundle root.
FMOD_RESULT FMOD_FILE_Open(const char* name, int unicode, unsigned int* filesize, void** handle, void** userdata);
FMOD_RESULT FMOD_FILE_Close(void* handle, void* userdata);
FMOD_RESULT FMOD_FILE_Read(void* handle, void* buffer, unsigned int sizebytes, unsigned int* bytesread, void* userdata);
FMOD_RESULT FMOD_FILE_Seek(void* handle, unsigned int pos, void* userdata);

// The kit's memory hooks: the engine's allocator, labelled by memory type.
void* FMODMemoryAlloc(unsigned int size, FMOD_MEMORY_TYPE type);
void* FMODMemoryRealloc(void* ptr, unsigned int size, FMOD_MEMORY_TYPE type);
void FMODMemoryFree(void* ptr, FMOD_MEMORY_TYPE type);
MemLabelId FMODMemoryLabel(FMOD_MEMORY_TYPE type);
