/*
 * Holds the base behaviour of the output screen, on which a platform class builds by overriding
 * the virtual methods. Resolution changes take two steps: a request only fills the pending fields,
 * and SetRequestedResolution later merges them with the current state and hands the result to
 * SetResolutionImmediate. Cursor permissions and orientation settings likewise end in virtual
 * setters, so an override sees each change. For the low-resolution present, SetBlitMaterial
 * creates the blit texture and its material on demand and keeps both for later calls.
 */
#include "Runtime/Graphics/ScreenManager.h"

#include <cstdlib>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/BuiltinResourceManager.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Utilities/LogAssert.h"

// The instance; set and cleared by InitScreenManager / ReleaseScreenManager
// (the platform layer), main thread only.
ScreenManager* gScreenManager = nullptr;

// Aborts instead of returning a reference made from null; code that may run before start-up or
// after shutdown has to use GetScreenManagerPtr and test the result.
ScreenManager& GetScreenManager()
{
    if (gScreenManager == nullptr)
    {
        ErrorString("GetScreenManager called without a screen manager");
        std::abort();
    }
    return *gScreenManager;
}

ScreenManager* GetScreenManagerPtr()
{
    return gScreenManager;
}

// Overwrites all four pending fields, so the last request before they are applied wins, even over
// an earlier RequestSetFullscreen. A value of -1 for width, height or refresh rate means "keep the
// current one".
void ScreenManager::RequestResolution(int width, int height, bool fullscreen, int refreshRate)
{
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_RequestedFullscreen = fullscreen ? 1 : 0;
    m_RequestedRefreshRate = refreshRate;
}

bool ScreenManager::SetRequestedResolution()
{
    if (m_RequestedWidth == -1 && m_RequestedHeight == -1 && m_RequestedFullscreen == -1 && m_RequestedRefreshRate == -1)
        return false;

    // Each field falls back on its own. After RequestSetFullscreen(true) alone on a 1280 x 720
    // screen, width and height come out as 1280 and 720, fullscreen as true, and the refresh rate
    // as whatever GetCurrentResolution reports.
    const int width = m_RequestedWidth != -1 ? m_RequestedWidth : GetWidth();
    const int height = m_RequestedHeight != -1 ? m_RequestedHeight : GetHeight();
    const bool fullscreen = m_RequestedFullscreen != -1 ? m_RequestedFullscreen == 1 : IsFullScreen();
    const int refreshRate = m_RequestedRefreshRate != -1 ? m_RequestedRefreshRate : GetCurrentResolution().refreshRate;
    SetResolutionImmediate(width, height, fullscreen, refreshRate);

    // Cleared whatever the switch returned: a refused request is not retried
    // every frame.
    m_RequestedWidth = m_RequestedHeight = m_RequestedFullscreen = m_RequestedRefreshRate = -1;
    // True means that a request was pending and has been used up, not that the mode changed.
    return true;
}

bool ScreenManager::SetResolutionImmediate(int, int, bool, int)
{
    return false;
}

// The base knows no display modes; FindClosestResolution answers -1 for this empty list.
ScreenManager::Resolutions ScreenManager::GetResolutions(int, bool)
{
    return Resolutions();
}

// Reads the size through the virtual getters, so an override of GetWidth or GetHeight shows up
// here too. The base has no refresh rate to give and reports 0.
ScreenManager::Resolution ScreenManager::GetCurrentResolution() const
{
    Resolution resolution;
    resolution.width = GetWidth();
    resolution.height = GetHeight();
    resolution.refreshRate = 0;
    return resolution;
}

void ScreenManager::SetCursorInsideWindow(bool inside)
{
    m_CursorInsideWindow = inside;
    // Must follow the store: an override of SetShowCursor can then take the new flag into account.
    // The wish itself is passed back unchanged.
    SetShowCursor(GetShowCursor());
}

void ScreenManager::SetupScreenManagerEditor(float width, float height)
{
    // The cast cuts off the fraction, so adding 0.5 first rounds positive sizes: 719.5 becomes 720
    // and 719.4 stays 719.
    m_Width = static_cast<int>(width + 0.5f);
    m_Height = static_cast<int>(height + 0.5f);
}

void ScreenManager::SetIsOrientationEnabled(EnabledOrientation orientation, bool enabled)
{
    // The values are single bits: enabling portrait (1) and landscape right (8) gives 9, and
    // disabling portrait again leaves 8.
    if (enabled)
        m_EnabledOrientations |= orientation;
    else
        m_EnabledOrientations &= ~orientation;
}

void ScreenManager::SetIsFullScreenImmediate(bool fullscreen)
{
    // Asking for the present mode must not trigger a mode switch.
    if (IsFullScreen() == fullscreen)
        return;
    const Resolution current = GetCurrentResolution();
    // Goes past the pending request, which stays stored and is still applied later.
    SetResolutionImmediate(current.width, current.height, fullscreen, current.refreshRate);
}

