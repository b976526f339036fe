// What fuzz_wind and its seed writer share. The input is: the asset's reader
// byte (FuzzRecordReader), the number of zones (low two bits, at most three)
// with the block flags (bit 2: the blocks are prepared first, bit 3: global
// only), the number of steps (at most seven), a byte left for later; sixteen
// floats (two boxes as centre and extent, four times); then the asset's
// record and each zone's (a reader byte, a 32-bit length and the bytes; the
// asset's record has no reader byte of its own). A length running past the
// data takes what is left.
#pragma once

#include <cstddef>
#include <cstdint>

const size_t kFuzzWindHeaderSize = 4 + 16 * 4;
const int kFuzzWindMaxZones = 3;
const int kFuzzWindMaxSteps = 7;
