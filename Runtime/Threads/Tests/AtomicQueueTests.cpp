/*
 * Checks the queue's node recycling, its order under one and many threads, and the tagged pointer
 * of AtomicList. The queue keeps one dummy node: Dequeue hands out the old dummy filled with the
 * next payload, and the node that brought the payload becomes the new dummy. The node a caller
 * gets back is therefore not the one enqueued with that payload, so the tests identify items by
 * payload. Callers free what they dequeue, and DestroyAtomicQueue frees the dummy that remains.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/AtomicQueue.h"

namespace
{
// The three words hold consecutive values, so a test can tell whether the whole payload moved.
// Nodes come from kMemThread because the queue may end up freeing one as its dummy.
AtomicNode* NewNode(uintptr_t payload)
{
    AtomicNode* node = static_cast<AtomicNode*>(ORVIK_MALLOC_ALIGNED(kMemThread, sizeof(AtomicNode), 16));
    node->_next = nullptr;
    node->data[0] = reinterpret_cast<void*>(payload);
    node->data[1] = reinterpret_cast<void*>(payload + 1);
    node->data[2] = reinterpret_cast<void*>(payload + 2);
    return node;
}
} // namespace

TEST(AtomicQueue, HandsOutPayloadsInOrderThroughTheOldDummy)
{
    AtomicQueue* queue = CreateAtomicQueue();
    AtomicNode* dummy = queue->Dummy();
    AtomicNode* a = NewNode(100);
    AtomicNode* b = NewNode(200);
    EXPECT_TRUE(queue->IsEmpty());
    queue->Enqueue(a);
    queue->Enqueue(b);
    EXPECT_FALSE(queue->IsEmpty());

    // The payload of a arrives in the original dummy, and a itself comes back only with the
    // payload of b.
    AtomicNode* first = queue->Dequeue();
    EXPECT_EQ(first, dummy);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first->data[0]), 100u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first->data[2]), 102u);
    AtomicNode* second = queue->Dequeue();
    EXPECT_EQ(second, a);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(second->data[0]), 200u);
    EXPECT_EQ(queue->Dequeue(), nullptr);
    EXPECT_TRUE(queue->IsEmpty());

    ORVIK_FREE(kMemThread, first);
    ORVIK_FREE(kMemThread, second);
    DestroyAtomicQueue(queue); // frees b, the dummy now
}

TEST(AtomicQueue, EnqueueAllKeepsTheChainsOrder)
{
    AtomicQueue* queue = CreateAtomicQueue();
    AtomicNode* nodes[3] = {NewNode(1), NewNode(2), NewNode(3)};
    nodes[0]->_next = nodes[1];
    nodes[1]->_next = nodes[2];
    // The caller links the chain beforehand and passes its two ends; the last node's link is still
    // null from NewNode.
    queue->EnqueueAll(nodes[0], nodes[2]);
    std::vector<AtomicNode*> received;
    while (AtomicNode* node = queue->Dequeue())
        received.push_back(node);
    ASSERT_EQ(received.size(), 3u);
    for (uintptr_t i = 0; i < 3; ++i)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(received[i]->data[0]), i + 1);
    for (AtomicNode* node : received)
        ORVIK_FREE(kMemThread, node);
    DestroyAtomicQueue(queue);
}

TEST(AtomicQueue, ConcurrentProducersAndConsumersDeliverEachPayloadOnceInProducerOrder)
{
    const int kProducers = 4;
    const int kConsumers = 3;
    const uintptr_t kPerProducer = 20000;
    AtomicQueue* queue = CreateAtomicQueue();
    std::vector<std::vector<AtomicNode*>> received(kConsumers);
    std::atomic<uintptr_t> total{0};
    std::vector<std::thread> threads;
    for (int p = 0; p < kProducers; ++p)
    {
        threads.emplace_back(
            [=]
            {
                // The producer goes in the high half and the item number in the low half: producer
                // 2, item 5 becomes 0x200000005.
                for (uintptr_t i = 0; i < kPerProducer; ++i)
                    queue->Enqueue(NewNode((static_cast<uintptr_t>(p) << 32) | i));
            });
    }
    for (int c = 0; c < kConsumers; ++c)
    {
        threads.emplace_back(
            [&, c]
            {
                // An empty queue does not end the loop, since producers may still be running; only
                // the shared count of received nodes does.
                while (total.load() < kProducers * kPerProducer)
                {
                    if (AtomicNode* node = queue->Dequeue())
                    {
                        received[c].push_back(node);
                        total.fetch_add(1);
                    }
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();

    std::vector<uintptr_t> seen(kProducers * kPerProducer, 0);
    // Nodes are read and freed only after every thread has been joined, so no Dequeue can still be
    // looking at one.
    for (const std::vector<AtomicNode*>& nodes : received)
    {
        // Signed and starting at -1, so that item 0 passes the greater-than check.
        std::vector<intptr_t> last(kProducers, -1);
        for (AtomicNode* node : nodes)
        {
            uintptr_t payload = reinterpret_cast<uintptr_t>(node->data[0]);
            uintptr_t producer = payload >> 32;
            uintptr_t index = payload & 0xFFFFFFFFu;
            ASSERT_LT(producer, static_cast<uintptr_t>(kProducers));
            ASSERT_LT(index, kPerProducer);
            // One consumer sees each producer's items in the order enqueued.
            EXPECT_GT(static_cast<intptr_t>(index), last[producer]);
            last[producer] = static_cast<intptr_t>(index);
            // One slot per item: producer 2, item 5 counts at 2 * 20000 + 5 = 40005.
            ++seen[producer * kPerProducer + index];
            ORVIK_FREE(kMemThread, node);
        }
    }
    for (uintptr_t count : seen)
        ASSERT_EQ(count, 1u);
    EXPECT_EQ(queue->Dequeue(), nullptr);
    DestroyAtomicQueue(queue);
}

TEST(AtomicList, ClearSucceedsOnlyForTheCurrentPairAndAdvancesTheTag)
{
    AtomicList list;
    AtomicNode node = {};
    EXPECT_EQ(list.Peek(), nullptr);
    EXPECT_EQ(list.Tag(), 0u);
    list.Reset(&node, 5);
    uint64_t tag = 0;
    EXPECT_EQ(list.Load(tag), &node);
    EXPECT_EQ(tag, 5u);
    // The right pointer with an old tag fails, as does the right tag with another pointer; both
    // leave the pair as it was.
    EXPECT_EQ(list.Clear(&node, 4), nullptr);
    EXPECT_EQ(list.Clear(nullptr, 5), nullptr);
    EXPECT_EQ(list.Peek(), &node);
    EXPECT_EQ(list.Clear(&node, 5), &node);
    EXPECT_EQ(list.Peek(), nullptr);
    // The successful Clear moved the tag from 5 to 6, so a caller still holding the pair with 5
    // can no longer match.
    EXPECT_EQ(list.Tag(), 6u);
    list.Touch(8);
    EXPECT_EQ(list.Load(tag), nullptr);
    EXPECT_EQ(tag, 8u);
}
