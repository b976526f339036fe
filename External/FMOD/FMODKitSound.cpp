// Sounds: raw PCM from memory and user-created samples, held whole in memory
// in their own sample format.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "External/FMOD/FMODKitDecode.h"
#include "External/FMOD/FMODKitInternal.h"

using namespace FMODKit;

namespace
{
// Gives 0 for a format that has no fixed sample size here, such as the compressed one. Describe
// relies on that 0 to refuse a record before it works out a frame size.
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
    // Integer samples have no non-finite values, so other formats leave here with 0 and callers
    // need not test the format themselves.
    if (sound.m_Format != kFMODSoundFormatFloat || !sound.m_Data)
        return 0;
    size_t found = 0;
    // The byte range is widened to whole samples: from rounds down and to rounds up, so a sample
    // touched in part is still checked. Bytes [6, 9) give samples 1 and 2, that is bytes 4 to 12.
    // The second bound keeps the range inside the data.
    size_t last = std::min<size_t>((to + 3) / 4, sound.m_Bytes / 4);
    // A first pass without branches (the common case: every value finite)
    // looks only for exponent bits that are all set, sixteen values a step
    // in four independent lanes where the processor has vectors.
    uint32_t any = 0;
    size_t i = from / 4;
#if defined(__SSE2__)
    // In a 32-bit float all eight exponent bits are set only for infinities and NaN, so one mask
    // and one comparison find both kinds.
    const __m128i exponent = _mm_set1_epi32(0x7F800000);
    __m128i lanes[4] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
    for (; i + 16 <= last; i += 16)
        for (int k = 0; k < 4; ++k)
        {
            // The load is the unaligned one because the data may be a caller's block plus a file
            // offset, which need not be a multiple of 16.
            const __m128i bits = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sound.m_Data + (i + 4 * k) * 4));
            lanes[k] = _mm_or_si128(lanes[k], _mm_cmpeq_epi32(_mm_and_si128(bits, exponent), exponent));
        }
    const __m128i all = _mm_or_si128(_mm_or_si128(lanes[0], lanes[1]), _mm_or_si128(lanes[2], lanes[3]));
    any = static_cast<uint32_t>(_mm_movemask_epi8(all));
#endif
    // Takes what is left after the last full step of sixteen, or the whole range where there are
    // no vectors. With 35 samples from 0, the vector loop handles 0 to 31 and this one 32 to 34.
    for (; i < last; ++i)
    {
        uint32_t bits;
        std::memcpy(&bits, sound.m_Data + i * 4, sizeof(bits));
        any |= static_cast<uint32_t>((bits & 0x7F800000u) == 0x7F800000u);
    }
    if (any == 0)
        return 0;
    // Reached only when the first pass saw something, so it starts again at the first sample and
    // this time finds and counts the exact ones.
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
    // The limit is an atomic of the system, so it is read here without taking the system's lock.
    int maxChannels = system->m_MaxInputChannels.load(std::memory_order_relaxed);
    if (bits == 0 || exinfo->numchannels < 1 || exinfo->numchannels > maxChannels || exinfo->defaultfrequency < 1 ||
        exinfo->defaultfrequency > 1000000)
        return kFMODInvalidParameter;
    // Computed in 64 bits. The division after it drops a partial frame at the end: 10 bytes of
    // stereo PCM16 (4 bytes a frame) make 2 frames, and m_Bytes becomes 8.
    uint64_t frameBytes = static_cast<uint64_t>(exinfo->numchannels) * (bits / 8);
    uint64_t frames = exinfo->length / frameBytes;
    // Fewer bytes than one frame is an error, so a sound made here has at least one frame.
    if (frames == 0)
        return kFMODInvalidParameter;
    SoundImpl* sound = New<SoundImpl>(kFMODMemoryObject, system);
    if (!sound)
        return kFMODOutOfMemory;
    sound->m_Mode = mode;
    // A mode that names no loop kind means no looping. The bit is stored so that getMode reports
    // it.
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
    // Cleared before the callback runs, so whatever a callback leaves unwritten plays as silence
    // and not as old memory.
    std::memset(sound->m_Data, 0, sound->m_Bytes);
    if (!exinfo.pcmreadcallback)
        return FMOD_OK;
    unsigned frameBytes = static_cast<unsigned>(sound->m_Channels * (sound->m_Bits / 8));
    unsigned piece = exinfo.decodebuffersize ? exinfo.decodebuffersize : 16384;
    // Rounded down to whole frames, but at least one frame so that the loop below moves on. With
    // 12-byte frames a buffer of 1000 bytes becomes 996, and one of 8 bytes becomes 12.
    piece = std::max(frameBytes, piece / frameBytes * frameBytes);
    FMOD_SOUND* handle = reinterpret_cast<FMOD_SOUND*>(static_cast<FMOD::Sound*>(sound));
    for (unsigned done = 0; done < sound->m_Bytes;)
    {
        // The last piece is the rest. It is whole frames too, since m_Bytes is a multiple of the
        // frame size.
        unsigned count = std::min(piece, sound->m_Bytes - done);
        FMOD_RESULT read = exinfo.pcmreadcallback(handle, sound->m_Data + done, count);
        // The buffer stays in the sound on a failure, and the sound's destructor frees it. Callers
        // therefore delete the sound and do not free the data themselves.
        if (read != FMOD_OK)
            return read;
        done += count;
    }
    return FMOD_OK;
}

