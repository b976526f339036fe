#include "Runtime/Settings/PlayerSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Utilities/LogAssert.h"

template <class TransferFunction> void PlayerSettings::AspectRatios::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m4_3, "4:3");
    transfer.Transfer(m5_4, "5:4");
    transfer.Transfer(m16_10, "16:10");
    transfer.Transfer(m16_9, "16:9");
    transfer.Transfer(others, "Others");
    transfer.Align();
}

PlayerSettings::PlayerSettings(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

PlayerSettings::~PlayerSettings() {}

template <class TransferFunction> void PlayerSettings::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(6);

    transfer.Transfer(androidProfiler, "AndroidProfiler");
    transfer.Align();
    transfer.Transfer(defaultScreenOrientation, "defaultScreenOrientation");
    transfer.Transfer(targetDevice, "targetDevice");
    // Values older editors wrote for the same choices.
    transfer.Transfer(targetGlesGraphics, "targetGlesGraphics");
    if (targetGlesGraphics == 0)
        targetGlesGraphics = -1;
    transfer.Transfer(targetIOSGraphics, "targetIOSGraphics");
    if (targetIOSGraphics == 9000)
        targetIOSGraphics = 4;
    transfer.Transfer(targetResolution, "targetResolution");
    if (targetResolution == 2)
        targetResolution = 0;
    else if (targetResolution == 1)
        targetResolution = 6;
    transfer.Transfer(accelerometerFrequency, "accelerometerFrequency");
    transfer.Align();

    transfer.Transfer(companyName, "companyName");
    transfer.Transfer(productName, "productName");
    transfer.Transfer(cloudProjectId, "cloudProjectId");
    transfer.Transfer(defaultCursor, "defaultCursor");
    transfer.Transfer(cursorHotspot, "cursorHotspot");
    transfer.Transfer(defaultScreenWidth, "defaultScreenWidth");
    transfer.Transfer(defaultScreenHeight, "defaultScreenHeight");
    transfer.Transfer(defaultScreenWidthWeb, "defaultScreenWidthWeb");
    transfer.Transfer(defaultScreenHeightWeb, "defaultScreenHeightWeb");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_MobileRenderingPath, "m_MobileRenderingPath");
    transfer.Transfer(m_ActiveColorSpace, "m_ActiveColorSpace");
    transfer.Transfer(m_MTRendering, "m_MTRendering");
    transfer.Transfer(m_MobileMTRendering, "m_MobileMTRendering");
    transfer.Transfer(m_UseDX11, "m_UseDX11");
    transfer.Transfer(m_Stereoscopic3D, "m_Stereoscopic3D");
    transfer.Align();

    transfer.Transfer(iosShowActivityIndicatorOnLoading, "iosShowActivityIndicatorOnLoading");
    transfer.Transfer(androidShowActivityIndicatorOnLoading, "androidShowActivityIndicatorOnLoading");
    transfer.Transfer(iosAppInBackgroundBehavior, "iosAppInBackgroundBehavior");
    transfer.Transfer(displayResolutionDialog, "displayResolutionDialog");
    transfer.Transfer(allowedAutorotateToPortrait, "allowedAutorotateToPortrait");
    transfer.Transfer(allowedAutorotateToPortraitUpsideDown, "allowedAutorotateToPortraitUpsideDown");
    transfer.Transfer(allowedAutorotateToLandscapeRight, "allowedAutorotateToLandscapeRight");
    transfer.Transfer(allowedAutorotateToLandscapeLeft, "allowedAutorotateToLandscapeLeft");
    transfer.Transfer(useOSAutorotation, "useOSAutorotation");
    transfer.Transfer(use32BitDisplayBuffer, "use32BitDisplayBuffer");
    transfer.Transfer(disableDepthAndStencilBuffers, "disableDepthAndStencilBuffers");
    transfer.Align();

    transfer.Transfer(defaultIsFullScreen, "defaultIsFullScreen");
    transfer.Transfer(defaultIsNativeResolution, "defaultIsNativeResolution");
    transfer.Transfer(runInBackground, "runInBackground");
    transfer.Transfer(captureSingleScreen, "captureSingleScreen");
    transfer.Transfer(overrideIPodMusic, "Override IPod Music");
    transfer.Transfer(prepareIOSForRecording, "Prepare IOS For Recording");
    transfer.Transfer(submitAnalytics, "submitAnalytics");
    transfer.Transfer(usePlayerLog, "usePlayerLog");
    transfer.Transfer(bakeCollisionMeshes, "bakeCollisionMeshes");
    transfer.Transfer(forceSingleInstance, "forceSingleInstance");
    transfer.Transfer(resizableWindow, "resizableWindow");
    transfer.Transfer(unusedFlag, "unusedFlag");
    transfer.Transfer(gpuSkinning, "gpuSkinning");
    transfer.Transfer(xboxPIXTextureCapture, "xboxPIXTextureCapture");
    transfer.Transfer(xboxEnableAvatar, "xboxEnableAvatar");
    transfer.Transfer(xboxEnableKinect, "xboxEnableKinect");
    transfer.Transfer(xboxEnableKinectAutoTracking, "xboxEnableKinectAutoTracking");
    transfer.Transfer(xboxEnableFitness, "xboxEnableFitness");
    transfer.Transfer(visibleInBackground, "visibleInBackground");
    transfer.Align();

    transfer.Transfer(macFullscreenMode, "macFullscreenMode");
    transfer.Transfer(d3d9FullscreenMode, "d3d9FullscreenMode");
    transfer.Transfer(d3d11FullscreenMode, "d3d11FullscreenMode");
    transfer.Align();
    transfer.Transfer(xboxSpeechDB, "xboxSpeechDB");
    transfer.Transfer(xboxEnableHeadOrientation, "xboxEnableHeadOrientation");
    transfer.Transfer(xboxEnableGuest, "xboxEnableGuest");
    transfer.Align();
    transfer.Transfer(xboxOneResolution, "xboxOneResolution");
    transfer.Align();
    transfer.Transfer(ps3SplashScreen, "ps3SplashScreen");
    transfer.Transfer(videoMemoryForVertexBuffers, "videoMemoryForVertexBuffers");
    transfer.Transfer(psp2PowerMode, "psp2PowerMode");
    transfer.Transfer(psp2AcquireBGM, "psp2AcquireBGM");
    transfer.Align();

    transfer.Transfer(m_SupportedAspectRatios, "m_SupportedAspectRatios");
    transfer.Transfer(bundleIdentifier, "bundleIdentifier");
    transfer.Transfer(bundleVersion, "bundleVersion");
    transfer.Transfer(preloadedAssets, "preloadedAssets");
    transfer.Transfer(metroEnableIndependentInputSource, "metroEnableIndependentInputSource");
    transfer.Transfer(metroEnableLowLatencyPresentationAPI, "metroEnableLowLatencyPresentationAPI");
    transfer.Transfer(xboxOneDisableKinectGpuReservation, "xboxOneDisableKinectGpuReservation");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(PlayerSettings)

void PlayerSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    GlobalGameManager::AwakeFromLoad(mode);
    GetAwakeCallbacks().Invoke(*this, mode);
}

CallbackArray<PlayerSettings::AwakeCallback>& PlayerSettings::GetAwakeCallbacks()
{
    static CallbackArray<AwakeCallback> s_Callbacks = {};
    return s_Callbacks;
}

void PlayerSettings::CheckConsistency()
{
    GlobalGameManager::CheckConsistency();
    m_RenderingPath = std::clamp(m_RenderingPath, 0, 3);
    m_ActiveColorSpace = std::clamp(m_ActiveColorSpace, 0, 1);
}

bool PlayerSettings::DoesSupportResolution(int width, int height) const
{
    const AspectRatios& ratios = m_SupportedAspectRatios;
    if (width == 0 || height == 0)
        return ratios.others;

    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    auto matches = [aspect](float named) { return std::fabs(aspect - named) < 0.05f; };
    bool matchedNamed = false;
    const struct
    {
        float ratio;
        bool allowed;
    } firstThree[] = {{4.0f / 3.0f, ratios.m4_3}, {5.0f / 4.0f, ratios.m5_4}, {16.0f / 10.0f, ratios.m16_10}};
    for (const auto& named : firstThree)
    {
        if (matches(named.ratio))
        {
            if (named.allowed)
                return true;
            matchedNamed = true;
        }
    }
    if (matches(16.0f / 9.0f))
        return ratios.m16_9;
    return matchedNamed ? false : ratios.others;
}

