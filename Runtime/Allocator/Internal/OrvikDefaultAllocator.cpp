/*
 * Holds the explicit instantiation for LowLevelAllocator and logs blocks that could not be
 * registered.
 */
#include "Runtime/Allocator/Internal/OrvikDefaultAllocator.h"

#include "Runtime/Utilities/LogAssert.h"

void LogOrvikDefaultAllocatorAddressError()
{
    ErrorString("Using memoryadresses from more that 16GB of memory");
}

template class OrvikDefaultAllocator<LowLevelAllocator>;
