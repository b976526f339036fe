// The audio kit (our stand-in, see README.md): a software mixer with the
// kit's system, sounds, channels, channel groups, DSP units and connections,
// its result codes, records and callbacks. Every call answers an FMOD_RESULT;
// an output argument given as null is skipped.
#pragma once

#include <cstddef>
#include <cstdint>

namespace FMOD
{
class System;
class Sound;
class Channel;
class ChannelGroup;
class DSP;
class DSPConnection;
class Reverb;
} // namespace FMOD

// The C handles of the kit's objects, as callbacks receive them; each is the
// same object as the like-named class (cast one to the other).
struct FMOD_SYSTEM;
struct FMOD_SOUND;
struct FMOD_CHANNEL;
struct FMOD_DSP;

enum FMOD_RESULT : int
{
    FMOD_OK = 0,
    kFMODNoFreeChannel = 10,
    kFMODFileBad = 19,
    kFMODFileCouldNotSeek = 20,
    kFMODFileEndOfFile = 22,
    kFMODFileNotFound = 23,
    kFMODUnsupportedFormat = 25,
    kFMODInternalError = 33,
    kFMODInvalidHandle = 36,
    kFMODInvalidParameter = 37,
    kFMODOutOfMemory = 43,
    kFMODNetworkSocketError = 51,
    kFMODNotReady = 54,
    // The output could not start (no driver, a device that refused to open,
    // a file that could not be written).
    kFMODOutputFailed = 60,
    kFMODNotInitialised = 79,
    kFMODPluginFailure = 80,
};

enum FMOD_SOUND_TYPE : int
{
    kFMODSoundTypeUnknown = 0,
    kFMODSoundTypeSoundBank = 8,
    kFMODSoundTypeImpulseTracker = 10,
    kFMODSoundTypeModule = 12,
    kFMODSoundTypeMPEG = 13,
    kFMODSoundTypeOggVorbis = 14,
    kFMODSoundTypeRaw = 16,
    kFMODSoundTypeScreamTracker = 17,
    kFMODSoundTypeWAV = 20,
    kFMODSoundTypeExtendedModule = 21,
};

enum FMOD_SOUND_FORMAT : int
{
    kFMODSoundFormatNone = 0,
    kFMODSoundFormatPCM8 = 1,
    kFMODSoundFormatPCM16 = 2,
    kFMODSoundFormatPCM24 = 3,
    kFMODSoundFormatPCM32 = 4,
    kFMODSoundFormatFloat = 5,
    // Sample data kept compressed in memory, decoded while it plays.
    kFMODSoundFormatCompressed = 6,
};

typedef unsigned int FMOD_MODE;
constexpr FMOD_MODE FMOD_LOOP_OFF = 0x1;
constexpr FMOD_MODE FMOD_LOOP_NORMAL = 0x2;
constexpr FMOD_MODE kFMODModeLoopBidirectional = 0x4;
constexpr FMOD_MODE kFMODMode3D = 0x10;
constexpr FMOD_MODE kFMODModeHardware = 0x20;
constexpr FMOD_MODE kFMODModeSoftware = 0x40;
constexpr FMOD_MODE kFMODModeStream = 0x80;
constexpr FMOD_MODE kFMODModeDecodedSample = 0x100;
constexpr FMOD_MODE kFMODModeCompressedSample = 0x200;
constexpr FMOD_MODE kFMODModeUserCreated = 0x400;
constexpr FMOD_MODE kFMODModeFromMemory = 0x800;
constexpr FMOD_MODE kFMODModeRaw = 0x1000;
constexpr FMOD_MODE kFMODModeAccurateTime = 0x4000;
constexpr FMOD_MODE kFMODModeMPEGSearch = 0x8000;
constexpr FMOD_MODE kFMODModeNonBlocking = 0x10000;
constexpr FMOD_MODE kFMODModeIgnoreTags = 0x02000000;
constexpr FMOD_MODE kFMODModeMemoryNoCopy = 0x10000000;

