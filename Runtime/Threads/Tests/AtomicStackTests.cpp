/*
 * Checks the 128-bit compare-and-swap, then the stack's order, its runs and its behaviour under
 * contention. Nodes belong to the tests and are linked in place, so a popped node is the very one
 * pushed and can be compared by address. PopRun takes several nodes from the top in one step, as
 * long as a chosen payload word stays equal and a limit allows. The concurrent test uses another
 * payload word as an owner mark to detect a node handed to two threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

TEST(AtomicStack, CompareAndSwapOf128BitsIsLockFree)
{
    EXPECT_TRUE(IsAtomic128LockFree());
    // The 16-byte instruction needs an operand aligned to 16 bytes.
    alignas(16) volatile atomic_word2 word = MakeAtomicWord2(1, 2);
    // Only the first half differs from the stored pair, which is enough to fail. The word must
    // stay unchanged for the next exchange to succeed.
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
    // The chain goes on top with its first node uppermost, so the stack now reads 2, 3, 1, 0 from
    // the top.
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

namespace
{
// The limit PopRun asks for, given a node; here it is the same whatever the node.
struct RunLimit
{
    uint32_t most;
    uint32_t operator()(const AtomicNode*) const { return most; }
};
} // namespace

TEST(AtomicStack, RunsEndAtAnotherPayloadOrTheirLimit)
{
    // In "abaa" the run stops at b and gives 1, though more of the same key lie below. In "aab" a
    // limit of 0 still yields 1, so the top node is taken regardless. The empty stack yields 0.
    const struct
    {
        const char* keys; // from the top down
        uint32_t most;
        uint32_t expected;
    } kCases[] = {
        {"aaab", 8, 3}, {"aaab", 2, 2}, {"aaaa", 8, 4}, {"abaa", 8, 1}, {"a", 8, 1}, {"aab", 0, 1}, {"", 8, 0},
    };
    for (const auto& c : kCases)
    {
        AtomicStack stack;
        std::vector<AtomicNode> nodes(strlen(c.keys));
        // Pushed bottom first, so the first key ends on top.
        for (size_t i = nodes.size(); i-- > 0;)
        {
            nodes[i] = AtomicNode{};
            nodes[i].data[2] = reinterpret_cast<void*>(static_cast<uintptr_t>(c.keys[i]));
            stack.Push(&nodes[i]);
        }
        // A value no case expects, so PopRun must set the count even when the stack is empty.
        uint32_t count = 99;
        // The 2 selects data[2], the word that holds the key.
        AtomicNode* run = stack.PopRun(RunLimit{c.most}, 2, count);
        EXPECT_EQ(count, c.expected) << c.keys << " most " << c.most;
        // The run keeps its links, and the stack goes on right after it.
        AtomicNode* node = run;
        for (uint32_t i = 0; i < count; ++i, node = node->Next())
            EXPECT_EQ(node, &nodes[i]) << c.keys << " most " << c.most;
        size_t left = 0;
        for (AtomicNode* rest = stack.Pop(); rest != nullptr; rest = stack.Pop(), ++left)
            EXPECT_EQ(rest, &nodes[count + left]) << c.keys << " most " << c.most;
        EXPECT_EQ(count + left, nodes.size()) << c.keys << " most " << c.most;
    }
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
        // Clears data[0], whose null means that no thread owns the node.
        node = AtomicNode{};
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
                    // Half the threads take runs (every node has the same
                    // third payload word).
                    uint32_t count = 1;
                    // Odd threads take runs of up to 4. Pop leaves the count at 1, so the loop
                    // below handles both; on an empty stack the null node skips it.
                    AtomicNode* node = t % 2 ? stack.PopRun(RunLimit{4}, 2, count) : stack.Pop();
                    for (uint32_t i = 0; node != nullptr && i < count; ++i)
                    {
                        AtomicNode* next = node->Next();
                        // A node held by two threads at once would show another owner here.
                        if (node->data[0] != nullptr)
                            ++wrong;
                        // Marks start at 1, so that thread 0 does not look like no owner.
                        node->data[0] = reinterpret_cast<void*>(static_cast<uintptr_t>(t + 1));
                        held.push_back(node);
                        node = next;
                    }
                    // Odd rounds return everything, so nodes taken in an even round stay held
                    // while the next round pops more.
                    if (held.size() > 8 || (round & 1))
                    {
                        while (!held.empty())
                        {
                            AtomicNode* node = held.back();
                            held.pop_back();
                            if (node->data[0] != reinterpret_cast<void*>(static_cast<uintptr_t>(t + 1)))
                                ++wrong;
                            // Cleared before the push, because another thread may pop the node as
                            // soon as it is back.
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
    // All 8 * 512 = 4096 nodes must be back; a lost one lowers the count.
    EXPECT_EQ(count, kThreads * kNodesPerThread);
}
