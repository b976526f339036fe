// fuzz_computeshader's input: a reader byte, an option byte that spreads the
// value sizes, then one stored compute shader record.
#pragma once

#include <cstdint>

enum
{
    // The device reports this renderer: seeds carry a variant for it.
    kFuzzComputeRenderer = 4,
    kFuzzComputeReaderCount = 4,
};