bool PlayerSettings::GetAutoRotationAllowed(int orientation) const
{
    switch (orientation)
    {
    case 0:
        return allowedAutorotateToPortrait;
    case 1:
        return allowedAutorotateToPortraitUpsideDown;
    case 2:
        return allowedAutorotateToLandscapeRight;
    case 3:
        return allowedAutorotateToLandscapeLeft;
    default:
        ErrorString("orientation out of range");
        return false;
    }
}

void PlayerSettings::SetAutoRotationAllowed(int orientation, bool allowed)
{
    switch (orientation)
    {
    case 0:
        allowedAutorotateToPortrait = allowed;
        break;
    case 1:
        allowedAutorotateToPortraitUpsideDown = allowed;
        break;
    case 2:
        allowedAutorotateToLandscapeRight = allowed;
        break;
    case 3:
        allowedAutorotateToLandscapeLeft = allowed;
        break;
    default:
        ErrorString("orientation out of range, ignoring");
        break;
    }
    if (!allowedAutorotateToPortrait && !allowedAutorotateToPortraitUpsideDown && !allowedAutorotateToLandscapeRight &&
        !allowedAutorotateToLandscapeLeft && defaultScreenOrientation == 4)
    {
        ErrorString("all orientations are disabled for auto-rotation. Enabling Portrait");
        allowedAutorotateToPortrait = true;
    }
}

Object* PlayerSettings::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(PlayerSettings, label)(label, mode);
}

void PlayerSettings::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_GlobalGameManager) == nullptr)
        GlobalGameManager::RegisterClass();
    Object::RegisterClass(CLASS_PlayerSettings, CLASS_GlobalGameManager, "PlayerSettings", sizeof(PlayerSettings), PRODUCE, false, false);
}

namespace
{
int UsePlayerLogFromSettings()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings == nullptr ? -1 : settings->usePlayerLog ? 1 : 0;
}
} // namespace

void PlayerSettings::InitializeClass()
{
    SetConsoleUsePlayerLogQuery(UsePlayerLogFromSettings);
    RegisterAllowNameConversion("PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb");
    RegisterAllowNameConversion("PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb");
    RegisterAllowNameConversion("PlayerSettings", "iPhoneBundleIdentifier", "bundleIdentifier");
    RegisterAllowNameConversion("PlayerSettings", "iPhoneBundleVersion", "bundleVersion");
    RegisterAllowNameConversion("PlayerSettings", "enableHWStatistics", "submitAnalytics");
}

PlayerSettings& GetPlayerSettings()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr)
        std::abort();
    return *settings;
}

void SetPlayerSettingsPtr(PlayerSettings* settings)
{
    SetManagerPtrInContext(ManagerContext::kPlayerSettings, settings);
}

std::string GetMainBundleIdentifier()
{
    // The player settings' default identifier.
    const std::string fallback = "com.Company.ProductName";
    PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr)
        return fallback;
    const std::string& identifier = settings->bundleIdentifier;
    if (identifier.empty() || identifier == "." || identifier == ".." || identifier.find('/') != std::string::npos ||
        identifier.find('\0') != std::string::npos)
        return fallback;
    return identifier;
}

void RegisterClass_PlayerSettings()
{
    RegisterInitializeClassCallback(CLASS_PlayerSettings, PlayerSettings::RegisterClass, PlayerSettings::InitializeClass, nullptr,
                                    PlayerSettings::CleanupClass);
}
