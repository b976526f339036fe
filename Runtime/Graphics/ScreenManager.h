// The engine's view of the output screen: current size and full-screen
// state, pending resolution requests, cursor wishes, focus and orientation,
// and the lower-resolution presentation path. The platform layer derives
// the real screen manager (ScreenManagerOSX, ScreenManagerOSXStandalone);
// exactly one exists from engine start-up to shutdown.
#pragma once

#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Graphics/Texture.h"

class ChannelAssigns;
class Material;

enum ScreenOrientation
{
    kScreenOrientationUnknown = 0,
    kPortrait = 1,
    kPortraitUpsideDown = 2,
    kLandscapeLeft = 3,
    kLandscapeRight = 4,
    kAutoRotation = 5
};

// Bits of the orientations automatic rotation may choose.
enum EnabledOrientation
{
    kAutorotateToPortrait = 1,
    kAutorotateToPortraitUpsideDown = 2,
    kAutorotateToLandscapeLeft = 4,
    kAutorotateToLandscapeRight = 8
};

enum CursorLockMode
{
    kCursorLockNone = 0,
    kCursorLocked = 1,
    kCursorConfined = 2
};

// The lower-resolution image the platform renders into when the player runs
// full screen below the display's resolution; the platform binds it to its
// framebuffer texture. It holds no pixels of its own.
class LowerResBlitTexture : public Texture
{
public:
    LowerResBlitTexture(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode) {}

    int GetDimension() const override { return 2; }
    bool ExtractImage(ImageReference*, int = 0) const override { return false; }
    int GetDataWidth() const override { return m_DataWidth; }
    int GetDataHeight() const override { return m_DataHeight; }
    bool HasMipMap() const override { return false; }
    int CountMipmaps() const override { return 1; }
    void ApplySettings() override {}
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}
    size_t GetStorageMemorySize() const override { return 0; }

    void SetDataSize(int width, int height)
    {
        m_DataWidth = width;
        m_DataHeight = height;
    }

private:
    int m_DataWidth = 0;
    int m_DataHeight = 0;
};

class ScreenManager
{
public:
    struct Resolution
    {
        int width = 0;
        int height = 0;
        int refreshRate = 0;
    };
    typedef std::vector<Resolution, stl_allocator<Resolution, kMemManagerId>> Resolutions;

