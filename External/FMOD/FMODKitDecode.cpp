// The bytes of a sound and its decoders: WAV (RIFF/WAVE), Ogg Vorbis through
// libvorbisfile, and raw PCM of the record's format.
#include "External/FMOD/FMODKitDecode.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <emmintrin.h>

#include "External/FMOD/FMODKitInternal.h"

using namespace FMODKit;

// Serves bytes straight from the caller's buffer. Only the pointer is kept, so the buffer must
// outlive this source. A length of 0 means everything from offset to the end: size 100, offset 40,
// length 0 gives a window of 60 bytes.
FMOD_RESULT ByteSource::OpenMemory(const unsigned char* data, uint64_t size, uint64_t offset, uint64_t length)
{
    Close();
    if (!data)
        return kFMODInvalidParameter;
    // The order of the tests matters: offset is known to be no greater than size before size -
    // offset is taken, so the unsigned subtraction can't wrap. Adding offset and length instead
    // could overflow and let a huge length pass.
    if (offset > size || (length && length > size - offset))
        return kFMODFileBad;
    m_Memory = data;
    m_Offset = offset;
    m_Length = length ? length : size - offset;
    m_Position = 0;
    return FMOD_OK;
}

// Opens through the caller's callbacks when an open callback is given, otherwise through stdio.
// Both paths end in the same window check, and a window that doesn't fit closes what was just
// opened.
FMOD_RESULT ByteSource::OpenFile(const char* name, const FileCalls& calls, uint64_t offset, uint64_t length)
{
    Close();
    uint64_t size = 0;
    if (calls.open)
    {
        unsigned int filesize = 0;
        void* handle = nullptr;
        void* handleData = nullptr;
        FMOD_RESULT opened = calls.open(name, 0, &filesize, &handle, &handleData);
        if (opened != FMOD_OK)
            return opened;
        // The callbacks and handle are stored only after open succeeded, so Close() doesn't call
        // the close callback for a handle that was never opened.
        m_Calls = calls;
        m_Handle = handle;
        m_HandleData = handleData;
        size = filesize;
        // A freshly opened handle is taken to stand at byte 0, so a first read at absolute
        // position 0 needs no seek call.
        m_UnderPosition = 0;
    }
    else
    {
        if (!name)
            return kFMODInvalidParameter;
        m_File = std::fopen(name, "rb");
        if (!m_File)
            return kFMODFileNotFound;
        if (std::fseek(m_File, 0, SEEK_END) != 0)
        {
            Close();
            return kFMODFileCouldNotSeek;
        }
        long end = std::ftell(m_File);
        if (end < 0)
        {
            Close();
            return kFMODFileCouldNotSeek;
        }
        size = static_cast<uint64_t>(end);
        // Measuring the size left the stdio position at the end of the file. UINT64_MAX stands for
        // an unknown position and makes the first read seek.
        m_UnderPosition = UINT64_MAX;
    }
    if (offset > size || (length && length > size - offset))
    {
        Close();
        return kFMODFileBad;
    }
    m_Offset = offset;
    m_Length = length ? length : size - offset;
    m_Position = 0;
    return FMOD_OK;
}

// Releases whichever backing is open and leaves the source empty with length 0, so a later Read()
// yields no bytes. Calling it twice is harmless because the handle, callbacks and file pointer are
// cleared. Memory given to OpenMemory() is not freed; it stays the caller's.
void ByteSource::Close()
{
    if (m_Handle || m_Calls.open)
    {
        if (m_Calls.close)
            m_Calls.close(m_Handle, m_HandleData);
    }
    if (m_File)
        std::fclose(m_File);
    m_File = nullptr;
    m_Handle = nullptr;
    m_HandleData = nullptr;
    m_Calls = FileCalls();
    m_Memory = nullptr;
    m_Length = 0;
    m_Position = 0;
}

