// The camera texture (class 158) over the capture layer: the machine's
// cameras listed under unique names, a capture controller per running
// texture whose frames are copied, flipped, into the pixel buffer on the
// delivery thread and uploaded by the per-frame update.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "External/VideoCapture/VideoCapture.h"
#include "Runtime/Video/BaseWebCamTexture.h"

// One camera of the native device list (the same names and order as the
// script-side list, without managed strings).
struct WebCamDeviceRecord
{
    std::string name;
    int flags = 0; // kWebCamFrontFacing
};

struct WebCamResolution
{
    int width;
    int height;
};
// The capture presets, smallest first.
extern const WebCamResolution kAvailableResolutions[6];

// Copies one frame flipped into dst (bottom row first) and gives its size;
// with a null dst only the size. The destination row holds the width's
// pixels, plus one without non-power-of-two support when the width is not a
// power of two: the caller's buffer is one of that frame size. False when
// the frame's rows do not lie within its bytes (nothing is copied then).
bool DecodeCVImageBufferFrame(const VideoCapture::Frame& buffer, size_t& width, size_t& height, void* dst);

// The capture object of a running texture. Frames arrive on the session's
// delivery thread; every other message comes from the main thread.
class MyAVController : public VideoCapture::FrameReceiver
{
public:
    explicit MyAVController(Mutex& frameLock) : m_FrameLock(frameLock) {}
    ~MyAVController() override;

    // Sets up a session on the index-th camera (the requested height is not
    // used); false when the camera is gone.
    bool InitCapture(int index, int width, int height, int fps, bool readable);
    // Whether the texture has handed no pixel buffer over yet (or the
    // frames' size changed and the buffer must be made again).
    bool NeedInitTexture() const { return m_ImageBuffer == nullptr || m_NeedsResize; }
    // Hands over the pixel buffer made for width x height frames. Under the
    // frame lock.
    void InitTexture(uint32_t* buffer, size_t width, size_t height);
    // The frame callback.
    void OnFrame(const VideoCapture::Frame& frame) override;
    void Start();
    void Pause();
    void Stop();

    VideoCapture::FrameSize GetCaptureSize() const;
    bool IsFrontFacing() const { return m_isFrontFacing; }
    // A frame arrived since the last ClearUpdated (acquire).
    bool IsUpdated() const { return m_IsUpdated.load(std::memory_order_acquire); }
    void ClearUpdated() { m_IsUpdated.store(false, std::memory_order_release); }
    // The last frame's size; under the frame lock.
    size_t GetWidth() const { return m_Width; }
    size_t GetHeight() const { return m_Height; }
    // Frames skipped because their size was not the buffer's (tests).
    int GetSkippedFrames() const { return m_SkippedFrames.load(std::memory_order_relaxed); }

private:
    Mutex& m_FrameLock;
    VideoCapture::Session* m_CaptureSession = nullptr;
    uint32_t* m_ImageBuffer = nullptr;
    size_t m_BufferWidth = 0;
    size_t m_BufferHeight = 0;
    size_t m_Width = 0;
    size_t m_Height = 0;
    bool m_isFrontFacing = false;
    bool m_NeedsResize = false;
    std::atomic<bool> m_IsUpdated{false};
    std::atomic<int> m_SkippedFrames{0};
};

class WebCamTexture : public BaseWebCamTexture
{
public:
    WebCamTexture(MemLabelId label, ObjectCreationMode mode) : BaseWebCamTexture(label, mode) {}
    ~WebCamTexture() override;

    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClass();
    static int GetClassIDStatic() { return kClassID; }
    int GetClassIDVirtualInternal() const override { return kClassID; }
    static constexpr int kClassID = 158;

    void Update() override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    TextureFormat GetBufferTextureFormat() const override { return kTexFormatBGRA32; }
    bool IsRunning() const override { return m_IsRunning; }
    void ThreadedCleanup();

    // The script-side list of the machine's cameras (managed names).
    static void GetDeviceNames(MonoWebCamDevices& devices, bool unused);
    // The same list with native names.
    static void GetDeviceNames(std::vector<WebCamDeviceRecord>& devices);
    static void EnsureUniqueName(MonoWebCamDevice& device, const MonoWebCamDevices& devices);
    static void EnsureUniqueName(std::string& name, const std::vector<WebCamDeviceRecord>& devices);
    // The index of the named camera (the first when the name is empty), or -1.
    static int GetDeviceIdFromDeviceList(const std::string& name);

    void Create();
    MyAVController* GetController() const { return m_Controller; }

private:
    void ReleaseController();

    bool m_IsRunning = false;
    MyAVController* m_Controller = nullptr;
};

void RegisterClass_WebCamTexture();
