// The 128-bit compare-and-swap of the tagged lock-free stacks (cmpxchg16b,
// inlined with -mcx16) and helpers for data the thread sanitizer must not see.
#pragma once

#include <cstdint>

#if defined(__SANITIZE_THREAD__)
#define ORVIK_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ORVIK_THREAD_SANITIZER 1
#endif
#endif

// Marks a function whose plain reads race by design (the read value is
// validated by a later compare-and-swap). Kept out of line under the thread
// sanitizer so that its callers stay instrumented.
#if defined(ORVIK_THREAD_SANITIZER)
#define ORVIK_BENIGN_RACE __attribute__((no_sanitize("thread"), noinline))
#else
#define ORVIK_BENIGN_RACE inline
#endif

typedef unsigned __int128 atomic_word2;

inline bool AtomicCompareExchange128(volatile atomic_word2* target, atomic_word2 expected, atomic_word2 desired)
{
    return __sync_bool_compare_and_swap(target, expected, desired);
}

inline atomic_word2 MakeAtomicWord2(uint64_t low, uint64_t high)
{
    return (static_cast<atomic_word2>(high) << 64) | low;
}

// True when the processor has a lock-free 128-bit compare-and-swap and it
// behaves as one.
bool IsAtomic128LockFree();

// Stops the program with a message when IsAtomic128LockFree is false: the
// allocators cannot work without it. Called when the memory manager is built.
void CheckAtomic128LockFree();
