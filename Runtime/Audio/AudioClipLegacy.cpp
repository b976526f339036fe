// The clips whose sound does not come from data: downloads (the kit reads the
// received bytes through four file callbacks), a movie's sound track (the
// movie queues 16-bit PCM that the kit pulls through pcmread), scripts (the
// kit asks the script's reader and set-position handlers) and the microphone.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioScriptBufferManager.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Misc/WWW.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Video/MoviePlayback.h"

// Guards the queues and also the user data of movie sounds. It is shared by all clips because
// pcmread must lock before it knows which clip the sound belongs to.
Mutex AudioClip::LegacyData::m_AudioQueueMutex;

namespace
{
const char* const kNonLegacyMessage = "Trying to call %s on non-legacy AudioClip!";

void LogClipError(const std::string& message, const Object* clip)
{
    DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kError, clip != nullptr ? clip->GetInstanceID() : 0);
}

void LogNonLegacy(const char* signature, const Object* clip)
{
    LogClipError(Format(kNonLegacyMessage, signature), clip);
}

// These types need the complete file, so InitStream refuses to stream them.
bool IsTrackerType(int type)
{
    return type == kFMODSoundTypeImpulseTracker || type == kFMODSoundTypeModule || type == kFMODSoundTypeScreamTracker ||
           type == kFMODSoundTypeExtendedModule;
}

// One file the kit opened over a download.
struct WWWReadCursor
{
    // A plain pointer: the cursor takes no reference of its own on the download.
    WWW* download;
    // Offset of the next byte to read, counted from the start of the received data.
    uint32_t position;
    // The size reported when the file was opened. It is not updated as more data arrives, and
    // WWWSeek uses it as an upper limit.
    uint32_t estimatedSize;
};

} // namespace

uint32_t AudioClip::EstimateDownloadSize(size_t received, float progress)
{
    // The negated test also catches a progress that is not a number, and it keeps the division
    // below from dividing by zero.
    if (!(progress > 0.0f))
        return 0;
    // 500000 bytes at a progress of 0.25 give an estimate of 2000000. A very small progress can
    // push the result past 32 bits, which the next test clamps.
    const double estimate = double(received) / double(progress);
    if (!(estimate < double(std::numeric_limits<uint32_t>::max())))
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(estimate);
}

namespace
{
// The clip a script sound's user data names: a sound-handle instance's record.
AudioClip* ClipFromScriptSound(FMOD_SOUND* sound)
{
    if (sound == nullptr)
        return nullptr;
    void* userData = nullptr;
    if (reinterpret_cast<FMOD::Sound*>(sound)->getUserData(&userData) != FMOD_OK || userData == nullptr)
        return nullptr;
    const SoundUserDataGeneric* record = static_cast<const SoundUserDataGeneric*>(userData);
    // The tag is checked before the owner is cast, since user data of another kind would be read
    // as the wrong type.
    if (record->type != GetSoundHandleInstanceUserDataTag())
        return nullptr;
    SampleClip* clip = GetPreResolvedSampleClipPtrFromInstance(static_cast<SoundHandle::Instance*>(record->owner));
    // Gives null when there is no clip, and also when the clip is a plain SampleClip without the
    // legacy parts.
    return dynamic_cast<AudioClip*>(clip);
}

// Attaches a thread other than the main thread to the scripting runtime for
// one callback; the kit's own mixer thread stays attached (see the filters).
struct ScriptThreadScope
{
    explicit ScriptThreadScope(MonoDomain* domain)
    {
        // The main thread needs no attaching. The pointer stays null, so the destructor detaches
        // nothing.
        if (Thread::CurrentThreadIsMainThread())
            return;
        attached = AttachScriptingThread(domain);
        if (attached != nullptr && Thread::CurrentThreadIsEngineThread())
            KeepAudioThreadAttached(domain);
    }
    ~ScriptThreadScope()
    {
        if (attached != nullptr)
            DetachScriptingThread(attached);
    }
    // False when another thread could not be attached. The callbacks must then return without
    // touching the scripting runtime.
    bool Usable() const { return attached != nullptr || Thread::CurrentThreadIsMainThread(); }
    void* attached = nullptr;
};
} // namespace

AudioClip::LegacyData::LegacyData() : m_AudioQueue(kMemAudioData) {}