// Where the opened data goes, by mode: a stream (decoded ahead on the stream
// thread), a compressed sample (the encoded bytes, decoded by each channel),
// or a sample decoded whole into memory in its own format (Ogg Vorbis as PCM16).
FMOD_RESULT Fill(SoundImpl* sound, ByteSource* source, Decoder* decoder, FMOD_MODE mode, const FMOD_CREATESOUNDEXINFO* exinfo)
{
    SystemImpl* system = sound->m_System;
    sound->m_Type = decoder->m_Type;
    sound->m_Channels = decoder->m_Channels;
    sound->m_Frequency = static_cast<float>(decoder->m_Rate);
    sound->m_Format = decoder->m_Format;
    sound->m_Bits = BitsOf(decoder->m_Format);
    const uint64_t frameBytes = static_cast<uint64_t>(decoder->m_Channels) * BytesPerSample(decoder->m_Format);
    // Sizes are kept in 32 bits, so the frame count is limited to what fits: 1073741823 frames for
    // stereo PCM16. The limit also applies when the decoder does not know its length and states
    // UINT64_MAX.
    const uint64_t knownFrames = std::min<uint64_t>(decoder->m_Frames, 0xFFFFFFFFull / frameBytes);
    if (mode & kFMODModeStream)
    {
        StreamState* stream = New<StreamState>(kFMODMemoryStreamFile);
        if (!stream)
            return kFMODOutOfMemory;
        // The sound gets the stream at once, so that its destructor finds it whatever happens
        // later. From here the source and the decoder belong to the stream, which OpenSound checks
        // before it deletes either.
        sound->m_Stream = stream;
        stream->m_Channels = decoder->m_Channels;
        stream->m_Frames = decoder->m_Frames;
        stream->m_Source = source;
        stream->m_Decoder = decoder;
        // 0xFFFFFFFF stands for an unknown length. PulledPosition tests for the same value and
        // does not wrap a position by it.
        sound->m_Frames = decoder->m_Frames == UINT64_MAX ? 0xFFFFFFFFu : static_cast<unsigned>(knownFrames);
        sound->m_Bytes = static_cast<unsigned>(std::min<uint64_t>(decoder->m_DataBytes, 0xFFFFFFFFull));
        return FMOD_OK;
    }
    // Other formats, and Ogg Vorbis whose length is not known, fall through and are decoded whole
    // even when this mode is asked for.
    if ((mode & kFMODModeCompressedSample) && decoder->m_Type == kFMODSoundTypeOggVorbis && decoder->m_Frames != UINT64_MAX)
    {
        uint64_t bytes = source->Size();
        if (bytes > 0xFFFFFFFFull)
            return kFMODFileBad;
        sound->m_Data = static_cast<unsigned char*>(Allocate(bytes, kFMODMemorySampleData));
        if (!sound->m_Data)
            return kFMODOutOfMemory;
        uint64_t got = 0;
        // Opening the decoder may have moved the source, and each channel later needs the encoded
        // data from its first byte.
        source->Seek(0);
        FMOD_RESULT read = source->Read(sound->m_Data, bytes, &got);
        // A short read counts as a damaged file even when the source reports no error, because the
        // channels will decode exactly m_Bytes bytes.
        if (read != FMOD_OK || got != bytes)
            return read != FMOD_OK ? read : kFMODFileBad;
        // From here m_Frames counts decoded frames while m_Bytes counts encoded bytes, so neither
        // can be worked out from the other. m_Bits keeps the sample size of the decoder's format.
        sound->m_Compressed = true;
        sound->m_EncodedFormat = decoder->m_Format;
        sound->m_Format = kFMODSoundFormatCompressed;
        sound->m_Frames = static_cast<unsigned>(knownFrames);
        sound->m_Bytes = static_cast<unsigned>(bytes);
        // The encoded bytes are now in m_Data, and PreparePull opens a new decoder over them for
        // each channel. The decoder goes before the source it was opened on. Only the successful
        // paths delete the two; after an error OpenSound does.
        Delete(decoder);
        Delete(source);
        return FMOD_OK;
    }
    (void)exinfo;
    (void)system;
    // Decoded whole. The stated length is only a first size: damaged data may
    // hold fewer frames (or, for Ogg Vorbis, more), and memory grows as it decodes.
    uint64_t capacity =
        decoder->m_Type == kFMODSoundTypeOggVorbis ? std::min<uint64_t>(knownFrames, source->Size() * 16 + 4096) : knownFrames;
    // At least one frame, so that the first read has room even when the decoder states a length of
    // 0. For Ogg Vorbis the first size is also tied to the file: 10000 bytes allow 164096 frames
    // at most, so a false length cannot claim a huge block.
    capacity = std::max<uint64_t>(capacity, 1) * frameBytes;
    unsigned char* data = static_cast<unsigned char*>(Allocate(capacity, kFMODMemorySampleData));
    if (!data)
        return kFMODOutOfMemory;
    uint64_t used = 0;
    for (;;)
    {
        if (used == capacity)
        {
            // Doubles up to the largest whole number of frames that 32 bits can count. When that
            // limit is already reached the loop ends and the sound keeps what was decoded so far.
            uint64_t grown = std::min<uint64_t>(capacity * 2, 0xFFFFFFFFull / frameBytes * frameBytes);
            if (grown <= capacity)
                break;
            unsigned char* bigger = static_cast<unsigned char*>(Allocate(grown, kFMODMemorySampleData));
            if (!bigger)
            {
                Free(data);
                return kFMODOutOfMemory;
            }
            // The buffer is held in a local variable until decoding is done, so each way out with
            // an error has to free it by hand.
            std::memcpy(bigger, data, used);
            Free(data);
            data = bigger;
            capacity = grown;
        }
        uint64_t got = 0;
        FMOD_RESULT read = decoder->ReadNative(data + used, capacity - used, &got);
        if (read != FMOD_OK)
        {
            Free(data);
            return read;
        }
        // Only a read that brings nothing marks the end of the data, whatever length the decoder
        // stated.
        if (got == 0)
            break;
        used += got;
    }
    if (used == 0)
    {
        Free(data);
        return kFMODFileBad;
    }
    sound->m_Data = data;
    // The frame count comes from what was decoded, not from the stated length, and a partial last
    // frame is dropped.
    sound->m_Frames = static_cast<unsigned>(used / frameBytes);
    sound->m_Bytes = static_cast<unsigned>(sound->m_Frames * frameBytes);
    Delete(decoder);
    Delete(source);
    return FMOD_OK;
}

