/*
 * Makes two sound clips and an audio mixer in memory, then writes them into a build: the assets
 * themselves to the shared assets, and objects that play them to a scene. DemoClips and
 * DemoMixerObjects build each set on first use and keep it in file-level vectors, so the mapping,
 * scene and shared-assets steps all see the same objects and instance IDs. The scene's writer
 * needs MapDemoAudioAssets before AddDemoAudioToScene, because the sources point at objects stored
 * in another file. ReleaseDemoAudioAssets empties the vectors, and the next use builds everything
 * anew.
 */
#include "Tools/DemoGame/DemoAudio.h"

#include <cstdio>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioFilterComponents.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Serialize/FileIdentifier.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tools/DemoGame/DemoMoreRenderers.h"
#include "Tools/GameBuilderSupport/GameBuilderSupport.h"
#include "Tools/MediaWriter/MediaWriter.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"
#include "Testing/AudioMixerConstantBuilder.h"

// Serves both as each clip's m_Source and as the name of the file written to the data folder, so
// the clips find their bytes as long as both use this constant.
const char* const kDemoAudioResourceName = "audioclips.resource";
const char* const kDemoMelodyClipName = "DemoMelody";
const char* const kDemoClickTrackClipName = "DemoClickTrack";
const char* const kDemoMixerName = "DemoMixer";

namespace
{
// Empty until both clips exist, then the melody at 0 and the click track at 1. The index is also
// the offset from kDemoAudioFirstLocalID.
std::vector<Object*> s_Clips;
// The Ogg bytes followed directly by the WAV bytes; the clips' offsets and sizes point into this
// layout.
std::vector<UInt8> s_ResourceBytes;
// The mixer, its groups (Master, Music, Effects) and snapshots (Normal, Quiet).
std::vector<Object*> s_MixerObjects;

// Succeeds only if the file opens, takes every byte and closes without error. The close counts
// because buffered data may reach the disk only then, so a full disk can show up there.
bool WriteResourceFile(const std::string& path, const std::vector<UInt8>& bytes, std::string* error)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    bool written = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file != nullptr && std::fclose(file) != 0)
        written = false;
    if (!written && error != nullptr)
        *error = "cannot write " + path;
    return written;
}

// The clip holds no samples of its own: offset and size name its slice of the resource file.
// Channels, rate and sample size are fixed here, so the encoded data must be mono at
// kDemoAudioRate.
AudioClip* MakeClip(const char* name, int loadType, int compression, float seconds, UInt64 offset, UInt64 size)
{
    AudioClip* clip = static_cast<AudioClip*>(ProduceBuilderObject(AudioClip::kClassID));
    if (clip == nullptr)
        return nullptr;
    clip->SetName(name);
    clip->m_LoadType = loadType;
    clip->m_Channels = 1;
    clip->m_Frequency = kDemoAudioRate;
    clip->m_BitsPerSample = 16;
    clip->m_Length = seconds;
    clip->m_PreloadAudioData = true;
    clip->m_Resource.m_Source = kDemoAudioResourceName;
    clip->m_Resource.m_Offset = offset;
    clip->m_Resource.m_Size = size;
    clip->m_CompressionFormat = compression;
    return clip;
}