// Creating the record is what makes a clip legacy: from then on channel count, rate and length
// come from its sound or movie. The record stays until the clip is destroyed.
AudioClip::LegacyData& AudioClip::GetOrCreateLegacyData()
{
    if (m_LegacyData == nullptr)
        m_LegacyData = ORVIK_NEW(LegacyData, kMemAudio)();
    return *m_LegacyData;
}

void AudioClip::EnableLegacyMode()
{
    GetOrCreateLegacyData();
}

bool AudioClip::InitStream(WWW* download, MoviePlayback* movie, bool stream, bool compressed, int soundType)
{
    // The record is made before the checks, so a refused download still leaves the clip in legacy
    // mode.
    LegacyData& legacy = GetOrCreateLegacyData();
    if (download != nullptr)
    {
        const char* url = download->GetUrl() != nullptr ? download->GetUrl() : "";
        std::string extension = GetPathNameExtension(GetLastPathNameComponent(url));
        for (char& c : extension)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        // A type given by the caller wins; the URL's extension is consulted only when the type is
        // 0.
        if (soundType == 0)
            soundType = GetFormatFromExtension(extension);
        legacy.m_SoundType = soundType;
        if (soundType == 0)
        {
            LogClipError(Format("Unable to determine the audio type from the URL (%s) . Please specify the type.", url), this);
            return false;
        }
        if (stream && IsTrackerType(soundType))
        {
            LogClipError("Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before they can play.",
                         this);
            return false;
        }
        // Applies whether or not the caller asked for streaming. This and the checks above come
        // before a reference is taken, so a refusal leaves the previous download and sound in
        // place.
        if (soundType == kFMODSoundTypeMPEG)
        {
            LogClipError(Format("Streaming of '%s' on this platform is not supported", extension.c_str()), this);
            return false;
        }
        // The same download passed again must not be retained twice, as CutLegacyLinks releases it
        // once. For a different one, the new reference is taken before the old one is dropped.
        if (legacy.m_StreamData != download)
        {
            download->Retain();
            if (legacy.m_StreamData != nullptr)
                legacy.m_StreamData->Release();
            legacy.m_StreamData = download;
        }
        legacy.m_ExternalStream = true;
        legacy.m_StreamDownload = stream;
        legacy.m_CompressedDownload = compressed;
        // The new sound may be empty, for example while a download that is not streamed is
        // incomplete. The open state is then left alone, and ReadyToPlay can try again later.
        m_Sound.Release();
        m_Sound = CreateSound();
        if (IsLive())
            legacy.m_OpenState = 0;
    }
    // Assigned even when null, so a call with just a download also drops the movie set earlier.
    legacy.m_MoviePlayback = movie;
    if (movie != nullptr)
    {
        legacy.m_ExternalStream = true;
        m_Sound.Release();
        m_Sound = CreateSound();
        if (IsLive())
            legacy.m_OpenState = 0;
    }
    // True means that the source was accepted; the sound itself may still be missing.
    return true;
}

// Records the movie and its format without building a sound. Open state 3 leaves that to the next
// ReadyToPlay call. Passing null clears the pointer and changes nothing else in the record.
void AudioClip::SetMoviePlayback(MoviePlayback* movie)
{
    LegacyData& legacy = GetOrCreateLegacyData();
    legacy.m_MoviePlayback = movie;
    if (movie == nullptr)
        return;
    legacy.m_ExternalStream = true;
    // CreateSound looks at the download before the movie, so a download left here would hide the
    // movie.
    if (legacy.m_StreamData != nullptr)
    {
        legacy.m_StreamData->Release();
        legacy.m_StreamData = nullptr;
    }
    m_Channels = movie->GetMovieAudioChannelCount();
    m_Frequency = movie->GetMovieAudioRate();
    // Has to agree with the PCM16 format set below, which is the form the movie's sound is queued
    // in.
    m_BitsPerSample = 16;
    legacy.m_SoundType = kFMODSoundTypeRaw;
    legacy.m_SoundFormat = kFMODSoundFormatPCM16;
    legacy.m_OpenState = 3;
}

MoviePlayback* AudioClip::GetMoviePlayback() const
{
    if (m_LegacyData == nullptr)
    {
        LogNonLegacy("MoviePlayback *AudioClip::GetMoviePlayback() const", this);
        return nullptr;
    }
    return m_LegacyData->m_MoviePlayback;
}

