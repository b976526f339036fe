// Capture sessions: the delivery queues ("cameraQueue", one serial thread per
// session, and the main queue), V4L2 memory-mapped streaming on a capture
// thread of the session's own, and the synthetic devices.
#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "External/VideoCapture/VideoCapture.h"
#include "External/VideoCapture/VideoCaptureInternal.h"
#include "Runtime/Threads/Thread.h"

namespace VideoCapture
{
namespace
{
// The number asked for; the driver may grant another.
constexpr unsigned kStreamBuffers = 4;

struct FrameBuffer
{
    std::vector<uint8_t> pixels;
    Frame frame;
};
typedef std::shared_ptr<FrameBuffer> FrameBufferPtr;

// The frame's pixels pointer refers to the vector beside it, so a buffer must not be copied or
// resized afterwards; it is passed around by shared pointer instead. Pixels take four bytes and
// rows have no padding: 640 x 480 gives rowBytes 2560 and byteCount 1228800.
FrameBufferPtr MakeFrameBuffer(size_t width, size_t height)
{
    FrameBufferPtr buffer = std::make_shared<FrameBuffer>();
    buffer->pixels.resize(width * height * 4);
    buffer->frame.pixels = buffer->pixels.data();
    buffer->frame.width = width;
    buffer->frame.height = height;
    buffer->frame.rowBytes = width * 4;
    buffer->frame.byteCount = buffer->pixels.size();
    return buffer;
}

} // namespace

// One session's state and threads. A frame comes from the capture thread or from
// DeliverSyntheticFrame and reaches the receiver either on the camera queue's thread or through
// RunMainQueue. The settings above running are plain fields that other threads read, so they are
// to be changed only while the session is stopped.
class SessionImpl
{
public:
    DeviceDescription device;
    bool synthetic = false;
    CaptureNode node;
    FrameSize preset;
    double frameRate = 0.0;
    FrameReceiver* receiver = nullptr;
    DeliveryQueue queue = kDeliverOnCameraQueue;
    std::atomic<bool> running{false};

    ~SessionImpl() { Stop(); }

    // The size asked for: the preset if one was set, otherwise the synthetic device's first size
    // or the size found by the scan. A driver may settle on another when streaming starts; m_Width
    // and m_Height hold that one.
    FrameSize Dimensions() const
    {
        if (preset.width > 0)
            return preset;
        if (synthetic)
            return device.sizes.empty() ? FrameSize{} : device.sizes[0];
        return node.current;
    }

    void Start();
    void Pause();
    void Stop();
    // Hands a frame to the receiver on its queue; a frame still waiting on
    // the camera queue is replaced (late frames are dropped).
    void Dispatch(const FrameBufferPtr& frame);
    // Runs a task on the camera queue and waits for it.
    void RunOnCameraQueue(const std::function<void()>& task);

private:
    void StartQueue();
    void StopQueue();
    static void* QueueEntry(void* self);
    void QueueLoop();
    bool StartStreaming();
    void StopStreaming();
    static void* CaptureEntry(void* self);
    void CaptureLoop();
    bool ConvertBuffer(const uint8_t* data, size_t used, FrameBuffer& out) const;

    Thread m_QueueThread;
    // Guards m_Tasks, m_PendingFrame and m_QueueQuit, which the queue thread shares with the
    // threads that post to it.
    std::mutex m_QueueMutex;
    std::condition_variable m_QueueWake;
    std::deque<std::function<void()>> m_Tasks;
    // A single slot rather than a list, so a slow receiver costs at most one waiting frame of
    // memory.
    FrameBufferPtr m_PendingFrame;
    bool m_QueueQuit = false;
    bool m_QueueStarted = false;

