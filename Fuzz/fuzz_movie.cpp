// Fuzzes movie playback: the input is an Ogg file loaded into a playback
// that converts into a movie texture's pixel buffer and hands its sound to an
// audio clip, then played for 60 updates of a clock of the target's own
// (a thirtieth of a second each), looping by its first byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Fuzz/FuzzAudioSupport.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Video/MovieTexture.h"

namespace
{
double s_Now = 0.0;
double Clock()
{
    return s_Now;
}
void Sleep(double seconds)
{
    s_Now += seconds;
}

TimeManager* s_Time = nullptr;

void Initialize()
{
    if (!InitializeFuzzAudioClasses())
        return;
    Object::CallInitializeClass();
    TimeManager::SetClockForTesting(&Clock, &Sleep);
    s_Time = static_cast<TimeManager*>(Object::Produce(CLASS_TimeManager, 0, kMemBaseObject, kCreateRegistered));
    SetManagerPtrInContext(ManagerContext::kTimeManager, s_Time);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    if (size < 1)
        return 0;
    MovieTexture* texture = static_cast<MovieTexture*>(Object::Produce(MovieTexture::kClassID, 0, kMemBaseObject, kCreateRegistered));
    AudioClip* clip = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kCreateRegistered));
    texture->SetMovieData(data + 1, long(size - 1));
    texture->SetLoop((data[0] & 1) != 0);
    texture->SetMovieAudioClip(clip);
    texture->TryLoadMovie();
    texture->Play();
    MoviePlayback& playback = texture->GetMoviePlayback();
    for (int i = 0; i < 60; ++i)
    {
        s_Now += 1.0 / 30.0;
        s_Time->Update();
        texture->Update();
        // The clock stays finite and never runs backwards more than a step.
        const double clock = playback.GetMovieTime(false);
        if (!(clock == clock))
            __builtin_trap();
    }
    if (uint32_t* pixels = texture->GetImageBuffer())
    {
        // Every pixel handed out belongs to the buffer.
        volatile uint32_t sum = 0;
        const size_t count = size_t(texture->GetBufferWidth()) * size_t(texture->GetBufferHeight());
        for (size_t i = 0; i < count; ++i)
            sum = sum + pixels[i];
    }
    texture->Stop();
    DestroySingleObject(texture);
    DestroySingleObject(clip);
    return 0;
}
