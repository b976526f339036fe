// The triangulations of a 17 × 17 terrain patch. Vertex V(x, y) is 17 × x + y
// (x along the terrain's x axis, y along its z axis). The edge mask has bit 0
// for the left edge (x = 0), bit 1 the right (x = 16), bit 2 the top
// (y = 16) and bit 3 the bottom (y = 0); a set bit keeps the edge at full
// resolution, a clear one stitches it to a neighbour one level coarser, using
// only the edge's even vertices. Every mask's triangles cover the 16 × 16
// cells once, all wound clockwise with x to the right and y upwards.
#pragma once

#include <cstdint>

class TerrainIndexGenerator
{
public:
    enum
    {
        kPatchSide = 17,
        kMaskCount = 16,
        // The most indices a list can hold (the full-resolution mask's 512
        // triangles need 1536).
        kMaxIndexCount = 1734,
    };

    // The triangle list of the mask's low four bits, allocated under
    // kMemVertexData (16-byte aligned) and owned by the caller
    // (ORVIK_FREE(kMemVertexData, …)); count receives its index count.
    static uint32_t* GetIndexBuffer(int mask, unsigned int& count);
    // The cached strip of mask & 15 and its index count, built on first use
    // from the list and kept until shutdown.
    static const uint16_t* GetOptimizedIndexStrip(int mask, unsigned int& count);
};

// Make and free the strip cache; run at start-up and shutdown.
void InitializeCachedStrip();
void DestroyCachedStrip();
