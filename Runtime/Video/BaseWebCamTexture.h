// The base of camera textures: the requested capture size and rate and the
// device name on top of the video texture, the pixel read-out, and the
// registry of named devices whose factories code can supply. Main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/Math/Color.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/Video/BaseVideoTexture.h"

// One entry of a device list handed to scripts (the script-side layout).
struct MonoWebCamDevice
{
    MonoString* name;
    int flags; // 1 = front facing
};
static_assert(sizeof(MonoWebCamDevice) == 16, "a script-side device entry is 16 bytes");

// A device list under the "WebCam" label. Each name it holds stays pinned
// while the list lives: the collector moves objects, and the list is native
// memory it does not scan.
class MonoWebCamDevices
{
public:
    MonoWebCamDevices() : m_Devices(kMemWebCam), m_Handles(kMemWebCam) {}
    ~MonoWebCamDevices() { clear(); }
    MonoWebCamDevices(const MonoWebCamDevices&) = delete;
    MonoWebCamDevices& operator=(const MonoWebCamDevices&) = delete;

    void push_back(const MonoWebCamDevice& device);
    void clear();
    size_t size() const { return m_Devices.size(); }
    bool empty() const { return m_Devices.empty(); }
    const MonoWebCamDevice& operator[](size_t index) const { return m_Devices[index]; }
    const MonoWebCamDevice* begin() const { return m_Devices.begin(); }
    const MonoWebCamDevice* end() const { return m_Devices.end(); }

private:
    dynamic_array<MonoWebCamDevice> m_Devices;
    dynamic_array<uint32_t> m_Handles;
};

enum
{
    kWebCamFrontFacing = 1
};

class BaseWebCamTexture : public BaseVideoTexture
{
public:
    BaseWebCamTexture(MemLabelId label, ObjectCreationMode mode) : BaseVideoTexture(label, mode) {}

    void SetRequestedWidth(int width) { m_RequestedWidth = width; }
    int GetRequestedWidth() const { return m_RequestedWidth; }
    void SetRequestedHeight(int height) { m_RequestedHeight = height; }
    int GetRequestedHeight() const { return m_RequestedHeight; }
    void SetRequestedFPS(float fps) { m_RequestedFPS = fps; }
    float GetRequestedFPS() const { return m_RequestedFPS; }
    void SetDevice(const std::string& name) { m_DeviceName = name; }
    // The device name; when none is set, the first camera's, or
    // "no camera available.".
    std::string GetDevice() const;
    // The name as set (empty: the first camera).
    const std::string& GetDeviceName() const { return m_DeviceName; }

    virtual bool IsRunning() const = 0;
    // Copies the current picture into dst in the given format: false, with
    // an error and nothing copied, when not running, not readable or dst is
    // smaller than the picture.
    bool GetPixels(TextureFormat format, void* dst, size_t dstSize);
    // The colour of one pixel of the pixel buffer (the texture's wrap mode
    // applied); transparent black, with an error, when not running or not
    // readable.
    ColorRGBAf GetPixel(int x, int y);
    // Decodes a block of the pixel buffer into colors (blockWidth x
    // blockHeight of them); false, with an error and colors untouched, when
    // not running, not readable or the block does not lie in the buffer.
    bool GetPixelBlock(int x, int y, int blockWidth, int blockHeight, ColorRGBAf* colors);
    bool IsReadable() const { return m_IsReadable; }

protected:
    // Held around every write of a frame into the pixel buffer, its upload,
    // its read-out, and any re-sizing or release of it.
    Mutex m_FrameLock;

private:
    int m_RequestedWidth = 0;
    int m_RequestedHeight = 0;
    float m_RequestedFPS = 0.0f;
    std::string m_DeviceName;
};

typedef BaseWebCamTexture* (*WebCamTextureFactory)();

void RegisterWebCamDevice(const std::string& name, bool frontFacing, WebCamTextureFactory factory);
void UnregisterWebCamDevice(const std::string& name);
bool IsWebCamDeviceRegistered(const std::string& name);
BaseWebCamTexture* CreateWebCamTexture(const std::string& name);
// Appends one entry per registered name not yet in the list.
void GetRegisteredWebCamDevices(MonoWebCamDevices& devices);
