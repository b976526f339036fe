/*
 * Turns a clip's stored description into a playable sound, and answers for its length, format and
 * samples. After the fields are read, waking the clip releases its old sound handle and builds
 * another through CreateSound; for a clip without a legacy record that leads to LoadBaseSound,
 * which derives the creation mode and asks the sound manager for a handle. Clips that are not
 * preloaded get their sound after LoadAudioData. Queries use the stored fields, or the live sound
 * or movie when a legacy record exists. Clean-up unhooks the movie's reader first, then releases
 * the sound, then cuts the links.
 */
#include "Runtime/Audio/AudioClip.h"

#include <cmath>
#include <limits>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Video/MoviePlayback.h"

namespace
{
// The two bases differ only in the software or hardware flag. GetCreationMode picks one and adds
// the sample or stream bits.
constexpr FMOD_MODE kBaseSoftwareMode = kFMODModeSoftware | kFMODMode3D | FMOD_LOOP_NORMAL;
constexpr FMOD_MODE kBaseHardwareMode = kFMODModeHardware | kFMODMode3D | FMOD_LOOP_NORMAL;

void LogForObject(const char* message, const Object* clip, int mode)
{
    DebugStringToFile(message, 0, __FILE__, __LINE__, mode, clip->GetInstanceID());
}

// The kit takes a 64-bit clock value as two halves: 0x0000000200000005 is passed as 2 and 5.
unsigned int HiWord(uint64_t value)
{
    return static_cast<unsigned int>(value >> 32);
}

unsigned int LoWord(uint64_t value)
{
    return static_cast<unsigned int>(value);
}
} // namespace

// ---- SampleClip

SampleClip::SampleClip(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode), m_ModifiedClipsNode(this) {}

SampleClip::~SampleClip()
{
    // The node lives inside the clip, so a list still holding it would point into freed memory.
    // MainThreadCleanup removes it as well, so this may run on a node already unlinked.
    m_ModifiedClipsNode.RemoveFromList();
}

Object* SampleClip::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(SampleClip, label)(label, mode);
}