    int m_Fd = -1;
    struct Mapping
    {
        void* start = nullptr;
        size_t length = 0;
    };
    // Entry i is the driver's buffer i, because the buffers are mapped in index order; the capture
    // loop relies on this.
    std::vector<Mapping> m_Mappings;
    uint32_t m_Format = 0;
    // Set before the capture thread starts and left alone while it runs, so it reads them without
    // a lock.
    size_t m_Width = 0, m_Height = 0, m_RowBytes = 0;
    Thread m_CaptureThread;
    std::atomic<bool> m_CaptureQuit{false};
};

namespace
{
struct SyntheticDevice
{
    DeviceDescription description;
    // Overrides the session's dimensions when its width is above 0.
    FrameSize frameSize;
    double lastRate = 0.0;
    // The session that receives this device's frames, not owned. Start sets it and Stop clears it,
    // so it does not outlast the session.
    SessionImpl* session = nullptr;
};

// Guards the registry and the session pointers in it. Frame delivery takes a queue mutex while
// holding this one, so code that holds a queue mutex must not ask for this one.
std::mutex& SyntheticMutex()
{
    static std::mutex s_Mutex;
    return s_Mutex;
}

std::vector<SyntheticDevice>& Synthetic()
{
    static std::vector<SyntheticDevice> s_Devices;
    return s_Devices;
}

// A frame waiting for RunMainQueue. The session pointer is not owned; Stop removes the session's
// entries before the session is destroyed.
struct MainQueueEntry
{
    SessionImpl* session;
    FrameBufferPtr frame;
};

std::mutex& MainQueueMutex()
{
    static std::mutex s_Mutex;
    return s_Mutex;
}

std::vector<MainQueueEntry>& MainQueue()
{
    static std::vector<MainQueueEntry> s_Queue;
    return s_Queue;
}

void DropMainQueueFrames(SessionImpl* session)
{
    std::lock_guard<std::mutex> lock(MainQueueMutex());
    std::vector<MainQueueEntry>& queue = MainQueue();
    queue.erase(std::remove_if(queue.begin(), queue.end(), [session](const MainQueueEntry& e) { return e.session == session; }),
                queue.end());
}
} // namespace

std::vector<DeviceDescription> SyntheticDevices()
{
    std::lock_guard<std::mutex> lock(SyntheticMutex());
    std::vector<DeviceDescription> devices;
    for (const SyntheticDevice& device : Synthetic())
        devices.push_back(device.description);
    return devices;
}

void AddSyntheticDevice(const DeviceDescription& device)
{
    std::lock_guard<std::mutex> lock(SyntheticMutex());
    SyntheticDevice added;
    added.description = device;
    Synthetic().push_back(std::move(added));
}

void RemoveSyntheticDevices()
{
    std::lock_guard<std::mutex> lock(SyntheticMutex());
    // A session still open on one keeps its own description.
    Synthetic().clear();
}

// Gives each frame number a colour a test can work out again. Number 300 gives blue 44 (300 -
// 256), green 1 (300 / 256) and red 163, since 300 * 37 = 11100 leaves 92 in its low byte and 255
// - 92 = 163.
void SyntheticFrameColor(uint32_t number, uint8_t bgra[4])
{
    bgra[0] = uint8_t(number);
    bgra[1] = uint8_t(number >> 8);
    bgra[2] = uint8_t(255u - uint8_t(number * 37u));
    bgra[3] = 255;
}

// Applies from the next delivered frame on, so a test can change the size while a session runs. A
// width of 0 or less returns to the session's own dimensions; an unknown name does nothing.
void SetSyntheticFrameSize(const std::string& name, int width, int height)
{
    std::lock_guard<std::mutex> lock(SyntheticMutex());
    for (SyntheticDevice& device : Synthetic())
        if (device.description.name == name)
        {
            device.frameSize = {width, height};
            return;
        }
}

// The rate the session asked for at its last Start, kept after it stops. An unknown name gives
// 0.0, as does a device no session has started on.
double GetSyntheticFrameRate(const std::string& name)
{
    std::lock_guard<std::mutex> lock(SyntheticMutex());
    for (const SyntheticDevice& device : Synthetic())
        if (device.description.name == name)
            return device.lastRate;
    return 0.0;
}

// For the camera queue, true means the receiver has already returned from the frame; for the main
// queue, only that the frame waits for RunMainQueue. False means no such device, no running
// session on it, or a size outside the limits. The receiver must not start, pause or stop a
// synthetic session from within a camera queue delivery, since those calls wait for the mutex held
// here.
bool DeliverSyntheticFrame(const std::string& name, uint32_t number)
{
    // The registry stays locked until the frame is delivered: a session
    // stopping waits for it before its queue goes.
    std::lock_guard<std::mutex> lock(SyntheticMutex());
    for (SyntheticDevice& device : Synthetic())
    {
        if (device.description.name != name)
            continue;
        SessionImpl* session = device.session;
        if (session == nullptr || !session->running.load(std::memory_order_acquire))
            return false;
        FrameSize size = device.frameSize.width > 0 ? device.frameSize : session->Dimensions();
        if (size.width <= 0 || size.height <= 0 || size_t(size.width) > kMaxFrameSide || size_t(size.height) > kMaxFrameSide)
            return false;
        FrameBufferPtr frame = MakeFrameBuffer(size_t(size.width), size_t(size.height));
        uint8_t color[4];
        SyntheticFrameColor(number, color);
        for (size_t i = 0; i < frame->pixels.size(); i += 4)
            std::copy(color, color + 4, frame->pixels.data() + i);
        if (session->queue == kDeliverOnMainQueue)
            session->Dispatch(frame);
        else
            session->RunOnCameraQueue(
                [session, frame]
                {
                    if (session->receiver != nullptr)
                        session->receiver->OnFrame(frame->frame);
                });
        return true;
    }
    return false;
}

// Does nothing for the main queue, or when the thread has stayed alive through a pause, so Start
// can call it each time.
void SessionImpl::StartQueue()
{
    if (m_QueueStarted || queue != kDeliverOnCameraQueue)
        return;
    m_QueueQuit = false;
    m_QueueThread.SetName("cameraQueue");
    m_QueueThread.Run(&SessionImpl::QueueEntry, this);
    m_QueueStarted = true;
}

// The thread quits without running what is still queued. The flag is set under the mutex so that
// the thread cannot check it, miss the notification and then sleep. Joining comes before clearing,
// and after it no receiver call from this queue is in progress.
void SessionImpl::StopQueue()
{
    if (!m_QueueStarted)
        return;
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        m_QueueQuit = true;
    }
    m_QueueWake.notify_all();
    m_QueueThread.WaitForExit();
    m_QueueStarted = false;
    std::lock_guard<std::mutex> lock(m_QueueMutex);
    m_Tasks.clear();
    m_PendingFrame.reset();
}

