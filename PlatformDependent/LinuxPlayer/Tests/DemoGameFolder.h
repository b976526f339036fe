// The player tests' game folder: the demo game's data written by its builder
// and the player executable, laid out as <root>/Game/OrvikPlayer.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include "Testing/ChildProcess.h"
#include "Testing/TestSupport.h"
#include "Tools/DemoGame/DemoBillboards.h"
#include "Tools/DemoGame/DemoFlares.h"
#include "Tools/DemoGame/DemoLegacyParticles.h"
#include "Tools/DemoGame/DemoLights.h"
#include "Tools/DemoGame/DemoMoreRenderers.h"
#include "Tools/DemoGame/DemoParticles.h"
#include "Tools/DemoGame/DemoReflectionProbes.h"
#include "Tools/DemoGame/DemoRenderLayers.h"
#include "Tools/DemoGame/DemoRenderers.h"
#include "Tools/DemoGame/DemoAudio.h"
#include "Tools/DemoGame/DemoMovie.h"
#include "Tools/DemoGame/DemoOptimisedCharacter.h"
#include "Tools/DemoGame/DemoTerrain.h"
#include "Tools/DemoGame/DemoText.h"
#include "Tools/DemoGame/DemoWind.h"

// The game objects of the demo scene once loaded: three roots with a child
// each, two occlusion portals, a view volume, three cameras, the lights, the
// renderers' objects (the skinned, LOD, line, trail, sprite and billboard ones too), the optimised character's four, the text mesh and GUI
// text, the lens flare, flare light and halo objects, the GUI texture and the projector, the two reflection probes and the reflective
// sphere, the two wind zones, the hidden object of the identity transform that stands in for the static batch's missing root (made when the
// batch is first placed), the particle systems' own objects, the legacy particle effects', the preloaded tree prefab of the terrain,
// "Music" and "Clicks", "MovieScreen" and "MovieSound".
constexpr int kDemoSceneGameObjectCount =
    3 * 2 + 2 + 1 + 3 + kDemoLightCount + kDemoRendererGameObjectCount + 1 + kDemoMoreGameObjectCount + kDemoSkinnedGameObjectCount +
    kDemoOptimisedGameObjectCount + kDemoTextGameObjectCount + kDemoBillboardGameObjectCount + kDemoFlareGameObjectCount +
    kDemoRenderLayersGameObjectCount + kDemoReflectionGameObjectCount + kDemoWindGameObjectCount + kDemoParticleGameObjectCount +
    kDemoLegacyParticleGameObjectCount + kDemoTerrainGameObjectCount + kDemoAudioGameObjectCount + kDemoMovieGameObjectCount;

// The player's line once the demo scene is in.
inline std::string DemoSceneLoadedLine()
{
    return "First scene loaded: mainData (" + std::to_string(kDemoSceneGameObjectCount) + " game objects)";
}

// Builds the folder under root (the builder's own output goes to
// <root>/builder.txt; no shell is involved); false when the builder failed.
inline bool BuildDemoGameFolder(const std::string& root, const std::vector<std::string>& builderOptions = {})
{
    namespace fs = std::filesystem;
    fs::create_directories(root + "/Game");
    std::vector<std::string> args = {GetTestPath("ORVIK_DEMO_GAME_BUILDER_PATH"), root + "/Game/Contents/Resources/Data"};
    args.insert(args.end(), builderOptions.begin(), builderOptions.end());
    if (RunProgram(args, root + "/builder.txt") != 0)
        return false;
    fs::copy_file(GetTestPath("ORVIK_PLAYER_PATH"), root + "/Game/OrvikPlayer", fs::copy_options::overwrite_existing);
    return true;
}

// Writes a game's data folder with a builder (the program named by the
// environment variable, run once per set of options in this test program)
// and copies its output into dataFolder: the "Data" folder it wrote, and
// what it wrote beside it (the built-in resources file) beside dataFolder.
inline bool CopyBuiltGameData(const char* builderVariable, const std::vector<std::string>& options, const std::filesystem::path& dataFolder)
{
    namespace fs = std::filesystem;
    static std::map<std::pair<std::string, std::vector<std::string>>, fs::path> s_Built;
    const auto key = std::make_pair(std::string(builderVariable), options);
    auto built = s_Built.find(key);
    if (built == s_Built.end())
    {
        const fs::path folder = fs::path(GetTestHome()) / ("built-game-" + std::to_string(s_Built.size()));
        fs::remove_all(folder);
        std::vector<std::string> args = {GetTestPath(builderVariable), (folder / "Data").string()};
        args.insert(args.end(), options.begin(), options.end());
        if (RunProgram(args) != 0)
            return false;
        built = s_Built.emplace(key, folder).first;
    }
    fs::create_directories(dataFolder.parent_path());
    for (const fs::directory_entry& entry : fs::directory_iterator(built->second))
    {
        const fs::path to = entry.path().filename() == "Data" ? dataFolder : dataFolder.parent_path() / entry.path().filename();
        fs::copy(entry.path(), to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    return true;
}

// A scene game of the builder's options, built once per test program under
// <test home>/<name> (a failed build is a test failure showing the builder's
// output).
inline const std::string& BuiltSceneGameRoot(const std::string& name, const std::vector<std::string>& builderOptions)
{
    static std::map<std::string, std::string> s_Roots;
    const auto found = s_Roots.find(name);
    if (found != s_Roots.end())
        return found->second;
    const std::string root = GetTestHome() + "/" + name;
    std::filesystem::remove_all(root);
    if (!BuildDemoGameFolder(root, builderOptions))
    {
        std::ifstream output(root + "/builder.txt");
        std::stringstream text;
        text << output.rdbuf();
        ADD_FAILURE() << "the game " << name << " was not built: " << text.str();
    }
    return s_Roots.emplace(name, root).first->second;
}

// A file of a game folder's data.
inline std::string GameDataFile(const std::string& root, const std::string& name)
{
    return root + "/Game/Contents/Resources/Data/" + name;
}
