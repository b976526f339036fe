/*
 * Checks recursion, trying and waiting on Mutex. The answer of IsLocked depends on the calling
 * thread, so the first test asks from short-lived threads as well as from the holder.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Runtime/Threads/Mutex.h"

TEST(Mutex, RecursiveLockingByItsHolder)
{
    Mutex mutex;
    mutex.Lock();
    mutex.Lock();
    EXPECT_FALSE(mutex.IsLocked()); // the holder's own try succeeds
    bool lockedForOthers = false;
    // Joined at once, so the plain bool is written before it is read.
    std::thread([&] { lockedForOthers = mutex.IsLocked(); }).join();
    EXPECT_TRUE(lockedForOthers);

    mutex.Unlock();
    std::thread([&] { lockedForOthers = mutex.IsLocked(); }).join();
    EXPECT_TRUE(lockedForOthers); // still held once

    mutex.Unlock();
    std::thread([&] { lockedForOthers = mutex.IsLocked(); }).join();
    EXPECT_FALSE(lockedForOthers);
}

TEST(Mutex, TryLockAndBlockUntilUnlocked)
{
    Mutex mutex;
    std::atomic<int> stage{0};
    std::thread holder(
        [&]
        {
            Mutex::AutoLock lock(mutex);
            stage = 1;
            while (stage.load() != 2)
                std::this_thread::yield();
        });
    while (stage.load() != 1)
        std::this_thread::yield();
    // The holder sets stage to 1 only after locking and keeps the lock until it sees 2, so this
    // try must fail.
    EXPECT_FALSE(mutex.TryLock());
    stage = 2;
    mutex.BlockUntilUnlocked();
    EXPECT_TRUE(mutex.TryLock());
    mutex.Unlock();
    holder.join();
}

TEST(Mutex, GlobalMutexWorksBeforeConstruction)
{
    // Global mutexes are initialised statically, so code running from other
    // static initialisers may use them.
    static constinit Mutex s_Mutex;
    Mutex::AutoLock lock(s_Mutex);
    EXPECT_FALSE(s_Mutex.IsLocked());
}
