/*
 * Hashes zero-terminated text in one call; with nothing fed, the complement of 0xFFFFFFFF gives 0.
 */
#include "Runtime/gaitrix/generic/CRC32.h"

#include <cstring>

namespace gaitrix
{
void crc32::Feed(const char* text)
{
    if (text != nullptr)
        Feed(text, std::strlen(text));
}

UInt32 processCRC32(const char* text)
{
    crc32 crc;
    crc.Feed(text);
    return crc.Checksum();
}
} // namespace gaitrix