// A user-created stream: the PCM read callback fills it on the stream thread,
// at most its decode buffer size at a time.
FMOD_RESULT MakeUserStream(SoundImpl* sound, const FMOD_CREATESOUNDEXINFO& exinfo)
{
    StreamState* stream = New<StreamState>(kFMODMemoryStreamFile);
    if (!stream)
        return kFMODOutOfMemory;
    // Attached before the buffer is allocated, so a failure below leaves nothing loose: deleting
    // the sound deletes the stream.
    sound->m_Stream = stream;
    stream->m_Channels = sound->m_Channels;
    stream->m_Format = sound->m_Format;
    stream->m_Frames = sound->m_Frames;
    stream->m_PCMRead = exinfo.pcmreadcallback;
    stream->m_PCMSetPosition = exinfo.pcmsetposcallback;
    unsigned frameBytes = static_cast<unsigned>(sound->m_Channels * (sound->m_Bits / 8));
    unsigned piece = exinfo.decodebuffersize ? exinfo.decodebuffersize : 16384;
    // Whole frames, at most 16 MiB and at least one frame. The default of 16384 bytes becomes
    // 16380 with frames of 18 bytes (six channels of PCM24).
    piece = std::max(frameBytes, std::min(piece, 1u << 24) / frameBytes * frameBytes);
    stream->m_DecodeBytes = piece;
    stream->m_DecodeBuffer = static_cast<unsigned char*>(Allocate(piece, kFMODMemoryStreamDecode));
    if (!stream->m_DecodeBuffer)
        return kFMODOutOfMemory;
    return FMOD_OK;
}

// The ring and decode buffers of a stream, from the system's stream buffer size.
FMOD_RESULT SizeStream(SoundImpl* sound)
{
    StreamState* stream = sound->m_Stream;
    SystemImpl* system = sound->m_System;
    (void)system;
    unsigned size = sound->m_StreamBufferSize, unit = sound->m_StreamBufferUnit;
    // Stands as it is when the unit is none of those handled below: the size then already counts
    // frames.
    uint64_t frames = size;
    int sampleBytes = std::max(1, BytesPerSample(sound->m_Format));
    // Raw bytes count bytes of the file: an encoded file's buffer holds as
    // many frames as that many of its bytes bring.
    const Decoder* decoder = stream->m_Decoder;
    // The average rate of the file turns bytes into frames: a size of 16384 for a file with
    // 1000000 frames in 100000 bytes gives 163840 frames. Without a known length or data size
    // there is no average, and the next case counts decoded bytes instead.
    if (unit == kFMODTimeUnitRawBytes && decoder && decoder->m_Type == kFMODSoundTypeOggVorbis && decoder->m_Frames != UINT64_MAX &&
        decoder->m_DataBytes > 0)
        frames = static_cast<uint64_t>(static_cast<double>(size) * static_cast<double>(decoder->m_Frames) /
                                       static_cast<double>(decoder->m_DataBytes));
    else if (unit == kFMODTimeUnitRawBytes)
        frames = size / (static_cast<unsigned>(sound->m_Channels * sampleBytes));
    else if (unit == FMOD_TIMEUNIT_MS)
        frames = static_cast<uint64_t>(size) * static_cast<uint64_t>(sound->m_Frequency) / 1000;
    unsigned piece = stream->m_DecodeBuffer ? stream->m_DecodeBytes / static_cast<unsigned>(sound->m_Channels * sampleBytes) : 4096;
    frames = std::clamp<uint64_t>(frames, std::max(piece, 256u), 1u << 20);
    stream->m_Capacity = static_cast<unsigned>(frames);
    // A read callback is never asked for more than its decode buffer; a
    // decoder decodes larger pieces (fewer hand-overs to the mixer), still
    // short enough that a release or a new position waits little for one.
    if (!stream->m_DecodeBuffer)
        piece = 16384;
    // A piece is never larger than the ring it goes into: a ring of 4096 frames gets pieces of
    // 4096, although a decoder could do 16384.
    stream->m_PieceFrames = static_cast<unsigned>(std::min<uint64_t>(piece, frames));
    // The ring holds one float for each channel of a frame, whatever the sample format of the
    // sound is.
    if (!stream->m_Ring.Resize(frames * static_cast<size_t>(sound->m_Channels)))
        return kFMODOutOfMemory;
    // The stream's own copy of whether the sound loops. It has to follow m_Mode, so setMode stores
    // it again after a change.
    stream->m_Loops.store((sound->m_Mode & (FMOD_LOOP_NORMAL | kFMODModeLoopBidirectional)) != 0);
    return FMOD_OK;
}

