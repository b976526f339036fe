// What the nav mesh, its queries and the crowd share: polygon and tile
// references with their salts, the status word and the bake parameters.
#pragma once

#include <cstdint>

// A ground polygon or an off-mesh connection; 0 is no reference.
//   bits 0-15  polygon index in its tile, or connection index in the pool
//   bits 16-19 kind: 0 ground polygon, 1 off-mesh connection
//   bits 20-47 tile index (0 for connections)
//   bits 48-63 salt of the tile record or of the connection record
typedef uint64_t PolyRef;
// salt << 48 | tile index << 20; the base of the tile's polygon references.
typedef uint64_t TileRef;

enum : uint64_t
{
    kPolyRefIndexMask = 0xFFFFull,
    kPolyRefKindMask = 0xF0000ull,
    kPolyRefConnectionKind = 0x10000ull,
    kPolyRefTileShift = 20,
    kPolyRefTileMask = 0xFFFFFFFull,
    kPolyRefSaltShift = 48,
    kPolyRefSaltMask = 0xFFFFull,
    // Tile records a reference can name.
    kMaxNavMeshTiles = 1ull << 28,
    // Polygons of one tile, connections of one mesh.
    kMaxPolyRefIndex = 1ull << 16,
};

inline PolyRef MakeTileRef(uint32_t salt, uint32_t tileIndex)
{
    return (static_cast<uint64_t>(salt & kPolyRefSaltMask) << kPolyRefSaltShift) |
           (static_cast<uint64_t>(tileIndex & kPolyRefTileMask) << kPolyRefTileShift);
}
inline PolyRef MakeConnectionRef(uint32_t salt, uint32_t index)
{
    return (static_cast<uint64_t>(salt & kPolyRefSaltMask) << kPolyRefSaltShift) | kPolyRefConnectionKind | (index & kPolyRefIndexMask);
}
inline bool IsConnectionRef(PolyRef ref)
{
    return (ref & kPolyRefKindMask) == kPolyRefConnectionKind;
}
inline uint32_t GetPolyRefIndex(PolyRef ref)
{
    return static_cast<uint32_t>(ref & kPolyRefIndexMask);
}
inline uint32_t GetPolyRefTile(PolyRef ref)
{
    return static_cast<uint32_t>((ref >> kPolyRefTileShift) & kPolyRefTileMask);
}
inline uint32_t GetPolyRefSalt(PolyRef ref)
{
    return static_cast<uint32_t>((ref >> kPolyRefSaltShift) & kPolyRefSaltMask);
}

// The status word of the navigation core: a failure, success or in-progress
// bit and detail bits (the low 24).
typedef uint32_t NavStatus;

enum : uint32_t
{
    kNavFailure = 0x80000000u,
    kNavSuccess = 0x40000000u,
    kNavInProgress = 0x20000000u,
    kNavDetailMask = 0x00FFFFFFu,
    kNavWrongMagic = 0x1u,
    kNavWrongVersion = 0x2u,
    kNavOutOfMemory = 0x4u,
    kNavInvalidParam = 0x8u,
    kNavBufferTooSmall = 0x10u,
    kNavOutOfNodes = 0x20u,
    kNavPartialResult = 0x40u,
};

inline bool NavStatusFailed(NavStatus status)
{
    return (status & kNavFailure) != 0;
}
inline bool NavStatusSucceeded(NavStatus status)
{
    return (status & kNavSuccess) != 0;
}
inline bool NavStatusInProgress(NavStatus status)
{
    return (status & kNavInProgress) != 0;
}
inline bool NavStatusHasDetail(NavStatus status, uint32_t detail)
{
    return (status & detail) != 0;
}

// The five bake parameters of every tile of a mesh, in their stored order.
struct dtNavMeshParams
{
    float tileSize;
    float walkableHeight;
    float walkableRadius;
    float walkableClimb;
    float cellSize;
};
