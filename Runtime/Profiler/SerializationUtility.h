// Integer-stream helpers for profiler data: text and integer arrays packed
// into a stream of 32-bit integers.
#pragma once

#include "Runtime/Utilities/dynamic_array.h"

// Appends the text with its terminating zero byte, zero-padded to whole
// integers: (length / 4) + 1 integers.
void WriteString(dynamic_array<int, 4ul>& array, const char* text);
// Appends count values; nothing for a count of 0 or less.
void WriteIntArray(dynamic_array<int, 4ul>& array, const int* values, int count);
// Copies count values from the cursor and moves the cursor past them; nothing
// for a count of 0 or less.
void ReadIntArray(const int** cursor, int* destination, int count);
