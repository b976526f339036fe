#include "Tools/DemoGame/DemoAudio.h"

#include <cstdio>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tools/GameBuilderSupport/GameBuilderSupport.h"
#include "Tools/MediaWriter/MediaWriter.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

const char* const kDemoAudioResourceName = "audioclips.resource";
const char* const kDemoMelodyClipName = "DemoMelody";
const char* const kDemoClickTrackClipName = "DemoClickTrack";

namespace
{
std::vector<Object*> s_Clips;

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
} // namespace

bool AddDemoAudioToSharedAssets(SerializedFileWriter& writer, Object& preloadData, const std::string& dataFolder, std::string* error)
{
    std::vector<float> melody;
    for (double tone : kDemoMelodyTones)
    {
        const std::vector<float> second = MediaWriter::Sine(kDemoAudioRate, 1, kDemoAudioRate, tone, 0.5f);
        melody.insert(melody.end(), second.begin(), second.end());
    }
    const std::vector<unsigned char> ogg = MediaWriter::WriteOggVorbis(melody, 1, kDemoAudioRate);
    std::vector<int> clicks;
    for (int at = 0; at < kDemoClickTrackSeconds * kDemoAudioRate; at += kDemoAudioRate / 2)
        clicks.push_back(at);
    const std::vector<unsigned char> wav =
        MediaWriter::WriteWAV(MediaWriter::Clicks(kDemoClickTrackSeconds * kDemoAudioRate, 1, clicks), 1, kDemoAudioRate);
    if (ogg.empty())
    {
        if (error != nullptr)
            *error = "the demo melody cannot be encoded";
        return false;
    }
    // The melody first, the click track after it.
    std::vector<UInt8> bytes(ogg.begin(), ogg.end());
    bytes.insert(bytes.end(), wav.begin(), wav.end());
    if (!WriteResourceFile(AppendPathName(dataFolder, kDemoAudioResourceName), bytes, error))
        return false;

    const float melodySeconds = float(sizeof(kDemoMelodyTones) / sizeof(kDemoMelodyTones[0]));
    // The melody stays compressed in memory, the click track is decoded on load.
    AudioClip* melodyClip = MakeClip(kDemoMelodyClipName, 1, 1, melodySeconds, 0, ogg.size());
    AudioClip* clickClip = MakeClip(kDemoClickTrackClipName, 0, 0, float(kDemoClickTrackSeconds), ogg.size(), wav.size());
    if (melodyClip == nullptr || clickClip == nullptr)
    {
        if (error != nullptr)
            *error = "AudioClip cannot be produced";
        return false;
    }
    s_Clips = {melodyClip, clickClip};
    PreloadData& preload = static_cast<PreloadData&>(preloadData);
    for (int i = 0; i < kDemoAudioClipCount; ++i)
    {
        writer.AddObject(kDemoAudioFirstLocalID + i, *s_Clips[i]);
        preload.m_Assets.push_back(PPtr<Object>(s_Clips[i]->GetInstanceID()));
    }
    return true;
}

void ReleaseDemoAudioAssets()
{
    for (Object* clip : s_Clips)
        DestroySingleObject(clip);
    s_Clips.clear();
}
