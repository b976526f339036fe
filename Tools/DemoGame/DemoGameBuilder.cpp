// Builds the demo game's data folder:
//     DemoGameBuilder <data folder> [--omit-manager <slot>] [--corrupt-main-data]
//                     [--vsync-count <n>] [--time-scale <x>] [--child-component-count <n>] [--no-type-trees]
//                     [--no-managed] [--resolution-dialog <n>] [--content-scene <files folder>] [--no-skinned-cylinder]
//                     [--deferred-camera] [--gui-scene] [--ui-scene] [--settings-scene] [--render-texture-scene]
//                     [--lights-scene] [--drawing-scene] [--navigation-scene] [--audio-scene] [--terrain-scene]
//                     [--animation-scene] [--animator-scene] [--gi-scene]
// The built-in resources file and the font licence go into the folder that
// holds the data folder (so it must be named); --help, -h, an option first or
// an unknown option print the usage and exit with 2, writing nothing.
// The options but the last three break the data on purpose (start-up failure and
// loading tests; a time scale of "nan" or "inf" is accepted); --no-type-trees
// leaves the type trees out of the files, --no-managed the Managed/ folder
// (otherwise copied from the "Managed" folder beside this program: the core
// libraries, the engine assembly and the game's scripts); --resolution-dialog
// sets "displayResolutionDialog" (0, the start-up dialog off, by default);
// --content-scene writes the content scene in place of the demo scene, with
// the files its script downloads in the given folder; --no-skinned-cylinder
// leaves both skinned cylinders (the plain one and the optimised character) out
// of the demo scene; --deferred-camera puts
// the second camera on the deferred path with eight coloured point lights and
// a spot light, the graphics settings naming the paths' light shaders;
// --gui-scene writes the GUI scene (a camera and the script DemoGUI's OnGUI)
// in place of the demo scene; --ui-scene the UI scene (a camera and canvases
// whose elements the script DemoUI fills) in place of the demo scene;
// --settings-scene the settings scene (a camera and the script DemoSettings,
// which changes the window's resolution and the quality level);
// --render-texture-scene the render-to-texture scene (a main camera whose
// script DemoRenderTexture makes a second camera drawing into a render
// texture and copies that onto the screen) in place of the demo scene;
// --lights-scene the scene of lights and sprites (a main camera whose script
// DemoLightsScene makes lights, lit cubes, a LOD group, a sprite, a GUI
// texture and a reflection probe) in place of the demo scene;
// --drawing-scene the drawing scene (a camera, renderers and a line renderer
// that the script DemoDrawing builds meshes for, tints and draws with);
// --navigation-scene the navigation scene (a camera whose script
// DemoNavigation loads two more levels additively, the ground's navigation
// data) and its three other levels; --physics2d-scene the 2D physics scene
// (a camera whose script DemoPhysics2D logs the positions of four sprites
// with 2D bodies every fixed step); --audio-scene the audio scene (a camera
// with the listener, and the music source with its fading script filter);
// --network-scene the network scene (a cube whose script DemoNetwork hosts or
// joins a game over 127.0.0.1);
// --terrain-scene the terrain scene (two neighbouring terrains and a camera
// whose script DemoTerrain flies it from near the ground to a high view);
// --animation-scene the animation scene (a camera whose script DemoAvatar
// builds avatars from a humanoid rig, and the avatar the builder made from it);
// --animator-scene the animator scene (a cube playing a two-state controller
// with a clip event, a state behaviour and a lamp its clip drives, and a cube
// walking by root motion, watched by the camera's script DemoAnimatorScene);
// --gi-scene the real-time GI scene (a ground, two cubes, a sun and a point
// light that the camera's script DemoRealtimeGI moves along a circle).
// --procedural-scene the procedural scene (a camera over a quad of baked
// procedural pixels, one generated from the scene's procedural package, one
// cached in the download cache and an animated one).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/Thread.h"
#include "Tools/DemoGame/DemoGameWriter.h"

