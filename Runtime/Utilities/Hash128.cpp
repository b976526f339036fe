/*
 * Converts a Hash128 to hexadecimal text and back one byte at a time, so the digits follow memory
 * order whatever the machine's integer byte order.
 */
#include "Runtime/Utilities/Hash128.h"

#include "Runtime/Utilities/HexUtility.h"

std::string Hash128ToString(const Hash128& hash)
{
    std::string result(32, '0');
    for (int i = 0; i < 16; ++i)
        ByteToHexPair(hash.hashData.bytes[i], &result[2 * i]);
    return result;
}

Hash128 StringToHash128(const char* text, size_t length)
{
    Hash128 hash;
    if (text == nullptr)
        return hash;
    // An odd last digit is ignored: length 5 reads 2 bytes.
    size_t count = length <= 32 ? length / 2 : 16;
    for (size_t j = 0; j < count; ++j)
        hash.hashData.bytes[j] = HexPairToByte(text[2 * j], text[2 * j + 1]);
    return hash;
}

Hash128 StringToHash128(const std::string& text)
{
    return StringToHash128(text.data(), text.size());
}