// Moves the underlying handle or file to an absolute position, window offset included. It skips
// the call when the position is already right, so sequential reads cost no seeks.
FMOD_RESULT ByteSource::SeekUnder(uint64_t absolute)
{
    if (m_UnderPosition == absolute)
        return FMOD_OK;
    // The seek callback takes an unsigned int position, so a larger one is refused here rather
    // than cut down to a wrong place.
    if (absolute > 0xFFFFFFFFull && m_Calls.seek)
        return kFMODFileCouldNotSeek;
    FMOD_RESULT result = FMOD_OK;
    if (m_Calls.seek)
        result = m_Calls.seek(m_Handle, static_cast<unsigned int>(absolute), m_HandleData);
    else if (m_File && std::fseek(m_File, static_cast<long>(absolute), SEEK_SET) != 0)
        result = kFMODFileCouldNotSeek;
    // After a failed seek the real position is unknown, so the cached one is invalidated and the
    // next read has to seek again.
    m_UnderPosition = result == FMOD_OK ? absolute : UINT64_MAX;
    return result;
}

// Reads up to size bytes from the logical position and advances it by what was delivered. Reaching
// the end of the window is not an error: the result is FMOD_OK with a smaller count, or 0. Callers
// must therefore look at *got as well as at the result.
FMOD_RESULT ByteSource::Read(void* out, uint64_t size, uint64_t* got)
{
    *got = 0;
    // The clamp keeps the subtraction from wrapping if the position were past the length; what is
    // left is then 0.
    uint64_t left = m_Length - std::min(m_Position, m_Length);
    size = std::min(size, left);
    if (size == 0)
        return FMOD_OK;
    if (m_Memory)
    {
        std::memcpy(out, m_Memory + m_Offset + m_Position, size);
        m_Position += size;
        *got = size;
        return FMOD_OK;
    }
    FMOD_RESULT sought = SeekUnder(m_Offset + m_Position);
    if (sought != FMOD_OK)
        return sought;
    unsigned char* to = static_cast<unsigned char*>(out);
    uint64_t done = 0;
    while (done < size)
    {
        // Pieces of at most 1 GiB fit the unsigned int the read callback takes. The loop also
        // gathers short reads until size is met or the data ends.
        uint64_t piece = std::min<uint64_t>(size - done, 1u << 30);
        uint64_t count = 0;
        if (m_Calls.read)
        {
            unsigned int read = 0;
            FMOD_RESULT result = m_Calls.read(m_Handle, to + done, static_cast<unsigned int>(piece), &read, m_HandleData);
            // A callback that reports more bytes than it was asked for can't push done beyond the
            // size of the caller's buffer.
            count = std::min<uint64_t>(read, piece);
            if (result != FMOD_OK && result != kFMODFileEndOfFile)
            {
                // The failed call may have moved the handle by any amount, so its position is
                // marked unknown. Bytes from earlier pieces are still delivered with FMOD_OK; the
                // error itself is returned only when nothing was read before it.
                m_UnderPosition = UINT64_MAX;
                m_Position += done;
                *got = done;
                return done > 0 ? FMOD_OK : result;
            }
            // An end-of-file result that still carries bytes is not dropped: the bytes are counted
            // below and the loop asks once more.
            if (result == kFMODFileEndOfFile && count == 0)
                break;
        }
        else
            count = std::fread(to + done, 1, piece, m_File);
        if (count == 0)
            break;
        done += count;
    }
    m_UnderPosition += done;
    m_Position += done;
    *got = done;
    return FMOD_OK;
}

// Only records the logical position; the underlying seek is put off until Read(). The position
// equal to the length is allowed, and reading there gives 0 bytes.
FMOD_RESULT ByteSource::Seek(uint64_t position)
{
    if (position > m_Length)
        return kFMODFileCouldNotSeek;
    m_Position = position;
    return FMOD_OK;
}

