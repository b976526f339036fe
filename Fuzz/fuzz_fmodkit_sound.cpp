// Fuzzes the audio kit's sound reading: the input, as a block of memory, is
// opened as a decoded sample, a compressed sample and a stream (and, by its
// first byte, as raw PCM of a format, channel count and rate it chooses),
// decoded whole (samples locked and unlocked, the others played to their end
// through the non-real-time output that writes nothing) and released.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "External/FMOD/FMODKit.h"

namespace
{
FMOD::System* Kit()
{
    static FMOD::System* s_System = []
    {
        setenv("ORVIK_AUDIO_OUTPUT", "wav:", 1);
        setenv("ORVIK_AUDIO_NRT_BLOCKS", "8", 1);
        FMOD::System* system = nullptr;
        if (FMOD::CreateSystem(&system) != FMOD_OK || system->setDSPBufferSize(256, 2) != FMOD_OK || system->init(8, 0, nullptr) != FMOD_OK)
            __builtin_trap();
        return system;
    }();
    return s_System;
}

void Exercise(FMOD::System* system, FMOD::Sound* sound)
{
    unsigned bytes = 0, frames = 0;
    sound->getLength(&bytes, kFMODTimeUnitRawBytes);
    sound->getLength(&frames, FMOD_TIMEUNIT_PCM);
    FMOD_SOUND_FORMAT format = kFMODSoundFormatNone;
    int channels = 0, bits = 0;
    sound->getFormat(nullptr, &format, &channels, &bits);
    if (channels < 1 || channels > 8)
        __builtin_trap();
    void* first = nullptr;
    void* second = nullptr;
    unsigned len1 = 0, len2 = 0;
    if (bytes > 0 && sound->lock(bytes / 2, bytes, &first, &second, &len1, &len2) == FMOD_OK)
    {
        // Touch every byte handed out: the sanitizer checks they are the sound's.
        volatile unsigned char sum = 0;
        for (unsigned i = 0; i < len1; ++i)
            sum = sum + static_cast<unsigned char*>(first)[i];
        for (unsigned i = 0; second && i < len2; ++i)
            sum = sum + static_cast<unsigned char*>(second)[i];
        sound->unlock(first, second, len1, len2);
    }
    FMOD::Channel* channel = nullptr;
    if (system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel) != FMOD_OK)
        return;
    channel->setFrequency(192000.0f);
    // At most some 16 s of a 48 kHz sound at four times its rate.
    for (int i = 0; i < 24; ++i)
    {
        bool playing = false;
        if (channel->isPlaying(&playing) != FMOD_OK || !playing)
            break;
        system->update();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FMOD::System* system = Kit();
    if (size == 0 || size > (4u << 20))
        return 0;
    FMOD_CREATESOUNDEXINFO exinfo = {};
    exinfo.cbsize = sizeof(exinfo);
    exinfo.length = static_cast<unsigned>(size);
    const char* bytes = reinterpret_cast<const char*>(data);
    for (FMOD_MODE mode : {kFMODModeDecodedSample, kFMODModeCompressedSample, kFMODModeStream})
    {
        FMOD::Sound* sound = nullptr;
        if (system->createSound(bytes, kFMODModeFromMemory | mode, &exinfo, &sound) == FMOD_OK)
        {
            Exercise(system, sound);
            sound->release();
        }
    }
    // Raw PCM: the first byte picks the format, the channels and the rate.
    exinfo.format = static_cast<FMOD_SOUND_FORMAT>(1 + data[0] % 5);
    exinfo.numchannels = 1 + (data[0] >> 3) % 8;
    exinfo.defaultfrequency = (data[0] & 0x80) ? 8000 : 48000;
    exinfo.fileoffset = data[0] & 0x40 ? 1 : 0;
    for (FMOD_MODE mode : {kFMODModeDecodedSample, kFMODModeStream})
    {
        FMOD::Sound* sound = nullptr;
        if (system->createSound(bytes, kFMODModeFromMemory | kFMODModeRaw | mode, &exinfo, &sound) == FMOD_OK)
        {
            Exercise(system, sound);
            sound->release();
        }
    }
    system->update();
    return 0;
}
