/*
 * Brings the player up in stages, loads the first scene and takes everything down in reverse
 * dependency order. RuntimeInitialize has to run first, since the later stages allocate memory and
 * use the file system it starts. The standalone path and the embedded path then share
 * InitializeEngineNoGraphics and InitializeGraphicsAndCheckGPU; the standalone one wraps them with
 * the data file check, the settings and the global managers. On the way out PlayerCleanup calls
 * CleanupEngine, which calls CleanupAllObjects while the device, the job system and the persistent
 * manager still exist. RuntimeCleanup comes last because it removes the memory manager itself.
 */
#include "Runtime/Misc/Player.h"

#include <limits>
#include <vector>

#include "PlatformDependent/Linux/GfxDeviceGL/ContextGL.h"
#include "PlatformDependent/Linux/GfxDeviceGL/DisplayManager.h"
#include "Runtime/Misc/PlayerScreenSetup.h"
#include "PlatformDependent/Linux/PlatformCursors.h"
#include "PlatformDependent/Linux/PlatformInput.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/SkyboxGenerator.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/File/File.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/GISceneManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Misc/UserAuthorizationManager.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/BaseClasses/BuiltinResourceManager.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/GameObjectSearches.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/HardwareReport.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/LoadLevelOperation.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Settings/PlayerPrefs.h"
#include "Runtime/Misc/PlayerServices.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Misc/SettingsChangeCallbacks.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Interfaces/ITextRendering.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/AsciiCase.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/Misc/RegisterAllClasses.h"

const char* const kPlayerEngineVersion = "5.0.0f2 (b4e6f79600c9)";

namespace
{
bool g_RuntimeInitialized = false;
int gPluginVersion = 0;
HardwareInfoReporter s_HardwareInfoReport;
// Every player run has the GI scene manager and the runtime GI manager;
// registered here, where every player links it.
RegisterRuntimeInitializeAndCleanup s_EnlightenRuntimeManagerEntry(EnlightenRuntimeManager::InitializeClass,
                                                                   EnlightenRuntimeManager::CleanupClass, 0);

// Hide-flags value that keeps an object out of the first destruction passes.
const int kHideFlagDontSave = 4;

// True when the object carries at least one bit of the flag. With flag 4, hide flags of 5 give 5 &
// 4 = 4 and count as set, while hide flags of 1 give 0 and do not.
bool HasHideFlag(const Object& object, int flag)
{
    return (object.GetHideFlags() & flag) != 0;
}

// One destruction pass: every live object derived from classID, listed by
// instance ID first and looked up again before acting, so that objects
// destroyed as a side effect of an earlier one are skipped.
template <class Predicate, class Action> void ForEachLiveObject(int classID, Predicate predicate, Action action)
{
    std::vector<int> instanceIDs;
    // The list is a snapshot: an object created by one of the actions is not visited in this pass,
    // which is one reason the teardown runs several passes over the same class.
    Object::FindAllDerivedObjects(classID, &instanceIDs, false);
    for (int instanceID : instanceIDs)
    {
        Object* object = Object::IDToPointer(instanceID);
        if (object != nullptr && predicate(*object))
            action(object);
    }
}
} // namespace

HardwareInfoReporter& GetHardwareInfoReporter()
{
    return s_HardwareInfoReport;
}

// The order matters: the memory manager comes before the file system, and the registered
// initialisers run last so that they can allocate and open files. The flag is set before them, so
// an initialiser that calls back in here returns at once.
void RuntimeInitialize()
{
    if (g_RuntimeInitialized)
        return;
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    g_RuntimeInitialized = true;
    MemoryManager::StaticInitialize();
    GetFileSystem();
    FileSystem::Start();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
}

// Mirrors RuntimeInitialize: the registered cleanups run while files and memory still work, then
// the file system stops, and the memory manager goes last because the steps before it may still
// free memory.
void RuntimeCleanup()
{
    if (!g_RuntimeInitialized)
        return;
    g_RuntimeInitialized = false;
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    FileSystem::Shutdown();
    File::CleanupClass();
    GetMemoryManager().FrameMaintenance(true);
    MemoryManager::StaticDestroy();
}

bool IsRuntimeInitialized()
{
    return g_RuntimeInitialized;
}

