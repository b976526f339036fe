// Levels of the built game: which files hold a level, which level is loaded,
// and the main-thread end of a scene load (replace the scene except the kept
// objects, add to it and merge its lightmaps, or install the start-up scene).
// Also the destruction of the current scene. Main thread only.
#pragma once

#include <string>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Misc/LoadLevelOperation.h"
#include "Runtime/Utilities/dynamic_array.h"

class Object;
class AwakeFromLoadQueue;

struct LevelLoading
{
    LevelLoading();

    // Finishes a single load: destroys the current scene except the kept
    // objects (and what they reference), wakes the new one and tells every
    // object "OnLevelWasLoaded".
    void LoadLevel(int levelIndex, const std::string& levelPath, AwakeFromLoadQueue& queue);
    // Empties the keep list and forgets the loaded level's path and names.
    void ResetLoadLevel(int levelIndex);

    // -1 before the first load and for levels from asset bundles.
    int loadedLevelIndex;
    std::string loadedLevelPath;
    // Objects kept across single loads; duplicates allowed.
    dynamic_array<int> dontDestroyOnLoadList;
    bool loadedFromAssetBundle;
    OrvikStr loadedLateBoundLevelName;
    // Set by GetLevelAndAssetPath, taken by the next single load.
    OrvikStr pendingLateBoundLevelName;
};

extern LevelLoading gLoadLevel;

// Resolves a level by name (levelIndex -1) or by index to its scene file and
// shared-assets file. False, with an error, when the level is not in the
// build (or its file is missing).
bool GetLevelAndAssetPath(const std::string& levelName, int levelIndex, std::string* levelPath, std::string* assetPath, int* loadedIndex);
// Whether a loaded asset bundle holds a scene of that name.
bool GetHasLateBoundLevelFromAssetBundle(const std::string& levelName);
// "archive:/BuildPlayer-<name>/BuildPlayer-<name>": where a bundle keeps the
// scene file of a level of that name.
std::string GetLateBoundLevelPath(const std::string& levelName);

void DontDestroyOnLoad(Object& object);

// The main-thread steps of the three kinds of scene load.
void PlayerLoadLevelFromThread(int levelIndex, const std::string& levelPath, AwakeFromLoadQueue& queue);
void PostLoadLevelAdditive(const std::string& levelPath, AwakeFromLoadQueue& queue, LoadLevelOperation::LoadingMode mode);
void CompletePreloadMainData(AwakeFromLoadQueue& queue);
void CompletePreloadManagerLoadLevel(const std::string& levelPath, AwakeFromLoadQueue& queue);
void CleanupAfterLoad();

// Lightmaps of an additive load: the loaded scene's lightmaps are appended to
// the current ones and its renderers' indices shifted past them.
void MergeLightmapData(AwakeFromLoadQueue& queue);
void PatchRendererLightmapIndices(AwakeFromLoadQueue& queue);

// Destroys every scene game object except persistent ones and those with
// hide flag 4, then the level managers; prints the time it took.
void UnloadGameScene();
// Destroys the objects with these instance IDs: root game objects first (each
// takes its children along), then whatever is left.
void DestroyGameObjectsRootsFirst(const dynamic_array<int>& ids);
// Appends the instance IDs of every scene game object (see UnloadGameScene).
void CollectSceneGameObjects(dynamic_array<int>& ids);

bool IsLoadingLevel();
int PlayerGetLoadedLevel();
std::string PlayerGetLoadedLevelName();
std::string PlayerGetLoadedLevelPath();
int PlayerGetLevelCount();
// The pause between polls while the main thread waits for loading.
void LevelLoadingLoop();
