#include "Runtime/Utilities/dynamic_array.h"

#include "Runtime/Utilities/LogAssert.h"

void DynamicArrayReportSizeOverflow(size_t count, size_t elementSize)
{
    ErrorStringMsg("dynamic_array: refusing to allocate %zu elements of %zu bytes: the size does not fit in memory", count, elementSize);
}

void DynamicArrayReportAllocationFailure(size_t count, size_t elementSize)
{
    ErrorStringMsg("dynamic_array: could not allocate %zu elements of %zu bytes", count, elementSize);
}