// The two clips and the resource file's bytes, made once per build.
const std::vector<Object*>& DemoClips()
{
    // Only a complete pair is cached. After a failure the vector is still empty, which callers
    // read as "no clips", and the next call tries again.
    if (!s_Clips.empty())
        return s_Clips;
    std::vector<float> melody;
    // One second of each tone, end to end: 3 x 48000 = 144000 mono samples.
    for (double tone : kDemoMelodyTones)
    {
        const std::vector<float> second = MediaWriter::Sine(kDemoAudioRate, 1, kDemoAudioRate, tone, 0.5f);
        melody.insert(melody.end(), second.begin(), second.end());
    }
    const std::vector<unsigned char> ogg = MediaWriter::WriteOggVorbis(melody, 1, kDemoAudioRate);
    std::vector<int> clicks;
    // Steps by half a second, 24000 samples, up to but not including sample 96000: the clicks fall
    // at 0, 24000, 48000 and 72000.
    for (int at = 0; at < kDemoClickTrackSeconds * kDemoAudioRate; at += kDemoAudioRate / 2)
        clicks.push_back(at);
    const std::vector<unsigned char> wav =
        MediaWriter::WriteWAV(MediaWriter::Clicks(kDemoClickTrackSeconds * kDemoAudioRate, 1, clicks), 1, kDemoAudioRate);
    if (ogg.empty())
        return s_Clips;
    // The melody first, the click track after it.
    s_ResourceBytes.assign(ogg.begin(), ogg.end());
    s_ResourceBytes.insert(s_ResourceBytes.end(), wav.begin(), wav.end());
    // The number of tones is also the length in seconds, since each lasts one second: 24 bytes / 8
    // = 3. A change to the tones' duration must change this too.
    const float melodySeconds = float(sizeof(kDemoMelodyTones) / sizeof(kDemoMelodyTones[0]));
    // The melody stays compressed in memory, the click track is decoded on load.
    AudioClip* melodyClip = MakeClip(kDemoMelodyClipName, 1, 1, melodySeconds, 0, ogg.size());
    // Starts where the Ogg data ends, so this offset holds only while the WAV bytes are appended
    // straight after it.
    AudioClip* clickClip = MakeClip(kDemoClickTrackClipName, 0, 0, float(kDemoClickTrackSeconds), ogg.size(), wav.size());
    if (melodyClip != nullptr && clickClip != nullptr)
        s_Clips = {melodyClip, clickClip};
    return s_Clips;
}

// "DemoMixer": Master with Music and Effects under it; "Normal" leaves Music
// at 0 dB, "Quiet" (the start) takes it to -12 dB.
const std::vector<Object*>& DemoMixerObjects()
{
    // The order of this vector is relied on elsewhere: the mixer at 0, Master 1, Music 2, Effects
    // 3, Normal 4, Quiet 5. AddDemoAudioToScene picks groups by these indices, and the local IDs
    // run from 2910 to 2915 in the same order.
    if (!s_MixerObjects.empty())
        return s_MixerObjects;
    AudioMixerConstantBuilder builder;
    const UInt32 music = builder.AddGroup("Music", 0);
    builder.AddGroup("Effects", 0);
    builder.AddSnapshot("Normal");
    const UInt32 quiet = builder.AddSnapshot("Quiet");
    // Only Quiet gets a value for Music's volume; the builder's default stands in Normal.
    builder.SetValue(quiet, builder.GroupAt(music).volumeIndex, kDemoQuietMusicDecibels);
    AudioMixer* mixer = static_cast<AudioMixer*>(ProduceBuilderObject(AudioMixer::kClassID));
    if (mixer == nullptr)
        return s_MixerObjects;
    mixer->SetName(kDemoMixerName);
    s_MixerObjects.push_back(mixer);
    AudioMixerGroup* groups[3] = {};
    // Must follow the builder's group order, because each object takes its GUID from the builder
    // by the same index. Swapping two names here would tie a group object to the other group's
    // data.
    const char* const groupNames[3] = {"Master", "Music", "Effects"};
    for (UInt32 g = 0; g < 3; ++g)
    {
        groups[g] = static_cast<AudioMixerGroup*>(ProduceBuilderObject(AudioMixerGroup::kClassID));
        groups[g]->SetName(groupNames[g]);
        groups[g]->m_AudioMixer = mixer;
        groups[g]->m_GroupID = builder.GroupGUID(g);
        s_MixerObjects.push_back(groups[g]);
    }
    groups[0]->m_Children.push_back(PPtr<AudioMixerGroup>(groups[1]));
    groups[0]->m_Children.push_back(PPtr<AudioMixerGroup>(groups[2]));
    mixer->m_MasterGroup = groups[0];
    // The same order as the AddSnapshot calls above, so that the objects line up with the
    // snapshots in the built constant.
    for (const char* name : {"Normal", "Quiet"})
    {
        AudioMixerSnapshot* snapshot = static_cast<AudioMixerSnapshot*>(ProduceBuilderObject(AudioMixerSnapshot::kClassID));
        snapshot->SetName(name);
        snapshot->m_AudioMixer = mixer;
        mixer->m_Snapshots.push_back(PPtr<AudioMixerSnapshot>(snapshot));
        s_MixerObjects.push_back(snapshot);
    }
    // Index 1 is Quiet, the second name in the loop above.
    mixer->m_StartSnapshot = mixer->m_Snapshots[1];
    mixer->SetMixerConstant(builder.Build(mixer->GetAllocator()));
    return s_MixerObjects;
}
} // namespace

