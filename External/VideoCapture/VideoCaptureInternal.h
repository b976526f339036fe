// What the capture layer's files share: size limits, the frame-size check,
// the capture nodes' details and the synthetic devices' registry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "External/VideoCapture/VideoCapture.h"

namespace VideoCapture
{
// No side of a frame is longer, and no compressed frame larger.
constexpr size_t kMaxFrameSide = 8192;
constexpr size_t kMaxCompressedFrame = size_t(64) << 20;

// Whether height rows of width pixels of bytesPerPixel, rows sourceRowBytes
// apart, lie within sourceSize bytes (sizes within the limits).
bool FrameFits(size_t sourceSize, size_t sourceRowBytes, size_t width, size_t height, size_t bytesPerPixel);

// A capture node as the scan found it.
struct CaptureNode
{
    std::string path;
    DeviceDescription description;
    // The pixel format (a V4L2 four-character code) of each size.
    std::vector<uint32_t> sizeFormats;
    // The node's format when it was scanned.
    FrameSize current;
};

// The calls the layer makes on a capture node: opening it, its V4L2
// requests and closing it. The kernel's unless another device is set (the
// fuzz target answers as a driver would); set it while no scan or session
// runs.
class DeviceInterface
{
public:
    virtual ~DeviceInterface() = default;
    virtual int Open(const char* path, int flags) = 0;
    virtual int Control(int fd, unsigned long request, void* argument) = 0;
    virtual int Close(int fd) = 0;
};
// Null gives the kernel's calls back.
void SetDeviceInterface(DeviceInterface* device);

int OpenDevice(const char* path, int flags);
int CloseDevice(int fd);
// A request on a capture node, repeated when a signal interrupts it.
int DeviceControl(int fd, unsigned long request, void* argument);

std::vector<CaptureNode> ScanNodes(const std::string& folder);
std::vector<DeviceDescription> SyntheticDevices();
} // namespace VideoCapture
