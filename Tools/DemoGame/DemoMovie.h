// The demo game's movie: a movie texture "DemoMovie" (96 x 64, 2 s at 30
// frames a second, frame k one colour of the movie writer's fixed sequence,
// a quiet 1,800 Hz tone apart from the music's notes, looping) and the clip
// its sound plays through, a quad mesh and an unlit material showing the movie,
// in "sharedassets0.assets"; in the
// scene, "MovieScreen" (the quad) and "MovieSound" (an audio source holding
// the movie's clip). The demo script starts the movie and its sound.
#pragma once

#include <vector>

#include "Runtime/Utilities/SerializationMetaFlags.h"

class Object;
class SerializedFileWriter;
namespace Orvik
{
class GameObject;
}

enum
{
    // The movie texture, its clip, the quad and the material.
    kDemoMovieFirstLocalID = 3300,
    kDemoMovieAssetCount = 4,
};

extern const char* const kDemoMovieTextureName; // "DemoMovie"
extern const char* const kDemoMovieClipName;    // "DemoMovieSound"
extern const char* const kDemoMovieScreenName;  // "MovieScreen"
extern const char* const kDemoMovieSoundName;   // "MovieSound"
constexpr int kDemoMovieWidth = 96;
constexpr int kDemoMovieHeight = 64;
constexpr int kDemoMovieFrames = 60;
constexpr double kDemoMovieToneHz = 1800.0;
constexpr float kDemoMovieToneAmplitude = 0.01f;
// "MovieScreen" and "MovieSound".
constexpr int kDemoMovieGameObjectCount = 2;

// Maps the assets to their place in "sharedassets0.assets" (once per scene
// writer, before AddDemoMovieToScene).
void MapDemoMovieAssets(SerializedFileWriter& writer);
// The two objects join the scene's writer from `nextID` on and `roots`.
void AddDemoMovieToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots);
// The assets join "sharedassets0.assets" and its preload table.
void AddDemoMovieToSharedAssets(SerializedFileWriter& writer, Object& preloadData);
void ReleaseDemoMovieAssets();
