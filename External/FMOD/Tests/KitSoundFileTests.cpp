// Sounds read from data: WAV, Ogg Vorbis (sample, compressed, stream), raw
// bytes, data of formats the kit does not read, and bounds of the record.
#include <vorbis/vorbisfile.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "External/FMOD/FMODKitTestHooks.h"
#include "External/FMOD/Tests/KitTestSupport.h"
#include "Testing/TestSupport.h"
#include "Tools/MediaWriter/MediaWriter.h"

namespace
{
// A record with only its size and the data's length set. A length of 0 serves for files whose open
// callback reports the size itself.
FMOD_CREATESOUNDEXINFO Record(size_t length)
{
    FMOD_CREATESOUNDEXINFO exinfo = {};
    exinfo.cbsize = sizeof(exinfo);
    exinfo.length = static_cast<unsigned>(length);
    return exinfo;
}

// In this mode the name argument is the address of the bytes, which carries no size, so the
// record's length must give it.
FMOD_RESULT FromMemory(FMOD::System* system, const std::vector<unsigned char>& bytes, FMOD_MODE mode, FMOD::Sound** sound)
{
    FMOD_CREATESOUNDEXINFO exinfo = Record(bytes.size());
    return system->createSound(reinterpret_cast<const char*>(bytes.data()), kFMODModeFromMemory | mode, &exinfo, sound);
}

// The sample data of a sound, whole, through lock.
std::vector<unsigned char> Bytes(FMOD::Sound* sound)
{
    unsigned length = 0;
    EXPECT_EQ(sound->getLength(&length, kFMODTimeUnitRawBytes), FMOD_OK);
    void* first = nullptr;
    void* second = nullptr;
    unsigned len1 = 0, len2 = 0;
    EXPECT_EQ(sound->lock(0, length, &first, &second, &len1, &len2), FMOD_OK);
    // The lock starts at 0 and spans the whole sound, so the first piece is all of it.
    std::vector<unsigned char> out(static_cast<unsigned char*>(first), static_cast<unsigned char*>(first) + len1);
    sound->unlock(first, second, len1, len2);
    return out;
}

// Turns sample i into a float by dividing by half the format's range, which gives -1 up to just
// below 1 for integers. The index counts single samples over all channels, not frames: in stereo,
// i = 5 is the right channel of frame 2.
float SampleAt(const std::vector<unsigned char>& bytes, FMOD_SOUND_FORMAT format, size_t i)
{
    switch (format)
    {
    case kFMODSoundFormatPCM8:
        // 8-bit data is signed here, although WAV stores it unsigned. The byte 0x80 reads as -128
        // and gives -1.
        return static_cast<float>(static_cast<signed char>(bytes[i])) / 128.0f;
    case kFMODSoundFormatPCM16:
    {
        int16_t v;
        // Copied rather than read through a cast pointer, as a byte vector promises no int16_t at
        // this place.
        std::memcpy(&v, &bytes[2 * i], 2);
        return v / 32768.0f;
    }
    case kFMODSoundFormatPCM24:
    {
        // Puts the three bytes in the upper part of the integer, then shifts down so that the sign
        // fills the top: FF FF FF becomes 0xFFFFFF00 and then -1. The top byte is widened as
        // unsigned first, because shifting it as an int could run into the sign bit.
        int32_t v =
            static_cast<int32_t>((bytes[3 * i] << 8) | (bytes[3 * i + 1] << 16) | (static_cast<uint32_t>(bytes[3 * i + 2]) << 24)) >> 8;
        return v / 8388608.0f;
    }
    case kFMODSoundFormatPCM32:
    {
        int32_t v;
        std::memcpy(&v, &bytes[4 * i], 4);
        // The division is exact in double, so the cast to float is the only rounding.
        return static_cast<float>(static_cast<double>(v) / 2147483648.0);
    }
    // Any format not named above is read as 32-bit float.
    default:
    {
        float v;
        std::memcpy(&v, &bytes[4 * i], 4);
        return v;
    }
    }
}

// libvorbisfile over a block of memory, as the tests' own reference.
struct MemoryReader
{
    // Not owned: the vector must outlive the reader and the OggVorbis_File that uses it.
    const std::vector<unsigned char>* bytes;
    // Stays between 0 and the size of the data, because reads are cut at the end and seeks beyond
    // it are refused. The subtraction in ReadMemory relies on this, as it would wrap otherwise.
    size_t at = 0;
};

// Follows fread: it returns whole items, not bytes, and 0 at the end of the data. The size divides
// the result and so must not be 0; libvorbisfile asks for items of one byte.
size_t ReadMemory(void* out, size_t size, size_t count, void* self)
{
    MemoryReader* reader = static_cast<MemoryReader*>(self);
    size_t want = std::min(size * count, reader->bytes->size() - reader->at);
    std::memcpy(out, reader->bytes->data() + reader->at, want);
    reader->at += want;
    return want / size;
}

// Follows fseek: 0 for success, and -1 with the position unchanged for a target outside the data.
// The end itself is a valid target, and libvorbisfile needs it: it seeks there and asks for the
// position to learn the length.
int SeekMemory(void* self, ogg_int64_t offset, int whence)
{
    MemoryReader* reader = static_cast<MemoryReader*>(self);
    int64_t base = whence == SEEK_SET   ? 0
                   : whence == SEEK_CUR ? static_cast<int64_t>(reader->at)
                                        : static_cast<int64_t>(reader->bytes->size());
    if (base + offset < 0 || base + offset > static_cast<int64_t>(reader->bytes->size()))
        return -1;
    reader->at = static_cast<size_t>(base + offset);
    return 0;
}

long TellMemory(void* self)
{
    return static_cast<long>(static_cast<MemoryReader*>(self)->at);
}

// What libvorbisfile itself decodes: 16-bit samples (ov_read) or floats (ov_read_float).
std::vector<int16_t> VorbisPCM16(const std::vector<unsigned char>& bytes)
{
    MemoryReader reader{&bytes};
    OggVorbis_File file;
    std::vector<int16_t> out;
    // The close callback is null, as the reader has nothing to close. If the open fails the result
    // is empty, and libvorbisfile has already cleared the file, so ov_clear is not called.
    if (ov_open_callbacks(&reader, &file, nullptr, 0, {ReadMemory, SeekMemory, nullptr, TellMemory}) < 0)
        return out;
    char buffer[8192];
    int section = 0;
    long got;
    // The arguments ask for little-endian, two-byte, signed samples. A call may return fewer bytes
    // than the buffer holds, so the loop runs until 0, the end, or a negative error.
    while ((got = ov_read(&file, buffer, sizeof(buffer), 0, 2, 1, &section)) > 0)
    {
        size_t old = out.size();
        // The count returned is in bytes, so half as many samples are added.
        out.resize(old + static_cast<size_t>(got) / 2);
        std::memcpy(out.data() + old, buffer, static_cast<size_t>(got));
    }
    ov_clear(&file);
    return out;
}

std::vector<float> VorbisFloat(const std::vector<unsigned char>& bytes, int channels)
{
    MemoryReader reader{&bytes};
    OggVorbis_File file;
    std::vector<float> out;
    if (ov_open_callbacks(&reader, &file, nullptr, 0, {ReadMemory, SeekMemory, nullptr, TellMemory}) < 0)
        return out;
    // Set by each ov_read_float to the library's own buffers, one array per channel, which hold
    // only until the next call. The loops below interleave them at once: a stereo frame goes out
    // as pcm[0][i], then pcm[1][i].
    float** pcm = nullptr;
    int section = 0;
    long got;
    while ((got = ov_read_float(&file, &pcm, 4096, &section)) > 0)
        for (long i = 0; i < got; ++i)
            for (int c = 0; c < channels; ++c)
                out.push_back(pcm[c][i]);
    ov_clear(&file);
    return out;
}

// The tone moves from 200 to 4000 Hz, so output that is shifted or has a repeated piece does not
// match as it might with a steady tone.
std::vector<unsigned char> StereoVorbis(int frames)
{
    return MediaWriter::WriteOggVorbis(MediaWriter::Sweep(frames, 2, 48000, 200.0, 4000.0, 0.6f), 2, 48000);
}
} // namespace