// Set by FailNextBackgroundOpen and taken back by the next background open, which runs on the
// stream thread; hence an atomic.
std::atomic<bool> s_FailNextBackgroundOpen{false};

bool HasUserFileCalls(const FMOD_CREATESOUNDEXINFO* exinfo)
{
    // All four calls are needed. With only some of them set, OpenSound uses the file calls it
    // finds in the sound's m_Hooks.
    return exinfo && exinfo->useropen && exinfo->userclose && exinfo->userread && exinfo->userseek;
}
} // namespace

void FMODKit::FailNextBackgroundOpen()
{
    s_FailNextBackgroundOpen.store(true);
}

// Opens a sound whose data is a file, a memory block or the record's user
// callbacks (everything but the raw memory and user-created samples) into
// sound. On the calling thread, or on the stream thread for a background open.
FMOD_RESULT FMODKit::OpenSound(SoundImpl* sound, const char* name, const unsigned char* memory, uint64_t memoryBytes, FMOD_MODE mode,
                               const FMOD_CREATESOUNDEXINFO* exinfo)
{
    SystemImpl* system = sound->m_System;
    sound->m_Mode = mode;
    if ((mode & (FMOD_LOOP_OFF | FMOD_LOOP_NORMAL | kFMODModeLoopBidirectional)) == 0)
        sound->m_Mode |= FMOD_LOOP_OFF;
    if (exinfo)
        sound->m_UserData.store(exinfo->userdata);
    if (mode & kFMODModeUserCreated)
    {
        // Describe makes a sound of its own, but the caller may already hold a handle to this one.
        // So the fields are copied over and the described sound, which has no data yet, is
        // deleted.
        SoundImpl* described = nullptr;
        FMOD_RESULT result = Describe(system, mode, exinfo, described);
        if (result != FMOD_OK)
            return result;
        sound->m_Format = described->m_Format;
        sound->m_Bits = described->m_Bits;
        sound->m_Channels = described->m_Channels;
        sound->m_Frequency = described->m_Frequency;
        sound->m_Frames = described->m_Frames;
        sound->m_Bytes = described->m_Bytes;
        // Describe has refused a missing record by now, so exinfo can be read from here on without
        // a test.
        sound->m_Type = exinfo->suggestedsoundtype != kFMODSoundTypeUnknown ? exinfo->suggestedsoundtype : kFMODSoundTypeRaw;
        Delete(described);
        if (mode & kFMODModeStream)
        {
            // The stream must exist first: SizeStream reads its decode buffer to choose the piece
            // size.
            result = MakeUserStream(sound, *exinfo);
            return result == FMOD_OK ? SizeStream(sound) : result;
        }
        return FillUserSound(sound, *exinfo);
    }
    const bool stream = (mode & kFMODModeStream) != 0;
    ByteSource* source = New<ByteSource>(stream ? kFMODMemoryStreamFile : kFMODMemoryObject);
    if (!source)
        return kFMODOutOfMemory;
    FMOD_RESULT opened;
    if (memory)
    {
        uint64_t offset = exinfo ? exinfo->fileoffset : 0;
        opened = source->OpenMemory(memory, memoryBytes, offset, 0);
    }
    else
    {
        FileCalls calls;
        if (HasUserFileCalls(exinfo))
            calls = {exinfo->useropen, exinfo->userclose, exinfo->userread, exinfo->userseek};
        else
            calls = sound->m_Hooks;
        opened = source->OpenFile(name, calls, exinfo ? exinfo->fileoffset : 0, exinfo ? exinfo->length : 0);
    }
    Decoder* decoder = nullptr;
    // Each step runs only if the one before it succeeded, so all failures from here on meet in the
    // single cleanup below.
    if (opened == FMOD_OK)
        opened = OpenDecoder(*source, mode, exinfo, system->m_MaxInputChannels.load(std::memory_order_relaxed), decoder);
    if (opened == FMOD_OK)
        opened = Fill(sound, source, decoder, mode, exinfo);
    if (opened != FMOD_OK)
    {
        // Whatever a stream already holds is left to the stream, which prevents a second delete.
        // The decoder is deleted before its source.
        if (!sound->m_Stream || sound->m_Stream->m_Decoder != decoder)
            Delete(decoder);
        if (!sound->m_Stream || sound->m_Stream->m_Source != source)
            Delete(source);
        // The sound itself is not deleted here. createSound does that for a direct open, while a
        // sound opened in the background stays listed until it is released.
        return opened;
    }
    // Comes last because the size depends on the channels, format and rate that Fill took from the
    // decoder.
    if (stream)
        return SizeStream(sound);
    return FMOD_OK;
}

FMOD_RESULT FMODKit::OpenInBackground(OpenRequest& request)
{
    // The exchange reads and clears the flag in one step, so a single request fails and the next
    // one opens normally.
    if (s_FailNextBackgroundOpen.exchange(false))
        return kFMODFileBad;
    SoundImpl* sound = request.m_Sound;
    FMOD_RESULT opened = OpenSound(sound, request.m_Name, request.m_Memory, request.m_MemoryBytes, request.m_Mode,
                                   request.m_HasExinfo ? &request.m_Exinfo : nullptr);
    // A stream goes on reading its memory block after the open, so the block passes from the
    // request to the stream. A sample has its own data by now, and the block stays with the
    // request.
    if (opened == FMOD_OK && sound->m_Stream && request.m_Memory)
    {
        sound->m_Stream->m_SourceMemory = request.m_Memory;
        request.m_Memory = nullptr;
    }
    return opened;
}

