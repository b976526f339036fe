/*
 * Turns the cameras found by the capture layer into running textures. Play builds a MyAVController
 * through Create, which opens a session and hands it the texture's pixel buffer; from then on
 * OnFrame fills that buffer and Update uploads it. The two sides meet at one frame lock, owned by
 * the texture side and lent to the controller, and at an atomic flag that says a frame is waiting.
 * A frame of another size is not copied but asks Update for a new buffer. Teardown has a fixed
 * order: the session stops first, without the frame lock, and the pixel memory goes after it.
 */
#include "PlatformDependent/Linux/Video/WebCamTexture.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Utilities/LogAssert.h"

const WebCamResolution kAvailableResolutions[6] = {{192, 144}, {320, 240}, {480, 360}, {640, 480}, {960, 540}, {1280, 720}};

namespace
{
// A power of two has a single set bit, so clearing its lowest set bit leaves 0: 8 & 7 is 0, while
// 6 & 5 is 4. Zero would pass that test and is ruled out by itself.
bool IsPowerOfTwo(size_t value)
{
    return value != 0 && (value & (value - 1)) == 0;
}

// The name made unique against the names taken: " 1", " 2", ... appended
// while the current name is taken.
template <class Taken> std::string UniqueName(std::string name, Taken taken)
{
    // The suffixes pile up, because each round tests and extends the name made by the round
    // before. With "Cam" and "Cam 1" taken, "Cam" becomes "Cam 1" and then "Cam 1 2".
    for (int n = 1; taken(name) && n < std::numeric_limits<int>::max(); ++n)
        name += Format(" %d", n);
    return name;
}
} // namespace

// The size is written before the frame is checked, so the caller has it even when the result is
// false. The byte count sum could wrap for a huge rowBytes, but the last test then rejects the
// frame: once rowBytes * height fits, the smaller sum fits too.
bool DecodeCVImageBufferFrame(const VideoCapture::Frame& buffer, size_t& width, size_t& height, void* dst)
{
    width = buffer.width;
    height = buffer.height;
    if (dst == nullptr)
        return true;
    // Rows that do not lie within the frame's bytes are never read.
    if (buffer.pixels == nullptr || width == 0 || height == 0 || width > (size_t(1) << 16) || height > (size_t(1) << 16) ||
        buffer.rowBytes < width * 4 || buffer.byteCount < (height - 1) * buffer.rowBytes + width * 4 ||
        buffer.rowBytes > std::numeric_limits<size_t>::max() / height)
        return false;
    // This must match the row length the pixel buffer was made with, or the rows come out slanted.
    // Without non-power-of-two support a 640 pixel wide frame is laid out in rows of 641, while a
    // 512 pixel one stays at 512.
    const size_t w = !IsPowerOfTwo(width) && !IsNPOTTextureAllowed(false) ? width + 1 : width;
    const size_t destinationRow = size_t(GetRowBytesFromWidthAndFormat(int(w), kTexFormatBGRA32));
    uint8_t* out = static_cast<uint8_t*>(dst);
    // Destination row 0 takes source row height - 1. The two row lengths may differ, so rows are
    // copied one by one and the padding of either side is left alone.
    for (size_t row = 0; row < height; ++row)
        std::memcpy(out + row * destinationRow, buffer.pixels + (height - 1 - row) * buffer.rowBytes, width * 4);
    return true;
}

MyAVController::~MyAVController()
{
    Stop();
}

