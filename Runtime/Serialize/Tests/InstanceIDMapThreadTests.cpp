// The instance-ID map read on the main thread without the creation lock while
// a loading thread inserts (and grows or cleans the table). Runs under
// ThreadSanitizer with the serialize label.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// Entry i of the map races: ID 2 + 2i; every third entry is erased again one
// step after it was inserted, so the table fills with deleted buckets as well.
int RaceID(int i)
{
    return 2 + 2 * i;
}
bool RaceEntryErasedAt(int i, int step)
{
    return i % 3 == 1 && step > i + 1;
}
} // namespace

TEST(InstanceIDMapThreads, MainThreadFindsEveryPublishedEntryWhileAnotherThreadInsertsAndRehashes)
{
    ASSERT_TRUE(Thread::CurrentThreadIsMainThread());
    const int kCount = 200000;
    // Stand-ins for objects: only their addresses are stored, never used.
    std::vector<char> storage(kCount);
    auto objectOf = [&storage](int i) { return reinterpret_cast<Object*>(&storage[static_cast<size_t>(i)]); };

    InstanceIdToObjectPtrHashMap map(kInstanceIDMapInitialBuckets / 2 - 1);
    const size_t initialBuckets = map.bucket_count();
    Mutex writeLock; // the creation lock's part
    std::atomic<int> published{0};
    std::thread loader(
        [&]
        {
            for (int i = 0; i < kCount; ++i)
            {
                Mutex::AutoLock lock(writeLock);
                map.Insert(RaceID(i), objectOf(i));
                if (i % 3 == 2)
                {
                    EXPECT_TRUE(map.Erase(RaceID(i - 1), objectOf(i - 1)));
                }
                published.store(i + 1, std::memory_order_release);
            }
        });

    int wrong = 0;
    int looked = 0;
    unsigned random = 12345;
    for (;;)
    {
        const int steps = published.load(std::memory_order_acquire);
        if (steps == kCount)
            break;
        if (steps == 0)
            continue;
        random = random * 1664525u + 1013904223u;
        const int i = static_cast<int>(random % static_cast<unsigned>(steps));
        Object* found = map.Lookup(RaceID(i));
        ++looked;
        if (RaceEntryErasedAt(i, steps))
            wrong += found != nullptr;
        else if (i % 3 != 1)
            wrong += found != objectOf(i);
        else
            wrong += found != nullptr && found != objectOf(i); // may be erased right now
        // A key past the published ones is absent or just being inserted.
        Object* next = map.Lookup(RaceID(steps + 1));
        wrong += next != nullptr && next != objectOf(steps + 1);
        // Never a key of the map's own.
        wrong += map.Lookup(RaceID(kCount) + 1) != nullptr;
    }
    loader.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(looked, 0);
    EXPECT_GT(map.bucket_count(), initialBuckets);

    // Afterwards the map holds exactly what is left; this write on the main
    // thread also frees the tables the loader replaced.
    map.Insert(-12, objectOf(0));
    size_t entries = 0;
    for (InstanceIdToObjectPtrHashMap::const_iterator it = map.begin(); it != map.end(); ++it)
        ++entries;
    EXPECT_EQ(entries, map.size());
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(map.Lookup(RaceID(i)), RaceEntryErasedAt(i, kCount) ? nullptr : objectOf(i)) << i;
    EXPECT_EQ(map.Lookup(-12), objectOf(0));
}

TEST(InstanceIDMapThreads, LoadingThreadMapsObjectsWhileTheMainThreadResolvesThem)
{
    const int kCount = 40000;
    std::vector<Object*> made(kCount, nullptr);
    std::atomic<int> published{0};
    std::thread loader(
        [&]
        {
            for (int i = 0; i < kCount; ++i)
            {
                // Without an ID the loading thread's object is mapped at once, under the lock.
                made[static_cast<size_t>(i)] = Object::Produce(CLASS_TextAsset, 0, kMemBaseObject, kCreateOnLoadingThread);
                published.store(i + 1, std::memory_order_release);
            }
        });

    int wrong = 0;
    for (int steps = 0; steps < kCount;)
    {
        steps = published.load(std::memory_order_acquire);
        if (steps == 0)
            continue;
        Object* object = made[static_cast<size_t>(steps - 1)];
        wrong += Object::IDToPointer(object->GetInstanceID()) != object;
        wrong += InstanceIDToObject(object->GetInstanceID()) != object;
        wrong += Object::IDToPointer(object->GetInstanceID() - 2 * kCount - 2) != nullptr;
    }
    loader.join();
    EXPECT_EQ(wrong, 0);
    for (Object* object : made)
    {
        EXPECT_EQ(Object::IDToPointer(object->GetInstanceID()), object);
        DestroySingleObject(object);
    }
}