const char* const kDemoMusicObjectName = "Music";
const char* const kDemoClicksObjectName = "Clicks";

// Tells the scene's writer that these instance IDs live in the shared assets file. The local IDs
// must equal those AddDemoAudioToSharedAssets writes under, or the scene's references would lead
// to the wrong objects. Without clips nothing is mapped, and AddDemoAudioToScene then adds no
// sources either.
void MapDemoAudioAssets(SerializedFileWriter& writer)
{
    const std::vector<Object*>& clips = DemoClips();
    if (clips.empty())
        return;
    const int shared = writer.AddExternal(FileIdentifier("sharedassets0.assets", OrvikGUID(), 0));
    for (int i = 0; i < kDemoAudioClipCount; ++i)
        writer.MapReference(clips[size_t(i)]->GetInstanceID(), shared, kDemoAudioFirstLocalID + i);
    const std::vector<Object*>& mixer = DemoMixerObjects();
    for (size_t i = 0; i < mixer.size(); ++i)
        writer.MapReference(mixer[i]->GetInstanceID(), shared, kDemoMixerFirstLocalID + static_cast<SInt64>(i));
}

namespace
{
// Heard in 3D only: the spatial blend's one key at 1.
void MakeSpatial(AudioSource& source)
{
    // Drops the keys already there first. A single key gives the same value at every distance, so
    // the blend is 1 throughout.
    source.panLevelCustomCurve.Assign(nullptr, nullptr);
    source.panLevelCustomCurve.AddKey(AnimationCurve::Keyframe(0.0f, 1.0f));
}

// Makes a component and attaches it without writing it: the caller adds it to the writer under its
// own ID. Null when the type cannot be made, with the game object left as it was.
template <class T> T* AddBuilderComponent(Orvik::GameObject& go)
{
    Object* added = ProduceBuilderObject(T::kClassID);
    if (added != nullptr)
        go.AddComponentInternal(static_cast<Orvik::Component*>(added));
    return static_cast<T*>(added);
}
} // namespace

