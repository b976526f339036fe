// Sounds: raw PCM from memory and user-created samples, held whole in memory
// in their own sample format.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "External/FMOD/FMODKitInternal.h"

using namespace FMODKit;

namespace
{
int BitsOf(FMOD_SOUND_FORMAT format)
{
    switch (format)
    {
    case kFMODSoundFormatPCM8:
        return 8;
    case kFMODSoundFormatPCM16:
        return 16;
    case kFMODSoundFormatPCM24:
        return 24;
    case kFMODSoundFormatPCM32:
    case kFMODSoundFormatFloat:
        return 32;
    default:
        return 0;
    }
}

// Float samples that are not finite would turn the whole mix into noise or
// NaN: the float samples overlapping the bytes [from, to) of a sound's data
// that are not finite become 0 (or, with clear false, are only counted).
size_t NonFiniteFloats(const SoundImpl& sound, size_t from, size_t to, bool clear)
{
    if (sound.m_Format != kFMODSoundFormatFloat || !sound.m_Data)
        return 0;
    size_t found = 0;
    size_t last = std::min<size_t>((to + 3) / 4, sound.m_Bytes / 4);
    for (size_t i = from / 4; i < last; ++i)
    {
        float value;
        std::memcpy(&value, sound.m_Data + i * 4, sizeof(value));
        if (std::isfinite(value))
            continue;
        ++found;
        if (clear)
            std::memset(sound.m_Data + i * 4, 0, sizeof(value));
    }
    return found;
}

// Checks what a raw or user-created sound needs from its record and makes the
// sound (without data).
FMOD_RESULT Describe(SystemImpl* system, FMOD_MODE mode, const FMOD_CREATESOUNDEXINFO* exinfo, SoundImpl*& out)
{
    out = nullptr;
    if (!exinfo)
        return kFMODInvalidParameter;
    int bits = BitsOf(exinfo->format);
    int maxChannels = system->m_MaxInputChannels.load(std::memory_order_relaxed);
    if (bits == 0 || exinfo->numchannels < 1 || exinfo->numchannels > maxChannels || exinfo->defaultfrequency < 1 ||
        exinfo->defaultfrequency > 1000000)
        return kFMODInvalidParameter;
    uint64_t frameBytes = static_cast<uint64_t>(exinfo->numchannels) * (bits / 8);
    uint64_t frames = exinfo->length / frameBytes;
    if (frames == 0)
        return kFMODInvalidParameter;
    SoundImpl* sound = New<SoundImpl>(kFMODMemoryObject, system);
    if (!sound)
        return kFMODOutOfMemory;
    sound->m_Mode = mode;
    if ((mode & (FMOD_LOOP_OFF | FMOD_LOOP_NORMAL | kFMODModeLoopBidirectional)) == 0)
        sound->m_Mode |= FMOD_LOOP_OFF;
    sound->m_Format = exinfo->format;
    sound->m_Bits = bits;
    sound->m_Channels = exinfo->numchannels;
    sound->m_Frequency = static_cast<float>(exinfo->defaultfrequency);
    sound->m_Frames = static_cast<unsigned>(frames);
    sound->m_Bytes = static_cast<unsigned>(frames * frameBytes);
    sound->m_UserData = exinfo->userdata;
    out = sound;
    return FMOD_OK;
}

// A user-created sample: its data from the PCM read callback, in pieces of
// the decode buffer size (whole frames), or silence without a callback.
FMOD_RESULT FillUserSound(SoundImpl* sound, const FMOD_CREATESOUNDEXINFO& exinfo)
{
    sound->m_Data = static_cast<unsigned char*>(Allocate(sound->m_Bytes, kFMODMemorySampleData));
    if (!sound->m_Data)
        return kFMODOutOfMemory;
    std::memset(sound->m_Data, 0, sound->m_Bytes);
    if (!exinfo.pcmreadcallback)
        return FMOD_OK;
    unsigned frameBytes = static_cast<unsigned>(sound->m_Channels * (sound->m_Bits / 8));
    unsigned piece = exinfo.decodebuffersize ? exinfo.decodebuffersize : 16384;
    piece = std::max(frameBytes, piece / frameBytes * frameBytes);
    FMOD_SOUND* handle = reinterpret_cast<FMOD_SOUND*>(static_cast<FMOD::Sound*>(sound));
    for (unsigned done = 0; done < sound->m_Bytes;)
    {
        unsigned count = std::min(piece, sound->m_Bytes - done);
        FMOD_RESULT read = exinfo.pcmreadcallback(handle, sound->m_Data + done, count);
        if (read != FMOD_OK)
            return read;
        done += count;
    }
    return FMOD_OK;
}
} // namespace

SoundImpl::~SoundImpl()
{
    if (m_OwnsData)
        Free(m_Data);
}

