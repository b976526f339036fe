// Starts the player in this (child) process as PlayerMain does, on the game
// folder <root>/Game, with HOME set to home and console output in
// <home>/console.txt. Window-system tests fork a child per player.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "PlatformDependent/Linux/QuitSignals.h"
#include "PlatformDependent/LinuxPlayer/PlayerAppDelegate.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

inline void StartPlayerInThisProcess(const std::string& root, const std::string& home, const std::vector<std::string>& args)
{
    std::filesystem::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    LogOutputToSpecificFile((home + "/console.txt").c_str());
    RuntimeInitialize();
    // The application path is the folder that holds the executable.
    FileSystem::SetApplicationPath(root + "/Game");
    // The command line outlives the launch: the player reads it later on.
    static std::vector<std::string> s_Args;
    s_Args = args;
    s_Args.insert(s_Args.begin(), root + "/Game/OrvikPlayer");
    // The demo's driver would quit after its frames, which ends this process
    // inside the loop: the tests end the player themselves.
    s_Args.push_back("-demo-stay");
    static std::vector<char*> s_Argv;
    s_Argv.clear();
    for (std::string& arg : s_Args)
        s_Argv.push_back(arg.data());
    s_Argv.push_back(nullptr);
    SetupArgv(static_cast<int>(s_Args.size()), const_cast<const char**>(s_Argv.data()));
    ParseGfxDeviceArgs();
    InstallQuitSignalHandlers();
    GetPlayerAppDelegate().ApplicationDidFinishLaunching(static_cast<int>(s_Args.size()), s_Argv.data());
}
