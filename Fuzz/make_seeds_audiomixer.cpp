// Writes fuzz_audiomixer's seeds: the demo's mixer and a mixer of every effect
// kind, each in every reader's form.
#include <cstdio>
#include <string>

#include "Fuzz/FuzzAudioMixerRecord.h"
#include "Fuzz/FuzzRecordRead.h"
#include "Fuzz/FuzzSeedWriter.h"
#include "Fuzz/FuzzAudioSupport.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/Audio/mixer/AudioMixer.h"

// Builds each mixer constant from its builder, puts it into a fresh AudioMixer and serializes that
// object once per reader, with the reader's number handed to the seed writer. A failed write does
// not stop the loop; it is remembered in ok and becomes exit code 1.
int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_seeds_audiomixer <corpus folder>\n");
        return 2;
    }
    InitializeFuzzAudioClasses();
    const std::string folder = argv[1];
    const char* const kReaders[4] = {"native", "swapped", "tree", "tree_swapped"};
    bool ok = true;
    for (const auto& [name, builder] : {std::pair<const char*, AudioMixerConstantBuilder>{"demo", FuzzDemoMixerBuilder()},
                                        std::pair<const char*, AudioMixerConstantBuilder>{"every_effect", FuzzEveryEffectMixerBuilder()}})
    {
        AudioMixer* mixer = static_cast<AudioMixer*>(Object::Produce(AudioMixer::kClassID, 0, kMemBaseObject, kCreateRegistered));
        mixer->SetName(name);
        // Built with the mixer's own allocator, since the mixer is what holds the constant from
        // here on.
        mixer->SetMixerConstant(builder.Build(mixer->GetAllocator()));
        for (uint8_t reader = 0; reader < 4; ++reader)
        {
            // Readers 1 and 3 by name take the opposite byte order, so the record must be written
            // swapped for them.
            const bool swap = reader == kFuzzReadStreamedSwapped || reader == kFuzzReadByNameSwapped;
            ok &= WriteSeedFileWithReader(folder + "/" + name + "_" + kReaders[reader], reader,
                                          swap ? WriteObjectRecord<true>(*mixer) : WriteObjectRecord<false>(*mixer));
        }
        // Destroyed only after the last reader, as each form is serialized from this same object.
        DestroySingleObject(mixer);
    }
    return ok ? 0 : 1;
}
