// The camera-capture layer: the machine's video-capture devices (V4L2 capture
// nodes, and synthetic devices a test adds), a capture session on one of
// them, and its frames handed over as BGRA 32 pixels (bytes B, G, R, A), top
// row first, on the serial "cameraQueue" thread or on the main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace VideoCapture
{
// Where a device sits on the machine.
enum DevicePosition
{
    kPositionUnspecified = 0,
    kPositionBack = 1,
    kPositionFront = 2
};

struct FrameSize
{
    int width = 0;
    int height = 0;
};

// Frames per second a device can run at; a range of one rate has min = max.
struct FrameRateRange
{
    double minRate = 0.0;
    double maxRate = 0.0;
};

struct DeviceDescription
{
    std::string name;
    int position = kPositionUnspecified;
    // The frame sizes the device offers, in its own order.
    std::vector<FrameSize> sizes;
    // The frame-rate ranges of the device's active format, in its own order.
    std::vector<FrameRateRange> frameRates;
};

// One delivered frame: BGRA 32, top row first; valid only during the call.
struct Frame
{
    const uint8_t* pixels = nullptr;
    size_t width = 0;
    size_t height = 0;
    size_t rowBytes = 0;
    // The bytes at pixels: at least (height - 1) x rowBytes + width x 4.
    size_t byteCount = 0;
};

// Whether capture is supported here (it always is on this platform).
bool IsAvailable();

// Every capture device, capture nodes first (in node order), then the
// synthetic devices (in the order they were added).
std::vector<DeviceDescription> ListDevices();

// The capture nodes of a folder: entries named "video<N>" answering the
// capture query with the capture and streaming capabilities, by N. Entries
// that are not such nodes are passed over silently.
std::vector<DeviceDescription> ScanCaptureNodes(const std::string& folder);

// Synthetic devices, for tests: they list after the capture nodes and
// deliver a frame when DeliverSyntheticFrame asks (no camera exists on the
// build machines).
void AddSyntheticDevice(const DeviceDescription& device);
void RemoveSyntheticDevices();
// The colour of synthetic frame `number` (BGRA bytes in memory order).
void SyntheticFrameColor(uint32_t number, uint8_t bgra[4]);
// Makes the next frames of the named synthetic device this size (0 x 0 gives
// the session's preset again).
void SetSyntheticFrameSize(const std::string& name, int width, int height);
// Delivers frame `number` of the first synthetic device with that name, whose
// session is running, and waits until its receiver has had it (a main-queue
// receiver gets it at the next RunMainQueue). False when no session of the
// device is running.
bool DeliverSyntheticFrame(const std::string& name, uint32_t number);
// The frame rate the running or last session of the named synthetic device
// was set to (0 when none was set).
double GetSyntheticFrameRate(const std::string& name);

// Conversions into BGRA 32, top row first. They check every size against the
// source: a source shorter than its size and row length need, a row length
// below the width's bytes, an odd YUYV width, or a JPEG frame that does not
// decode to the given size converts nothing and answers false.
bool ConvertYUYVToBGRA(const uint8_t* source, size_t sourceSize, size_t sourceRowBytes, size_t width, size_t height, uint8_t* destination,
                       size_t destinationRowBytes);
bool DecodeMJPEGToBGRA(const uint8_t* source, size_t sourceSize, size_t width, size_t height, uint8_t* destination,
                       size_t destinationRowBytes);

// Gets the frames of a session; called on the session's delivery thread.
class FrameReceiver
{
public:
    virtual ~FrameReceiver() = default;
    virtual void OnFrame(const Frame& frame) = 0;
};

enum DeliveryQueue
{
    // A serial thread of the session's own, named "cameraQueue".
    kDeliverOnCameraQueue,
    // The main thread, in RunMainQueue.
    kDeliverOnMainQueue
};

class SessionImpl;

// A capture session on one device. Set up (preset, frame rate, receiver)
// before Start; Pause stops the frames and keeps the set-up; Stop ends the
// session and returns once no frame is being delivered. Main thread.
class Session
{
public:
    // The index-th device of ListDevices, or null when there is none.
    static Session* Open(size_t deviceIndex);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const DeviceDescription& GetDevice() const;
    bool CanSetPreset(int width, int height) const;
    void SetPreset(int width, int height);
    // Runs the device at this rate (the maximum of one of its ranges).
    void SetFrameRate(double framesPerSecond);
    void SetReceiver(FrameReceiver* receiver, DeliveryQueue queue);
    // The size frames have after set-up: the preset, or the device's default.
    FrameSize GetDimensions() const;
    void Start();
    void Pause();
    void Stop();
    bool IsRunning() const;

private:
    explicit Session(SessionImpl* impl) : m_Impl(impl) {}
    SessionImpl* m_Impl;
};

// Delivers the frames waiting for main-queue receivers. Main thread.
void RunMainQueue();
} // namespace VideoCapture
