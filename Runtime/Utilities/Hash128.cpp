#include "Runtime/Utilities/Hash128.h"

namespace
{
int HexDigitOrZero(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}
} // namespace

std::string Hash128ToString(const Hash128& hash)
{
    static const char kHexDigits[] = "0123456789abcdef";
    std::string result(32, '0');
    for (int i = 0; i < 16; ++i)
    {
        result[2 * i] = kHexDigits[hash.hashData.bytes[i] >> 4];
        result[2 * i + 1] = kHexDigits[hash.hashData.bytes[i] & 0xF];
    }
    return result;
}

Hash128 StringToHash128(const char* text, size_t length)
{
    Hash128 hash;
    if (text == nullptr)
        return hash;
    size_t count = length <= 32 ? length / 2 : 16;
    for (size_t j = 0; j < count; ++j)
        hash.hashData.bytes[j] = static_cast<uint8_t>(16 * HexDigitOrZero(text[2 * j]) + HexDigitOrZero(text[2 * j + 1]));
    return hash;
}

Hash128 StringToHash128(const std::string& text)
{
    return StringToHash128(text.data(), text.size());
}
