// What fuzz_billboard and its seed writer share. The input is: a reader byte
// (FuzzRecordReader), the number of instances to submit, a byte of edits made
// to the asset before the second camera (bit 0: a new width, bit 1: an
// outline vertex more, bit 2: no images), a byte left for later, three floats
// (the instances' first three values), then the billboard asset's record. A
// material reference holding the token below names the target's material.
#pragma once

#include <cstddef>
#include <cstdint>

const int kFuzzBillboardMaterialToken = 0x4D41544C;
const size_t kFuzzBillboardHeaderSize = 4 + 12;
