// What fuzz_physics and its seed writer share. The input is: a reader byte
// (FuzzRecordReader), a collider byte (0 box, 1 sphere, 2 capsule, by its
// value modulo 3), the body record's size (uint32, little-endian), the
// transform (position, rotation x y z w, scale: ten floats), then the body
// record and the collider record.
#pragma once

#include <cstddef>

const size_t kFuzzPhysicsHeaderSize = 1 + 1 + 4 + 40;
