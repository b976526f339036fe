// The player's life from the first instruction to process exit: the runtime,
// the data folder, the two start-up stages of the engine, the first scene, and
// the teardown in its fixed order. Main thread only. Start-up failures print
// one console line and return false; the platform layer then exits.
#pragma once

#include <string>

class HardwareInfoReporter;

// The engine version printed at graphics start-up.
extern const char* const kPlayerEngineVersion; // "5.0.0f2 (b4e6f79600c9)"

// Once per process: main thread, memory, file system, registered
// initialisers. A second call does nothing.
void RuntimeInitialize();
// Undoes RuntimeInitialize; does nothing when it did not run.
void RuntimeCleanup();
bool IsRuntimeInitialized();

// The game's data folder: the first of "<app>/Contents/Resources/Data" and
// "<app>/Contents/Data" and "Data" beside the application folder that holds a
// file "mainData"; empty when none does. Computed once and kept.
std::string SelectDataFolder();

// The search behind SelectDataFolder for a given application folder (the
// executable's folder) and the folder that holds it.
std::string FindDataFolder(const std::string& applicationPath, const std::string& applicationFolder);

// Maps the built-in resource paths content refers to onto their files.
void AddPathRemapsForBuiltinResources(const std::string& contentsFolder);

// First start-up stage: everything that needs no graphics device, and the
// six start-up managers of "mainData".
bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& contentsFolder);
bool InitializeEngineNoGraphics();
// Second stage: the device, the drawing systems and all global managers.
bool PlayerInitEngineGraphics(bool batchMode);
// The device and drawing systems; runs once, later calls return true.
bool InitializeEngineGraphics(bool batchMode);

// Start-up for a host that embeds the player (not used by the standalone
// player): no "mainData" check, no settings preload, no hardware report.
bool PlayerInitEngineWebNoGraphics(const std::string& dataFolder, int pluginVersion);
bool PlayerInitEngineWebGraphics();
bool PlayerInitEngineWeb(const std::string& dataFolder, int pluginVersion);
int GetPluginVersion();

// The first window resolution from the preferences and the player settings.
bool SwitchToStandaloneDefaultSettings();

// Loads the first scene from "mainData", waits for it and runs the start-up
// methods.
void PlayerLoadFirstLevel();
// Sends the initial pause state and focus.
void PlayerInitState();

// Asks the scripts; when they accept (or forceQuit), tears the engine down
// and returns true. False leaves everything running.
bool PlayerCleanup(bool forceQuit);
void CleanupEngine();
// Destroys every object in passes: scene objects, then other objects, then
// the managers.
void CleanupAllObjects();

// The one hardware report: sent during the graphics stage, shut down last.
HardwareInfoReporter& GetHardwareInfoReporter();
