// What fuzz_terraindata and its seed writer share. The input is: the reader
// byte (FuzzRecordReader), three bytes left for later, eight floats (four
// query points u, v over the terrain), a delayed edit's rectangle (four
// 16-bit values: x, y, width, height), then the terrain data's record.
#pragma once

#include <cstddef>
#include <cstdint>

const size_t kFuzzTerrainHeaderSize = 4 + 8 * 4 + 4 * 2;