bool AudioClip::CreateUserSound(const std::string& name, uint32_t lengthSamples, int16_t channels, uint32_t frequency, bool stream)
{
    LegacyData& legacy = GetOrCreateLegacyData();
    m_Sound.Release();
    m_Channels = channels;
    m_Frequency = static_cast<int>(frequency);
    m_BitsPerSample = 32;
    // Sends CreateSound to the user sound when no external stream is set, and makes ReadyToPlay
    // answer true without a rebuild.
    legacy.m_UserGenerated = true;
    legacy.m_UserLengthSamples = lengthSamples;
    legacy.m_UserIsStream = stream;
    legacy.m_SoundFormat = kFMODSoundFormatFloat;
    SetName(name.c_str());
    // Must come before the sound is created, because the kit can ask the reader for samples during
    // creation.
    CreateScriptCallback();
    m_Sound = CreateSound();
    // The result does not tell whether a sound was made. A caller that needs to know has to look
    // at IsLive.
    return true;
}

SoundHandle AudioClip::CreateUserSoundHandle()
{
    // Needs the legacy record to exist; CreateSound checks that before calling.
    LegacyData& legacy = *m_LegacyData;
    SoundManager* sounds = GetSoundManagerPtr();
    if (sounds == nullptr)
        return SoundHandle();
    // The byte length in 64 bits: a length the kit's 32-bit field cannot
    // hold, no channels or no rate make no sound.
    const uint64_t bytes = uint64_t(std::max(m_Channels, 0)) * uint64_t(legacy.m_UserLengthSamples) * 4u;
    FMOD_CREATESOUNDEXINFO exinfo = {};
    exinfo.cbsize = sizeof(exinfo);
    // The narrowing matters only for lengths that the range check below rejects. Two channels of
    // 44100 samples give 2 * 44100 * 4 = 352800 bytes, which fits.
    exinfo.length = static_cast<unsigned int>(bytes);
    exinfo.numchannels = m_Channels;
    exinfo.defaultfrequency = m_Frequency;
    exinfo.format = static_cast<FMOD_SOUND_FORMAT>(legacy.m_SoundFormat);
    exinfo.suggestedsoundtype = static_cast<FMOD_SOUND_TYPE>(legacy.m_SoundType);
    exinfo.pcmreadcallback = &AudioClip::ScriptPCMReadCallback;
    exinfo.pcmsetposcallback = &AudioClip::ScriptPCMSetPositionCallback;
    const FMOD_MODE common = kFMODModeUserCreated | kFMODModeSoftware | kFMODMode3D | FMOD_LOOP_NORMAL;
    // A stream asks the script for samples as it plays, while a decoded sample is held in memory
    // as a whole.
    const FMOD_MODE mode = legacy.m_UserIsStream ? (common | kFMODModeStream) : (common | kFMODModeDecodedSample);
    SoundHandle handle;
    // Starts as a failure, so values that do not pass the check take the same logging path as an
    // error from the kit.
    FMOD_RESULT result = kFMODInvalidParameter;
    if (m_Channels > 0 && m_Frequency > 0 && bytes != 0 && bytes <= std::numeric_limits<uint32_t>::max())
        result = sounds->createSound(GetName(), mode, &exinfo, handle, 0, PPtr<SampleClip>(this));
    if (result != FMOD_OK)
    {
        ErrorStringMsg("%s(%d) : Error executing %s (%s)", "Runtime/Audio/AudioClip", __LINE__,
                       "GetSoundManager().createSound(GetName(), mode, &exinfo, m_Sound, 0, this)", FMOD::ErrorText(result));
        return SoundHandle();
    }
    return handle;
}

void AudioClip::CreateScriptCallback()
{
    LegacyData& legacy = GetOrCreateLegacyData();
    legacy.m_ScriptingDomain = scripting_domain_get();
    // Without a managed object there is nothing to invoke. The methods are then left as they were,
    // and the PCM callbacks return early when there is no wrapper.
    if (GetCachedScriptingObject() != nullptr)
    {
        legacy.m_PCMReaderMethod = Scripting::GetMethod("OrvikEngine.dll", "OrvikEngine", "AudioClip", "InvokePCMReaderCallback_Internal");
        legacy.m_PCMSetPositionMethod =
            Scripting::GetMethod("OrvikEngine.dll", "OrvikEngine", "AudioClip", "InvokePCMSetPositionCallback_Internal");
    }
}

