// The queries and sample data of a sound handle's instance.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// An unchecked downcast, valid only while each SoundHandleAPI is the base part of an Instance;
// another class deriving from it would break the queries here.
const SoundHandle::Instance* Self(const SoundHandleAPI* api)
{
    return static_cast<const SoundHandle::Instance*>(api);
}

// Null until the load has ended well, even if m_Sound is already set: in the sub-sound stage the
// pointer exists while the kit is still opening it. The length, format and frequency queries go
// through here and so answer 0 for a sound that is not loaded.
FMOD::Sound* LoadedSound(const SoundHandleAPI* api)
{
    const SoundHandle::Instance* instance = Self(api);
    return instance->m_LoadState == SoundHandle::kLoadStateLoaded ? instance->m_Sound : nullptr;
}

void ErrorForClip(const std::string& message, PPtr<SampleClip> clip)
{
    DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kError, clip.GetInstanceID());
}

void WarningForClip(const std::string& message, PPtr<SampleClip> clip)
{
    DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kScriptingWarning, clip.GetInstanceID());
}

std::string ClipName(PPtr<SampleClip> clip)
{
    Object* object = Object::IDToPointer(clip.GetInstanceID());
    return object != nullptr ? object->GetName() : "";
}

// The stored forms. Writing clamps to the format's range first (a product
// past it would wrap, full scale positive turning negative) and stores 0 for
// NaN; the product is then truncated toward zero.
template <int Bits> int32_t ToStored(float value)
{
    // Full scale is 2 to the power Bits - 1: 128 for 8 bits, 32768 for 16, 8388608 for 24. A
    // double holds a float times any of these exactly, so the limits below see no rounding.
    constexpr double kScale = double(1 << (Bits - 1));
    if (std::isnan(value))
        return 0;
    const double scaled = std::trunc(double(value) * kScale);
    // With 8 bits, 1.0 scales to 128, one past the top, and is stored as 127; 0.5 gives 64. The
    // cast to int32_t has to come after both limits, since converting a double outside its range
    // is undefined.
    if (scaled >= kScale - 1.0)
        return int32_t(kScale - 1.0);
    if (scaled <= -kScale)
        return int32_t(-kScale);
    return int32_t(scaled);
}

// The count is in single samples, not frames. The two buffers must not overlap, as __restrict
// promises the compiler.
void WriteSamples(unsigned char* __restrict out, const float* __restrict in, unsigned int count, FMOD_SOUND_FORMAT format)
{
    switch (format)
    {
    case kFMODSoundFormatPCM8:
        for (unsigned int i = 0; i < count; ++i)
            out[i] = static_cast<unsigned char>(static_cast<int8_t>(ToStored<8>(in[i])));
        break;
    case kFMODSoundFormatPCM16:
        for (unsigned int i = 0; i < count; ++i)
        {
            const int16_t v = static_cast<int16_t>(ToStored<16>(in[i]));
            std::memcpy(out + i * 2, &v, 2);
        }
        break;
    case kFMODSoundFormatPCM24:
        for (unsigned int i = 0; i < count; ++i)
        {
            // The detour through uint32_t keeps the two's complement bits of a negative value; the
            // low three bytes are stored, lowest first. -1 is 0xFFFFFFFF and leaves FF FF FF.
            const uint32_t v = static_cast<uint32_t>(ToStored<24>(in[i]));
            out[i * 3] = static_cast<unsigned char>(v);
            out[i * 3 + 1] = static_cast<unsigned char>(v >> 8);
            out[i * 3 + 2] = static_cast<unsigned char>(v >> 16);
        }
        break;
    default:
        // Floats are copied bit for bit, with no clamp and no NaN test. Any format not named above
        // ends here too, so a newly accepted format needs its own case.
        std::memcpy(out, in, size_t(count) * sizeof(float));
        break;
    }
}