void* SessionImpl::QueueEntry(void* self)
{
    pthread_setname_np(pthread_self(), "cameraQueue");
    static_cast<SessionImpl*>(self)->QueueLoop();
    return nullptr;
}

// Quitting goes before tasks, and tasks before the pending frame. The lock is released around each
// call out, so the capture thread can replace the pending frame while the receiver is busy and a
// task may post to the queue.
void SessionImpl::QueueLoop()
{
    std::unique_lock<std::mutex> lock(m_QueueMutex);
    for (;;)
    {
        m_QueueWake.wait(lock, [this] { return m_QueueQuit || !m_Tasks.empty() || m_PendingFrame != nullptr; });
        if (m_QueueQuit)
            return;
        if (!m_Tasks.empty())
        {
            std::function<void()> task = std::move(m_Tasks.front());
            m_Tasks.pop_front();
            lock.unlock();
            task();
            lock.lock();
            continue;
        }
        // The local pointer keeps the pixels alive during the receiver's call, even if a newer
        // frame takes the slot meanwhile.
        FrameBufferPtr frame = std::move(m_PendingFrame);
        m_PendingFrame.reset();
        lock.unlock();
        if (receiver != nullptr)
            receiver->OnFrame(frame->frame);
        lock.lock();
    }
}

// Must not be called from the camera queue's own thread, which would wait for itself, nor while
// the queue is being stopped, because a task dropped then never reports back. Synthetic delivery
// meets the second rule by holding the registry mutex, which Stop has to take before it ends the
// queue.
void SessionImpl::RunOnCameraQueue(const std::function<void()>& task)
{
    if (!m_QueueStarted)
        return;
    std::mutex doneMutex;
    std::condition_variable doneWake;
    bool done = false;
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        // Capturing this function's locals by reference works because it does not return before
        // the task has set done.
        m_Tasks.push_back(
            [&]
            {
                task();
                std::lock_guard<std::mutex> doneLock(doneMutex);
                done = true;
                // Notified with the mutex still held: the waiting function cannot return and
                // destroy the condition variable until this lock is released.
                doneWake.notify_all();
            });
    }
    m_QueueWake.notify_all();
    std::unique_lock<std::mutex> doneLock(doneMutex);
    doneWake.wait(doneLock, [&] { return done; });
}

