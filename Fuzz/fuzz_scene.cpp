// Fuzzes a scene's life in the player: the input is a scene file. The engine
// starts once, as the player does in batch mode, on a demo game data folder
// written by a child process. Each input is written into that folder as a
// level file and loaded through the scene load operation (replacing the
// current scene, or added to it when the input's size is odd); its root game
// objects are switched off and on again, a few frames run, the scene's
// cameras render once, and then
// everything the load made is destroyed: the scene through the engine's scene
// unload, then what is left the way the player's shutdown destroys objects
// (game objects with their hierarchies, then every other object but the
// managers). All that twice per input. Every input starts from the same
// empty scene, and destroyed
// objects are freed at once (no deletion thread), so that a crash input
// reproduces on its own.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Fuzz/FuzzSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/LoadLevelOperation.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerScreenSetup.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DemoGame/DemoGameWriter.h"

namespace
{
// The scene's file name in the data folder (the working folder once the
// engine runs).
const char kSceneFile[] = "fuzzscene";
// The temporary folder of a run: the prefix and the process ID.
const char kFolderPrefix[] = "fuzz_scene.";
const int kPassesPerInput = 2;
const int kFramesPerPass = 3;

std::string s_Root;
std::string s_DataFolder;
// Instance IDs alive before any input, sorted: never destroyed by an input.
std::vector<int> s_Baseline;

// The game clock: it moves only when a frame is due or the engine sleeps, so
// no input waits on real time.
double s_Now = 0.0;
double ClockNow()
{
    return s_Now;
}
void ClockSleep(double seconds)
{
    if (seconds > 0.0 && seconds < 1.0e6)
        s_Now += seconds;
}

[[noreturn]] void SetUpFailed(const char* what)
{
    std::fprintf(stderr, "fuzz_scene: %s\n", what);
    std::abort();
}

// In a child process, so that the writer's class registration and objects
// leave nothing in the engine this process starts.
void WriteDemoDataFolder()
{
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0)
    {
        SetUpDemoGameWriter();
        std::string error;
        _exit(WriteDemoGameData(s_DataFolder, DemoGameOptions(), &error) ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        SetUpFailed("cannot write the demo game's data folder");
}

void RemoveRoot()
{
    std::error_code ignored;
    std::filesystem::remove_all(s_Root, ignored);
}

// A run that crashed had no chance to remove its folder: the folders named
// after processes that no longer exist are removed.
void RemoveFoldersOfEndedRuns(const std::string& tmpFolder)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(tmpFolder, error))
    {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kFolderPrefix, 0) != 0)
            continue;
        const std::string pid = name.substr(sizeof(kFolderPrefix) - 1);
        if (!pid.empty() && pid.find_first_not_of("0123456789") == std::string::npos && kill(std::stoi(pid), 0) != 0 && errno == ESRCH)
        {
            std::error_code ignored;
            std::filesystem::remove_all(entry.path(), ignored);
        }
    }
}

bool IsBaseline(int instanceID)
{
    return std::binary_search(s_Baseline.begin(), s_Baseline.end(), instanceID);
}

template <class Action> void ForEachNewObject(int classID, Action action)
{
    std::vector<int> ids;
    Object::FindAllDerivedObjects(classID, &ids, false);
    for (int id : ids)
    {
        // Looked up again: an earlier action may have destroyed it.
        Object* object = IsBaseline(id) ? nullptr : Object::IDToPointer(id);
        if (object != nullptr)
            action(object);
    }
}

