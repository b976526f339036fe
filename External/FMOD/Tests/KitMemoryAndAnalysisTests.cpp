// The kit's memory through the program's hooks, and what channels and groups
// give back of their output: wave data and spectra.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <mutex>

#include "External/FMOD/FMODKit.h"
#include "External/FMOD/Tests/KitTestSupport.h"
#include "Tools/MediaWriter/MediaWriter.h"

using AudioAnalysis::Wave;

namespace
{
// The hooks' shared ledger. Both hooks that write to it take the lock, because an allocation may
// come from a thread other than the test's. Under the lock, liveBytes equals the sum of the sizes
// in live.
struct HookCounts
{
    std::mutex lock;
    std::map<FMOD_MEMORY_TYPE, int> allocations;
    std::map<void*, unsigned> live;
    long long liveBytes = 0;
};
HookCounts s_Hooks;

// Takes the block from malloc before locking, then files its size under its address. The free hook
// is given no size, so this entry is its only way to know how much to subtract.
void* CountingAlloc(unsigned size, FMOD_MEMORY_TYPE type)
{
    void* block = std::malloc(size);
    std::lock_guard<std::mutex> lock(s_Hooks.lock);
    // Only the low 16 bits of the type make the key, so a type that carries higher flag bits
    // counts with its plain type: 0x00010002 is counted under 2.
    ++s_Hooks.allocations[type & 0xFFFF];
    s_Hooks.live[block] = size;
    s_Hooks.liveBytes += size;
    return block;
}

void* CountingRealloc(void* block, unsigned size, FMOD_MEMORY_TYPE)
{
    return std::realloc(block, size);
}

void CountingFree(void* block, FMOD_MEMORY_TYPE)
{
    {
        // The entry goes before the memory does. Were the block freed first, another thread could
        // be handed the same address and enter it, and this erase would then drop the new entry.
        std::lock_guard<std::mutex> lock(s_Hooks.lock);
        auto found = s_Hooks.live.find(block);
        // An unknown block fails the test but does not stop it, hence the second check before the
        // iterator is used.
        EXPECT_NE(found, s_Hooks.live.end());
        if (found != s_Hooks.live.end())
        {
            s_Hooks.liveBytes -= found->second;
            s_Hooks.live.erase(found);
        }
    }
    std::free(block);
}

// Leaves both buffers alone and reports success. The memory test needs a unit that exists, not one
// with a particular sound.
FMOD_RESULT PassOn(FMOD_DSP_STATE*, float*, float*, unsigned, int, int)
{
    return FMOD_OK;
}
} // namespace

