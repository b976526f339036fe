// A fuzz target's own invariants: a run whose result breaks one ends as a
// crash, so the fuzzer keeps its input.
#pragma once

inline void FuzzCheck(bool condition)
{
    if (!condition)
        __builtin_trap();
}
