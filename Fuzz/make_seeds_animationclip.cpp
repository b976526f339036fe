// Writes the seed corpus of fuzz_animationclip: the golden clips of
// golden_writer.py --clips (plain and compressed, each byte order as the
// streamed reader of that order takes it), and each of them read and written
// again in every reader's form.
// Usage: make_seeds_animationclip <source tree> <corpus folder>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Fuzz/FuzzAnimationClipRecord.h"
#include "Fuzz/FuzzRecordRead.h"
#include "Fuzz/FuzzSeedWriter.h"

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: make_seeds_animationclip <source tree> <corpus folder>\n");
        return 2;
    }
    InitializeFuzzAnimationClipEngine();
    const std::string data = std::string(argv[1]) + "/Runtime/Animation/Tests/Data/";
    const std::string folder = argv[2];
    const char* const kReaders[4] = {"native", "swapped", "tree", "tree_swapped"};
    bool ok = true;
    for (const char* kind : {"plain", "compressed"})
    {
        const std::string path = data + "golden_clip_" + kind + "_le.bin";
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.empty())
        {
            std::fprintf(stderr, "make_seeds_animationclip: cannot read %s\n", path.c_str());
            return 1;
        }
        ok &= WriteSeedFileWithReader(folder + "/golden_" + kind, kFuzzReadStreamed, bytes);
        AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(CLASS_AnimationClip, 0, kMemBaseObject, kCreateRegistered));
        ReadFuzzedRecord(kFuzzReadStreamed, FuzzTypeTreeOf(CLASS_AnimationClip), bytes.data(), bytes.size(),
                         [&](auto& read) { clip->VirtualRedirectTransfer(read); });
        for (int reader = 0; reader < 4; ++reader)
        {
            const bool swap = reader == 1 || reader == 3;
            ok &= WriteSeedFileWithReader(folder + "/" + kind + "_" + kReaders[reader], static_cast<uint8_t>(reader),
                                          swap ? WriteObjectRecord<true>(*clip) : WriteObjectRecord<false>(*clip));
        }
        DestroySingleObject(clip);
    }
    return ok ? 0 : 1;
}