// Returns 0 for a format without a fixed sample size here. OpenRaw() relies on that 0 to reject
// such formats, which keeps a zero frame size out of the divisions in PCMDecoder.
int FMODKit::BytesPerSample(FMOD_SOUND_FORMAT format)
{
    switch (format)
    {
    case kFMODSoundFormatPCM8:
        return 1;
    case kFMODSoundFormatPCM16:
        return 2;
    case kFMODSoundFormatPCM24:
        return 3;
    case kFMODSoundFormatPCM32:
    case kFMODSoundFormatFloat:
        return 4;
    default:
        return 0;
    }
}

// Converts count samples, not frames, so callers multiply by the channel count first. Integer
// formats are scaled by their negative limit: PCM16 -32768 becomes -1.0 and 32767 becomes about
// 0.99997. An unknown format gives silence.
void FMODKit::ToFloat(FMOD_SOUND_FORMAT format, const unsigned char* in, float* out, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        switch (format)
        {
        case kFMODSoundFormatPCM8:
            out[i] = static_cast<float>(static_cast<signed char>(in[i])) * (1.0f / 128.0f);
            break;
        case kFMODSoundFormatPCM16:
        {
            int16_t v;
            // The input is a plain byte buffer with no promised alignment, so the sample is copied
            // out rather than read through a cast pointer.
            std::memcpy(&v, in + 2 * i, 2);
            out[i] = static_cast<float>(v) * (1.0f / 32768.0f);
            break;
        }
        case kFMODSoundFormatPCM24:
        {
            const unsigned char* p = in + 3 * i;
            // The three bytes go into the top of a 32-bit word so that the shift back down by 8
            // carries the sign. Bytes 00 00 80 become 0x80000000, then -8388608, which scales to
            // -1.0.
            int32_t v = static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 8) | (static_cast<uint32_t>(p[1]) << 16) |
                                             (static_cast<uint32_t>(p[2]) << 24)) >>
                        8;
            out[i] = static_cast<float>(v) * (1.0f / 8388608.0f);
            break;
        }
        case kFMODSoundFormatPCM32:
        {
            int32_t v;
            std::memcpy(&v, in + 4 * i, 4);
            // Scaling is done in double because a float holds only 24 significant bits; the value
            // is rounded once, at the end.
            out[i] = static_cast<float>(static_cast<double>(v) * (1.0 / 2147483648.0));
            break;
        }
        case kFMODSoundFormatFloat:
        {
            float v;
            std::memcpy(&v, in + 4 * i, 4);
            // NaN and infinity in float data become silence, so they can't spread through later
            // arithmetic.
            out[i] = std::isfinite(v) ? v : 0.0f;
            break;
        }
        default:
            out[i] = 0.0f;
        }
    }
}

namespace
{
// Builds the value byte by byte, so it doesn't depend on the host's byte order or on alignment.
// Bytes 44 AC 00 00 give 0xAC44, which is 44100.
uint32_t Le32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// PCM in the source's own bytes: WAV data and raw sounds. 8-bit WAV data is
// unsigned and comes out signed, as the kit holds PCM8.
class PCMDecoder : public Decoder
{
public:
    // Holds a reference to the source, which must outlive the decoder. The opener still has to
    // fill in format, channels, frames and data range before the first read, since the methods
    // divide by the frame size.
    PCMDecoder(ByteSource& source, bool unsignedBytes) : m_Source(source), m_Unsigned(unsignedBytes) {}

