// What fuzz_lod and its seed writer share. The input is: a reader byte
// (FuzzRecordReader), the maximum LOD level byte, the LOD group record's size
// and the line record's size (uint32 each, little-endian), the camera
// (distance, field of view, orthographic size and LOD bias: four floats),
// then the LOD group record, the line renderer record and the trail renderer
// record. A renderer reference of the group holding one of the tokens below
// names the target's line or trail renderer.
#pragma once

#include <cstdint>

const int kFuzzLODLineToken = 0x4C494E45;
const int kFuzzLODTrailToken = 0x5452414C;
const size_t kFuzzLODHeaderSize = 1 + 1 + 4 + 4 + 16;
