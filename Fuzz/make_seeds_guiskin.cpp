// Writes the seed corpora of fuzz_guiskin: the built-in skin's five styles
// (written by the built-in resources tool's own record of a style, not the
// GUI's) for each reader, and the GUI's default styles; and of
// fuzz_guiskin_fields: the built-in skin's fields (its font reference, then
// the five styles) for each reader.
// Usage: make_seeds_guiskin <guiskin corpus folder> <guiskin_fields corpus folder>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Fuzz/FuzzRecordRead.h"
#include "Fuzz/FuzzSkinRecord.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Tools/BuiltinResources/BuiltinSkin.h"

namespace
{
template <bool kSwap, class Write> std::vector<uint8_t> WriteWith(Write&& transfer)
{
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    MemoryCacheWriter memory(bytes);
    StreamedBinaryWrite<kSwap> write;
    write.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget());
    write.GetCachedWriter().InitWrite(memory);
    transfer(write);
    write.GetCachedWriter().CompleteWriting();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

bool Save(const std::string& folder, const char* name, FuzzRecordReader reader, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(folder + "/" + name, std::ios::binary);
    const char first = static_cast<char>(reader);
    out.write(&first, 1);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

template <bool kSwap> std::vector<uint8_t> BuiltinStyles()
{
    SkinObject skin = MakeBuiltinSkin();
    return WriteWith<kSwap>(
        [&](auto& write)
        {
            for (SkinStyle* style : {&skin.box, &skin.button, &skin.toggle, &skin.label, &skin.window})
                write.Transfer(*style, "style");
        });
}

// The built-in skin's script fields in the managed class's order, as the
// built-in resources tool writes them after the behaviour's own fields.
template <bool kSwap> std::vector<uint8_t> BuiltinFields()
{
    SkinObject skin = MakeBuiltinSkin();
    return WriteWith<kSwap>(
        [&](auto& write)
        {
            write.TransferWithTypeString(skin.font, "m_Font", "PPtr<Font>");
            for (SkinStyle* style : {&skin.box, &skin.button, &skin.toggle, &skin.label, &skin.window})
                write.Transfer(*style, "style");
        });
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s <guiskin corpus folder> <guiskin_fields corpus folder>\n", argv[0]);
        return 2;
    }
    if (!InitializeFuzzEngine(kFuzzWithClasses))
        return 1;
    const std::string folder = argv[1];
    const std::string fields = argv[2];
    FuzzSkin defaults;
    const bool ok =
        Save(folder, "builtin_streamed", kFuzzReadStreamed, BuiltinStyles<false>()) &&
        Save(folder, "builtin_swapped", kFuzzReadStreamedSwapped, BuiltinStyles<true>()) &&
        Save(folder, "builtin_by_name", kFuzzReadByName, BuiltinStyles<false>()) &&
        Save(folder, "builtin_by_name_swapped", kFuzzReadByNameSwapped, BuiltinStyles<true>()) &&
        Save(folder, "defaults_streamed", kFuzzReadStreamed, WriteWith<false>([&](auto& write) { write.Transfer(defaults, "Base"); })) &&
        Save(fields, "builtin_streamed", kFuzzReadStreamed, BuiltinFields<false>()) &&
        Save(fields, "builtin_swapped", kFuzzReadStreamedSwapped, BuiltinFields<true>()) &&
        Save(fields, "builtin_by_name", kFuzzReadByName, BuiltinFields<false>()) &&
        Save(fields, "builtin_by_name_swapped", kFuzzReadByNameSwapped, BuiltinFields<true>());
    return ok ? 0 : 1;
}
