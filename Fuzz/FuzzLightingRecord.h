// What fuzz_lightingdata and its seed writer share. The input is: a reader
// byte (FuzzRecordReader), a class byte (even: a light probes asset, odd:
// lightmap settings), two bytes seeding the random query points, then the
// object's record.
#pragma once

#include <cstddef>

const size_t kFuzzLightingHeaderSize = 4;
