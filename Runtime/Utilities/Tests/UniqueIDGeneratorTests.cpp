/*
 * Checks a generator that hands out small identifiers made of a slot index and a version.
 * Destroying an identifier frees its slot, and a later create may reuse the index with a new
 * version, which is how stale identifiers are told apart. The tests follow the reuse order, the
 * version wrap, refused destroys, and the behaviour at the end of the index range. Refusals are
 * observed through captured log errors.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/UniqueIDGenerator.h"
#include "Testing/LogCapture.h"

namespace
{
UniqueSmallID ID(uint32_t index, uint32_t version)
{
    UniqueSmallID id;
    id.index = index;
    id.version = version;
    return id;
}
} // namespace

TEST(UniqueIDGenerator, FirstIDAndReuseBumpsVersion)
{
    UniqueIDGenerator gen(kMemDefault);
    const UniqueSmallID first = gen.CreateID();
    EXPECT_EQ(ID(1, 1), first);
    EXPECT_TRUE(gen.Exists(first));
    EXPECT_EQ(ID(2, 1), gen.CreateID());

    gen.DestroyID(first);
    EXPECT_FALSE(gen.Exists(first));
    const UniqueSmallID again = gen.CreateID();
    // The freed slot 1 comes back before a new slot 3 is opened, with its version raised from 1 to
    // 2.
    EXPECT_EQ(ID(1, 2), again);
    EXPECT_FALSE(gen.Exists(first)); // stale identifier of the same slot
    EXPECT_TRUE(gen.Exists(again));
    EXPECT_EQ(ID(3, 1), gen.CreateID());

    EXPECT_FALSE(gen.Exists(ID(0, 0)));  // the reserved slot
    EXPECT_FALSE(gen.Exists(ID(99, 1))); // beyond the table
}

TEST(UniqueIDGenerator, FreedSlotsAreReusedMostRecentFirst)
{
    UniqueIDGenerator gen(kMemDefault);
    std::vector<UniqueSmallID> ids;
    for (int i = 0; i < 5; ++i)
        ids.push_back(gen.CreateID());
    // Slot 2 is freed first and slot 4 second, so 4 is returned first, then 2, and only then the
    // new slot 6. Freeing by identifier and by bare index feed the same list.
    gen.DestroyID(ids[1]);
    gen.DestroyPureIndex(ids[3].index);
    EXPECT_EQ(4u, gen.CreatePureIndex());
    EXPECT_EQ(ID(2, 2), gen.CreateID());
    EXPECT_EQ(ID(6, 1), gen.CreateID());
}

TEST(UniqueIDGenerator, VersionsWrapAt256)
{
    UniqueIDGenerator gen(kMemDefault);
    UniqueSmallID id;
    // Only one identifier is alive at a time, so slot 1 is reused throughout and creation i has
    // version i modulo 256: 255, then 0, then 1 at 257.
    for (int i = 1; i <= 257; ++i)
    {
        id = gen.CreateID();
        ASSERT_EQ(1u, id.index);
        if (i == 255)
        {
            EXPECT_EQ(255u, id.version);
        }
        if (i == 256)
        {
            EXPECT_EQ(0u, id.version);
        }
        // The last identifier is kept, so that its existence can be checked after the loop.
        if (i < 257)
            gen.DestroyID(id);
    }
    EXPECT_EQ(1u, id.version);
    EXPECT_TRUE(gen.Exists(id));
}

TEST(UniqueIDGenerator, DoubleOrStaleDestroyIsRefusedWithoutCorruption)
{
    UniqueIDGenerator gen(kMemDefault);
    const UniqueSmallID a = gen.CreateID();
    const UniqueSmallID b = gen.CreateID();
    {
        LogCapture capture;
        gen.DestroyID(a);
        EXPECT_TRUE(capture.Errors().empty());
        gen.DestroyID(a); // twice
        gen.DestroyPureIndex(a.index);
        gen.DestroyPureIndex(0);    // the reserved slot
        gen.DestroyPureIndex(1000); // beyond the table
        // Each refused call logs exactly one error; the first, valid destroy logged none.
        EXPECT_EQ(4u, capture.Errors().size());
    }
    // Had slot 1 entered the free list twice, two owners would get index 1.
    const UniqueSmallID c = gen.CreateID();
    const UniqueSmallID d = gen.CreateID();
    // Version 2 and not 3 shows that the refused calls did not touch the slot's version either.
    EXPECT_EQ(ID(1, 2), c);
    EXPECT_EQ(ID(3, 1), d);
    {
        LogCapture capture;
        gen.DestroyID(a); // stale: slot 1 now belongs to c
        EXPECT_EQ(1u, capture.Errors().size());
    }
    EXPECT_TRUE(gen.Exists(b));
    EXPECT_TRUE(gen.Exists(c));
    EXPECT_TRUE(gen.Exists(d));
}

TEST(UniqueIDGenerator, DestroyAllIndicesFreesEverySlotHighestFirst)
{
    UniqueIDGenerator gen(kMemDefault);
    std::vector<UniqueSmallID> ids;
    for (int i = 0; i < 4; ++i)
        ids.push_back(gen.CreateID());
    // Slot 2 is already free when all are destroyed. It must not be freed again: it comes last in
    // the reuse order, after 4, 3 and 1, and its version has risen only once.
    gen.DestroyID(ids[1]);
    gen.DestroyAllIndices();
    for (const UniqueSmallID& id : ids)
        EXPECT_FALSE(gen.Exists(id));
    EXPECT_EQ(ID(4, 2), gen.CreateID());
    EXPECT_EQ(ID(3, 2), gen.CreateID());
    EXPECT_EQ(ID(1, 2), gen.CreateID());
    EXPECT_EQ(ID(2, 2), gen.CreateID());
    EXPECT_EQ(ID(5, 1), gen.CreateID());
}

TEST(UniqueIDGenerator, CleanupThenUseNeverHandsOutIndexZero)
{
    UniqueIDGenerator gen(kMemDefault);
    gen.CreateID();
    gen.Cleanup();
    // The version starts again at 1 too, so an identifier from before the cleanup equals the new
    // one.
    EXPECT_EQ(ID(1, 1), gen.CreateID());
}

TEST(UniqueIDGenerator, RefusesToGrowPastTheIndexRange)
{
    UniqueIDGenerator gen(kMemDefault);
    uint32_t last = 0;
    // Index 0 is reserved, so the loop takes every index from 1 up to one below the slot limit.
    for (uint32_t i = 1; i < UniqueIDGenerator::kMaxSlotCount; ++i)
        last = gen.CreatePureIndex();
    EXPECT_EQ(0xFFFFFEu, last);
    {
        LogCapture capture;
        // Failure is reported as index 0, which is never a live slot, so callers can test for it.
        EXPECT_EQ(ID(0, 0), gen.CreateID());
        EXPECT_EQ(0u, gen.CreatePureIndex());
        EXPECT_EQ(2u, capture.Errors().size());
    }
    // A freed slot is still handed out, and the end marker stayed intact.
    gen.DestroyPureIndex(0xFFFFFEu);
    EXPECT_EQ(ID(0xFFFFFE, 2), gen.CreateID());
    // Two freed slots at a full table check that the list still links correctly, most recent
    // first.
    gen.DestroyPureIndex(5);
    gen.DestroyPureIndex(0xFFFFFEu);
    EXPECT_EQ(0xFFFFFEu, gen.CreatePureIndex());
    EXPECT_EQ(5u, gen.CreatePureIndex());
}
