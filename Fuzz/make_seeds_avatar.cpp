// Writes the seed corpus of fuzz_avatar: the humanoid and the generic avatar
// constants of golden_writer.py --avatars, each held by an avatar asset with
// a table of paths, in each reader's form.
// Usage: make_seeds_avatar <source tree> <corpus folder>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Fuzz/FuzzAvatarRecord.h"
#include "Fuzz/FuzzSeedWriter.h"
#include "Runtime/Animation/AvatarConstantTransfer.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"

namespace
{
// The golden files' record: the size field, then the constant.
struct GoldenAvatar
{
    // Null until a transfer fills it, which ReadGolden relies on to tell a loaded constant from
    // none.
    gaitrix::animation::AvatarConstant* m_Avatar = nullptr;
    UInt32 m_AvatarSize = 0;
    gaitrix::memory::ChainedAllocator m_Chain;
    // Keeps the result of TransferAvatarConstant, because Transfer itself returns nothing to its
    // caller.
    bool m_Accepted = false;

    static const char* GetTypeString() { return "GoldenAvatar"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        m_Accepted = TransferAvatarConstant(m_Avatar, m_AvatarSize, m_Chain, "golden", transfer);
    }
};

// Loads the whole file into memory and runs it through the unswapped streamed reader, which fits
// the little-endian golden files on a little-endian host. The caller must pass a fresh
// GoldenAvatar, so that old results cannot pass for new ones.
bool ReadGolden(const std::string& path, GoldenAvatar& golden)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened also ends up here, as its stream yields no bytes.
    if (bytes.empty())
        return false;
    MemoryCacheReader memory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    StreamedBinaryRead<false> read;
    read.Init(kNoTransferInstructionFlags).InitRead(memory, 0, bytes.size());
    read.Transfer(golden, "Base");
    read.GetCachedReader().End();
    // Both tests are needed: the data may be refused, or accepted without a constant being set.
    return golden.m_Accepted && golden.m_Avatar != nullptr;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: make_seeds_avatar <source tree> <corpus folder>\n");
        return 2;
    }
    InitializeFuzzAvatarEngine();
    const std::string data = std::string(argv[1]) + "/Runtime/Animation/Tests/Data/";
    const std::string folder = argv[2];
    const char* const kReaders[4] = {"native", "swapped", "tree", "tree_swapped"};
    bool ok = true;
    for (const char* kind : {"human", "generic"})
    {
        // Declared inside the loop so each kind starts empty, and so the constant and its
        // allocator outlive the avatar, which is destroyed before the iteration ends.
        GoldenAvatar golden;
        if (!ReadGolden(data + "golden_avatar_" + kind + "_le.bin", golden))
        {
            std::fprintf(stderr, "make_seeds_avatar: cannot read the golden %s avatar\n", kind);
            return 1;
        }
        Avatar* avatar = static_cast<Avatar*>(Object::Produce(CLASS_Avatar, 0, kMemBaseObject, kCreateRegistered));
        avatar->SetName(kind);
        Avatar::TOSVector tos;
        // Two paths, one below the other, so the written table is not empty.
        tos[0x2A8E6B1Fu] = "Rig/pelvis";
        tos[0x0000BEEFu] = "Rig";
        avatar->SetAsset(golden.m_Avatar, tos);
        for (int reader = 0; reader < 4; ++reader)
        {
            // Readers 1 and 3 are the swapped entries of kReaders; the record's byte order has to
            // match the reader number stored with it.
            const bool swap = reader == 1 || reader == 3;
            ok &= WriteSeedFileWithReader(folder + "/" + kind + "_" + kReaders[reader], static_cast<uint8_t>(reader),
                                          swap ? WriteObjectRecord<true>(*avatar) : WriteObjectRecord<false>(*avatar));
        }
        DestroySingleObject(avatar);
    }
    // Exit code 1 if some seed could not be written; wrong usage gives 2.
    return ok ? 0 : 1;
}
