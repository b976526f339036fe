// Run-time DXT1/DXT5 compression of RGBA 32 pixels through stb_dxt's block
// compressor (normal quality).
#pragma once

#include <cstdint>

// Writes ceil(width/4) x ceil(height/4) blocks, block row by block row from
// row 0: 8 bytes each for DXT1 (alpha ignored), 16 for DXT5. Partial blocks at
// the right and top edges repeat the pixels they have. The installed stb_dxt
// no longer dithers, so dither compresses exactly as without it.
void FastCompressImage(int width, int height, const uint8_t* source, uint8_t* destination, bool dxt5, bool dither);