bool AudioClip::InitWSound(FMOD::Sound* sound)
{
    LegacyData& legacy = GetOrCreateLegacyData();
    m_Sound.Release();
    CreateScriptCallback();
    if (SoundManager* sounds = GetSoundManagerPtr())
        m_Sound = sounds->GetHandleFromFMODSound(sound, 0, PPtr<SampleClip>(this));
    // The sound was handed in already made, so it is marked as open.
    legacy.m_OpenState = 0;
    return true;
}

bool AudioClip::ReadyToPlay()
{
    if (m_LegacyData == nullptr)
        return IsLive() && m_Sound.GetLoadState() == SoundHandle::kLoadStateLoaded;
    LegacyData& legacy = *m_LegacyData;
    // A clip with neither download nor movie, a script's clip and one already opened have nothing
    // to wait for.
    if ((legacy.m_StreamData == nullptr && legacy.m_MoviePlayback == nullptr) || legacy.m_UserGenerated || legacy.m_OpenState == 0)
        return true;
    // Each call tries to build the sound again until one attempt succeeds. For a download that is
    // not streamed, this answers false until its progress reaches 1.
    m_Sound.Release();
    m_Sound = CreateSound();
    if (IsLive())
    {
        legacy.m_OpenState = 0;
        return true;
    }
    legacy.m_OpenState = 3;
    return false;
}

SoundHandle AudioClip::CreateSound()
{
    if (m_LegacyData == nullptr)
    {
        LoadBaseSound();
        // LoadBaseSound stores its result in m_Sound, so that handle is returned. It is the
        // previous one if nothing was loaded, which is why callers release it first.
        return m_Sound;
    }
    LegacyData& legacy = *m_LegacyData;
    if (legacy.m_ExternalStream)
    {
        AudioManager* manager = GetAudioManagerPtr();
        SoundManager* sounds = GetSoundManagerPtr();
        if (manager == nullptr || sounds == nullptr)
            return SoundHandle();
        FMOD::Sound* sound = nullptr;
        if (legacy.m_StreamData != nullptr)
        {
            // A download that is not streamed has to be complete. At a progress of 0.99 the answer
            // is still an empty handle.
            if (!legacy.m_StreamDownload && legacy.m_StreamData->GetProgress() != 1.0f)
                return SoundHandle();
            sound = manager->CreateFMODSoundFromWWW(legacy.m_StreamData, legacy.m_SoundType, legacy.m_SoundFormat, m_Frequency, m_Channels,
                                                    legacy.m_StreamDownload, legacy.m_CompressedDownload);
        }
        else if (legacy.m_MoviePlayback != nullptr)
            sound = manager->CreateFMODSoundFromMovie(this);
        return sound != nullptr ? sounds->GetHandleFromFMODSound(sound, 0, PPtr<SampleClip>(this)) : SoundHandle();
    }
    // Tested after the external stream, so a download or movie takes precedence over a script's
    // sound in the same record.
    if (legacy.m_UserGenerated)
        return CreateUserSoundHandle();
    LoadBaseSound();
    return m_Sound;
}

// Runs from MainThreadCleanup and again from the destructor. The pointers are cleared on the way,
// so the second run releases nothing twice.
void AudioClip::CutLegacyLinks()
{
    if (m_LegacyData == nullptr)
        return;
    if (m_LegacyData->m_StreamData != nullptr)
    {
        m_LegacyData->m_StreamData->Release();
        m_LegacyData->m_StreamData = nullptr;
    }
    if (MoviePlayback* movie = m_LegacyData->m_MoviePlayback)
    {
        // The movie may already name another clip, and that link must stay.
        if (movie->GetAudioClip() == this)
            movie->SetAudioClip(nullptr);
        m_LegacyData->m_MoviePlayback = nullptr;
    }
}

// ---- The queue

