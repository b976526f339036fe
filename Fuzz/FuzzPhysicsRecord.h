// What fuzz_physics and its seed writer share. The input is: a reader byte
// (FuzzRecordReader), a collider byte (0 box, 1 sphere, 2 capsule, 3 terrain,
// by its value modulo 4), the first record's size (uint32, little-endian),
// the transform (position, rotation x y z w, scale: ten floats), then the
// first record (the body's; for a terrain collider, the terrain data's) and
// the collider record.
#pragma once

#include <cstddef>

const size_t kFuzzPhysicsHeaderSize = 1 + 1 + 4 + 40;

// The collider byte of a terrain collider over fuzzed terrain data.
const int kFuzzPhysicsTerrainCollider = 3;
