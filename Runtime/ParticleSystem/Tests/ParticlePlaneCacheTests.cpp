// The plane cache of world collision: its keys by voxel and direction, and
// the key its table keeps for empty slots, which holds nothing.
#include <gtest/gtest.h>

#include <limits>

#include "Runtime/ParticleSystem/Modules/PlaneColliderCache.h"

TEST(PlaneColliderCache, VoxelsAreTwoUnitsTallAtHalfAUnitAndDirectionsPickTheirAxis)
{
    typedef PlaneColliderCache_dense_hashmap Cache;
    const Vector3f x(1, 0, 0);
    EXPECT_EQ(Cache::ComputeKey(Vector3f(0.1f, 0.1f, 0.1f), x, 0.5f), Cache::ComputeKey(Vector3f(0.1f, 1.9f, 0.1f), x, 0.5f));
    EXPECT_NE(Cache::ComputeKey(Vector3f(0.1f, 0.1f, 0.1f), x, 0.5f), Cache::ComputeKey(Vector3f(0.6f, 0.1f, 0.1f), x, 0.5f));
    EXPECT_NE(Cache::ComputeKey(Vector3f(0.1f, 0.1f, 0.1f), x, 0.5f), Cache::ComputeKey(Vector3f(0.1f, 2.1f, 0.1f), x, 0.5f));
    EXPECT_NE(Cache::ComputeKey(Vector3f(0.1f, 0.1f, -0.1f), x, 0.5f), Cache::ComputeKey(Vector3f(0.1f, 0.1f, 0.1f), x, 0.5f));
    EXPECT_EQ(Cache::ComputeKey(Vector3f(0.1f, 0.1f, 0.1f), Vector3f(1, 1, 0), 0.5f),
              Cache::ComputeKey(Vector3f(0.1f, 0.1f, 0.1f), x, 0.5f));
    struct Case
    {
        Vector3f direction;
        int index;
    } cases[] = {
        {Vector3f(1, 1, 0), 0},  {Vector3f(1, 0, 0), 0},     {Vector3f(0, 0, 0), 1}, {Vector3f(-2, 1, 1), 1},
        {Vector3f(0, 3, -3), 2}, {Vector3f(0, -1, 0.5f), 3}, {Vector3f(0, 1, 2), 4}, {Vector3f(0.1f, 0, -1), 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.index, Cache::DirectionIndex(c.direction)) << c.direction.x << " " << c.direction.y << " " << c.direction.z;
    // The key is the voxel's hash with the index mixed into its low bits.
    EXPECT_EQ(Cache::HashVoxel(0, 0, 0) ^ 5u, Cache::ComputeKey(Vector3f(0.1f, 0.1f, 0.1f), Vector3f(0, 0, -1), 0.5f));
    EXPECT_EQ(Cache::HashVoxel(-1, 0, 2) ^ 2u, Cache::ComputeKey(Vector3f(-0.1f, 1.0f, 1.2f), Vector3f(0, 1, 0), 0.5f));
}

TEST(PlaneColliderCache, EntriesAreReplacedAndFoundByTheirKey)
{
    PlaneColliderCache_dense_hashmap cache;
    EXPECT_EQ(32u, cache.BucketCount());
    Plane plane;
    int collider = 0, body = 0;
    EXPECT_FALSE(cache.Find(Vector3f(0, 0, 0), Vector3f(1, 0, 0), plane, collider, body, 0.5f));
    EXPECT_EQ(0, collider) << "outputs untouched";
    cache.Replace(Vector3f(0.1f, 0.1f, 0.1f), Vector3f(1, 0, 0), Plane(Vector3f(0, 1, 0), -2.0f), 11, 12, 0.5f);
    cache.Replace(Vector3f(0.2f, 1.5f, 0.3f), Vector3f(2, 1, 0), Plane(Vector3f(1, 0, 0), 3.0f), 21, 22, 0.5f); // same key
    EXPECT_EQ(1u, cache.Size());
    ASSERT_TRUE(cache.Find(Vector3f(0.4f, 0.0f, 0.4f), Vector3f(5, 0, 0), plane, collider, body, 0.5f));
    EXPECT_EQ(Vector3f(1, 0, 0), plane.normal);
    EXPECT_EQ(3.0f, plane.distance);
    EXPECT_EQ(21, collider);
    EXPECT_EQ(22, body);
    EXPECT_FALSE(cache.Find(Vector3f(0.4f, 0.0f, 0.4f), Vector3f(-5, 0, 0), plane, collider, body, 0.5f));
    // Many keys: the table grows and keeps them all.
    for (int i = 0; i < 500; ++i)
        cache.Replace(Vector3f(float(i), 0, 0), Vector3f(0, 0, 1), Plane(Vector3f(0, 0, 1), float(i)), i, i, 0.5f);
    for (int i = 0; i < 500; ++i)
    {
        ASSERT_TRUE(cache.Find(Vector3f(float(i) + 0.1f, 0, 0), Vector3f(0, 0, 1), plane, collider, body, 0.5f)) << i;
        EXPECT_EQ(float(i), plane.distance);
    }
}

TEST(PlaneColliderCache, TheEmptySlotKeyIsNeverStoredNorFound)
{
    PlaneColliderCache_dense_hashmap cache;
    Plane plane(Vector3f(0, 1, 0), 0.0f);
    int collider = 7, body = 8;
    // A voxel size of 0 sends every start to the voxel of the lowest
    // coordinates, as do starts beyond the int32 range; +x has index 0.
    const Vector3f starts[] = {Vector3f(0.3f, 0.2f, 0.1f), Vector3f(-4.0f, 0.0f, 9.0f)};
    for (const Vector3f& start : starts)
    {
        cache.Replace(start, Vector3f(1, 0, 0), plane, collider, body, 0.0f);
        EXPECT_FALSE(cache.Find(start, Vector3f(1, 0, 0), plane, collider, body, 0.0f));
    }
    const Vector3f far(1e10f, 1e10f, 1e10f);
    cache.Replace(far, Vector3f(1, 0, 0), plane, collider, body, 0.5f);
    EXPECT_FALSE(cache.Find(far, Vector3f(1, 0, 0), plane, collider, body, 0.5f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    cache.Replace(Vector3f(nan, nan, nan), Vector3f(1, 0, 0), plane, collider, body, 0.5f);
    EXPECT_EQ(0u, cache.Size());
    // The same voxel with another direction, and every ordinary key, work.
    cache.Replace(far, Vector3f(0, 1, 0), plane, 31, 32, 0.5f);
    cache.Replace(Vector3f(1, 1, 1), Vector3f(1, 0, 0), plane, 41, 42, 0.5f);
    EXPECT_EQ(2u, cache.Size());
    ASSERT_TRUE(cache.Find(far, Vector3f(0, 1, 0), plane, collider, body, 0.5f));
    EXPECT_EQ(31, collider);
    ASSERT_TRUE(cache.Find(Vector3f(1, 1, 1), Vector3f(1, 0, 0), plane, collider, body, 0.5f));
    EXPECT_EQ(41, collider);
}
