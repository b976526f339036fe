// The stored form of a tome (the baked occlusion data of one level), version 1.
// All values are little-endian 32-bit words; a tome is one block: the header,
// then the four tables at the offsets the header gives.
//
//     header           12 words (TomeHeader)
//     objects          objectCount ObjectRecords: the static objects, in object order
//     clusters         clusterCount ClusterRecords: view cells with their object lists
//     cluster objects  clusterObjectCount words: object indices, the clusters' lists
//     gates            gateCount GateRecords: openable portals joining two clusters
//
// Boxes are (minimum, maximum) corners; a box whose minimum exceeds its maximum
// on some axis, or that holds a value that is not finite, makes the tome corrupt.
#pragma once

#include <cstdint>

namespace Umbra
{
namespace TomeFormat
{
// "ORVT" read as a little-endian word.
const uint32_t kMagic = 0x5456524Fu;
const uint32_t kVersion = 1;

// Limits of what a tome may hold. The occlusion buffer keeps one bit per
// cluster inside itself, so the cluster count is bounded.
const uint32_t kMaxClusters = 4096;
const uint32_t kMaxObjects = 1u << 24;
const uint32_t kMaxGates = 1u << 16;
const uint32_t kMaxClusterObjects = 1u << 26;

struct TomeHeader
{
    uint32_t magic;
    uint32_t version;
    // The whole tome, header included.
    uint32_t size;
    uint32_t objectCount;
    uint32_t clusterCount;
    uint32_t gateCount;
    uint32_t clusterObjectCount;
    uint32_t objectsOffset;
    uint32_t clustersOffset;
    uint32_t clusterObjectsOffset;
    uint32_t gatesOffset;
    uint32_t reserved;
};

struct ObjectRecord
{
    // Chosen by whoever baked the tome (the engine: a position in its list of renderers).
    int32_t userID;
    float min[3];
    float max[3];
};

struct ClusterRecord
{
    float min[3];
    float max[3];
    // The cluster's objects: clusterObjectCount words from firstObject on.
    uint32_t firstObject;
    uint32_t objectCount;
};

struct GateRecord
{
    int32_t userID;
    uint32_t clusterA;
    uint32_t clusterB;
    float min[3];
    float max[3];
};

static_assert(sizeof(TomeHeader) == 48, "the header is 12 words");
static_assert(sizeof(ObjectRecord) == 28 && sizeof(ClusterRecord) == 32 && sizeof(GateRecord) == 36, "records are packed words");
} // namespace TomeFormat
} // namespace Umbra
