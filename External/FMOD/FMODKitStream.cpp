// The stream thread: background opens, and streams decoded ahead of the mixer.
#include "External/FMOD/FMODKitStream.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "External/FMOD/FMODKitInternal.h"

using namespace FMODKit;

// The order follows who reads from whom: the decoder reads through the source and the source may
// read the kit's copy of the memory, so each goes before what it leans on. Whoever deletes the
// state must first have called Forget, or the stream thread could still be decoding into it.
StreamState::~StreamState()
{
    Delete(m_Decoder);
    Delete(m_Source);
    Free(m_SourceMemory);
    Free(m_DecodeBuffer);
}

// m_Name is not freed, because it either points at the caller's own string or is the same pointer
// as m_NameCopy.
OpenRequest::~OpenRequest()
{
    Free(m_NameCopy);
    Free(m_Memory);
}

PullState::~PullState()
{
    Delete(m_Decoder);
    Delete(m_Source);
    Free(m_Window);
}

// Grows to at least double, so a window that creeps upward is not copied on each call: at a
// capacity of 4096, asking for 5000 frames gives 8192 and asking for 10000 gives 10000. The
// channel count must stay the same between calls, since m_Capacity and m_Have count frames. A
// failed allocation returns before the old window is touched.
bool PullState::Reserve(unsigned frames, int channels)
{
    if (frames <= m_Capacity)
        return true;
    unsigned grown = std::max(frames, m_Capacity * 2);
    float* window = static_cast<float*>(Allocate(static_cast<size_t>(grown) * channels * sizeof(float), kFMODMemoryStreamDecode));
    if (!window)
        return false;
    if (m_Have)
        std::memcpy(window, m_Window, static_cast<size_t>(m_Have) * channels * sizeof(float));
    Free(m_Window);
    m_Window = window;
    m_Capacity = grown;
    return true;
}

// The thread is made on first use, so a system without streams or background opens has none. A
// null result means it could not be made, and the next call tries again.
StreamThread* SystemImpl::Streams()
{
    if (!m_StreamThread)
    {
        m_StreamThread = New<StreamThread>(kFMODMemoryObject, this);
        if (m_StreamThread && !m_StreamThread->Start())
        {
            Delete(m_StreamThread);
            m_StreamThread = nullptr;
        }
    }
    return m_StreamThread;
}

bool StreamThread::Start()
{
    m_Running = true;
    m_Thread.SetName("FMODKit stream");
    m_Thread.Run(&StreamThread::Run, this);
    return true;
}

void StreamThread::Stop()
{
    // The destructor calls Stop again after an explicit one, and that second call ends here.
    // m_Quit stays set, so a stopped object is not started again.
    if (!m_Running)
        return;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Quit = true;
        // Requests still queued have no thread left to run them, so their sounds are marked failed
        // while the request still leads to the sound.
        for (OpenRequest* request : m_Opens)
        {
            request->m_Sound->m_OpenState.store(kFMODOpenStateError, std::memory_order_release);
            Delete(request);
        }
        m_Opens.clear();
    }
    m_Wake.notify_all();
    // Joined without m_Lock, because Loop has to take that lock again after its current open or
    // decode before it can see m_Quit.
    m_Thread.WaitForExit();
    m_Running = false;
}

// The list holds plain pointers, so a sound must go through Forget before it is deleted.
void StreamThread::AddStream(SoundImpl* sound)
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Streams.push_back(sound);
    }
    m_Wake.notify_all();
}

void StreamThread::Forget(SoundImpl* sound)
{
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        // Set under m_Lock before the wait below, so that Loop, on finishing an open of this
        // sound, sees it and does not add the sound to m_Streams.
        sound->m_Forgotten = true;
        m_Streams.erase(std::remove(m_Streams.begin(), m_Streams.end(), sound), m_Streams.end());
        for (size_t i = 0; i < m_Opens.size(); ++i)
            if (m_Opens[i]->m_Sound == sound)
            {
                Delete(m_Opens[i]);
                m_Opens.erase(m_Opens.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        // The wait lets go of m_Lock, which Loop needs in order to clear m_Opening.
        m_OpenDone.wait(lock, [&] { return m_Opening != sound; });
    }
    // Whatever the thread was doing with the sound ends before this returns.
    std::lock_guard<std::mutex> wait(sound->m_Work);
    // A mixer waiting in PullStream for more frames sees the end of data and returns, instead of
    // sitting out its deadline.
    if (StreamState* stream = sound->m_Stream)
    {
        std::lock_guard<std::mutex> ring(stream->m_RingLock);
        stream->m_EndOfData = true;
        stream->m_Filled.notify_all();
    }
}

// Takes ownership of the request. Loop deletes it after the open, and Forget or Stop deletes it if
// it is still queued.
void StreamThread::QueueOpen(OpenRequest* request)
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Opens.push_back(request);
    }
    m_Wake.notify_all();
}