typedef unsigned int FMOD_TIMEUNIT;
constexpr FMOD_TIMEUNIT FMOD_TIMEUNIT_MS = 1;
constexpr FMOD_TIMEUNIT FMOD_TIMEUNIT_PCM = 2;
constexpr FMOD_TIMEUNIT kFMODTimeUnitRawBytes = 3;

// A channel's delays, each a DSP clock value given as two 32-bit words.
enum FMOD_DELAYTYPE : int
{
    // Kept for the caller and read back; the mixer does not act on it.
    kFMODDelayTypeStoredOnly = 0,
    FMOD_DELAYTYPE_DSPCLOCK_START = 1,
    FMOD_DELAYTYPE_DSPCLOCK_END = 2,
    FMOD_DELAYTYPE_DSPCLOCK_PAUSE = 3,
};

enum FMOD_DSP_FFT_WINDOW : int
{
    kFMODFFTWindowRectangle = 0,
    kFMODFFTWindowTriangle = 1,
    kFMODFFTWindowHamming = 2,
    kFMODFFTWindowHann = 3,
    kFMODFFTWindowBlackman = 4,
    kFMODFFTWindowBlackmanHarris = 5,
};

enum FMOD_CHANNEL_CALLBACKTYPE : int
{
    // The channel has ended (it reached its end, met its end delay or was
    // stopped); delivered during the next System::update.
    kFMODChannelCallbackEnd = 0,
};

enum FMOD_SYSTEM_CALLBACKTYPE : int
{
    // The list of output devices changed; delivered during System::update.
    kFMODSystemCallbackDeviceListChanged = 0,
};

// Memory types handed to the memory hooks (the low 16 bits of the type word).
typedef unsigned int FMOD_MEMORY_TYPE;
constexpr FMOD_MEMORY_TYPE kFMODMemoryStreamFile = 0x1;
constexpr FMOD_MEMORY_TYPE kFMODMemoryStreamDecode = 0x2;
constexpr FMOD_MEMORY_TYPE kFMODMemorySampleData = 0x4;
constexpr FMOD_MEMORY_TYPE kFMODMemoryDSPBuffer = 0x8;
constexpr FMOD_MEMORY_TYPE kFMODMemoryObject = 0x10;
constexpr FMOD_MEMORY_TYPE kFMODMemoryOutputBuffer = 0x20;
constexpr FMOD_MEMORY_TYPE FMOD_MEMORY_ALL = 0xFFFFFFFF;

// Output types for System::setOutputType.
constexpr int kFMODOutputTypeDefault = 0; // the output ORVIK_AUDIO_OUTPUT names
constexpr int kFMODOutputTypeNoSound = 2; // mixed at the output rate and discarded

// Speaker modes and their speaker counts: 1, 2, 4, 5, 6 and 8. The
// matrix-encoded mode is not offered (refused with kFMODInvalidParameter).
constexpr int kFMODSpeakerModeMono = 1;
constexpr int kFMODSpeakerModeStereo = 2;
constexpr int kFMODSpeakerModeQuad = 3;
constexpr int kFMODSpeakerModeSurround = 4;
constexpr int kFMODSpeakerModeFivePointOne = 5;
constexpr int kFMODSpeakerModeSevenPointOne = 6;
constexpr int kFMODSpeakerModeMatrixEncoded = 7;

// Capability bits of a driver: the sample formats it takes.
constexpr unsigned int kFMODCapsPCM8 = 0x8;
constexpr unsigned int kFMODCapsPCM16 = 0x10;
constexpr unsigned int kFMODCapsPCM24 = 0x20;
constexpr unsigned int kFMODCapsPCM32 = 0x40;
constexpr unsigned int kFMODCapsFloat = 0x80;

// Flags of System::init. The network profiler is not part of this kit: asking
// for it answers kFMODNetworkSocketError.
constexpr unsigned int kFMODInitNetworkProfiler = 0x20;

// The one resampler of the mixer (linear interpolation).
constexpr int kFMODResamplerLinear = 1;