// The order of the candidates is their priority: if both "Contents/Data" and "Data" hold a
// "mainData" file, "Contents/Data" is returned. A folder that exists without that file is passed
// over.
std::string FindDataFolder(const std::string& applicationPath, const std::string& applicationFolder)
{
    const std::string candidates[] = {
        AppendPathName(applicationPath, "Contents/Resources/Data"),
        AppendPathName(applicationPath, "Contents/Data"),
        AppendPathName(applicationFolder, "Data"),
    };
    for (const std::string& candidate : candidates)
    {
        if (IsFileCreated(AppendPathName(candidate, "mainData")))
            return candidate;
    }
    return std::string();
}

std::string SelectDataFolder()
{
    // Kept for the process: later calls answer the same even if files change.
    static const std::string s_DataFolder = []
    {
        // An empty answer is kept as well, so the first call must come after the file system has
        // learned the application path; a call made too early would fix the result to empty for
        // the rest of the process.
        FileSystem& fileSystem = GetFileSystem();
        std::string applicationPath = fileSystem.GetApplicationPath();
        if (applicationPath.empty())
            return std::string();
        return FindDataFolder(applicationPath, fileSystem.GetApplicationFolder());
    }();
    return s_DataFolder;
}

// Needs the persistent manager, so both start-up paths create it first. For a contents folder
// "/g/Data" the default resources map to "/g/Data/Resources/orvik default resources". The second
// target is a relative path and does not depend on the argument; both callers set the current
// directory before they come here.
void AddPathRemapsForBuiltinResources(const std::string& contentsFolder)
{
    PersistentManager& persistentManager = GetPersistentManager();
    persistentManager.SetPathRemap("library/orvik default resources", AppendPathName(contentsFolder, "Resources/orvik default resources"));
    // The key is given in lower case, like the one above, while the target keeps the spelling of
    // the file.
    persistentManager.SetPathRemap(ToLowerASCII("Resources/orvik_builtin_extra"), "Resources/orvik_builtin_extra");
}

// Shared by both start-up paths. Classes are registered before they are initialised, and the
// modules are loaded and initialised before CallInitializeClass runs, so what the modules set up
// is in place for the class callbacks.
bool InitializeEngineNoGraphics()
{
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    InitializeBatchDelete();
    RegisterAllClasses();
    Object::InitializeAllClasses();
    InitializeAsyncReadManager();
    Orvik::GameObject::InitializeMessageIdentifiers();
    ManagerContextInitializeClasses();
    RenderBufferManager::InitRenderBufferManager();

    ModuleManager& modules = ModuleManager::Get();
    modules.Load();
    modules.CallInitializeModules();

    InitScreenManager();
    _OrvikDisplayManager_Initialize();
    InitFloatExceptions();
    InitGUIManager();
    // The authorization manager is looked up when the dialog is asked for, not here, so it does
    // not have to exist yet at this point of start-up.
    GUIManager::s_GetAuthorizationDialog = [] { return GetUserAuthorizationManager().GetAuthorizationDialog(); };
    InputInit();
    Object::CallInitializeClass();
    return true;
}

bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& contentsFolder)
{
    GiveDebuggerChanceToAttachIfRequired();
    // Checked before anything is created, with the full path because the current directory has not
    // been changed yet. After SetCurrentDirectory below, the plain name "mainData" is used.
    if (!IsFileCreated(AppendPathName(dataFolder, "mainData")))
    {
        printf_console("No mainData file was found, quitting player!\n");
        return false;
    }
    InitPathNamePersistentManager();
    FileSystem::SetCurrentDirectory(dataFolder);
    AddPathRemapsForBuiltinResources(contentsFolder);

    if (!InitializeEngineNoGraphics())
    {
        printf_console("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }

    // The loader reports failure as text; an empty string means success. The callback after it is
    // therefore invoked only once the settings and input have been loaded.
    const std::string error = PlayerLoadSettingsAndInput("mainData");
    if (!error.empty())
    {
        printf_console("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }

    GlobalCallbacks::Get().initializedPreloadedPlugins.Invoke();
    return true;
}

// The flag is set at the end, so a call that failed to create the device can be repeated, while
// after a success the batchMode argument of later calls has no effect.
bool InitializeEngineGraphics(bool batchMode)
{
    static bool isInitialized = false;
    if (isInitialized)
        return true;

    printf_console("Initialize engine version: %s\n", kPlayerEngineVersion);
    // Batch mode and the device factory must be set before InitializeGfxDevice, which creates the
    // device from them.
    SetGraphicsBatchMode(batchMode);
    InstallGLGfxDeviceFactory();
    if (!InitializeGfxDevice())
        return false;
    CreateJobSystem();
    Kromel::InitKromel();
    // The render settings' post-initialisation generates the built-in textures.
    Object::CallPostInitializeClass();
    // The settings loaded before the device existed: the cursor is set up now.
    if (PlayerSettings* settings = GetPlayerSettingsPtr())
        InitDefaultCursors(*settings);
    Orvik::GameObject::InitializeMessageHandlers();
    GetBuiltinResourceManager().InitializeAllResources();
    Shader::LoadDefaultShaders();
    Shader::InstallScreenClearShaderHook();
    if (GraphicsSettings* graphicsSettings = GetGraphicsSettingsPtr())
        graphicsSettings->WarmupPreloadedShaders();

    isInitialized = true;
    GlobalCallbacks::Get().initializedEngineGraphics.Invoke();
    return true;
}

// The graphics stage both players share: the device, then the GPU check.
static bool InitializeGraphicsAndCheckGPU(bool batchMode)
{
    if (!InitializeEngineGraphics(batchMode))
    {
        printf_console("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    // Asked after the device exists, since that is when the capabilities are known. An empty
    // string means the GPU is supported; otherwise the text is the reason that gets printed.
    const std::string unsupported = gGraphicsCaps.CheckGPUSupported();
    if (!unsupported.empty())
    {
        printf_console("PlayerInitEngineGraphics: GPU not supported; %s\n", unsupported.c_str());
        return false;
    }
    return true;
}

bool PlayerInitEngineGraphics(bool batchMode)
{
    if (!InitializeGraphicsAndCheckGPU(batchMode))
        return false;

    // Reported before the global managers load, so the report is made even when loading them fails
    // and start-up ends below.
    s_HardwareInfoReport.ReportHardwareInfo();

    const std::string error = PlayerLoadGlobalManagers("mainData");
    if (!error.empty())
    {
        printf_console("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    Kromel::UpdateGlobalShaderProperties(-1.0f);
    GUIStyle::SetDefaultFont(nullptr);
    return true;
}

// The one folder serves as both data and contents folder, so the default resources are expected
// under its "Resources" folder. The plugin version is stored first and GetPluginVersion answers
// with it even if the rest fails.
bool PlayerInitEngineWebNoGraphics(const std::string& dataFolder, int pluginVersion)
{
    gPluginVersion = pluginVersion;
    InitPathNamePersistentManager();
    FileSystem::SetCurrentDirectory(dataFolder);
    AddPathRemapsForBuiltinResources(dataFolder);
    if (!InitializeEngineNoGraphics())
    {
        printf_console("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }
    return true;
}

bool PlayerInitEngineWebGraphics()
{
    return InitializeGraphicsAndCheckGPU(false);
}

// The graphics stage is not attempted when the first stage returns false.
bool PlayerInitEngineWeb(const std::string& dataFolder, int pluginVersion)
{
    return PlayerInitEngineWebNoGraphics(dataFolder, pluginVersion) && PlayerInitEngineWebGraphics();
}

int GetPluginVersion()
{
    return gPluginVersion;
}

// A stored window size: a missing key gives the default quietly; a value that
// is not a whole number, or not a size a window can have, gives it with a
// warning.
static int ReadStoredScreenSize(const char* key, int defaultValue)
{
    if (!PlayerPrefs::HasKey(key))
        return defaultValue;
    // The smallest int serves as the marker for a value that cannot be read as a number. It is
    // negative, so it fails the range test below and is told apart only for the wording of the
    // warning. A stored 16384 is accepted; 0, -5 and 20000 give the default.
    const int kNotANumber = std::numeric_limits<int>::min();
    const int stored = PlayerPrefs::GetInt(key, kNotANumber);
    if (stored > 0 && stored <= 16384)
        return stored;
    if (stored == kNotANumber)
        WarningStringMsg("The preference \"%s\" is not a number; the default %d is used.", key, defaultValue);
    else
        WarningStringMsg("The preference \"%s\" holds %d, no usable size; the default %d is used.", key, stored, defaultValue);
    return defaultValue;
}

bool SwitchToStandaloneDefaultSettings()
{
    if (QualitySettings* quality = GetQualitySettingsPtr())
        quality->AwakeFromLoad(kDefaultAwakeFromLoad);

    const PlayerSettings* settings = GetPlayerSettingsPtr();
    // Stands in when no player settings object exists. It must outlive the reference taken to it
    // on the next line, so it is a local of the whole function.
    const PlayerSettings defaults;
    const PlayerSettings& source = settings != nullptr ? *settings : defaults;
    int width = ReadStoredScreenSize("Screenmanager Resolution Width", source.defaultScreenWidth);
    int height = ReadStoredScreenSize("Screenmanager Resolution Height", source.defaultScreenHeight);
    const int fullscreen = PlayerPrefs::GetInt("Screenmanager Is Fullscreen mode", source.defaultIsFullScreen ? 1 : 0);

    ScreenManager& screen = GetScreenManager();
    // Tests whether the keys exist, not whether their values were usable. In full screen with
    // native resolution on and a 1920x1080 desktop, a lone stored width of 800 is dropped and the
    // desktop size is used; with 800 and 600 both stored, 800x600 is kept.
    const bool bothStored = PlayerPrefs::HasKey("Screenmanager Resolution Width") && PlayerPrefs::HasKey("Screenmanager Resolution Height");
    if (fullscreen != 0 && !bothStored && source.defaultIsNativeResolution)
    {
        const ScreenManager::Resolution desktop = screen.GetCurrentResolution();
        width = desktop.width;
        height = desktop.height;
    }
    const bool switched = screen.SetResolutionImmediate(width, height, fullscreen != 0, 0);
    screen.SetShowCursor(true);
    return switched;
}

// The awake queue is handed to LoadManagers before the scene load is started, and it stays alive
// until the start-up methods have run. It is freed under the same memory label it was allocated
// with.
void PlayerLoadFirstLevel()
{
    gLoadLevel.ResetLoadLevel(0);

    AwakeFromLoadQueue* queue = ORVIK_NEW(AwakeFromLoadQueue, kMemTempAlloc)(kMemTempAlloc);
    LoadManagers(*queue);

    LoadLevelOperation* operation =
        LoadLevelOperation::LoadLevel("mainData", "sharedassets0.assets", 0, LoadLevelOperation::kLoadMainData, true);
    // Blocks until the scene load has ended. The operation is released after this, and the
    // start-up methods run after it so that they find the first scene loaded.
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    if (operation != nullptr)
        operation->Release();

    if (RuntimeInitializeOnLoadManager* methods = GetRuntimeInitializeOnLoadManagerPtr())
        methods->ExecuteInitializeOnLoad();

    ORVIK_DELETE(queue, kMemTempAlloc);
}

void PlayerInitState()
{
    MessageData data;
    // The message goes out in both states, carrying 1 when paused and 0 when running, so receivers
    // learn the state without having to ask for it.
    data.SetData(gPlayerPause == kPlayerPaused ? 1 : 0, kMessageParamBool);
    SendMessageToEveryone(kPlayerPause, data);
    SetPlayerFocus(GetScreenManager().GetIsFocused());
}

// The steps after the scripts have agreed depend on each other: the preload manager goes before
// the objects it could still be loading, and the persistent manager stays until CleanupEngine is
// done because CleanupAllObjects uses it.
bool PlayerCleanup(bool forceQuit)
{
    // The player counts as paused while the scripts are asked; a refusal sets it running again and
    // nothing has been torn down yet.
    gPlayerPause = kPlayerPaused;
    if (!NotifyPlayerQuit(forceQuit))
    {
        gPlayerPause = kPlayerRunning;
        return false;
    }

    GlobalCallbacks::Get().playerQuit.Invoke();
    ReleasePreloadManager();
    PlayerPrefs::Sync();
    CleanupEngine();
    CleanupMono();
    InputShutdown();
    CleanupPersistentManager();
    s_HardwareInfoReport.Shutdown();
    return true;
}

// The device finishes its work before any object goes, and is destroyed only after the shaders,
// render buffers and GUI that used it. The job system outlives the device. The log handlers go
// last, so the earlier steps can still log.
void CleanupEngine()
{
    if (IsGfxDevice())
        GetGfxDevice().FinishRendering();
    CleanupAllObjects();
    MessageIdentifier::Cleanup();
    Object::CleanupAllClasses();

    ModuleManager& modules = ModuleManager::Get();
    modules.Load();
    modules.CallCleanupModules();

    SkyboxGenerator::ReleaseSkyboxVertexBuffers();
    CleanupShaders();
    RenderBufferManager::CleanupRenderBufferManager();
    CleanupGUIManager();
    CleanupBatchDelete();
    DestroyGfxDevice();
    DestroyJobSystem();
    Cursors::CleanupCursors();
    ReleaseScreenManager();
    ReleaseLogHandlers();
}

void CleanupAllObjects()
{
    // The GI clients forget the scene before any of it is destroyed.
    if (GISceneManager::IsAvailable())
        GISceneManager::Get()->Clear();
    auto destroyHighLevel = [](Object* object) { DestroyObjectHighLevel(object, false); };
    auto deleteObject = [](Object* object) { delete_object_internal(object); };

    // Scene objects first, those kept out of the scene (hide flag 4) after.
    ForEachLiveObject(
        CLASS_GameObject, [](const Object& o) { return !o.IsPersistent() && !HasHideFlag(o, kHideFlagDontSave); }, destroyHighLevel);
    ForEachLiveObject(
        CLASS_GameObject, [](const Object& o) { return !o.IsPersistent(); }, destroyHighLevel);

    // The managers leave their files before the object-creation lock is
    // taken: the persistent manager's mutex comes first in the lock order.
    // Nothing between here and their deletion touches them.
    if (PersistentManager* persistentManager = GetPersistentManagerPtr())
    {
        for (int slot = ManagerContext::kManagerCount - 1; slot >= 1; --slot)
        {
            if (Object* manager = GetManagerPtrFromContext(slot))
                persistentManager->MakeObjectUnpersistent(manager->GetInstanceID(), kDontDestroyFromFile);
        }
    }

    // Held until the end of the function. An early return added between here and
    // UnlockObjectCreation would leave object creation locked.
    LockObjectCreation();
    if (TextRendering::ITextRendering* textRendering = TextRendering::GetITextRendering())
        textRendering->TMGenFlush();
    if (RenderBufferManager* renderBuffers = GetRenderBufferManagerPtr())
        renderBuffers->Cleanup();
    Kromel::Pass::DidClearAllTempRenderTextures();

    // Two passes again: plain objects without hide flag 4 go first, then every remaining object
    // that is not a manager. Managers are left for the slot loop, since the objects deleted here
    // may still use them.
    auto isNotManager = [](const Object& o) { return !o.IsDerivedFrom(CLASS_GameManager); };
    ForEachLiveObject(
        CLASS_Object, [&](const Object& o) { return isNotManager(o) && !HasHideFlag(o, kHideFlagDontSave); }, deleteObject);
    ForEachLiveObject(CLASS_Object, isNotManager, deleteObject);

    // Managers after every other object, the latest slots first.
    for (int slot = ManagerContext::kManagerCount - 1; slot >= 1; --slot)
    {
        if (Object* manager = GetManagerPtrFromContext(slot))
            delete_object_internal(manager);
        // Cleared right after the deletion, so that deleting the managers in lower slots cannot
        // reach this one through the context.
        SetManagerPtrInContext(slot, nullptr);
    }

    // Takes what is left, including a manager that has no slot in the context.
    ForEachLiveObject(
        CLASS_Object, [](const Object&) { return true; }, deleteObject);
    // The player settings (slot 0) went with the last pass; its slot must not
    // point at the deleted object.
    SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);

    ForEachLiveObject(
        CLASS_Material, [](const Object&) { return true; },
        [](Object* object)
        {
            if (Material* material = dynamic_cast<Material*>(object))
                material->ClearProperties();
        });

    FinishAllCaptureScreenshot();
    UnlockObjectCreation();
}
