// The memory overview as text.
#pragma once

#include "Runtime/Allocator/STLAllocator.h"

// Appends "Memory overview" with one line per registered allocator.
void PrintShortMemoryStats(TempString& str, MemLabelId label);
