// What fuzz_renderer and its seed writer share: the input is a reader byte,
// the mesh filter record's size (uint32, little-endian), the filter record
// and then the mesh renderer record. A mesh reference holding the token
// below names the target's fixture mesh.
#pragma once

#include <cstdint>

enum FuzzRendererReader : uint8_t
{
    kFuzzRendererNative = 0,   // StreamedBinaryRead<false>
    kFuzzRendererSwapped = 1,  // StreamedBinaryRead<true>
    kFuzzRendererTypeTree = 2, // SafeBinaryRead against the current records' trees
    kFuzzRendererReaderCount = 3
};

const int kFuzzRendererFixtureMeshToken = 0x4D455348;
