// Reading sounds: the bytes of a sound (a memory block, the system's file
// hooks, the record's own file callbacks or a plain file) bounded by the
// record's offset and length, and the decoders of WAV, Ogg Vorbis and raw PCM
// over them. Everything read is outside input: sizes are checked in 64-bit
// arithmetic against what the bytes hold before they are used.
#pragma once

#include <cstdint>
#include <cstdio>

#include "External/FMOD/FMODKit.h"

namespace FMODKit
{
// The file calls a sound reads through: the record's own, the system's hooks,
// or none (the C library's files).
struct FileCalls
{
    FMOD_FILE_OPEN_HOOK open = nullptr;
    FMOD_FILE_CLOSE_HOOK close = nullptr;
    FMOD_FILE_READ_HOOK read = nullptr;
    FMOD_FILE_SEEK_HOOK seek = nullptr;
};

class ByteSource
{
public:
    ByteSource() = default;
    ~ByteSource() { Close(); }
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;

    // length 0: up to the end of the block or file.
    FMOD_RESULT OpenMemory(const unsigned char* data, uint64_t size, uint64_t offset, uint64_t length);
    // The name is handed to the open call untouched (it need not be text).
    FMOD_RESULT OpenFile(const char* name, const FileCalls& calls, uint64_t offset, uint64_t length);
    void Close();

    // Reads within the bounds; fewer bytes at the end (answering FMOD_OK).
    FMOD_RESULT Read(void* out, uint64_t size, uint64_t* got);
    // A position from the start of the bounds.
    FMOD_RESULT Seek(uint64_t position);
    uint64_t Size() const { return m_Length; }
    uint64_t Tell() const { return m_Position; }
    // The whole block when the sound is in memory, else null.
    const unsigned char* Memory() const { return m_Memory ? m_Memory + m_Offset : nullptr; }

private:
    FMOD_RESULT SeekUnder(uint64_t absolute);

    const unsigned char* m_Memory = nullptr;
    FileCalls m_Calls;
    void* m_Handle = nullptr;
    void* m_HandleData = nullptr;
    std::FILE* m_File = nullptr;
    uint64_t m_Offset = 0;
    uint64_t m_Length = 0;
    uint64_t m_Position = 0;
    // Where the file under the bounds stands (so a read needs no seek).
    uint64_t m_UnderPosition = UINT64_MAX;
};

// Converts count samples of a sample format to floats (the mixer's scale).
void ToFloat(FMOD_SOUND_FORMAT format, const unsigned char* in, float* out, size_t count);
int BytesPerSample(FMOD_SOUND_FORMAT format);

class Decoder
{
public:
    virtual ~Decoder() = default;
    // Up to frames frames of interleaved floats; fewer (0) at the end.
    virtual FMOD_RESULT ReadFloat(float* out, unsigned frames, unsigned* got) = 0;
    // Up to bytes bytes of the sound in its own sample format (whole frames).
    virtual FMOD_RESULT ReadNative(unsigned char* out, uint64_t bytes, uint64_t* got) = 0;
    virtual FMOD_RESULT SeekFrame(uint64_t frame) = 0;

    FMOD_SOUND_TYPE m_Type = kFMODSoundTypeUnknown;
    // The format ReadNative gives: PCM16 for Ogg Vorbis.
    FMOD_SOUND_FORMAT m_Format = kFMODSoundFormatNone;
    int m_Channels = 0;
    int m_Rate = 0;
    // UINT64_MAX when the length is not known (a file that cannot seek).
    uint64_t m_Frames = 0;
    // Where the encoded bytes lie in the source (Ogg Vorbis: the whole source).
    uint64_t m_DataOffset = 0;
    uint64_t m_DataBytes = 0;
};

// Opens a decoder over the source: the suggested type first, then WAV and
// Ogg Vorbis; raw PCM of the record's format with kFMODModeRaw. Answers
// kFMODUnsupportedFormat for data of no type it reads, kFMODFileBad for a
// header that does not hold together. The decoder reads from source, which
// must outlive it.
FMOD_RESULT OpenDecoder(ByteSource& source, FMOD_MODE mode, const FMOD_CREATESOUNDEXINFO* exinfo, int maxChannels, Decoder*& out);
} // namespace FMODKit
