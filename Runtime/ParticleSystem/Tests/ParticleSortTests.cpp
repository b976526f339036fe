// The particle sort: the three orders, every channel and the temporary data
// moved along, and keys beyond the 32-bit range or NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemSort.h"

namespace
{
// Particle i at depth z[i] (the view looks along -z), aged age[i].
void MakeSortParticles(ParticleSystemParticles& particles, const std::vector<float>& z, const std::vector<float>& age)
{
    particles.array_resize(z.size());
    for (size_t i = 0; i < z.size(); ++i)
    {
        // Each channel written from i carries the particle's name, so Order can tell whether one
        // of them was left behind by a swap. The seed is the one read as the identity.
        particles.position[i] = Vector3f(static_cast<float>(i), 0.0f, z[i]);
        particles.velocity[i] = Vector3f(0.0f, static_cast<float>(i), 0.0f);
        particles.startLifetime[i] = 10.0f;
        // Age is not stored. It is the start lifetime less the remaining one, so an age of 2
        // leaves 8 of 10.
        particles.lifetime[i] = 10.0f - age[i];
        particles.size[i] = static_cast<float>(i);
        particles.randomSeed[i] = static_cast<uint32_t>(i);
    }
}

std::vector<int> Order(const ParticleSystemParticles& particles)
{
    std::vector<int> order;
    for (size_t i = 0; i < particles.array_size(); ++i)
    {
        order.push_back(static_cast<int>(particles.randomSeed[i]));
        // Every channel moved with the particle.
        EXPECT_EQ(static_cast<float>(particles.randomSeed[i]), particles.position[i].x);
        EXPECT_EQ(static_cast<float>(particles.randomSeed[i]), particles.velocity[i].y);
        EXPECT_EQ(static_cast<float>(particles.randomSeed[i]), particles.size[i]);
    }
    return order;
}
} // namespace

TEST(ParticleSort, TheModesOrderByDepthBackToFrontAndByAge)
{
    struct Case
    {
        int mode;
        std::vector<int> order;
    };
    // Depths -10, -2, -5; ages 0.5, 2.0, 1.0.
    const Case cases[] = {{0, {0, 1, 2}}, {1, {0, 2, 1}}, {2, {0, 2, 1}}, {3, {1, 2, 0}}, {4, {0, 1, 2}}, {-1, {0, 1, 2}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        ParticleSystemParticles particles;
        MakeSortParticles(particles, {-10.0f, -2.0f, -5.0f}, {0.5f, 2.0f, 1.0f});
        Sort(Matrix4x4f::identity, particles, c.mode, nullptr, false);
        EXPECT_EQ(c.order, Order(particles));
    }
}

TEST(ParticleSort, ALargeSortMovesEveryChannelAndTheTemporaryData)
{
    // Beyond the stack's entries: the temporary allocator holds them.
    const size_t n = 5000;
    std::vector<float> z(n), age(n);
    for (size_t i = 0; i < n; ++i)
    {
        // 7919 shares no factor with 5000, so the depths are 0 to -4999 in scattered order with
        // each value once. Without ties there is one correct result.
        z[i] = -static_cast<float>((i * 7919) % n);
        age[i] = 0.0f;
    }
    ParticleSystemParticles particles;
    MakeSortParticles(particles, z, age);
    std::vector<float> sizes(n);
    std::vector<ColorRGBA32> colors(n);
    for (size_t i = 0; i < n; ++i)
    {
        sizes[i] = static_cast<float>(i);
        colors[i] = ColorRGBA32(static_cast<uint32_t>(i));
    }
    ParticleSystemParticlesTempData temp;
    // The temporary data only points at these vectors, so the sort rearranges them in place and
    // the checks below read them directly.
    temp.size = sizes.data();
    temp.color = colors.data();
    temp.particleCount = n;
    Sort(Matrix4x4f::identity, particles, 1, &temp, true);
    const std::vector<int> order = Order(particles);
    for (size_t i = 0; i < n; ++i)
    {
        if (i > 0)
        {
            // Back to front means z rises from -4999 to 0, as the view looks along -z.
            ASSERT_LE(particles.position[i - 1].z, particles.position[i].z) << i;
        }
        // Size and colour held i before the sort, so they must still match the particle that now
        // stands at this place.
        ASSERT_EQ(static_cast<float>(order[i]), sizes[i]);
        ASSERT_EQ(static_cast<uint32_t>(order[i]), colors[i].AsUInt32());
    }
}

TEST(ParticleSort, KeysBeyondTheIntegerRangeAreClampedAndNaNIsZero)
{
    ParticleSystemParticles particles;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    MakeSortParticles(particles, {1e6f, -1e6f, nan, -1.0f, 1.0f}, {0, 0, 0, 0, 0});
    std::vector<ParticleSort> entries(5);
    const float axis[3] = {0.0f, 0.0f, 1.0f};
    GenerateSortIndices(entries.data(), axis, particles, 1);
    // A key is the depth times 40,000, so depths beyond about ±53,687 no longer fit 32 bits.
    // Converting such a float to an integer is undefined in C++, hence the clamp before the
    // conversion.
    EXPECT_EQ(std::numeric_limits<int32_t>::max(), entries[0].key);
    EXPECT_EQ(std::numeric_limits<int32_t>::min(), entries[1].key);
    EXPECT_EQ(0, entries[2].key);
    EXPECT_EQ(-40000, entries[3].key);
    Sort(Matrix4x4f::identity, particles, 1, nullptr, false);
    // NaN has the key 0 and so lands between -1 and 1. A fixed integer key keeps the comparison
    // consistent, which a raw NaN would not.
    EXPECT_EQ((std::vector<int>{1, 3, 2, 4, 0}), Order(particles));
}
