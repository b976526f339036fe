// A 60-second stereo Ogg Vorbis file streamed through the audio kit (the
// stream thread decodes, the mixer plays it at its own rate into the WAV
// output without a file) against libvorbisfile's ov_read_float in a plain
// loop over the same file.
#include <benchmark/benchmark.h>

#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "External/FMOD/FMODKit.h"
#include "Tools/MediaWriter/MediaWriter.h"

namespace
{
// Decodes one generated Vorbis file from start to end by two routes and compares the time.
// VorbisFile makes the file on first use and hands both benchmarks the same path. The kit route
// opens a stream, plays it and calls update until the channel stops, while the library route just
// reads until no samples are left. Opening the file is inside the timed loop on both sides, and
// both count 2,880,000 frames per iteration.
constexpr int kRate = 48000;
constexpr int kSeconds = 60;
constexpr int kBlockFrames = 1024;

// The file, written once per run: a sweep on the left, noise on the right.
const std::string& VorbisFile()
{
    // A function-local static runs its initialiser once, so whichever benchmark comes first pays
    // for the writing, ahead of its timed loop.
    static const std::string path = []
    {
        // An unset and an empty TMPDIR both fall back to /tmp.
        const char* folder = std::getenv("TMPDIR");
        std::string file = std::string(folder && *folder ? folder : "/tmp") + "/orvik_bench_stream_vorbis_60s.ogg";
        const int frames = kRate * kSeconds;
        std::vector<float> left = MediaWriter::Sweep(frames, 1, kRate, 50.0, 12000.0, 0.5f);
        std::vector<float> right = MediaWriter::Noise(frames, 1, 17, 0.25f);
        std::vector<float> stereo(static_cast<size_t>(frames) * 2);
        for (int i = 0; i < frames; ++i)
        {
            // Interleaves the channels: frame i goes to 2i on the left and 2i + 1 on the right.
            stereo[2 * static_cast<size_t>(i)] = left[static_cast<size_t>(i)];
            stereo[2 * static_cast<size_t>(i) + 1] = right[static_cast<size_t>(i)];
        }
        std::vector<unsigned char> bytes = MediaWriter::WriteOggVorbis(stereo, 2, kRate, 0.4f);
        // If the file cannot be created the path is still returned, and a missing file then shows
        // up as an open error in the benchmarks.
        if (FILE* out = std::fopen(file.c_str(), "wb"))
        {
            std::fwrite(bytes.data(), 1, bytes.size(), out);
            std::fclose(out);
        }
        return file;
    }();
    return path;
}

void KitStreamVorbis60s(benchmark::State& state)
{
    const std::string& path = VorbisFile();
    FMOD::System* system = nullptr;
    {
        // About a second of blocks per update.
        setenv("ORVIK_AUDIO_OUTPUT", "wav:", 1);
        // 48,000 / 1,024 rounds down to 46 blocks, or 47,104 frames, so a full play takes about 62
        // updates.
        setenv("ORVIK_AUDIO_NRT_BLOCKS", std::to_string(kRate / kBlockFrames).c_str(), 1);
        FMOD_RESULT created = FMOD::CreateSystem(&system);
        unsetenv("ORVIK_AUDIO_OUTPUT");
        unsetenv("ORVIK_AUDIO_NRT_BLOCKS");
        if (created != FMOD_OK)
        {
            state.SkipWithError("the kit's system was not made");
            return;
        }
    }
    system->setSoftwareFormat(kRate, kFMODSoundFormatFloat, 0, 8, kFMODResamplerLinear);
    system->setDSPBufferSize(kBlockFrames, 4);
    if (system->init(16, 0, nullptr) != FMOD_OK)
    {
        state.SkipWithError("the kit did not start");
        system->release();
        return;
    }
    for (auto _ : state)
    {
        FMOD::Sound* sound = nullptr;
        if (system->createSound(path.c_str(), kFMODModeStream, nullptr, &sound) != FMOD_OK)
        {
            state.SkipWithError("the stream did not open");
            break;
        }
        FMOD::Channel* channel = nullptr;
        system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel);
        bool playing = true;
        // A failed isPlaying also ends the loop, since the handle of a finished channel may no
        // longer be valid.
        while (playing)
        {
            system->update();
            if (channel->isPlaying(&playing) != FMOD_OK)
                playing = false;
        }
        // Each pass opens its own stream, so this one is released before the next begins.
        sound->release();
    }
    state.SetItemsProcessed(state.iterations() * kRate * kSeconds);
    system->release();
}

void VorbisfileRead60s(benchmark::State& state)
{
    const std::string& path = VorbisFile();
    for (auto _ : state)
    {
        OggVorbis_File file;
        if (ov_fopen(path.c_str(), &file) != 0)
        {
            state.SkipWithError("libvorbisfile did not open the file");
            break;
        }
        float** pcm = nullptr;
        int section = 0;
        float sum = 0.0f;
        long got;
        // The result is the number of frames read, at most 4,096. Zero means the end and a
        // negative value an error, and either one stops the loop. The samples stay in the
        // library's own buffers, one array per channel, and reading pcm[1] depends on the file
        // being stereo.
        while ((got = ov_read_float(&file, &pcm, 4096, &section)) > 0)
            sum += pcm[0][0] + pcm[1][got - 1];
        // Keeps the sum, and with it the sample reads, from being optimised away.
        benchmark::DoNotOptimize(sum);
        // Also closes the file that ov_fopen opened.
        ov_clear(&file);
    }
    state.SetItemsProcessed(state.iterations() * kRate * kSeconds);
}
} // namespace

// Wall time matters here because the decoding runs on the kit's stream thread, which the benchmark
// thread's CPU time would miss.
BENCHMARK(KitStreamVorbis60s)->Name("fmodkit/stream_vorbis_60s/engine")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(VorbisfileRead60s)->Name("fmodkit/stream_vorbis_60s/vorbisfile")->Unit(benchmark::kMillisecond)->UseRealTime();
