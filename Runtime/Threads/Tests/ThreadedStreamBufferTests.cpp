/*
 * Checks ThreadedStreamBuffer as a ring between two threads, as a growable recording and as a
 * read-only view. Where two threads take part, the test thread writes and a std::thread reads.
 * Items reach the reader with WriteSubmitData, and their space returns to the writer with
 * ReadReleaseData. Both sides must ask for the same sizes and alignments in the same order,
 * because plain items carry no length or boundary in the buffer.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/Threads/ThreadedStreamBuffer.h"

namespace
{
// Gives the same bytes for the same seed. The top byte of the state is used because the low byte
// of such a generator repeats after at most 256 steps, which could hide a chunk that landed at the
// wrong offset.
std::vector<uint8_t> Pattern(size_t size, uint32_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        bytes[i] = static_cast<uint8_t>(seed >> 24);
    }
    return bytes;
}
} // namespace

TEST(ThreadedStreamBuffer, StreamsOneMebibyteThroughSixtyFourKibibytesBetweenThreads)
{
    const uint32_t kSize = 1 << 20;
    std::vector<uint8_t> source = Pattern(kSize, 7);
    std::vector<uint8_t> target(kSize, 0);
    // The data is 16 times the size of the ring, so the writer can finish only while the reader
    // keeps releasing space.
    ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeThreaded, 64 * 1024);

    std::thread consumer(
        [&]
        {
            buffer.ReadStreamingData(target.data(), kSize, 16, 16 * 1024);
            // A value sent after the stream shows that both sides ended it at the same position.
            EXPECT_EQ(buffer.ReadValueType<uint32_t>(), 0xC0FFEEu);
            buffer.ReadReleaseData();
        });
    buffer.WriteStreamingData(source.data(), kSize, 16, 16 * 1024);
    buffer.WriteValueType<uint32_t>(0xC0FFEE);
    buffer.WriteSubmitData();
    consumer.join();
    EXPECT_TRUE(source == target);
}

TEST(ThreadedStreamBuffer, ItemThatDoesNotFitBeforeTheEndStartsTheNextLap)
{
    // 4, 12 and 20 bytes in a 32-byte ring: the 20-byte item cannot follow
    // the first two, so it goes to offset 0 once they are released.
    const uint32_t kSizes[] = {4, 12, 20};
    const uint32_t kExpectedFirstLapOffsets[] = {0, 4, 0};
    const int kRounds = 200;
    ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeThreaded, 32);
    std::vector<uint32_t> offsets;

    std::thread consumer(
        [&]
        {
            for (int round = 0; round < kRounds; ++round)
            {
                for (uint32_t i = 0; i < 3; ++i)
                {
                    const uint8_t* item = static_cast<const uint8_t*>(buffer.GetReadDataPointer(kSizes[i], 4));
                    ASSERT_NE(item, nullptr);
                    // Only round 0 is recorded, because later rounds start elsewhere. Round 1 puts
                    // the 4-byte item at offset 20, and the 12-byte item, which would end at 24 +
                    // 12 = 36, at 0.
                    if (round == 0)
                        offsets.push_back(static_cast<uint32_t>(item - buffer.GetBuffer()));
                    for (uint32_t b = 0; b < kSizes[i]; ++b)
                        ASSERT_EQ(item[b], static_cast<uint8_t>(round * 3 + i + b)) << "round " << round << " item " << i;
                    buffer.ReadReleaseData();
                }
            }
        });
    for (int round = 0; round < kRounds; ++round)
    {
        for (uint32_t i = 0; i < 3; ++i)
        {
            uint8_t* item = static_cast<uint8_t*>(buffer.GetWriteDataPointer(kSizes[i], 4));
            for (uint32_t b = 0; b < kSizes[i]; ++b)
                item[b] = static_cast<uint8_t>(round * 3 + i + b);
            buffer.WriteSubmitData();
        }
    }
    consumer.join();
    // Stops the test here if an offset is missing, so the loop below cannot index past the vector.
    ASSERT_EQ(offsets.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(offsets[i], kExpectedFirstLapOffsets[i]) << "item " << i;
}

TEST(ThreadedStreamBuffer, PendingBytesAreThoseHandedOverAndNotGivenBack)
{
    ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeThreaded, 64);
    // All items together take 4 + 12 + 20 = 36 of 64 bytes, so no call has to wait and one thread
    // can play both sides. Asking for a pointer already advances the write position; the bytes
    // need not be filled.
    buffer.GetWriteDataPointer(4, 4);
    buffer.GetWriteDataPointer(12, 4);
    EXPECT_EQ(0u, buffer.GetPendingBytes()) << "written, not handed over";
    buffer.WriteSubmitData();
    EXPECT_EQ(16u, buffer.GetPendingBytes());
    buffer.GetWriteDataPointer(20, 4);
    buffer.WriteSubmitData();
    EXPECT_EQ(36u, buffer.GetPendingBytes());
    buffer.GetReadDataPointer(4, 4);
    buffer.GetReadDataPointer(12, 4);
    EXPECT_EQ(36u, buffer.GetPendingBytes()) << "read, not given back";
    buffer.ReadReleaseData();
    // The release gives back both items read so far: 36 - 16 = 20.
    EXPECT_EQ(20u, buffer.GetPendingBytes());
    buffer.GetReadDataPointer(20, 4);
    buffer.ReadReleaseData();
    EXPECT_EQ(0u, buffer.GetPendingBytes());
}

TEST(ThreadedStreamBuffer, ManySmallItemsArriveInOrder)
{
    const uint32_t kItems = 100000;
    ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeThreaded, 4096);
    std::thread consumer(
        [&]
        {
            for (uint32_t i = 0; i < kItems; ++i)
            {
                const uint64_t* item = static_cast<const uint64_t*>(buffer.GetReadDataPointer(64, 8));
                ASSERT_EQ(item[0], i);
                // Checking the first and last word of the 64 bytes shows an item that was only
                // partly written or was overwritten by a neighbour.
                ASSERT_EQ(item[7], ~static_cast<uint64_t>(i));
                // Releases cover 16 items and submits 8, so the two sides move in different
                // batches; the ring holds 4096 / 64 = 64 items.
                if (i % 16 == 15 || i == kItems - 1)
                    buffer.ReadReleaseData();
            }
        });
    for (uint32_t i = 0; i < kItems; ++i)
    {
        uint64_t* item = static_cast<uint64_t*>(buffer.GetWriteDataPointer(64, 8));
        item[0] = i;
        item[7] = ~static_cast<uint64_t>(i);
        // The last item is always submitted, or the consumer would wait forever for a partial
        // batch. With 100000 items the last one closes a batch of 8 anyway; the condition matters
        // when kItems changes.
        if (i % 8 == 7 || i == kItems - 1)
            buffer.WriteSubmitData();
    }
    consumer.join();
    EXPECT_FALSE(buffer.HasDataToRead());
}

namespace
{
// Progress of the producer between callbacks: position counts the bytes already sent, and step is
// the length to try next. The data is borrowed.
struct ChunkSource
{
    const std::vector<uint8_t>* data;
    size_t position;
    uint32_t step;
};

bool WriteChunk(void* userData, void* chunk, uint32_t chunkSize, uint32_t& written)
{
    ChunkSource* source = static_cast<ChunkSource*>(userData);
    // Chunks of varying lengths, never more than the slot.
    uint32_t length = std::min<uint32_t>({chunkSize, source->step, static_cast<uint32_t>(source->data->size() - source->position)});
    std::memcpy(chunk, source->data->data() + source->position, length);
    source->position += length;
    // Runs 1, 8, 57, 400, 1301 and so on. The + 1 keeps the step above 0, so each call moves
    // forward, and a step beyond the slot is cut by the minimum above.
    source->step = source->step * 7 % 1500 + 1;
    written = length;
    // False comes with the call that delivers the last bytes, so no empty chunk follows.
    return source->position < source->data->size();
}

// Has to copy: the chunk lies in the ring, and its space is released soon after the callback
// returns.
void ReadChunk(void* userData, const void* chunk, uint32_t length)
{
    std::vector<uint8_t>* target = static_cast<std::vector<uint8_t>*>(userData);
    target->insert(target->end(), static_cast<const uint8_t*>(chunk), static_cast<const uint8_t*>(chunk) + length);
}
} // namespace

TEST(ThreadedStreamBuffer, CallbackStreamingCarriesChunksOfTheProducersLength)
{
    std::vector<uint8_t> source = Pattern(50000, 3);
    std::vector<uint8_t> target;
    ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeThreaded, 4096);
    uint32_t total = 0;
    // Each slot takes the full chunk size in the ring however little was written, and the length
    // stored before it tells the reader how much counts. total is read only after the join.
    std::thread consumer([&] { total = buffer.ReadStreamingData(ReadChunk, &target, 4, 1024); });
    ChunkSource chunks = {&source, 0, 1};
    buffer.WriteStreamingData(WriteChunk, &chunks, 4, 1024);
    consumer.join();
    EXPECT_EQ(total, source.size());
    EXPECT_TRUE(source == target);
}

TEST(ThreadedStreamBuffer, AlignedItemAfterSmallItemStartsAtItsAlignment)
{
    ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeGrowable, 256);
    uint8_t* first = static_cast<uint8_t*>(buffer.GetWriteDataPointer(4, 4));
    uint8_t* second = static_cast<uint8_t*>(buffer.GetWriteDataPointer(16, 16));
    EXPECT_EQ(first - buffer.GetBuffer(), 0);
    // The first item ends at 4, so 12 bytes are skipped to reach a multiple of 16. The current
    // size counts them: 16 + 16 = 32.
    EXPECT_EQ(second - buffer.GetBuffer(), 16);
    EXPECT_EQ(buffer.GetCurrentSize(), 32u);
}

TEST(ThreadedStreamBuffer, GrowableBufferGrowsByStepOrByTheItem)
{
    ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeGrowable, 0);
    std::memset(buffer.GetWriteDataPointer(100, 4), 1, 100);
    // Growth is the larger of the grow step and the item. 100 bytes in an empty buffer add a whole
    // step of 8192, while the 20000-byte item exceeds the step and adds its own size.
    EXPECT_EQ(buffer.GetBufferSize(), 8192u);
    std::memset(buffer.GetWriteDataPointer(20000, 4), 2, 20000);
    EXPECT_EQ(buffer.GetBufferSize(), 8192u + 20000u);
    // The earlier bytes survive the growth, and the recording reads back.
    buffer.WriteSubmitData();
    // Growth may move the block, so the earlier write pointers cannot be used here; the items are
    // fetched again by reading.
    const uint8_t* first = static_cast<const uint8_t*>(buffer.GetReadDataPointer(100, 4));
    const uint8_t* second = static_cast<const uint8_t*>(buffer.GetReadDataPointer(20000, 4));
    EXPECT_EQ(first[99], 1);
    EXPECT_EQ(second[19999], 2);

    // Only the positions go back to 0. The block and its size stay, so the next write lands at the
    // start of the same memory.
    buffer.ResetGrowable();
    EXPECT_EQ(buffer.GetCurrentSize(), 0u);
    EXPECT_EQ(buffer.GetWriteDataPointer(4, 4), buffer.GetBuffer());
}

TEST(ThreadedStreamBuffer, ReadOnlyViewReadsItsDataAndStopsAtTheEnd)
{
    const uint32_t values[3] = {11, 22, 33};
    ThreadedStreamBuffer buffer;
    // The view keeps a pointer to values and copies nothing, so the array must outlive its use.
    buffer.CreateReadOnly(values, sizeof(values));
    EXPECT_TRUE(buffer.HasDataToRead());
    EXPECT_EQ(buffer.ReadValueType<uint32_t>(), 11u);
    EXPECT_EQ(buffer.ReadValueType<uint32_t>(), 22u);
    EXPECT_EQ(buffer.ReadValueType<uint32_t>(), 33u);
    EXPECT_FALSE(buffer.HasDataToRead());
    // Past the end: no wait and no read outside the view.
    EXPECT_EQ(buffer.GetReadDataPointer(4, 4), nullptr);
    // Does not free the array, which the view never owned. Read-only with a null buffer is also
    // the state of a default-constructed object.
    buffer.Destroy();
    EXPECT_EQ(buffer.GetMode(), ThreadedStreamBuffer::kModeReadOnly);
    EXPECT_EQ(buffer.GetBuffer(), nullptr);
}

namespace
{
// The callback gets nothing but a bool, so its counters live outside the test, which sets them to
// 0 before use.
std::atomic<int> s_ProducerWaits{0};
std::atomic<int> s_ProducerWakes{0};

void ProducerWaitCallback(bool waiting)
{
    (waiting ? s_ProducerWaits : s_ProducerWakes).fetch_add(1);
}
} // namespace

TEST(ThreadedStreamBuffer, FullBufferPutsTheProducerToSleepUntilTheConsumerReleases)
{
    s_ProducerWaits = 0;
    s_ProducerWakes = 0;
    ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeThreaded, 64);
    buffer.SetWaitCallbacks(nullptr, ProducerWaitCallback);
    std::atomic<bool> consumerStarted{false};
    std::thread consumer(
        [&]
        {
            // Late enough that the producer has stopped spinning and sleeps.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            consumerStarted = true;
            for (uint32_t i = 0; i < 32; ++i)
            {
                EXPECT_EQ(buffer.ReadValueType<uint32_t>(), i);
                buffer.ReadReleaseData();
            }
        });
    // 32 values of 4 bytes are twice what the 64-byte ring holds. After 16 values the producer has
    // no room until the consumer wakes and releases some.
    for (uint32_t i = 0; i < 32; ++i)
    {
        buffer.WriteValueType<uint32_t>(i);
        buffer.WriteSubmitData();
    }
    EXPECT_TRUE(consumerStarted.load()) << "the producer went on without room";
    consumer.join();
    EXPECT_GE(s_ProducerWaits.load(), 1);
    // The callback is called with true before a sleep and with false after it, so the counts match
    // once the producer is done.
    EXPECT_EQ(s_ProducerWaits.load(), s_ProducerWakes.load());
    EXPECT_GT(buffer.GetProducerBlockedSeconds(), 0.0);
}
