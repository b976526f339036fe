#include "PlatformDependent/LinuxPlayer/PlayerMain.h"

#include "PlatformDependent/LinuxPlayer/PlayerAppDelegate.h"
#include "PlatformDependent/LinuxPlayer/ScreenSelector.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "PlatformDependent/Linux/GfxDeviceGL/ContextGL.h"
#include "PlatformDependent/Linux/GfxDeviceGL/DisplayManager.h"
#include "PlatformDependent/Linux/DisplayManagerScripting.h"
#include "PlatformDependent/Linux/PlayerWindow.h"
#include "PlatformDependent/Linux/QuitSignals.h"
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Export/StaticModules.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Settings/PlayerPrefs.h"
#include "Runtime/Misc/PlayerScreenSetup.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/PluginInterface/Plugins.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

bool g_ForceGLRefDevice = false;
bool g_PopUpWindow = false;
bool gIsConfiguring = false;

namespace
{
int s_ArgC = 0;
char** s_ArgV = nullptr;

// A start-up failure: the engine is left as it is, partly initialised.
[[noreturn]] void ExitWithStartupFailure(const char* line)
{
    printf_console("%s", line);
    std::fflush(nullptr);
    _exit(1);
}

// After an accepted quit: the contexts, the runtime, then the process.
[[noreturn]] void ExitAfterCleanup()
{
    DestroyMainContextGL();
    if (IsMasterGraphicsContextValid())
        CleanupMasterContext();
    RuntimeCleanup();
    ShutdownWindowSystem();
    std::fflush(nullptr);
    std::exit(0);
}

bool QuitRequested()
{
    InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->ShouldQuit();
}

// Stores the screen switches into the preferences and writes them; values
// below their bounds are ignored without a message.
void StoreScreenSwitches()
{
    const std::string fullscreen = GetFirstValueForARGV("screen-fullscreen");
    const std::string width = GetFirstValueForARGV("screen-width");
    const std::string height = GetFirstValueForARGV("screen-height");
    const std::string quality = GetFirstValueForARGV("screen-quality");
    if (!fullscreen.empty())
        PlayerPrefs::SetInt("Screenmanager Is Fullscreen mode", static_cast<int>(std::atol(fullscreen.c_str())));
    if (!width.empty() && std::atol(width.c_str()) >= 300)
        PlayerPrefs::SetInt("Screenmanager Resolution Width", static_cast<int>(std::atol(width.c_str())));
    if (!height.empty() && std::atol(height.c_str()) >= 200)
        PlayerPrefs::SetInt("Screenmanager Resolution Height", static_cast<int>(std::atol(height.c_str())));
    if (!quality.empty() && std::atol(quality.c_str()) >= 1)
        PlayerPrefs::SetInt("OrvikGraphicsQuality", static_cast<int>(std::atol(quality.c_str())));
    // They persist for later runs even when the switch to them fails.
    PlayerPrefs::Sync();
}

void SetupLogging()
{
    if (HasARGV("logfile"))
        LogOutputToSpecificFile(GetFirstValueForARGV("logfile").c_str());
    if (HasARGV("cleanedLogFile"))
    {
        std::string path = GetFirstValueForARGV("cleanedLogFile");
        InitializeCleanedLogFile(path.empty() ? nullptr : std::fopen(path.c_str(), "w"));
    }
}

// Batch mode's frames, back to back until a quit request is accepted; a
// cancelled quit keeps running and the request stays as the scripts left it.
[[noreturn]] void RunFrames(bool batchMode)
{
    for (;;)
    {
        PlayerLoop(batchMode, true, nullptr);
        ProcessPendingQuitSignal();
        if (QuitRequested())
            DoQuit();
    }
}
} // namespace

void SetupOrvikPlayer(bool batchMode, int argc, char** argv)
{
    FileSystem& fileSystem = GetFileSystem();
    FileSystem::SetCurrentDirectory(fileSystem.GetApplicationFolder());

    const std::string dataFolder = SelectDataFolder();
    if (dataFolder.empty())
        ExitWithStartupFailure("Failed to locate data folder\n");

    // The window system before the engine: the screen manager reads the
    // display, and the GL contexts are made on its display. When it does not
    // start, the screen set-up fails as it would without one.
    if (!batchMode)
        InitializeWindowSystem();

    // Start-up goes on whether the managed runtime starts or not.
    const std::string applicationPath = fileSystem.GetApplicationPath();
    SetMonoNativeLibraryFolder(GetApplicationNativeLibsPath());
    // The module table before anything loads the modules: the runtime
    // registers their internal calls as it starts.
    ProvideStaticallyLinkedModules();
    InstallEngineBindings();
    InitializeMonoFromMain({AppendPathName(dataFolder, "Managed")}, AppendPathName(applicationPath, "Contents/Data/Managed/etc"), argc,
                           const_cast<const char**>(argv), false);

    if (!PlayerInitEngineNoGraphics(dataFolder, AppendPathName(applicationPath, "Contents")))
        ExitWithStartupFailure("Failed to initialize engine\n");

    // Batch mode never shows the start-up dialog.
    gIsConfiguring = true;
    if (!batchMode)
        DisplayScreenSelectorIfNecessary();
    gIsConfiguring = false;

    if (!PlayerInitEngineGraphics(batchMode))
        ExitWithStartupFailure("Failed to initialize engine graphics\n");
    _OrvikDisplayManager_InitScripting();

    if (batchMode)
        SwitchToBatchmode();
    else
    {
        StoreScreenSwitches();
        if (!SwitchToStandaloneDefaultSettings())
            ExitWithStartupFailure("Orvik could not switch resolutions\n");
    }

    GetScreenManager().SetAllowCursorLock(true);
    PlayerLoadFirstLevel();
    // The log shows that the first scene is in.
    printf_console("First scene loaded: mainData (%d game objects)\n", Object::FindAllDerivedObjects(CLASS_GameObject, nullptr, false));
    PlayerInitState();
}

bool DoQuit()
{
    if (!PlayerCleanup(false))
        return false;
    ExitAfterCleanup();
}

int PlayerMain(int argc, char** argv)
{
    SetupFileLimits();
    RuntimeInitialize();
    s_ArgC = argc;
    s_ArgV = argv;
    SetupArgv(argc, const_cast<const char**>(argv));
    ParseGfxDeviceArgs();
    if (HasARGV("force-gl-ref"))
        g_ForceGLRefDevice = true;
    if (HasARGV("popupwindow"))
        g_PopUpWindow = true;
    const bool batchMode = IsBatchmode();
    SetupLogging();

    // SIGTERM and SIGINT ask for a quit, as closing the window does.
    InstallQuitSignalHandlers();

    if (batchMode)
    {
        SetupOrvikPlayer(true, s_ArgC, s_ArgV);
        RunFrames(true);
    }
    g_PopUpWindowStyle = g_PopUpWindow;
    PlayerAppDelegate& delegate = GetPlayerAppDelegate();
    delegate.ApplicationDidFinishLaunching(s_ArgC, s_ArgV);
    delegate.Run();
}