void StreamThread::Wake()
{
    {
        // Empty on purpose. Loop holds m_Lock from its NeedsFill checks until it waits, so passing
        // through the lock puts the notify either before those checks or after the wait began.
        // Without it a wake could fall in between and be lost.
        std::lock_guard<std::mutex> lock(m_Lock);
    }
    m_Wake.notify_all();
}

void* StreamThread::Run(void* self)
{
    static_cast<StreamThread*>(self)->Loop();
    return nullptr;
}

// Called with m_Lock held and takes m_RingLock inside it, which fixes the lock order. A pending
// restart comes before the end of data, so a stream that has run out can still be sent back to an
// earlier frame.
bool StreamThread::NeedsFill(SoundImpl* sound)
{
    StreamState* stream = sound->m_Stream;
    std::lock_guard<std::mutex> ring(stream->m_RingLock);
    if (stream->m_Restart)
        return true;
    if (stream->m_EndOfData)
        return false;
    // Once half the buffer is free (or it ran dry) it is filled up to the
    // top, so the thread wakes once per half buffer rather than per block.
    const unsigned room = stream->m_Capacity - stream->m_Count;
    // With a capacity of 8192, filling starts at 4096 or fewer buffered frames, goes on through
    // 5000 or 8000, and stops at 8192.
    if (stream->m_Count == 0 || room >= stream->m_Capacity / 2)
        stream->m_Filling = true;
    if (room == 0)
        stream->m_Filling = false;
    return stream->m_Filling;
}

void StreamThread::Loop()
{
    std::unique_lock<std::mutex> lock(m_Lock);
    while (!m_Quit)
    {
        // Opens come before fills, one per pass, with m_Quit checked again in between.
        if (!m_Opens.empty())
        {
            OpenRequest* request = m_Opens.front();
            m_Opens.erase(m_Opens.begin());
            SoundImpl* sound = request->m_Sound;
            // Forget waits for this open to end instead of taking the sound's m_Work.
            m_Opening = sound;
            // Opening can take long, so other threads may queue, forget or wake meanwhile.
            // m_Opening is what marks the sound as busy.
            lock.unlock();
            FMOD_RESULT opened = OpenInBackground(*request);
            Delete(request);
            lock.lock();
            // The sound joins the streams before anyone may release it.
            if (opened == FMOD_OK && sound->m_Stream && !sound->m_Forgotten)
                m_Streams.push_back(sound);
            sound->m_OpenState.store(opened == FMOD_OK ? kFMODOpenStateReady : kFMODOpenStateError, std::memory_order_release);
            m_Opening = nullptr;
            m_OpenDone.notify_all();
            continue;
        }
        SoundImpl* chosen = nullptr;
        for (size_t i = 0; i < m_Streams.size() && !chosen; ++i)
        {
            // The search starts after the stream served last, so one hungry stream cannot starve
            // the rest. With three streams and m_Next at 1, a fill of stream 1 moves m_Next to 2.
            SoundImpl* sound = m_Streams[(m_Next + i) % m_Streams.size()];
            if (NeedsFill(sound))
            {
                chosen = sound;
                m_Next = (m_Next + i + 1) % m_Streams.size();
            }
        }
        if (!chosen)
        {
            m_Wake.wait(lock);
            continue;
        }
        // m_Work is taken before m_Lock is released. Forget, which removes the sound under m_Lock
        // and then takes m_Work, therefore either keeps it from being chosen or waits for this
        // fill to end.
        std::unique_lock<std::mutex> work(chosen->m_Work);
        lock.unlock();
        FillStream(chosen);
        work.unlock();
        lock.lock();
    }
}