void Initialize()
{
    if (!s_Root.empty())
        return;
    RuntimeInitialize();
    InitializeFuzzEngine(kFuzzRuntimeOnly);

    const char* tmp = getenv("TMPDIR");
    const std::string tmpFolder = tmp != nullptr ? tmp : "/tmp";
    RemoveFoldersOfEndedRuns(tmpFolder);
    s_Root = tmpFolder + "/" + kFolderPrefix + std::to_string(getpid());
    RemoveRoot();
    std::error_code error;
    if (!std::filesystem::create_directories(s_Root, error))
        SetUpFailed("cannot make a temporary folder");
    std::atexit(RemoveRoot);
    // Preferences go to the temporary folder, not the user's.
    setenv("HOME", s_Root.c_str(), 1);
    s_DataFolder = s_Root + "/Data";
    WriteDemoDataFolder();

    TimeManager::SetClockForTesting(&ClockNow, &ClockSleep);
    // The console stays where it is instead of moving to a player log.
    LogOutputToSpecificFile("");
    if (!PlayerInitEngineNoGraphics(s_DataFolder, s_Root + "/Contents") || !PlayerInitEngineGraphics(true))
        SetUpFailed("the engine does not start on the demo game");
    SwitchToBatchmode();
    GetScreenManager().SetAllowCursorLock(true);
    PlayerLoadFirstLevel();
    PlayerInitState();
    PlayerLoop(true, true, nullptr);
    // Inputs start from an empty scene.
    UnloadGameScene();
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    // Without the deletion thread a destroyed object is freed as its batch is
    // committed, so a later use of it is reported on every run of the input,
    // not only when that thread happened to be quicker.
    CleanupBatchDelete();
    Object::FindAllDerivedObjects(CLASS_Object, &s_Baseline, true);
}

bool WriteScene(const uint8_t* data, size_t size)
{
    const std::string path = s_DataFolder + "/" + kSceneFile;
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, out) == size;
    return std::fclose(out) == 0 && written;
}

// Every root game object of the scene off, then on again.
void ToggleRootGameObjects()
{
    std::vector<int> roots;
    ForEachNewObject(CLASS_GameObject,
                     [&](Object* object)
                     {
                         Transform* transform = static_cast<Orvik::GameObject*>(object)->QueryComponentTransform();
                         if (transform == nullptr || transform->GetParent() == nullptr)
                             roots.push_back(object->GetInstanceID());
                     });
    for (bool active : {false, true})
    {
        for (int id : roots)
        {
            if (Object* object = Object::IDToPointer(id))
                static_cast<Orvik::GameObject*>(object)->SetSelfActive(active);
        }
    }
}

void DestroyWhatTheInputMade()
{
    UnloadGameScene();
    ForEachNewObject(CLASS_GameObject, [](Object* object) { DestroyObjectHighLevel(object, false); });
    // The managers stay: the manager context points at them.
    ForEachNewObject(CLASS_Object,
                     [](Object* object)
                     {
                         if (!object->IsDerivedFrom(CLASS_GameManager))
                             DestroySingleObject(object);
                     });
    GetPersistentManager().UnloadStream(kSceneFile, true);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    if (!WriteScene(data, size))
        return 0;

    // Twice: a scene loaded again after its first copy was destroyed must
    // work as well, and what the first copy's destruction left behind is
    // found by this input, not by whichever input follows it.
    const LoadLevelOperation::LoadingMode mode = size % 2 == 0 ? LoadLevelOperation::kLoadLevel : LoadLevelOperation::kLoadAdditiveLevel;
    for (int pass = 0; pass < kPassesPerInput; ++pass)
    {
        LoadLevelOperation* operation = LoadLevelOperation::LoadLevel(kSceneFile, "", 1, mode, true);
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        if (operation != nullptr)
            operation->Release();

        ToggleRootGameObjects();
        for (int frame = 0; frame < kFramesPerPass; ++frame)
        {
            s_Now += 0.03;
            PlayerLoop(true, true, nullptr);
        }
        // Batch frames draw no cameras: the scene's cameras cull and render
        // once, so stored camera values go through the render sequence.
        GetRenderManager().RenderOffscreenCameras();
        GetRenderManager().RenderCameras();

        DestroyWhatTheInputMade();
    }
    return 0;
}
