/*
 * Checks the ring's refusals, its wrap-around and its order with several writers. A payload passes
 * through reserve, copy and commit on the writing side, and through one read call on the other.
 * Each slot holds a 4-byte length and the payload, rounded up to a multiple of 4, and the sizes
 * chosen here follow from that. The threaded test keeps to the ring's contract by reading from the
 * main thread alone.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/Threads/MultiWriterSingleReaderAtomicCircularBuffer.h"

namespace
{
void Write(MultiWriterSingleReaderAtomicCircularBuffer& ring, const void* data, uint32_t length)
{
    void* handle = ring.ReserveSpaceForData(length);
    // A fatal assertion in a helper leaves only the helper, so the commit is skipped but the
    // calling test goes on.
    ASSERT_NE(handle, nullptr);
    ring.CopyDataAndMakeAvailableForRead(handle, data, 0, length);
}
} // namespace

TEST(MultiWriterSingleReaderAtomicCircularBuffer, PayloadLargerThanTheDestinationIsRefusedAndSkipped)
{
    MultiWriterSingleReaderAtomicCircularBuffer ring(256);
    const char big[10] = "ninebytes";
    const char small[4] = "abc";
    Write(ring, big, sizeof(big));
    Write(ring, small, sizeof(small));

    uint8_t destination[16];
    std::memset(destination, 0xEE, sizeof(destination));
    EXPECT_EQ(ring.GetNextPayloadSize(), 10u);
    // The 10-byte payload exceeds 8, so it is dropped whole and the next size reported is that of
    // the small one.
    EXPECT_FALSE(ring.ReadNextPayload(destination, 8));
    EXPECT_EQ(destination[0], 0xEE) << "nothing written past the capacity";
    // Exactly the payload's length is enough, padding or not.
    EXPECT_EQ(ring.GetNextPayloadSize(), 4u);
    EXPECT_TRUE(ring.ReadNextPayload(destination, 4));
    EXPECT_STREQ(reinterpret_cast<char*>(destination), "abc");
    EXPECT_EQ(destination[4], 0xEE);
    EXPECT_EQ(ring.GetNextPayloadSize(), 0u);
    EXPECT_FALSE(ring.ReadNextPayload(destination, sizeof(destination)));
}

TEST(MultiWriterSingleReaderAtomicCircularBuffer, RefusesAReservationThatWouldReachTheReader)
{
    MultiWriterSingleReaderAtomicCircularBuffer ring(64);
    // 12-byte slots: five fit (60 bytes), a sixth would reach the reader.
    const uint8_t payload[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (int i = 0; i < 5; ++i)
        Write(ring, payload, 8);
    EXPECT_EQ(ring.ReserveSpaceForData(8), nullptr);
    // Larger than the whole ring, so no amount of reading could make room for it.
    EXPECT_EQ(ring.ReserveSpaceForData(1000), nullptr);

    uint8_t destination[8];
    ASSERT_TRUE(ring.ReadNextPayload(destination, 8));
    // The freed slot is reused across the ring's end.
    Write(ring, payload, 8);
    int count = 0;
    while (ring.ReadNextPayload(destination, 8))
    {
        EXPECT_EQ(std::memcmp(destination, payload, 8), 0);
        ++count;
    }
    // Four of the first five payloads remained, plus the one written after the read.
    EXPECT_EQ(count, 5);
}

TEST(MultiWriterSingleReaderAtomicCircularBuffer, ConcurrentWritersHandEachPayloadOverOnce)
{
    const uint32_t kWriters = 4;
    const uint32_t kPerWriter = 2000;
    MultiWriterSingleReaderAtomicCircularBuffer ring(1024);
    std::vector<std::thread> writers;
    for (uint32_t w = 0; w < kWriters; ++w)
    {
        writers.emplace_back(
            [&ring, w]
            {
                for (uint32_t i = 0; i < kPerWriter; ++i)
                {
                    uint32_t words[8];
                    // Lengths run from 8 to 32 bytes: i = 6 gives 8 + 6 * 4 = 32, exactly the size
                    // of words.
                    uint32_t length = 8 + (i % 7) * 4; // header words, then filler
                    for (uint32_t k = 0; k < 8; ++k)
                        words[k] = w * 1000003u + i + k;
                    words[0] = w;
                    words[1] = i;
                    void* handle;
                    // A full ring is normal here, as the writers produce far more than 1024 bytes;
                    // they retry until the reader frees space.
                    while ((handle = ring.ReserveSpaceForData(length)) == nullptr)
                        std::this_thread::yield();
                    // Filled in two pieces, as writers may.
                    ring.CopyDataToBuffer(handle, words, 0, 4);
                    ring.CopyDataAndMakeAvailableForRead(handle, reinterpret_cast<uint8_t*>(words) + 4, 4, length - 4);
                }
            });
    }
    std::vector<uint32_t> next(kWriters, 0);
    uint32_t received = 0;
    while (received < kWriters * kPerWriter)
    {
        uint32_t words[8];
        // The largest payload fits in words, so false can only mean that nothing is readable yet.
        if (!ring.ReadNextPayload(words, sizeof(words)))
        {
            std::this_thread::yield();
            continue;
        }
        uint32_t w = words[0];
        ASSERT_LT(w, kWriters);
        // Commits follow the order of reservation, so one writer's items arrive without gaps even
        // when mixed with those of others.
        ASSERT_EQ(words[1], next[w]) << "writer " << w;
        uint32_t length = 8 + (words[1] % 7) * 4;
        // The length is not returned by the read, so it is worked out from the item number by the
        // writer's own formula.
        for (uint32_t k = 2; k < length / 4; ++k)
            ASSERT_EQ(words[k], w * 1000003u + words[1] + k);
        ++next[w];
        ++received;
    }
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_EQ(ring.GetNextPayloadSize(), 0u);
}