void FMODKit::FillStream(SoundImpl* sound)
{
    StreamState* stream = sound->m_Stream;
    unsigned room;
    unsigned writeAt;
    uint64_t generation;
    bool restart;
    uint64_t restartFrame;
    {
        std::lock_guard<std::mutex> ring(stream->m_RingLock);
        // Decoded straight into the free part of the ring (up to its wrap): the
        // mixer reads only what is published below, under the lock.
        writeAt = (stream->m_Read + stream->m_Count) % stream->m_Capacity;
        room = std::min(stream->m_Capacity - stream->m_Count, stream->m_Capacity - writeAt);
        // Remembered so that the publish step can tell whether the ring was changed while the
        // decode ran without m_RingLock.
        generation = stream->m_Generation;
        restart = stream->m_Restart;
        restartFrame = stream->m_RestartFrame;
        stream->m_Restart = false;
        if (!restart && (stream->m_EndOfData || room == 0))
            return;
    }
    FMOD_SOUND* handle = reinterpret_cast<FMOD_SOUND*>(static_cast<FMOD::Sound*>(sound));
    if (restart)
    {
        if (stream->m_Decoder)
            stream->m_Decoder->SeekFrame(restartFrame);
        else if (stream->m_PCMSetPosition)
            stream->m_PCMSetPosition(handle, 0, static_cast<unsigned int>(restartFrame), FMOD_TIMEUNIT_PCM);
        stream->m_Decoded = restartFrame;
    }
    const int channels = stream->m_Channels;
    float* decoded = stream->m_Ring.Data() + static_cast<size_t>(writeAt) * channels;
    unsigned pieceFrames = stream->m_PieceFrames;
    unsigned want = std::min(room, pieceFrames);
    unsigned got = 0;
    bool ended = false;
    for (int attempt = 0; attempt < 2 && got == 0 && !ended; ++attempt)
    {
        // UINT64_MAX stands for an unknown length and never runs out. The inner min keeps the
        // subtraction from wrapping if m_Decoded is past m_Frames.
        uint64_t left = stream->m_Frames == UINT64_MAX ? UINT64_MAX : stream->m_Frames - std::min(stream->m_Decoded, stream->m_Frames);
        if (left == 0)
        {
            if (!stream->m_Loops.load(std::memory_order_relaxed) || attempt > 0)
            {
                ended = true;
                break;
            }
            if (stream->m_Decoder)
                stream->m_Decoder->SeekFrame(0);
            else if (stream->m_PCMSetPosition)
                stream->m_PCMSetPosition(handle, 0, 0, FMOD_TIMEUNIT_PCM);
            stream->m_Decoded = 0;
            continue;
        }
        unsigned count = static_cast<unsigned>(std::min<uint64_t>(want, left));
        if (stream->m_Decoder)
        {
            stream->m_Decoder->ReadFloat(decoded, count, &got);
            if (got == 0)
                stream->m_Frames = stream->m_Decoded; // the data ended before its stated length
        }
        else
        {
            int sampleBytes = BytesPerSample(stream->m_Format);
            unsigned bytes = count * static_cast<unsigned>(channels * sampleBytes);
            // Cleared first, so whatever the callback leaves unwritten, or a stream without a
            // callback, gives zero bytes rather than the previous piece.
            std::memset(stream->m_DecodeBuffer, 0, bytes);
            if (stream->m_PCMRead)
                stream->m_PCMRead(handle, stream->m_DecodeBuffer, bytes);
            ToFloat(stream->m_Format, stream->m_DecodeBuffer, decoded, static_cast<size_t>(count) * channels);
            got = count;
        }
        stream->m_Decoded += got;
    }
    {
        std::lock_guard<std::mutex> ring(stream->m_RingLock);
        // The frames belong to a position that no longer holds, so they are dropped unpublished.
        if (stream->m_Generation != generation)
            return;
        stream->m_Count += got;
        if (ended)
            stream->m_EndOfData = true;
    }
    // Outside the lock, so a waiting mixer that runs at once does not stop on it.
    stream->m_Filled.notify_all();
}

unsigned FMODKit::PullStream(SoundImpl* sound, float* out, unsigned frames, bool wait, bool* ended)
{
    StreamState* stream = sound->m_Stream;
    const int channels = stream->m_Channels;
    unsigned done = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    {
        std::unique_lock<std::mutex> ring(stream->m_RingLock);
        stream->m_Consumed = true;
        while (done < frames)
        {
            if (stream->m_Count == 0)
            {
                if (stream->m_EndOfData || !wait)
                    break;
                // Wake takes m_Lock, and Loop takes m_RingLock while holding m_Lock, so calling it
                // with the ring locked could deadlock. The count is tested again after relocking
                // because a fill may have landed in the gap.
                ring.unlock();
                if (sound->m_System->m_StreamThread)
                    sound->m_System->m_StreamThread->Wake();
                ring.lock();
                if (stream->m_Count == 0 && !stream->m_EndOfData && stream->m_Filled.wait_until(ring, deadline) == std::cv_status::timeout)
                    break;
                continue;
            }
            // One copy cannot cross the end of the ring. With a capacity of 8192, m_Read at 8000
            // and 1000 frames buffered, a request for 512 takes 192 and then 320 from the start.
            unsigned take = std::min({frames - done, stream->m_Count, stream->m_Capacity - stream->m_Read});
            std::memcpy(out + static_cast<size_t>(done) * channels, stream->m_Ring.Data() + static_cast<size_t>(stream->m_Read) * channels,
                        sizeof(float) * channels * take);
            stream->m_Read = (stream->m_Read + take) % stream->m_Capacity;
            stream->m_Count -= take;
            done += take;
        }
        *ended = stream->m_Count == 0 && stream->m_EndOfData;
        // The stream thread is woken where it would start a fill (it then
        // goes on by itself until the buffer is full).
        if (stream->m_EndOfData || stream->m_Filling ||
            (stream->m_Count > 0 && stream->m_Capacity - stream->m_Count < stream->m_Capacity / 2))
            return done;
    }
    if (sound->m_System->m_StreamThread)
        sound->m_System->m_StreamThread->Wake();
    return done;
}