void SessionImpl::Dispatch(const FrameBufferPtr& frame)
{
    if (queue == kDeliverOnMainQueue)
    {
        std::lock_guard<std::mutex> lock(MainQueueMutex());
        std::vector<MainQueueEntry>& pending = MainQueue();
        // One entry per session at most. If frames 1, 2 and 3 arrive between two RunMainQueue
        // calls, the entry ends up holding frame 3 and the receiver sees only that one.
        for (MainQueueEntry& entry : pending)
            if (entry.session == this)
            {
                entry.frame = frame;
                return;
            }
        pending.push_back({this, frame});
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        m_PendingFrame = frame;
    }
    m_QueueWake.notify_all();
}

void SessionImpl::Start()
{
    if (running.load(std::memory_order_acquire))
        return;
    // Before any frame source is connected, because the capture thread may dispatch as soon as it
    // runs.
    StartQueue();
    if (synthetic)
    {
        std::lock_guard<std::mutex> lock(SyntheticMutex());
        // Takes the first entry of that name that is free or already this session's, the latter
        // being the case after a pause. If the device was removed from the registry, the session
        // still counts as running but gets no frames.
        for (SyntheticDevice& entry : Synthetic())
            if (entry.description.name == device.name && (entry.session == nullptr || entry.session == this))
            {
                entry.session = this;
                entry.lastRate = frameRate;
                break;
            }
        running.store(true, std::memory_order_release);
        return;
    }
    // If streaming fails, running stays false, which is how the caller finds out through
    // IsRunning. The queue thread stays up for another try until Stop ends it.
    if (StartStreaming())
        running.store(true, std::memory_order_release);
}

// Ends the flow of frames but keeps the queue thread and the claim on a synthetic device, so a
// later Start resumes with both. A capture node is closed and is opened again by that Start.
void SessionImpl::Pause()
{
    running.store(false, std::memory_order_release);
    if (synthetic)
    {
        // Waits for a frame being delivered.
        std::lock_guard<std::mutex> lock(SyntheticMutex());
        return;
    }
    StopStreaming();
}

// The source goes first, then the queue, then the frames waiting for the main thread; in another
// order a late frame could be queued for a session about to be destroyed. Each step accepts having
// nothing to do, so the destructor can call this after an explicit Stop.
void SessionImpl::Stop()
{
    running.store(false, std::memory_order_release);
    if (synthetic)
    {
        std::lock_guard<std::mutex> lock(SyntheticMutex());
        for (SyntheticDevice& entry : Synthetic())
            if (entry.session == this)
                entry.session = nullptr;
    }
    else
        StopStreaming();
    StopQueue();
    DropMainQueueFrames(this);
}

