/*
 * Routes blocking waits through one process-wide runner, held in an atomic pointer, or calls them
 * directly when none is set.
 */
#include "Runtime/Threads/BlockingWait.h"

#include <atomic>

namespace
{
std::atomic<BlockingWaitRunner*> s_BlockingWaitRunner{nullptr};
} // namespace

void SetBlockingWaitRunner(BlockingWaitRunner* runner)
{
    s_BlockingWaitRunner.store(runner, std::memory_order_release);
}

BlockingWaitRunner* GetBlockingWaitRunner()
{
    return s_BlockingWaitRunner.load(std::memory_order_acquire);
}

void RunBlockingWait(BlockingWaitFunction* wait, void* userData)
{
    // Loaded once, so the pointer tested is the one called.
    if (BlockingWaitRunner* runner = GetBlockingWaitRunner())
        runner(wait, userData);
    else
        wait(userData);
}
