#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include "Runtime/Utilities/GrowingRingbuffer.h"
#include "Runtime/Utilities/RingbufferTemplates.h"

namespace
{
bool Write(GrowingRingbuffer& ring, int value)
{
    return RingbufferTemplates::WriteToRingBuffer<int, GrowingRingbuffer>(ring, value);
}

bool Read(GrowingRingbuffer& ring, int& value)
{
    return RingbufferTemplates::ReadFromRingBuffer<int, GrowingRingbuffer>(ring, value);
}
} // namespace

TEST(GrowingRingbuffer, WritesGrowBlocksUpToTheMaximumThenRefuseAndReadBackInOrder)
{
    GrowingRingbuffer ring(kMemSerialization, 16, 64);
    EXPECT_EQ(ring.GetCapacity(), 16u);

    // Each full block chains one that doubles the capacity: 16, 32, 64; the
    // block that fills the ring to its maximum adds nothing.
    std::vector<uint32_t> capacities;
    int written = 0;
    while (Write(ring, written))
    {
        ++written;
        capacities.push_back(ring.GetCapacity());
    }
    EXPECT_EQ(written, 16);
    std::vector<uint32_t> expected;
    for (int i = 1; i <= 16; ++i)
        expected.push_back(i < 4 ? 16 : i < 8 ? 32 : 64);
    EXPECT_EQ(capacities, expected);
    EXPECT_EQ(ring.GetSize(), 64u);
    EXPECT_FALSE(Write(ring, 99));

    // Reading drains the blocks oldest first and frees each once left behind.
    for (int i = 0; i < 16; ++i)
    {
        int value = -1;
        ASSERT_TRUE(Read(ring, value));
        EXPECT_EQ(value, i);
    }
    int value;
    EXPECT_FALSE(Read(ring, value));
    EXPECT_TRUE(ring.IsEmpty());
    EXPECT_EQ(ring.GetCapacity(), 32u); // only the write block is left

    // The last block is a ring of its own: writes that do not fill it wrap
    // around its end without adding a block.
    for (int i = 100; i < 106; ++i)
        ASSERT_TRUE(Write(ring, i));
    for (int i = 100; i < 105; ++i)
    {
        ASSERT_TRUE(Read(ring, value));
        EXPECT_EQ(value, i);
    }
    for (int i = 106; i < 111; ++i)
        ASSERT_TRUE(Write(ring, i));
    for (int i = 105; i < 111; ++i)
    {
        ASSERT_TRUE(Read(ring, value));
        EXPECT_EQ(value, i);
    }
    EXPECT_EQ(ring.GetCapacity(), 32u);
}

TEST(GrowingRingbuffer, TheMaximumCountsUnreadBytesNotCapacity)
{
    GrowingRingbuffer ring(kMemSerialization, 16, 24);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(Write(ring, i));
    EXPECT_EQ(ring.GetCapacity(), 32u); // the first block filled up: one of 16 more
    ASSERT_TRUE(Write(ring, 4));
    ASSERT_TRUE(Write(ring, 5));
    EXPECT_FALSE(Write(ring, 6)); // 24 bytes held
    int value;
    ASSERT_TRUE(Read(ring, value));
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(Write(ring, 6));
}

TEST(GrowingRingbuffer, OneWriterAndOneReaderOnTwoThreadsKeepOrder)
{
    const int kCount = 200000;
    GrowingRingbuffer ring(kMemSerialization, 64, 4096);
    std::thread writer(
        [&ring]
        {
            for (int i = 0; i < kCount; ++i)
                while (!Write(ring, i))
                    std::this_thread::yield();
        });
    int mismatches = 0;
    // The reader may see bytes before the writer's count of them, never after:
    // a count behind the data would drop below zero when the reader takes
    // them (callers size tables by it).
    uint32_t largestSize = 0;
    for (int expected = 0; expected < kCount; ++expected)
    {
        int value;
        while (!Read(ring, value))
            std::this_thread::yield();
        mismatches += value != expected;
        largestSize = std::max(largestSize, ring.GetSize());
    }
    writer.join();
    EXPECT_EQ(mismatches, 0);
    EXPECT_LE(largestSize, ring.GetMaxSize());
    EXPECT_TRUE(ring.IsEmpty());
    uint32_t capacity = ring.GetCapacity(); // drained blocks were freed: one is left
    EXPECT_EQ(capacity & (capacity - 1), 0u);
}