Orvik::GameObject* AddDemoAudioToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots,
                                       Orvik::GameObject& camera)
{
    const std::vector<Object*>& clips = DemoClips();
    // Comes before the clip check, so the camera gets its listener even when the clips could not
    // be made.
    if (AudioListener* listener = AddBuilderComponent<AudioListener>(camera))
        writer.AddObject(nextID++, *listener);
    if (clips.empty())
        return nullptr;
    const Vector3f listenerAt = camera.GetTransform().GetPosition();
    // The reverb zone around the listener: a large room with a long tail.
    if (AudioReverbZone* zone = AddBuilderComponent<AudioReverbZone>(camera))
    {
        zone->SetReverbPreset(kDemoReverbZonePreset);
        zone->m_MinDistance = kDemoReverbZoneMinDistance;
        zone->m_MaxDistance = kDemoReverbZoneMaxDistance;
        writer.AddObject(nextID++, *zone);
    }

    // "Music" in 3D on a child of the spinner where there is one (the demo
    // scene), circling the listener, otherwise at the listener.
    Orvik::GameObject* spinner = nullptr;
    for (Orvik::GameObject* go : roots)
        if (go->GetName() == std::string(kDemoTrailObjectName))
            spinner = go;
    Orvik::GameObject& music = CreateGameObject(kDemoMusicObjectName, "Transform", "AudioSource", nullptr);
    if (spinner != nullptr)
    {
        music.GetTransform().SetParent(&spinner->GetTransform(), kKeepWorldPose);
        // Replaces the local position that keeping the world pose had just set. With the spinner
        // at (2, 1, 0) and the listener at (0, 1, -10), the offset is (-2, 0, -10), which puts
        // Music on the listener at the start. This holds for an unrotated, unscaled spinner.
        music.GetTransform().SetLocalPosition(listenerAt - spinner->GetTransform().GetPosition());
    }
    else
    {
        music.GetTransform().SetPosition(listenerAt);
        // Only here is Music a root; under the spinner it belongs to its parent and stays out of
        // the list.
        roots.push_back(&music);
    }
    AudioSource& source = *music.QueryComponent<AudioSource>();
    source.m_audioClip = static_cast<AudioClip*>(clips[0]);
    source.m_PlayOnAwake = true;
    source.m_Volume = kDemoMusicVolume;
    const std::vector<Object*>& mixer = DemoMixerObjects();
    // An incomplete mixer set is not indexed; the source then simply has no output group. Index 2
    // is the Music group.
    if (mixer.size() == kDemoMixerObjectCount)
        source.OutputAudioMixerGroup = static_cast<AudioMixerGroup*>(mixer[2]);
    MakeSpatial(source);
    writer.AddObject(nextID++, music);
    writer.AddObject(nextID++, music.GetTransform());
    writer.AddObject(nextID++, source);

    // "Clicks" ahead of the listener, its top octaves taken off by the
    // distance low-pass (the cutoff falls from 22 kHz at the listener to
    // 10 Hz at the source's maximum distance).
    Orvik::GameObject& clicks = CreateGameObject(kDemoClicksObjectName, "Transform", "AudioSource", nullptr);
    clicks.GetTransform().SetPosition(listenerAt + Vector3f(0.0f, 0.0f, kDemoClicksDistance));
    AudioSource& clickSource = *clicks.QueryComponent<AudioSource>();
    clickSource.m_audioClip = static_cast<AudioClip*>(clips[1]);
    clickSource.m_PlayOnAwake = true;
    // The track is two seconds long with its last click at 1.5 s, so the restart at 2 s brings the
    // next click on the beat.
    clickSource.Loop = true;
    clickSource.MaxDistance = kDemoClicksMaxDistance;
    if (mixer.size() == kDemoMixerObjectCount)
        clickSource.OutputAudioMixerGroup = static_cast<AudioMixerGroup*>(mixer[3]);
    MakeSpatial(clickSource);
    roots.push_back(&clicks);
    writer.AddObject(nextID++, clicks);
    writer.AddObject(nextID++, clicks.GetTransform());
    writer.AddObject(nextID++, clickSource);
    if (AudioLowPassFilter* lowpass = AddBuilderComponent<AudioLowPassFilter>(clicks))
    {
        AnimationCurve& curve = lowpass->GetCustomLowpassLevelCurve();
        curve.Assign(nullptr, nullptr);
        // A straight line: the level is the distance over the maximum.
        for (float at : {0.0f, 1.0f})
        {
            AnimationCurve::Keyframe key(at, at);
            // Slopes of 1 make the segment between the two keys straight. At the Clicks distance,
            // 8 of 20, the level is 0.4; flat slopes would bend the curve and give 0.352.
            key.inSlope = key.outSlope = 1.0f;
            curve.AddKey(key);
        }
        writer.AddObject(nextID++, *lowpass);
    }
    return &music;
}

// The resource file is written before anything joins the writer, so a failure leaves both the
// writer and the preload table untouched. The object passed as preloadData must be a PreloadData.
// Clips and mixer objects all go into its table as well as the file.
bool AddDemoAudioToSharedAssets(SerializedFileWriter& writer, Object& preloadData, const std::string& dataFolder, std::string* error)
{
    const std::vector<Object*>& clips = DemoClips();
    if (clips.empty())
    {
        if (error != nullptr)
            *error = "the demo's clips cannot be made";
        return false;
    }
    if (!WriteResourceFile(AppendPathName(dataFolder, kDemoAudioResourceName), s_ResourceBytes, error))
        return false;
    PreloadData& preload = static_cast<PreloadData&>(preloadData);
    for (int i = 0; i < kDemoAudioClipCount; ++i)
    {
        writer.AddObject(kDemoAudioFirstLocalID + i, *clips[size_t(i)]);
        preload.m_Assets.push_back(PPtr<Object>(clips[size_t(i)]->GetInstanceID()));
    }
    const std::vector<Object*>& mixer = DemoMixerObjects();
    for (size_t i = 0; i < mixer.size(); ++i)
    {
        writer.AddObject(kDemoMixerFirstLocalID + static_cast<SInt64>(i), *mixer[i]);
        preload.m_Assets.push_back(PPtr<Object>(mixer[i]->GetInstanceID()));
    }
    return true;
}

// Call it once no writer needs the objects. Clearing the vectors matters as much as destroying:
// they are what the builders check, and stale entries would be handed out again.
void ReleaseDemoAudioAssets()
{
    for (Object* clip : s_Clips)
        DestroySingleObject(clip);
    s_Clips.clear();
    s_ResourceBytes.clear();
    for (Object* object : s_MixerObjects)
        DestroySingleObject(object);
    s_MixerObjects.clear();
}
