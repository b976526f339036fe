#include "PlatformDependent/Linux/ScreenManagerLinux.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"

extern ScreenManager* gScreenManager;

ScreenManager::Resolutions ScreenManagerOSX::GetResolutions(int, bool) const
{
    return Resolutions();
}

bool ScreenManagerOSX::SwitchToBatchmode()
{
    m_IsFullscreen = false;
    m_Width = 640;
    m_Height = 480;
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
    if (IsGfxDevice())
        GetGfxDevice().GetFrameStats().SetScreenParams(640, 480, 4, 4, 4, 0);
    CallDidSwitchResolutions();
    return true;
}

void InitScreenManager()
{
    if (gScreenManager != nullptr)
        return;
    gScreenManager = ORVIK_NEW(ScreenManagerOSXStandalone, kMemManager)();
}

void ReleaseScreenManager()
{
    ORVIK_DELETE(gScreenManager, kMemManager);
}
