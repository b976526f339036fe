// The demo game's sound: two preloaded clips in "sharedassets0.assets" whose
// bytes lie in a resource file beside it, a melody (Ogg Vorbis) and a click
// track (WAV); in the scene, a listener and a reverb zone on the main camera,
// "Music", a 3D source playing the melody on awake, faded in by its script,
// and "Clicks", a 3D source looping the click track behind a distance low-pass;
// "DemoMixer" in the shared assets, whose Music group "Music" and Effects
// group "Clicks" feed, starting in its "Quiet" snapshot.
#pragma once

#include <string>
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
    // The melody, then the click track, in "sharedassets0.assets".
    kDemoAudioFirstLocalID = 2900,
    kDemoAudioClipCount = 2,
    // "DemoMixer", its groups Master, Music and Effects, its snapshots
    // "Normal" and "Quiet".
    kDemoMixerFirstLocalID = 2910,
    kDemoMixerObjectCount = 6,
};

extern const char* const kDemoAudioResourceName;  // "audioclips.resource", beside the data
extern const char* const kDemoMelodyClipName;     // "DemoMelody"
extern const char* const kDemoClickTrackClipName; // "DemoClickTrack"
extern const char* const kDemoMixerName;          // "DemoMixer"
// Music's level in the start snapshot "Quiet" ("Normal": 0 dB).
constexpr float kDemoQuietMusicDecibels = -12.0f;

// The melody: three sine tones of one second each, at these frequencies.
constexpr double kDemoMelodyTones[] = {440.0, 660.0, 880.0};
constexpr int kDemoAudioRate = 48000;
// The click track: PCM16 mono, a full-scale click every half second.
constexpr int kDemoClickTrackSeconds = 2;

extern const char* const kDemoMusicObjectName;  // "Music"
extern const char* const kDemoClicksObjectName; // "Clicks"
// "Music" and "Clicks" are the scene's game objects of the sound.
constexpr int kDemoAudioGameObjectCount = 2;
constexpr float kDemoMusicVolume = 0.8f;
// "Music" is a child of the spinner, offset from it by the listener's
// position less the spinner's: the spinner moves on a circle of radius 1
// around where it starts, in the x-y plane, and never turns, so its child
// circles the listener at distance 1 in the listener's own x-y plane (from
// side to side, no Doppler shift).
// "Clicks": this far ahead of the listener, its low-pass level curve running
// from (0, 0) to (1, 1) over its maximum distance.
constexpr float kDemoClicksDistance = 8.0f;
constexpr float kDemoClicksMaxDistance = 20.0f;
// The reverb zone on the listener's camera.
constexpr int kDemoReverbZonePreset = 7;
constexpr float kDemoReverbZoneMinDistance = 10.0f;
constexpr float kDemoReverbZoneMaxDistance = 15.0f;

// Maps the clips to their place in "sharedassets0.assets" (once per scene
// writer, before AddDemoAudioToScene).
void MapDemoAudioAssets(SerializedFileWriter& writer);
// The listener and the reverb zone join the camera; "Music" (under the spinner
// of `roots` when there is one, otherwise a root at the camera) and "Clicks"
// join the scene's writer from `nextID` on and `roots` (the caller destroys
// them). Answers "Music", or null without the clips.
Orvik::GameObject* AddDemoAudioToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots,
                                       Orvik::GameObject& camera);

// Writes the resource file into the data folder; the clips join
// "sharedassets0.assets" and its preload table.
bool AddDemoAudioToSharedAssets(SerializedFileWriter& writer, Object& preloadData, const std::string& dataFolder, std::string* error);
void ReleaseDemoAudioAssets();
