// Waits that block the calling thread until another thread acts: a contended
// lock, a semaphore without a signal, a sleep, a join. A managed runtime whose
// collector stops every thread it knows at a safe point must not wait for a
// thread blocked here, or a collection started by the thread the wait is for
// never ends. The runtime's layer installs a runner that lets its collector go
// on without the waiting thread for the length of the wait; without one the
// wait simply runs.
#pragma once

typedef void BlockingWaitFunction(void* userData);
// Runs wait(userData) on the calling thread and returns when it returns.
typedef void BlockingWaitRunner(BlockingWaitFunction* wait, void* userData);

// Null removes the runner. Waits that already began finish with the runner
// they started with.
void SetBlockingWaitRunner(BlockingWaitRunner* runner);
BlockingWaitRunner* GetBlockingWaitRunner();

// Runs the wait through the installed runner, or directly.
void RunBlockingWait(BlockingWaitFunction* wait, void* userData);