// Undoes the scaling of WriteSamples. The top value does not return to 1.0: stored in 8 bits it is
// 127 and reads back as 0.9921875, while -1.0 survives.
void ReadSamples(float* __restrict out, const unsigned char* __restrict in, unsigned int count, FMOD_SOUND_FORMAT format)
{
    switch (format)
    {
    case kFMODSoundFormatPCM8:
        for (unsigned int i = 0; i < count; ++i)
            out[i] = static_cast<int8_t>(in[i]) * (1.0f / 128.0f);
        break;
    case kFMODSoundFormatPCM16:
        // The kit's samples are read in place when they are aligned for
        // 16-bit reads; otherwise they are copied a block at a time into
        // aligned samples first. Either loop converts many at once.
        if (reinterpret_cast<uintptr_t>(in) % alignof(int16_t) == 0)
        {
            const int16_t* __restrict samples = reinterpret_cast<const int16_t*>(in);
            for (size_t i = 0; i < count; ++i)
                out[i] = float(samples[i]) * (1.0f / 32768.0f);
            break;
        }
        for (size_t done = 0; done < count;)
        {
            int16_t block[256];
            // 300 samples take two rounds, of 256 and 44.
            const size_t n = count - done < 256 ? count - done : 256;
            std::memcpy(block, in + done * 2, n * 2);
            float* const to = out + done;
            for (size_t i = 0; i < n; ++i)
                to[i] = float(block[i]) * (1.0f / 32768.0f);
            done += n;
        }
        break;
    case kFMODSoundFormatPCM24:
        for (unsigned int i = 0; i < count; ++i)
        {
            // The three bytes go to the top of a 32-bit word, so that the sample's sign bit
            // becomes the word's; the shift back by 8 then spreads it. Bytes 00 00 80 become
            // 0x80000000, then -8388608, then -1.0.
            const int32_t v = int32_t(uint32_t(in[i * 3]) << 8 | uint32_t(in[i * 3 + 1]) << 16 | uint32_t(in[i * 3 + 2]) << 24) >> 8;
            out[i] = float(v) * (1.0f / 8388608.0f);
        }
        break;
    default:
        std::memcpy(out, in, size_t(count) * sizeof(float));
        break;
    }
}

// Must stay in step with the switches of WriteSamples and ReadSamples, whose default case takes
// the data for floats.
bool AcceptedFormat(FMOD_SOUND_FORMAT format)
{
    return format == kFMODSoundFormatPCM8 || format == kFMODSoundFormatPCM16 || format == kFMODSoundFormatPCM24 ||
           format == kFMODSoundFormatFloat;
}

// What a successful lock hands to the copy and the unlock. The kit splits a range that runs past
// the end of the sample: ptr2 then points to the part that continues at its start. Lengths are in
// bytes.
struct LockedRange
{
    void* ptr1 = nullptr;
    void* ptr2 = nullptr;
    unsigned int len1 = 0;
    unsigned int len2 = 0;
    unsigned int requested = 0;
    int bytesPerSample = 0;
    FMOD_SOUND_FORMAT format = kFMODSoundFormatNone;
};

