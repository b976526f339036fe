// Fuzzes the PNG decode core in both output layouts.
#include "Fuzz/FuzzImageDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzImageDecode(data, size, &DecodePngFromMemory, kTexFormatARGB32);
}