template <class TransferFunction> void SampleClip::Transfer(TransferFunction& transfer)
{
    // Writes no fields of its own. AudioClip::Transfer calls NamedObject directly, so a field
    // added here would not reach an AudioClip's data.
    NamedObject::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(SampleClip)

void SampleClip::RegisterClass()
{
    // The parent must be registered first, because the registration below refers to it by class
    // id.
    if (Object::ClassIDToRTTI(CLASS_NamedObject) == nullptr)
        NamedObject::RegisterClass();
    Object::RegisterClass(kClassID, CLASS_NamedObject, "SampleClip", sizeof(SampleClip), PRODUCE, false, false);
}

void RegisterClass_SampleClip()
{
    RegisterInitializeClassCallback(SampleClip::kClassID, SampleClip::RegisterClass, nullptr, nullptr, nullptr);
}

void SampleClip::MainThreadCleanup()
{
    m_ModifiedClipsNode.RemoveFromList();
    NamedObject::MainThreadCleanup();
}

int SampleClip::GetLoadState() const
{
    return m_Sound.GetLoadState();
}

// True means that the request was accepted now, not that the sound is ready. A preloaded clip and
// a second request both answer false.
bool SampleClip::LoadAudioData()
{
    if (m_AudioDataLoaded || m_PreloadAudioData)
        return false;
    // Set before the load, since LoadBaseSound returns at once for a clip that is neither
    // preloaded nor requested.
    m_AudioDataLoaded = true;
    LoadBaseSound();
    if (SoundManager* sounds = GetSoundManagerPtr())
        sounds->RegisterModifiedClip(this);
    return true;
}

bool SampleClip::UnloadAudioData()
{
    if (m_PreloadAudioData)
    {
        LogForObject("Currently only clips that are not pre-loaded can be unloaded via UnloadAudioData().", this, kError);
        return false;
    }
    if (!m_AudioDataLoaded)
        return false;
    const int state = m_Sound.GetLoadState();
    // A sound that is still loading only brings a warning; the unload goes on.
    if (IsLive() && state != SoundHandle::kLoadStateLoaded && state != SoundHandle::kLoadStateFailed)
        LogForObject(
            "Dynamically unloading a sound that hasn't finished loading yet. If you see this message a lot, some scripts may be doing "
            "too many dynamic load/unload operations which will negatively affect performance.",
            this, kScriptingWarning);
    // With the flag down, LoadBaseSound builds nothing for this clip until LoadAudioData is called
    // again.
    m_AudioDataLoaded = false;
    if (SoundManager* sounds = GetSoundManagerPtr())
        sounds->UnloadDynamicClip(this);
    return true;
}

bool SampleClip::GetCreationMode(FMOD_MODE& mode, uint32_t& flags) const
{
    mode = (m_CompressionFormat == 4 || m_CompressionFormat == 5) ? kBaseHardwareMode : kBaseSoftwareMode;
    flags = 0;
    if (m_IsTrackerFormat)
    {
        // Tracker clips do not get the non-blocking bit, even when background loading is asked
        // for. LoadBaseSound reports that case.
        mode |= kFMODModeAccurateTime;
        flags = m_LoadType == 1 ? uint32_t(kSoundInstancePerChannel) : 0u;
    }
    else if (m_LoadInBackground)
        mode |= kFMODModeNonBlocking;
    // A local copy, so the stored load type stays as it was. Six channels, load type 1 and a
    // compression format other than 0 give a stream; the same clip with two channels stays a
    // compressed sample.
    int loadType = m_LoadType;
    // Multichannel compressed sounds are streamed.
    if (loadType == 1 && m_Channels >= 3 && m_CompressionFormat != 0)
        loadType = 2;
    switch (loadType)
    {
    case 0:
        mode |= kFMODModeDecodedSample;
        return true;
    case 1:
        mode |= kFMODModeCompressedSample;
        return true;
    case 2:
        mode |= kFMODModeStream;
        flags = kSoundInstancePerChannel;
        return true;
    // The mode already holds the base bits here, so a caller must not use it when the answer is
    // false.
    default:
        return false;
    }
}

// Each early return leaves m_Sound as it was. Callers that want a new sound have to release the
// old handle first.
void SampleClip::LoadBaseSound()
{
    if (!(m_PreloadAudioData || m_AudioDataLoaded) || m_Resource.m_Source.empty())
        return;
    // Reported as an error, but loading continues and blocks.
    if (m_IsTrackerFormat && m_LoadInBackground)
        LogForObject("At present background loading of tracked music files is not supported and will therefore block the system. Consider "
                     "changing the load type of the AudioClip such that it is loaded when the scene is initialized.",
                     this, kError);
    FMOD_MODE mode = 0;
    uint32_t flags = 0;
    if (!GetCreationMode(mode, flags))
        return;
    SoundManager* sounds = GetSoundManagerPtr();
    if (sounds == nullptr)
        return;
    m_Sound = sounds->GetHandle(m_Resource, m_SubsoundIndex, mode, flags, PPtr<SampleClip>(this), false);
}

SoundChannel SampleClip::AllocateChannel(bool paused, uint64_t startTime)
{
    AUDIO_MAINTHREAD_CHECK("SoundChannel SampleClip::AllocateChannel(bool, UInt64)");
    // A late attempt for a clip without a sound. For a clip that is neither preloaded nor
    // requested it still builds none, so the channel may be empty.
    if (!IsLive())
        LoadBaseSound();
    SoundChannel channel = m_Sound.CreateChannel(paused);
    if (channel && startTime != 0)
    {
        // A failed delay is logged and the channel is returned anyway, without the delayed start.
        const FMOD_RESULT result = channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, HiWord(startTime), LoWord(startTime));
        if (result != FMOD_OK)
            ErrorStringMsg("%s(%d) : Error executing %s (%s)", "Runtime/Audio/AudioClip", __LINE__,
                           "channel->setDelay (FMOD_DELAYTYPE_DSPCLOCK_START, Orvik_HiWord(startTime), Orvik_LoWord(startTime))",
                           FMOD::ErrorText(result));
    }
    return channel;
}