FMOD_RESULT FMOD::System::createSound(const char* name_or_data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, FMOD::Sound** sound)
{
    SystemImpl* system = Impl(this);
    if (!sound)
        return kFMODInvalidParameter;
    *sound = nullptr;
    bool fromMemory = (mode & (kFMODModeFromMemory | kFMODModeMemoryNoCopy)) != 0;
    bool user = (mode & kFMODModeUserCreated) != 0;
    LogCreateSound(system, fromMemory ? nullptr : name_or_data, mode, exinfo);
    if (exinfo && exinfo->cbsize != static_cast<int>(sizeof(FMOD_CREATESOUNDEXINFO)))
        return kFMODInvalidParameter;
    {
        Mutex::AutoLock lock(system->m_Lock);
        if (!system->m_Initialised)
            return kFMODNotInitialised;
    }
    // Files, encoded data, streams and background opens are not part of the kit yet.
    if ((mode & (kFMODModeStream | kFMODModeCompressedSample | kFMODModeNonBlocking)) != 0)
        return kFMODUnsupportedFormat;
    if (!user && !(fromMemory && (mode & kFMODModeRaw)))
        return kFMODUnsupportedFormat;

    SoundImpl* made = nullptr;
    FMOD_RESULT described = Describe(system, mode, exinfo, made);
    if (described != FMOD_OK)
        return described;
    made->m_Type = exinfo->suggestedsoundtype != kFMODSoundTypeUnknown ? exinfo->suggestedsoundtype : kFMODSoundTypeRaw;
    FMOD_RESULT filled = FMOD_OK;
    if (user)
        filled = FillUserSound(made, *exinfo);
    else if (!name_or_data)
        filled = kFMODInvalidParameter;
    else if (mode & kFMODModeMemoryNoCopy)
    {
        made->m_Data = const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>(name_or_data)) + exinfo->fileoffset;
        made->m_OwnsData = false;
    }
    else
    {
        made->m_Data = static_cast<unsigned char*>(Allocate(made->m_Bytes, kFMODMemorySampleData));
        if (made->m_Data)
            std::memcpy(made->m_Data, name_or_data + exinfo->fileoffset, made->m_Bytes);
        else
            filled = kFMODOutOfMemory;
    }
    // The caller's own memory is never written: float data that is not finite is refused there.
    if (filled == FMOD_OK && (mode & kFMODModeMemoryNoCopy) && !user && NonFiniteFloats(*made, 0, made->m_Bytes, false) > 0)
        filled = kFMODInvalidParameter;
    else if (filled == FMOD_OK)
    {
        if (size_t cleared = NonFiniteFloats(*made, 0, made->m_Bytes, true))
            Diagnose("a sound's %zu float samples that were not finite became silence", cleared);
    }
    if (filled != FMOD_OK)
    {
        Delete(made);
        return filled;
    }
    Mutex::AutoLock lock(system->m_Lock);
    system->m_Sounds.push_back(made);
    *sound = made;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::release()
{
    SoundImpl* sound = Impl(this);
    SystemImpl* system = sound->m_System;
    Mutex::AutoLock lock(system->m_Lock);
    // Channels playing it end (their end callbacks come in the next update).
    system->StopChannelsOf(sound, nullptr);
    system->m_Sounds.erase(std::remove(system->m_Sounds.begin(), system->m_Sounds.end(), sound), system->m_Sounds.end());
    Delete(sound);
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getLength(unsigned int* length, FMOD_TIMEUNIT lengthtype)
{
    SoundImpl* sound = Impl(this);
    if (!length)
        return kFMODInvalidParameter;
    Mutex::AutoLock lock(sound->m_System->m_Lock);
    if (lengthtype == FMOD_TIMEUNIT_PCM)
        *length = sound->m_Frames;
    else if (lengthtype == FMOD_TIMEUNIT_MS)
        *length = static_cast<unsigned int>(static_cast<double>(sound->m_Frames) * 1000.0 / sound->m_Frequency);
    else if (lengthtype == kFMODTimeUnitRawBytes)
        *length = sound->m_Bytes;
    else
        return kFMODInvalidParameter;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getFormat(FMOD_SOUND_TYPE* type, FMOD_SOUND_FORMAT* format, int* channels, int* bits)
{
    SoundImpl* sound = Impl(this);
    Mutex::AutoLock lock(sound->m_System->m_Lock);
    if (type)
        *type = sound->m_Type;
    if (format)
        *format = sound->m_Format;
    if (channels)
        *channels = sound->m_Channels;
    if (bits)
        *bits = sound->m_Bits;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getDefaults(float* frequency, float* volume, float* pan, int* priority)
{
    SoundImpl* sound = Impl(this);
    Mutex::AutoLock lock(sound->m_System->m_Lock);
    if (frequency)
        *frequency = sound->m_Frequency;
    if (volume)
        *volume = 1.0f;
    if (pan)
        *pan = 0.0f;
    if (priority)
        *priority = 128;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::setMode(FMOD_MODE mode)
{
    SoundImpl* sound = Impl(this);
    Mutex::AutoLock lock(sound->m_System->m_Lock);
    const FMOD_MODE loopBits = FMOD_LOOP_OFF | FMOD_LOOP_NORMAL | kFMODModeLoopBidirectional;
    if (mode & loopBits)
    {
        FMOD_MODE loop = (mode & kFMODModeLoopBidirectional) ? kFMODModeLoopBidirectional
                         : (mode & FMOD_LOOP_NORMAL)         ? FMOD_LOOP_NORMAL
                                                             : FMOD_LOOP_OFF;
        sound->m_Mode = (sound->m_Mode & ~loopBits) | loop;
    }
    if (mode & kFMODMode3D)
        sound->m_Mode |= kFMODMode3D;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getMode(FMOD_MODE* mode)
{
    SoundImpl* sound = Impl(this);
    if (!mode)
        return kFMODInvalidParameter;
    Mutex::AutoLock lock(sound->m_System->m_Lock);
    *mode = sound->m_Mode;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::setUserData(void* userdata)
{
    SoundImpl* sound = Impl(this);
    Mutex::AutoLock lock(sound->m_System->m_Lock);
    sound->m_UserData = userdata;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getUserData(void** userdata)
{
    SoundImpl* sound = Impl(this);
    if (!userdata)
        return kFMODInvalidParameter;
    Mutex::AutoLock lock(sound->m_System->m_Lock);
    *userdata = sound->m_UserData;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getOpenState(int* openstate, unsigned int* percentbuffered, bool* starving, bool* diskbusy)
{
    // Sounds of this kit are whole in memory once made.
    if (openstate)
        *openstate = kFMODOpenStateReady;
    if (percentbuffered)
        *percentbuffered = 100;
    if (starving)
        *starving = false;
    if (diskbusy)
        *diskbusy = false;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getNumSubSounds(int* numsubsounds)
{
    if (!numsubsounds)
        return kFMODInvalidParameter;
    *numsubsounds = 0;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getMemoryInfo(FMOD_MEMORY_TYPE memorybits, unsigned int reserved, unsigned int* memoryused, void* details)
{
    (void)reserved;
    (void)details;
    SoundImpl* sound = Impl(this);
    if (!memoryused)
        return kFMODInvalidParameter;
    Mutex::AutoLock lock(sound->m_System->m_Lock);
    unsigned int used = 0;
    if ((memorybits & kFMODMemorySampleData) && sound->m_OwnsData)
        used += sound->m_Bytes;
    if (memorybits & kFMODMemoryObject)
        used += sizeof(SoundImpl);
    *memoryused = used;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::lock(unsigned int offset, unsigned int length, void** ptr1, void** ptr2, unsigned int* len1, unsigned int* len2)
{
    SoundImpl* sound = Impl(this);
    if (!ptr1 || !len1)
        return kFMODInvalidParameter;
    Mutex::AutoLock guard(sound->m_System->m_Lock);
    if (offset >= sound->m_Bytes || length == 0)
        return kFMODInvalidParameter;
    length = std::min(length, sound->m_Bytes);
    unsigned int first = std::min(length, sound->m_Bytes - offset);
    *ptr1 = sound->m_Data + offset;
    *len1 = first;
    if (ptr2)
        *ptr2 = length > first ? sound->m_Data : nullptr;
    if (len2)
        *len2 = length - first;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::unlock(void* ptr1, void* ptr2, unsigned int len1, unsigned int len2)
{
    SoundImpl* sound = Impl(this);
    Mutex::AutoLock guard(sound->m_System->m_Lock);
    const unsigned char* begin = sound->m_Data;
    const unsigned char* end = sound->m_Data + sound->m_Bytes;
    auto inside = [&](void* ptr, unsigned int len)
    {
        const unsigned char* at = static_cast<const unsigned char*>(ptr);
        return !ptr || (at >= begin && at <= end && len <= static_cast<size_t>(end - at));
    };
    if (!inside(ptr1, len1) || !inside(ptr2, len2))
        return kFMODInvalidParameter;
    // What was written there is checked as a new sound's data is.
    for (auto [ptr, len] : {std::pair<void*, unsigned int>(ptr1, len1), std::pair<void*, unsigned int>(ptr2, len2)})
        if (ptr && len > 0)
        {
            size_t from = static_cast<size_t>(static_cast<const unsigned char*>(ptr) - begin);
            NonFiniteFloats(*sound, from, from + len, true);
        }
    return FMOD_OK;
}
