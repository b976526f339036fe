// The player settings (class 129, manager-context slot 0): names, default
// window, rendering defaults, aspect ratios and the other players' settings,
// which are read and kept but change nothing here. The layers above read them
// directly; what loading them does to skinning and the cursor is the player
// core's (the awake callbacks).
#pragma once

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Math/Vector2.h"

class PlayerSettings : public GlobalGameManager
{
public:
    // The full-screen aspect ratios the game allows.
    struct AspectRatios
    {
        bool m4_3 = true;
        bool m5_4 = true;
        bool m16_10 = true;
        bool m16_9 = true;
        bool others = true;

        static const char* GetTypeString() { return "AspectRatios"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };

    // Only the instance ID is kept: the cursor texture is resolved when the
    // cursors are set up.
    struct CursorTexture
    {
        static int GetClassIDStatic() { return CLASS_Texture2D; }
    };

    PlayerSettings(MemLabelId label = kMemBaseObject, ObjectCreationMode mode = kCreateRegistered);
    ~PlayerSettings() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;

    bool DoesSupportResolution(int width, int height) const;
    bool GetAutoRotationAllowed(int orientation) const;
    void SetAutoRotationAllowed(int orientation, bool allowed);
    // The colour space rendering uses: the desired one where linear rendering
    // is supported, else gamma (0).
    int GetValidatedColorSpace() const { return s_LinearRenderingSupported ? m_ActiveColorSpace : 0; }
    // Linear rendering needs a device that reads and writes sRGB framebuffers.
    // No device of this player turns it on yet, so rendering stays in gamma;
    // the tests of the linear paths do.
    static void SetLinearRenderingSupported(bool supported) { s_LinearRenderingSupported = supported; }
    static bool IsLinearRenderingSupported() { return s_LinearRenderingSupported; }
    int GetDesiredColorSpace() const { return m_ActiveColorSpace; }
    void SetDesiredColorSpace(int colorSpace) { m_ActiveColorSpace = colorSpace; }
    int GetRenderingPathRuntime() const { return m_RenderingPath; }
    void SetRenderingPathRuntime(int path) { m_RenderingPath = path; }
    bool GetMTRenderingRuntime() const { return m_MTRendering; }
    void SetMTRenderingRuntime(bool value) { m_MTRendering = value; }
    bool GetSubmitAnalytics() const { return submitAnalytics; }
    void SetSubmitAnalytics(bool value)
    {
        if (submitAnalytics != value)
            submitAnalytics = value;
    }
    // What loading the settings does beyond storing them (the skinning
    // switch, the default cursor): the player core registers these;
    // AwakeFromLoad calls each with the settings and the awake mode.
    typedef void AwakeCallback(PlayerSettings& settings, AwakeFromLoadMode mode);
    static CallbackArray<AwakeCallback>& GetAwakeCallbacks();

    int GetClassIDVirtualInternal() const override { return CLASS_PlayerSettings; }
    static int GetClassIDStatic() { return CLASS_PlayerSettings; }
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass() {}
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    bool androidProfiler = false;
    int defaultScreenOrientation = 4;
    int targetDevice = 2;
    int targetGlesGraphics = -1;
    int targetIOSGraphics = -1;
    int targetResolution = 0;
    int accelerometerFrequency = 60;
    // Name the per-game data and cache folders.
    std::string companyName;
    std::string productName;
    std::string cloudProjectId;
    PPtr<CursorTexture> defaultCursor;
    Vector2f cursorHotspot = Vector2f(0.0f, 0.0f);
    int defaultScreenWidth = 1024;
    int defaultScreenHeight = 768;
    int defaultScreenWidthWeb = 960;
    int defaultScreenHeightWeb = 600;
    int m_RenderingPath = 1;
    int m_MobileRenderingPath = 1;
    int m_ActiveColorSpace = 0;
    bool m_MTRendering = true;
    bool m_MobileMTRendering = false;
    bool m_UseDX11 = true;
    bool m_Stereoscopic3D = false;
    int iosShowActivityIndicatorOnLoading = -1;
    int androidShowActivityIndicatorOnLoading = -1;
    int iosAppInBackgroundBehavior = 0;
    int displayResolutionDialog = 1;
    bool allowedAutorotateToPortrait = true;
    bool allowedAutorotateToPortraitUpsideDown = true;
    bool allowedAutorotateToLandscapeRight = true;
    bool allowedAutorotateToLandscapeLeft = true;
    bool useOSAutorotation = true;
    bool use32BitDisplayBuffer = true;
    bool disableDepthAndStencilBuffers = false;
    bool defaultIsFullScreen = true;
    bool defaultIsNativeResolution = true;
    bool runInBackground = false;
    bool captureSingleScreen = false;
    bool overrideIPodMusic = false;
    bool prepareIOSForRecording = false;
    bool submitAnalytics = true;
    // Whether console output goes to the player log file.
    bool usePlayerLog = true;
    bool bakeCollisionMeshes = false;
    bool forceSingleInstance = false;
    bool resizableWindow = false;
    bool unusedFlag = false;
    bool gpuSkinning = false;
    bool xboxPIXTextureCapture = false;
    bool xboxEnableAvatar = false;
    bool xboxEnableKinect = false;
    bool xboxEnableKinectAutoTracking = false;
    bool xboxEnableFitness = false;
    bool visibleInBackground = false;
    int macFullscreenMode = 2;
    int d3d9FullscreenMode = 1;
    int d3d11FullscreenMode = 1;
    UInt32 xboxSpeechDB = 0;
    bool xboxEnableHeadOrientation = false;
    bool xboxEnableGuest = false;
    int xboxOneResolution = 0;
    PPtr<CursorTexture> ps3SplashScreen;
    int videoMemoryForVertexBuffers = 0;
    int psp2PowerMode = 0;
    bool psp2AcquireBGM = true;
    AspectRatios m_SupportedAspectRatios;
    std::string bundleIdentifier = "com.Company.ProductName";
    std::string bundleVersion = "1.0";
    std::vector<PPtr<Object>> preloadedAssets;
    bool metroEnableIndependentInputSource = false;
    bool metroEnableLowLatencyPresentationAPI = false;
    bool xboxOneDisableKinectGpuReservation = false;

    // Not serialized; nothing in this player fills them in.
    std::string absoluteURL;
    std::string srcValue;

private:
    static inline bool s_LinearRenderingSupported = false;
};

// The settings in context slot 0, or null while none are loaded.
inline PlayerSettings* GetPlayerSettingsPtr()
{
    return static_cast<PlayerSettings*>(GetManagerPtrFromContext(ManagerContext::kPlayerSettings));
}
// The settings in context slot 0; they must exist.
PlayerSettings& GetPlayerSettings();
// Puts the settings in context slot 0 (null empties it). The caller keeps ownership.
void SetPlayerSettingsPtr(PlayerSettings* settings);

// The colour space the player renders in: the settings' validated colour
// space (0 gamma, 1 linear), -1 before the player settings exist. Inline: the
// lights' setters ask on every call.
inline int GetActiveColorSpace()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->GetValidatedColorSpace() : -1;
}

// Stands in for the application bundle's identifier: the player settings'
// bundleIdentifier. Never empty: the settings' default answers when there are
// no settings, or when the identifier is empty or not a single folder name
// (the settings come from game data, and this names a folder).
std::string GetMainBundleIdentifier();
