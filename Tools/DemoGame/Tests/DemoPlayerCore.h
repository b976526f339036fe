// The demo game's end-to-end tests in the player core: its data written in
// a child process, then the engine started on it in this one as the batch
// player starts it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "Runtime/Export/StaticModules.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerScreenSetup.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tools/DemoGame/DemoGameWriter.h"

// Writes the demo game's data folder, and whatever `more` writes beside it,
// in a child (the writer's classes and objects stay out of the engine this
// process starts). True when all was written; the error goes to stderr.
inline bool WriteDemoGameInChild(const std::string& data, const std::function<bool(std::string* error)>& more = nullptr,
                                 const DemoGameOptions& options = DemoGameOptions())
{
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0)
    {
        SetUpDemoGameWriter();
        std::string error;
        const bool ok = WriteDemoGameData(data, options, &error) && (!more || more(&error));
        if (!ok)
            std::fprintf(stderr, "%s\n", error.c_str());
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Puts the built-in resources file the writer left in `root` where the
// player reads it (`root`/Contents/Resources); the failure's text, or "".
inline std::string PlaceDemoBuiltinResources(const std::string& root)
{
    std::error_code failure;
    std::filesystem::create_directories(AppendPathName(root, "Contents/Resources"), failure);
    if (!failure)
        std::filesystem::copy_file(AppendPathName(root, "orvik default resources"),
                                   AppendPathName(root, "Contents/Resources/orvik default resources"),
                                   std::filesystem::copy_options::overwrite_existing, failure);
    return failure ? failure.message() : std::string();
}

// Starts the engine on the data folder with the GL device as the batch
// player does (contents in `root`/Contents) and runs the first frame. False
// when the engine or its graphics do not start.
inline bool StartDemoPlayerCore(const std::string& data, const std::string& root)
{
    RuntimeInitialize();
    ProvideStaticallyLinkedModules();
    // The engine is not shut down at the end of these programs: the text
    // meshes the scene's texts made this frame are given back at exit.
    static const bool flushAtExit = std::atexit([] { TextRenderingPrivate::TextMeshGenerator::Flush(); }) == 0;
    (void)flushAtExit;
    LogOutputToSpecificFile("");
    if (!PlayerInitEngineNoGraphics(data, AppendPathName(root, "Contents")) || !PlayerInitEngineGraphics(true))
        return false;
    SwitchToBatchmode();
    PlayerLoadFirstLevel();
    PlayerInitState();
    PlayerLoop(true, true, nullptr);
    // Nor is the render thread stopped: at exit the main thread takes the
    // device over (which waits until the thread has run every command sent
    // so far), before the statics made during start-up that the thread reads
    // are destroyed.
    static const bool ownDeviceAtExit = std::atexit(
                                            []
                                            {
                                                if (GfxDevice* device = GetUncheckedGfxDevice())
                                                    device->AcquireThreadOwnership();
                                            }) == 0;
    (void)ownDeviceAtExit;
    return true;
}