TEST(FMODKitSoundFiles, WAVOfEverySampleFormatAndLayoutDecodesToTheWrittenSamples)
{
    WavSystem kit("wav_formats");
    kit.Init();
    struct Case
    {
        MediaWriter::WAVSample sample;
        FMOD_SOUND_FORMAT format;
        int bits;
    };
    const Case cases[] = {{MediaWriter::WAVSample::PCM8, kFMODSoundFormatPCM8, 8},
                          {MediaWriter::WAVSample::PCM16, kFMODSoundFormatPCM16, 16},
                          {MediaWriter::WAVSample::PCM24, kFMODSoundFormatPCM24, 24},
                          {MediaWriter::WAVSample::PCM32, kFMODSoundFormatPCM32, 32},
                          {MediaWriter::WAVSample::Float, kFMODSoundFormatFloat, 32}};
    for (const Case& c : cases)
        for (int channels : {1, 2, 8})
        {
            SCOPED_TRACE(testing::Message() << c.bits << " bits, " << channels << " channels");
            // 301 frames is an odd number: mono files of 8 and 24 bits get a data chunk of odd
            // length, which RIFF follows with a pad byte.
            std::vector<float> written = MediaWriter::Noise(301, channels, 7u + channels, 0.9f);
            MediaWriter::WAVOptions options;
            options.sample = c.sample;
            // Two-channel files carry the extra chunks and the others do not, so each sample
            // format is read in both layouts.
            options.extraChunks = channels == 2;
            std::vector<unsigned char> file = MediaWriter::WriteWAV(written, channels, 22050, options);
            FMOD::Sound* sound = nullptr;
            ASSERT_EQ(FromMemory(kit.Get(), file, kFMODModeDecodedSample, &sound), FMOD_OK);
            FMOD_SOUND_TYPE type = kFMODSoundTypeUnknown;
            // Starts at a value no case expects, so a getFormat that wrote nothing would fail.
            FMOD_SOUND_FORMAT format = kFMODSoundFormatNone;
            int gotChannels = 0, bits = 0;
            sound->getFormat(&type, &format, &gotChannels, &bits);
            EXPECT_EQ(type, kFMODSoundTypeWAV);
            EXPECT_EQ(format, c.format);
            EXPECT_EQ(gotChannels, channels);
            EXPECT_EQ(bits, c.bits);
            float rate = 0.0f;
            sound->getDefaults(&rate, nullptr, nullptr, nullptr);
            EXPECT_EQ(rate, 22050.0f);
            unsigned frames = 0;
            sound->getLength(&frames, FMOD_TIMEUNIT_PCM);
            EXPECT_EQ(frames, 301u);
            std::vector<unsigned char> bytes = Bytes(sound);
            size_t mismatches = 0;
            // The comparison is exact. QuantizedSample gives what the written sample becomes in
            // this format, so the kit may not add any rounding of its own. Counting the mismatches
            // keeps a failure to one message instead of hundreds.
            for (size_t i = 0; i < written.size(); ++i)
                if (SampleAt(bytes, format, i) != MediaWriter::QuantizedSample(written[i], c.sample))
                    ++mismatches;
            EXPECT_EQ(mismatches, 0u);
            sound->release();
        }
}