// Steps shared by both directions: the refusals, the clamp to the length and
// the lock. False when nothing may be copied.
bool LockForCopy(const SoundHandle::Instance* instance, bool writing, unsigned int& frames, unsigned int offsetFrames, LockedRange& range)
{
    FMOD::Sound* sound = instance->m_Sound;
    if (sound == nullptr)
        return false;
    // A stream keeps only a piece of its data in memory, so there is no whole sample to lock.
    if ((instance->m_Mode & kFMODModeStream) != 0)
    {
        ErrorForClip(writing ? "Cannot set data on streamed samples. If the AudioClip was created via AudioClip.Create and no PCM read "
                               "callback was provided, the 'stream' argument must be false. For a disk-based AudioClip changing the load "
                               "type to DecompressOnLoad on the AudioClip will allow modification of the data."
                             : "Cannot get data from streamed samples. If the AudioClip was created via AudioClip.Create and no PCM read "
                               "callback was provided, the 'stream' argument must be false. For a disk-based AudioClip changing the load "
                               "type to DecompressOnLoad on the AudioClip will allow modification of the data.",
                     instance->m_Clip);
        return false;
    }
    // SoundManager::GetHandle can give one shareable instance to several clips, so a write through
    // one would be heard in the others. Reading stays allowed.
    if (writing && (instance->m_Flags & kSoundShareable) != 0)
    {
        ErrorForClip("Cannot set data on shared sample", instance->m_Clip);
        return false;
    }
    FMOD_SOUND_FORMAT format = kFMODSoundFormatNone;
    int channels = 0;
    int bits = 0;
    SOUND_CHECK(sound->getFormat(nullptr, &format, &channels, &bits));
    if (!AcceptedFormat(format) || channels <= 0 || bits <= 0)
    {
        ErrorForClip(
            writing ? "Cannot set data on compressed samples. Changing the load type to DecompressOnLoad on the AudioClip will fix this."
                    : "Cannot get data on compressed samples. Changing the load type to DecompressOnLoad on the AudioClip will fix this.",
            instance->m_Clip);
        return false;
    }
    unsigned int length = 0;
    SOUND_CHECK(sound->getLength(&length, FMOD_TIMEUNIT_PCM));
    // Only the count is held against the length, not offset plus count: 100 frames at offset 950
    // of a 1000-frame sample pass unchanged and reach the kit as a range that wraps.
    if (frames > length)
    {
        if (writing)
            WarningForClip(Format("Data too long to fit the audioclip: %s. %i sample(s) discarded", ClipName(instance->m_Clip).c_str(),
                                  int(frames - length)),
                           instance->m_Clip);
        else
            WarningForClip(
                Format("Data longer than the AudioClip: %s. %i sample(s) copied", ClipName(instance->m_Clip).c_str(), int(length)),
                instance->m_Clip);
        frames = length;
    }
    // In 64 bits: a frame offset times the frame size can pass 32 bits, and
    // the kit refuses an offset at or past the end of the sample.
    const uint64_t bytesPerSample = uint64_t(bits) / 8;
    const uint64_t frameBytes = bytesPerSample * uint64_t(channels);
    const uint64_t offsetBytes = uint64_t(offsetFrames) * frameBytes;
    const uint64_t lengthBytes = uint64_t(frames) * frameBytes;
    // The refusal stands unless the lock replaces it. With 4-byte frames, offset 1200000000 is
    // 4800000000 bytes; cut to 32 bits it would be 505032704, a wrong place that can lie inside
    // the sample.
    FMOD_RESULT result = kFMODInvalidParameter;
    if (offsetBytes <= 0xFFFFFFFFull && lengthBytes <= 0xFFFFFFFFull)
        result = sound->lock(static_cast<unsigned int>(offsetBytes), static_cast<unsigned int>(lengthBytes), &range.ptr1, &range.ptr2,
                             &range.len1, &range.len2);
    if (!CheckSoundResult(result, __FILE__, __LINE__, "sound->lock(offsetBytes, lengthBytes, &ptr1, &ptr2, &len1, &len2)"))
        return false;
    range.requested = static_cast<unsigned int>(lengthBytes);
    range.bytesPerSample = int(bytesPerSample);
    range.format = format;
    return true;
}
} // namespace

// Asks the container if there is one and the sound otherwise, not both, as a sub-sound belongs to
// its container. The instance's own size is added only for a loaded sound.
unsigned int SoundHandle::Instance::GetMemoryInfoInternal(bool) const
{
    if (m_LoadState != kLoadStateLoaded)
        return 0;
    unsigned int size = 0;
    FMOD::Sound* sound = m_FSB != nullptr ? m_FSB : m_Sound;
    if (sound != nullptr)
        SOUND_CHECK(sound->getMemoryInfo(FMOD_MEMORY_ALL, 0, &size, nullptr));
    return size + static_cast<unsigned int>(sizeof(Instance));
}

unsigned int SoundHandleAPI::GetLengthPCM() const
{
    AUDIO_MAINTHREAD_CHECK("unsigned int SoundHandleAPI::GetLengthPCM() const");
    unsigned int length = 0;
    if (FMOD::Sound* sound = LoadedSound(this))
        SOUND_CHECK(sound->getLength(&length, FMOD_TIMEUNIT_PCM));
    return length;
}

float SoundHandleAPI::GetLengthMS() const
{
    AUDIO_MAINTHREAD_CHECK("float SoundHandleAPI::GetLengthMS() const");
    unsigned int length = 0;
    if (FMOD::Sound* sound = LoadedSound(this))
        SOUND_CHECK(sound->getLength(&length, FMOD_TIMEUNIT_MS));
    return float(length);
}

int SoundHandleAPI::GetNumChannels() const
{
    AUDIO_MAINTHREAD_CHECK("int SoundHandleAPI::GetNumChannels() const");
    int channels = 0;
    if (FMOD::Sound* sound = LoadedSound(this))
        SOUND_CHECK(sound->getFormat(nullptr, nullptr, &channels, nullptr));
    return channels;
}

