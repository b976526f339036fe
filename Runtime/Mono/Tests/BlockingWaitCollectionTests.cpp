// A collection on the main thread while an attached engine thread waits
// natively, as the idle loading thread waits for work: the collection does not
// wait for the waiting thread, which afterwards touches managed objects again,
// the one it held across the wait included.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "PlatformDependent/Linux/Foundation/PlatformSemaphore.h"
#include "Runtime/Mono/Tests/MonoTestEnvironment.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// Should the collection wait for the waiting thread, the wait is ended after
// this long, so that the test fails instead of hanging.
const int kForcedReleaseMilliseconds = 10000;

enum class WaitKind
{
    kSemaphore, // a signal that only comes later
    kLock,      // a lock another (not attached) thread holds
};

struct WaitRun
{
    WaitKind kind = WaitKind::kSemaphore;
    MonoDomain* domain = nullptr;
    PlatformSemaphore semaphore;
    Mutex mutex;
    std::atomic<bool> waiting{false};
    std::atomic<bool> collected{false};
    std::atomic<bool> forced{false};
    std::string afterWait;
};

void* WaitWhileAttached(void* userData)
{
    WaitRun& run = *static_cast<WaitRun*>(userData);
    MonoThread* thread = scripting_thread_attach(run.domain);
    MonoString* held = MonoStringNew("held across the wait");
    run.waiting = true;
    if (run.kind == WaitKind::kSemaphore)
        run.semaphore.WaitForSignal();
    else
    {
        run.mutex.Lock();
        run.mutex.Unlock();
    }
    run.afterWait = MonoStringToCpp(held) + ", " + MonoStringToCpp(MonoStringNew("made after it"));
    scripting_thread_detach(thread);
    return nullptr;
}

// Ends the wait once the collection is over, or after the bound.
void ReleaseAfterCollection(WaitRun& run)
{
    for (int waited = 0; waited < kForcedReleaseMilliseconds && !run.collected.load(); ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    run.forced = !run.collected.load();
    if (run.kind == WaitKind::kSemaphore)
        run.semaphore.Signal();
}
} // namespace

TEST(BlockingWaitCollection, ACollectionGoesOnWhileAnAttachedThreadWaits)
{
    for (WaitKind kind : {WaitKind::kSemaphore, WaitKind::kLock})
    {
        SCOPED_TRACE(kind == WaitKind::kSemaphore ? "semaphore" : "lock");
        WaitRun run;
        run.kind = kind;
        run.domain = scripting_domain_get();
        run.semaphore.Create();
        std::atomic<bool> locked{false};
        std::thread releaser(
            [&]
            {
                if (run.kind == WaitKind::kLock)
                {
                    Mutex::AutoLock lock(run.mutex);
                    locked = true;
                    ReleaseAfterCollection(run);
                }
                else
                    ReleaseAfterCollection(run);
            });
        if (kind == WaitKind::kLock)
        {
            while (!locked.load())
                std::this_thread::yield();
        }
        Thread worker;
        worker.Run(WaitWhileAttached, &run);
        while (!run.waiting.load())
            std::this_thread::yield();
        // Most likely blocked by now; should it still be on its way, it enters
        // the wait at a safe point all the same.
        Thread::Sleep(0.01);
        scripting_gc_collect(scripting_gc_maxgeneration());
        run.collected = true;
        releaser.join();
        worker.WaitForExit();
        EXPECT_FALSE(run.forced.load());
        EXPECT_EQ("held across the wait, made after it", run.afterWait);
        run.semaphore.Destroy();
    }
}
