// What fuzz_particlecurves and its seed writer share. The input is: a reader
// byte (FuzzRecordReader), the min-max curve record's size and the min-max
// gradient record's size (uint32 each, little-endian), then the curve record,
// the gradient record and the particle system settings record (the rest).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

const size_t kFuzzParticleCurvesHeaderSize = 1 + 4 + 4;

// A value's stored form as the streamed writer makes it, in the machine's
// byte order or swapped.
template <bool kSwap, class T> std::vector<uint8_t> WriteParticleRecord(T& value)
{
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    MemoryCacheWriter memory(bytes);
    StreamedBinaryWrite<kSwap> write;
    write.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget());
    write.GetCachedWriter().InitWrite(memory);
    write.Transfer(value, "Base");
    write.GetCachedWriter().CompleteWriting();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}
