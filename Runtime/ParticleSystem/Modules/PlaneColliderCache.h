// The planes world collision found, keyed by a coarse voxel of the ray's
// start and the main direction of travel: particles outside a step's ray
// window look their plane up here instead of casting. One module's cache,
// touched by its own system's job only.
#pragma once

#include <cstdint>
#include <utility>

#include <sparsehash/dense_hash_map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Vector3.h"

struct UInt64HashFunctor
{
    // The key's upper 32 bits: the voxel hash mixes well there.
    size_t operator()(uint64_t key) const { return static_cast<size_t>(key >> 32); }
};

class PlaneColliderCache_dense_hashmap
{
public:
    struct PlaneData
    {
        Plane plane;
        int32_t colliderInstanceID;
        int32_t rigidBodyOrColliderInstanceID;
    };

    PlaneColliderCache_dense_hashmap();

    // Stores the plane under the key of (position, direction), inserting or
    // overwriting; nothing under the key the table keeps for its empty slots.
    void Replace(const Vector3f& position, const Vector3f& direction, const Plane& plane, int colliderInstanceID,
                 int rigidBodyOrColliderInstanceID, float voxelSize);
    // The stored values of the key of (position, direction); false with the
    // outputs untouched when there are none.
    bool Find(const Vector3f& position, const Vector3f& direction, Plane& plane, int& colliderInstanceID,
              int& rigidBodyOrColliderInstanceID, float voxelSize) const;
    size_t Size() const { return m_Map.size(); }
    size_t BucketCount() const { return m_Map.bucket_count(); }

    // The key: the hash of the voxel (voxelSize wide in x and z, four times
    // that in y) XOR the direction's index.
    static uint64_t ComputeKey(const Vector3f& position, const Vector3f& direction, float voxelSize);
    // 0/1 for ±x, 2/3 for ±y, 4/5 for ±z by the largest component (ties to x,
    // then y; zero counts as negative).
    static int DirectionIndex(const Vector3f& direction);
    // The hash of a voxel's three coordinates.
    static uint64_t HashVoxel(int32_t x, int32_t y, int32_t z);
    // The key of the voxel (INT32_MIN, INT32_MIN, INT32_MIN) without a direction.
    static uint64_t EmptyKey();

private:
    typedef google::dense_hash_map<uint64_t, PlaneData, UInt64HashFunctor, std::equal_to<uint64_t>,
                                   stl_allocator<std::pair<const uint64_t, PlaneData>, kMemSTLId, 16>>
        Map;
    Map m_Map;
};