bool MyAVController::InitCapture(int index, int width, int, int fps, bool readable)
{
    // A new capture starts without a buffer, so NeedInitTexture holds until InitTexture is called.
    m_ImageBuffer = nullptr;
    m_Width = 0;
    m_Height = 0;
    if (index < 0)
        return false;
    m_CaptureSession = VideoCapture::Session::Open(size_t(index));
    if (m_CaptureSession == nullptr)
        return false;
    const VideoCapture::DeviceDescription& device = m_CaptureSession->GetDevice();
    m_isFrontFacing = device.position == VideoCapture::kPositionFront;

    // The device runs at the maximum rate of the range closest to the
    // request; the first such range wins a tie.
    float best = std::numeric_limits<float>::infinity();
    double chosenRate = 0.0;
    for (const VideoCapture::FrameRateRange& range : device.frameRates)
    {
        // The request is clamped into the range, and the distance is how far the clamp moved it.
        // For 30 fps, a range of 5 to 15 gives distance 15 and a range of 24 to 60 gives 0, so the
        // second wins and its maximum of 60 is set.
        const double rate = fps > range.maxRate ? range.maxRate : (fps > range.minRate ? double(fps) : range.minRate);
        const float distance = std::fabs(float(fps) - float(rate));
        if (distance < best)
        {
            chosenRate = range.maxRate;
            best = distance;
        }
    }
    // With no frame rate range listed the rate stays 0 and the session keeps its own.
    if (chosenRate > 0.0)
        m_CaptureSession->SetFrameRate(chosenRate);

    // Readable textures get their frames on the camera queue. The others get them on the main
    // queue, which moves when Update runs it.
    m_CaptureSession->SetReceiver(this, readable ? VideoCapture::kDeliverOnCameraQueue : VideoCapture::kDeliverOnMainQueue);

    int chosen = -1;
    for (int i = 0; i < 6; ++i)
    {
        const WebCamResolution& entry = kAvailableResolutions[i];
        // The width alone decides, and a preset the camera refuses is passed over. A request of
        // 800 is 160 away from both 640 and 960; the strict comparison keeps the earlier one,
        // 640x480.
        if (chosen < 0 || std::abs(width - entry.width) < std::abs(width - kAvailableResolutions[chosen].width))
        {
            if (m_CaptureSession->CanSetPreset(entry.width, entry.height))
                chosen = i;
        }
    }
    if (chosen >= 0)
        m_CaptureSession->SetPreset(kAvailableResolutions[chosen].width, kAvailableResolutions[chosen].height);
    return true;
}

void MyAVController::InitTexture(uint32_t* buffer, size_t width, size_t height)
{
    m_ImageBuffer = buffer;
    m_BufferWidth = width;
    m_BufferHeight = height;
    m_NeedsResize = false;
}

void MyAVController::OnFrame(const VideoCapture::Frame& frame)
{
    // Held for the whole copy, so the main thread can neither replace the buffer nor upload it
    // half written.
    Mutex::AutoLock lock(m_FrameLock);
    size_t width = 0, height = 0;
    // A null destination reads the size alone, which is compared with the buffer's before a byte
    // is written into it.
    DecodeCVImageBufferFrame(frame, width, height, nullptr);
    if (m_ImageBuffer != nullptr && (width != m_BufferWidth || height != m_BufferHeight))
    {
        // The buffer was made for another size: the frame is skipped and the
        // next update makes the buffer again for the new size.
        m_Width = width;
        m_Height = height;
        m_NeedsResize = true;
        m_SkippedFrames.fetch_add(1, std::memory_order_relaxed);
        m_IsUpdated.store(true, std::memory_order_release);
        return;
    }
    // Without a buffer this again yields just the size and succeeds, so the flag below still leads
    // Update to make one. A frame that fails the checks leaves the flag and the stored size as
    // they were.
    if (!DecodeCVImageBufferFrame(frame, width, height, m_ImageBuffer))
        return;
    m_Width = width;
    m_Height = height;
    m_IsUpdated.store(true, std::memory_order_release);
}

void MyAVController::Start()
{
    if (m_CaptureSession != nullptr)
        m_CaptureSession->Start();
}

void MyAVController::Pause()
{
    if (m_CaptureSession != nullptr)
        m_CaptureSession->Pause();
}

