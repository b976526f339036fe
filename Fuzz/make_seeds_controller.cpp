// Writes the seed corpus of fuzz_controller's whole objects (its controller
// constant seeds are the golden controllers): a controller asset over the
// fixture's clips with a table of names and a behaviour range, an override of
// the fixture's controller replacing "A" by "C", and an animator playing the
// fixture's controller, each in the forms its readers take (the controller
// asset has no byte-swapped writer).
// Usage: make_seeds_controller <corpus folder>
#include <cstdio>
#include <string>

#include "Fuzz/FuzzControllerRecord.h"
#include "Fuzz/FuzzSeedWriter.h"

namespace
{
const char* const kReaders[4] = {"native", "swapped", "tree", "tree_swapped"};

bool WriteForms(const std::string& folder, const char* name, FuzzControllerKind kind, Object& object, bool swapped)
{
    bool ok = true;
    for (int reader = 0; reader < 4; ++reader)
    {
        const bool swap = reader == 1 || reader == 3;
        if (swap && !swapped)
            continue;
        const uint8_t first = static_cast<uint8_t>(reader | (kind << 2));
        ok &= WriteSeedFileWithReader(folder + "/" + name + "_" + kReaders[reader], first,
                                      swap ? WriteObjectRecord<true>(object) : WriteObjectRecord<false>(object));
    }
    return ok;
}
} // namespace

int main(int argc, char** argv)
{
    using namespace controllerfixtures;
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_seeds_controller <corpus folder>\n");
        return 2;
    }
    InitializeFuzzControllerEngine();
    FuzzControllerFixture& fixture = GetFuzzControllerFixture();
    const std::string folder = argv[1];
    bool ok = true;

    AnimatorController* controller =
        static_cast<AnimatorController*>(Object::Produce(CLASS_AnimatorController, 0, kMemBaseObject, kCreateRegistered));
    ControllerImage image;
    image.name = "Seed";
    image.controller = fixture.builder.Build({0x51u, 0x52u}, {{}, {{2, 1.0f}, {0, 0.5f}}});
    image.tos = {{0x51u, "Speed"}, {0x52u, "Turn"}};
    for (AnimationClip* clip : fixture.clips)
        image.clips.push_back(PPtr<AnimationClip>(clip));
    image.ranges = {{StateKey{5, 0}, StateRange{0, 1}}};
    image.indices.push_back(0);
    LoadController(*controller, image, fixture.builder);
    ok &= WriteForms(folder, "object_controller", kFuzzControllerAsset, *controller, false);

    AnimatorOverrideController* overrides =
        static_cast<AnimatorOverrideController*>(Object::Produce(CLASS_AnimatorOverrideController, 0, kMemBaseObject, kCreateRegistered));
    overrides->SetAnimatorController(PPtr<RuntimeAnimatorController>(fixture.controller));
    overrides->SetClip("A", PPtr<AnimationClip>(fixture.clips[2]));
    ok &= WriteForms(folder, "object_override", kFuzzOverrideController, *overrides, true);

    Animator* animator = static_cast<Animator*>(Object::Produce(CLASS_Animator, 0, kMemBaseObject, kCreateRegistered));
    animator->SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController>(fixture.controller));
    animator->SetApplyRootMotion(true);
    ok &= WriteForms(folder, "object_animator", kFuzzAnimator, *animator, true);
    return ok ? 0 : 1;
}