SoundImpl::~SoundImpl()
{
    // A block used without copying belongs to the caller. It must not be freed here, and m_Data
    // may even point past its start by the file offset.
    if (m_OwnsData)
        Free(m_Data);
    Delete(m_Stream);
}

namespace
{
// A raw memory block or a user-created sample: the whole sound in memory in
// its own format (the caller's block kept, or copied, or filled by the
// caller's callbacks), its float samples made finite.
FMOD_RESULT CreateSampleInMemory(SystemImpl* system, const char* name_or_data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, bool user,
                                 FMOD::Sound** sound)
{
    // A memory block of the record's length holds the sound from its file offset on.
    if (!user && exinfo && exinfo->fileoffset >= exinfo->length)
        return kFMODFileBad;
    // Describe measures the sound by the record's length, so it gets a copy of the record without
    // the skipped part: length 1000 with offset 200 is described as 800 bytes. The caller's record
    // stays unchanged.
    FMOD_CREATESOUNDEXINFO bounded = exinfo ? *exinfo : FMOD_CREATESOUNDEXINFO();
    if (!user && exinfo)
        bounded.length = exinfo->length - exinfo->fileoffset;
    SoundImpl* made = nullptr;
    FMOD_RESULT described = Describe(system, mode, exinfo ? &bounded : nullptr, made);
    if (described != FMOD_OK)
        return described;
    made->m_Type = exinfo->suggestedsoundtype != kFMODSoundTypeUnknown ? exinfo->suggestedsoundtype : kFMODSoundTypeRaw;
    FMOD_RESULT filled = FMOD_OK;
    if (user)
        filled = FillUserSound(made, *exinfo);
    else if (mode & kFMODModeMemoryNoCopy)
    {
        // The sound points straight into the caller's block, so the block has to stay valid until
        // the sound is released.
        made->m_Data = const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>(name_or_data)) + exinfo->fileoffset;
        made->m_OwnsData = false;
    }
    else
    {
        // Only whole frames are copied, so the copy can be shorter than the rest of the block but
        // does not read past its end.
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
        // Returns 0 at once for formats other than float, so nothing is reported for them.
        if (size_t cleared = NonFiniteFloats(*made, 0, made->m_Bytes, true))
            Diagnose("a sound's %zu float samples that were not finite became silence", cleared);
    }
    if (filled != FMOD_OK)
    {
        Delete(made);
        return filled;
    }
    // The list is shared, so it is changed under the system's lock, and only once the sound is
    // complete.
    Mutex::AutoLock lock(system->m_Lock);
    system->m_Sounds.push_back(made);
    *sound = made;
    return FMOD_OK;
}

// A sound opened in the background: the request (with the kit's copy of a
// memory block, or the name) goes to the stream thread, and the sound is
// listed as loading.
FMOD_RESULT QueueBackgroundOpen(SystemImpl* system, SoundImpl* made, const char* name_or_data, FMOD_MODE mode,
                                FMOD_CREATESOUNDEXINFO* exinfo, unsigned char* copy, uint64_t memoryBytes, bool byName, FMOD::Sound** sound)
{
    OpenRequest* request = New<OpenRequest>(kFMODMemoryObject);
    if (!request)
    {
        // This function takes over both made and copy, and the caller does not clean up after it.
        // Each way out with an error has to release them.
        Free(copy);
        Delete(made);
        return kFMODOutOfMemory;
    }
    request->m_Sound = made;
    request->m_Mode = mode;
    if (exinfo)
    {
        request->m_Exinfo = *exinfo;
        request->m_HasExinfo = true;
    }
    if (copy)
    {
        request->m_Memory = copy;
        request->m_MemoryBytes = memoryBytes;
    }
    else if (byName)
        request->m_Name = name_or_data;
    else
    {
        // The stream thread reads the name after createSound has returned, when the caller's
        // string may be gone, so it is copied. With user callbacks or a user-created sound the
        // pointer is passed on unchanged, since it need not be a string or may be null.
        size_t length = std::strlen(name_or_data);
        request->m_NameCopy = static_cast<char*>(Allocate(length + 1, kFMODMemoryObject));
        if (!request->m_NameCopy)
        {
            // No memory copy exists in this branch, so the request and the sound are all there is
            // to release.
            Delete(request);
            Delete(made);
            return kFMODOutOfMemory;
        }
        std::memcpy(request->m_NameCopy, name_or_data, length + 1);
        request->m_Name = request->m_NameCopy;
    }
    // Has to come before the request is queued. The stream thread may finish at any moment after
    // that, and a later store would replace its result with loading for good.
    made->m_OpenState.store(kFMODOpenStateLoading);
    {
        Mutex::AutoLock lock(system->m_Lock);
        system->m_Sounds.push_back(made);
    }
    system->m_StreamThread->QueueOpen(request);
    *sound = made;
    return FMOD_OK;
}
} // namespace

