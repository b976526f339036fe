// Reading one fuzzed stored record with the reader its input picks: streamed
// in the file's byte order or swapped, or by name against the record's type
// tree in either byte order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TypeTree.h"

enum FuzzRecordReader : uint8_t
{
    kFuzzReadStreamed = 0,
    kFuzzReadStreamedSwapped = 1,
    kFuzzReadByName = 2,
    kFuzzReadByNameSwapped = 3
};

// Calls transfer(read) with the chosen reader over the bytes, then ends it;
// `tree` is read only by name.
template <class TransferRecord>
void ReadFuzzedRecord(FuzzRecordReader reader, const TypeTree& tree, const uint8_t* data, size_t size, TransferRecord&& transfer)
{
    MemoryCacheReader memory(data, size);
    auto run = [&](auto& read, CachedReader& cached)
    {
        cached.InitRead(memory, 0, size);
        transfer(read);
        cached.End();
    };
    if (reader == kFuzzReadStreamed)
    {
        StreamedBinaryRead<false> read;
        run(read, read.Init(kNoTransferInstructionFlags));
    }
    else if (reader == kFuzzReadStreamedSwapped)
    {
        StreamedBinaryRead<true> read;
        run(read, read.Init(kNoTransferInstructionFlags));
    }
    else
    {
        SafeBinaryRead read;
        run(read, read.Init(tree.Root(), 0, static_cast<SInt64>(size),
                            reader == kFuzzReadByNameSwapped ? kByteSwap : kNoTransferInstructionFlags, kMemTempAlloc));
    }
}