// ---- AudioClip

AudioClip::AudioClip(MemLabelId label, ObjectCreationMode mode) : SampleClip(label, mode) {}

AudioClip::~AudioClip()
{
    // Reads the legacy record, so it must run before the record is deleted.
    CutLegacyLinks();
    if (m_LegacyData != nullptr)
        ORVIK_DELETE(m_LegacyData, kMemAudio);
}

Object* AudioClip::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(AudioClip, label)(label, mode);
}

template <class TransferFunction> void AudioClip::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the stored layout, so moving one changes how existing data is
    // read. The Align calls pad after the bools, which take less than a full word.
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_LoadType, "m_LoadType");
    transfer.Transfer(m_Channels, "m_Channels");
    transfer.Transfer(m_Frequency, "m_Frequency");
    transfer.Transfer(m_BitsPerSample, "m_BitsPerSample");
    transfer.Transfer(m_Length, "m_Length");
    transfer.Transfer(m_IsTrackerFormat, "m_IsTrackerFormat");
    transfer.Align();
    transfer.Transfer(m_SubsoundIndex, "m_SubsoundIndex");
    transfer.Transfer(m_PreloadAudioData, "m_PreloadAudioData");
    transfer.Transfer(m_LoadInBackground, "m_LoadInBackground");
    transfer.Transfer(m_Legacy3D, "m_Legacy3D");
    transfer.Align();
    transfer.Transfer(m_Resource, "m_Resource");
    transfer.Transfer(m_CompressionFormat, "m_CompressionFormat");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(AudioClip)

void AudioClip::RegisterClass()
{
    if (Object::ClassIDToRTTI(SampleClip::kClassID) == nullptr)
        SampleClip::RegisterClass();
    Object::RegisterClass(kClassID, SampleClip::kClassID, "AudioClip", sizeof(AudioClip), PRODUCE, false, false);
}

void RegisterClass_AudioClip()
{
    RegisterInitializeClassCallback(AudioClip::kClassID, AudioClip::RegisterClass, nullptr, nullptr, nullptr);
}

void AudioClip::AwakeFromLoad(AwakeFromLoadMode mode)
{
    SampleClip::AwakeFromLoad(mode);
    // With this flag the clip keeps whatever sound it had.
    if ((static_cast<int>(mode) & kAwakeSkipResourceCreation) != 0)
        return;
    // Released first because CreateSound can hand back m_Sound itself: if LoadBaseSound returned
    // early, the old sound would survive the reload.
    m_Sound.Release();
    m_Sound = CreateSound();
    // Open state 0 tells ReadyToPlay that the sound exists and need not be built again.
    if (IsLive() && m_LegacyData != nullptr)
        m_LegacyData->m_OpenState = 0;
}

// Expects the extension without its dot and ignores ASCII case, so "OGG" and "ogg" give the same
// type.
int AudioClip::GetFormatFromExtension(const std::string& extension)
{
    std::string lower = extension;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (lower == "ogg")
        return kFMODSoundTypeOggVorbis;
    if (lower == "mp2" || lower == "mp3")
        return kFMODSoundTypeMPEG;
    if (lower == "wav")
        return kFMODSoundTypeWAV;
    if (lower == "it")
        return kFMODSoundTypeImpulseTracker;
    if (lower == "xm")
        return kFMODSoundTypeExtendedModule;
    if (lower == "s3m")
        return kFMODSoundTypeScreamTracker;
    if (lower == "mod")
        return kFMODSoundTypeModule;
    return kFMODSoundTypeUnknown;
}

bool AudioClip::IsFormatSupportedByPlatform(const std::string& extension)
{
    const int type = GetFormatFromExtension(extension);
    // MPEG is a recognised type but counts as unsupported, so "mp3" answers false just as an
    // unknown extension does.
    return type != kFMODSoundTypeUnknown && type != kFMODSoundTypeMPEG;
}

