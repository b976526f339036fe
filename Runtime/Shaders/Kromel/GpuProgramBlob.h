// Compiled sub-programs held as blobs: the program code with its keywords,
// vertex bindings, parameter blocks and resource bindings, little-endian.
#pragma once

#include <cstdint>

#include "Runtime/Shaders/Kromel/ParserShader.h"

namespace Kromel
{
// The first word of every blob (bytes FE 3A 01 0C).
const uint32_t kGpuProgramBlobMagic = 0x0C013AFEu;

// Reads the blob in [begin, end) into a new sub-program that the caller
// destroys (ORVIK_DELETE, kMemShader); null when the magic is wrong or a
// field runs past the end. Nothing is logged.
ParserSubProgram* LoadGpuProgramFromData(const uint8_t* begin, const uint8_t* end);
} // namespace Kromel
