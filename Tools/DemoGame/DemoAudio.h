// The demo game's sound: two preloaded clips in "sharedassets0.assets" whose
// bytes lie in a resource file beside it, a melody (Ogg Vorbis) and a click
// track (WAV). Nothing plays them yet.
#pragma once

#include <string>

class Object;
class SerializedFileWriter;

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

// Writes the resource file into the data folder; the clips join
// "sharedassets0.assets" and its preload table.
bool AddDemoAudioToSharedAssets(SerializedFileWriter& writer, Object& preloadData, const std::string& dataFolder, std::string* error);
void ReleaseDemoAudioAssets();
