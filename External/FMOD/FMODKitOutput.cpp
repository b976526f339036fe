// The outputs: SDL's playback devices (SDL's callback thread mixes), the
// no-sound output (a thread of the kit mixes at the output rate and discards)
// and the non-real-time WAV writer (a thread of the kit mixes the blocks each
// update asks for while the update waits).
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <emmintrin.h>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sched.h>
#include <thread>

#include "External/FMOD/FMODKitInternal.h"
#include "PlatformDependent/Linux/Foundation/PlatformSemaphore.h"
#include "PlatformDependent/Linux/Foundation/SystemInfo.h"
#include "Runtime/Threads/BlockingWait.h"

using namespace FMODKit;

namespace
{
constexpr int kDeviceNameLength = 128;

class SDLOutput : public Output
{
public:
    SDLOutput(SystemImpl* system, int driver) : m_System(system), m_Driver(driver), m_Block(kFMODMemoryOutputBuffer) {}

    FMOD_RESULT Start() override
    {
        unsigned frames = m_System->BlockLength();
        int channels = m_System->OutputChannels();
        if (!m_Block.Resize(static_cast<size_t>(frames) * channels))
            return kFMODOutOfMemory;
        m_Frames = frames;
        m_Channels = channels;
        m_Used = frames;
        char name[kDeviceNameLength] = {};
        {
            Mutex::AutoLock lock(m_System->m_Lock);
            if (m_Driver < m_System->m_DeviceCount)
                std::memcpy(name, m_System->m_DeviceNames.data() + static_cast<size_t>(m_Driver) * kDeviceNameLength, sizeof(name));
        }
        SDL_AudioSpec wanted = {};
        wanted.freq = m_System->Rate();
        wanted.format = AUDIO_F32SYS;
        wanted.channels = static_cast<Uint8>(channels);
        wanted.samples = static_cast<Uint16>(frames < 65535 ? frames : 65535);
        wanted.callback = &SDLOutput::Feed;
        wanted.userdata = this;
        SDL_AudioSpec obtained = {};
        m_Device = SDL_OpenAudioDevice(name[0] ? name : nullptr, 0, &wanted, &obtained, 0);
        if (m_Device == 0)
        {
            Diagnose("SDL could not open the audio device \"%s\": %s", name, SDL_GetError());
            return kFMODOutputFailed;
        }
        SDL_PauseAudioDevice(m_Device, 0);
        return FMOD_OK;
    }

    void Stop() override
    {
        if (m_Device != 0)
            SDL_CloseAudioDevice(m_Device);
        m_Device = 0;
    }

private:
    // SDL's callback thread asks for bytes; whole blocks are mixed as needed.
    static void Feed(void* userdata, Uint8* stream, int length)
    {
        SDLOutput* output = static_cast<SDLOutput*>(userdata);
        size_t frameBytes = static_cast<size_t>(output->m_Channels) * sizeof(float);
        size_t wanted = static_cast<size_t>(length) / frameBytes;
        while (wanted > 0)
        {
            if (output->m_Used == output->m_Frames)
            {
                output->m_System->MixBlock(output->m_Block.Data());
                output->m_Used = 0;
            }
            size_t piece = std::min<size_t>(wanted, output->m_Frames - output->m_Used);
            std::memcpy(stream, output->m_Block.Data() + static_cast<size_t>(output->m_Used) * output->m_Channels, piece * frameBytes);
            stream += piece * frameBytes;
            output->m_Used += static_cast<unsigned>(piece);
            wanted -= piece;
        }
    }

    SystemImpl* m_System;
    int m_Driver;
    SDL_AudioDeviceID m_Device = 0;
    FloatBuffer m_Block;
    unsigned m_Frames = 0;
    unsigned m_Used = 0;
    int m_Channels = 0;
};

// A WAV file of 32-bit float frames; its sizes are written when it is finished.
class WAVWriter
{
public:
    ~WAVWriter() { Finish(); }

    bool Open(const char* path, int rate, int channels)
    {
        m_File = std::fopen(path, "wb");
        if (!m_File)
            return false;
        m_Channels = channels;
        m_Rate = rate;
        m_Frames = 0;
        return WriteHeader();
    }

    bool IsOpen() const { return m_File != nullptr; }
    void Write(const float* frames, unsigned count)
    {
        if (!m_File)
            return;
        if (std::fwrite(frames, sizeof(float) * m_Channels, count, m_File) != count)
        {
            Diagnose("the WAV output could not be written");
            std::fclose(m_File);
            m_File = nullptr;
            return;
        }
        m_Frames += count;
    }

