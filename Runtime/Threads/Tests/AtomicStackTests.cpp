#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

TEST(AtomicStack, CompareAndSwapOf128BitsIsLockFree)
{
    EXPECT_TRUE(IsAtomic128LockFree());
    alignas(16) volatile atomic_word2 word = MakeAtomicWord2(1, 2);
    EXPECT_FALSE(AtomicCompareExchange128(&word, MakeAtomicWord2(2, 2), MakeAtomicWord2(3, 4)));
    EXPECT_TRUE(AtomicCompareExchange128(&word, MakeAtomicWord2(1, 2), MakeAtomicWord2(3, 4)));
    EXPECT_TRUE(word == MakeAtomicWord2(3, 4));
}

TEST(AtomicStack, LastInFirstOut)
{
    AtomicStack* stack = CreateAtomicStack();
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(stack) % 16, 0u);
    EXPECT_TRUE(stack->IsEmpty());
    EXPECT_EQ(stack->Pop(), nullptr);
    EXPECT_EQ(stack->PopAll(), nullptr);

    AtomicNode nodes[4] = {};
    stack->Push(&nodes[0]);
    stack->Push(&nodes[1]);
    nodes[2].Link(&nodes[3]);
    stack->PushAll(&nodes[2], &nodes[3]);
    EXPECT_EQ(stack->Pop(), &nodes[2]);
    EXPECT_EQ(stack->Pop(), &nodes[3]);
    AtomicNode* all = stack->PopAll();
    EXPECT_EQ(all, &nodes[1]);
    EXPECT_EQ(all->Next(), &nodes[0]);
    EXPECT_EQ(nodes[0].Next(), nullptr);
    EXPECT_TRUE(stack->IsEmpty());
    DestroyAtomicStack(stack);
}

TEST(AtomicStack, ConcurrentPushAndPopLoseAndDuplicateNothing)
{
    const int kThreads = 8;
    const int kNodesPerThread = 512;
    const int kRounds = 20000;
    AtomicStack stack;
    std::vector<AtomicNode> nodes(kThreads * kNodesPerThread);
    for (AtomicNode& node : nodes)
    {
        node._next = nullptr;
        stack.Push(&node);
    }
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                std::vector<AtomicNode*> held;
                for (int round = 0; round < kRounds; ++round)
                {
                    if (AtomicNode* node = stack.Pop())
                    {
                        // A node held by two threads at once would show another owner here.
                        if (node->data[0] != nullptr)
                            ++wrong;
                        node->data[0] = reinterpret_cast<void*>(static_cast<uintptr_t>(t + 1));
                        held.push_back(node);
                    }
                    if (held.size() > 8 || (round & 1))
                    {
                        while (!held.empty())
                        {
                            AtomicNode* node = held.back();
                            held.pop_back();
                            if (node->data[0] != reinterpret_cast<void*>(static_cast<uintptr_t>(t + 1)))
                                ++wrong;
                            node->data[0] = nullptr;
                            stack.Push(node);
                        }
                    }
                }
                for (AtomicNode* node : held)
                {
                    node->data[0] = nullptr;
                    stack.Push(node);
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    int count = 0;
    while (stack.Pop())
        ++count;
    EXPECT_EQ(count, kThreads * kNodesPerThread);
}
