// The demo game's animation data: a small preloaded clip in
// "sharedassets0.assets".
#pragma once

class Object;
class SerializedFileWriter;

enum
{
    // The clip in "sharedassets0.assets".
    kDemoAnimationClipLocalID = 2800,
};

extern const char* const kDemoAnimationClipName; // "DemoClip"

// The clip joins "sharedassets0.assets" and its preload table.
void AddDemoAnimationAssetsToSharedAssets(SerializedFileWriter& writer, Object& preloadData);
void ReleaseDemoAnimationAssets();
