// The player tests' game folder: the demo game's data written by its builder
// and the player executable, laid out as <root>/Game/OrvikPlayer.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "Testing/ChildProcess.h"
#include "Testing/TestSupport.h"

// Builds the folder under root (the builder's own output goes to
// <root>/builder.txt; no shell is involved); false when the builder failed.
inline bool BuildDemoGameFolder(const std::string& root, const std::vector<std::string>& builderOptions = {})
{
    namespace fs = std::filesystem;
    fs::create_directories(root + "/Game");
    std::vector<std::string> args = {GetTestPathFromEnvironment("ORVIK_DEMO_GAME_BUILDER_PATH"), root + "/Game/Contents/Resources/Data"};
    args.insert(args.end(), builderOptions.begin(), builderOptions.end());
    if (RunProgram(args, root + "/builder.txt") != 0)
        return false;
    fs::copy_file(GetTestPathFromEnvironment("ORVIK_PLAYER_PATH"), root + "/Game/OrvikPlayer", fs::copy_options::overwrite_existing);
    return true;
}
