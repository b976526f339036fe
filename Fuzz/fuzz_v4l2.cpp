// Fuzzes what a V4L2 capture driver answers: the capture layer scans a
// folder of "video<N>" entries through its device interface, which here is
// a driver of the target's own answering each request from the input
// (FuzzV4L2Record.h holds the layout): the capability query, the format,
// size and interval lists and the current format. Every device the scan
// lists has sizes the layer can capture (even widths, sides within its
// limit), frame rates within 0 to 1,000 and a name of at most 32 bytes.
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "External/VideoCapture/VideoCapture.h"
#include "External/VideoCapture/VideoCaptureInternal.h"

namespace
{
void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Answers every request from the input; descriptors are numbers of its own,
// never the kernel's.
class FuzzDriver : public VideoCapture::DeviceInterface
{
public:
    const uint8_t* at = nullptr;
    size_t left = 0;
    int open = 0;

    int Open(const char*, int) override
    {
        ++open;
        return 100000 + open;
    }
    int Close(int fd) override
    {
        Check(fd > 100000 && open > 0);
        --open;
        return 0;
    }
    int Control(int fd, unsigned long request, void* argument) override
    {
        Check(fd > 100000);
        if (left == 0 || (*at & 1) != 0)
        {
            if (left > 0)
            {
                ++at;
                --left;
            }
            errno = EINVAL;
            return -1;
        }
        ++at;
        --left;
        const size_t size = std::min<size_t>(_IOC_SIZE(request), left);
        std::memcpy(argument, at, size);
        at += size;
        left -= size;
        return 0;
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
            Check(fd >= 0);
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
    const std::string& folder = Folder();
    FuzzDriver driver;
    driver.at = data;
    driver.left = size;
    VideoCapture::SetDeviceInterface(&driver);
    const std::vector<VideoCapture::DeviceDescription> devices = VideoCapture::ScanCaptureNodes(folder);
    VideoCapture::SetDeviceInterface(nullptr);
    Check(driver.open == 0);
    Check(devices.size() <= 3);
    for (const VideoCapture::DeviceDescription& device : devices)
    {
        Check(device.name.size() <= 32);
        Check(!device.sizes.empty());
        for (const VideoCapture::FrameSize& s : device.sizes)
            Check(s.width > 0 && s.height > 0 && s.width <= 8192 && s.height <= 8192 && s.width % 2 == 0);
        for (const VideoCapture::FrameRateRange& r : device.frameRates)
            Check(r.maxRate > 0.0 && r.maxRate <= 1000.0 && r.minRate <= r.maxRate);
    }
    return 0;
}