    // Reads whole frames only and stays inside the data range, so chunks that follow the WAV data
    // are not played as sound. With 4-byte frames, a request for 10 bytes reads 8. The place in
    // the sound is the source's own position, not a copy held here.
    FMOD_RESULT ReadNative(unsigned char* out, uint64_t bytes, uint64_t* got) override
    {
        *got = 0;
        uint64_t frameBytes = static_cast<uint64_t>(m_Channels) * BytesPerSample(m_Format);
        uint64_t at = m_Source.Tell() - std::min(m_Source.Tell(), m_DataOffset);
        uint64_t left = m_DataBytes - std::min(at, m_DataBytes);
        // Dividing and multiplying back rounds down to a frame boundary; a request smaller than
        // one frame ends as 0 bytes.
        bytes = std::min(bytes, left) / frameBytes * frameBytes;
        if (bytes == 0)
            return FMOD_OK;
        uint64_t read = 0;
        FMOD_RESULT result = m_Source.Read(out, bytes, &read);
        if (result != FMOD_OK)
            return result;
        read = read / frameBytes * frameBytes;
        // Flipping the top bit moves unsigned samples to signed ones: 0x80, the unsigned midpoint,
        // becomes 0, 0x00 becomes -128 and 0xFF becomes 127.
        if (m_Unsigned)
            for (uint64_t i = 0; i < read; ++i)
                out[i] ^= 0x80;
        *got = read;
        return FMOD_OK;
    }

    // Passes the data through ReadNative() in pieces that fit the stack buffer, then widens each
    // piece to float. Stereo PCM16 has 4-byte frames, so a piece is 1024 frames. An error after
    // some frames were delivered is returned as FMOD_OK with the shorter count.
    FMOD_RESULT ReadFloat(float* out, unsigned frames, unsigned* got) override
    {
        *got = 0;
        unsigned char scratch[4096];
        unsigned frameBytes = static_cast<unsigned>(m_Channels * BytesPerSample(m_Format));
        unsigned perPiece = sizeof(scratch) / frameBytes;
        while (*got < frames)
        {
            unsigned want = std::min(perPiece, frames - *got);
            uint64_t read = 0;
            FMOD_RESULT result = ReadNative(scratch, static_cast<uint64_t>(want) * frameBytes, &read);
            if (result != FMOD_OK)
                return *got > 0 ? FMOD_OK : result;
            if (read == 0)
                break;
            unsigned count = static_cast<unsigned>(read / frameBytes);
            ToFloat(m_Format, scratch, out + static_cast<size_t>(*got) * m_Channels, static_cast<size_t>(count) * m_Channels);
            *got += count;
        }
        return FMOD_OK;
    }

