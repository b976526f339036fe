// The procedural cache's file layout. The folders, space and information
// files come from the download cache's caching manager, reached through
// ICachingManager (Runtime/Interfaces); without it nothing is cached.
#pragma once

#include <cstdint>

#include "External/Substance/SubstanceKit.h"
#include "Runtime/Graphics/Image/TextureFormat.h"

// A cache file: the kit's 16-byte texture description, the pixel byte count
// N (signed 32-bit) and N bytes of pixels of every mip level.
constexpr int64_t kProceduralCacheHeaderSize = 20;
constexpr int kProceduralCacheMaxEdge = 16384;

// The pixel bytes of the description's levels in the format (0 mips: the
// full chain), in 64 bits; -1 when the description cannot be a texture
// (an edge of 0 or above 16384, more mips than the full chain).
int64_t GetProceduralCachePixelBytes(const SubstanceTexture_& description, TextureFormat format);