    void Finish()
    {
        if (!m_File)
            return;
        std::fseek(m_File, 0, SEEK_SET);
        WriteHeader();
        std::fclose(m_File);
        m_File = nullptr;
    }

private:
    bool WriteHeader()
    {
        unsigned char header[44];
        uint64_t dataBytes = static_cast<uint64_t>(m_Frames) * m_Channels * sizeof(float);
        uint32_t data = dataBytes > 0xFFFFFFFFull - 36 ? 0xFFFFFFFFu - 36 : static_cast<uint32_t>(dataBytes);
        auto put32 = [&](int at, uint32_t value)
        {
            for (int i = 0; i < 4; ++i)
                header[at + i] = static_cast<unsigned char>(value >> (8 * i));
        };
        auto put16 = [&](int at, uint32_t value)
        {
            header[at] = static_cast<unsigned char>(value);
            header[at + 1] = static_cast<unsigned char>(value >> 8);
        };
        std::memcpy(header, "RIFF", 4);
        put32(4, 36 + data);
        std::memcpy(header + 8, "WAVEfmt ", 8);
        put32(16, 16);
        put16(20, 3); // IEEE float
        put16(22, static_cast<uint32_t>(m_Channels));
        put32(24, static_cast<uint32_t>(m_Rate));
        put32(28, static_cast<uint32_t>(m_Rate * m_Channels * 4));
        put16(32, static_cast<uint32_t>(m_Channels * 4));
        put16(34, 32);
        std::memcpy(header + 36, "data", 4);
        put32(40, data);
        return std::fwrite(header, sizeof(header), 1, m_File) == 1;
    }

    std::FILE* m_File = nullptr;
    int m_Channels = 0;
    int m_Rate = 0;
    uint64_t m_Frames = 0;
};

// The kit's own mixer thread: real time (no-sound) or non-real time (WAV).
class ThreadOutput : public Output
{
public:
    ThreadOutput(SystemImpl* system, bool nonRealTime, const char* path)
        : m_System(system), m_NonRealTime(nonRealTime), m_Block(kFMODMemoryOutputBuffer)
    {
        if (path)
            std::snprintf(m_Path, sizeof(m_Path), "%s", path);
    }

    FMOD_RESULT Start() override
    {
        m_Frames = m_System->BlockLength();
        m_Channels = m_System->OutputChannels();
        if (!m_Block.Resize(static_cast<size_t>(m_Frames) * m_Channels))
            return kFMODOutOfMemory;
        if (m_NonRealTime && m_Path[0] && !m_Writer.Open(m_Path, m_System->Rate(), m_Channels))
        {
            Diagnose("the WAV output could not open \"%s\"", m_Path);
            return kFMODOutputFailed;
        }
        m_Request.Create();
        m_Done.Create();
        m_Thread.SetName(m_NonRealTime ? "FMODKit WAV mixer" : "FMODKit no-sound mixer");
        m_Thread.Run(&ThreadOutput::Run, this);
        return FMOD_OK;
    }

    void Stop() override
    {
        {
            std::lock_guard<std::mutex> lock(m_PaceLock);
            m_Quit = true;
        }
        m_Pace.notify_all();
        m_Request.Signal();
        m_Thread.WaitForExit();
        m_Request.Destroy();
        m_Done.Destroy();
        m_Writer.Finish();
    }

    bool IsNonRealTime() const override { return m_NonRealTime; }

    void MixBlocks(unsigned count) override
    {
        const int processor = sched_getcpu();
        m_UpdateProcessor.store(processor, std::memory_order_relaxed);
        m_Count = count;
        m_Request.Signal();
        WaitForBlocks(m_Done, MayRunSideBySide() && m_MixerProcessor.load(std::memory_order_relaxed) != processor);
    }

private:
    static void* Run(void* userdata)
    {
        ThreadOutput* output = static_cast<ThreadOutput*>(userdata);
        if (output->m_NonRealTime)
            output->RunNonRealTime();
        else
            output->RunRealTime();
        return nullptr;
    }

    // Updates come one after another, each waiting for its blocks. The
    // update looks for the mixer's signal for at most kDoneLook (a light
    // mix is done by then) and then blocks, so a long mix keeps no
    // processor busy waiting. Where the mixer cannot run while the update
    // looks (one processor, or the mixer last ran on the update's own), the
    // update gives the processor up between looks instead of spinning.
    static void WaitForBlocks(PlatformSemaphore& done, bool spin)
    {
        const auto until = std::chrono::steady_clock::now() + kDoneLook;
        do
        {
            for (int i = 0; i < kTurnsPerClockRead; ++i)
            {
                if (done.TryWait())
                    return;
                if (spin)
                    _mm_pause();
                else
                    std::this_thread::yield();
            }
        } while (std::chrono::steady_clock::now() < until);
        done.WaitForSignal();
    }
    // Whether the process may use more than one processor, so that the
    // update and the mixer can run at the same time.
    static bool MayRunSideBySide()
    {
        static const bool s_SideBySide = systeminfo::GetWorkerProcessorCount() > 1;
        return s_SideBySide;
    }
    static constexpr int kTurnsPerClockRead = 32;
    static constexpr std::chrono::microseconds kDoneLook{20};