int ScreenManager::FindClosestResolution(const Resolutions& resolutions, int width, int height)
{
    int best = -1;
    long long bestDistance = 0;
    for (size_t i = 0; i < resolutions.size(); ++i)
    {
        // 64 bits: sizes come from the display and from scripts.
        const long long distance = std::llabs(static_cast<long long>(resolutions[i].width) - width) +
                                   std::llabs(static_cast<long long>(resolutions[i].height) - height);
        // The first entry is taken whatever its distance; after that only a strictly smaller one
        // replaces it, so ties keep the lower index. For 1300 x 700, 1280 x 720 scores 20 + 20 =
        // 40 and beats 1366 x 768 with 66 + 68 = 134.
        if (best == -1 || distance < bestDistance)
        {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    return best;
}

void ScreenManager::SetAllowCursorHide(bool allow)
{
    m_AllowCursorHide = allow;
    // Only withdrawing the permission acts at once; granting it again does not hide the cursor.
    if (!allow)
        SetShowCursor(true);
}

void ScreenManager::SetAllowCursorLock(bool allow)
{
    m_AllowCursorLock = allow;
    if (!allow)
        SetLockCursor(kCursorLockNone);
}

LowerResBlitTexture* ScreenManager::GetBlitTexture()
{
    if (m_BlitTexture == nullptr)
    {
        LowerResBlitTexture* texture = ORVIK_NEW(LowerResBlitTexture, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
        Object::AllocateAndAssignInstanceID(texture);
        texture->Reset();
        texture->AwakeFromLoad(kAwakeCreatedFromCode);
        texture->SetHideFlags(61);
        // Stored last, once the object has its instance ID and has been awakened, so later calls
        // get the finished texture.
        m_BlitTexture = texture;
    }
    return m_BlitTexture;
}

const ChannelAssigns* ScreenManager::SetBlitMaterial()
{
    LowerResBlitTexture* texture = GetBlitTexture();
    // Repeated on each call because the screen size may have changed since the last one, while the
    // texture object stays the same.
    texture->SetDataSize(m_Width, m_Height);
    texture->SetTexelSize(1.0f / static_cast<float>(m_Width), 1.0f / static_cast<float>(m_Height));

    // The material is made once from the built-in blit-copy shader; without
    // that shader (the resource manager reports it, once here) the present
    // goes without one.
    static bool s_MissingReported = false;
    // After one failed lookup the flag stops further attempts for the rest of the process.
    if (m_BlitMaterial == nullptr && !s_MissingReported)
    {
        Object* object = GetBuiltinResourceManager().GetResource(CLASS_Shader, "Internal-BlitCopy.shader");
        // The lookup yields a plain Object, so its class is checked before the downcast.
        Shader* shader = object != nullptr && object->IsDerivedFrom(CLASS_Shader) ? static_cast<Shader*>(object) : nullptr;
        if (shader == nullptr)
        {
            s_MissingReported = true;
            return nullptr;
        }
        m_BlitMaterial = Material::CreateMaterial(*shader, 61, false);
        // Needed only once, as GetBlitTexture keeps handing back the same object.
        m_BlitMaterial->SetTexture(Kromel::FastPropertyName("_MainTex"), texture);
    }
    return m_BlitMaterial != nullptr ? m_BlitMaterial->SetPass(0, Kromel::GetSharedPassContext(), 0, true) : nullptr;
}

namespace
{
// Player-settings orientations 0..3 → screen orientations; 0 for others.
ScreenOrientation PlayerSettingsToScreenOrientation(int orientation)
{
    // A cast plus one would not do: the settings put landscape right (2) before landscape left
    // (3), while ScreenOrientation has left as 3 and right as 4.
    switch (orientation)
    {
    case 0:
        return kPortrait;
    case 1:
        return kPortraitUpsideDown;
    case 2:
        return kLandscapeRight;
    case 3:
        return kLandscapeLeft;
    default:
        return kScreenOrientationUnknown;
    }
}
} // namespace

void ScreenManager::EnableOrientationsFromPlayerSettings()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr)
        return;
    // Each flag is written both ways, so an orientation the settings disallow loses a bit set
    // earlier.
    SetIsOrientationEnabled(kAutorotateToPortrait, settings->allowedAutorotateToPortrait);
    SetIsOrientationEnabled(kAutorotateToPortraitUpsideDown, settings->allowedAutorotateToPortraitUpsideDown);
    SetIsOrientationEnabled(kAutorotateToLandscapeRight, settings->allowedAutorotateToLandscapeRight);
    SetIsOrientationEnabled(kAutorotateToLandscapeLeft, settings->allowedAutorotateToLandscapeLeft);
}

void ScreenManager::SetConcreteOrientationFromPlayerSettings(int orientation)
{
    const ScreenOrientation screen = PlayerSettingsToScreenOrientation(orientation);
    // Values outside 0..3 name no fixed orientation and leave the current one alone.
    if (screen != kScreenOrientationUnknown)
        SetScreenOrientation(screen);
}

// Uses the same mapping as the setter above, but only records a wish: the base RequestOrientation
// leaves the current screen orientation untouched.
void ScreenManager::RequestConcreteOrientationFromPlayerSettings(int orientation)
{
    const ScreenOrientation screen = PlayerSettingsToScreenOrientation(orientation);
    if (screen != kScreenOrientationUnknown)
        RequestOrientation(screen);
}
