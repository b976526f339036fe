// The sound layer against the kit called directly on the same sounds:
// - audio/clip_getdata_1m: GetData of 1,000,000 stereo PCM16 frames of a
//   decoded sample into floats, against a plain loop converting the same
//   locked bytes;
// - audio/play_1000_channels: 1,000 channels made with CreateChannel, given
//   volume, pitch, 3D attributes and a start delay, and started, against the
//   same through playSound and the kit's setters; each round then stops them
//   all and lets the kit's update end them (in both).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/File/File.h"
#include "Benchmarks/BenchEngine.h"
#include "Tools/MediaWriter/MediaWriter.h"

namespace
{
// Measures reading and playing sounds through the engine's sound layer and through FMOD directly,
// with both sides using a sound obtained from the same kind of handle. Each benchmark makes its
// own BenchAudio, which writes a sine WAV to a temporary folder, starts an audio manager and puts
// it in the manager context until it is destroyed. The plain versions take the FMOD sound or
// system out of that setup, so file, mode and output are the same and only the calls differ.
// Making the sound happens before the timed loop.
constexpr int kGetDataFrames = 1000000;
constexpr int kChannelCount = 1000;
// Every benchmark here uses this mode. It is a decoded sample, so its PCM can be locked directly,
// and it is 3D, so the channels take a position and a velocity; without looping, a started channel
// ends by itself.
constexpr FMOD_MODE kDecodedMode = kFMODModeSoftware | kFMODModeDecodedSample | kFMODMode3D | FMOD_LOOP_OFF;

// The audio manager on the kit's WAV output without a file, with room for the
// channels, and a resource file of one WAV in a folder of its own (the kit
// opens files under the current folder only).
class BenchAudio
{
public:
    BenchAudio(int frames, int channels)
    {
        StartEngineCoreForBenchmarks();
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // string literal.
        char folder[] = "/tmp/orvik-audio-bench.XXXXXX";
        if (mkdtemp(folder) != nullptr)
        {
            m_Folder = folder;
            File::SetCurrentDirectory(m_Folder);
        }
        const std::vector<unsigned char> wav =
            MediaWriter::WriteWAV(MediaWriter::Sine(frames, channels, 48000, 440.0, 0.5f), channels, 48000);
        const std::string path = m_Folder + "/bench.resource";
        if (std::FILE* file = std::fopen(path.c_str(), "wb"))
        {
            std::fwrite(wav.data(), 1, wav.size(), file);
            std::fclose(file);
        }
        m_Resource.m_Source = path.c_str();
        // The size covers the whole WAV file, header included, and not just the samples.
        m_Resource.m_Size = wav.size();
        // The variable stays set until AwakeFromLoad has returned and is then removed, so it
        // covers both the making and the waking of the manager.
        setenv("ORVIK_AUDIO_OUTPUT", "wav:", 1);
        m_Manager = static_cast<AudioManager*>(Object::Produce(AudioManager::kClassID, 0, kMemBaseObject, kCreateRegistered));
        // 4,000 voices for 1,000 channels per round, so a round does not run short of voices. Both
        // counts are set before the manager is woken.
        m_Manager->m_VirtualVoiceCount = 4 * kChannelCount;
        m_Manager->m_RealVoiceCount = 4 * kChannelCount;
        // The manager already in the context is remembered so that the destructor can put it back.
        m_Previous = GetManagerPtrFromContext(ManagerContext::kAudioManager);
        SetManagerPtrInContext(ManagerContext::kAudioManager, m_Manager);
        m_Manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        unsetenv("ORVIK_AUDIO_OUTPUT");
    }
    // The handle goes first, while the manager behind its sound still exists. The file is removed
    // before its folder because std::remove deletes only an empty directory.
    ~BenchAudio()
    {
        m_Handle.Release();
        DestroySingleObject(m_Manager);
        SetManagerPtrInContext(ManagerContext::kAudioManager, m_Previous);
        std::remove((m_Folder + "/bench.resource").c_str());
        std::remove(m_Folder.c_str());
    }
    // A copy would destroy the same manager and remove the same folder a second time.
    BenchAudio(const BenchAudio&) = delete;
    BenchAudio& operator=(const BenchAudio&) = delete;

