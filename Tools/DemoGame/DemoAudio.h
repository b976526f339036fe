// The demo game's sound: two preloaded clips in "sharedassets0.assets" whose
// bytes lie in a resource file beside it, a melody (Ogg Vorbis) and a click
// track (WAV); in the scene, a listener on the main camera and "Music", a
// source playing the melody on awake, faded in by its script.
#pragma once

#include <string>
#include <vector>

#include "Runtime/Serialize/SerializationMetaFlags.h"

class Object;
class SerializedFileWriter;
namespace Orvik
{
class GameObject;
}

enum
{
    // The melody, then the click track, in "sharedassets0.assets".
    kDemoAudioFirstLocalID = 2900,
    kDemoAudioClipCount = 2,
};

extern const char* const kDemoAudioResourceName;  // "audioclips.resource", beside the data
extern const char* const kDemoMelodyClipName;     // "DemoMelody"
extern const char* const kDemoClickTrackClipName; // "DemoClickTrack"

// The melody: three sine tones of one second each, at these frequencies.
constexpr double kDemoMelodyTones[] = {440.0, 660.0, 880.0};
constexpr int kDemoAudioRate = 48000;
// The click track: PCM16 mono, a full-scale click every half second.
constexpr int kDemoClickTrackSeconds = 2;

extern const char* const kDemoMusicObjectName; // "Music"
// "Music" is the scene's one game object of the sound.
constexpr int kDemoAudioGameObjectCount = 1;
constexpr float kDemoMusicVolume = 0.8f;

// Maps the clips to their place in "sharedassets0.assets" (once per scene
// writer, before AddDemoAudioToScene).
void MapDemoAudioAssets(SerializedFileWriter& writer);
// The listener joins the camera; "Music" joins the scene's writer from
// `nextID` on and `roots` (the caller destroys it).
void AddDemoAudioToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots, Orvik::GameObject& camera);

// Writes the resource file into the data folder; the clips join
// "sharedassets0.assets" and its preload table.
bool AddDemoAudioToSharedAssets(SerializedFileWriter& writer, Object& preloadData, const std::string& dataFolder, std::string* error);
void ReleaseDemoAudioAssets();
