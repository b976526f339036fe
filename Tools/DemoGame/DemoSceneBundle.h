// The demo game's scene bundle: the level "Bonus" (a root game object
// "Bonus Floor" with a child "Bonus Tile") in a bundle whose files are
// "BuildPlayer-Bonus.sharedAssets" (its preload data and the AssetBundle
// object) and "BuildPlayer-Bonus" (the scene), packed as an "OrvikRaw" or
// "OrvikWeb" container. The engine's classes must be registered first.
#pragma once

#include <string>

bool WriteDemoSceneBundle(const std::string& path, bool compressed, std::string* error);