bool AudioClip::QueueAudioData(void* data, unsigned int size)
{
    if (m_LegacyData == nullptr)
    {
        LogNonLegacy("bool AudioClip::QueueAudioData(void *, unsigned int)", this);
        return false;
    }
    Mutex::AutoLock lock(LegacyData::m_AudioQueueMutex);
    dynamic_array<uint8_t>& queue = m_LegacyData->m_AudioQueue;
    // The sum is made in 64 bits so that a huge size cannot wrap around. A block is queued whole
    // or not at all: with 65000 bytes waiting, 535 more fit and 536 are refused.
    if (uint64_t(queue.size()) + size > kMaxQueuedBytes)
        return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    queue.insert(queue.end(), bytes, bytes + size);
    return true;
}

bool AudioClip::GetQueuedAudioData(void** destination, unsigned int size)
{
    if (m_LegacyData == nullptr)
    {
        LogNonLegacy("bool AudioClip::GetQueuedAudioData(void **, unsigned int)", this);
        return false;
    }
    Mutex::AutoLock lock(LegacyData::m_AudioQueueMutex);
    // The lock is taken here and not in the helper, because pcmread calls the helper with the lock
    // already held.
    return TakeQueuedAudioData(destination, size);
}

bool AudioClip::TakeQueuedAudioData(void** destination, unsigned int size)
{
    dynamic_array<uint8_t>& queue = m_LegacyData->m_AudioQueue;
    // All or nothing: with 1000 bytes queued, a request for 1024 fails and the 1000 bytes stay for
    // a later call.
    if (queue.size() < size || destination == nullptr || *destination == nullptr)
        return false;
    std::memcpy(*destination, queue.data(), size);
    // Shifts the remaining bytes to the front. The queue's limit keeps that move below 64 KB.
    queue.erase(queue.begin(), queue.begin() + size);
    return true;
}

void AudioClip::ForgetMovieSound()
{
    SoundHandle::Instance* instance = m_Sound.GetInstance();
    FMOD::Sound* sound = instance != nullptr ? instance->m_Sound : nullptr;
    void* userData = nullptr;
    // A movie sound's user data is the clip itself, while a script sound carries a tagged record.
    // The comparison therefore leaves sounds of other kinds untouched.
    if (sound == nullptr || sound->getUserData(&userData) != FMOD_OK || userData != this)
        return;
    // Waits for a pcmread in progress to finish with the clip. Later reads find null user data and
    // give up.
    Mutex::AutoLock lock(LegacyData::m_AudioQueueMutex);
    sound->setUserData(nullptr);
}

void AudioClip::ClearQueue()
{
    if (m_LegacyData == nullptr)
    {
        LogNonLegacy("void AudioClip::ClearQueue()", this);
        return;
    }
    Mutex::AutoLock lock(LegacyData::m_AudioQueueMutex);
    m_LegacyData->m_AudioQueue.clear();
}

size_t AudioClip::GetQueuedByteCount() const
{
    if (m_LegacyData == nullptr)
        return 0;
    Mutex::AutoLock lock(LegacyData::m_AudioQueueMutex);
    return m_LegacyData->m_AudioQueue.size();
}

// ---- The download's file callbacks

FMOD_RESULT AudioClip::WWWOpen(const char* name, int, unsigned int* filesize, void** handle, void** userdata)
{
    if (name == nullptr)
        return kFMODInvalidParameter;
    // The name is not text: it is the download's address, passed through the kit's file name
    // argument.
    WWW* download = reinterpret_cast<WWW*>(const_cast<char*>(name));
    download->LockPartialData();
    const size_t received = download->GetPartialSize();
    // With no bytes received there is no size to estimate. The kit is told to wait, and no cursor
    // has been allocated yet.
    if (received == 0)
    {
        download->UnlockPartialData();
        return kFMODNotReady;
    }
    const uint32_t estimate = EstimateDownloadSize(received, download->GetProgress());
    download->UnlockPartialData();
    if (filesize != nullptr)
        *filesize = estimate;
    // Belongs to the open file from here on; WWWClose deletes it.
    WWWReadCursor* cursor = ORVIK_NEW(WWWReadCursor, kMemAudio){download, 0, estimate};
    if (userdata != nullptr)
        *userdata = cursor;
    // The handle merely identifies the open file. Reads and seeks take their position from the
    // cursor in the user data.
    if (handle != nullptr)
        *handle = download;
    return FMOD_OK;
}