    // Turns a frame number into a byte position in the source. Seeking to m_Frames itself is
    // allowed and leaves the decoder at the end, where reads give 0 frames.
    FMOD_RESULT SeekFrame(uint64_t frame) override
    {
        uint64_t frameBytes = static_cast<uint64_t>(m_Channels) * BytesPerSample(m_Format);
        if (frame > m_Frames)
            return kFMODInvalidParameter;
        return m_Source.Seek(m_DataOffset + frame * frameBytes);
    }

private:
    ByteSource& m_Source;
    bool m_Unsigned;
};

// Walks the RIFF chunks until both the format and the data chunk are found, in either order. Bytes
// that don't start as RIFF/WAVE return the unsupported code, which lets OpenDecoder() try another
// type; a damaged WAV returns kFMODFileBad, which ends the search.
FMOD_RESULT OpenWAV(ByteSource& source, int maxChannels, Decoder*& out)
{
    unsigned char header[12];
    uint64_t got = 0;
    if (source.Seek(0) != FMOD_OK || source.Read(header, 12, &got) != FMOD_OK || got != 12)
        return kFMODUnsupportedFormat;
    if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0)
        return kFMODUnsupportedFormat;
    const uint64_t size = source.Size();
    uint64_t at = 12;
    bool haveFormat = false;
    uint16_t tag = 0, channels = 0, blockAlign = 0, bits = 0;
    uint32_t rate = 0;
    uint64_t dataOffset = 0, dataBytes = 0;
    bool haveData = false;
    while (at + 8 <= size && !(haveFormat && haveData))
    {
        unsigned char chunk[8];
        if (source.Seek(at) != FMOD_OK || source.Read(chunk, 8, &got) != FMOD_OK || got != 8)
            return kFMODFileBad;
        uint64_t chunkSize = Le32(chunk + 4);
        uint64_t body = at + 8;
        // The loop condition ensures body is no greater than size, so the subtraction can't wrap.
        // A chunk that claims more bytes than remain makes the whole file bad.
        if (chunkSize > size - body)
            return kFMODFileBad;
        if (std::memcmp(chunk, "fmt ", 4) == 0)
        {
            unsigned char fmt[40] = {};
            if (chunkSize < 16)
                return kFMODFileBad;
            // Chunks longer than the 40-byte buffer are read only in part; the walk still moves on
            // by the full chunk size, as each round seeks to its chunk header.
            uint64_t want = std::min<uint64_t>(chunkSize, sizeof(fmt));
            if (source.Read(fmt, want, &got) != FMOD_OK || got != want)
                return kFMODFileBad;
            tag = Le16(fmt);
            channels = Le16(fmt + 2);
            rate = Le32(fmt + 4);
            blockAlign = Le16(fmt + 12);
            bits = Le16(fmt + 14);
            // The extensible form names its real format in the first two bytes of its sub-format.
            if (tag == 0xFFFE)
            {
                // The sub-format starts at byte 24 and two bytes of it are needed, hence at least
                // 26.
                if (chunkSize < 26)
                    return kFMODFileBad;
                tag = Le16(fmt + 24);
            }
            haveFormat = true;
        }
        else if (std::memcmp(chunk, "data", 4) == 0)
        {
            dataOffset = body;
            dataBytes = chunkSize;
            haveData = true;
        }
        // Chunks are padded to an even size.
        at = body + chunkSize + (chunkSize & 1);
    }
    if (!haveFormat || !haveData)
        return kFMODFileBad;
    FMOD_SOUND_FORMAT format = kFMODSoundFormatNone;
    if (tag == 1 && bits == 8)
        format = kFMODSoundFormatPCM8;
    else if (tag == 1 && bits == 16)
        format = kFMODSoundFormatPCM16;
    else if (tag == 1 && bits == 24)
        format = kFMODSoundFormatPCM24;
    else if (tag == 1 && bits == 32)
        format = kFMODSoundFormatPCM32;
    else if (tag == 3 && bits == 32)
        format = kFMODSoundFormatFloat;
    else
        return kFMODUnsupportedFormat;
    // The frame size in the header must agree with channels and sample format, as later code
    // computes it from those two: stereo PCM24 must say 6. This also keeps the division below from
    // being by zero.
    if (channels < 1 || channels > maxChannels || rate == 0 || rate > 1000000 || blockAlign == 0 ||
        blockAlign != channels * BytesPerSample(format))
        return kFMODFileBad;
    // A partial frame at the end is dropped: 1003 data bytes with 4-byte frames give 250 frames
    // and a data range of 1000 bytes.
    uint64_t frames = dataBytes / blockAlign;
    if (frames == 0 || frames * blockAlign > 0xFFFFFFFFull)
        return kFMODFileBad;
    PCMDecoder* decoder = New<PCMDecoder>(kFMODMemoryObject, source, format == kFMODSoundFormatPCM8);
    if (!decoder)
        return kFMODOutOfMemory;
    decoder->m_Type = kFMODSoundTypeWAV;
    decoder->m_Format = format;
    decoder->m_Channels = channels;
    decoder->m_Rate = static_cast<int>(rate);
    decoder->m_Frames = frames;
    decoder->m_DataOffset = dataOffset;
    decoder->m_DataBytes = frames * blockAlign;
    // ReadNative() starts from the source's current position, so it has to be put on the first
    // frame before the decoder is handed out.
    source.Seek(dataOffset);
    out = decoder;
    return FMOD_OK;
}

