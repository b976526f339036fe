// Streams, compressed samples and background opens: the stream thread of a
// system, the buffer it decodes a stream into ahead of the mixer, and the
// window of decoded frames each channel of a stream or compressed sample
// plays from.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "External/FMOD/FMODKitDecode.h"
#include "External/FMOD/FMODKitMemory.h"
#include "Runtime/Threads/Thread.h"

namespace FMODKit
{
class SoundImpl;
class SystemImpl;

// What a stream sound decodes from and into. The ring is shared by the
// stream thread (which fills it) and the mixer (which empties it) under
// m_RingLock; the decode side is the stream thread's, under the sound's m_Work.
struct StreamState
{
    StreamState() : m_Ring(kFMODMemoryStreamDecode) {}
    ~StreamState();

    std::mutex m_RingLock;
    std::condition_variable m_Filled;
    FloatBuffer m_Ring;
    unsigned m_Capacity = 0; // frames
    unsigned m_Read = 0;
    unsigned m_Count = 0;
    bool m_EndOfData = false;
    uint64_t m_Generation = 0;
    bool m_Restart = false;
    uint64_t m_RestartFrame = 0;
    bool m_Consumed = false;
    bool m_Filling = false; // the stream thread fills up to the top

    int m_Channels = 1;
    FMOD_SOUND_FORMAT m_Format = kFMODSoundFormatFloat;
    uint64_t m_Frames = UINT64_MAX;
    uint64_t m_Decoded = 0;
    std::atomic<bool> m_Loops{false};
    ByteSource* m_Source = nullptr;
    unsigned char* m_SourceMemory = nullptr; // a copy of memory the stream reads (kit-owned)
    Decoder* m_Decoder = nullptr;
    FMOD_SOUND_PCMREAD_CALLBACK m_PCMRead = nullptr;
    FMOD_SOUND_PCMSETPOS_CALLBACK m_PCMSetPosition = nullptr;
    unsigned m_DecodeBytes = 0; // what one read callback is asked for at most
    unsigned char* m_DecodeBuffer = nullptr;
    unsigned m_PieceFrames = 4096; // frames decoded at a time
};

// A sound opened without blocking: what the open needs, copied at createSound.
struct OpenRequest
{
    SoundImpl* m_Sound = nullptr;
    const char* m_Name = nullptr;      // the caller's pointer (user file callbacks) or m_NameCopy
    char* m_NameCopy = nullptr;        // kit-owned copy of a file name
    unsigned char* m_Memory = nullptr; // kit-owned copy of a memory block
    uint64_t m_MemoryBytes = 0;
    FMOD_MODE m_Mode = 0;
    FMOD_CREATESOUNDEXINFO m_Exinfo = {};
    bool m_HasExinfo = false;
    ~OpenRequest();
};

class StreamThread
{
public:
    explicit StreamThread(SystemImpl* system) : m_System(system) {}
    ~StreamThread() { Stop(); }
    bool Start();
    // Finishes the work in progress; queued opens are dropped (their sounds fail).
    void Stop();
    void AddStream(SoundImpl* sound);
    // After it returns the thread is not inside the sound's decode, open or
    // callbacks, and never will be again.
    void Forget(SoundImpl* sound);
    void QueueOpen(OpenRequest* request);
    void Wake();

private:
    static void* Run(void* self);
    void Loop();
    bool NeedsFill(SoundImpl* sound);

    SystemImpl* m_System;
    std::mutex m_Lock;
    std::condition_variable m_Wake;
    std::condition_variable m_OpenDone;
    SoundImpl* m_Opening = nullptr; // the sound being opened now
    Vector<SoundImpl*> m_Streams;
    Vector<OpenRequest*> m_Opens;
    bool m_Quit = false;
    bool m_Running = false;
    size_t m_Next = 0;
    Thread m_Thread;
};

// Decodes one piece of a stream into its ring (the stream thread, under m_Work).
void FillStream(SoundImpl* sound);
// Takes up to frames frames from a stream's ring; with wait (the
// non-real-time output) waits until they are there or the stream ended.
unsigned PullStream(SoundImpl* sound, float* out, unsigned frames, bool wait, bool* ended);

// The frames a channel of a stream or compressed sample plays from.
struct PullState
{
    PullState() = default;
    ~PullState();
    PullState(const PullState&) = delete;
    PullState& operator=(const PullState&) = delete;
    // Room for frames frames, keeping what the window holds.
    bool Reserve(unsigned frames, int channels);
    float* m_Window = nullptr;
    unsigned m_Capacity = 0;
    unsigned m_Have = 0;
    uint64_t m_Base = 0; // the frame of m_Window[0], counted from the start of play
    bool m_Ended = false;
    // A compressed sample: the channel's own decoder over the sound's bytes.
    ByteSource* m_Source = nullptr;
    Decoder* m_Decoder = nullptr;
};
} // namespace FMODKit
