// Fuzzes audio clips from data: a clip is read by the reader its input picks
// with a fuzzed resource file beside it, woken (which builds its sound from
// its range of that file), given a channel, read back whole with GetData, and
// the kit and the sound manager updated twice; then the clip goes and its
// sound is released.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Fuzz/FuzzAudioClipRecord.h"
#include "Fuzz/FuzzRecordRead.h"
#include "Fuzz/FuzzAudioSupport.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/File/File.h"

namespace
{
AudioManager* s_Audio = nullptr;
std::string s_ResourcePath;

void Initialize()
{
    if (!InitializeFuzzAudioClasses())
        return;
    InitializeStdConverters();
    Object::CallInitializeClass();
    // A data folder of the target's own: the kit opens files under it only.
    char folder[] = "/tmp/fuzz_audioclip.XXXXXX";
    if (mkdtemp(folder) == nullptr)
        __builtin_trap();
    File::SetCurrentDirectory(folder);
    s_ResourcePath = std::string(folder) + "/" + kFuzzAudioClipResourceName;
    setenv("ORVIK_AUDIO_OUTPUT", "none", 1);
    s_Audio = StartFuzzAudioManager();
    if (GetSoundManagerPtr() == nullptr)
        __builtin_trap();
    FuzzTypeTreeOf(AudioClip::kClassID);
}

void UpdateKit()
{
    s_Audio->GetFMODSystem()->update();
    GetSoundManager().Update();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    if (size < kFuzzAudioClipHeaderSize)
        return 0;
    const FuzzRecordReader reader = static_cast<FuzzRecordReader>(data[0] % 4);
    uint32_t recordSize = 0;
    std::memcpy(&recordSize, data + 4, sizeof(recordSize));
    const size_t rest = size - kFuzzAudioClipHeaderSize;
    recordSize = static_cast<uint32_t>(std::min<size_t>(recordSize, rest));
    const uint8_t* record = data + kFuzzAudioClipHeaderSize;
    std::FILE* file = std::fopen(s_ResourcePath.c_str(), "wb");
    if (file == nullptr)
        __builtin_trap();
    std::fwrite(record + recordSize, 1, rest - recordSize, file);
    std::fclose(file);

    AudioClip* clip = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kCreateRegistered));
    ReadFuzzedRecord(reader, FuzzTypeTreeOf(AudioClip::kClassID), record, recordSize,
                     [&](auto& read) { clip->VirtualRedirectTransfer(read); });
    clip->m_Resource.m_Source = s_ResourcePath.c_str();
    clip->AwakeFromLoad(kDefaultAwakeFromLoad);
    SoundChannel channel = clip->AllocateChannel(false, 0);
    if (!clip->m_Sound.IsNull())
    {
        const uint32_t frames = std::min(clip->m_Sound->GetLengthPCM(), kFuzzAudioClipMaxFrames);
        const int channels = clip->m_Sound->GetNumChannels();
        if (channels < 0 || channels > 32)
            __builtin_trap();
        std::vector<float> samples(size_t(frames) * size_t(channels) + 1);
        clip->GetData(samples.data(), frames, 0);
    }
    UpdateKit();
    UpdateKit();
    channel->Stop();
    DestroySingleObject(clip);
    // Its sound is released once its load has ended.
    for (int i = 0; i < 100000 && !(GetSoundManager().m_LoadingSounds.empty() && GetSoundManager().m_DisposedSounds.empty()); ++i)
    {
        UpdateKit();
        std::this_thread::yield();
    }
    return 0;
}
