/*
 * Turns a position and a travel direction into a 64-bit key and stores or looks up the collision
 * plane last seen there. Replace and Find both go through ComputeKey, so an entry is found again
 * only with the same voxel size. Positions in one voxel with the same main direction share one
 * entry, and the latest Replace wins. One key value is reserved as the table's empty marker and is
 * refused by both methods.
 */
#include "Runtime/ParticleSystem/Modules/PlaneColliderCache.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Utilities/MurmurHash.h"

namespace
{
const uint64_t kVoxelHashSeed = 0xDEADBEEF186726FEull;

// floor(value) as int32; NaN and values outside the range give INT32_MIN.
int32_t VoxelCoordinate(float value)
{
    // Floor, not truncation, puts -0.5 in voxel -1, so the voxels around zero keep the same width.
    // The negated test also catches NaN, whose cast to an integer would be undefined.
    const double f = std::floor(static_cast<double>(value));
    if (!(f >= -2147483648.0 && f < 2147483648.0))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(f);
}
} // namespace

// The map's default start: 32 buckets.
PlaneColliderCache_dense_hashmap::PlaneColliderCache_dense_hashmap()
{
    // dense_hash_map requires its empty key to be set before the first insertion.
    m_Map.set_empty_key(EmptyKey());
}

uint64_t PlaneColliderCache_dense_hashmap::HashVoxel(int32_t x, int32_t y, int32_t z)
{
    // Little-endian int32s, as the machine stores them.
    int32_t coordinates[3] = {x, y, z};
    unsigned char bytes[12];
    std::memcpy(bytes, coordinates, sizeof(bytes));
    return MurmurHash64A(bytes, sizeof(bytes), kVoxelHashSeed);
}

uint64_t PlaneColliderCache_dense_hashmap::EmptyKey()
{
    const int32_t lowest = std::numeric_limits<int32_t>::min();
    return HashVoxel(lowest, lowest, lowest);
}

int PlaneColliderCache_dense_hashmap::DirectionIndex(const Vector3f& d)
{
    const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    // For (0, -2, 1) the y component is largest and negative, giving 3.
    if (ax >= ay && ax >= az)
        return d.x > 0.0f ? 0 : 1;
    if (ay >= az)
        return d.y > 0.0f ? 2 : 3;
    return d.z > 0.0f ? 4 : 5;
}

uint64_t PlaneColliderCache_dense_hashmap::ComputeKey(const Vector3f& position, const Vector3f& direction, float voxelSize)
{
    // With a voxelSize of 0.5, x = 3 falls in voxel 6 but y = 3 in voxel 1, as voxels are 2 high.
    const uint64_t h = HashVoxel(VoxelCoordinate(position.x / voxelSize), VoxelCoordinate(position.y / (4.0f * voxelSize)),
                                 VoxelCoordinate(position.z / voxelSize));
    // The index changes the low three bits at most. The hash functor reads the upper 32, so a
    // voxel's six directions share a hash value and are told apart by the full key.
    return h ^ static_cast<uint64_t>(DirectionIndex(direction));
}

void PlaneColliderCache_dense_hashmap::Replace(const Vector3f& position, const Vector3f& direction, const Plane& plane,
                                               int colliderInstanceID, int rigidBodyOrColliderInstanceID, float voxelSize)
{
    const uint64_t key = ComputeKey(position, direction, voxelSize);
    // The table's empty-slot marker can never hold an entry.
    if (key == EmptyKey())
        return;
    PlaneData& data = m_Map[key];
    data.plane = plane;
    data.colliderInstanceID = colliderInstanceID;
    data.rigidBodyOrColliderInstanceID = rigidBodyOrColliderInstanceID;
}

bool PlaneColliderCache_dense_hashmap::Find(const Vector3f& position, const Vector3f& direction, Plane& plane, int& colliderInstanceID,
                                            int& rigidBodyOrColliderInstanceID, float voxelSize) const
{
    const uint64_t key = ComputeKey(position, direction, voxelSize);
    // dense_hash_map must not be searched for its empty key, so this is answered as a miss
    // beforehand.
    if (key == EmptyKey())
        return false;
    const Map::const_iterator it = m_Map.find(key);
    if (it == m_Map.end())
        return false;
    plane = it->second.plane;
    colliderInstanceID = it->second.colliderInstanceID;
    rigidBodyOrColliderInstanceID = it->second.rigidBodyOrColliderInstanceID;
    return true;
}