// Sound::getOpenState.
constexpr int kFMODOpenStateReady = 0;
constexpr int kFMODOpenStateLoading = 1;
constexpr int kFMODOpenStateError = 2;

// The kit's built-in effect units (System::createDSPByType).
constexpr int kFMODDSPTypeLowPass = 3;
constexpr int kFMODDSPTypeHighPass = 5;
constexpr int kFMODDSPTypeEcho = 6;
constexpr int kFMODDSPTypeDistortion = 8;
constexpr int kFMODDSPTypeChorus = 12;
constexpr int kFMODDSPTypeSFXReverb = 17;

// playSound and playDSP: the kit picks the channel.
constexpr int FMOD_CHANNEL_FREE = -1;

// Lengths of the texts of a DSP parameter and of a DSP parameter's value.
constexpr int kFMODParameterNameLength = 16;
constexpr int kFMODParameterValueTextLength = 32;

struct FMOD_VECTOR
{
    float x;
    float y;
    float z;
};

typedef FMOD_RESULT (*FMOD_CHANNEL_CALLBACK)(FMOD_CHANNEL* channel, FMOD_CHANNEL_CALLBACKTYPE type, void* commanddata1, void* commanddata2);
typedef FMOD_RESULT (*FMOD_SYSTEM_CALLBACK)(FMOD_SYSTEM* system, FMOD_SYSTEM_CALLBACKTYPE type, void* commanddata1, void* commanddata2);
// The level of a 3D channel at a distance from listener 0, 0 to 1.
typedef float (*FMOD_ROLLOFF_CALLBACK)(FMOD_CHANNEL* channel, float distance);

typedef FMOD_RESULT (*FMOD_FILE_OPEN_HOOK)(const char* name, int unicode, unsigned int* filesize, void** handle, void** userdata);
typedef FMOD_RESULT (*FMOD_FILE_CLOSE_HOOK)(void* handle, void* userdata);
typedef FMOD_RESULT (*FMOD_FILE_READ_HOOK)(void* handle, void* buffer, unsigned int sizebytes, unsigned int* bytesread, void* userdata);
typedef FMOD_RESULT (*FMOD_FILE_SEEK_HOOK)(void* handle, unsigned int pos, void* userdata);

typedef FMOD_RESULT (*FMOD_SOUND_PCMREAD_CALLBACK)(FMOD_SOUND* sound, void* data, unsigned int datalen);
typedef FMOD_RESULT (*FMOD_SOUND_PCMSETPOS_CALLBACK)(FMOD_SOUND* sound, int subsound, unsigned int position, FMOD_TIMEUNIT postype);

typedef void* (*FMOD_MEMORY_ALLOC_HOOK)(unsigned int size, FMOD_MEMORY_TYPE type);
typedef void* (*FMOD_MEMORY_REALLOC_HOOK)(void* ptr, unsigned int size, FMOD_MEMORY_TYPE type);
typedef void (*FMOD_MEMORY_FREE_HOOK)(void* ptr, FMOD_MEMORY_TYPE type);

// How a sound is made (System::createSound). cbsize must be the record's size.
struct FMOD_CREATESOUNDEXINFO
{
    int cbsize;
    // Bytes of the sound's data (memory and user-created sounds).
    unsigned int length;
    // Where the sound starts in its file or memory.
    unsigned int fileoffset;
    int numchannels;
    int defaultfrequency;
    FMOD_SOUND_FORMAT format;
    // Bytes the PCM read callback is asked for at a time.
    unsigned int decodebuffersize;
    FMOD_SOUND_TYPE suggestedsoundtype;
    FMOD_SOUND_PCMREAD_CALLBACK pcmreadcallback;
    FMOD_SOUND_PCMSETPOS_CALLBACK pcmsetposcallback;
    FMOD_FILE_OPEN_HOOK useropen;
    FMOD_FILE_CLOSE_HOOK userclose;
    FMOD_FILE_READ_HOOK userread;
    FMOD_FILE_SEEK_HOOK userseek;
    // The sound's user data from its creation on.
    void* userdata;
    // Zero; room the record keeps for later fields.
    unsigned char reserved[128];
};
static_assert(sizeof(FMOD_CREATESOUNDEXINFO) == 216, "the creation record is 216 bytes");

