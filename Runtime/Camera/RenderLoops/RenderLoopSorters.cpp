/*
 * Packs the sort key of the replacement and depth loops, so that one unsigned comparison ranks by
 * sub-shader, static batch, depth bits, then material.
 */
#include "Runtime/Camera/RenderLoops/RenderLoopSorters.h"

#include <cstring>

UInt32 MakeReplacementSortKey(int subShaderIndex, int staticBatchIndex, float depth, int materialInstanceID)
{
    UInt32 depthBits;
    std::memcpy(&depthBits, &depth, sizeof(depthBits));
    return ((static_cast<UInt32>(subShaderIndex) & 0x1F) << 27) | ((static_cast<UInt32>(staticBatchIndex) & 0xFF) << 19) |
           (((depthBits >> 13) & 0x3FF) << 9) | (((static_cast<UInt32>(materialInstanceID) >> 1) & 0x1F) << 4);
}