void MyAVController::Stop()
{
    // Makes a second call harmless: ReleaseController stops the controller and the destructor then
    // stops it again.
    if (m_CaptureSession == nullptr)
        return;
    // Returns once no frame is being delivered.
    m_CaptureSession->Stop();
    delete m_CaptureSession;
    m_CaptureSession = nullptr;
}

VideoCapture::FrameSize MyAVController::GetCaptureSize() const
{
    return m_CaptureSession != nullptr ? m_CaptureSession->GetDimensions() : VideoCapture::FrameSize{};
}

WebCamTexture::~WebCamTexture()
{
    // The controller goes before the lock is taken. Stopping waits for a frame under delivery, and
    // that frame may itself be waiting for the lock, so the opposite order could hang.
    ThreadedCleanup();
    Mutex::AutoLock lock(m_FrameLock);
    ReleaseVideoMemory();
}

Object* WebCamTexture::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(WebCamTexture, label)(label, mode);
}

void WebCamTexture::RegisterClass()
{
    // The parent class has to be registered before a class that names it as its parent.
    if (Object::ClassIDToRTTI(CLASS_Texture) == nullptr)
        Texture::RegisterClass();
    Object::RegisterClass(kClassID, CLASS_Texture, "WebCamTexture", sizeof(WebCamTexture), PRODUCE, false, false);
}

void RegisterClass_WebCamTexture()
{
    RegisterInitializeClassCallback(WebCamTexture::kClassID, WebCamTexture::RegisterClass, nullptr, nullptr, nullptr);
}

void WebCamTexture::ReleaseController()
{
    if (m_Controller == nullptr)
        return;
    m_Controller->Stop();
    ORVIK_DELETE(m_Controller, kMemWebCam);
    m_Controller = nullptr;
}

void WebCamTexture::ThreadedCleanup()
{
    ReleaseController();
}

void WebCamTexture::GetDeviceNames(std::vector<WebCamDeviceRecord>& devices)
{
    devices.clear();
    if (!VideoCapture::IsAvailable())
        return;
    // Every device adds one record, in the order listed. GetDeviceIdFromDeviceList returns a
    // position in this list and InitCapture opens the camera at that position, so leaving a device
    // out would shift the ones after it.
    for (const VideoCapture::DeviceDescription& device : VideoCapture::ListDevices())
    {
        WebCamDeviceRecord record;
        record.name = device.name;
        record.flags = device.position == VideoCapture::kPositionFront ? kWebCamFrontFacing : 0;
        EnsureUniqueName(record.name, devices);
        devices.push_back(std::move(record));
    }
}

void WebCamTexture::GetDeviceNames(MonoWebCamDevices& devices, bool)
{
    devices.clear();
    if (!VideoCapture::IsAvailable())
    {
        ErrorString("Video Capture is not available on this device. Make sure you are running iOS 4.0 or newer");
        return;
    }
    for (const VideoCapture::DeviceDescription& device : VideoCapture::ListDevices())
    {
        MonoWebCamDevice entry;
        entry.name = scripting_string_new(device.name);
        entry.flags = device.position == VideoCapture::kPositionFront ? kWebCamFrontFacing : 0;
        EnsureUniqueName(entry, devices);
        devices.push_back(entry);
    }
}

void WebCamTexture::EnsureUniqueName(MonoWebCamDevice& device, const MonoWebCamDevices& devices)
{
    // Managed names are turned into native strings for the comparison, and the result into a new
    // managed string. Both lists go through UniqueName, so a name picked by a script is found
    // again in the native list.
    std::vector<std::string> taken;
    for (const MonoWebCamDevice& other : devices)
        taken.push_back(scripting_cpp_string_for(other.name));
    const std::string name = UniqueName(scripting_cpp_string_for(device.name), [&taken](const std::string& candidate)
                                        { return std::find(taken.begin(), taken.end(), candidate) != taken.end(); });
    device.name = scripting_string_new(name);
}