uint32_t AudioClip::GetSampleCount() const
{
    if (m_LegacyData != nullptr)
    {
        if (MoviePlayback* movie = m_LegacyData->m_MoviePlayback)
        {
            // Two channels, 1.5 seconds and 48000 Hz give 144000.
            const double count = std::trunc(double(m_Channels) * (double(movie->GetDuration()) * double(m_Frequency)));
            // Written as a negated comparison so that a value that is not a number also answers 0.
            if (!(count > 0.0))
                return 0;
            return count >= double(std::numeric_limits<uint32_t>::max()) ? std::numeric_limits<uint32_t>::max() : uint32_t(count);
        }
        SoundHandleAPI* api = m_Sound.operator->();
        return api != nullptr ? api->GetLengthPCM() : 0;
    }
    // From data: a product that is not a number or lies outside the range
    // answers 0 or the largest count instead of an undefined conversion.
    const double count = std::trunc(double(m_Frequency) * double(m_Length));
    if (!(count > 0.0))
        return 0;
    // The 32-bit maximum is exact in a double, so whatever passes this test fits the cast below.
    if (count >= double(std::numeric_limits<uint32_t>::max()))
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(count);
}

bool AudioClip::GetData(float* data, unsigned int frames, unsigned int offsetFrames) const
{
    SoundHandleAPI* api = m_Sound.operator->();
    return api != nullptr && api->GetData(data, frames, offsetFrames);
}

bool AudioClip::SetData(const float* data, unsigned int frames, unsigned int offsetFrames)
{
    SoundHandleAPI* api = m_Sound.operator->();
    if (api == nullptr || !api->SetData(data, frames, offsetFrames))
        return false;
    // Registered after the write has succeeded, so a refused write does not mark the clip as
    // modified.
    if (SoundManager* sounds = GetSoundManagerPtr())
        sounds->RegisterModifiedClip(this);
    return true;
}

int AudioClip::GetChannelCount() const
{
    if (m_LegacyData == nullptr)
        return m_Channels;
    SoundHandleAPI* api = m_Sound.operator->();
    return api != nullptr ? api->GetNumChannels() : 0;
}

int AudioClip::GetFrequency() const
{
    if (m_LegacyData == nullptr)
        return m_Frequency;
    SoundHandleAPI* api = m_Sound.operator->();
    return api != nullptr ? static_cast<int>(api->GetFrequency()) : 0;
}

float AudioClip::GetLengthSec() const
{
    if (m_LegacyData == nullptr)
        return m_Length;
    if (MoviePlayback* movie = m_LegacyData->m_MoviePlayback)
        return movie->GetDuration();
    SoundHandleAPI* api = m_Sound.operator->();
    // The kit counts in milliseconds: 2500 becomes 2.5 seconds.
    return api != nullptr ? api->GetLengthMS() * 0.001f : 0.0f;
}

void AudioClip::Cleanup()
{
    m_Sound.Release();
}

void AudioClip::Reload()
{
    // Leaves the modified list before the reload, and does so even for a clip that is not read
    // again.
    m_ModifiedClipsNode.RemoveFromList();
    // A clip made at run time (a recording, a script's clip, a download's or
    // a movie's) has no file to be read again from.
    PersistentManager* persistent = GetPersistentManagerPtr();
    if (persistent != nullptr && IsPersistent())
        persistent->ReloadFromDisk(this);
}

void AudioClip::MainThreadCleanup()
{
    // A movie's sound outlives its handle until the sound manager flushes
    // it, and its reader must not reach this clip meanwhile.
    if (m_LegacyData != nullptr)
        ForgetMovieSound();
    // ForgetMovieSound finds the kit's sound through this handle, so the release has to come after
    // it.
    m_Sound.Release();
    CutLegacyLinks();
    SampleClip::MainThreadCleanup();
}
