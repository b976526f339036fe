// What fuzz_particleslegacy and its seed writer share. The input is: a
// reader byte (FuzzRecordReader), then the sizes of the ellipsoid emitter,
// mesh emitter, animator and world collider records (uint32 each,
// little-endian), then those four records and the renderer record (the rest).
#pragma once

#include <cstddef>

const size_t kFuzzLegacyParticlesRecords = 4;
const size_t kFuzzLegacyParticlesHeaderSize = 1 + 4 * kFuzzLegacyParticlesRecords;
