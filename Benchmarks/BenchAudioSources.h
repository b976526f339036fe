// The audio benchmarks' engine side: the audio manager on the kit's WAV
// output without a file, one block of the given length per update, put into
// the context in place of the previous one; and looping mono clips of 16-bit
// samples, each written as a WAV resource at the given path.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Tools/MediaWriter/MediaWriter.h"

inline AudioManager* MakeBenchAudioManager(int rate, int frameLength, Object*& previous)
{
    setenv("ORVIK_AUDIO_OUTPUT", "wav:", 1);
    setenv("ORVIK_AUDIO_NRT_BLOCKS", "1", 1);
    AudioManager* manager = static_cast<AudioManager*>(Object::Produce(AudioManager::kClassID, 0, kMemBaseObject, kCreateRegistered));
    manager->m_SampleRate = rate;
    manager->m_DSPBufferSize = frameLength;
    previous = GetManagerPtrFromContext(ManagerContext::kAudioManager);
    SetManagerPtrInContext(ManagerContext::kAudioManager, manager);
    manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    unsetenv("ORVIK_AUDIO_OUTPUT");
    unsetenv("ORVIK_AUDIO_NRT_BLOCKS");
    return manager;
}

inline AudioClip* MakeBenchClip(const std::string& path, const std::vector<int16_t>& sound, int rate)
{
    std::vector<float> samples(sound.size());
    for (size_t i = 0; i < sound.size(); ++i)
        samples[i] = sound[i] / 32768.0f;
    const std::vector<unsigned char> wav = MediaWriter::WriteWAV(samples, 1, rate);
    if (std::FILE* file = std::fopen(path.c_str(), "wb"))
    {
        std::fwrite(wav.data(), 1, wav.size(), file);
        std::fclose(file);
    }
    AudioClip* clip = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kCreateRegistered));
    clip->m_Resource.m_Source = path.c_str();
    clip->m_Resource.m_Size = wav.size();
    clip->m_Channels = 1;
    clip->m_Frequency = rate;
    clip->m_Length = static_cast<float>(sound.size()) / static_cast<float>(rate);
    clip->AwakeFromLoad(kDefaultAwakeFromLoad);
    return clip;
}