FMOD_RESULT AudioClip::WWWClose(void* handle, void* userdata)
{
    if (handle == nullptr)
        return kFMODInvalidParameter;
    WWWReadCursor* cursor = static_cast<WWWReadCursor*>(userdata);
    // Frees the cursor alone; the download's reference belongs to the clip's record.
    if (cursor != nullptr)
        ORVIK_DELETE(cursor, kMemAudio);
    return FMOD_OK;
}

FMOD_RESULT AudioClip::WWWRead(void* handle, void* buffer, unsigned int sizebytes, unsigned int* bytesread, void* userdata)
{
    if (handle == nullptr || userdata == nullptr)
        return kFMODInvalidParameter;
    WWWReadCursor* cursor = static_cast<WWWReadCursor*>(userdata);
    WWW* download = cursor->download;
    // Held until the copy is done, because the received data can change while the download runs
    // and the pointer below is valid only under the lock.
    download->LockPartialData();
    const uint8_t* data = download->GetPartialData();
    const size_t count = download->GetPartialSize();
    // A position exactly at the end is not caught here; it goes on to copy nothing and reports the
    // end of the file.
    if (cursor->position > count)
    {
        download->UnlockPartialData();
        if (bytesread != nullptr)
            *bytesread = 0;
        return kFMODNotReady;
    }
    // With 1000 bytes received, the position at 900 and 256 requested, 100 bytes are copied, the
    // position becomes 1000 and the call returns end of file.
    const size_t copied = std::min<size_t>(count - cursor->position, sizebytes);
    if (copied != 0)
        std::memcpy(buffer, data + cursor->position, copied);
    download->UnlockPartialData();
    if (bytesread != nullptr)
        *bytesread = static_cast<unsigned int>(copied);
    cursor->position += static_cast<uint32_t>(copied);
    // A short read reports the end of the file even though some bytes were delivered; the count in
    // bytesread tells how many.
    return copied < sizebytes ? kFMODFileEndOfFile : FMOD_OK;
}

FMOD_RESULT AudioClip::WWWSeek(void* handle, unsigned int pos, void* userdata)
{
    if (handle == nullptr || userdata == nullptr)
        return kFMODInvalidParameter;
    WWWReadCursor* cursor = static_cast<WWWReadCursor*>(userdata);
    WWW* download = cursor->download;
    download->LockPartialData();
    const size_t count = download->GetPartialSize();
    download->UnlockPartialData();
    // The target must lie within the received bytes and within the size reported at opening.
    // Seeking exactly to the end is allowed, and a refused seek leaves the position unchanged.
    if (pos > count || pos > cursor->estimatedSize)
        return kFMODFileCouldNotSeek;
    cursor->position = pos;
    return FMOD_OK;
}

// ---- The movie's and the scripts' PCM callbacks

FMOD_RESULT AudioClip::pcmread(FMOD_SOUND* sound, void* data, unsigned int datalen)
{
    // The clip is read under the queue's lock, which its clean-up takes to
    // unhook itself from the sound (the kit's stream thread calls this).
    Mutex::AutoLock lock(LegacyData::m_AudioQueueMutex);
    void* userData = nullptr;
    // Null user data is the mark that ForgetMovieSound leaves when the clip is going away.
    if (sound == nullptr || reinterpret_cast<FMOD::Sound*>(sound)->getUserData(&userData) != FMOD_OK || userData == nullptr)
        return kFMODFileNotFound;
    // Relies on the user data being an AudioClip pointer, unlike script sounds, whose record goes
    // through ClipFromScriptSound.
    AudioClip* clip = static_cast<AudioClip*>(userData);
    if (clip->m_LegacyData == nullptr)
    {
        LogNonLegacy("static FMOD_RESULT AudioClip::pcmread(FMOD_SOUND *, void *, unsigned int)", clip);
        return kFMODNotReady;
    }
    // Calls the unlocked helper since the lock is already held. When too few bytes are queued, the
    // kit's buffer is left untouched and it is told to try again.
    return clip->TakeQueuedAudioData(&data, datalen) ? FMOD_OK : kFMODNotReady;
}

