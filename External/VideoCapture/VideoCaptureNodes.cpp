// The capture nodes: "video<N>" entries of a folder that answer the V4L2
// capture query, their frame sizes (YUYV and MJPEG) and frame-rate ranges.
#include <dirent.h>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "External/VideoCapture/VideoCapture.h"
#include "External/VideoCapture/VideoCaptureInternal.h"

namespace VideoCapture
{
namespace
{
// No driver list is walked further than this.
constexpr unsigned kMaxListEntries = 64;

// Sizes offered for a node whose sizes are a range rather than a list.
const FrameSize kRangeSizes[] = {{192, 144}, {320, 240}, {480, 360}, {640, 480}, {960, 540}, {1280, 720}, {1920, 1080}};

// The number of a "video<N>" entry, or -1.
long NodeNumber(const char* name)
{
    // A bare "video" has no number, and the length limit leaves at most nine digits, so the sum
    // below stays under 1,000,000,000 and cannot overflow a 32-bit long. "video12" gives 12;
    // "video1a" is refused at the letter.
    if (std::strncmp(name, "video", 5) != 0 || name[5] == '\0' || std::strlen(name) > 14)
        return -1;
    long number = 0;
    for (const char* c = name + 5; *c != '\0'; ++c)
    {
        if (*c < '0' || *c > '9')
            return -1;
        number = number * 10 + (*c - '0');
    }
    return number;
}

// The width must be even because YUYV stores pixels in pairs, four bytes for two pixels sharing
// their colour samples. 640 x 480 passes; 641 x 480 and 8194 x 480 do not.
bool SizeUsable(uint32_t width, uint32_t height)
{
    return width > 0 && height > 0 && width <= kMaxFrameSide && height <= kMaxFrameSide && (width & 1u) == 0;
}

// Keeps description.sizes and sizeFormats parallel: entry i of one belongs to entry i of the
// other, so both grow together here. A size already listed is skipped, so when a node offers 640 x
// 480 in two formats, the one its driver lists first is kept.
void AddSize(CaptureNode& node, uint32_t format, uint32_t width, uint32_t height)
{
    if (!SizeUsable(width, height))
        return;
    for (const FrameSize& size : node.description.sizes)
        if (size.width == int(width) && size.height == int(height))
            return;
    node.description.sizes.push_back({int(width), int(height)});
    node.sizeFormats.push_back(format);
}

// Lists the node's sizes in one format by asking for index 0, 1, 2 and so on until the driver
// refuses. The entry limit ends the walk even for a driver that never does.
void ReadSizes(int fd, CaptureNode& node, uint32_t format)
{
    for (unsigned index = 0; index < kMaxListEntries; ++index)
    {
        v4l2_frmsizeenum size{};
        size.index = index;
        size.pixel_format = format;
        if (DeviceControl(fd, VIDIOC_ENUM_FRAMESIZES, &size) != 0)
            return;
        if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE)
        {
            AddSize(node, format, size.discrete.width, size.discrete.height);
            continue;
        }
        const v4l2_frmsize_stepwise& range = size.stepwise;
        // A step of 0 would make the remainders below divide by zero, so it counts as 1.
        const uint32_t stepX = std::max<uint32_t>(range.step_width, 1), stepY = std::max<uint32_t>(range.step_height, 1);
        for (const FrameSize& candidate : kRangeSizes)
        {
            const uint32_t w = uint32_t(candidate.width), h = uint32_t(candidate.height);
            // A candidate must lie in the range and on the driver's grid. With a minimum height of
            // 32 and a step of 16, 144 fits (112 is 7 steps) while 1080 does not (1048 leaves 8).
            // The minimum is compared first, so the unsigned subtractions cannot wrap.
            if (w >= range.min_width && w <= range.max_width && h >= range.min_height && h <= range.max_height &&
                (w - range.min_width) % stepX == 0 && (h - range.min_height) % stepY == 0)
                AddSize(node, format, w, h);
        }
        // A stepwise or continuous answer describes the whole range in one entry, so there is no
        // next index to ask for.
        return;
    }
}

// V4L2 gives the time between frames as a fraction of a second, and the rate is its inverse: 1/30
// becomes 30.0 and 1001/30000 about 29.97. A zero numerator gives 0.0 instead of a division by
// zero.
double Rate(const v4l2_fract& interval)
{
    return interval.numerator == 0 ? 0.0 : double(interval.denominator) / double(interval.numerator);
}

void ReadFrameRates(int fd, CaptureNode& node, uint32_t format, FrameSize size)
{
    for (unsigned index = 0; index < kMaxListEntries; ++index)
    {
        v4l2_frmivalenum interval{};
        interval.index = index;
        interval.pixel_format = format;
        interval.width = uint32_t(size.width);
        interval.height = uint32_t(size.height);
        if (DeviceControl(fd, VIDIOC_ENUM_FRAMEINTERVALS, &interval) != 0)
            return;
        FrameRateRange range;
        if (interval.type == V4L2_FRMIVAL_TYPE_DISCRETE)
            range.minRate = range.maxRate = Rate(interval.discrete);
        else
        {
            // The longest interval is the lowest rate, so the ends swap: intervals from 1/30 to
            // 1/5 second become rates from 5 to 30.
            range.minRate = Rate(interval.stepwise.max);
            range.maxRate = Rate(interval.stepwise.min);
        }
        // Drops rates that are zero, above 1000 or in reverse order, which also removes intervals
        // with a zero numerator at the fast end.
        if (range.maxRate > 0.0 && range.maxRate <= 1000.0 && range.minRate <= range.maxRate)
            node.description.frameRates.push_back(range);
        if (interval.type != V4L2_FRMIVAL_TYPE_DISCRETE)
            return;
    }
}

// Fills node and returns true only for a streaming capture node with at least one usable size. On
// false, node may be partly filled, so the caller must discard it.
bool ReadNode(const std::string& path, CaptureNode& node)
{
    const int fd = OpenDevice(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    v4l2_capability capability{};
    bool ok = DeviceControl(fd, VIDIOC_QUERYCAP, &capability) == 0;
    if (ok)
    {
        // The capabilities field covers the whole physical device, which may own several nodes;
        // device_caps, when the driver provides it, covers just the node that was opened.
        const uint32_t caps = (capability.capabilities & V4L2_CAP_DEVICE_CAPS) != 0 ? capability.device_caps : capability.capabilities;
        ok = (caps & V4L2_CAP_VIDEO_CAPTURE) != 0 && (caps & V4L2_CAP_STREAMING) != 0;
    }
    if (ok)
    {
        node.path = path;
        const char* card = reinterpret_cast<const char*>(capability.card);
        // The length is bounded by the array, so a card name that fills it without a terminating
        // zero is not read past its end.
        node.description.name.assign(card, strnlen(card, sizeof(capability.card)));
        node.description.position = kPositionUnspecified;
        for (unsigned index = 0; index < kMaxListEntries; ++index)
        {
            v4l2_fmtdesc format{};
            format.index = index;
            format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            if (DeviceControl(fd, VIDIOC_ENUM_FMT, &format) != 0)
                break;
            if (format.pixelformat == V4L2_PIX_FMT_YUYV || format.pixelformat == V4L2_PIX_FMT_MJPEG)
                ReadSizes(fd, node, format.pixelformat);
        }
        v4l2_format current{};
        current.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (DeviceControl(fd, VIDIOC_G_FMT, &current) == 0)
            node.current = {int(current.fmt.pix.width), int(current.fmt.pix.height)};
        // Looks for the node's current size in the list, so that the frame rates read below belong
        // to the size in use. Without a match, index 0 stands and the rates are those of the first
        // listed size.
        size_t chosen = 0;
        for (size_t i = 0; i < node.description.sizes.size(); ++i)
            if (node.description.sizes[i].width == node.current.width && node.description.sizes[i].height == node.current.height)
                chosen = i;
        if (node.description.sizes.empty())
            ok = false;
        else
        {
            if (!SizeUsable(uint32_t(node.current.width), uint32_t(node.current.height)) || chosen >= node.sizeFormats.size())
                node.current = node.description.sizes[0];
            ReadFrameRates(fd, node, node.sizeFormats[chosen], node.description.sizes[chosen]);
        }
    }
    // Reached whether or not the node qualified, so the descriptor is closed on each path after a
    // successful open.
    CloseDevice(fd);
    return ok;
}
} // namespace

namespace
{
class KernelDevice : public DeviceInterface
{
public:
    std::string Folder() override { return "/dev"; }
    int Open(const char* path, int flags) override { return open(path, flags); }
    int Control(int fd, unsigned long request, void* argument) override { return ioctl(fd, request, argument); }
    void* Map(int fd, size_t length, int64_t offset) override
    {
        return mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, off_t(offset));
    }
    void Unmap(void* start, size_t length) override { munmap(start, length); }
    int Wait(int fd, int timeoutMilliseconds) override
    {
        pollfd waiting{fd, POLLIN, 0};
        // Only the count is returned, not the events. poll also counts a descriptor with an error
        // or hang-up as ready, so the caller learns of that from its next request.
        return poll(&waiting, 1, timeoutMilliseconds);
    }
    int Close(int fd) override { return close(fd); }
};

KernelDevice s_Kernel;
// Not owned: a device set here must outlive its use, until another one or null replaces it.
DeviceInterface* s_Device = &s_Kernel;
} // namespace

