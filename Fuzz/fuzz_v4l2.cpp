// Fuzzes what a V4L2 capture driver answers: through the capture layer's
// device interface, here a driver of the target's own answering each
// request from the input (FuzzV4L2Record.h holds the layout), a session's
// scan lists a folder of three "video<N>" entries (the capability query, the
// format, size and interval lists, the current format) and opens the first
// capture node; its device has sizes the layer can capture (even widths,
// sides within its limit), frame rates within 0 to 1,000 and a name of at
// most 32 bytes. The session then starts at its last size and first rate
// (the format, rate and buffer requests, buffers mapped from the driver's
// own memory), its capture thread takes buffers as the driver hands them
// out until the answers end, and it stops: every frame delivered lies
// within its bytes, and every node and buffer is given back.
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <mutex>
#include <string>
#include <vector>

#include "External/VideoCapture/VideoCapture.h"
#include "External/VideoCapture/VideoCaptureInternal.h"
#include "Fuzz/FuzzCheck.h"

namespace
{
const std::string& Folder();

// Answers every request from the input (the scan's on the main thread, the
// capture thread's while a session runs); descriptors are numbers of its
// own, never the kernel's, and mapped buffers its own memory, filled with
// the input repeated.
class FuzzDriver : public VideoCapture::DeviceInterface
{
public:
    const uint8_t* data = nullptr;
    size_t size = 0;

    std::string Folder() override { return ::Folder(); }
    int Open(const char*, int) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        ++m_Open;
        return 100000 + m_Open;
    }
    int Close(int fd) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        FuzzCheck(fd > 100000 && m_Open > 0);
        --m_Open;
        return 0;
    }
    int Control(int fd, unsigned long request, void* argument) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        FuzzCheck(fd > 100000);
        if (m_At >= size || (data[m_At] & 1) != 0)
        {
            if (m_At < size)
                ++m_At;
            errno = EINVAL;
            return -1;
        }
        ++m_At;
        const size_t length = std::min<size_t>(_IOC_SIZE(request), size - m_At);
        std::memcpy(argument, data + m_At, length);
        m_At += length;
        return 0;
    }
    void* Map(int fd, size_t length, int64_t) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        FuzzCheck(fd > 100000);
        // As a driver whose buffers are at most 16 MiB.
        if (length == 0 || length > (size_t(16) << 20))
            return MAP_FAILED;
        m_Buffers.emplace_back(length);
        std::vector<uint8_t>& buffer = m_Buffers.back();
        for (size_t at = 0; size > 0 && at < length; at += size)
            std::memcpy(buffer.data() + at, data, std::min(size, length - at));
        return buffer.data();
    }
    void Unmap(void* start, size_t length) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        bool found = false;
        for (auto it = m_Buffers.begin(); it != m_Buffers.end(); ++it)
            if (it->data() == start)
            {
                FuzzCheck(it->size() == length);
                m_Buffers.erase(it);
                found = true;
                break;
            }
        FuzzCheck(found);
    }
    // Ready while answers remain.
    int Wait(int fd, int) override
    {
        FuzzCheck(fd > 100000);
        if (!Exhausted())
            return 1;
        usleep(1000);
        return 0;
    }
    bool Exhausted()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_At >= size;
    }
    size_t Position()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_At;
    }
    bool Idle()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Open == 0 && m_Buffers.empty();
    }

private:
    std::mutex m_Mutex;
    size_t m_At = 0;
    int m_Open = 0;
    std::list<std::vector<uint8_t>> m_Buffers;
};

// Every frame delivered: BGRA rows within the bytes it names, all read.
class Receiver : public VideoCapture::FrameReceiver
{
public:
    std::atomic<int> frames{0};
    void OnFrame(const VideoCapture::Frame& frame) override
    {
        FuzzCheck(frame.pixels != nullptr && frame.width > 0 && frame.height > 0 && frame.rowBytes >= frame.width * 4);
        FuzzCheck(frame.byteCount >= (frame.height - 1) * frame.rowBytes + frame.width * 4);
        volatile uint8_t sum = 0;
        for (size_t i = 0; i < frame.byteCount; i += 61)
            sum = sum + frame.pixels[i];
        ++frames;
    }
};

// Kept until the process ends: the clean-up at exit still reads it.
const std::string& Folder()
{
    static const std::string* s_Folder = []
    {
        const char* base = std::getenv("TMPDIR");
        std::string* folder =
            new std::string(std::string(base != nullptr && *base ? base : "/tmp") + "/orvik_fuzz_v4l2_" + std::to_string(getpid()));
        mkdir(folder->c_str(), 0700);
        for (const char* name : {"video0", "video1", "video2"})
        {
            const int fd = ::open((*folder + "/" + name).c_str(), O_WRONLY | O_CREAT, 0600);
            FuzzCheck(fd >= 0);
            ::close(fd);
        }
        return folder;
    }();
    return *s_Folder;
}

void RemoveFolder()
{
    for (const char* name : {"video0", "video1", "video2"})
        unlink((Folder() + "/" + name).c_str());
    rmdir(Folder().c_str());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = []
    {
        Folder();
        std::atexit(&RemoveFolder);
        return true;
    }();
    (void)s_Ready;
    FuzzDriver driver;
    driver.data = data;
    driver.size = size;
    VideoCapture::SetDeviceInterface(&driver);
    // The session's scan lists the folder's nodes; the first is opened.
    if (VideoCapture::Session* session = VideoCapture::Session::Open(0))
    {
        const VideoCapture::DeviceDescription& device = session->GetDevice();
        FuzzCheck(device.name.size() <= 32);
        FuzzCheck(!device.sizes.empty());
        for (const VideoCapture::FrameSize& s : device.sizes)
            FuzzCheck(s.width > 0 && s.height > 0 && s.width <= 8192 && s.height <= 8192 && s.width % 2 == 0);
        for (const VideoCapture::FrameRateRange& r : device.frameRates)
            FuzzCheck(r.maxRate > 0.0 && r.maxRate <= 1000.0 && r.minRate <= r.maxRate);
        // The last size, at the first range's rate: the requests of the
        // set-up, then buffers as the capture thread takes them.
        const VideoCapture::FrameSize preset = device.sizes.back();
        FuzzCheck(session->CanSetPreset(preset.width, preset.height));
        session->SetPreset(preset.width, preset.height);
        if (!device.frameRates.empty())
            session->SetFrameRate(device.frameRates[0].maxRate);
        Receiver receiver;
        session->SetReceiver(&receiver, VideoCapture::kDeliverOnCameraQueue);
        session->Start();
        // Until the answers end or the capture thread stops asking.
        size_t last = size_t(-1);
        for (int idle = 0; idle < 5 && session->IsRunning() && !driver.Exhausted();)
        {
            usleep(1000);
            const size_t at = driver.Position();
            idle = at == last ? idle + 1 : 0;
            last = at;
        }
        session->Stop();
        delete session;
    }
    VideoCapture::SetDeviceInterface(nullptr);
    FuzzCheck(driver.Idle());
    return 0;
}