// A reverb's properties: 20 four-byte fields.
struct FMOD_REVERB_PROPERTIES
{
    int Instance;
    int Environment;
    float EnvDiffusion;
    int Room;
    int RoomHF;
    int RoomLF;
    float DecayTime;
    float DecayHFRatio;
    float DecayLFRatio;
    int Reflections;
    float ReflectionsDelay;
    int Reverb;
    float ReverbDelay;
    float ModulationTime;
    float ModulationDepth;
    float HFReference;
    float LFReference;
    float Diffusion;
    float Density;
    unsigned int Flags;
};
static_assert(sizeof(FMOD_REVERB_PROPERTIES) == 80, "the reverb properties are 80 bytes");

// A channel's reverb send: levels in millibels (-10000 is silence). Room
// scales what the channel sends to the global reverb unit.
struct FMOD_REVERB_CHANNELPROPERTIES
{
    int Direct;
    int Room;
    unsigned int Flags;
    FMOD::DSP* ConnectionPoint;
};

// What a DSP unit's callbacks receive: the unit and its per-unit plug-in data.
struct FMOD_DSP_STATE
{
    FMOD_DSP* instance;
    void* plugindata;
};

typedef FMOD_RESULT (*FMOD_DSP_CREATE_CALLBACK)(FMOD_DSP_STATE* dsp_state);
typedef FMOD_RESULT (*FMOD_DSP_RELEASE_CALLBACK)(FMOD_DSP_STATE* dsp_state);
typedef FMOD_RESULT (*FMOD_DSP_RESET_CALLBACK)(FMOD_DSP_STATE* dsp_state);
// One block: length frames of inchannels interleaved floats in, the same
// count out; the output holds a copy of the input when the callback starts,
// unless the unit's description has kFMODDSPReadWritesWholeOutput.
typedef FMOD_RESULT (*FMOD_DSP_READ_CALLBACK)(FMOD_DSP_STATE* dsp_state, float* inbuffer, float* outbuffer, unsigned int length,
                                              int inchannels, int outchannels);
typedef FMOD_RESULT (*FMOD_DSP_SETPOSITION_CALLBACK)(FMOD_DSP_STATE* dsp_state, unsigned int pos);
typedef FMOD_RESULT (*FMOD_DSP_SETPARAMETER_CALLBACK)(FMOD_DSP_STATE* dsp_state, int index, float value);
// valuestr holds kFMODParameterValueTextLength characters.
typedef FMOD_RESULT (*FMOD_DSP_GETPARAMETER_CALLBACK)(FMOD_DSP_STATE* dsp_state, int index, float* value, char* valuestr);

struct FMOD_DSP_PARAMETER_DESCRIPTION
{
    float min;
    float max;
    float defaultvalue;
    char name[kFMODParameterNameLength];
    char label[kFMODParameterNameLength];
    const char* description;
};

// A unit of the caller's own (System::createDSP). Any callback may be null.
struct FMOD_DSP_DESCRIPTION
{
    char name[32];
    FMOD_DSP_CREATE_CALLBACK create;
    FMOD_DSP_RELEASE_CALLBACK release;
    FMOD_DSP_RESET_CALLBACK reset;
    FMOD_DSP_READ_CALLBACK read;
    FMOD_DSP_SETPOSITION_CALLBACK setposition;
    int numparameters;
    // kFMODDSPRead... flags of the read callback (0: none).
    unsigned int readflags;
    FMOD_DSP_PARAMETER_DESCRIPTION* parameters;
    FMOD_DSP_SETPARAMETER_CALLBACK setparameter;
    FMOD_DSP_GETPARAMETER_CALLBACK getparameter;
    // The new unit's user data.
    void* userdata;
};

// The read callback writes every sample of its output: the kit hands it the
// output as it lies, without a copy of the input in it first.
constexpr unsigned int kFMODDSPReadWritesWholeOutput = 1u;