namespace
{
int PrintUsage(const char* program)
{
    std::fprintf(stderr,
                 "usage: %s <data folder> [--omit-manager <slot>] [--corrupt-main-data] [--vsync-count <n>] [--time-scale <x>] "
                 "[--child-component-count <n>] [--no-type-trees] [--no-managed] [--resolution-dialog <n>] "
                 "[--content-scene <files folder>] [--no-skinned-cylinder] [--deferred-camera] [--gui-scene] [--ui-scene] "
                 "[--settings-scene] [--render-texture-scene] [--lights-scene] [--drawing-scene] [--navigation-scene] "
                 "[--physics-scene] [--physics2d-scene] [--audio-scene] [--terrain-scene] [--animation-scene] [--animator-scene] "
                 "[--gi-scene] [--procedural-scene] [--network-scene]\n"
                 "Writes the data folder (<game>/Contents/Resources/Data) and, in the folder that holds it, the built-in\n"
                 "resources file and the font licence; nothing else.\n",
                 program);
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    MemoryManager::StaticInitialize();

    // The data folder comes first and is never an option; the built-in
    // resources go into the folder that holds it, so that folder must be
    // named (a bare name would put them into the current folder).
    if (argc < 2 || argv[1][0] == '-')
        return PrintUsage(argv[0]);
    const std::filesystem::path dataFolder(argv[1]);
    if (!dataFolder.has_parent_path() || dataFolder.parent_path() == dataFolder.root_path())
    {
        std::fprintf(stderr, "the data folder must be named inside its game's folder (e.g. Game/Contents/Resources/Data): %s\n", argv[1]);
        return PrintUsage(argv[0]);
    }
    DemoGameOptions options;
    bool noManaged = false;
    for (int i = 2; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--omit-manager") == 0 && i + 1 < argc)
            options.omitManagerSlot = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--corrupt-main-data") == 0)
            options.corruptMainData = true;
        else if (std::strcmp(argv[i], "--vsync-count") == 0 && i + 1 < argc)
            options.vSyncCount = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--time-scale") == 0 && i + 1 < argc)
            options.timeScale = std::strtof(argv[++i], nullptr);
        else if (std::strcmp(argv[i], "--child-component-count") == 0 && i + 1 < argc)
            options.firstChildComponentCount = static_cast<int>(std::strtol(argv[++i], nullptr, 10));
        else if (std::strcmp(argv[i], "--resolution-dialog") == 0 && i + 1 < argc)
            options.displayResolutionDialog = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--content-scene") == 0 && i + 1 < argc)
            options.contentFilesFolder = argv[++i];
        else if (std::strcmp(argv[i], "--audio-scene") == 0)
            options.audioScene = true;
        else if (std::strcmp(argv[i], "--gui-scene") == 0)
            options.guiScene = true;
        else if (std::strcmp(argv[i], "--ui-scene") == 0)
            options.uiScene = true;
        else if (std::strcmp(argv[i], "--settings-scene") == 0)
            options.settingsScene = true;
        else if (std::strcmp(argv[i], "--render-texture-scene") == 0)
            options.renderTextureScene = true;
        else if (std::strcmp(argv[i], "--lights-scene") == 0)
            options.lightsScene = true;
        else if (std::strcmp(argv[i], "--drawing-scene") == 0)
            options.drawingScene = true;
        else if (std::strcmp(argv[i], "--navigation-scene") == 0)
            options.navigationScene = true;
        else if (std::strcmp(argv[i], "--physics-scene") == 0)
            options.physicsScene = true;
        else if (std::strcmp(argv[i], "--terrain-scene") == 0)
            options.terrainScene = true;
        else if (std::strcmp(argv[i], "--physics2d-scene") == 0)
            options.physics2DScene = true;
        else if (std::strcmp(argv[i], "--animation-scene") == 0)
            options.animationScene = true;
        else if (std::strcmp(argv[i], "--animator-scene") == 0)
            options.animatorScene = true;
        else if (std::strcmp(argv[i], "--gi-scene") == 0)
            options.giScene = true;
        else if (std::strcmp(argv[i], "--procedural-scene") == 0)
            options.proceduralScene = true;
        else if (std::strcmp(argv[i], "--network-scene") == 0)
            options.networkScene = true;
        else if (std::strcmp(argv[i], "--no-skinned-cylinder") == 0)
            options.skinnedCylinder = false;
        else if (std::strcmp(argv[i], "--deferred-camera") == 0)
            options.deferredCamera = true;
        else if (std::strcmp(argv[i], "--no-type-trees") == 0)
            options.typeTrees = false;
        else if (std::strcmp(argv[i], "--no-managed") == 0)
            noManaged = true;
        else
        {
            if (std::strcmp(argv[i], "--help") != 0 && std::strcmp(argv[i], "-h") != 0)
                std::fprintf(stderr, "unknown option: %s\n", argv[i]);
            return PrintUsage(argv[0]);
        }
    }

    if (!noManaged)
    {
        std::error_code failure;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failure);
        if (!failure && std::filesystem::is_directory(self.parent_path() / "Managed"))
            options.managedFolder = (self.parent_path() / "Managed").string();
    }
    SetUpDemoGameWriter();
    std::string error;
    if (!WriteDemoGameData(argv[1], options, &error))
    {
        std::fprintf(stderr, "cannot write the demo game: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