int SoundHandleAPI::GetBitsPerSample() const
{
    AUDIO_MAINTHREAD_CHECK("int SoundHandleAPI::GetBitsPerSample() const");
    int bits = 0;
    if (FMOD::Sound* sound = LoadedSound(this))
        SOUND_CHECK(sound->getFormat(nullptr, nullptr, nullptr, &bits));
    return bits;
}

float SoundHandleAPI::GetFrequency() const
{
    AUDIO_MAINTHREAD_CHECK("float SoundHandleAPI::GetFrequency() const");
    float frequency = 0;
    if (FMOD::Sound* sound = LoadedSound(this))
        SOUND_CHECK(sound->getDefaults(&frequency, nullptr, nullptr, nullptr));
    return frequency;
}

int SoundHandleAPI::GetMusicChannelCount() const
{
    AUDIO_MAINTHREAD_CHECK("int SoundHandleAPI::GetMusicChannelCount() const");
    int channels = 0;
    // Here a refusal by the kit is an ordinary answer, not an error to log: a sound that is no
    // tracker module has no music channels.
    FMOD::Sound* sound = Self(this)->m_Sound;
    if (sound == nullptr || sound->getMusicNumChannels(&channels) != FMOD_OK)
        return 0;
    return channels;
}

unsigned int SoundHandleAPI::GetMemoryInfo(bool wholeRing) const
{
    AUDIO_MAINTHREAD_CHECK("unsigned int SoundHandleAPI::GetMemoryInfo(bool) const");
    const SoundHandle::Instance* self = Self(this);
    unsigned int size = self->GetMemoryInfoInternal(wholeRing);
    if (!wholeRing)
        return size;
    SoundManagerWatchDog watchDog;
    // This instance is already counted, so the walk starts at its neighbour and ends on coming
    // back. An instance alone in its ring points to itself and the loop does not run.
    for (const SoundHandle::Instance* other = self->m_RingNext; other != self; other = other->m_RingNext)
    {
        watchDog.Update(__FILE__, __LINE__);
        size += other->GetMemoryInfoInternal(wholeRing);
    }
    return size;
}

bool SoundHandleAPI::SetData(const float* data, unsigned int frames, unsigned int offsetFrames)
{
    AUDIO_MAINTHREAD_CHECK("bool SoundHandleAPI::SetData(const float *, unsigned int, unsigned int)");
    const SoundHandle::Instance* instance = Self(this);
    LockedRange range;
    if (!LockForCopy(instance, true, frames, offsetFrames, range))
        return false;
    // The size of the first piece in samples is also where the second starts in the caller's
    // buffer: 400 bytes of 16-bit data are 200 samples, so ptr2 is filled from data + 200.
    const unsigned int first = range.len1 / range.bytesPerSample;
    WriteSamples(static_cast<unsigned char*>(range.ptr1), data, first, range.format);
    if (range.ptr2 != nullptr)
        WriteSamples(static_cast<unsigned char*>(range.ptr2), data + first, range.len2 / range.bytesPerSample, range.format);
    SOUND_CHECK(instance->m_Sound->unlock(range.ptr1, range.ptr2, range.len1, range.len2));
    return true;
}

bool SoundHandleAPI::GetData(float* data, unsigned int frames, unsigned int offsetFrames) const
{
    AUDIO_MAINTHREAD_CHECK("bool SoundHandleAPI::GetData(float *, unsigned int, unsigned int) const");
    const SoundHandle::Instance* instance = Self(this);
    LockedRange range;
    if (!LockForCopy(instance, false, frames, offsetFrames, range))
        return false;
    // Summed in 64 bits, as two 32-bit lengths can pass 32 bits. The caller's array is sized for
    // the request, so nothing is copied if the kit locked more; the range is locked either way and
    // has to be unlocked below.
    const uint64_t got = uint64_t(range.len1) + range.len2;
    if (got > range.requested)
        WarningForClip(Format("Array can not hold the number of samples (%d)", int(got - range.requested)), instance->m_Clip);
    else
    {
        const unsigned int first = range.len1 / range.bytesPerSample;
        ReadSamples(data, static_cast<const unsigned char*>(range.ptr1), first, range.format);
        if (range.ptr2 != nullptr)
            ReadSamples(data + first, static_cast<const unsigned char*>(range.ptr2), range.len2 / range.bytesPerSample, range.format);
    }
    SOUND_CHECK(instance->m_Sound->unlock(range.ptr1, range.ptr2, range.len1, range.len2));
    return true;
}