namespace FMOD
{
// The one system of a program. Kit memory goes through the memory hooks when
// they are installed before the first system is created.
FMOD_RESULT CreateSystem(System** system);
// poolmem must be null and poollen 0 (the kit keeps no pool of its own);
// memtypeflags selects the memory types that go through the hooks.
FMOD_RESULT InstallMemoryHooks(void* poolmem, int poollen, FMOD_MEMORY_ALLOC_HOOK alloc, FMOD_MEMORY_REALLOC_HOOK realloc,
                               FMOD_MEMORY_FREE_HOOK free, FMOD_MEMORY_TYPE memtypeflags);
// Bytes the kit holds now and at most so far.
FMOD_RESULT GetMemoryUse(int* currentalloced, int* maxalloced, bool blocking);
FMOD_RESULT SetDebugLevel(unsigned int level);
FMOD_RESULT GetDebugLevel(unsigned int* level);
// The kit's text for a result: every code 0 to 95 has one, others read "Unknown error.".
const char* ErrorText(FMOD_RESULT result);

class System
{
public:
    FMOD_RESULT release();

    // Before init.
    FMOD_RESULT setFileHooks(FMOD_FILE_OPEN_HOOK useropen, FMOD_FILE_CLOSE_HOOK userclose, FMOD_FILE_READ_HOOK userread,
                             FMOD_FILE_SEEK_HOOK userseek, int blockalign);
    FMOD_RESULT setOutputType(int output);
    FMOD_RESULT getOutputType(int* output);
    FMOD_RESULT getNumOutputDrivers(int* numdrivers);
    FMOD_RESULT getOutputDriver(int* driver);
    // Also while running: the output moves to that driver.
    FMOD_RESULT setOutputDriver(int driver);
    FMOD_RESULT getOutputDriverCaps(int id, unsigned int* caps, int* outputrate, int* speakermode);
    FMOD_RESULT setSpeakerMode(int speakermode);
    FMOD_RESULT getSpeakerMode(int* speakermode);
    FMOD_RESULT setDSPBufferSize(unsigned int bufferlength, int numbuffers);
    FMOD_RESULT getDSPBufferSize(unsigned int* bufferlength, int* numbuffers);
    // outputchannels 0 follows the speaker mode.
    FMOD_RESULT setSoftwareFormat(int samplerate, FMOD_SOUND_FORMAT format, int outputchannels, int maxinputchannels, int resampler);
    FMOD_RESULT getSoftwareFormat(int* samplerate, FMOD_SOUND_FORMAT* format, int* outputchannels, int* maxinputchannels, int* resampler,
                                  int* bits);
    // Channels mixed at once (real voices); the others play virtually.
    FMOD_RESULT setSoftwareChannels(int numsoftwarechannels);
    FMOD_RESULT getSoftwareChannels(int* numsoftwarechannels);

    // maxchannels: the channels the kit tracks (virtual voices), 1 to 4095.
    FMOD_RESULT init(int maxchannels, unsigned int flags, void* extradriverdata);
    // Stops the output and every channel; the system may init again, and
    // sounds, units and groups of the caller's own stay.
    FMOD_RESULT close();
    FMOD_RESULT update();

    FMOD_RESULT setStreamBufferSize(unsigned int filebuffersize, FMOD_TIMEUNIT filebuffersizetype);
    FMOD_RESULT getStreamBufferSize(unsigned int* filebuffersize, FMOD_TIMEUNIT* filebuffersizetype);
    FMOD_RESULT setCallback(FMOD_SYSTEM_CALLBACK callback);
    FMOD_RESULT set3DRolloffCallback(FMOD_ROLLOFF_CALLBACK callback);
    FMOD_RESULT set3DSettings(float dopplerscale, float distancefactor, float rolloffscale);
    FMOD_RESULT get3DSettings(float* dopplerscale, float* distancefactor, float* rolloffscale);
    // Only listener 0.
    FMOD_RESULT set3DListenerAttributes(int listener, const FMOD_VECTOR* pos, const FMOD_VECTOR* vel, const FMOD_VECTOR* forward,
                                        const FMOD_VECTOR* up);
    FMOD_RESULT get3DListenerAttributes(int listener, FMOD_VECTOR* pos, FMOD_VECTOR* vel, FMOD_VECTOR* forward, FMOD_VECTOR* up);