FMOD_RESULT AudioClip::ScriptPCMReadCallback(FMOD_SOUND* sound, void* data, unsigned int datalen)
{
    AudioClip* clip = ClipFromScriptSound(sound);
    if (clip == nullptr)
        return kFMODFileEndOfFile;
    if (clip->m_LegacyData == nullptr)
    {
        LogNonLegacy("static FMOD_RESULT AudioClip::ScriptPCMReadCallback(FMOD_SOUND *, void *, unsigned int)", clip);
        return kFMODFileEndOfFile;
    }
    LegacyData& legacy = *clip->m_LegacyData;
    AudioManager* manager = GetAudioManagerPtr();
    MonoObject* wrapper = clip->GetCachedScriptingObject();
    // With no reader to call the kit still gets success, and its buffer is left as it came.
    if (manager == nullptr || wrapper == nullptr || legacy.m_PCMReaderMethod.IsNull() || data == nullptr)
        return FMOD_OK;
    // Declared before the array lock, so the lock is released before the thread is detached.
    ScriptThreadScope scope(legacy.m_ScriptingDomain);
    if (!scope.Usable())
        return FMOD_OK;
    AudioScriptBufferManager& buffers = manager->GetScriptBufferManager();
    // Held over the whole loop, because the array is shared and another clip's callback would
    // overwrite samples not yet copied.
    Mutex::AutoLock lock(buffers.GetPCMReadArrayMutex());
    // The shared array holds kPCMReadArrayLength floats: a larger request is
    // served by one script call per chunk, in order.
    const unsigned int chunkLength = std::min(buffers.GetPCMReadArrayLength(), AudioScriptBufferManager::kPCMReadArrayLength);
    if (chunkLength == 0)
        return FMOD_OK;
    uint8_t* out = static_cast<uint8_t*>(data);
    // The request is in bytes and the array in floats. 40000 bytes are 10000 samples; with a chunk
    // of 4096 the script is called for 4096, 4096 and 1808.
    unsigned int remaining = datalen / 4;
    while (remaining > 0)
    {
        const unsigned int length = std::min(remaining, chunkLength);
        MonoArray* array = nullptr;
        buffers.GetPCMReadArray(length, array);
        float* samples = array != nullptr ? scripting_array_elements_safe<float>(array) : nullptr;
        if (samples == nullptr)
            break;
        ScriptingInvocation invocation(legacy.m_PCMReaderMethod);
        invocation.object = wrapper;
        // The exception is collected and logged below, where it can be tied to the clip's instance
        // id.
        invocation.logException = false;
        invocation.Arguments().AddArray(array);
        MonoException* exception = nullptr;
        invocation.Invoke(&exception);
        // Ends the loop: chunks already copied stay, the rest of the buffer is not written, and
        // the kit still gets success.
        if (exception != nullptr)
        {
            Scripting::LogException(exception, clip->GetInstanceID());
            break;
        }
        // Copied out before the next pass, which may be given the same array again.
        std::memcpy(out, samples, size_t(length) * sizeof(float));
        out += size_t(length) * sizeof(float);
        remaining -= length;
    }
    return FMOD_OK;
}

FMOD_RESULT AudioClip::ScriptPCMSetPositionCallback(FMOD_SOUND* sound, int, unsigned int position, FMOD_TIMEUNIT)
{
    AudioClip* clip = ClipFromScriptSound(sound);
    if (clip == nullptr)
        return kFMODFileCouldNotSeek;
    if (clip->m_LegacyData == nullptr)
    {
        LogNonLegacy("static FMOD_RESULT AudioClip::ScriptPCMSetPositionCallback(FMOD_SOUND *, int, unsigned int, FMOD_TIMEUNIT)", clip);
        return kFMODFileCouldNotSeek;
    }
    LegacyData& legacy = *clip->m_LegacyData;
    MonoObject* wrapper = clip->GetCachedScriptingObject();
    // A clip without a handler accepts the new position silently, so seeking works for scripts
    // that only supply samples.
    if (wrapper == nullptr || legacy.m_PCMSetPositionMethod.IsNull())
        return FMOD_OK;
    ScriptThreadScope scope(legacy.m_ScriptingDomain);
    if (!scope.Usable())
        return FMOD_OK;
    ScriptingInvocation invocation(legacy.m_PCMSetPositionMethod);
    invocation.object = wrapper;
    invocation.logException = false;
    invocation.Arguments().AddInt(static_cast<int>(position));
    MonoException* exception = nullptr;
    invocation.Invoke(&exception);
    // An exception in the handler is logged but does not make the seek fail for the kit.
    if (exception != nullptr)
        Scripting::LogException(exception, clip->GetInstanceID());
    return FMOD_OK;
}
