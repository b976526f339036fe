// The standard conversions SafeBinaryRead applies when a basic field's
// stored type differs from the one the code reads.
#pragma once

#include <type_traits>

#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

// Reads one value of the stored type at the reader's current field, swapped
// under kByteSwap, and stores its ordinary numeric conversion.
template <class Stored, class Wanted> bool StdTemplateConversionFunction(void* data, SafeBinaryRead& transfer)
{
    if constexpr (std::is_same_v<Stored, bool>)
    {
        // A bool converts by its stored byte's value.
        UInt8 byte = 0;
        transfer.TransferBasicData(byte);
        *static_cast<Wanted*>(data) = static_cast<Wanted>(byte);
    }
    else
    {
        Stored value{};
        transfer.TransferBasicData(value);
        *static_cast<Wanted*>(data) = static_cast<Wanted>(value);
    }
    return true;
}

// Registers the 75 standard converters.
void InitializeStdConverters();
void CleanupStdConverters();
