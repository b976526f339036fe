// The profiler's time base: ticks of a monotonic counter and their conversion
// to nanoseconds.
#pragma once

#include <cstddef>
#include <cstdint>

typedef uint64_t ABSOLUTE_TIME;

// The current tick count (CLOCK_MONOTONIC).
ABSOLUTE_TIME GetAbsoluteTime();

// Nanoseconds of a tick count, and back.
uint64_t GetProfileTime(ABSOLUTE_TIME ticks);
ABSOLUTE_TIME ProfileTimeToAbsoluteTime(uint64_t nanoseconds);
// The tick count of (nanoseconds of ticks) / n.
ABSOLUTE_TIME DivideAbsoluteTime(ABSOLUTE_TIME ticks, int n);
// a - b, or 0 when b exceeds a.
ABSOLUTE_TIME SubtractAbsoluteTimeClamp(ABSOLUTE_TIME a, ABSOLUTE_TIME b);

// Bytes allocated through the memory manager.
size_t GetUsedHeapSize();

// Hooks for an external sampling profiler; they do nothing here.
void SharkBeginRemoteProfiling();
void SharkEndRemoteProfiling();