// Raw data has no header, so format, channels and rate must come from exinfo, and the sound starts
// at byte 0 of the source. No signedness flip is applied here: PCM8 is taken as signed already.
FMOD_RESULT OpenRaw(ByteSource& source, const FMOD_CREATESOUNDEXINFO* exinfo, int maxChannels, Decoder*& out)
{
    if (!exinfo)
        return kFMODInvalidParameter;
    int bytes = BytesPerSample(exinfo->format);
    if (bytes == 0 || exinfo->numchannels < 1 || exinfo->numchannels > maxChannels || exinfo->defaultfrequency < 1 ||
        exinfo->defaultfrequency > 1000000)
        return kFMODInvalidParameter;
    uint64_t frameBytes = static_cast<uint64_t>(exinfo->numchannels) * bytes;
    // The byte count is capped to 32 bits before it is cut to whole frames, the same limit
    // OpenWAV() sets, though a longer source is shortened here instead of refused.
    uint64_t frames = std::min<uint64_t>(source.Size(), 0xFFFFFFFFull) / frameBytes;
    if (frames == 0)
        return kFMODFileBad;
    PCMDecoder* decoder = New<PCMDecoder>(kFMODMemoryObject, source, false);
    if (!decoder)
        return kFMODOutOfMemory;
    decoder->m_Type = kFMODSoundTypeRaw;
    decoder->m_Format = exinfo->format;
    decoder->m_Channels = exinfo->numchannels;
    decoder->m_Rate = exinfo->defaultfrequency;
    decoder->m_Frames = frames;
    decoder->m_DataOffset = 0;
    decoder->m_DataBytes = frames * frameBytes;
    source.Seek(0);
    out = decoder;
    return FMOD_OK;
}

// Follows the fread convention that libvorbisfile expects: the return value counts whole items,
// not bytes. The size test guards the division.
size_t VorbisRead(void* ptr, size_t size, size_t count, void* userdata)
{
    if (size == 0)
        return 0;
    uint64_t got = 0;
    static_cast<ByteSource*>(userdata)->Read(ptr, static_cast<uint64_t>(size) * count, &got);
    return static_cast<size_t>(got / size);
}

// Follows the fseek convention: 0 for success, -1 for failure. Targets before the start are
// refused here, before the cast to unsigned, and those past the end by ByteSource::Seek().
int VorbisSeek(void* userdata, ogg_int64_t offset, int whence)
{
    ByteSource* source = static_cast<ByteSource*>(userdata);
    int64_t base = whence == SEEK_SET   ? 0
                   : whence == SEEK_CUR ? static_cast<int64_t>(source->Tell())
                                        : static_cast<int64_t>(source->Size());
    int64_t target = base + offset;
    if (target < 0)
        return -1;
    return source->Seek(static_cast<uint64_t>(target)) == FMOD_OK ? 0 : -1;
}

long VorbisTell(void* userdata)
{
    return static_cast<long>(static_cast<ByteSource*>(userdata)->Tell());
}

// Decodes through libvorbisfile, which reaches the source by the callbacks above. Open() must
// succeed before any read or seek. The library keeps the source's address, so the source must
// outlive this object.
class VorbisDecoder : public Decoder
{
public:
    explicit VorbisDecoder(ByteSource& source) : m_Source(source) {}
    ~VorbisDecoder() override
    {
        // ov_clear runs only for a file that was opened; a failed ov_open_callbacks leaves nothing
        // of ours to release.
        if (m_Open)
            ov_clear(&m_File);
    }

    FMOD_RESULT Open(int maxChannels)
    {
        m_Source.Seek(0);
        // The close callback is null, so ov_clear leaves the source open for its owner.
        ov_callbacks callbacks = {VorbisRead, VorbisSeek, nullptr, VorbisTell};
        if (ov_open_callbacks(&m_Source, &m_File, nullptr, 0, callbacks) < 0)
            return kFMODUnsupportedFormat;
        // Set before the stream's properties are checked, so that a stream refused below is still
        // cleared by the destructor.
        m_Open = true;
        vorbis_info* info = ov_info(&m_File, -1);
        if (!info || info->channels < 1 || info->channels > maxChannels || info->rate < 1 || info->rate > 1000000)
            return kFMODFileBad;
        m_Type = kFMODSoundTypeOggVorbis;
        m_Format = kFMODSoundFormatPCM16;
        m_Channels = info->channels;
        m_Rate = static_cast<int>(info->rate);
        ogg_int64_t total = ov_seekable(&m_File) ? ov_pcm_total(&m_File, -1) : OV_EINVAL;
        // UINT64_MAX marks a length that could not be determined.
        m_Frames = total >= 0 ? static_cast<uint64_t>(total) : UINT64_MAX;
        m_DataOffset = 0;
        m_DataBytes = m_Source.Size();
        return FMOD_OK;
    }

