// The kit layer's test hooks: a count of every call of the C interface by
// name, a chosen call that fails, and a read-back of a handle's hardware
// record. Tests of the layer and of the procedural materials inject their
// failures through it; the engine never calls it.
#pragma once

#include <cstdint>

#include "External/Substance/SubstanceKit.h"

extern "C"
{
    // Counts of calls since the last reset, by function name.
    int substanceKitTestCallCount(const char* function);
    // The nth call (1 = the next one) of the named function from now fails
    // with kSubstanceInvalidData; 0 clears it. `everyCall` fails every call from the nth on.
    void substanceKitTestFailCall(const char* function, int nth, bool everyCall);
    void substanceKitTestReset();
    // The hardware record the last substanceHandleSwitchHard gave the handle.
    int substanceKitTestGetHardResources(SubstanceHandle_* handle, SubstanceHardResources* out);
}

namespace substancekit
{
// Counts the call; true when the call must fail.
bool EnterCall(const char* function);
} // namespace substancekit