    FMOD_RESULT getMasterChannelGroup(ChannelGroup** channelgroup);
    FMOD_RESULT createChannelGroup(const char* name, ChannelGroup** channelgroup);
    FMOD_RESULT createDSP(const FMOD_DSP_DESCRIPTION* description, DSP** dsp);
    // The built-in units: low-pass, high-pass, echo, distortion, chorus and
    // SFX reverb (kFMODDSPType...); their parameters hold to their ranges.
    FMOD_RESULT createDSPByType(int type, DSP** dsp);
    // A 3D reverb: the global reverb unit takes the properties of the active
    // ones around listener 0.
    FMOD_RESULT createReverb(Reverb** reverb);
    FMOD_RESULT createSound(const char* name_or_data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, Sound** sound);
    // Channels start paused.
    FMOD_RESULT playSound(int channelid, Sound* sound, bool paused, Channel** channel);
    FMOD_RESULT playDSP(int channelid, DSP* dsp, bool paused, Channel** channel);

    // Recording. The record drivers are SDL's capture devices under the SDL
    // output, and the entries of ORVIK_AUDIO_RECORD under the WAV output. The
    // name is always terminated within namelen characters.
    FMOD_RESULT getRecordDriverCount(int* numdrivers);
    FMOD_RESULT getRecordDriverName(int id, char* name, int namelen);
    FMOD_RESULT getRecordDriverCaps(int id, unsigned int* caps, int* minfrequency, int* maxfrequency);
    // Records into a user-created sample from its start; with loop it goes on
    // from the start when the sound is full, else recording ends there.
    FMOD_RESULT startRecord(int id, Sound* sound, bool loop);
    FMOD_RESULT endRecord(int id);
    FMOD_RESULT isRecording(int id, bool* recording);
    // The frame of the sound recorded next.
    FMOD_RESULT getRecordPosition(int id, unsigned int* position);

