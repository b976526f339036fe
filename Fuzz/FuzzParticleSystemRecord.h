// What fuzz_particlesystem and its seed writer share. The input is: a reader
// byte (FuzzRecordReader), the particle system record's size and the
// renderer record's size (uint32 each, little-endian), then the system
// record, the renderer record and a mesh record (the rest).
#pragma once

#include <cstddef>

const size_t kFuzzParticleSystemHeaderSize = 1 + 4 + 4;