    // The mixer looks longer for the next update, which back-to-back
    // updates bring at once: woken from sleep for each it would wait for the
    // update thread's own wake-up and then its own, on a loaded or virtual
    // machine a scheduling round each. After a few turns it gives the
    // processor up between looks, so a side that shares its processor with
    // the other lets it run at once instead of holding it for the whole look;
    // where the update cannot come while it spins (as above), at once.
    static void WaitForRequest(PlatformSemaphore& request, bool spin)
    {
        for (int i = spin ? 0 : kSpinTurns; i < kSpinTurns; ++i)
        {
            if (request.TryWait())
                return;
            _mm_pause();
        }
        const auto until = std::chrono::steady_clock::now() + kRequestLook;
        do
        {
            if (request.TryWait())
                return;
            std::this_thread::yield();
        } while (std::chrono::steady_clock::now() < until);
        request.WaitForSignal();
    }
    static constexpr int kSpinTurns = 256;
    static constexpr std::chrono::microseconds kRequestLook{100};

    void RunNonRealTime()
    {
        for (;;)
        {
            WaitForRequest(m_Request, MayRunSideBySide() && m_UpdateProcessor.load(std::memory_order_relaxed) != sched_getcpu());
            m_MixerProcessor.store(sched_getcpu(), std::memory_order_relaxed);
            {
                std::lock_guard<std::mutex> lock(m_PaceLock);
                if (m_Quit)
                    return;
            }
            for (unsigned i = 0; i < m_Count; ++i)
            {
                // Without a file ("wav:" alone) the blocks are mixed and discarded.
                if (!m_Writer.IsOpen())
                {
                    m_System->MixBlock(nullptr);
                    continue;
                }
                m_System->MixBlock(m_Block.Data());
                m_Writer.Write(m_Block.Data(), m_Frames);
            }
            m_Done.Signal();
        }
    }

    void RunRealTime()
    {
        typedef std::chrono::steady_clock Clock;
        const auto period = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(static_cast<double>(m_Frames) / static_cast<double>(m_System->Rate())));
        auto due = Clock::now() + period;
        // The wait for the next block's time is a blocking wait: once a script
        // filter has run here, the thread stays known to the scripting
        // runtime, whose collector must not wait for it while it idles.
        struct PaceWait
        {
            ThreadOutput* output;
            Clock::time_point due;
            bool quit;
        };
        for (;;)
        {
            PaceWait wait = {this, due, false};
            RunBlockingWait(
                [](void* data)
                {
                    PaceWait& pace = *static_cast<PaceWait*>(data);
                    std::unique_lock<std::mutex> lock(pace.output->m_PaceLock);
                    pace.quit = pace.output->m_Pace.wait_until(lock, pace.due, [&pace] { return pace.output->m_Quit; });
                },
                &wait);
            if (wait.quit)
                return;
            m_System->MixBlock(nullptr);
            due += period;
            // After a stall the output goes on from now rather than catching up.
            auto now = Clock::now();
            if (due + 4 * period < now)
                due = now + period;
        }
    }

    SystemImpl* m_System;
    bool m_NonRealTime;
    char m_Path[4096] = {};
    FloatBuffer m_Block;
    unsigned m_Frames = 0;
    int m_Channels = 0;
    WAVWriter m_Writer;
    Thread m_Thread;
    PlatformSemaphore m_Request;
    PlatformSemaphore m_Done;
    unsigned m_Count = 0;
    // The processors the update and the mixer last ran on (-1 unknown).
    std::atomic<int> m_UpdateProcessor{-1};
    std::atomic<int> m_MixerProcessor{-1};
    std::mutex m_PaceLock;
    std::condition_variable m_Pace;
    bool m_Quit = false;
};
} // namespace

Output* FMODKit::CreateSDLOutput(SystemImpl* system, int driver)
{
    return New<SDLOutput>(kFMODMemoryObject, system, driver);
}

Output* FMODKit::CreateNoSoundOutput(SystemImpl* system)
{
    return New<ThreadOutput>(kFMODMemoryObject, system, false, nullptr);
}

Output* FMODKit::CreateWAVOutput(SystemImpl* system, const char* path)
{
    return New<ThreadOutput>(kFMODMemoryObject, system, true, path);
}

bool FMODKit::StartSDLAudio()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)
        return true;
    Diagnose("SDL's audio did not start: %s", SDL_GetError());
    return false;
}

void FMODKit::StopSDLAudio()
{
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The playback devices, each name in 128 characters. SDL may not list them
// (then its default device is the one driver).
int FMODKit::ListSDLDevices(Vector<char>& names)
{
    int count = SDL_GetNumAudioDevices(0);
    if (count < 0)
        count = 1;
    names.assign(static_cast<size_t>(count) * kDeviceNameLength, '\0');
    for (int i = 0; i < count; ++i)
        if (const char* name = SDL_GetAudioDeviceName(i, 0))
            std::snprintf(names.data() + static_cast<size_t>(i) * kDeviceNameLength, kDeviceNameLength, "%s", name);
    return count;
}

bool FMODKit::GetSDLDeviceFormat(int index, int* rate, int* channels)
{
    SDL_AudioSpec spec = {};
    if (SDL_GetAudioDeviceSpec(index, 0, &spec) != 0)
        return false;
    if (spec.freq > 0)
        *rate = spec.freq;
    if (spec.channels > 0)
        *channels = spec.channels;
    return true;
}