TEST(FMODKitMemory, EveryAllocationGoesThroughTheHooksAndComesBackAtRelease)
{
    int startCurrent = 0;
    FMOD::GetMemoryUse(&startCurrent, nullptr, true);
    // Hooks go in while no system exists, so every block of the system comes from and returns to
    // the same pair of functions. Counts are compared with startCurrent, since the process may
    // already hold kit memory.
    ASSERT_EQ(FMOD::InstallMemoryHooks(nullptr, 0, &CountingAlloc, &CountingRealloc, &CountingFree, FMOD_MEMORY_ALL), FMOD_OK);
    {
        WavSystem kit("memory");
        // Even a call with null functions, which is accepted at the end of the test, is refused
        // while a system lives.
        EXPECT_EQ(FMOD::InstallMemoryHooks(nullptr, 0, nullptr, nullptr, nullptr, 0), kFMODInvalidParameter);
        kit.Init();
        FMOD::Sound* sine = MakeSound(kit.Get(), Sine(440.0, 48000, 4800), 48000, FMOD_LOOP_NORMAL);
        FMOD_DSP_DESCRIPTION description = {};
        description.read = &PassOn;
        FMOD::DSP* unit = nullptr;
        ASSERT_EQ(kit->createDSP(&description, &unit), FMOD_OK);
        kit.Master()->addDSP(unit, nullptr);
        FMOD::Channel* channel = Play(kit.Get(), sine);
        float wave[64];
        channel->getWaveData(wave, 64, 0);
        // A stream and a sample decoded from Ogg Vorbis.
        std::vector<unsigned char> vorbis = MediaWriter::WriteOggVorbis(MediaWriter::Sine(4800, 2, 48000, 440.0, 0.5f), 2, 48000);
        FMOD_CREATESOUNDEXINFO exinfo = {};
        exinfo.cbsize = sizeof(exinfo);
        exinfo.length = static_cast<unsigned>(vorbis.size());
        FMOD::Sound* stream = nullptr;
        FMOD::Sound* decoded = nullptr;
        ASSERT_EQ(kit->createSound(reinterpret_cast<const char*>(vorbis.data()), kFMODModeFromMemory | kFMODModeStream, &exinfo, &stream),
                  FMOD_OK);
        ASSERT_EQ(kit->createSound(reinterpret_cast<const char*>(vorbis.data()), kFMODModeFromMemory, &exinfo, &decoded), FMOD_OK);
        Play(kit.Get(), stream);
        kit.Update(2);
        int current = 0, peak = 0;
        FMOD::GetMemoryUse(&current, &peak, true);
        EXPECT_GT(current, startCurrent);
        EXPECT_GE(peak, current);
        {
            // The kit counts its blocks; the hooks saw the same blocks (each with a 16-byte header).
            std::lock_guard<std::mutex> lock(s_Hooks.lock);
            // Three blocks that the hooks saw as 348 bytes are 348 - 3 * 16 = 300 bytes to the
            // kit. No kit call may come between reading current and this sum, or the two sides
            // describe different moments; one that allocates here would also wait forever on the
            // lock this block holds.
            EXPECT_EQ(s_Hooks.liveBytes - 16 * static_cast<long long>(s_Hooks.live.size()), current - startCurrent);
            // Indexing a map enters a zero for a type that was never allocated, so such a type
            // fails the check as 0 > 0.
            EXPECT_GT(s_Hooks.allocations[kFMODMemorySampleData], 0);
            EXPECT_GT(s_Hooks.allocations[kFMODMemoryDSPBuffer], 0);
            EXPECT_GT(s_Hooks.allocations[kFMODMemoryObject], 0);
            EXPECT_GT(s_Hooks.allocations[kFMODMemoryStreamFile], 0);
            EXPECT_GT(s_Hooks.allocations[kFMODMemoryStreamDecode], 0);
        }
        // Released sounds give back what they held.
        int beforeRelease = 0, afterRelease = 0;
        FMOD::GetMemoryUse(&beforeRelease, nullptr, true);
        stream->release();
        decoded->release();
        FMOD::GetMemoryUse(&afterRelease, nullptr, true);
        // The decoded sound alone is 4800 frames of 2 channels at 2 bytes, 19200 bytes. The
        // stream's buffers come on top, so the drop must be larger than that.
        EXPECT_LT(afterRelease, beforeRelease - 4800 * 4);
    }
    // No byte count is -1, so a call that wrote nothing could not pass for a match.
    int endCurrent = -1;
    FMOD::GetMemoryUse(&endCurrent, nullptr, true);
    EXPECT_EQ(endCurrent, startCurrent);
    {
        std::lock_guard<std::mutex> lock(s_Hooks.lock);
        EXPECT_TRUE(s_Hooks.live.empty());
    }
    EXPECT_EQ(FMOD::InstallMemoryHooks(nullptr, 0, nullptr, nullptr, nullptr, 0), FMOD_OK);
}

TEST(FMODKitAnalysis, TheSpectrumPeaksInTheSinesBinWithEveryWindow)
{
    WavSystem kit("spectrum");
    kit.Init();
    FMOD::Sound* sine = MakeSound(kit.Get(), Sine(1000.0, 48000, 48000), 48000, FMOD_LOOP_NORMAL);
    FMOD::Channel* channel = Play(kit.Get(), sine);
    float values[1024];
    // A channel keeps its output from the first request on.
    ASSERT_EQ(channel->getSpectrum(values, 1024, 0, kFMODFFTWindowHann), FMOD_OK);
    // Three updates render 3072 frames, more than the 2048 samples that a spectrum of 1024 values
    // is made from.
    kit.Update(3);
    // 1 kHz at 48000 / 2048 Hz per value is value 43.
    for (int window = 0; window <= 5; ++window)
    {
        for (bool group : {true, false})
        {
            FMOD_RESULT result = group ? kit.Master()->getSpectrum(values, 1024, 1, static_cast<FMOD_DSP_FFT_WINDOW>(window))
                                       : channel->getSpectrum(values, 1024, 1, static_cast<FMOD_DSP_FFT_WINDOW>(window));
            ASSERT_EQ(result, FMOD_OK);
            // 1000 / 23.4375 is 42.67, and the nearest whole value is 43.
            int strongest = static_cast<int>(std::max_element(values, values + 1024) - values);
            EXPECT_EQ(strongest, 43) << window << " " << group;
            // The tone lies a third of a value off the centre of its bin, so the height of the
            // peak depends on the window. The range 0.3 to 0.7 has room for all six.
            EXPECT_NEAR(values[strongest], 0.5f, 0.2f) << window << " " << group;
        }
    }
}

