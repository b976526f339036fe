/*
 * Holds one process-wide table of named camera devices with their factories, and reads pixels out
 * of a running camera texture's buffer. Code registers a name with a factory, script-side lists
 * are filled from the table, and creation by name calls the matching factory. The read-outs test
 * that the texture runs and is readable, then take m_FrameLock, so a frame write under the same
 * lock cannot cut into a copy. Buffer rows can be wider than the picture, so the copying code
 * keeps the two widths apart.
 */
#include "Runtime/Video/BaseWebCamTexture.h"

#include <algorithm>
#include <vector>

#include "PlatformDependent/Linux/Video/WebCamTexture.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/ImageOperations.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
struct WebCamDeviceEntry
{
    std::string name;
    bool frontFacing;
    WebCamTextureFactory factory;
};

// sWebCams: the registered devices, in registration order.
std::vector<WebCamDeviceEntry>& WebCams()
{
    // Built at the first call, so a registration made while another static is being constructed
    // finds a ready table.
    static std::vector<WebCamDeviceEntry> sWebCams;
    return sWebCams;
}
} // namespace

// Keeps m_Handles in step with m_Devices, one handle per entry at the same index, so the collector
// knows of a name while the native list holds it.
void MonoWebCamDevices::push_back(const MonoWebCamDevice& device)
{
    m_Devices.push_back(device);
    m_Handles.push_back(scripting_gchandle_new(reinterpret_cast<MonoObject*>(device.name)));
}

void MonoWebCamDevices::clear()
{
    // The handles are freed before the array forgets them; a handle left behind would keep its
    // name alive after the list is gone.
    for (uint32_t handle : m_Handles)
        if (handle != 0)
            scripting_gchandle_free(handle);
    m_Handles.clear();
    m_Devices.clear();
}

// The first registration of a name wins: a second one with another factory changes nothing until
// the name is unregistered.
void RegisterWebCamDevice(const std::string& name, bool frontFacing, WebCamTextureFactory factory)
{
    if (!IsWebCamDeviceRegistered(name))
        WebCams().push_back({name, frontFacing, factory});
}

void UnregisterWebCamDevice(const std::string& name)
{
    std::vector<WebCamDeviceEntry>& cams = WebCams();
    cams.erase(std::remove_if(cams.begin(), cams.end(), [&name](const WebCamDeviceEntry& e) { return e.name == name; }), cams.end());
}

bool IsWebCamDeviceRegistered(const std::string& name)
{
    for (const WebCamDeviceEntry& entry : WebCams())
        if (entry.name == name)
            return true;
    return false;
}

// Null comes back both for an unknown name and for a name registered without a factory.
BaseWebCamTexture* CreateWebCamTexture(const std::string& name)
{
    for (const WebCamDeviceEntry& entry : WebCams())
        if (entry.name == name)
            return entry.factory != nullptr ? entry.factory() : nullptr;
    return nullptr;
}

void GetRegisteredWebCamDevices(MonoWebCamDevices& devices)
{
    for (const WebCamDeviceEntry& entry : WebCams())
    {
        // Compared by text, since two script strings with the same name can be different objects.
        // The scan is over before push_back, which may move the array it walks.
        bool listed = false;
        for (const MonoWebCamDevice& device : devices)
            if (scripting_cpp_string_for(device.name) == entry.name)
                listed = true;
        if (listed)
            continue;
        MonoWebCamDevice device;
        device.name = scripting_string_new(entry.name);
        device.flags = entry.frontFacing ? kWebCamFrontFacing : 0;
        devices.push_back(device);
    }
}

std::string BaseWebCamTexture::GetDevice() const
{
    if (!m_DeviceName.empty())
        return m_DeviceName;
    std::vector<WebCamDeviceRecord> devices;
    WebCamTexture::GetDeviceNames(devices);
    return devices.empty() ? std::string("no camera available.") : devices[0].name;
}