    // Output frames mixed, a 64-bit count in two words.
    FMOD_RESULT getDSPClock(unsigned int* hi, unsigned int* lo);
    // Percentages of the time one block of output lasts.
    FMOD_RESULT getCPUUsage(float* dsp, float* stream, float* update, float* total);

protected:
    System() = default;
    ~System() = default;
};

class Sound
{
public:
    FMOD_RESULT release();
    FMOD_RESULT getLength(unsigned int* length, FMOD_TIMEUNIT lengthtype);
    FMOD_RESULT getFormat(FMOD_SOUND_TYPE* type, FMOD_SOUND_FORMAT* format, int* channels, int* bits);
    FMOD_RESULT getDefaults(float* frequency, float* volume, float* pan, int* priority);
    FMOD_RESULT setMode(FMOD_MODE mode);
    FMOD_RESULT getMode(FMOD_MODE* mode);
    FMOD_RESULT setUserData(void* userdata);
    FMOD_RESULT getUserData(void** userdata);
    FMOD_RESULT getOpenState(int* openstate, unsigned int* percentbuffered, bool* starving, bool* diskbusy);
    FMOD_RESULT getNumSubSounds(int* numsubsounds);
    // No sound of this kit has sub-sounds: every index is refused.
    FMOD_RESULT getSubSound(int index, Sound** subsound);
    // Tracker formats are not read: answers kFMODUnsupportedFormat.
    FMOD_RESULT getMusicNumChannels(int* numchannels);
    FMOD_RESULT getMemoryInfo(FMOD_MEMORY_TYPE memorybits, unsigned int reserved, unsigned int* memoryused, void* details);
    // Direct access to the sample bytes; a range past the end continues at the start in the second part.
    FMOD_RESULT lock(unsigned int offset, unsigned int length, void** ptr1, void** ptr2, unsigned int* len1, unsigned int* len2);
    FMOD_RESULT unlock(void* ptr1, void* ptr2, unsigned int len1, unsigned int len2);

protected:
    Sound() = default;
    ~Sound() = default;
};

// A channel handle names one life of a channel, not an object at its address:
// once the channel has ended (its end delivered), or its system closed, every
// call on it answers kFMODInvalidHandle.
class Channel
{
public:
    FMOD_RESULT setUserData(void* userdata);
    FMOD_RESULT getUserData(void** userdata);
    FMOD_RESULT setCallback(FMOD_CHANNEL_CALLBACK callback);
    FMOD_RESULT setFrequency(float frequency);
    FMOD_RESULT getFrequency(float* frequency);
    FMOD_RESULT setVolume(float volume);
    FMOD_RESULT getVolume(float* volume);
    FMOD_RESULT setPaused(bool paused);
    FMOD_RESULT getPaused(bool* paused);
    FMOD_RESULT stop();
    FMOD_RESULT isPlaying(bool* isplaying);
    FMOD_RESULT getCurrentSound(Sound** sound);
    FMOD_RESULT setPosition(unsigned int position, FMOD_TIMEUNIT postype);
    FMOD_RESULT getPosition(unsigned int* position, FMOD_TIMEUNIT postype);
    FMOD_RESULT setMode(FMOD_MODE mode);
    FMOD_RESULT getMode(FMOD_MODE* mode);
    FMOD_RESULT setMute(bool mute);
    FMOD_RESULT getMute(bool* mute);
    FMOD_RESULT setPan(float pan);
    FMOD_RESULT setPriority(int priority);
    FMOD_RESULT getPriority(int* priority);
    FMOD_RESULT setDelay(FMOD_DELAYTYPE delaytype, unsigned int delayhi, unsigned int delaylo);
    FMOD_RESULT getDelay(FMOD_DELAYTYPE delaytype, unsigned int* delayhi, unsigned int* delaylo);
    FMOD_RESULT setChannelGroup(ChannelGroup* channelgroup);
    FMOD_RESULT setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* prop);
    FMOD_RESULT getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* prop);
    FMOD_RESULT set3DAttributes(const FMOD_VECTOR* pos, const FMOD_VECTOR* vel);
    FMOD_RESULT get3DAttributes(FMOD_VECTOR* pos, FMOD_VECTOR* vel);
    FMOD_RESULT set3DConeOrientation(FMOD_VECTOR* orientation);
    FMOD_RESULT set3DConeSettings(float insideconeangle, float outsideconeangle, float outsidevolume);
    FMOD_RESULT set3DDopplerLevel(float level);
    FMOD_RESULT set3DMinMaxDistance(float mindistance, float maxdistance);
    FMOD_RESULT get3DMinMaxDistance(float* mindistance, float* maxdistance);
    FMOD_RESULT set3DPanLevel(float level);
    FMOD_RESULT get3DPanLevel(float* level);
    FMOD_RESULT set3DSpread(float angle);
    // The channel's last output, one channel of the output at a time.
    FMOD_RESULT getWaveData(float* wavearray, int numvalues, int channeloffset);
    FMOD_RESULT getSpectrum(float* spectrumarray, int numvalues, int channeloffset, FMOD_DSP_FFT_WINDOW windowtype);
    FMOD_RESULT getAudibility(float* audibility);
    FMOD_RESULT isVirtual(bool* isvirtual);

protected:
    Channel() = default;
    ~Channel() = default;
};