    ScreenManager() = default;
    virtual ~ScreenManager() = default;
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    // Stores a pending request; SetRequestedResolution applies it at the end
    // of the frame.
    virtual void RequestResolution(int width, int height, bool fullscreen, int refreshRate);
    // Applies the pending request (missing values keep the current ones) and
    // clears it; false when nothing was pending.
    virtual bool SetRequestedResolution();
    // Switches at once; the base cannot and returns false.
    virtual bool SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate);
    virtual Resolutions GetResolutions(int display, bool notLargerThanDesktop);
    virtual Resolution GetSystemResolution() const { return GetCurrentResolution(); }
    virtual Resolution GetCurrentResolution() const;

    virtual bool GetShowCursor() const { return true; }
    virtual void SetShowCursor(bool show) { (void)show; }
    virtual CursorLockMode GetLockCursor() const { return kCursorLockNone; }
    virtual void SetLockCursor(CursorLockMode mode) { (void)mode; }
    virtual bool GetAllowLayeredRendering() const { return true; }
    virtual void SetAllowLayeredRendering(bool allow) { (void)allow; }
    virtual int GetScreenTimeout() const { return -1; }
    virtual void SetScreenTimeout(int timeout) { (void)timeout; }
    virtual bool GetIsFocused() const { return true; }
    virtual void SetIsFocused(bool focused) { (void)focused; }
    virtual bool GetCursorInsideWindow() const { return m_CursorInsideWindow; }
    // Stores it and lets the platform re-apply cursor visibility.
    virtual void SetCursorInsideWindow(bool inside);

    virtual int GetWidth() const { return m_Width; }
    virtual int GetHeight() const { return m_Height; }
    virtual float GetDPI() const { return 0.0f; }
    virtual bool IsFullScreen() const { return m_IsFullscreen; }
    virtual bool IsStereoscopic() const { return false; }
    virtual bool IsMultiDisplayEnabled() const { return false; }

    virtual void RequestOrientation(ScreenOrientation orientation) { m_RequestedOrientation = orientation; }
    virtual ScreenOrientation GetScreenOrientation() const { return m_ScreenOrientation; }
    virtual void SetScreenOrientation(ScreenOrientation orientation) { m_ScreenOrientation = orientation; }
    // Size rounded to the nearest pixel.
    virtual void SetupScreenManagerEditor(float width, float height);
    virtual void SetIsOrientationEnabled(EnabledOrientation orientation, bool enabled);

    void RequestSetFullscreen(bool fullscreen) { m_RequestedFullscreen = fullscreen ? 1 : 0; }
    bool HasFullscreenRequested() const { return m_RequestedFullscreen == 1; }
    // The pending full-screen request: -1 none, 0 windowed, 1 full screen.
    int GetRequestedFullscreen() const { return m_RequestedFullscreen; }
    void SetIsFullScreenImmediate(bool fullscreen);
    // Index of the entry closest in |dw| + |dh| (the first of equals); -1
    // for an empty list.
    static int FindClosestResolution(const Resolutions& resolutions, int width, int height);
    // The single callback the platform calls after every change of screen
    // mode; null clears it.
    void RegisterDidSwitchResolutions(void (*callback)()) { m_DidSwitchResolutions = callback; }
    // Disallowing shows the cursor.
    void SetAllowCursorHide(bool allow);
    bool GetAllowCursorHide() const { return m_AllowCursorHide; }
    // Disallowing releases a held lock.
    void SetAllowCursorLock(bool allow);
    bool GetAllowCursorLock() const { return m_AllowCursorLock; }

    bool HasBlitTexture() const { return m_BlitTexture != nullptr; }
    // Made on first use.
    LowerResBlitTexture* GetBlitTexture();
    // Sizes the blit texture to the screen and makes the blit-copy material
    // current; returns the channels the present uses (null without the
    // material).
    const ChannelAssigns* SetBlitMaterial();
    // The blit-copy material, once SetBlitMaterial has made it.
    Material* GetBlitMaterial() const { return m_BlitMaterial; }

    // The orientations the player settings allow for auto-rotation.
    void EnableOrientationsFromPlayerSettings();
    void SetConcreteOrientationFromPlayerSettings(int orientation);
    void RequestConcreteOrientationFromPlayerSettings(int orientation);

    int GetEnabledOrientations() const { return m_EnabledOrientations; }
    ScreenOrientation GetRequestedOrientation() const { return m_RequestedOrientation; }

protected:
    void CallDidSwitchResolutions()
    {
        if (m_DidSwitchResolutions != nullptr)
            m_DidSwitchResolutions();
    }

    int m_RequestedWidth = -1;
    int m_RequestedHeight = -1;
    // -1 none, 0 windowed, 1 full screen.
    int m_RequestedFullscreen = -1;
    int m_RequestedRefreshRate = -1;
    void (*m_DidSwitchResolutions)() = nullptr;
    bool m_AllowCursorHide = true;
    bool m_AllowCursorLock = true;
    bool m_CursorInsideWindow = false;
    bool m_IsFullscreen = false;
    int m_Width = 0;
    int m_Height = 0;
    int m_EnabledOrientations = 0;
    ScreenOrientation m_ScreenOrientation = kPortrait;
    ScreenOrientation m_RequestedOrientation = kScreenOrientationUnknown;
    LowerResBlitTexture* m_BlitTexture = nullptr;
    Material* m_BlitMaterial = nullptr;
};

// Creates the platform's screen manager (ScreenManagerOSXStandalone) as the
// instance; ReleaseScreenManager destroys it.
void InitScreenManager();
void ReleaseScreenManager();
// The instance; it must exist.
ScreenManager& GetScreenManager();
// The instance, or null before start-up and after shutdown.
ScreenManager* GetScreenManagerPtr();