// Follows the V4L2 order: set the format, set the rate, request buffers, map and queue each one,
// then switch the stream on. The capture thread starts only when all of it worked; a failure after
// the open is undone by StopStreaming.
bool SessionImpl::StartStreaming()
{
    const FrameSize size = Dimensions();
    // Used when the wanted size is not in the list, which can happen when the node's current size
    // is one the scan did not add.
    uint32_t format = V4L2_PIX_FMT_YUYV;
    for (size_t i = 0; i < node.description.sizes.size() && i < node.sizeFormats.size(); ++i)
        if (node.description.sizes[i].width == size.width && node.description.sizes[i].height == size.height)
            format = node.sizeFormats[i];
    // Non-blocking, so that taking a buffer when none is filled answers EAGAIN instead of holding
    // the capture thread, which must keep looking at its quit flag.
    m_Fd = OpenDevice(node.path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_Fd < 0)
        return false;
    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    fmt.fmt.pix.width = uint32_t(size.width);
    fmt.fmt.pix.height = uint32_t(size.height);
    fmt.fmt.pix.pixelformat = format;
    fmt.fmt.pix.field = V4L2_FIELD_NONE;
    bool ok = DeviceControl(m_Fd, VIDIOC_S_FMT, &fmt) == 0;
    // The driver's answer is what frames will have; it is checked like a frame.
    ok = ok && (fmt.fmt.pix.pixelformat == V4L2_PIX_FMT_YUYV || fmt.fmt.pix.pixelformat == V4L2_PIX_FMT_MJPEG) && fmt.fmt.pix.width > 0 &&
         fmt.fmt.pix.height > 0 && fmt.fmt.pix.width <= kMaxFrameSide && fmt.fmt.pix.height <= kMaxFrameSide;
    if (ok)
    {
        m_Format = fmt.fmt.pix.pixelformat;
        m_Width = fmt.fmt.pix.width;
        m_Height = fmt.fmt.pix.height;
        // Rows may be padded, so the driver's distance counts, but never less than the two bytes a
        // YUYV pixel takes. At width 640, a reported 0 becomes 1280 and a reported 1312 stays.
        // MJPEG data has no rows, hence 0.
        m_RowBytes = m_Format == V4L2_PIX_FMT_YUYV ? std::max<size_t>(fmt.fmt.pix.bytesperline, m_Width * 2) : 0;
        if (frameRate > 0.0)
        {
            v4l2_streamparm parm{};
            parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            parm.parm.capture.timeperframe.numerator = 1000;
            // Frame time as a fraction with thousandths of a frame per second kept: 12.5 becomes
            // 1000/12500 second. The cap bounds the value before its conversion to 32 bits. The
            // request's result is ignored, so a driver that refuses a rate still streams at its
            // own.
            parm.parm.capture.timeperframe.denominator = uint32_t(std::min(frameRate, 1000.0) * 1000.0);
            DeviceControl(m_Fd, VIDIOC_S_PARM, &parm);
        }
        v4l2_requestbuffers request{};
        request.count = kStreamBuffers;
        request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        request.memory = V4L2_MEMORY_MMAP;
        // The driver writes back how many buffers it granted, so the loop below runs to that count
        // and not to the one asked for.
        ok = DeviceControl(m_Fd, VIDIOC_REQBUFS, &request) == 0 && request.count > 0 && request.count <= 32;
        for (uint32_t i = 0; ok && i < request.count; ++i)
        {
            v4l2_buffer buffer{};
            buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buffer.memory = V4L2_MEMORY_MMAP;
            buffer.index = i;
            ok = DeviceControl(m_Fd, VIDIOC_QUERYBUF, &buffer) == 0 && buffer.length > 0;
            if (!ok)
                break;
            void* start = Device().Map(m_Fd, buffer.length, buffer.m.offset);
            ok = start != MAP_FAILED;
            if (ok)
            {
                // Recorded before the buffer is queued, so that StopStreaming also unmaps it if
                // queueing fails.
                m_Mappings.push_back({start, buffer.length});
                ok = DeviceControl(m_Fd, VIDIOC_QBUF, &buffer) == 0;
            }
        }
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        ok = ok && DeviceControl(m_Fd, VIDIOC_STREAMON, &type) == 0;
    }
    if (!ok)
    {
        StopStreaming();
        return false;
    }
    // Cleared before the thread starts; left set from an earlier stop, it would end the new loop
    // at once.
    m_CaptureQuit.store(false);
    m_CaptureThread.SetName("cameraCapture");
    m_CaptureThread.Run(&SessionImpl::CaptureEntry, this);
    return true;
}

// Also cleans up after a start that failed halfway, so each part checks what exists. The capture
// thread is joined first because it uses both the descriptor and the mappings; only then is the
// stream switched off, the memory unmapped and the node closed.
void SessionImpl::StopStreaming()
{
    if (m_CaptureThread.IsRunning())
    {
        m_CaptureQuit.store(true);
        m_CaptureThread.WaitForExit();
    }
    if (m_Fd >= 0)
    {
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        DeviceControl(m_Fd, VIDIOC_STREAMOFF, &type);
    }
    for (const Mapping& mapping : m_Mappings)
        Device().Unmap(mapping.start, mapping.length);
    m_Mappings.clear();
    if (m_Fd >= 0)
        CloseDevice(m_Fd);
    m_Fd = -1;
}

void* SessionImpl::CaptureEntry(void* self)
{
    static_cast<SessionImpl*>(self)->CaptureLoop();
    return nullptr;
}

// Turns one driver buffer into BGRA, reading no more than used bytes. On false the capture loop
// discards the frame.
bool SessionImpl::ConvertBuffer(const uint8_t* data, size_t used, FrameBuffer& out) const
{
    if (m_Format == V4L2_PIX_FMT_YUYV)
        return ConvertYUYVToBGRA(data, used, m_RowBytes, m_Width, m_Height, out.pixels.data(), out.frame.rowBytes);
    return DecodeMJPEGToBGRA(data, used, m_Width, m_Height, out.pixels.data(), out.frame.rowBytes);
}