FMOD_RESULT FMOD::System::createSound(const char* name_or_data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, FMOD::Sound** sound)
{
    SystemImpl* system = Impl(this);
    if (!sound)
        return kFMODInvalidParameter;
    *sound = nullptr;
    bool fromMemory = (mode & (kFMODModeFromMemory | kFMODModeMemoryNoCopy)) != 0;
    bool user = (mode & kFMODModeUserCreated) != 0;
    bool userFiles = HasUserFileCalls(exinfo);
    // The name is logged only where it is not a memory block or a pointer meant for the caller's
    // own file callbacks, as those need not be strings.
    LogCreateSound(system, fromMemory || userFiles ? nullptr : name_or_data, mode, exinfo);
    // The size tells which layout of the record the caller was built with. A record of another
    // size is refused, as its fields might lie elsewhere.
    if (exinfo && exinfo->cbsize != static_cast<int>(sizeof(FMOD_CREATESOUNDEXINFO)))
        return kFMODInvalidParameter;
    {
        Mutex::AutoLock lock(system->m_Lock);
        if (!system->m_Initialised)
            return kFMODNotInitialised;
    }
    // A user-created sound gets its data from callbacks or is silent, so it is the one kind that
    // may come without a pointer.
    if (!user && !name_or_data)
        return kFMODInvalidParameter;
    // The record's length is the only statement of how large the memory block is.
    if (fromMemory && !user && (!exinfo || exinfo->length == 0))
        return kFMODInvalidParameter;
    const bool stream = (mode & kFMODModeStream) != 0;
    const bool background = (mode & kFMODModeNonBlocking) != 0;
    // Raw memory and user-created samples, whole in memory in their own format.
    if (!stream && !background && (user || (fromMemory && (mode & kFMODModeRaw))))
        return CreateSampleInMemory(system, name_or_data, mode, exinfo, user, sound);

    SoundImpl* made = New<SoundImpl>(kFMODMemoryObject, system);
    if (!made)
        return kFMODOutOfMemory;
    {
        // The file calls and the buffer size are taken as they are now, so a later change on the
        // system does not reach a sound that is still opening.
        Mutex::AutoLock lock(system->m_Lock);
        made->m_Hooks = {system->m_FileOpen, system->m_FileClose, system->m_FileRead, system->m_FileSeek};
        made->m_StreamBufferSize = system->m_StreamBufferSize;
        made->m_StreamBufferUnit = system->m_StreamBufferUnit;
    }
    if (background || stream)
    {
        Mutex::AutoLock lock(system->m_Lock);
        // Must succeed before anything goes on: the code below uses m_StreamThread without testing
        // it.
        if (!system->Streams())
        {
            Delete(made);
            return kFMODOutOfMemory;
        }
    }
    // A memory block streamed or opened in the background is the kit's own copy.
    const unsigned char* memory = nullptr;
    unsigned char* copy = nullptr;
    uint64_t memoryBytes = fromMemory && !user ? exinfo->length : 0;
    if (fromMemory && !user)
    {
        memory = reinterpret_cast<const unsigned char*>(name_or_data);
        // Reading goes on after this call returns, when the caller may already have freed the
        // block. This holds for the mode without copying too.
        if (stream || background)
        {
            copy = static_cast<unsigned char*>(Allocate(memoryBytes, stream ? kFMODMemoryStreamFile : kFMODMemorySampleData));
            if (!copy)
            {
                Delete(made);
                return kFMODOutOfMemory;
            }
            std::memcpy(copy, memory, memoryBytes);
            memory = copy;
        }
    }
    // From here made and copy belong to the function called, whether it succeeds or fails.
    if (background)
        return QueueBackgroundOpen(system, made, name_or_data, mode, exinfo, copy, memoryBytes, userFiles || user, sound);
    FMOD_RESULT opened = OpenSound(made, name_or_data, memory, memoryBytes, mode, exinfo);
    // At this point a copy exists only for a stream. The other branch therefore frees one only
    // when opening a stream failed.
    if (opened == FMOD_OK && made->m_Stream)
        made->m_Stream->m_SourceMemory = copy; // the stream goes on reading its copy
    else
        Free(copy);
    if (opened != FMOD_OK)
    {
        Delete(made);
        return opened;
    }
    {
        Mutex::AutoLock lock(system->m_Lock);
        // The sound is listed, and a stream handed to the stream thread, only after the open has
        // succeeded, so no other thread meets it half made.
        system->m_Sounds.push_back(made);
    }
    if (made->m_Stream)
        system->m_StreamThread->AddStream(made);
    *sound = made;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::release()
{
    // The order matters: the stream thread, a recording and the channels may each still use the
    // sound, so all three let go of it before it is deleted. There is no test of the open state,
    // so a sound that is still loading or failed to open can be released too.
    SoundImpl* sound = Impl(this);
    SystemImpl* system = sound->m_System;
    StreamThread* streams;
    {
        Mutex::AutoLock lock(system->m_Lock);
        streams = system->m_StreamThread;
    }
    // The stream thread is out of this sound's open, decode and callbacks, for good.
    if (streams)
        streams->Forget(sound);
    EndRecordingInto(system, sound);
    Mutex::AutoLock lock(system->m_Lock);
    // Channels playing it end (their end callbacks come in the next update).
    system->StopChannelsOf(sound, nullptr);
    system->m_Sounds.erase(std::remove(system->m_Sounds.begin(), system->m_Sounds.end(), sound), system->m_Sounds.end());
    Delete(sound);
    return FMOD_OK;
}

namespace
{
// A sound still opening in the background (or whose open failed) has none of
// its fields yet: the stream thread writes them until it stores the state.
bool Opened(const SoundImpl* sound)
{
    // The acquire makes the fields written before the state visible to this thread. A failed open
    // also counts as not opened, so the getters answer not ready, and getOpenState is the call
    // that shows the actual state. A sound opened on the calling thread stores no state, so
    // m_OpenState has to start as ready.
    return sound->m_OpenState.load(std::memory_order_acquire) == kFMODOpenStateReady;
}
} // namespace

FMOD_RESULT FMOD::Sound::getLength(unsigned int* length, FMOD_TIMEUNIT lengthtype)
{
    SoundImpl* sound = Impl(this);
    if (!length)
        return kFMODInvalidParameter;
    if (!Opened(sound))
        return kFMODNotReady;
    Mutex::AutoLock lock(sound->m_System->m_Lock);
    // A stream of unknown length answers 0xFFFFFFFF here. In milliseconds the product is made in
    // double, because frames times 1000 would pass 32 bits after about 4.29 million frames; 66150
    // frames at 44100 Hz give 1500. Raw bytes of a compressed sample are its encoded size.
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
    if (!Opened(sound))
        return kFMODNotReady;
    Mutex::AutoLock lock(sound->m_System->m_Lock);
    // Each result is optional and a null pointer is skipped. A compressed sample reports the
    // compressed format but the bits of its decoded samples.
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
    if (!Opened(sound))
        return kFMODNotReady;
    Mutex::AutoLock lock(sound->m_System->m_Lock);
    // Only the frequency is a property of the sound. The volume, pan and priority are the same
    // constants for every sound.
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
    if (!Opened(sound))
        return kFMODNotReady;
    Mutex::AutoLock lock(sound->m_System->m_Lock);
    const FMOD_MODE loopBits = FMOD_LOOP_OFF | FMOD_LOOP_NORMAL | kFMODModeLoopBidirectional;
    // A mode without any loop bit leaves the looping as it was. With several set, bidirectional
    // wins over normal and normal over off, so exactly one of the three bits remains.
    if (mode & loopBits)
    {
        FMOD_MODE loop = (mode & kFMODModeLoopBidirectional) ? kFMODModeLoopBidirectional
                         : (mode & FMOD_LOOP_NORMAL)         ? FMOD_LOOP_NORMAL
                                                             : FMOD_LOOP_OFF;
        sound->m_Mode = (sound->m_Mode & ~loopBits) | loop;
    }
    // The 3D bit can be added here but not taken away: a mode without it changes nothing.
    if (mode & kFMODMode3D)
        sound->m_Mode |= kFMODMode3D;
    // The stream keeps its own loop flag, first set in SizeStream, and would go on with the old
    // setting without this.
    if (sound->m_Stream)
        sound->m_Stream->m_Loops.store((sound->m_Mode & (FMOD_LOOP_NORMAL | kFMODModeLoopBidirectional)) != 0);
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getMode(FMOD_MODE* mode)
{
    SoundImpl* sound = Impl(this);
    if (!mode)
        return kFMODInvalidParameter;
    if (!Opened(sound))
        return kFMODNotReady;
    Mutex::AutoLock lock(sound->m_System->m_Lock);
    *mode = sound->m_Mode;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::setUserData(void* userdata)
{
    Impl(this)->m_UserData.store(userdata);
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getUserData(void** userdata)
{
    if (!userdata)
        return kFMODInvalidParameter;
    *userdata = Impl(this)->m_UserData.load();
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getOpenState(int* openstate, unsigned int* percentbuffered, bool* starving, bool* diskbusy)
{
    SoundImpl* sound = Impl(this);
    int state = sound->m_OpenState.load(std::memory_order_acquire);
    // A sample is either all there or not there yet, hence 100 or 0. Streams replace the value
    // below with how full their ring is.
    unsigned percent = state == kFMODOpenStateReady ? 100 : 0;
    bool starved = false;
    // m_Stream is looked at only once the state is ready, since the stream thread writes it during
    // a background open.
    if (state == kFMODOpenStateReady && sound->m_Stream)
    {
        StreamState* stream = sound->m_Stream;
        std::lock_guard<std::mutex> ring(stream->m_RingLock);
        // A ring with 3072 of 4096 frames filled reports 75. A capacity of 0 reports 0 and avoids
        // the division.
        percent = stream->m_Capacity ? static_cast<unsigned>(100ull * stream->m_Count / stream->m_Capacity) : 0;
        // An empty ring means starving only while more data is due. After the end of the data it
        // is simply finished.
        starved = stream->m_Count == 0 && !stream->m_EndOfData;
    }
    if (openstate)
        *openstate = state;
    if (percentbuffered)
        *percentbuffered = percent;
    if (starving)
        *starving = starved;
    if (diskbusy)
        *diskbusy = false;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getNumSubSounds(int* numsubsounds)
{
    if (!numsubsounds)
        return kFMODInvalidParameter;
    if (!Opened(Impl(this)))
        return kFMODNotReady;
    // No sound of this kit is a container.
    *numsubsounds = 0;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getSubSound(int index, FMOD::Sound** subsound)
{
    (void)index;
    // Every index is refused, in line with the count of 0 from getNumSubSounds, but the caller's
    // pointer is still cleared.
    if (subsound)
        *subsound = nullptr;
    return kFMODInvalidParameter;
}

FMOD_RESULT FMOD::Sound::getMusicNumChannels(int* numchannels)
{
    // No tracker formats.
    if (numchannels)
        *numchannels = 0;
    return kFMODUnsupportedFormat;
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
    if (!Opened(sound))
        return kFMODNotReady;
    // The bits choose which parts are added up. A caller's block used without copying is not
    // memory of the sound and does not count.
    if ((memorybits & kFMODMemorySampleData) && sound->m_OwnsData && sound->m_Data)
        used += sound->m_Bytes;
    if (StreamState* stream = sound->m_Stream)
    {
        if (memorybits & kFMODMemoryStreamDecode)
            used += static_cast<unsigned>(stream->m_Ring.Size() * sizeof(float) + stream->m_DecodeBytes);
        if (memorybits & kFMODMemoryStreamFile)
            used += static_cast<unsigned>(sizeof(StreamState) + sizeof(ByteSource));
    }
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
    if (!Opened(sound))
        return kFMODNotReady;
    Mutex::AutoLock guard(sound->m_System->m_Lock);
    // A stream holds no sample data of its own.
    if (!sound->m_Data || offset >= sound->m_Bytes || length == 0)
        return kFMODInvalidParameter;
    // A range past the end wraps to the beginning, like a ring, and is at most the whole sound.
    // With 1000 bytes, offset 900 and length 300 give 100 bytes at 900 and 200 bytes from 0. The
    // system's lock is held only during this call, not until unlock.
    length = std::min(length, sound->m_Bytes);
    unsigned int first = std::min(length, sound->m_Bytes - offset);
    *ptr1 = sound->m_Data + offset;
    *len1 = first;
    // A caller that passes no second pointer simply does not get the wrapped part.
    if (ptr2)
        *ptr2 = length > first ? sound->m_Data : nullptr;
    if (len2)
        *len2 = length - first;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::unlock(void* ptr1, void* ptr2, unsigned int len1, unsigned int len2)
{
    SoundImpl* sound = Impl(this);
    if (!Opened(sound))
        return kFMODNotReady;
    Mutex::AutoLock guard(sound->m_System->m_Lock);
    if (!sound->m_Data)
        return kFMODInvalidParameter;
    const unsigned char* begin = sound->m_Data;
    const unsigned char* end = sound->m_Data + sound->m_Bytes;
    auto inside = [&](void* ptr, unsigned int len)
    {
        // A null pointer passes, since lock gives none when nothing wrapped. The length is
        // compared with the bytes left, not added to the pointer, so a huge length cannot
        // overflow: in 1000 bytes, position 900 allows a length of 100 but not 101.
        const unsigned char* at = static_cast<const unsigned char*>(ptr);
        return !ptr || (at >= begin && at <= end && len <= static_cast<size_t>(end - at));
    };
    // Both parts are tested before either is touched, so a refused call changes nothing.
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

FMOD_RESULT FMODKit::PreparePull(ChannelImpl* channel)
{
    SoundImpl* sound = channel->m_Sound;
    // The old state goes first, and the pointer is cleared so that a failure below leaves the
    // channel without one and not with a deleted one.
    Delete(channel->m_Pull);
    channel->m_Pull = nullptr;
    if (!sound || !sound->Pulls())
        return FMOD_OK;
    PullState* pull = New<PullState>(kFMODMemoryStreamDecode);
    if (!pull)
        return kFMODOutOfMemory;
    if (sound->m_Compressed)
    {
        // Each channel gets its own source and decoder over the encoded bytes the sound shares, so
        // several channels can play one sound at different positions.
        pull->m_Source = New<ByteSource>(kFMODMemoryObject);
        FMOD_CREATESOUNDEXINFO exinfo = {};
        exinfo.cbsize = sizeof(exinfo);
        exinfo.suggestedsoundtype = kFMODSoundTypeOggVorbis;
        FMOD_RESULT opened = pull->m_Source ? pull->m_Source->OpenMemory(sound->m_Data, sound->m_Bytes, 0, 0) : kFMODOutOfMemory;
        if (opened == FMOD_OK)
            opened = OpenDecoder(*pull->m_Source, 0, &exinfo, kMaxChannels, pull->m_Decoder);
        // The encoded data is opened a second time here, and its channel count has to match what
        // the sound was set up with.
        if (opened == FMOD_OK && pull->m_Decoder->m_Channels != sound->m_Channels)
            opened = kFMODFileBad;
        if (opened != FMOD_OK)
        {
            Delete(pull);
            return opened;
        }
    }
    else
    {
        // A stream played again starts from its beginning.
        StreamState* stream = sound->m_Stream;
        std::lock_guard<std::mutex> ring(stream->m_RingLock);
        // A stream nobody has taken data from yet keeps what was decoded ahead and can start at
        // once. Otherwise the ring is emptied, the end mark removed and a restart at frame 0 left
        // for the stream thread, all under the ring's lock.
        if (stream->m_Consumed)
        {
            stream->m_Count = 0;
            stream->m_Read = 0;
            stream->m_EndOfData = false;
            ++stream->m_Generation;
            stream->m_Restart = true;
            stream->m_RestartFrame = 0;
            stream->m_Consumed = false;
        }
    }
    channel->m_Pull = pull;
    // Comes after the block above has let go of the ring's lock, so the woken thread can take it
    // at once.
    if (sound->m_Stream && sound->m_System->m_StreamThread)
        sound->m_System->m_StreamThread->Wake();
    return FMOD_OK;
}

double FMODKit::PulledPosition(const ChannelImpl& channel)
{
    double position = std::max(0.0, channel.m_Position);
    unsigned length = channel.m_Sound ? channel.m_Sound->m_Frames : 0;
    // The position counts on across loops, so it is folded back into the sound: 2500.25 in a loop
    // of 1000 frames gives 500.25. An unknown length (0xFFFFFFFF) or a sound that does not loop is
    // left as it is.
    if (length > 0 && length != 0xFFFFFFFFu && channel.Loop() != LoopMode::Off)
        position = std::fmod(position, static_cast<double>(length));
    return position;
}
