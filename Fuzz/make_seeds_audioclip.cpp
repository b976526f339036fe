// Writes the seed corpus of fuzz_audioclip: the demo game's two clips (the
// melody as the demo writes it; the click track cut to its first half second)
// in each reader's form, and a clip of every load type, loaded in the
// background, not preloaded and as a tracker clip over WAV bytes.
// Usage: make_seeds_audioclip <corpus folder>
#include <cstdio>
#include <string>
#include <vector>

#include "Fuzz/FuzzAudioClipRecord.h"
#include "Fuzz/FuzzRecordRead.h"
#include "Fuzz/FuzzSeedWriter.h"
#include "Fuzz/FuzzAudioSupport.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/Audio/AudioClip.h"
#include "Tools/DemoGame/DemoAudio.h"
#include "Tools/MediaWriter/MediaWriter.h"

namespace
{
// Turns a table of clip descriptions into seed files by setting up one AudioClip per row,
// serializing it and appending the sound bytes it refers to. The sounds are made first, because
// the rows only point at them. Seed joins a record and its resource into one file, with a length
// between header and record so that a reader can tell where the sound begins. The demo rows are
// written once per reader and the others once.
struct ClipSeed
{
    const char* name;
    int loadType, compression;
    bool preload, background, tracker;
    const std::vector<unsigned char>* sound;
    float seconds;
};

std::vector<uint8_t> Seed(uint8_t reader, AudioClip& clip, const std::vector<unsigned char>& resource)
{
    // The two swapped readers need a record written in the opposite byte order, while the header
    // and the length below keep one order for all four.
    const bool swap = reader == kFuzzReadStreamedSwapped || reader == kFuzzReadByNameSwapped;
    const std::vector<uint8_t> record = swap ? WriteObjectRecord<true>(clip) : WriteObjectRecord<false>(clip);
    std::vector<uint8_t> bytes{reader, 0, 0, 0};
    const uint32_t length = static_cast<uint32_t>(record.size());
    // The length is stored lowest byte first on any host: 300 (0x12C) becomes 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(length >> (8 * i)));
    bytes.insert(bytes.end(), record.begin(), record.end());
    bytes.insert(bytes.end(), resource.begin(), resource.end());
    return bytes;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_seeds_audioclip <corpus folder>\n");
        return 2;
    }
    InitializeFuzzAudioClasses();
    const std::string folder = argv[1];

    std::vector<float> tones;
    for (double tone : kDemoMelodyTones)
    {
        // As many samples as the rate make one second per tone, joined end to end.
        const std::vector<float> second = MediaWriter::Sine(kDemoAudioRate, 1, kDemoAudioRate, tone, 0.5f);
        tones.insert(tones.end(), second.begin(), second.end());
    }
    const std::vector<unsigned char> melody = MediaWriter::WriteOggVorbis(tones, 1, kDemoAudioRate);
    const std::vector<unsigned char> clicks = MediaWriter::WriteWAV(MediaWriter::Clicks(kDemoAudioRate / 2, 1, {0}), 1, kDemoAudioRate);
    const std::vector<unsigned char> stereo = MediaWriter::WriteWAV(MediaWriter::Sine(4800, 2, 48000, 440.0, 0.5f), 2, 48000);
    // An empty result means the encoder failed; without this stop the melody seeds would be
    // written with no sound in them.
    if (melody.empty())
    {
        std::fprintf(stderr, "make_seeds_audioclip: the melody cannot be encoded\n");
        return 1;
    }
    // The seconds are typed by hand and must follow the sounds above: 4800 frames at 48000 give
    // 0.1, and 3.0 for the melody holds for three one-second tones.
    const ClipSeed seeds[] = {
        {"demo_melody", 1, 1, true, false, false, &melody, 3.0f}, {"demo_clicks", 0, 0, true, false, false, &clicks, 0.5f},
        {"streamed", 2, 0, true, false, false, &stereo, 0.1f},    {"background", 0, 0, true, true, false, &stereo, 0.1f},
        {"on_demand", 1, 1, false, false, false, &melody, 3.0f},  {"tracker", 1, 0, true, false, true, &stereo, 0.1f},
    };
    const char* const kReaders[4] = {"native", "swapped", "tree", "tree_swapped"};
    bool ok = true;
    for (const ClipSeed& seed : seeds)
    {
        AudioClip* clip = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kCreateRegistered));
        clip->SetName(seed.name);
        clip->m_LoadType = seed.loadType;
        clip->m_CompressionFormat = seed.compression;
        clip->m_PreloadAudioData = seed.preload;
        clip->m_LoadInBackground = seed.background;
        clip->m_IsTrackerFormat = seed.tracker;
        // The sound is recognised by its address, so a further two-channel sound would need its
        // own case here and for the frequency.
        clip->m_Channels = seed.sound == &stereo ? 2 : 1;
        clip->m_Frequency = seed.sound == &stereo ? 48000 : kDemoAudioRate;
        clip->m_BitsPerSample = 16;
        clip->m_Length = seed.seconds;
        // The sound after 16 bytes of something else.
        std::vector<unsigned char> resource(16, 0x5A);
        resource.insert(resource.end(), seed.sound->begin(), seed.sound->end());
        clip->m_Resource.m_Source = kFuzzAudioClipResourceName;
        // Must equal the number of filler bytes put before the sound; the size below leaves them
        // out.
        clip->m_Resource.m_Offset = 16;
        clip->m_Resource.m_Size = seed.sound->size();
        // The demo's clips in every reader's form, the others read natively.
        const int readers = std::string(seed.name).rfind("demo_", 0) == 0 ? 4 : 1;
        // The number both picks the file name's suffix and is stored as the seed's first byte, so
        // kReaders has to keep the readers' order.
        for (int reader = 0; reader < readers; ++reader)
            ok &= WriteSeedFile(folder + "/" + seed.name + "_" + kReaders[reader], Seed(static_cast<uint8_t>(reader), *clip, resource));
        DestroySingleObject(clip);
    }
    return ok ? 0 : 1;
}