namespace
{
// One row of 32-bit pixels with their first and third bytes traded; wider
// vectors where the processor has them. The choice is made once, here, not
// by the loader: a resolver the loader runs comes before the sanitizers'
// runtimes are up.
inline void SwapRedAndBlueRow(const uint32_t* __restrict from, uint32_t* __restrict to, size_t count)
{
    for (size_t x = 0; x < count; ++x)
    {
        // The second and fourth bytes stay and the other two cross over: 0x11223344 keeps
        // 0x11003300, gains 0x22 and 0x00440000, and becomes 0x11443322.
        const uint32_t p = from[x];
        to[x] = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
    }
}

#if defined(__x86_64__)
// The same loop built for AVX2 instructions, which fault on a processor without them, so it may
// run just after the test in SwapRedAndBlue.
__attribute__((target("avx2"))) void SwapRedAndBlueAVX2(const uint32_t* __restrict from, uint32_t* __restrict to, size_t count)
{
    SwapRedAndBlueRow(from, to, count);
}
#endif

void SwapRedAndBlue(const uint32_t* __restrict from, uint32_t* __restrict to, size_t count)
{
#if defined(__x86_64__)
    static const bool avx2 = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    if (avx2)
    {
        SwapRedAndBlueAVX2(from, to, count);
        return;
    }
#endif
    SwapRedAndBlueRow(from, to, count);
}

bool CanReadPixels(const BaseWebCamTexture& texture)
{
    if (!texture.IsRunning())
    {
        ErrorString("Cannot get pixels when webcam is not running");
        return false;
    }
    if (!texture.IsReadable())
    {
        ErrorString("Cannot get pixels when webcam is non-readable");
        return false;
    }
    return true;
}
} // namespace

ColorRGBAf BaseWebCamTexture::GetPixel(int x, int y)
{
    if (!CanReadPixels(*this))
        return ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    Mutex::AutoLock lock(m_FrameLock);
    const uint32_t* buffer = GetImageBuffer();
    if (buffer == nullptr || GetBufferWidth() <= 0 || GetBufferHeight() <= 0)
        return ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    return GetImagePixel<ColorRGBAf>(reinterpret_cast<const uint8_t*>(buffer), GetBufferWidth(), GetBufferHeight(),
                                     GetBufferTextureFormat(), GetSettings().m_WrapMode, x, y);
}

bool BaseWebCamTexture::GetPixelBlock(int x, int y, int blockWidth, int blockHeight, ColorRGBAf* colors)
{
    if (!CanReadPixels(*this))
        return false;
    Mutex::AutoLock lock(m_FrameLock);
    const uint32_t* buffer = GetImageBuffer();
    if (buffer == nullptr || colors == nullptr)
        return false;
    // The decode checks the block against the buffer's size: it writes
    // blockWidth x blockHeight colours or none.
    return GetImagePixelBlock<ColorRGBAf>(reinterpret_cast<const uint8_t*>(buffer), GetBufferWidth(), GetBufferHeight(),
                                          GetBufferTextureFormat(), x, y, blockWidth, blockHeight, colors);
}

bool BaseWebCamTexture::GetPixels(TextureFormat format, void* dst, size_t dstSize)
{
    if (!IsRunning())
    {
        ErrorString("Cannot get pixels when webcam is not running");
        return false;
    }
    if (!m_IsReadable)
    {
        ErrorString("Cannot get pixels when webcam is non-readable");
        return false;
    }
    Mutex::AutoLock lock(m_FrameLock);
    const int width = GetDataWidth(), height = GetDataHeight();
    // Rows are packed in dst, without the buffer's padding, and the product is taken in 64 bits:
    // 640 x 480 in a four-byte format needs 2560 * 480 = 1228800 bytes.
    const int64_t needed = int64_t(GetRowBytesFromWidthAndFormat(width, format)) * int64_t(height);
    if (int64_t(dstSize) < needed)
    {
        ErrorString("Buffer is too small to get image data");
        return false;
    }
    // Running but no buffer yet (no frame has been set up): nothing to copy.
    if (m_ImageBuffer == nullptr || dst == nullptr)
        return false;
    if (GetBufferTextureFormat() == kTexFormatBGRA32 && format == kTexFormatRGBA32 && width > 0 && GetBufferWidth() >= width)
    {
        // The scripts' colour arrays from a camera's buffer: red and blue
        // trade places, row by row (a loop the compiler vectorises).
        if (reinterpret_cast<uintptr_t>(dst) % alignof(uint32_t) == 0)
        {
            // Source rows are stride pixels apart and destination rows count pixels: with a padded
            // width of 1024 and a picture of 640, row 2 is read from pixel 2048 and written at
            // 1280. A dst that is not aligned for uint32_t takes the blit below.
            const size_t stride = size_t(GetBufferWidth()), count = size_t(width);
            for (int y = 0; y < height; ++y)
                SwapRedAndBlue(m_ImageBuffer + size_t(y) * stride, static_cast<uint32_t*>(dst) + size_t(y) * count, count);
            return true;
        }
    }
    // The width is the picture's but the row length is the padded buffer's, so the blit steps over
    // the padding at the end of a row.
    ImageReference source(width, height, GetRowBytesFromWidthAndFormat(GetBufferWidth(), GetBufferTextureFormat()),
                          GetBufferTextureFormat(), m_ImageBuffer);
    ImageReference destination(width, height, GetRowBytesFromWidthAndFormat(width, format), format, dst);
    destination.BlitImage(source, ImageReference::BLIT_COPY);
    return true;
}