class ChannelGroup
{
public:
    FMOD_RESULT release();
    FMOD_RESULT addGroup(ChannelGroup* group);
    FMOD_RESULT getParentGroup(ChannelGroup** group);
    FMOD_RESULT addDSP(DSP* dsp, DSPConnection** connection);
    FMOD_RESULT getDSPHead(DSP** dsp);
    FMOD_RESULT setVolume(float volume);
    FMOD_RESULT getVolume(float* volume);
    FMOD_RESULT setPitch(float pitch);
    FMOD_RESULT getPitch(float* pitch);
    FMOD_RESULT setAudibilityFactor(float factor);
    FMOD_RESULT setMute(bool mute);
    FMOD_RESULT getMute(bool* mute);
    FMOD_RESULT getPaused(bool* paused);
    FMOD_RESULT getName(char* name, int namelen);
    FMOD_RESULT getNumChannels(int* numchannels);
    FMOD_RESULT getChannel(int index, Channel** channel);
    FMOD_RESULT getNumGroups(int* numgroups);
    FMOD_RESULT getGroup(int index, ChannelGroup** group);
    FMOD_RESULT getWaveData(float* wavearray, int numvalues, int channeloffset);
    FMOD_RESULT getSpectrum(float* spectrumarray, int numvalues, int channeloffset, FMOD_DSP_FFT_WINDOW windowtype);

protected:
    ChannelGroup() = default;
    ~ChannelGroup() = default;
};

class DSP
{
public:
    FMOD_RESULT release();
    FMOD_RESULT setParameter(int index, float value);
    FMOD_RESULT getParameter(int index, float* value, char* valuestr, int valuestrlen);
    FMOD_RESULT getNumParameters(int* numparams);
    // name and label hold kFMODParameterNameLength characters.
    FMOD_RESULT getParameterInfo(int index, char* name, char* label, char* description, int descriptionlen, float* min, float* max);
    FMOD_RESULT setBypass(bool bypass);
    FMOD_RESULT getBypass(bool* bypass);
    FMOD_RESULT setActive(bool active);
    FMOD_RESULT getActive(bool* active);
    // Takes the unit out of the graph; what fed it then feeds what it fed.
    FMOD_RESULT remove();
    FMOD_RESULT reset();
    FMOD_RESULT getNumInputs(int* numinputs);
    FMOD_RESULT getNumOutputs(int* numoutputs);
    FMOD_RESULT getInput(int index, DSP** input, DSPConnection** inputconnection);
    FMOD_RESULT getOutput(int index, DSP** output, DSPConnection** outputconnection);
    FMOD_RESULT addInput(DSP* target, DSPConnection** connection);
    FMOD_RESULT disconnectAll(bool inputs, bool outputs);
    // The name is always terminated within namelength characters.
    FMOD_RESULT getInfo(char* name, int namelength, unsigned int* version, int* channels, int* numparameters, int* numinputs);
    template <int N> FMOD_RESULT getInfo(char (&name)[N], unsigned int* version, int* channels, int* numparameters, int* numinputs)
    {
        return getInfo(name, N, version, channels, numparameters, numinputs);
    }
    FMOD_RESULT setUserData(void* userdata);
    FMOD_RESULT getUserData(void** userdata);
    FMOD_RESULT getSystemObject(System** system);
    // The unit's share of the time one block of output lasts, in percent.
    FMOD_RESULT getCPUUsage(float* usage);

protected:
    DSP() = default;
    ~DSP() = default;
};

// A reverb placed in the world: full inside its inner radius, none beyond its
// outer one, blended between. Made inactive.
class Reverb
{
public:
    FMOD_RESULT release();
    FMOD_RESULT set3DAttributes(const FMOD_VECTOR* position, float mindistance, float maxdistance);
    FMOD_RESULT get3DAttributes(FMOD_VECTOR* position, float* mindistance, float* maxdistance);
    // Fields out of their ranges are held to them.
    FMOD_RESULT setProperties(const FMOD_REVERB_PROPERTIES* properties);
    FMOD_RESULT getProperties(FMOD_REVERB_PROPERTIES* properties);
    FMOD_RESULT setActive(bool active);
    FMOD_RESULT getActive(bool* active);

protected:
    Reverb() = default;
    ~Reverb() = default;
};

class DSPConnection
{
public:
    FMOD_RESULT setMix(float volume);
    FMOD_RESULT getMix(float* volume);

protected:
    DSPConnection() = default;
    ~DSPConnection() = default;
};
} // namespace FMOD
