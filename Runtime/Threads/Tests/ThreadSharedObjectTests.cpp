/*
 * Checks that a shared object is destroyed exactly once, by whichever release brings its count to
 * zero. Destructors add to one global counter, which every test resets before creating its object.
 * The same memory label goes to the allocation and to each Release, since the last Release also
 * frees the block.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Threads/ThreadSharedObject.h"

namespace
{
std::atomic<int> s_Destroyed{0};

struct CountedShared : ThreadSharedObject
{
    int payload = 0;
    ~CountedShared() override { s_Destroyed.fetch_add(1); }
};

// The shared base is not the first base: the block to free does not start at
// the ThreadSharedObject part.
struct Other
{
    virtual ~Other() {}
    double padding[3] = {};
};
struct SecondBase : Other, ThreadSharedObject
{
    ~SecondBase() override { s_Destroyed.fetch_add(1); }
};
} // namespace

TEST(ThreadSharedObject, CountStartsAtOneAndLastReleaseDestroys)
{
    s_Destroyed = 0;
    CountedShared* s = ORVIK_NEW(CountedShared, kMemDefault)();
    EXPECT_EQ(1, s->GetRefCount());
    s->AddRef();
    EXPECT_EQ(2, s->GetRefCount());
    s->Release(kMemDefault);
    EXPECT_EQ(1, s->GetRefCount());
    EXPECT_EQ(0, s_Destroyed.load());
    s->Release(kMemDefault);
    EXPECT_EQ(1, s_Destroyed.load());
}

TEST(ThreadSharedObject, FreesTheWholeBlockThroughAnyBase)
{
    s_Destroyed = 0;
    SecondBase* object = ORVIK_NEW(SecondBase, kMemDefault)();
    ThreadSharedObject* base = object;
    // Confirms that the two addresses differ, without which the release below would prove nothing
    // about finding the block's start.
    ASSERT_NE(static_cast<void*>(base), static_cast<void*>(object));
    base->Release(kMemDefault); // AddressSanitizer reports a free of an interior pointer
    EXPECT_EQ(1, s_Destroyed.load());
}

TEST(ThreadSharedObject, ConcurrentAddRefAndReleaseDestroyOnce)
{
    const int kThreads = 8;
    const int kRounds = 10000;
    for (int trial = 0; trial < 20; ++trial)
    {
        s_Destroyed = 0;
        CountedShared* s = ORVIK_NEW(CountedShared, kMemDefault)();
        // Each thread's reference is taken before any thread starts, so the object cannot die
        // while one still has to use it.
        for (int i = 0; i < kThreads; ++i)
            s->AddRef();
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
        {
            threads.emplace_back(
                [s, t]()
                {
                    for (int r = 0; r < kRounds; ++r)
                    {
                        s->AddRef();
                        s->Release(kMemDefault);
                    }
                    if (t == 0)
                        s->payload = 1; // written before this thread's last release
                    s->Release(kMemDefault);
                });
        }
        // Gives up the creator's reference while the threads may still be running, so any of the
        // nine holders can be the one that destroys the object.
        s->Release(kMemDefault);
        for (std::thread& th : threads)
            th.join();
        EXPECT_EQ(1, s_Destroyed.load());
    }
}