    // Fills interleaved float frames from the library's separate channel arrays. Each call may
    // return fewer frames than asked, so it loops until the request is met or the stream gives no
    // more, which shows as a smaller *got with FMOD_OK.
    FMOD_RESULT ReadFloat(float* out, unsigned frames, unsigned* got) override
    {
        *got = 0;
        while (*got < frames)
        {
            float** pcm = nullptr;
            int section = 0;
            long count = ov_read_float(&m_File, &pcm, static_cast<int>(std::min(frames - *got, 4096u)), &section);
            // A hole reports a gap in the data, not the end; decoding can go on after it.
            if (count == OV_HOLE)
                continue;
            if (count <= 0)
                break;
            // A chained file may change its channel count: only the first channels count.
            if (section != m_Section)
            {
                vorbis_info* info = ov_info(&m_File, -1);
                m_SectionChannels = info ? info->channels : 0;
                m_Section = section;
            }
            // The output keeps the channel count set by Open(). Extra channels of a section are
            // ignored and missing ones are filled with silence: a mono section in a stereo sound
            // plays on the left only.
            const int have = std::min(m_SectionChannels, m_Channels);
            float* to = out + static_cast<size_t>(*got) * m_Channels;
            // Damaged data never reaches the mix as a value that is not finite.
            auto finite = [](float v) { return std::fabs(v) <= 3.4e38f ? v : 0.0f; };
            if (have == 2 && m_Channels == 2)
            {
                const float* left = pcm[0];
                const float* right = pcm[1];
                // Four frames at a time, as finite() keeps them.
                const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
                const __m128 largest = _mm_set1_ps(3.4e38f);
                long i = 0;
                for (; i + 4 <= count; i += 4)
                {
                    __m128 l = _mm_loadu_ps(left + i);
                    __m128 r = _mm_loadu_ps(right + i);
                    // The magnitude mask strips the sign, and the comparison gives all ones or all
                    // zeros per lane. It is false for NaN as well as for infinity, so the AND
                    // turns both into 0.
                    l = _mm_and_ps(l, _mm_cmple_ps(_mm_and_ps(l, magnitude), largest));
                    r = _mm_and_ps(r, _mm_cmple_ps(_mm_and_ps(r, magnitude), largest));
                    // Interleaves the lanes: the low halves give L0 R0 L1 R1 and the high halves
                    // L2 R2 L3 R3. The unaligned forms are used because neither pointer has a
                    // promised alignment.
                    _mm_storeu_ps(to + 2 * i, _mm_unpacklo_ps(l, r));
                    _mm_storeu_ps(to + 2 * i + 4, _mm_unpackhi_ps(l, r));
                }
                // Handles the one to three frames left over: a count of 10 does 8 in the vector
                // loop and 2 here.
                for (; i < count; ++i)
                {
                    to[2 * i] = finite(left[i]);
                    to[2 * i + 1] = finite(right[i]);
                }
            }
            else
                for (long i = 0; i < count; ++i)
                    for (int c = 0; c < m_Channels; ++c)
                        to[static_cast<size_t>(i) * m_Channels + c] = c < have ? finite(pcm[c][i]) : 0.0f;
            *got += static_cast<unsigned>(count);
        }
        return FMOD_OK;
    }