    // Makes the sound on the first call and returns the kept handle afterwards. It stays null if
    // there is no sound manager or the sound could not be made, so callers test it before use; a
    // later call would try again.
    SoundHandle& Handle()
    {
        if (m_Handle.IsNull() && GetSoundManagerPtr() != nullptr)
            m_Handle = GetSoundManager().GetHandle(m_Resource, 0, kDecodedMode, 0, PPtr<SampleClip>(), false);
        return m_Handle;
    }
    FMOD::System* System() { return m_Manager->GetFMODSystem(); }

private:
    std::string m_Folder;
    StreamedResource m_Resource;
    AudioManager* m_Manager = nullptr;
    Object* m_Previous = nullptr;
    SoundHandle m_Handle;
};

void ClipGetDataEngine(benchmark::State& state)
{
    BenchAudio audio(kGetDataFrames, 2);
    SoundHandle& handle = audio.Handle();
    if (handle.IsNull())
    {
        state.SkipWithError("the sound was not made");
        return;
    }
    // Two channels per frame, so 1,000,000 frames need 2,000,000 floats.
    std::vector<float> out(size_t(kGetDataFrames) * 2);
    for (auto _ : state)
    {
        if (!handle->GetData(out.data(), kGetDataFrames, 0))
            state.SkipWithError("GetData failed");
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kGetDataFrames);
}

void ClipGetDataNaive(benchmark::State& state)
{
    BenchAudio audio(kGetDataFrames, 2);
    SoundHandle& handle = audio.Handle();
    if (handle.IsNull())
    {
        state.SkipWithError("the sound was not made");
        return;
    }
    FMOD::Sound* sound = handle.GetInstance()->m_Sound;
    // Frames times two channels times two bytes per 16-bit sample: 4,000,000 bytes.
    const unsigned int bytes = kGetDataFrames * 2 * 2;
    std::vector<float> out(size_t(kGetDataFrames) * 2);
    for (auto _ : state)
    {
        void* first = nullptr;
        void* second = nullptr;
        unsigned int length1 = 0, length2 = 0;
        // FMOD returns two ranges because a lock may wrap past the end of the sound. This one
        // starts at 0 and covers just the sound's length, so the samples are in the first range.
        if (sound->lock(0, bytes, &first, &second, &length1, &length2) != FMOD_OK)
        {
            state.SkipWithError("lock failed");
            break;
        }
        const short* in = static_cast<const short*>(first);
        // The length is in bytes and the loop counts samples: 4,000,000 / 2 = 2,000,000, the size
        // of out.
        const unsigned int count = length1 / 2;
        // Dividing by 32,768 maps -32,768 to -1.0 and 16,384 to 0.5; the largest sample, 32,767,
        // stays just below 1.0.
        for (unsigned int i = 0; i < count; ++i)
            out[i] = in[i] * (1.0f / 32768.0f);
        // Unlock needs the same pointers and lengths that lock returned.
        sound->unlock(first, second, length1, length2);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kGetDataFrames);
}

const FMOD_VECTOR kPosition = {1.0f, 2.0f, 3.0f};
const FMOD_VECTOR kVelocity = {0.5f, 0.0f, -0.5f};

// Stops the channels and lets the kit end them.
void EndAll(FMOD::System* system, std::vector<FMOD::Channel*>& channels)
{
    // The list is emptied after the stops because a stopped channel's pointer must not be used
    // again.
    for (FMOD::Channel* channel : channels)
        channel->stop();
    channels.clear();
    system->update();
}

void PlayChannelsEngine(benchmark::State& state)
{
    BenchAudio audio(4800, 1);
    SoundHandle& handle = audio.Handle();
    if (handle.IsNull())
    {
        state.SkipWithError("the sound was not made");
        return;
    }
    std::vector<SoundChannel> channels;
    // Room for a full round is reserved before timing, so adding channels does not reallocate
    // inside the loop.
    channels.reserve(kChannelCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kChannelCount; ++i)
        {
            // The channel is made paused and released only after volume, pitch, position and delay
            // are set, so it cannot sound with default settings.
            SoundChannel channel = handle.CreateChannel(true);
            channel->setVolume(0.5f);
            channel->setPitch(1.5f);
            channel->set3DAttributes(&kPosition, &kVelocity);
            // The start time is a 64-bit mixer clock value given as a high and a low half. Channel
            // 0 gets 4,800 and channel 999 gets 5,799, so no two in a round share a start.
            channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, 0, 4800u + unsigned(i));
            channel->setPaused(false);
            channels.push_back(channel);
        }
        // The last channel is made while the other 999 are still held, so a lack of room would
        // show there.
        if (!channels.back())
            state.SkipWithError("a channel did not start");
        for (SoundChannel& channel : channels)
            channel->Stop();
        channels.clear();
        // The update is part of the timed round and lets the kit finish the stopped channels
        // before the next thousand are made.
        audio.System()->update();
    }
    state.SetItemsProcessed(state.iterations() * kChannelCount);
}

void PlayChannelsNaive(benchmark::State& state)
{
    BenchAudio audio(4800, 1);
    SoundHandle& handle = audio.Handle();
    if (handle.IsNull())
    {
        state.SkipWithError("the sound was not made");
        return;
    }
    FMOD::Sound* sound = handle.GetInstance()->m_Sound;
    FMOD::System* system = audio.System();
    std::vector<FMOD::Channel*> channels;
    channels.reserve(kChannelCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kChannelCount; ++i)
        {
            FMOD::Channel* channel = nullptr;
            if (system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel) != FMOD_OK)
            {
                state.SkipWithError("playSound failed");
                // This leaves only the inner loop; EndAll below still stops the channels made so
                // far in the round.
                break;
            }
            // The kit's setter takes an absolute frequency, so the current one is read first and
            // scaled: 48,000 Hz at pitch 1.5 becomes 72,000 Hz.
            float frequency = 0.0f;
            channel->getFrequency(&frequency);
            channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, 0, 4800u + unsigned(i));
            channel->set3DAttributes(&kPosition, &kVelocity);
            channel->setVolume(0.5f);
            channel->setFrequency(frequency * 1.5f);
            channel->setPaused(false);
            channels.push_back(channel);
        }
        EndAll(system, channels);
    }
    state.SetItemsProcessed(state.iterations() * kChannelCount);
}
} // namespace

// The benchmark library may call a function several times to settle its iteration count, and each
// call builds and removes its own BenchAudio outside the measured time.
BENCHMARK(ClipGetDataEngine)->Name("audio/clip_getdata_1m/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(ClipGetDataNaive)->Name("audio/clip_getdata_1m/naive")->Unit(benchmark::kMicrosecond);
BENCHMARK(PlayChannelsEngine)->Name("audio/play_1000_channels/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(PlayChannelsNaive)->Name("audio/play_1000_channels/naive")->Unit(benchmark::kMicrosecond);
