// Seed writers' common steps: an object's (or a plain record's) stored form as
// the streamed writer makes it, in the machine's byte order or swapped, and a
// seed file written, whole or after the byte that picks the target's reader.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

template <bool kSwap> std::vector<uint8_t> WriteObjectRecord(Object& object)
{
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    MemoryCacheWriter memory(bytes);
    StreamedBinaryWrite<kSwap> write;
    write.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget());
    write.GetCachedWriter().InitWrite(memory);
    object.VirtualRedirectTransfer(write);
    write.GetCachedWriter().CompleteWriting();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// A plain record with a Transfer routine, transferred as "Base".
template <bool kSwap, class Record> std::vector<uint8_t> WriteTransferRecord(Record& record)
{
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    MemoryCacheWriter memory(bytes);
    StreamedBinaryWrite<kSwap> write;
    write.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget());
    write.GetCachedWriter().InitWrite(memory);
    write.Transfer(record, "Base");
    write.GetCachedWriter().CompleteWriting();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Writes one seed file; false when it could not be written whole.
inline bool WriteSeedFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bool(out);
}

// Writes one seed file of the reader-choosing byte and then the record.
inline bool WriteSeedFileWithReader(const std::string& path, uint8_t reader, const std::vector<uint8_t>& record)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(record.size() + 1);
    bytes.push_back(reader);
    bytes.insert(bytes.end(), record.begin(), record.end());
    return WriteSeedFile(path, bytes);
}
