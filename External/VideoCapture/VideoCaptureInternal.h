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

// The calls the layer makes on capture nodes: the folder they are listed
// in, opening one, its V4L2 requests, mapping and unmapping its buffers,
// waiting for a filled one and closing it. The kernel's ("/dev") unless
// another device is set (the fuzz target answers as a driver would); set it
// while no scan or session runs. The session's capture thread calls Control
// and Wait.
class DeviceInterface
{
public:
    virtual ~DeviceInterface() = default;
    virtual std::string Folder() = 0;
    virtual int Open(const char* path, int flags) = 0;
    virtual int Control(int fd, unsigned long request, void* argument) = 0;
    // MAP_FAILED on failure, as mmap answers.
    virtual void* Map(int fd, size_t length, int64_t offset) = 0;
    virtual void Unmap(void* start, size_t length) = 0;
    // As poll for readable data: above 0 ready, 0 timed out, below 0 an error.
    virtual int Wait(int fd, int timeoutMilliseconds) = 0;
    virtual int Close(int fd) = 0;
};
// Null gives the kernel's calls back.
void SetDeviceInterface(DeviceInterface* device);
DeviceInterface& Device();

int OpenDevice(const char* path, int flags);
int CloseDevice(int fd);
// A request on a capture node, repeated when a signal interrupts it.
int DeviceControl(int fd, unsigned long request, void* argument);

std::vector<CaptureNode> ScanNodes(const std::string& folder);
std::vector<DeviceDescription> SyntheticDevices();
} // namespace VideoCapture
