// Fuzzes the audio kit's recording from a file driver: the input after its
// first byte is the WAV file a driver of ORVIK_AUDIO_RECORD names, recorded
// under the WAV output (mixing, no file) into a sound of the format, channel
// count, length and looping the first byte picks, for a few updates; the
// record position stays within the sound and every byte of it is read back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "External/FMOD/FMODKit.h"
#include "Fuzz/FuzzCheck.h"

namespace
{
std::string& FilePath()
{
    static std::string s_Path = []
    {
        const char* folder = std::getenv("TMPDIR");
        return std::string(folder != nullptr && *folder ? folder : "/tmp") + "/orvik_fuzz_audiorecord_" + std::to_string(getpid()) + ".wav";
    }();
    return s_Path;
}

void RemoveFile()
{
    std::remove(FilePath().c_str());
}

FMOD::System* Kit()
{
    static FMOD::System* s_System = []
    {
        setenv("ORVIK_AUDIO_OUTPUT", "wav:", 1);
        setenv("ORVIK_AUDIO_NRT_BLOCKS", "4", 1);
        setenv("ORVIK_AUDIO_RECORD", ("Fuzz=" + FilePath()).c_str(), 1);
        std::atexit(&RemoveFile);
        FMOD::System* system = nullptr;
        if (FMOD::CreateSystem(&system) != FMOD_OK || system->setDSPBufferSize(256, 2) != FMOD_OK || system->init(8, 0, nullptr) != FMOD_OK)
            __builtin_trap();
        int drivers = 0;
        FuzzCheck(system->getRecordDriverCount(&drivers) == FMOD_OK && drivers == 1);
        return system;
    }();
    return s_System;
}

const FMOD_SOUND_FORMAT kFormats[5] = {kFMODSoundFormatPCM8, kFMODSoundFormatPCM16, kFMODSoundFormatPCM24, kFMODSoundFormatPCM32,
                                       kFMODSoundFormatFloat};
const int kFormatBytes[5] = {1, 2, 3, 4, 4};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FMOD::System* system = Kit();
    if (size < 1 || size > (1u << 20))
        return 0;
    FILE* file = std::fopen(FilePath().c_str(), "wb");
    FuzzCheck(file != nullptr);
    FuzzCheck(std::fwrite(data + 1, 1, size - 1, file) == size - 1);
    FuzzCheck(std::fclose(file) == 0);

    // Byte 0: the format (bits 0-2), the channels (bits 3-5, 1 to 8), a short
    // sound (bit 6) and looping (bit 7).
    const int format = (data[0] & 7) % 5;
    const int channels = 1 + ((data[0] >> 3) & 7);
    const unsigned frames = (data[0] & 0x40) != 0 ? 300 : 3000;
    const bool loop = (data[0] & 0x80) != 0;
    FMOD_CREATESOUNDEXINFO exinfo = {};
    exinfo.cbsize = sizeof(exinfo);
    exinfo.numchannels = channels;
    exinfo.defaultfrequency = 22050;
    exinfo.format = kFormats[format];
    exinfo.length = frames * unsigned(channels * kFormatBytes[format]);
    FMOD::Sound* sound = nullptr;
    if (system->createSound(nullptr, kFMODModeUserCreated | kFMODModeSoftware | kFMODMode3D, &exinfo, &sound) != FMOD_OK)
        return 0;
    if (system->startRecord(0, sound, loop) == FMOD_OK)
    {
        for (int update = 0; update < 4; ++update)
        {
            system->update();
            unsigned position = 0;
            FuzzCheck(system->getRecordPosition(0, &position) == FMOD_OK && position <= frames);
        }
        FuzzCheck(system->endRecord(0) == FMOD_OK);
    }
    void* first = nullptr;
    void* second = nullptr;
    unsigned len1 = 0, len2 = 0;
    if (sound->lock(0, exinfo.length, &first, &second, &len1, &len2) == FMOD_OK)
    {
        // Touch every byte handed out: the sanitizer checks they are the sound's.
        volatile unsigned char sum = 0;
        for (unsigned i = 0; i < len1; ++i)
            sum = sum + static_cast<unsigned char*>(first)[i];
        for (unsigned i = 0; second != nullptr && i < len2; ++i)
            sum = sum + static_cast<unsigned char*>(second)[i];
        sound->unlock(first, second, len1, len2);
    }
    sound->release();
    return 0;
}
