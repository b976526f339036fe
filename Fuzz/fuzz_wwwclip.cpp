// Fuzzes a clip streamed from a download in progress: the input after its
// four-byte header is the download's received part (a download of the
// target's own, in memory), the header gives the progress, the sound type
// (Ogg Vorbis or WAV) and a seek position. The clip's file callbacks are
// called directly (open, seeks, reads to the end) and then by the kit, which
// streams the bytes for a few updates.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Fuzz/FuzzAudioSupport.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/WWW.h"

namespace
{
// The received part of a download that is not done.
class MemoryDownload final : public WWW
{
public:
    MemoryDownload(const uint8_t* data, size_t size, float progress)
        : WWW(false, Hash128(), 0), m_Data(data, data + size), m_Progress(progress)
    {
    }
    const uint8_t* GetData() override { return m_Data.data(); }
    const uint8_t* GetPartialData() const override { return m_Data.data(); }
    size_t GetSize() override { return m_Data.size(); }
    size_t GetPartialSize() const override { return m_Data.size(); }
    double GetETA() const override { return 1.0; }
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override {}
    float GetProgress() const override { return m_Progress; }
    float GetUploadProgress() const override { return 1.0f; }
    std::string GetError() override { return std::string(); }
    const char* GetUrl() const override { return "http://127.0.0.1/fuzz"; }
    std::string GetResponseHeaders() override { return std::string(); }
    bool HasDownloadedOrMayBlock() override { return false; }
    void BlockUntilDone() override {}
    int GetType() const override { return kWWWTypeCurl; }
    void SetThreadPriority(ThreadPriority) override {}
    bool IsDownloadingDone() const override { return false; }

private:
    std::vector<uint8_t> m_Data;
    float m_Progress;
};

AudioManager* s_Audio = nullptr;

void Initialize()
{
    if (!InitializeFuzzAudioClasses())
        return;
    Object::CallInitializeClass();
    setenv("ORVIK_AUDIO_OUTPUT", "wav:", 1);
    setenv("ORVIK_AUDIO_NRT_BLOCKS", "8", 1);
    s_Audio = StartFuzzAudioManager();
    if (GetSoundManagerPtr() == nullptr)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    if (size < 4)
        return 0;
    // A progress of 0 .. 1 in 255 steps, or (for 255) a tiny one.
    const float progress = data[0] == 255 ? 1e-9f : float(data[0]) / 254.0f;
    const int type = (data[1] & 1) != 0 ? kFMODSoundTypeOggVorbis : kFMODSoundTypeWAV;
    const unsigned seek = unsigned(data[2]) << (data[3] % 24);
    MemoryDownload* download = ORVIK_NEW(MemoryDownload, kMemNetwork)(data + 4, size - 4, progress);

    void* handle = nullptr;
    void* cursor = nullptr;
    unsigned int fileSize = 0;
    if (AudioClip::WWWOpen(reinterpret_cast<const char*>(download), 0, &fileSize, &handle, &cursor) == FMOD_OK)
    {
        std::vector<uint8_t> buffer(4096);
        unsigned int read = 0;
        AudioClip::WWWSeek(handle, seek, cursor);
        AudioClip::WWWRead(handle, buffer.data(), unsigned(buffer.size()), &read, cursor);
        if (read > buffer.size())
            __builtin_trap();
        AudioClip::WWWSeek(handle, 0, cursor);
        for (int i = 0; i < 64 && AudioClip::WWWRead(handle, buffer.data(), 1000, &read, cursor) == FMOD_OK; ++i)
        {
        }
        AudioClip::WWWClose(handle, cursor);
    }

    AudioClip* clip = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kCreateRegistered));
    clip->EnableLegacyMode();
    if (clip->InitStream(download, nullptr, true, false, type) && clip->IsLive())
    {
        SoundChannel channel = clip->AllocateChannel(false, 0);
        for (int i = 0; i < 4; ++i)
        {
            s_Audio->GetFMODSystem()->update();
            GetSoundManager().Update();
        }
        if (SoundChannelInstance* instance = channel.Get())
            instance->Stop();
    }
    DestroySingleObject(clip);
    GetSoundManager().Update();
    download->Release();
    return 0;
}
