// What fuzz_physics2d and its seed writer share. The input is: a reader byte
// (FuzzRecordReader), the settings record's size (uint32, little-endian), the
// transform (position x y z, rotation x y z w: seven floats), then the 2D
// settings record and the 2D body record.
#pragma once

#include <cstddef>

const size_t kFuzzPhysics2DHeaderSize = 1 + 4 + 28;
