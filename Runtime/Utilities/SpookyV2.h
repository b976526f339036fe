// SpookyHash V2, 128-bit form: a fast non-cryptographic hash of a byte block
// with two 64-bit seeds, used for content hashes (Hash128). Inputs of any
// alignment; the result is defined for little-endian byte order.
#pragma once

#include <cstddef>
#include <cstdint>

namespace SpookyHash
{
// Hashes `length` bytes at `message`; *hash1 and *hash2 are the seeds on entry
// and the two halves of the result on return.
void Hash128(const void* message, size_t length, uint64_t* hash1, uint64_t* hash2);
} // namespace SpookyHash