TEST(FMODKitSoundFiles, DamagedOrForeignDataIsRefused)
{
    WavSystem kit("wav_damaged");
    kit.Init();
    std::vector<unsigned char> good = MediaWriter::WriteWAV(MediaWriter::Sine(100, 2, 8000, 440.0, 0.5f), 2, 8000);
    // Offsets in the plain layout: "fmt " body at 20, "data" size at 40.
    auto patched = [&](size_t at, std::vector<unsigned char> bytes)
    {
        std::vector<unsigned char> out = good;
        std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
        return out;
    };
    struct Case
    {
        const char* what;
        std::vector<unsigned char> bytes;
        FMOD_RESULT expected;
    };
    // The mark that identifies a MOD sits at offset 1080, so 1084 bytes are just enough to hold
    // it. The S3M mark below sits at 44.
    std::vector<unsigned char> mod(1084, 0);
    std::memcpy(mod.data() + 1080, "M.K.", 4);
    std::vector<unsigned char> s3m(64, 0);
    std::memcpy(s3m.data() + 44, "SCRM", 4);
    // 60 bytes keep the 44 of the header and only 16 of the data, while the header still promises
    // 400.
    std::vector<unsigned char> truncated(good.begin(), good.begin() + 60);
    // Two refusals are kept apart: a broken WAV is bad data, while a format the kit recognises but
    // does not read is unsupported. Patched values are little-endian, so the data size 00 10 00 00
    // is 4096, against 400 bytes present. A chunk size of 0xFFFFFFFF would wrap if added to an
    // offset in 32 bits.
    const Case cases[] = {
        {"no channels", patched(22, {0, 0}), kFMODFileBad},
        {"nine channels", patched(22, {9, 0}), kFMODFileBad},
        {"rate 0", patched(24, {0, 0, 0, 0}), kFMODFileBad},
        {"block align 0", patched(32, {0, 0}), kFMODFileBad},
        {"data past the end", patched(40, {0x00, 0x10, 0, 0}), kFMODFileBad},
        {"chunk size past 4 GB", patched(16, {0xFF, 0xFF, 0xFF, 0xFF}), kFMODFileBad},
        {"truncated", truncated, kFMODFileBad},
        {"MP3", {0xFF, 0xFB, 0x90, 0x64, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, kFMODUnsupportedFormat},
        {"MP3 with tags", {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 10, 0xFF, 0xFB, 0x90, 0x64, 0, 0}, kFMODUnsupportedFormat},
        {"XM", std::vector<unsigned char>(std::begin("Extended Module: song"), std::end("Extended Module: song")), kFMODUnsupportedFormat},
        {"IT", {'I', 'M', 'P', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, kFMODUnsupportedFormat},
        {"MOD", mod, kFMODUnsupportedFormat},
        {"S3M", s3m, kFMODUnsupportedFormat},
        {"sound bank", {'O', 'B', 'N', 'K', 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, kFMODUnsupportedFormat},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FMOD::Sound* sound = nullptr;
        EXPECT_EQ(FromMemory(kit.Get(), c.bytes, 0, &sound), c.expected);
        // A refused open must not leave a sound behind in the caller's pointer.
        EXPECT_EQ(sound, nullptr);
        // The other two ways to open must refuse the same data as well, though their exact result
        // is left open.
        for (FMOD_MODE mode : {kFMODModeCompressedSample, kFMODModeStream})
            EXPECT_NE(FromMemory(kit.Get(), c.bytes, mode, &sound), FMOD_OK);
    }
    // The record's offset past the block.
    FMOD_CREATESOUNDEXINFO exinfo = Record(good.size());
    // One past the end is the smallest offset outside the block. The length left, size minus
    // offset, would wrap to a huge number in unsigned arithmetic.
    exinfo.fileoffset = static_cast<unsigned>(good.size()) + 1;
    FMOD::Sound* sound = nullptr;
    EXPECT_EQ(kit->createSound(reinterpret_cast<const char*>(good.data()), kFMODModeFromMemory, &exinfo, &sound), kFMODFileBad);
}

TEST(FMODKitSoundFiles, OggVorbisDecodesAsLibvorbisfileDoesAsSampleCompressedAndStream)
{
    // Half a second, 24000 stereo frames, so the float reference should hold 48000 values.
    std::vector<unsigned char> file = StereoVorbis(48000 / 2);
    ASSERT_FALSE(file.empty());
    std::vector<int16_t> pcm16 = VorbisPCM16(file);
    std::vector<float> floats = VorbisFloat(file, 2);
    // Guards the comparisons below: if the reference decoder failed, its result would be empty and
    // loops over it would find no mismatch.
    ASSERT_GT(floats.size(), 40000u);

    {
        WavSystem kit("vorbis_sample");
        kit.Init();
        FMOD::Sound* sample = nullptr;
        ASSERT_EQ(FromMemory(kit.Get(), file, kFMODModeDecodedSample, &sample), FMOD_OK);
        FMOD_SOUND_TYPE type = kFMODSoundTypeUnknown;
        FMOD_SOUND_FORMAT format = kFMODSoundFormatNone;
        sample->getFormat(&type, &format, nullptr, nullptr);
        EXPECT_EQ(type, kFMODSoundTypeOggVorbis);
        EXPECT_EQ(format, kFMODSoundFormatPCM16);
        std::vector<unsigned char> bytes = Bytes(sample);
        ASSERT_EQ(bytes.size(), pcm16.size() * 2);
        // A decoded sample is held as 16-bit data and so is compared with ov_read. The compressed
        // and streamed forms below are compared with the float decoder.
        EXPECT_EQ(std::memcmp(bytes.data(), pcm16.data(), bytes.size()), 0);
    }

    // Compressed and streamed: rendered at the sound's own rate, the output is
    // what libvorbisfile decodes, sample for sample.
    for (FMOD_MODE mode : {kFMODModeCompressedSample, kFMODModeStream})
    {
        SCOPED_TRACE(mode == kFMODModeStream ? "stream" : "compressed");
        // Each mode gets a system of its own, so this sound starts at frame 0 of its output and
        // nothing else is in the mix.
        WavSystem kit(mode == kFMODModeStream ? "vorbis_stream" : "vorbis_compressed");
        kit.Init();
        FMOD::Sound* sound = nullptr;
        ASSERT_EQ(FromMemory(kit.Get(), file, mode, &sound), FMOD_OK);
        FMOD_SOUND_FORMAT format = kFMODSoundFormatNone;
        sound->getFormat(nullptr, &format, nullptr, nullptr);
        if (mode == kFMODModeCompressedSample)
        {
            EXPECT_EQ(format, kFMODSoundFormatCompressed);
        }
        unsigned frames = 0;
        sound->getLength(&frames, FMOD_TIMEUNIT_PCM);
        EXPECT_EQ(frames, floats.size() / 2);
        FMOD::Channel* channel = Play(kit.Get(), sound);
        // 24000 / 1024 is 23, so 26 updates render 26624 frames. That is past the end of the
        // sound, so the channel has stopped and silence follows that can be checked.
        kit.Update(static_cast<int>(frames / 1024) + 3);
        bool playing = true;
        channel->isPlaying(&playing);
        EXPECT_FALSE(playing);
        AudioAnalysis::Wave wave = kit.Finish();
        // The loop below reads wave.samples up to the reference's size, so a shorter output has to
        // stop the test here.
        ASSERT_GE(wave.samples.size(), floats.size());
        size_t mismatches = 0;
        // Both sides are interleaved stereo at 48000 Hz, so no resampling comes between them and
        // the values must be equal, not just close.
        for (size_t i = 0; i < floats.size(); ++i)
            if (wave.samples[i] != floats[i])
                ++mismatches;
        EXPECT_EQ(mismatches, 0u);
        // Everything after the sound must be exact silence. The check starts at frame 24001, which
        // leaves one frame free after the end.
        EXPECT_EQ(AudioAnalysis::Peak(wave, 0, floats.size() / 2 + 1, wave.Frames()), 0.0f);
        sound->release();
    }
}

TEST(FMODKitSoundFiles, AStreamThatLoopsStartsAgainAndAReplayedStreamStartsFromItsBeginning)
{
    // The clicks at 0 and 1000 of 3000 frames mark both where a pass begins and how it runs on.
    std::vector<float> clicks = MediaWriter::Clicks(3000, 1, {0, 1000});
    std::vector<unsigned char> file = MediaWriter::WriteWAV(clicks, 1, 48000, {MediaWriter::WAVSample::Float, false});
    WavSystem kit("stream_loop");
    kit.Init();
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(FromMemory(kit.Get(), file, kFMODModeStream | FMOD_LOOP_NORMAL, &sound), FMOD_OK);
    Play(kit.Get(), sound);
    kit.Update(4); // 4096 frames: clicks at 0, 1000, 3000 and 4000
    // After 4096 frames the stream stands at frame 1096 of its second pass. Had it gone on from
    // there, the next click would come at output frame 6000, outside this block; from the
    // beginning, clicks fall at 4096 and 5096.
    FMOD::Channel* again = Play(kit.Get(), sound);
    kit.Update(1); // plays from its first frame again, at 4096
    unsigned position = 0;
    again->getPosition(&position, FMOD_TIMEUNIT_PCM);
    // One update has passed since the second play, so the position counts from that play and not
    // from the first.
    EXPECT_EQ(position, 1024u);
    AudioAnalysis::Wave wave = kit.Finish();
    std::vector<size_t> ones;
    // Collects the output frames that hold a click, so one comparison checks the loop, the replay
    // and that no other clicks occur.
    for (size_t i = 0; i < wave.Frames(); ++i)
        if (wave.At(i, 0) > 0.5f)
            ones.push_back(i);
    EXPECT_EQ(ones, (std::vector<size_t>{0, 1000, 3000, 4000, 4096, 5096}));
}

namespace
{
// A file kept in memory, reached through the system's file hooks, that
// counts what is read and on which threads.
struct HookedFile
{
    std::vector<unsigned char> bytes;
    std::atomic<uint64_t> reads{0};
    // The bounds start inverted, at the largest value and at 0, so the first read sets both.
    std::atomic<uint64_t> lowest{UINT64_MAX};
    std::atomic<uint64_t> highest{0};
    // Guards the set of threads only. The counters are atomic and need no lock.
    std::mutex lock;
    std::set<std::thread::id> threads;
};
// The hooks reach the test's file through this pointer. It must be set before anything is opened,
// and stay set while handles are read or sought.
HookedFile* s_Hooked = nullptr;

// Each open gets its own position, so two opens of the same file do not disturb each other. The
// user callbacks further down use this type too.
struct HookedHandle
{
    size_t at = 0;
};

// Knows a single name and reports all others as not found. The handle it allocates belongs to the
// kit until HookClose deletes it.
FMOD_RESULT HookOpen(const char* name, int, unsigned int* filesize, void** handle, void**)
{
    if (std::strcmp(name, "hooked.snd") != 0)
        return kFMODFileNotFound;
    *filesize = static_cast<unsigned>(s_Hooked->bytes.size());
    *handle = new HookedHandle();
    return FMOD_OK;
}
FMOD_RESULT HookClose(void* handle, void*)
{
    delete static_cast<HookedHandle*>(handle);
    return FMOD_OK;
}
// Gives as many bytes as are left and notes which bytes were touched and by which thread. A short
// read still delivers its bytes and count, together with the end-of-file result: 100 asked with 40
// left gives 40.
FMOD_RESULT HookRead(void* handle, void* buffer, unsigned int size, unsigned int* read, void*)
{
    HookedHandle* h = static_cast<HookedHandle*>(handle);
    // Does not wrap, because HookSeek refuses positions past the end and reads stop there.
    size_t count = std::min<size_t>(size, s_Hooked->bytes.size() - h->at);
    std::memcpy(buffer, s_Hooked->bytes.data() + h->at, count);
    // A read that delivers nothing touches no byte, so it must not move the bounds.
    if (count > 0)
    {
        uint64_t low = s_Hooked->lowest.load();
        // A failed exchange reloads low with the value now stored. The loop therefore ends either
        // when this position is in, or when another thread has stored one at least as low.
        while (h->at < low && !s_Hooked->lowest.compare_exchange_weak(low, h->at))
        {
        }
        uint64_t high = s_Hooked->highest.load();
        // The upper bound is one past the last byte read: 100 bytes read at 777 give 877.
        while (h->at + count > high && !s_Hooked->highest.compare_exchange_weak(high, h->at + count))
        {
        }
    }
    // Moves on only after the bounds are noted, as they are worked out from where the read began.
    h->at += count;
    *read = static_cast<unsigned>(count);
    ++s_Hooked->reads;
    std::lock_guard<std::mutex> guard(s_Hooked->lock);
    s_Hooked->threads.insert(std::this_thread::get_id());
    return count < size ? kFMODFileEndOfFile : FMOD_OK;
}
// A seek to the end itself is accepted, and a read from there returns 0 bytes with end of file.
FMOD_RESULT HookSeek(void* handle, unsigned int position, void*)
{
    if (position > s_Hooked->bytes.size())
        return kFMODFileCouldNotSeek;
    static_cast<HookedHandle*>(handle)->at = position;
    return FMOD_OK;
}
} // namespace

TEST(FMODKitSoundFiles, AStreamReadsThroughTheFileHooksOnTheStreamThreadAndOnlyItsResourceBytes)
{
    HookedFile hooked;
    s_Hooked = &hooked;
    // The sound lies inside a bigger file, between other bytes.
    std::vector<unsigned char> wav = MediaWriter::WriteWAV(MediaWriter::Sine(9000, 1, 48000, 300.0, 0.5f), 1, 48000);
    // The filler on both sides would be heard, or would fail the parse, if the kit read it as part
    // of the sound. The test also checks the bounds of the reads directly.
    hooked.bytes.assign(777, 0x55);
    hooked.bytes.insert(hooked.bytes.end(), wav.begin(), wav.end());
    hooked.bytes.insert(hooked.bytes.end(), 999, 0xAA);

    WavSystem kit("stream_hooks");
    ASSERT_EQ(kit->setFileHooks(HookOpen, HookClose, HookRead, HookSeek, -1), FMOD_OK);
    kit.Init();
    FMOD_CREATESOUNDEXINFO exinfo = Record(wav.size());
    // Offset and length together limit the sound to bytes 777 up to, but not including, 777 +
    // wav.size().
    exinfo.fileoffset = 777;
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(kit->createSound("hooked.snd", kFMODModeStream, &exinfo, &sound), FMOD_OK);
    uint64_t openReads = hooked.reads.load();
    {
        std::lock_guard<std::mutex> guard(hooked.lock);
        // Forgets the threads that read while the sound was opened, which may include the test's
        // own. Only reads made from here on have to come from another thread.
        hooked.threads.clear();
    }
    Play(kit.Get(), sound);
    // 10240 frames are more than the 9000 of the sound, so the stream runs to its end and has
    // every chance to read past it.
    kit.Update(10);
    EXPECT_GT(hooked.reads.load(), openReads);
    {
        std::lock_guard<std::mutex> guard(hooked.lock);
        EXPECT_EQ(hooked.threads.count(std::this_thread::get_id()), 0u);
        EXPECT_FALSE(hooked.threads.empty());
    }
    EXPECT_GE(hooked.lowest.load(), 777u);
    EXPECT_LE(hooked.highest.load(), 777u + wav.size());
    AudioAnalysis::Wave wave = kit.Finish();
    // A sine of amplitude 0.5 has an RMS of 0.354. The tolerance allows for the 9000 frames being
    // 56.25 cycles, not a whole number.
    EXPECT_NEAR(AudioAnalysis::Rms(wave, 0, 0, 9000), 0.5f / std::sqrt(2.0f), 0.01f);
    EXPECT_EQ(AudioAnalysis::Peak(wave, 0, 9001, wave.Frames()), 0.0f);
    sound->release();

    // Without the record's bounds the bytes around it are no WAV.
    EXPECT_NE(kit->createSound("hooked.snd", kFMODModeDecodedSample, nullptr, &sound), FMOD_OK);
    // The file is a local of this test, so the pointer must not outlive it. HookClose does not use
    // the pointer, so a handle could still be closed after this.
    s_Hooked = nullptr;
}

namespace
{
// What the user callbacks share with the test. openedName keeps the pointer itself and not a copy
// of the text, so the test can compare addresses.
struct UserFile
{
    std::vector<unsigned char> bytes;
    std::atomic<const char*> openedName{nullptr};
    // The open waits until the test lets it go.
    std::atomic<bool> go{false};
};
UserFile* s_User = nullptr;

// Notes the name, then holds its thread until go is set. A non-blocking open thus stays in loading
// for as long as the test needs, but a blocking open must find go already set, as its caller is
// the one waiting here. The size reported stands in for the record's length, which is 0.
FMOD_RESULT UserOpen(const char* name, int, unsigned int* filesize, void** handle, void**)
{
    s_User->openedName.store(name);
    WaitUntil([] { return s_User->go.load(); });
    *filesize = static_cast<unsigned>(s_User->bytes.size());
    *handle = new HookedHandle();
    return FMOD_OK;
}
// Reads like HookRead but from s_User, and keeps no note of bounds or threads.
FMOD_RESULT UserRead(void* handle, void* buffer, unsigned int size, unsigned int* read, void*)
{
    HookedHandle* h = static_cast<HookedHandle*>(handle);
    size_t count = std::min<size_t>(size, s_User->bytes.size() - h->at);
    std::memcpy(buffer, s_User->bytes.data() + h->at, count);
    h->at += count;
    *read = static_cast<unsigned>(count);
    return count < size ? kFMODFileEndOfFile : FMOD_OK;
}
FMOD_RESULT UserSeek(void* handle, unsigned int position, void*)
{
    if (position > s_User->bytes.size())
        return kFMODFileCouldNotSeek;
    static_cast<HookedHandle*>(handle)->at = position;
    return FMOD_OK;
}
} // namespace

TEST(FMODKitSoundFiles, ANonBlockingOpenIsLoadingThenReadyOrFailed)
{
    UserFile user;
    s_User = &user;
    user.bytes = MediaWriter::WriteOggVorbis(MediaWriter::Sine(4800, 1, 48000, 500.0, 0.5f), 1, 48000);
    WavSystem kit("nonblocking");
    kit.Init();
    // The name is whatever the caller's open callback understands: here the address of an object.
    struct Download
    {
        int id;
    } download = {42};
    // The test later compares this address with the one the open callback received, so the kit has
    // to pass on the very pointer; a copy of what it points to would not do.
    const char* name = reinterpret_cast<const char*>(&download);
    FMOD_CREATESOUNDEXINFO exinfo = Record(0);
    exinfo.useropen = UserOpen;
    exinfo.userclose = HookClose;
    exinfo.userread = UserRead;
    exinfo.userseek = UserSeek;
    FMOD::Sound* sound = nullptr;
    for (FMOD_MODE mode : {kFMODModeDecodedSample, kFMODModeStream})
    {
        SCOPED_TRACE(mode);
        // Closed again before each open. Left open from the round before, the file could be ready
        // before the test looks, and the loading state could not be checked.
        user.go.store(false);
        // Succeeds although the open callback has not finished. Whether the data is good is known
        // only from the open state.
        ASSERT_EQ(kit->createSound(name, kFMODModeNonBlocking | mode, &exinfo, &sound), FMOD_OK);
        int state = -1;
        sound->getOpenState(&state, nullptr, nullptr, nullptr);
        EXPECT_EQ(state, kFMODOpenStateLoading);
        FMOD::Channel* channel = nullptr;
        // A sound still loading can be neither played nor measured, and both calls report that at
        // once instead of waiting. They must, since go is set only further down on this same
        // thread.
        EXPECT_EQ(kit->playSound(FMOD_CHANNEL_FREE, sound, true, &channel), kFMODNotReady);
        unsigned length = 0;
        EXPECT_EQ(sound->getLength(&length, FMOD_TIMEUNIT_PCM), kFMODNotReady);
        user.go.store(true);
        EXPECT_TRUE(WaitUntil(
            [&]
            {
                sound->getOpenState(&state, nullptr, nullptr, nullptr);
                return state != kFMODOpenStateLoading;
            }));
        EXPECT_EQ(state, kFMODOpenStateReady);
        // Read after the state has left loading, by which time the callback has stored the name.
        EXPECT_EQ(user.openedName.load(), name);
        EXPECT_EQ(sound->getLength(&length, FMOD_TIMEUNIT_PCM), FMOD_OK);
        EXPECT_EQ(length, 4800u);
        EXPECT_EQ(kit->playSound(FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_OK);
        kit.Update(2);
        // Only 2048 of 4800 frames have been played, so the sound is released while its channel is
        // still busy.
        sound->release();
    }

    // Damaged data, and the test hook's failure, end in the error state.
    std::vector<unsigned char> damaged = user.bytes;
    // The three headers of a Vorbis stream do not fit in 60 bytes, so the open cannot succeed.
    damaged.resize(60);
    FMOD_CREATESOUNDEXINFO memory = Record(damaged.size());
    for (int round = 0; round < 2; ++round)
    {
        // Round 0 fails by its data. Round 1 uses the whole file and fails by the test hook, so
        // the error state is also reached with good data.
        const std::vector<unsigned char>& bytes = round == 0 ? damaged : user.bytes;
        memory.length = static_cast<unsigned>(bytes.size());
        // Set before createSound, as it applies to the next background open.
        if (round == 1)
            FMODKitTest::FailNextBackgroundOpen();
        // The call itself succeeds in both rounds; the failure shows only in the open state.
        ASSERT_EQ(
            kit->createSound(reinterpret_cast<const char*>(bytes.data()), kFMODModeFromMemory | kFMODModeNonBlocking, &memory, &sound),
            FMOD_OK);
        int state = -1;
        EXPECT_TRUE(WaitUntil(
            [&]
            {
                sound->getOpenState(&state, nullptr, nullptr, nullptr);
                return state != kFMODOpenStateLoading;
            }));
        EXPECT_EQ(state, kFMODOpenStateError);
        // A sound that failed to open is still an object that the caller has to release.
        sound->release();
    }
    s_User = nullptr;
}

TEST(FMODKitSoundFiles, RawBytesThroughUserFileCallbacksAreTheRecordsPCM)
{
    UserFile user;
    // Open from the start: createSound blocks here, and the open callback would wait on this very
    // thread.
    user.go.store(true);
    s_User = &user;
    // A download of raw 16-bit stereo: the bytes are the samples.
    user.bytes.resize(4 * 300);
    for (size_t i = 0; i < user.bytes.size(); ++i)
        user.bytes[i] = static_cast<unsigned char>(i * 7 + 1);
    WavSystem kit("raw_user_files");
    kit.Init();
    FMOD_CREATESOUNDEXINFO exinfo = Record(0);
    // Raw data has no header, so channels, rate and sample format can come only from the record.
    exinfo.numchannels = 2;
    exinfo.defaultfrequency = 22050;
    exinfo.format = kFMODSoundFormatPCM16;
    exinfo.suggestedsoundtype = kFMODSoundTypeRaw;
    exinfo.useropen = UserOpen;
    exinfo.userclose = HookClose;
    exinfo.userread = UserRead;
    exinfo.userseek = UserSeek;
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(kit->createSound("download", kFMODModeRaw | kFMODModeDecodedSample | kFMODModeIgnoreTags, &exinfo, &sound), FMOD_OK);
    FMOD_SOUND_TYPE type = kFMODSoundTypeUnknown;
    int channels = 0;
    sound->getFormat(&type, nullptr, &channels, nullptr);
    EXPECT_EQ(type, kFMODSoundTypeRaw);
    EXPECT_EQ(channels, 2);
    unsigned frames = 0;
    sound->getLength(&frames, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(frames, 300u);
    // Equal byte for byte: nothing is taken for a header and no sample is converted.
    EXPECT_EQ(Bytes(sound), user.bytes);
    sound->release();
    // The callbacks are finished with, but user.bytes is still read below, directly from memory.
    s_User = nullptr;

    // From memory, the record's offset starts the sound inside a block of the record's length.
    FMOD_CREATESOUNDEXINFO memory = exinfo;
    // The copied record keeps the channels, rate and format. Its callbacks are cleared so that the
    // pointer is taken as the data and not as a name to open.
    memory.useropen = nullptr;
    memory.userclose = nullptr;
    memory.userread = nullptr;
    memory.userseek = nullptr;
    // The length counts from the start of the block and so includes the offset: (606 - 6) / 4
    // gives 150 frames.
    memory.length = 606;
    // 6 is no multiple of the 4-byte frame, so the offset need not lie on a frame of the bigger
    // block.
    memory.fileoffset = 6;
    ASSERT_EQ(kit->createSound(reinterpret_cast<const char*>(user.bytes.data()), kFMODModeFromMemory | kFMODModeRaw, &memory, &sound),
              FMOD_OK);
    sound->getLength(&frames, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(frames, 150u);
    EXPECT_EQ(Bytes(sound), std::vector<unsigned char>(user.bytes.begin() + 6, user.bytes.begin() + 606));
    sound->release();
}

namespace
{
// What the read callback notes for the test. caller and sleepMilliseconds are plain fields, so
// they must be set before the stream is created, while no other thread reads them.
struct UserStream
{
    std::atomic<int> calls{0};
    std::atomic<unsigned> largest{0};
    std::atomic<bool> onCaller{false};
    std::thread::id caller;
    std::atomic<bool> inside{false};
    std::atomic<bool> released{false};
    std::atomic<bool> calledAfterRelease{false};
    int sleepMilliseconds = 0;
};
UserStream* s_Stream = nullptr;

// Fills the buffer with a constant and notes how it was called: the largest request, whether it
// came on the test's thread, and whether it came after the release. inside is true from entry
// until just before the return, which is how the test sees a call in progress.
FMOD_RESULT StreamRead(FMOD_SOUND*, void* data, unsigned int length)
{
    UserStream& state = *s_Stream;
    if (state.released.load())
        state.calledAfterRelease.store(true);
    state.inside.store(true);
    ++state.calls;
    unsigned largest = state.largest.load();
    // Keeps the maximum without a lock: a failed exchange reloads largest, and the loop ends once
    // the stored value is at least this length.
    while (length > largest && !state.largest.compare_exchange_weak(largest, length))
    {
    }
    if (std::this_thread::get_id() == state.caller)
        state.onCaller.store(true);
    int16_t* samples = static_cast<int16_t*>(data);
    // The length is in bytes, so half as many samples are written. 8192 / 32768 is 0.25, the level
    // the test expects in the output.
    for (unsigned i = 0; i < length / 2; ++i)
        samples[i] = 8192;
    // Makes the call last long enough for the test to release the sound in the middle of it.
    if (state.sleepMilliseconds)
        std::this_thread::sleep_for(std::chrono::milliseconds(state.sleepMilliseconds));
    state.inside.store(false);
    return FMOD_OK;
}

FMOD_CREATESOUNDEXINFO UserStreamRecord(unsigned decodeBytes)
{
    // The largest 32-bit length, so the stream does not come to an end within a test.
    FMOD_CREATESOUNDEXINFO exinfo = Record(0xFFFFFFFFu);
    exinfo.numchannels = 1;
    exinfo.defaultfrequency = 48000;
    exinfo.format = kFMODSoundFormatPCM16;
    // Taken as bytes, as the test below shows: it asks for 1000 and checks the callback's lengths
    // against that number.
    exinfo.decodebuffersize = decodeBytes;
    exinfo.pcmreadcallback = StreamRead;
    return exinfo;
}
} // namespace

TEST(FMODKitSoundFiles, AUserCreatedStreamIsReadOnTheStreamThreadInPiecesOfItsDecodeBuffer)
{
    UserStream state;
    state.caller = std::this_thread::get_id();
    s_Stream = &state;
    WavSystem kit("user_stream");
    kit.Init();
    FMOD_CREATESOUNDEXINFO exinfo = UserStreamRecord(1000);
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(kit->createSound(nullptr, kFMODModeUserCreated | kFMODModeStream | FMOD_LOOP_NORMAL, &exinfo, &sound), FMOD_OK);
    Play(kit.Get(), sound);
    kit.Update(4);
    // 4096 frames are 8192 bytes, and at 1000 bytes a call they need at least nine calls.
    EXPECT_GT(state.calls.load(), 4);
    EXPECT_LE(state.largest.load(), 1000u);
    EXPECT_FALSE(state.onCaller.load());
    sound->release();
    AudioAnalysis::Wave wave = kit.Finish();
    // The input is constant, so its RMS is the level itself. A gap where the stream had not
    // delivered in time would pull it below 0.25.
    EXPECT_NEAR(AudioAnalysis::Rms(wave, 0, 0, 4096), 0.25f, 1e-6f);
    s_Stream = nullptr;
}

TEST(FMODKitSoundFiles, ReleasingAStreamWaitsForItsCallbackAndNoneRunsAfter)
{
    UserStream state;
    state.caller = std::this_thread::get_id();
    state.sleepMilliseconds = 5;
    s_Stream = &state;
    WavSystem kit("release_stream");
    kit.Init();
    // Where in the callback the release falls depends on timing, so several rounds are run.
    for (int round = 0; round < 5; ++round)
    {
        FMOD_CREATESOUNDEXINFO exinfo = UserStreamRecord(512);
        FMOD::Sound* sound = nullptr;
        ASSERT_EQ(kit->createSound(nullptr, kFMODModeUserCreated | kFMODModeStream | FMOD_LOOP_NORMAL, &exinfo, &sound), FMOD_OK);
        Play(kit.Get(), sound);
        // Makes sure that a callback has been entered, so the release meets one in progress.
        ASSERT_TRUE(WaitUntil([&] { return state.inside.load(); }));
        sound->release();
        // Release may return only once the callback has left; the callback's data could otherwise
        // be destroyed while still in use.
        EXPECT_FALSE(state.inside.load());
        // Set only after release has returned. A callback from here on marks itself as late, and
        // the two updates give a stray one the chance to run.
        state.released.store(true);
        kit.Update(2);
        EXPECT_FALSE(state.calledAfterRelease.load());
        // Cleared before the next round, whose new stream calls back rightly.
        state.released.store(false);
    }
    s_Stream = nullptr;
}

TEST(FMODKitSoundFiles, HooksSeeStreamAndSampleMemoryAndUseReturnsToItsStartAfterRelease)
{
    std::vector<unsigned char> file = StereoVorbis(4800);
    WavSystem kit("memory_types");
    kit.Init();
    // What the kit keeps for reuse (channel objects, the stream thread, its
    // lists) is made first, by a sound played to its end and a stream released.
    Play(kit.Get(), MakeSound(kit.Get(), Level(10, 0.5f), 48000));
    FMOD::Sound* first = nullptr;
    ASSERT_EQ(FromMemory(kit.Get(), file, kFMODModeStream, &first), FMOD_OK);
    FMOD::Sound* second = nullptr;
    // Open at the same time as the first, so what the kit keeps for several streams is also made
    // before the count.
    ASSERT_EQ(FromMemory(kit.Get(), file, kFMODModeStream, &second), FMOD_OK);
    kit.Update(2);
    first->release();
    second->release();
    int before = 0, peak = 0;
    FMOD::GetMemoryUse(&before, &peak, false);
    FMOD::Sound* stream = nullptr;
    ASSERT_EQ(FromMemory(kit.Get(), file, kFMODModeStream, &stream), FMOD_OK);
    unsigned used = 0;
    ASSERT_EQ(stream->getMemoryInfo(kFMODMemoryStreamFile, 0, &used, nullptr), FMOD_OK);
    EXPECT_GT(used, 0u);
    ASSERT_EQ(stream->getMemoryInfo(kFMODMemoryStreamDecode, 0, &used, nullptr), FMOD_OK);
    EXPECT_GT(used, 0u);
    FMOD::Sound* sample = nullptr;
    ASSERT_EQ(FromMemory(kit.Get(), file, kFMODModeDecodedSample, &sample), FMOD_OK);
    ASSERT_EQ(sample->getMemoryInfo(kFMODMemorySampleData, 0, &used, nullptr), FMOD_OK);
    // 4800 frames of 2 channels at 2 bytes make 19200, so the sample data must be exactly the
    // decoded size.
    EXPECT_EQ(used, 4800u * 2 * 2);
    Play(kit.Get(), stream);
    kit.Update(3);
    // 3072 of the 4800 frames have been played, so the stream is released in mid-play and its
    // buffers must still come back.
    stream->release();
    sample->release();
    kit.Update(1);
    int after = 0;
    FMOD::GetMemoryUse(&after, &peak, false);
    // Equality without tolerance: one small block kept by either sound is enough to fail.
    EXPECT_EQ(after, before);
}

namespace
{
// Reads a WAV file as Python sees it: integer PCM through its wave module,
// float data through a chunk reader of its own. Prints the rate, channels,
// sample width and frames, then one sample a line.
const char* const kWavReader = R"(import struct, sys, wave
for path in sys.argv[1:]:
    data = open(path, 'rb').read()
    assert data[0:4] == b'RIFF' and data[8:12] == b'WAVE'
    at, fmt, samples = 12, None, ()
    while at + 8 <= len(data):
        cid, size = data[at:at + 4], struct.unpack('<I', data[at + 4:at + 8])[0]
        body = data[at + 8:at + 8 + size]
        if cid == b'fmt ':
            tag, ch, rate = struct.unpack('<HHI', body[:8])
            fmt = (tag, ch, rate, struct.unpack('<H', body[14:16])[0])
        elif cid == b'data':
            samples = struct.unpack('<%df' % (size // 4), body) if fmt and fmt[0] == 3 else ()
        at += 8 + size + (size & 1)
    if fmt[0] == 3:
        assert fmt[3] == 32
        print(fmt[2], fmt[1], 4, len(samples) // fmt[1])
        for v in samples:
            print(repr(v))
        continue
    w = wave.open(path, 'rb')
    n, ch, width = w.getnframes(), w.getnchannels(), w.getsampwidth()
    frames = w.readframes(n)
    print(w.getframerate(), ch, width, n)
    for i in range(n * ch):
        b = frames[i * width:(i + 1) * width]
        print(b[0] - 128 if width == 1 else int.from_bytes(b, 'little', signed=True))
)";

// Every file's lines, in order: its header line, then its samples.
std::vector<std::string> RunReader(const std::string& script, const std::vector<std::string>& paths)
{
    std::vector<std::string> lines;
    // Script and paths stand in single quotes for the shell, so none of them may contain one.
    std::string command = std::string(GetTestPython()) + " '" + script + "'";
    for (const std::string& path : paths)
        command += " '" + path + "'";
    // If the command cannot be started the result is empty, and the caller's check on the number
    // of lines reports it.
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return lines;
    // Room for the reader's longest line, a few numbers. fgets would return a longer one in two
    // parts and upset the caller's count.
    char line[256];
    while (std::fgets(line, sizeof(line), pipe))
        lines.emplace_back(line);
    // The exit status is not used. A script that stops early shows up as too few lines.
    pclose(pipe);
    return lines;
}
} // namespace

TEST(FMODKitFixtures, TheMediaWritersFilesReadBackThroughIndependentReaders)
{
    // Runs an empty program first, so a machine without the interpreter skips the test and does
    // not fail it.
    if (std::system((std::string(GetTestPython()) + " -c pass > /dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << "python3 is not available";
    const std::string folder = ScratchFolder("fmodkit");
    const std::string script = folder + "/read_wav.py";
    {
        FILE* out = std::fopen(script.c_str(), "w");
        ASSERT_NE(out, nullptr);
        std::fputs(kWavReader, out);
        // Closing writes out what is still buffered, so the script is whole before the interpreter
        // reads it.
        std::fclose(out);
    }
    const MediaWriter::WAVSample samples[] = {MediaWriter::WAVSample::PCM8, MediaWriter::WAVSample::PCM16, MediaWriter::WAVSample::PCM24,
                                              MediaWriter::WAVSample::PCM32, MediaWriter::WAVSample::Float};
    // In the same order as samples: the entry for s is what an integer of that format is divided
    // by. The reader has already taken 128 off 8-bit values, so they too are centred on 0.
    const double scales[] = {128.0, 32768.0, 8388608.0, 2147483648.0, 1.0};
    struct Written
    {
        // An index into samples and scales, not one of the kit's formats.
        int format;
        int channels;
        std::vector<float> samples;
    };
    std::vector<Written> written;
    std::vector<std::string> paths;
    for (int s = 0; s < 5; ++s)
        for (int channels : {1, 3})
        {
            // Past full scale, so clamping is read back too.
            written.push_back({s, channels, MediaWriter::Noise(50, channels, 3u + s, 1.2f)});
            MediaWriter::WAVOptions options;
            options.sample = samples[s];
            options.extraChunks = channels == 3;
            std::vector<unsigned char> bytes = MediaWriter::WriteWAV(written.back().samples, channels, 11025, options);
            paths.push_back(folder + "/fixture_" + std::to_string(s) + "_" + std::to_string(channels) + ".wav");
            // The unnamed stream is destroyed at the end of this statement, which closes the file
            // before the reader runs.
            std::ofstream(paths.back(), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
    std::vector<std::string> lines = RunReader(script, paths);
    size_t at = 0;
    // Walks the output of all ten files with one index. Each takes a header line and a line per
    // sample: 51 lines for one channel, 151 for three, 1010 in all.
    for (const Written& file : written)
    {
        SCOPED_TRACE(testing::Message() << "format " << file.format << ", " << file.channels << " channels");
        // Checks that all of this file's lines are there before any is indexed, and stops the test
        // if they are not.
        ASSERT_LE(at + file.samples.size() + 1, lines.size());
        int rate = 0, gotChannels = 0, width = 0, frames = 0;
        std::sscanf(lines[at].c_str(), "%d %d %d %d", &rate, &gotChannels, &width, &frames);
        EXPECT_EQ(rate, 11025);
        EXPECT_EQ(gotChannels, file.channels);
        EXPECT_EQ(frames, 50);
        size_t mismatches = 0;
        for (size_t i = 0; i < file.samples.size(); ++i)
        {
            // The integers and their scales are exact in double, so the cast to float below is the
            // only rounding, and the values can be compared for equality.
            double read = std::strtod(lines[at + 1 + i].c_str(), nullptr) / scales[file.format];
            if (static_cast<float>(read) != MediaWriter::QuantizedSample(file.samples[i], samples[file.format]))
                ++mismatches;
        }
        EXPECT_EQ(mismatches, 0u);
        at += file.samples.size() + 1;
    }
    // Nothing may be left over: extra lines would mean that the reader found more samples than
    // were written.
    EXPECT_EQ(at, lines.size());

    // Ogg Vorbis through libvorbisfile: the layout exactly, the signal within the coding's error.
    for (int channels : {1, 2})
    {
        std::vector<float> signal = MediaWriter::Sine(24000, channels, 48000, 440.0, 0.5f);
        std::vector<float> decoded = VorbisFloat(MediaWriter::WriteOggVorbis(signal, channels, 48000, 0.6f), channels);
        ASSERT_EQ(decoded.size(), signal.size());
        double error = 0.0;
        for (size_t i = 0; i < signal.size(); ++i)
            error += (decoded[i] - signal[i]) * (decoded[i] - signal[i]);
        // The RMS of the difference. The sine's own RMS is 0.354, so the coding may change it by
        // about 3 percent at most.
        EXPECT_LT(std::sqrt(error / signal.size()), 0.01) << channels;
    }
}
