// Fuzzes the type-tree readers (blob, legacy, versioned legacy) and
// SafeBinaryRead of a fixed class against the tree read, plus the streamed
// reader over the same object bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Fuzz/FuzzSupport.h"
#include "Fuzz/FuzzTypeTreeClass.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"

namespace
{
void Initialize()
{
    InitializeFuzzEngine(kFuzzWithClasses);
}

template <bool kSwap> void StreamedRead(const UInt8* data, size_t size)
{
    MemoryCacheReader memory(data, size);
    StreamedBinaryRead<kSwap> read;
    CachedReader& reader = read.Init(kNoTransferInstructionFlags);
    reader.InitRead(memory, 0, size);
    FuzzObject object;
    read.Transfer(object, "Base");
    reader.End();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    if (size < kFuzzHeaderSize)
        return 0;
    const int mode = data[0] & 3;
    const bool swap = (data[0] & kFuzzModeSwap) != 0;
    const int version = data[1];
    UInt32 treeSize;
    std::memcpy(&treeSize, data + 2, 4);
    const UInt8* tree = data + kFuzzHeaderSize;
    const size_t available = size - kFuzzHeaderSize;
    if (treeSize > available)
        treeSize = static_cast<UInt32>(available);
    const UInt8* object = tree + treeSize;
    const size_t objectSize = available - treeSize;

    TypeTree stored;
    const UInt8* cursor = tree;
    bool ok;
    if (mode == kFuzzModeBlob)
        ok = ReadTypeTree(stored, cursor, tree + treeSize, 14, swap);
    else if (mode == kFuzzModeLegacy)
        ok = ReadTypeTree(stored, cursor, tree + treeSize, version, swap);
    else
        ok = ReadVersionedTypeTreeFromVector(stored, cursor, tree + treeSize, swap);
    if (cursor < tree || cursor > tree + treeSize)
        __builtin_trap();

    if (ok)
    {
        std::string text;
        stored.Root().DebugPrint(text);
        FuzzObject current;
        TypeTree currentTree;
        ProxyTransfer proxy(currentTree, kNoTransferInstructionFlags, &current, sizeof(current));
        proxy.Transfer(current, "Base");
        IsStreamedBinaryCompatible(stored.Root(), currentTree.Root());

        MemoryCacheReader memory(object, objectSize);
        SafeBinaryRead read;
        CachedReader& reader =
            read.Init(stored.Root(), 0, static_cast<SInt64>(objectSize), swap ? kByteSwap : kNoTransferInstructionFlags, kMemTempAlloc);
        reader.InitRead(memory, 0, objectSize);
        FuzzObject target;
        read.Transfer(target, "Base");
        reader.End();
    }

    if (swap)
        StreamedRead<true>(object, objectSize);
    else
        StreamedRead<false>(object, objectSize);
    return 0;
}