    // Delivers signed 16-bit little-endian samples, matching the PCM16 format that Open() reports,
    // and rounds the request down to whole frames.
    FMOD_RESULT ReadNative(unsigned char* out, uint64_t bytes, uint64_t* got) override
    {
        *got = 0;
        uint64_t frameBytes = static_cast<uint64_t>(m_Channels) * 2;
        bytes = bytes / frameBytes * frameBytes;
        while (*got < bytes)
        {
            int section = 0;
            int have = ov_info(&m_File, -1) ? ov_info(&m_File, -1)->channels : 0;
            if (have != m_Channels)
                break; // a chained part of another layout ends the sound
            long count = ov_read(&m_File, reinterpret_cast<char*>(out + *got), static_cast<int>(std::min<uint64_t>(bytes - *got, 1u << 20)),
                                 0, 2, 1, &section);
            if (count == OV_HOLE)
                continue;
            if (count <= 0)
                break;
            *got += static_cast<uint64_t>(count);
        }
        *got = *got / frameBytes * frameBytes;
        return FMOD_OK;
    }

    FMOD_RESULT SeekFrame(uint64_t frame) override
    {
        if (frame == 0 && !ov_seekable(&m_File))
            return kFMODFileCouldNotSeek;
        return ov_pcm_seek(&m_File, static_cast<ogg_int64_t>(frame)) == 0 ? FMOD_OK : kFMODFileCouldNotSeek;
    }

private:
    ByteSource& m_Source;
    OggVorbis_File m_File = {};
    bool m_Open = false;
    int m_Section = -1;
    int m_SectionChannels = 0;
};

// On failure the half-opened decoder is deleted and out is left untouched; on success the caller
// receives the new decoder.
FMOD_RESULT OpenVorbis(ByteSource& source, int maxChannels, Decoder*& out)
{
    VorbisDecoder* decoder = New<VorbisDecoder>(kFMODMemoryObject, source);
    if (!decoder)
        return kFMODOutOfMemory;
    FMOD_RESULT opened = decoder->Open(maxChannels);
    if (opened != FMOD_OK)
    {
        Delete(decoder);
        return opened;
    }
    out = decoder;
    return FMOD_OK;
}

// The types a sound's bytes are tried as: the suggested one first.
FMOD_RESULT TryType(FMOD_SOUND_TYPE type, ByteSource& source, int maxChannels, Decoder*& out)
{
    switch (type)
    {
    case kFMODSoundTypeWAV:
        return OpenWAV(source, maxChannels, out);
    case kFMODSoundTypeOggVorbis:
        return OpenVorbis(source, maxChannels, out);
    default:
        return kFMODUnsupportedFormat;
    }
}
} // namespace

// Raw mode skips detection. Otherwise the suggested type is tried first, then the remaining ones,
// and only kFMODUnsupportedFormat moves on to the next; any other result, success or error, is
// final. Each attempt seeks the source back to 0 itself. The source must stay alive as long as the
// decoder.
FMOD_RESULT FMODKit::OpenDecoder(ByteSource& source, FMOD_MODE mode, const FMOD_CREATESOUNDEXINFO* exinfo, int maxChannels, Decoder*& out)
{
    out = nullptr;
    if (mode & kFMODModeRaw)
        return OpenRaw(source, exinfo, maxChannels, out);
    FMOD_SOUND_TYPE suggested = exinfo ? exinfo->suggestedsoundtype : kFMODSoundTypeUnknown;
    FMOD_RESULT first = kFMODUnsupportedFormat;
    if (suggested == kFMODSoundTypeWAV || suggested == kFMODSoundTypeOggVorbis)
    {
        first = TryType(suggested, source, maxChannels, out);
        if (first != kFMODUnsupportedFormat)
            return first;
    }
    for (FMOD_SOUND_TYPE type : {kFMODSoundTypeWAV, kFMODSoundTypeOggVorbis})
    {
        if (type == suggested)
            continue;
        FMOD_RESULT result = TryType(type, source, maxChannels, out);
        if (result != kFMODUnsupportedFormat)
            return result;
    }
    return kFMODUnsupportedFormat;
}
