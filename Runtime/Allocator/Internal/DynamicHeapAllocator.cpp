/*
 * Instantiates the heap for LowLevelAllocator and prints the console message for failed large
 * allocations.
 */
#include "Runtime/Allocator/Internal/DynamicHeapAllocator.h"

#include "Runtime/Utilities/LogAssert.h"

void PrintDynamicHeapOutOfMemory()
{
    printf_console("DynamicHeapAllocator out of memory - Could not get memory for large allocation\n");
}

template class DynamicHeapAllocator<LowLevelAllocator>;