void WebCamTexture::EnsureUniqueName(std::string& name, const std::vector<WebCamDeviceRecord>& devices)
{
    name = UniqueName(name,
                      [&devices](const std::string& candidate)
                      {
                          for (const WebCamDeviceRecord& other : devices)
                              if (other.name == candidate)
                                  return true;
                          return false;
                      });
}

int WebCamTexture::GetDeviceIdFromDeviceList(const std::string& name)
{
    // The native list: the same names and order as the script-side list.
    std::vector<WebCamDeviceRecord> devices;
    GetDeviceNames(devices);
    if (!name.empty())
    {
        for (size_t i = 0; i < devices.size(); ++i)
            if (devices[i].name == name)
                return int(i);
        ErrorString("Cannot find webcam device " + name + ".");
        return -1;
    }
    if (!devices.empty())
        return 0;
    ErrorString("No available webcams are found. Either there is no webcam connected, or they are all in use by other "
                "applications (like Skype).");
    return -1;
}

void WebCamTexture::Create()
{
    const int index = GetDeviceIdFromDeviceList(GetDeviceName());
    if (index == -1)
        return;
    m_Controller = ORVIK_NEW(MyAVController, kMemWebCam)(m_FrameLock);
    const float fps = GetRequestedFPS();
    // Converting a NaN or an out-of-range float to int is undefined in C++, so such a rate becomes
    // 0. Fractions are cut: 29.97 becomes 29.
    const int wholeFps = std::isfinite(fps) && fps > -2147483648.0f && fps < 2147483648.0f ? int(fps) : 0;
    if (!m_Controller->InitCapture(index, GetRequestedWidth(), GetRequestedHeight(), wholeFps, m_IsReadable))
    {
        m_IsRunning = false;
        // Stop looks at the controller as well as at the running flag, so the controller made
        // above is released although nothing runs yet.
        Stop();
        return;
    }
    m_IsRunning = true;
    const VideoCapture::FrameSize size = m_Controller->GetCaptureSize();
    // The buffer and its size reach the controller under one lock, so OnFrame can't see a new
    // buffer with an old size.
    Mutex::AutoLock lock(m_FrameLock);
    InitVideoMemory(size.width, size.height);
    m_Controller->InitTexture(GetImageBuffer(), size_t(size.width), size_t(size.height));
}

void WebCamTexture::Play()
{
    // A paused texture still counts as running, so it goes on with its session instead of opening
    // the camera again.
    if (!m_IsRunning)
        Create();
    if (m_IsRunning && m_Controller != nullptr)
        m_Controller->Start();
    SetPlaying(true);
}

void WebCamTexture::Pause()
{
    if (m_IsRunning && m_Controller != nullptr)
        m_Controller->Pause();
    SetPlaying(false);
}

void WebCamTexture::Stop()
{
    if (m_IsRunning || m_Controller != nullptr)
    {
        // The session ends first, so no frame is being written when the
        // buffer goes.
        ReleaseController();
        m_IsRunning = false;
        Mutex::AutoLock lock(m_FrameLock);
        ReleaseVideoMemory();
    }
    SetPlaying(false);
}

void WebCamTexture::Update()
{
    // Frames of non-readable textures arrive on the main thread.
    VideoCapture::RunMainQueue();
    if (m_Controller == nullptr || !m_Controller->IsUpdated())
        return;
    Mutex::AutoLock lock(m_FrameLock);
    if (m_Controller->NeedInitTexture())
    {
        const size_t width = m_Controller->GetWidth(), height = m_Controller->GetHeight();
        InitVideoMemory(int(width), int(height));
        m_Controller->InitTexture(GetImageBuffer(), width, height);
    }
    UploadTextureData();
    // Cleared while the lock is still held. A frame that arrives meanwhile waits in OnFrame and
    // sets the flag afterwards, so it is not lost.
    m_Controller->ClearUpdated();
}
