// What fuzz_mesh and its seed writer share: the first input byte chooses the
// reader of the mesh record that follows it.
#pragma once

#include <cstdint>

enum FuzzMeshReader : uint8_t
{
    kFuzzMeshNative = 0,   // StreamedBinaryRead<false>
    kFuzzMeshSwapped = 1,  // StreamedBinaryRead<true>
    kFuzzMeshTypeTree = 2, // SafeBinaryRead against the current record's tree
    kFuzzMeshTypeTreeSwapped = 3,
    kFuzzMeshReaderCount = 4
};
