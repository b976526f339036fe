/*
 * Tests at run time that the processor offers a working 128-bit compare-and-swap, and aborts the
 * program if not.
 */
#include "Runtime/Threads/ExtendedAtomicOps.h"

#include <cpuid.h>
#include <cstdio>
#include <cstdlib>

bool IsAtomic128LockFree()
{
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    // Tested first, because executing cmpxchg16b on a processor without it raises an illegal
    // instruction fault.
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx) || (ecx & bit_CMPXCHG16B) == 0)
        return false;

    alignas(16) volatile atomic_word2 word = MakeAtomicWord2(1, 2);
    // Differs in the high half alone, so it must fail.
    if (AtomicCompareExchange128(&word, MakeAtomicWord2(1, 3), MakeAtomicWord2(5, 6)))
        return false;
    if (!AtomicCompareExchange128(&word, MakeAtomicWord2(1, 2), MakeAtomicWord2(5, 6)))
        return false;
    return word == MakeAtomicWord2(5, 6);
}

void CheckAtomic128LockFree()
{
    if (IsAtomic128LockFree())
        return;
    std::fputs("This processor has no lock-free 128-bit compare-and-swap (cmpxchg16b); the engine cannot run.\n", stderr);
    std::abort();
}
