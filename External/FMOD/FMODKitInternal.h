// The objects behind the kit's handles and the mixer's state. Every object
// belongs to one system and is read and changed only under that system's lock;
// the mixer holds the lock for each block it mixes.
#pragma once

#include <atomic>
#include <cstdint>

#include "External/FMOD/FMODKit.h"
#include "External/FMOD/FMODKitMemory.h"
#include "External/FMOD/FMODKitStream.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

namespace FMODKit
{
class SystemImpl;
class ChannelImpl;
class GroupImpl;
class UnitImpl;
class ConnectionImpl;
class SoundImpl;
class Output;
class ReverbImpl;
struct ReverbModel;

constexpr int kMaxChannels = 8;
// The longest block setDSPBufferSize takes.
constexpr unsigned kMaxBlockLength = 8192;
constexpr int kMaxVirtualVoices = 4095;
// Frames a channel or group keeps of its last output once asked for it:
// enough for the largest spectrum (twice its 8192 values).
constexpr unsigned kHistoryFrames = 16384;
// The loudest reverb send, in millibels.
constexpr int kMaxReverbRoom = 1000;
// The most a volume, pitch or mix level counts for, alone or multiplied down
// the tree: finite levels whose product would overflow keep the mix finite.
constexpr float kMaxLevel = 1.0e6f;

bool IsFinite(float value);
bool IsFinite(const FMOD_VECTOR* vector);
int SpeakerCount(int speakermode);
// Prints a line of the kit's own on the standard error when the debug level is not 0.
void Diagnose(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The last frames of a channel's or group's output, interleaved.
class History
{
public:
    History() : m_Ring(kFMODMemoryDSPBuffer) {}
    bool Init(int channels);
    void Append(const float* frames, unsigned count);
    void AppendSilence(unsigned count);
    // The last count samples of one channel, oldest first.
    void Read(float* out, unsigned count, int channel) const;
    int Channels() const { return m_Channels; }

private:
    FloatBuffer m_Ring;
    int m_Channels = 0;
    unsigned m_Write = 0;
};

// getWaveData and getSpectrum of a channel or group.
FMOD_RESULT ReadWaveData(History*& history, int outputChannels, float* out, int count, int channel);
FMOD_RESULT ReadSpectrum(History*& history, int outputChannels, float* out, int count, int channel, FMOD_DSP_FFT_WINDOW window);

enum class UnitKind
{
    User,   // made by createDSP
    Head,   // a channel group's head
    Output, // pulls the master group's head and the reverb unit
    Reverb, // the global reverb, fed by the channels' reverb sends
};

class ConnectionImpl : public FMOD::DSPConnection
{
public:
    UnitImpl* m_Input = nullptr;  // the unit that feeds
    UnitImpl* m_Output = nullptr; // the unit it feeds
    float m_Mix = 1.0f;
    // The group whose head this connection links to its parent group.
    GroupImpl* m_ChildGroup = nullptr;
};

class UnitImpl : public FMOD::DSP
{
public:
    UnitImpl(SystemImpl* system, UnitKind kind);
    ~UnitImpl();

    SystemImpl* m_System;
    UnitKind m_Kind;
    char m_Name[32] = {};
    FMOD_DSP_DESCRIPTION m_Description = {};
    Vector<FMOD_DSP_PARAMETER_DESCRIPTION> m_Parameters;
    Vector<float> m_Values;
    FMOD_DSP_STATE m_State = {};
    void* m_UserData = nullptr;
    bool m_Bypass = false;
    bool m_Active = true;
    // Released from inside a callback of the mixer: taken out after the block.
    bool m_ReleasePending = false;
    Vector<ConnectionImpl*> m_Inputs;
    Vector<ConnectionImpl*> m_Outputs;
    // The group whose channels this unit mixes in (the bottom of its chain).
    GroupImpl* m_FeedGroup = nullptr;
    // Channels playing this unit (playDSP).
    int m_PlayingChannels = 0;

    FloatBuffer m_In;
    FloatBuffer m_Out;
    // This block's output: m_In, m_Out, a spare block (see m_SpareResult) or
    // (passed on unchanged) the result of the one unit feeding it; m_Silent
    // when it is all zeros.
    const float* m_Result = nullptr;
    bool m_Silent = false;
    // This block's result was written by the unit's read callback (into m_Out
    // or a spare block of another unit's).
    bool m_WroteResult = false;
    // A block's worth of memory that held the result this unit read, which
    // nothing reads again this block: where the unit fed by it may write.
    float* m_SpareResult = nullptr;
    uint64_t m_ProcessedBlock = UINT64_MAX;
    float m_CPU = 0.0f;

    bool EnsureBuffers(unsigned frames, int channels);
};

class GroupImpl : public FMOD::ChannelGroup
{
public:
    GroupImpl(SystemImpl* system, bool master);
    ~GroupImpl();

    SystemImpl* m_System;
    bool m_IsMaster;
    char m_Name[64] = {};
    UnitImpl* m_Head = nullptr;
    // The unit that mixes the group's channels and child groups.
    UnitImpl* m_Feed = nullptr;
    GroupImpl* m_Parent = nullptr;
    ConnectionImpl* m_ParentLink = nullptr;
    Vector<GroupImpl*> m_Children;
    Vector<ChannelImpl*> m_Channels;
    float m_Volume = 1.0f;
    float m_Pitch = 1.0f;
    float m_AudibilityFactor = 1.0f;
    bool m_Mute = false;

    // What the group's channels gave this block.
    FloatBuffer m_ChannelMix;
    bool m_ChannelMixUsed = false;
    History* m_History = nullptr;
    bool m_ReleasePending = false;
};

class SoundImpl : public FMOD::Sound
{
public:
    explicit SoundImpl(SystemImpl* system) : m_System(system) {}
    ~SoundImpl();

    SystemImpl* m_System;
    FMOD_MODE m_Mode = 0;
    FMOD_SOUND_TYPE m_Type = kFMODSoundTypeRaw;
    FMOD_SOUND_FORMAT m_Format = kFMODSoundFormatPCM16;
    int m_Channels = 1;
    int m_Bits = 16;
    float m_Frequency = 44100.0f;
    unsigned m_Frames = 0;
    unsigned m_Bytes = 0;
    unsigned char* m_Data = nullptr;
    bool m_OwnsData = true;
    // Read by callbacks on any thread, so without the system's lock.
    std::atomic<void*> m_UserData{nullptr};
    // Loading (kFMODOpenStateLoading) until a background open is done; the
    // fields above are the open's until it stores Ready or Error.
    std::atomic<int> m_OpenState{kFMODOpenStateReady};
    // Held by the stream thread while it runs a stream's decode and callbacks.
    std::mutex m_Work;
    bool m_Forgotten = false; // released: the stream thread's m_Lock guards it
    // The system's file hooks and stream buffer size when the sound was made
    // (so an open on the stream thread never waits for the system's lock).
    FileCalls m_Hooks;
    unsigned m_StreamBufferSize = 16384;
    FMOD_TIMEUNIT m_StreamBufferUnit = kFMODTimeUnitRawBytes;
    // A stream: decoded ahead on the stream thread, one channel at a time.
    StreamState* m_Stream = nullptr;
    // A compressed sample: m_Data holds the encoded bytes; each channel decodes them.
    bool m_Compressed = false;
    FMOD_SOUND_FORMAT m_EncodedFormat = kFMODSoundFormatNone;
    FMOD_MEMORY_TYPE m_DataType = kFMODMemorySampleData;
    bool Pulls() const { return m_Stream || m_Compressed; }
};

enum class LoopMode
{
    Off,
    Normal,
    Bidirectional,
};

class ChannelImpl : public FMOD::Channel
{
public:
    explicit ChannelImpl(SystemImpl* system);
    ~ChannelImpl();
    // Back to a new channel's settings for a sound or a unit.
    void Reset(SoundImpl* sound, UnitImpl* unit, GroupImpl* group);
    LoopMode Loop() const;
    bool Is3D() const { return (m_Mode & kFMODMode3D) != 0; }
    unsigned LengthFrames() const;

    SystemImpl* m_System;
    // Where it stands in its system's channel objects.
    unsigned m_Index = 0;
    bool m_InUse = false;
    // This life of the channel object, unique in the program: a slot used
    // again is a new channel with a new handle.
    uint64_t m_Serial = 0;
    // When it was started, for the voice choice between equals.
    uint64_t m_StartOrder = 0;
    // Ended (reached its end, met its end delay or was stopped): the end
    // callback comes in the next update, then the channel is free again.
    bool m_Ended = false;
    SoundImpl* m_Sound = nullptr;
    UnitImpl* m_SourceUnit = nullptr;
    GroupImpl* m_Group = nullptr;
    void* m_UserData = nullptr;
    FMOD_CHANNEL_CALLBACK m_Callback = nullptr;

    FMOD_MODE m_Mode = 0;
    float m_Frequency = 44100.0f;
    float m_Volume = 1.0f;
    float m_Pan = 0.0f;
    int m_Priority = 128;
    bool m_Paused = true;
    bool m_Mute = false;
    double m_Position = 0.0;
    bool m_Backwards = false; // the return leg of a bidirectional loop

    unsigned m_DelayHi[4] = {};
    unsigned m_DelayLo[4] = {};
    bool m_DelaySet[4] = {};

    FMOD_REVERB_CHANNELPROPERTIES m_Reverb = {};

    FMOD_VECTOR m_Pos = {};
    FMOD_VECTOR m_Vel = {};
    FMOD_VECTOR m_ConeOrientation = {0.0f, 0.0f, 1.0f};
    float m_ConeInside = 360.0f;
    float m_ConeOutside = 360.0f;
    float m_ConeOutsideVolume = 1.0f;
    float m_DopplerLevel = 1.0f;
    float m_MinDistance = 1.0f;
    float m_MaxDistance = 10000.0f;
    float m_PanLevel = 1.0f;
    float m_Spread = 0.0f;

    // The 3D levels of the last update: distance and cone gain, direction
    // pan, Doppler rate factor.
    bool m_3DReady = false;
    float m_3DGain = 1.0f;
    float m_3DPan = 0.0f;
    float m_Doppler = 1.0f;

    bool m_Virtual = false;
    bool m_HasMixed = false;
    float m_LastGains[kMaxChannels * kMaxChannels] = {};
    float m_Audibility = 0.0f;
    History* m_History = nullptr;
    // A stream or compressed sample playing: the frames it plays from.
    PullState* m_Pull = nullptr;
};

// A channel's handle is not its address: it names the system, the channel
// object and this life of it, so a handle kept after its channel ended, or
// after close, answers kFMODInvalidHandle instead of reaching whatever plays
// there now.
constexpr unsigned kMaxChannelObjects = 0xFFFF;
FMOD::Channel* ChannelHandle(const ChannelImpl* channel);
// The system a handle names while that system exists; null otherwise.
SystemImpl* SystemOfHandle(const FMOD::Channel* handle);
// The channel a handle names, under its system's lock; null when that life has ended.
ChannelImpl* FindChannel(SystemImpl* system, const FMOD::Channel* handle);
uint64_t NextChannelSerial();
// A system takes one of the program's slots while it exists (at most 256 at once).
bool RegisterSystem(SystemImpl* system);
void UnregisterSystem(SystemImpl* system);

// The channel's effective loudness: volume with its groups' volumes and
// audibility factors, mute, and its 3D level as far as it is positioned.
float ChannelAudibility(const ChannelImpl& channel);

// The output: SDL's playback devices, the no-sound thread, or the
// non-real-time WAV writer.
class Output
{
public:
    virtual ~Output() = default;
    // Called without the system's lock.
    virtual FMOD_RESULT Start() = 0;
    virtual void Stop() = 0;
    virtual bool IsNonRealTime() const { return false; }
    // Non-real-time outputs: mixes count blocks on the mixer thread and waits for them.
    virtual void MixBlocks(unsigned count) { (void)count; }
};

enum class OutputChoice
{
    SDL,
    None,
    WAV,
};

Output* CreateSDLOutput(SystemImpl* system, int driver);
Output* CreateNoSoundOutput(SystemImpl* system);
// path empty: mixes without writing.
Output* CreateWAVOutput(SystemImpl* system, const char* path);

// The SDL devices the SDL output offers now (names, at most 128 characters each).
bool StartSDLAudio();
void StopSDLAudio();
int ListSDLDevices(Vector<char>& names);
bool GetSDLDeviceFormat(int index, int* rate, int* channels);

// A record driver: an SDL capture device (the SDL output) or an entry of
// ORVIK_AUDIO_RECORD read in step with the clock (the WAV output).
struct RecordDriver
{
    SystemImpl* m_System = nullptr;
    char m_Name[256] = {};
    Vector<char> m_Path; // the WAV file of a file driver
    int m_SDLIndex = -1;
    unsigned m_Caps = 0;
    int m_MinRate = 8000;
    int m_MaxRate = 192000;

    // While recording (under the system's lock).
    bool m_Recording = false;
    SoundImpl* m_Sound = nullptr;
    bool m_Loop = false;
    unsigned m_Position = 0; // the frame of the sound written next
    uint64_t m_StartClock = 0;
    uint64_t m_Written = 0; // frames taken from the file so far
    ByteSource* m_Source = nullptr;
    Decoder* m_Decoder = nullptr;
    unsigned m_SDLDevice = 0;
};

void DestroyRecordDriver(RecordDriver* driver);
// A sound being released is recorded into no more (called without the lock).
void EndRecordingInto(SystemImpl* system, SoundImpl* sound);
// The file drivers take what the block's frames bring (the mixer, under the lock).
void RecordBlock(SystemImpl* system, unsigned frames);

class SystemImpl : public FMOD::System
{
public:
    SystemImpl();
    ~SystemImpl();

    Mutex m_Lock;
    // Its place in the program's table of systems (see ChannelHandle).
    unsigned m_Slot = 0;

    // Chosen by the environment when the system is made.
    OutputChoice m_Choice = OutputChoice::SDL;
    Vector<char> m_WAVPath;
    int m_WAVSpeakerMode = kFMODSpeakerModeStereo;
    unsigned m_NRTBlocks = 1;
    bool m_SDLStarted = false;
    Vector<char> m_DeviceNames; // 128 characters per SDL device
    int m_DeviceCount = 0;
    double m_LastDevicePoll = 0.0;
    bool m_DeviceChangeRaised = false;
    bool m_FailNextDriverChoice = false;

    // Settings (before init, except the driver).
    int m_OutputType = kFMODOutputTypeDefault;
    int m_Driver = 0;
    int m_SpeakerMode = kFMODSpeakerModeStereo;
    std::atomic<unsigned> m_BlockLength{1024};
    std::atomic<int> m_BlockCount{4};
    std::atomic<int> m_Rate{48000};
    std::atomic<int> m_OutputChannelsSetting{0};
    std::atomic<int> m_MaxInputChannels{kMaxChannels};
    std::atomic<int> m_OutputChannels{2};
    int m_RealVoices = 64;
    unsigned m_StreamBufferSize = 16384;
    FMOD_TIMEUNIT m_StreamBufferUnit = kFMODTimeUnitRawBytes;
    FMOD_FILE_OPEN_HOOK m_FileOpen = nullptr;
    FMOD_FILE_CLOSE_HOOK m_FileClose = nullptr;
    FMOD_FILE_READ_HOOK m_FileRead = nullptr;
    FMOD_FILE_SEEK_HOOK m_FileSeek = nullptr;
    int m_FileBlockAlign = -1;
    FMOD_SYSTEM_CALLBACK m_Callback = nullptr;
    FMOD_ROLLOFF_CALLBACK m_Rolloff = nullptr;
    float m_DopplerScale = 1.0f;
    float m_DistanceFactor = 1.0f;
    float m_RolloffScale = 1.0f;
    FMOD_VECTOR m_ListenerPos = {};
    FMOD_VECTOR m_ListenerVel = {};
    FMOD_VECTOR m_ListenerForward = {0.0f, 0.0f, 1.0f};
    FMOD_VECTOR m_ListenerUp = {0.0f, 1.0f, 0.0f};

    // Running.
    bool m_Initialised = false;
    int m_MaxVirtual = 0;
    std::atomic<uint64_t> m_Clock{0};
    uint64_t m_BlockIndex = 0;
    uint64_t m_StartCounter = 0;
    Output* m_Output = nullptr;
    UnitImpl* m_OutputUnit = nullptr;
    UnitImpl* m_ReverbUnit = nullptr;
    GroupImpl* m_Master = nullptr;
    FloatBuffer m_ReverbSends;
    bool m_ReverbSendsUsed = false;

    Vector<ReverbImpl*> m_Reverbs; // made by createReverb
    // The global reverb unit's model, made with the graph.
    ReverbModel* m_GlobalReverb = nullptr;
    Vector<UnitImpl*> m_Units;   // made by createDSP
    Vector<GroupImpl*> m_Groups; // made by createChannelGroup
    Vector<SoundImpl*> m_Sounds;
    Vector<char> m_RecordSpec; // ORVIK_AUDIO_RECORD
    Vector<RecordDriver*> m_RecordDrivers;
    bool m_RecordDriversListed = false;
    // Made with the first stream or background open, stopped at release.
    StreamThread* m_StreamThread = nullptr;
    StreamThread* Streams();
    Vector<ChannelImpl*> m_ChannelObjects; // every channel object made
    Vector<ChannelImpl*> m_FreeChannels;   // oldest freed first
    Vector<ChannelImpl*> m_Live;           // in use
    Vector<ChannelImpl*> m_VoiceOrder;     // scratch of the voice choice
    Vector<UnitImpl*> m_PendingUnitReleases;
    Vector<GroupImpl*> m_PendingGroupReleases;

    // Mixer scratch.
    FloatBuffer m_SourceScratch;  // kMaxChannels rows of one block
    FloatBuffer m_ChannelScratch; // one block at the output's channels
    bool m_InBlock = false;
    bool m_ChannelsMixed = false; // this block's channel mixes are complete
    std::atomic<ThreadId> m_MixerThread{};

    std::atomic<float> m_DSPUsage{0.0f};
    float m_UpdateUsage = 0.0f;
    // The mix's and the update's CPU figures are measured once asked for.
    std::atomic<bool> m_MeasureUsage{false};
    // The units' CPU figures are measured once one has been asked for.
    bool m_MeasureUnits = false;

    int OutputChannels() const { return m_OutputChannels.load(std::memory_order_relaxed); }
    unsigned BlockLength() const { return m_BlockLength.load(std::memory_order_relaxed); }
    int Rate() const { return m_Rate.load(std::memory_order_relaxed); }
    bool OnMixerThread() const;

    // Mixes one block into out (BlockLength() frames at OutputChannels()), or
    // discards it when out is null. Takes the lock.
    void MixBlock(float* out);

    // Graph (under the lock).
    ConnectionImpl* Connect(UnitImpl* input, UnitImpl* output);
    void Disconnect(ConnectionImpl* connection);
    bool Feeds(UnitImpl* from, UnitImpl* to) const;
    void RemoveUnit(UnitImpl* unit);
    void DisconnectAll(UnitImpl* unit, bool inputs, bool outputs);
    void AttachGroup(GroupImpl* parent, GroupImpl* child);
    void DetachGroup(GroupImpl* child);
    void DestroyGroup(GroupImpl* group);
    void DestroyUnit(UnitImpl* unit);
    void StopChannelsOf(SoundImpl* sound, UnitImpl* unit);
    void FreeChannel(ChannelImpl* channel);
    void FinishPendingReleases();

    // 3D levels of channels: during update for every 3D channel, and when a
    // 3D channel without levels is unpaused. Runs the rolloff callback
    // without the lock; the caller holds it once.
    void Compute3D(const FMOD::Channel* only);

    FMOD_RESULT StartOutput();
    void StopOutput();
    int DriverCount() const;
    bool BuildGraph();
    void TearDownGraph();

private:
    const float* Process(UnitImpl* unit);
    void MixChannels(uint64_t blockClock);
    void MixAudibleChannel(ChannelImpl* channel, unsigned first, unsigned count, double step, bool sends, bool& ends);
    void ChooseVoices();
};

// The built-in effect units and the reverb (FMODKitEffects.cpp).
class ReverbImpl : public FMOD::Reverb
{
public:
    explicit ReverbImpl(SystemImpl* system);
    SystemImpl* m_System;
    FMOD_REVERB_PROPERTIES m_Properties;
    FMOD_VECTOR m_Position = {};
    float m_MinDistance = 0.0f;
    float m_MaxDistance = 0.0f;
    bool m_Active = false;
};

// The description of a built-in unit type; false for a type the kit lacks.
bool BuiltInDescription(int type, FMOD_DSP_DESCRIPTION& description, Vector<FMOD_DSP_PARAMETER_DESCRIPTION>& parameters);
ReverbModel* CreateReverbModel();
void DestroyReverbModel(ReverbModel* model);
// The global reverb of one block: the sends in, the reverb of the active 3D
// reverbs around the listener out; false when none is near (out untouched).
bool ProcessGlobalReverb(SystemImpl* system, const float* in, float* out, unsigned frames, int channels);

inline SystemImpl* Impl(FMOD::System* object)
{
    return static_cast<SystemImpl*>(object);
}
inline SoundImpl* Impl(FMOD::Sound* object)
{
    return static_cast<SoundImpl*>(object);
}
inline GroupImpl* Impl(FMOD::ChannelGroup* object)
{
    return static_cast<GroupImpl*>(object);
}
inline UnitImpl* Impl(FMOD::DSP* object)
{
    return static_cast<UnitImpl*>(object);
}
inline ConnectionImpl* Impl(FMOD::DSPConnection* object)
{
    return static_cast<ConnectionImpl*>(object);
}

// Opens a sound from a file, memory block or the record's callbacks into
// sound (the calling thread, or the stream thread for a background open).
FMOD_RESULT OpenSound(SoundImpl* sound, const char* name, const unsigned char* memory, uint64_t memoryBytes, FMOD_MODE mode,
                      const FMOD_CREATESOUNDEXINFO* exinfo);
FMOD_RESULT OpenInBackground(OpenRequest& request);
void FailNextBackgroundOpen();
void HoldStreamSeeks(int calls);
// A channel starting on a stream or compressed sample gets what it plays from.
FMOD_RESULT PreparePull(ChannelImpl* channel);
// Where a channel of a stream or compressed sample stands in its sound.
double PulledPosition(const ChannelImpl& channel);

// The call log of the test hooks (FMODKitTestHooks.h): free when logging is off.
bool CallLogging();
void LogCall(const void* object, const char* call, const char* format, ...) __attribute__((format(printf, 3, 4)));
void LogCreateSound(const void* system, const char* name, FMOD_MODE mode, const FMOD_CREATESOUNDEXINFO* exinfo);
void ClearCallLog(const void* object);
} // namespace FMODKit