TEST(FMODKitAnalysis, LengthsChannelsAndWindowsOutOfRangeAreRefusedAndNothingMoreIsWritten)
{
    WavSystem kit("analysis_ranges");
    kit.Init();
    FMOD::ChannelGroup* master = kit.Master();
    struct Case
    {
        int count;
        int channel;
        int window;
    };
    // Eight values more than the largest request, so a write just past the end lands in the array,
    // where the test can see it.
    float values[16384 + 8];
    // 63 and 100 are no powers of two; 16384 is one, but lies above 8192, the largest count
    // accepted below. Windows run from 0 to 5, so 6 and -1 are the nearest outside.
    for (const Case& test : {Case{63, 0, 0}, Case{100, 0, 0}, Case{16384, 0, 0}, Case{0, 0, 0}, Case{-64, 0, 0}, Case{1024, 2, 0},
                             Case{1024, -1, 0}, Case{1024, 0, 6}, Case{1024, 0, -1}})
        EXPECT_EQ(master->getSpectrum(values, test.count, test.channel, static_cast<FMOD_DSP_FFT_WINDOW>(test.window)),
                  kFMODInvalidParameter)
            << test.count << " " << test.channel << " " << test.window;
    // Wave data has a higher limit than the spectrum: 16384 samples are accepted below and 16385
    // are not. The window field plays no part here.
    for (const Case& test : {Case{0, 0, 0}, Case{16385, 0, 0}, Case{64, 2, 0}, Case{64, -1, 0}})
        EXPECT_EQ(master->getWaveData(values, test.count, test.channel), kFMODInvalidParameter) << test.count << " " << test.channel;
    EXPECT_EQ(master->getWaveData(nullptr, 64, 0), kFMODInvalidParameter);

    for (int count : {64, 8192})
    {
        // Nothing is playing, so -7 is no value the call would write. With count 64, value 63 must
        // have changed and value 64 must still be -7.
        std::fill(values, values + 16384 + 8, -7.0f);
        ASSERT_EQ(master->getSpectrum(values, count, 0, kFMODFFTWindowRectangle), FMOD_OK);
        EXPECT_NE(values[count - 1], -7.0f);
        EXPECT_EQ(values[count], -7.0f) << count;
    }
    std::fill(values, values + 16384 + 8, -7.0f);
    // No update has run yet, and still the whole request has to be filled, up to its last value.
    ASSERT_EQ(master->getWaveData(values, 16384, 0), FMOD_OK);
    EXPECT_NE(values[16383], -7.0f);
    EXPECT_EQ(values[16384], -7.0f);
}

TEST(FMODKitAnalysis, WaveDataGivesTheLastOutputSamples)
{
    WavSystem kit("wave_data");
    kit.Init();
    // Each frame of a ramp has its own value, so wave data that is off by a single frame cannot
    // match.
    FMOD::Sound* ramp = MakeSound(kit.Get(), Ramp(48000), 48000);
    Play(kit.Get(), ramp, [](FMOD::Channel* channel) { channel->setPan(1.0f); });
    kit.Update(3);
    float left[512];
    float right[512];
    ASSERT_EQ(kit.Master()->getWaveData(left, 512, 0), FMOD_OK);
    ASSERT_EQ(kit.Master()->getWaveData(right, 512, 1), FMOD_OK);
    Wave wave = kit.Finish();
    ASSERT_EQ(wave.Frames(), 3072u);
    for (int i = 0; i < 512; ++i)
    {
        EXPECT_EQ(left[i], 0.0f) << i;
        // The request covers the newest 512 of 3072 frames: i = 0 is frame 2560 and i = 511 is
        // frame 3071.
        EXPECT_EQ(right[i], wave.At(3072 - 512 + i, 1)) << i;
    }
    // The ramp's frame n holds (n + 1) / 48000, so the last frame rendered, 3071, gives 3072 /
    // 48000 = 0.064.
    EXPECT_FLOAT_EQ(right[511], 3072.0f / 48000.0f);
}
