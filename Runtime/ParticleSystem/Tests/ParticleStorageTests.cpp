/*
 * Tests the particle buffer, which keeps each field in an array of its own, and its conversion to
 * and from whole records. Most tests fill a buffer with records that differ in every field,
 * perform one operation and read records back to compare them byte by byte, so a channel that was
 * forgotten or mixed up shows. Optional channels are the recurring theme: they must be switched on
 * before they hold data, and each operation has to respect their absence. The tests towards the
 * end cover views over foreign memory, merging, blending, the particle limit and the arrays used
 * for drawing.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemUtils.h"

namespace
{
// A record whose every field differs from every other particle's.
ParticleSystemParticle Record(int i)
{
    const float f = static_cast<float>(i);
    // Every field is assigned below, both accumulators included, since SameRecord compares raw
    // bytes and would trip over one left unset.
    ParticleSystemParticle r;
    r.position = Vector3f(f, f + 0.1f, f + 0.2f);
    r.velocity = Vector3f(10 + f, 0, 0);
    r.animatedVelocity = Vector3f(0, 20 + f, 0);
    r.axisOfRotation = Vector3f(0, 0, 30 + f);
    r.rotation = 40 + f;
    r.rotationalSpeed = 50 + f;
    r.size = 60 + f;
    // The bytes wrap at 256, so records 0 and 256 share a colour. The float fields and the seed
    // still tell them apart.
    r.color = ColorRGBA32(uint8_t(i), uint8_t(i + 1), uint8_t(i + 2), uint8_t(i + 3));
    r.randomSeed = 1000u + i;
    r.lifetime = 70 + f;
    r.startLifetime = 80 + f;
    r.emitAccumulator[0] = 0.5f + f;
    r.emitAccumulator[1] = 0.25f + f;
    return r;
}

// Every channel, holding Record(first) ... Record(first + count - 1).
void Fill(ParticleSystemParticles& particles, int count, int first = 0)
{
    // The channels are switched on before the copy, because a channel that is absent takes nothing
    // from the records.
    particles.SetUsesAxisOfRotation();
    particles.SetUsesRotationalSpeed();
    particles.SetUsesEmitAccumulator(2);
    particles.array_resize(count);
    std::vector<ParticleSystemParticle> records;
    for (int i = 0; i < count; ++i)
        records.push_back(Record(first + i));
    particles.CopyFromArrayAOS(records.data(), records.size());
}

ParticleSystemParticle Read(const ParticleSystemParticles& particles, size_t i)
{
    std::vector<ParticleSystemParticle> all(particles.array_size());
    // Fields whose channel is absent are not written by the copy. Zeroing first gives them a known
    // value instead of whatever the memory held.
    std::memset(static_cast<void*>(all.data()), 0, all.size() * sizeof(ParticleSystemParticle));
    particles.CopyToArrayAOS(all.data(), all.size());
    return all[i];
}

bool SameRecord(const ParticleSystemParticle& a, const ParticleSystemParticle& b)
{
    // Comparing bytes is valid because the fields add up to the record's 84 bytes and leave no
    // padding, whose content would be arbitrary. It is also stricter than comparing values, since
    // 0.0 and -0.0 differ.
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

std::vector<const void*> ChannelData(const ParticleSystemParticles& p)
{
    // The addresses of all thirteen arrays. Comparing two such lists shows whether an operation
    // moved the storage of any channel.
    return {p.position.data(),
            p.velocity.data(),
            p.animatedVelocity.data(),
            p.axisOfRotation.data(),
            p.rotation.data(),
            p.rotationalSpeed.data(),
            p.size.data(),
            p.color.data(),
            p.randomSeed.data(),
            p.lifetime.data(),
            p.startLifetime.data(),
            p.emitAccumulator[0].data(),
            p.emitAccumulator[1].data()};
}
} // namespace

TEST(ParticleStorage, TheRecordHasTheScriptsLayout)
{
    struct Field
    {
        size_t offset;
        size_t expected;
    };
    // Each offset is the one before plus the size of the field before: 12 bytes for a vector and 4
    // for a float, a colour or a seed. Code that reads records by offset depends on this, so a
    // field added or moved changes the contract.
    const Field fields[] = {
        {offsetof(ParticleSystemParticle, position), 0},
        {offsetof(ParticleSystemParticle, velocity), 12},
        {offsetof(ParticleSystemParticle, animatedVelocity), 24},
        {offsetof(ParticleSystemParticle, axisOfRotation), 36},
        {offsetof(ParticleSystemParticle, rotation), 48},
        {offsetof(ParticleSystemParticle, rotationalSpeed), 52},
        {offsetof(ParticleSystemParticle, size), 56},
        {offsetof(ParticleSystemParticle, color), 60},
        {offsetof(ParticleSystemParticle, randomSeed), 64},
        {offsetof(ParticleSystemParticle, lifetime), 68},
        {offsetof(ParticleSystemParticle, startLifetime), 72},
        {offsetof(ParticleSystemParticle, emitAccumulator), 76},
    };
    for (const Field& f : fields)
        EXPECT_EQ(f.expected, f.offset);
    // The last field starts at 76 and holds two floats, which makes 84.
    EXPECT_EQ(84u, ParticleSystemParticles::GetParticleSize());
}

TEST(ParticleStorage, GrowthIsExactAndShrinkingToZeroKeepsTheMemoryForRegrowth)
{
    ParticleSystemParticles particles;
    Fill(particles, 5);
    particles.array_resize(7);
    // The capacity is exactly the count asked for, with no spare room, so a growth from 5 to 7
    // reallocates and the next growth beyond 7 does so again.
    EXPECT_EQ(7u, particles.position.capacity());
    EXPECT_EQ(7u, particles.emitAccumulator[1].capacity());
    EXPECT_EQ(7u, particles.axisOfRotation.size());
    // Taken at the largest count, so that each later resize fits into this memory.
    const std::vector<const void*> before = ChannelData(particles);

    particles.array_resize(0);
    EXPECT_EQ(0u, particles.array_size());
    EXPECT_EQ(7u, particles.color.capacity());
    // Both counts lie within the kept capacity of 7, the second exactly at its edge, so neither
    // may allocate. A system that empties and refills thus keeps its memory.
    for (size_t n : {size_t(3), size_t(7)})
    {
        particles.array_resize(n);
        EXPECT_EQ(before, ChannelData(particles)) << "regrowing to " << n << " moved a channel";
    }
}

TEST(ParticleStorage, OptionalChannelsSwitchedOnOverLiveParticlesTakeTheirCreationValues)
{
    ParticleSystemParticles particles;
    particles.array_resize(3);
    for (size_t i = 0; i < 3; ++i)
        particles.size[i] = 5.0f + i;
    // The particles exist already, so the new arrays must be brought to their count and given
    // defined values at once. Otherwise index 2 would be out of range or hold garbage.
    particles.SetUsesRotationalSpeed();
    particles.SetUsesAxisOfRotation();
    ASSERT_EQ(3u, particles.rotationalSpeed.size());
    ASSERT_EQ(3u, particles.axisOfRotation.size());
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(0.0f, particles.rotationalSpeed[i]);
        EXPECT_EQ(Vector3f(0, 1, 0), particles.axisOfRotation[i]);
        // Sizes 5, 6 and 7 were written before the switch and must not be touched by the arrival
        // of other channels.
        EXPECT_EQ(5.0f + i, particles.size[i]);
    }
    // Asking again resets the axes, old ones included.
    particles.axisOfRotation[1] = Vector3f(1, 0, 0);
    // The call is not harmless when repeated: a caller that wants to keep the axes of live
    // particles must not ask a second time.
    particles.SetUsesAxisOfRotation();
    EXPECT_EQ(Vector3f(0, 1, 0), particles.axisOfRotation[1]);
}

TEST(ParticleStorage, LoweringTheAccumulatorCountKeepsTheSecondArrayButStopsTouchingIt)
{
    ParticleSystemParticles particles;
    Fill(particles, 2);
    particles.SetUsesEmitAccumulator(1);
    EXPECT_EQ(1, particles.numEmitAccumulators);
    // The lowered count leaves the array and its contents in place, so its size says nothing about
    // whether it is in use. Only numEmitAccumulators does.
    ASSERT_EQ(2u, particles.emitAccumulator[1].size());
    const float secondOfFirst = particles.emitAccumulator[1][0];

    // From here the two arrays differ in length, 4 against 2. Code that indexes the second by
    // particle without looking at the count would run past its end.
    particles.array_resize(4);
    EXPECT_EQ(4u, particles.emitAccumulator[0].size());
    EXPECT_EQ(2u, particles.emitAccumulator[1].size());
    particles.element_swap(0, 1);
    // The swap exchanged the first accumulators only: slot 1 now holds particle 0's value of 0.5,
    // while the second array still has 0.25 in slot 0.
    EXPECT_EQ(secondOfFirst, particles.emitAccumulator[1][0]);
    EXPECT_EQ(Record(0).emitAccumulator[0], particles.emitAccumulator[0][1]);

    // Raising it again creates the second array afresh, zeroed at the count.
    particles.SetUsesEmitAccumulator(2);
    // The old contents 0.25 and 1.25 are gone. Keeping them would pair values from before the swap
    // with the wrong particles.
    ASSERT_EQ(4u, particles.emitAccumulator[1].size());
    for (float v : particles.emitAccumulator[1])
        EXPECT_EQ(0.0f, v);
}

TEST(ParticleStorage, CollisionEventsAreClearedOnlyWhenCollectionIsSwitchedOff)
{
    ParticleSystemParticles particles;
    const ParticleCollisionEvent event(Vector3f(1, 2, 3), Vector3f(0, 1, 0), Vector3f::zero, 7, 8);
    particles.SetUsesCollisionEvents(true);
    particles.collisionEvents.AddEvent(event);
    // Asking for the state already set must not disturb the events gathered so far.
    particles.SetUsesCollisionEvents(true);
    EXPECT_EQ(1u, particles.collisionEvents.GetCollisionEventThreadArray().size());

    particles.SetUsesCollisionEvents(false);
    EXPECT_FALSE(particles.GetUsesCollisionEvents());
    // The capacity and not just the size is zero, so switching collection off also gives the
    // memory back.
    EXPECT_EQ(0u, particles.collisionEvents.GetCollisionEventThreadArray().capacity());
    // A second switch-off changes nothing, so it clears nothing either.
    particles.collisionEvents.AddEvent(event);
    particles.SetUsesCollisionEvents(false);
    EXPECT_EQ(1u, particles.collisionEvents.GetCollisionEventThreadArray().size());
    // Switching on does not clear either. The event added while collection was off is still there,
    // so only the change from on to off empties the list.
    particles.SetUsesCollisionEvents(true);
    EXPECT_EQ(1u, particles.collisionEvents.GetCollisionEventThreadArray().size());
}

TEST(ParticleStorage, AddParticleStartsWithoutAnimatedVelocityOrAccumulatorsAndCopiesOnlyPresentChannels)
{
    ParticleSystemParticles bare;
    const ParticleSystemParticle record = Record(4);
    // The buffer has none of the optional channels, so the record's axis and rotational speed have
    // nowhere to go and must not create those channels.
    bare.AddParticle(&record);
    ASSERT_EQ(1u, bare.array_size());
    EXPECT_TRUE(bare.rotationalSpeed.empty());
    EXPECT_TRUE(bare.axisOfRotation.empty());
    // The record carries (0, 24, 0), which is dropped on purpose: a new particle starts without
    // animated velocity, whatever the record says.
    EXPECT_EQ(Vector3f::zero, bare.animatedVelocity[0]);
    EXPECT_EQ(record.position, bare.position[0]);
    EXPECT_EQ(record.randomSeed, bare.randomSeed[0]);
    EXPECT_EQ(record.startLifetime, bare.startLifetime[0]);

    ParticleSystemParticles full;
    Fill(full, 2);
    full.AddParticle(&record);
    ASSERT_EQ(3u, full.array_size());
    const ParticleSystemParticle added = Read(full, 2);
    EXPECT_EQ(Vector3f::zero, added.animatedVelocity);
    // The accumulators 4.5 and 4.25 of the record are dropped too, so emission from the new
    // particle starts counting at zero.
    EXPECT_EQ(0.0f, added.emitAccumulator[0]);
    EXPECT_EQ(0.0f, added.emitAccumulator[1]);
    EXPECT_EQ(record.rotationalSpeed, added.rotationalSpeed);
    EXPECT_EQ(record.axisOfRotation, added.axisOfRotation);
    EXPECT_EQ(record.color, added.color);
    // Appending to a full buffer reallocates it, so the neighbour is read again to show that the
    // old contents came along.
    EXPECT_TRUE(SameRecord(Record(1), Read(full, 1)));
}

TEST(ParticleStorage, RecordsRoundTripAndKeepTheirSpeedWhereTheChannelIsAbsent)
{
    ParticleSystemParticles particles;
    Fill(particles, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(SameRecord(Record(i), Read(particles, i))) << i;

    ParticleSystemParticles noSpeed;
    noSpeed.SetUsesAxisOfRotation();
    noSpeed.SetUsesEmitAccumulator(2);
    noSpeed.array_resize(1);
    const ParticleSystemParticle in = Record(9);
    noSpeed.CopyFromArrayAOS(&in, 1);
    // The target starts as a different record, so a field the copy leaves alone can be told from
    // one it wrote.
    ParticleSystemParticle out = Record(2);
    noSpeed.CopyToArrayAOS(&out, 1);
    // The speed is still 52 from record 2 and not 59 from record 9, because the buffer has no
    // channel to take it from.
    EXPECT_EQ(Record(2).rotationalSpeed, out.rotationalSpeed);
    // With the one untouched field set by hand, the records must match byte for byte, which proves
    // that the speed was the only difference.
    out.rotationalSpeed = in.rotationalSpeed;
    EXPECT_TRUE(SameRecord(in, out));
}

TEST(ParticleStorage, RecordsOfAnyCountConvertExactlyAndAbsentChannelsLeaveTheRecordsFields)
{
    // Counts at and around the conversion's steps, and the smallest ones:
    // the last record and the ones at a step's edge are the easy ones to get
    // wrong.
    for (int count : {1, 2, 127, 128, 129, 300})
    {
        ParticleSystemParticles particles;
        Fill(particles, count);
        // Filled with a record that none of the expected ones equals, so a record the conversion
        // skips is caught.
        std::vector<ParticleSystemParticle> out(static_cast<size_t>(count), Record(5000));
        particles.CopyToArrayAOS(out.data(), out.size());
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(SameRecord(Record(i), out[static_cast<size_t>(i)])) << count << " records, record " << i;
    }

    // Without the axis, the speed and the accumulators those fields of the
    // records stay theirs, and every other field is still written.
    for (int count : {1, 130})
    {
        ParticleSystemParticles bare;
        bare.array_resize(static_cast<size_t>(count));
        std::vector<ParticleSystemParticle> in;
        for (int i = 0; i < count; ++i)
            in.push_back(Record(i));
        bare.CopyFromArrayAOS(in.data(), in.size());
        // Kept fields unlike any neighbouring value, so that a write that
        // strays into them shows.
        auto keptRecord = [](int i)
        {
            ParticleSystemParticle r = Record(7000 + i);
            r.axisOfRotation = Vector3f(-1.0f - i, -2.0f, -3.0f);
            return r;
        };
        std::vector<ParticleSystemParticle> out;
        for (int i = 0; i < count; ++i)
            out.push_back(keptRecord(i));
        bare.CopyToArrayAOS(out.data(), out.size());
        for (int i = 0; i < count; ++i)
        {
            // The expected record is put together from two sources: the particle's own values for
            // channels the buffer has, and the target's earlier values for the axis, the speed and
            // the two accumulators.
            ParticleSystemParticle expected = Record(i);
            const ParticleSystemParticle kept = keptRecord(i);
            expected.axisOfRotation = kept.axisOfRotation;
            expected.rotationalSpeed = kept.rotationalSpeed;
            expected.emitAccumulator[0] = kept.emitAccumulator[0];
            expected.emitAccumulator[1] = kept.emitAccumulator[1];
            ASSERT_TRUE(SameRecord(expected, out[static_cast<size_t>(i)])) << count << " records, record " << i;
        }
    }

    // A range fills only its own particles.
    ParticleSystemParticles particles;
    Fill(particles, 200);
    std::vector<ParticleSystemParticle> records;
    for (int i = 0; i < 200; ++i)
        records.push_back(Record(900 + i));
    // The two numbers are the first index and the one past the last, not a count. The records are
    // indexed by particle as well: particle 60 receives records[60], which is Record(960), and not
    // the first element of the array.
    particles.CopyFromArrayAOS(records.data(), 60, 190);
    // Particles 59 and 190 lie directly outside the range, so an end that is off by one on either
    // side shows here.
    for (int i : {0, 59, 190, 199})
        EXPECT_TRUE(SameRecord(Record(i), Read(particles, static_cast<size_t>(i)))) << i;
    // The first and last particle of the range and one in the middle.
    for (int i : {60, 128, 189})
        EXPECT_TRUE(SameRecord(Record(900 + i), Read(particles, static_cast<size_t>(i)))) << i;
}

TEST(ParticleStorage, KillingMovesTheLastParticleIntoTheSlot)
{
    ParticleSystemParticles particles;
    Fill(particles, 4);
    ParticleSystemReadOnlyState readOnly;
    ParticleSystemState state;
    // The count is kept outside the buffer during a series of kills. KillParticle lowers it but
    // leaves the arrays at their length, so the caller has to resize once at the end.
    size_t count = particles.array_size();
    KillParticle(readOnly, state, particles, 1, count);
    EXPECT_EQ(3u, count);
    // Particle 3 was the last of four and now fills slot 1. The order of the particles is not
    // kept, but no other particle has to move.
    EXPECT_TRUE(SameRecord(Record(3), Read(particles, 1)));
    // The last one is copied onto itself.
    KillParticle(readOnly, state, particles, count - 1, count);
    EXPECT_EQ(2u, count);
    // Cuts off slots 2 and 3, which still hold leftovers of the two kills.
    particles.array_resize(count);
    ASSERT_EQ(2u, particles.array_size());
    EXPECT_TRUE(SameRecord(Record(0), Read(particles, 0)));
    EXPECT_TRUE(SameRecord(Record(3), Read(particles, 1)));
}

TEST(ParticleStorage, AViewOverOneBlockUsesTheSliceOrderAndGrowsIntoOwnedMemoryWithItsContents)
{
    const size_t n = 3;
    ParticleSystemParticles particles;
    particles.SetUsesAxisOfRotation();
    particles.SetUsesRotationalSpeed();
    particles.SetUsesEmitAccumulator(2);
    particles.array_resize(1); // owned memory, given up for the view

    // The block written slice by slice: position, velocity, animatedVelocity,
    // rotation, rotationalSpeed, size, color, randomSeed, lifetime,
    // startLifetime, axisOfRotation, the two accumulators.
    std::vector<unsigned char> block(n * 84);
    unsigned char* at = block.data();
    auto put = [&at](const void* value, size_t bytes)
    {
        // Copying bytes instead of writing through a typed pointer makes the helper independent of
        // the alignment and type of the position reached.
        std::memcpy(at, value, bytes);
        at += bytes;
    };
    for (int channel = 0; channel < 3; ++channel)
        for (size_t i = 0; i < n; ++i)
        {
            // The first component names the slice and the second the particle, so a slice taken
            // from the wrong offset gives a value that can be recognised.
            const Vector3f v(float(channel), float(i), 0.0f);
            put(&v, sizeof(v));
        }
    // The bases lie 100 apart and only three particles are added to them, so no two float slices
    // share a value.
    const float rotationBase = 100, speedBase = 200, sizeBase = 300, lifeBase = 400, startBase = 500, accBase0 = 600, accBase1 = 700;
    auto floats = [&](float base)
    {
        for (size_t i = 0; i < n; ++i)
        {
            const float v = base + float(i);
            put(&v, 4);
        }
    };
    floats(rotationBase);
    floats(speedBase);
    floats(sizeBase);
    for (size_t i = 0; i < n; ++i)
    {
        const ColorRGBA32 c(uint8_t(i), 9, 9, 9);
        put(&c, 4);
    }
    for (size_t i = 0; i < n; ++i)
    {
        const uint32_t seed = 7000u + uint32_t(i);
        put(&seed, 4);
    }
    floats(lifeBase);
    floats(startBase);
    // The axis comes after the start lifetime here, although it is the fourth field of a record.
    // The order in the block is that of the slices, not that of the record.
    for (size_t i = 0; i < n; ++i)
    {
        const Vector3f axis(9.0f, float(i), 9.0f);
        put(&axis, sizeof(axis));
    }
    floats(accBase0);
    floats(accBase1);
    // Checks the test's own layout: if a slice were missing or too long, the checks that follow
    // would blame the buffer for it.
    ASSERT_EQ(block.data() + block.size(), at);

    particles.array_assign_external(block.data(), n);
    ASSERT_EQ(n, particles.array_size());
    // The view copies nothing: its first channel begins at the block's first byte, so the block
    // has to stay alive as long as the view is used.
    EXPECT_EQ(static_cast<const void*>(block.data()), static_cast<const void*>(particles.position.data()));
    EXPECT_FALSE(particles.startLifetime.owns_data());
    auto check = [&](const char* when)
    {
        for (size_t i = 0; i < n; ++i)
        {
            EXPECT_EQ(Vector3f(0, float(i), 0), particles.position[i]) << when;
            EXPECT_EQ(Vector3f(2, float(i), 0), particles.animatedVelocity[i]) << when;
            EXPECT_EQ(rotationBase + i, particles.rotation[i]) << when;
            EXPECT_EQ(speedBase + i, particles.rotationalSpeed[i]) << when;
            EXPECT_EQ(sizeBase + i, particles.size[i]) << when;
            EXPECT_EQ(ColorRGBA32(uint8_t(i), 9, 9, 9), particles.color[i]) << when;
            EXPECT_EQ(7000u + i, particles.randomSeed[i]) << when;
            EXPECT_EQ(lifeBase + i, particles.lifetime[i]) << when;
            EXPECT_EQ(startBase + i, particles.startLifetime[i]) << when;
            EXPECT_EQ(Vector3f(9, float(i), 9), particles.axisOfRotation[i]) << when;
            EXPECT_EQ(accBase0 + i, particles.emitAccumulator[0][i]) << when;
            EXPECT_EQ(accBase1 + i, particles.emitAccumulator[1][i]) << when;
        }
    };
    check("as a view");

    // The block has room for three particles only. Growing must therefore move every channel into
    // memory of its own and take the contents along.
    particles.array_resize(n + 2);
    for (const void* data : ChannelData(particles))
    {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        // The end is exclusive, since a separate allocation may begin right behind the block.
        EXPECT_FALSE(p >= block.data() && p < block.data() + block.size()) << "a grown channel still points into the block";
    }
    EXPECT_TRUE(particles.size.owns_data());
    // Overwrites the block, so that a channel still reading from it would return this pattern in
    // the check that follows.
    std::memset(block.data(), 0xAB, block.size());
    check("after growing");
}

TEST(ParticleStorage, SwapAssignAndCopyCoverEveryPresentChannel)
{
    ParticleSystemParticles particles;
    Fill(particles, 3);
    particles.element_swap(0, 2);
    EXPECT_TRUE(SameRecord(Record(2), Read(particles, 0)));
    EXPECT_TRUE(SameRecord(Record(0), Read(particles, 2)));
    // The first argument is the target. Slot 0 holds record 2 since the swap, so slot 1 becomes a
    // second copy of it.
    particles.element_assign(1, 0);
    EXPECT_TRUE(SameRecord(Record(2), Read(particles, 1)));

    ParticleSystemParticles copy;
    // The target has the same channels as the source, so the records can be compared as a whole
    // afterwards.
    copy.SetUsesAxisOfRotation();
    copy.SetUsesRotationalSpeed();
    copy.SetUsesEmitAccumulator(2);
    copy.array_assign(particles);
    ASSERT_EQ(3u, copy.array_size());
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(SameRecord(Read(particles, i), Read(copy, i))) << i;

    // A source without this buffer's optional channels leaves them at their
    // creation values, at the count.
    ParticleSystemParticles bare;
    bare.array_resize(2);
    // The buffer shrinks from 3 to 2, and the speeds, axes and accumulators of the earlier
    // assignment must go. Left in place they would belong to particles that no longer exist.
    copy.array_assign(bare);
    ASSERT_EQ(2u, copy.rotationalSpeed.size());
    EXPECT_EQ(0.0f, copy.rotationalSpeed[1]);
    EXPECT_EQ(Vector3f(0, 1, 0), copy.axisOfRotation[1]);
    EXPECT_EQ(0.0f, copy.emitAccumulator[1][0]);
}

TEST(ParticleStorage, MergingCopiesIntoTheRangeAndHonoursTheChannelFlags)
{
    ParticleSystemParticles source;
    Fill(source, 2, 10);
    ParticleSystemParticles target;
    Fill(target, 3);
    // Offset 1 puts records 10 and 11 into slots 1 and 2. The target already has its three
    // particles, as the merge writes over existing slots and does not append.
    target.array_merge_preallocated(source, 1, false, false);
    const ParticleSystemParticle merged = Read(target, 2);
    EXPECT_EQ(Record(11).position, merged.position);
    // The rotational speed follows the merge although both flags are off. Only the axis and the
    // accumulators depend on them, and here they stay those of record 2.
    EXPECT_EQ(Record(11).rotationalSpeed, merged.rotationalSpeed);
    EXPECT_EQ(Record(2).axisOfRotation, merged.axisOfRotation);
    EXPECT_EQ(Record(2).emitAccumulator[0], merged.emitAccumulator[0]);
    EXPECT_TRUE(SameRecord(Record(0), Read(target, 0)));

    target.array_merge_preallocated(source, 1, true, true);
    EXPECT_TRUE(SameRecord(Record(10), Read(target, 1)));
    EXPECT_TRUE(SameRecord(Record(11), Read(target, 2)));
    // An empty source changes nothing; a range past the end is cut to what fits.
    target.array_merge_preallocated(ParticleSystemParticles(), 0, true, true);
    EXPECT_TRUE(SameRecord(Record(0), Read(target, 0)));
    // From slot 2 only one particle fits. Record 10 is taken, record 11 is dropped, and the target
    // does not grow.
    target.array_merge_preallocated(source, 2, true, true);
    EXPECT_TRUE(SameRecord(Record(10), Read(target, 2)));
}

TEST(ParticleStorage, LerpBlendsTheMovingChannelsAndLeavesTheOthers)
{
    ParticleSystemParticles a, b, out;
    Fill(a, 2);
    Fill(b, 2);
    for (size_t i = 0; i < 2; ++i)
    {
        b.position[i] = a.position[i] + Vector3f(4, 0, 0);
        b.rotation[i] = a.rotation[i] + 8;
        b.rotationalSpeed[i] = a.rotationalSpeed[i] + 2;
        b.lifetime[i] = a.lifetime[i] - 1;
    }
    // The result needs its particles and channels beforehand, and its own values must survive
    // wherever the blend does not write.
    Fill(out, 2);
    out.size[0] = 123.0f;
    // A weight of 0.25 moves a quarter of the way from a to b: 4 units of position become 1, 8 of
    // rotation 2, 2 of speed 0.5 and -1 of lifetime -0.25.
    ParticleSystemParticles::array_lerp(out, a, b, 0.25f);
    EXPECT_EQ(1.0f, out.position[0].x);
    // The y values have fractions a float cannot hold exactly, so blending equal inputs may differ
    // in the last bit. The x values are whole numbers and compare exactly.
    EXPECT_NEAR(a.position[0].y, out.position[0].y, 1e-6f);
    EXPECT_EQ(a.rotation[1] + 2, out.rotation[1]);
    EXPECT_EQ(a.rotationalSpeed[1] + 0.5f, out.rotationalSpeed[1]);
    EXPECT_EQ(a.lifetime[0] - 0.25f, out.lifetime[0]);
    // Size is not a moving channel, so the marker written before the blend is still there.
    EXPECT_EQ(123.0f, out.size[0]);
}

TEST(ParticleStorage, TheEmissionLimitCapsNewParticlesAndReportsTheFirstNewIndex)
{
    struct Case
    {
        size_t count;
        size_t add;
        int maxNumParticles;
        size_t first;
        size_t after;
    };
    // Three particles and five more under a limit of 6 leave room for three: the first new index
    // is 3 and the count 6. Eight under a limit of 5 are cut down to 5, so the limit also removes
    // existing particles.
    const Case cases[] = {
        {0, 5, 1000, 0, 5}, {3, 5, 6, 3, 6}, {6, 1, 6, 6, 6}, {8, 2, 5, 5, 5}, {2, 3, 0, 0, 0}, {2, 3, -4, 0, 0},
    };
    for (const Case& c : cases)
    {
        ParticleSystemParticles particles;
        particles.array_resize(c.count);
        // When nothing was added, the index returned equals the new count, so a loop from it to
        // the end runs zero times and needs no special case.
        EXPECT_EQ(c.first, AddNewParticles(particles, c.add, c.maxNumParticles)) << c.count << " + " << c.add;
        EXPECT_EQ(c.after, particles.array_size()) << c.count << " + " << c.add;
    }
    EXPECT_EQ(4u, LimitParticleCount(4, 10));
    EXPECT_EQ(10u, LimitParticleCount(40, 10));
    // A negative limit counts as zero. Converted directly to the unsigned count it would become
    // huge and limit nothing.
    EXPECT_EQ(0u, LimitParticleCount(40, -1));
}

TEST(ParticleStorage, TheDrawDataSwapsTheSheetIndexOnlyWhenItHasOne)
{
    ColorRGBA32 colors[2] = {ColorRGBA32(1, 0, 0, 0), ColorRGBA32(2, 0, 0, 0)};
    float sizes[2] = {1, 2};
    float sheet[2] = {5, 6};
    ParticleSystemParticlesTempData data;
    // Null is the default and means that there is no sheet index, so the swap has to test it
    // before touching the array.
    EXPECT_EQ(nullptr, data.sheetIndex);
    data.color = colors;
    data.size = sizes;
    data.particleCount = 2;
    data.element_swap(0, 1);
    EXPECT_EQ(ColorRGBA32(2, 0, 0, 0), colors[0]);
    EXPECT_EQ(1.0f, sizes[1]);
    data.sheetIndex = sheet;
    // The second swap undoes the first for the sizes, which are 1 and 2 again, while the sheet
    // indices are exchanged for the first time and become 6 and 5.
    data.element_swap(0, 1);
    EXPECT_EQ(6.0f, sheet[0]);
    EXPECT_EQ(2.0f, sizes[1]);
}