void SessionImpl::CaptureLoop()
{
    while (!m_CaptureQuit.load())
    {
        // The timeout limits how long a stop waits for a camera that sends nothing: the quit flag
        // is checked again after 100 ms at the latest.
        const int ready = Device().Wait(m_Fd, 100);
        if (ready <= 0)
        {
            if (ready < 0 && errno != EINTR)
                return;
            continue;
        }
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        if (DeviceControl(m_Fd, VIDIOC_DQBUF, &buffer) != 0)
        {
            if (errno == EAGAIN)
                continue;
            return;
        }
        // A buffer the driver reports short, flagged bad, or outside the
        // mapping is dropped: nothing past the mapping is read.
        if (buffer.index < m_Mappings.size() && (buffer.flags & V4L2_BUF_FLAG_ERROR) == 0)
        {
            const Mapping& mapping = m_Mappings[buffer.index];
            // The driver's byte count is cut to the mapped length. If it reports 700000 bytes for
            // a mapping of 614400, the conversion is given 614400.
            const size_t used = std::min<size_t>(buffer.bytesused, mapping.length);
            FrameBufferPtr frame = MakeFrameBuffer(m_Width, m_Height);
            if (ConvertBuffer(static_cast<const uint8_t*>(mapping.start), used, *frame))
                Dispatch(frame);
        }
        // Gives the buffer back whether or not its frame was used; otherwise each dropped frame
        // would cost the driver a buffer until none was left to fill. The pixels were converted
        // into a separate frame by now, so the driver may overwrite the buffer.
        DeviceControl(m_Fd, VIDIOC_QBUF, &buffer);
    }
}

// The index counts capture nodes first, then synthetic devices: with two nodes, index 3 is the
// second synthetic device. The nodes are scanned again here, so an index from an earlier listing
// holds only while the devices stay the same. An index past the end gives null.
Session* Session::Open(size_t deviceIndex)
{
    std::vector<CaptureNode> nodes = ScanNodes(Device().Folder());
    SessionImpl* impl = nullptr;
    if (deviceIndex < nodes.size())
    {
        impl = new SessionImpl;
        impl->node = std::move(nodes[deviceIndex]);
        impl->device = impl->node.description;
    }
    else
    {
        std::vector<DeviceDescription> synthetic = SyntheticDevices();
        const size_t index = deviceIndex - nodes.size();
        if (index >= synthetic.size())
            return nullptr;
        impl = new SessionImpl;
        impl->synthetic = true;
        impl->device = std::move(synthetic[index]);
    }
    return new Session(impl);
}

Session::~Session()
{
    delete m_Impl;
}

const DeviceDescription& Session::GetDevice() const
{
    return m_Impl->device;
}

bool Session::CanSetPreset(int width, int height) const
{
    for (const FrameSize& size : m_Impl->device.sizes)
        if (size.width == width && size.height == height)
            return true;
    return false;
}

// A size the device does not list is ignored and the earlier preset stays. A capture node takes up
// a new one when streaming next starts.
void Session::SetPreset(int width, int height)
{
    if (CanSetPreset(width, height))
        m_Impl->preset = {width, height};
}

// Read at Start. For a capture node, 0 or less leaves the driver's rate alone.
void Session::SetFrameRate(double framesPerSecond)
{
    m_Impl->frameRate = framesPerSecond;
}

// Belongs before Start, which creates the camera queue's thread only if that queue is chosen by
// then. The receiver is not owned and must stay valid while frames can reach it.
void Session::SetReceiver(FrameReceiver* receiver, DeliveryQueue queue)
{
    m_Impl->receiver = receiver;
    m_Impl->queue = queue;
}

FrameSize Session::GetDimensions() const
{
    return m_Impl->Dimensions();
}

void Session::Start()
{
    m_Impl->Start();
}

void Session::Pause()
{
    m_Impl->Pause();
}

void Session::Stop()
{
    m_Impl->Stop();
}

bool Session::IsRunning() const
{
    return m_Impl->running.load(std::memory_order_acquire);
}

// Takes the whole list under the lock and calls the receivers without it, so other threads can
// queue frames meanwhile; those wait for the next call. A frame whose session is paused by now is
// discarded, not kept for later.
void RunMainQueue()
{
    std::vector<MainQueueEntry> pending;
    {
        std::lock_guard<std::mutex> lock(MainQueueMutex());
        pending.swap(MainQueue());
    }
    // Sessions stop on the main thread, so each one here is still open.
    for (const MainQueueEntry& entry : pending)
        if (entry.session->receiver != nullptr && entry.session->running.load(std::memory_order_acquire))
            entry.session->receiver->OnFrame(entry.frame->frame);
}
} // namespace VideoCapture