void SetDeviceInterface(DeviceInterface* device)
{
    s_Device = device != nullptr ? device : &s_Kernel;
}

DeviceInterface& Device()
{
    return *s_Device;
}

int OpenDevice(const char* path, int flags)
{
    return s_Device->Open(path, flags);
}

int CloseDevice(int fd)
{
    return s_Device->Close(fd);
}

// errno is left as the last attempt set it, and the capture loop reads it to tell "no buffer yet"
// from a real failure. A replacement device must therefore set errno when it returns -1.
int DeviceControl(int fd, unsigned long request, void* argument)
{
    int result;
    do
        result = s_Device->Control(fd, request, argument);
    while (result == -1 && errno == EINTR);
    return result;
}

// Lists the folder through the file system itself, not through the device interface, so a
// replacement device's folder must really hold "video<N>" entries. A folder that cannot be opened
// gives an empty list.
std::vector<CaptureNode> ScanNodes(const std::string& folder)
{
    std::vector<std::pair<long, std::string>> entries;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (const dirent* entry = readdir(dir))
        {
            const long number = NodeNumber(entry->d_name);
            if (number >= 0 && entries.size() < 256)
                entries.emplace_back(number, entry->d_name);
        }
        closedir(dir);
    }
    // readdir promises no order. Sorting by number puts "video2" before "video10", which a sort by
    // name would not, and gives stable positions for the device indices used to open sessions.
    std::sort(entries.begin(), entries.end());
    std::vector<CaptureNode> nodes;
    for (const auto& entry : entries)
    {
        CaptureNode node;
        if (ReadNode(folder + "/" + entry.second, node))
            nodes.push_back(std::move(node));
    }
    return nodes;
}

std::vector<DeviceDescription> ScanCaptureNodes(const std::string& folder)
{
    std::vector<DeviceDescription> devices;
    for (CaptureNode& node : ScanNodes(folder))
        devices.push_back(std::move(node.description));
    return devices;
}

bool IsAvailable()
{
    return true;
}

// Capture nodes come first and synthetic devices after them. Session::Open counts in the same
// order, so a change here must be made there too.
std::vector<DeviceDescription> ListDevices()
{
    std::vector<DeviceDescription> devices = ScanCaptureNodes(s_Device->Folder());
    for (DeviceDescription& device : SyntheticDevices())
        devices.push_back(std::move(device));
    return devices;
}
} // namespace VideoCapture
