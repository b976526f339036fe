/*
 * Writes strings as a length and raw bytes, and reads them back through a temporary buffer, so the
 * output receives text only after the checks have passed. A malformed string rewinds the stream to
 * where the read began.
 */
#include "External/RakNet/StringCompressor.h"

#include <cstring>
#include <vector>

namespace RakNet
{
void StringCompressor::EncodeString(const char* input, int maxCharsToWrite, BitStream* output, int languageId)
{
    if (output == nullptr || languageId != 0 || maxCharsToWrite <= 0)
        return;
    size_t length = input ? std::strlen(input) : 0;
    // With a limit of 5, "networking" is written as length 4 and "netw". The cap below keeps the
    // length within its 16 bits.
    size_t limit = size_t(maxCharsToWrite) - 1;
    if (limit > 0xFFFF)
        limit = 0xFFFF;
    if (length > limit)
        length = limit;
    output->Write(uint16_t(length));
    output->Write(input, unsigned(length));
}

bool StringCompressor::DecodeString(char* output, int maxCharsToWrite, BitStream* input, int languageId)
{
    if (output == nullptr || maxCharsToWrite <= 0)
        return false;
    output[0] = '\0';
    if (input == nullptr || languageId != 0)
        return false;
    BitSize_t start = input->GetReadOffset();
    uint16_t length = 0;
    if (!input->Read(length) || BitSize_t(length) * 8 > input->GetNumberOfUnreadBits())
    {
        input->SetReadOffset(start);
        return false;
    }
    // One spare byte keeps the buffer real for an empty string.
    std::vector<char> text(size_t(length) + 1, '\0');
    input->Read(text.data(), length);
    if (std::memchr(text.data(), '\0', length) != nullptr)
    {
        input->SetReadOffset(start);
        return false;
    }
    // The whole text has been consumed even when the output is cut, so the next field is read from
    // the right place.
    size_t kept = length < size_t(maxCharsToWrite) ? length : size_t(maxCharsToWrite) - 1;
    std::memcpy(output, text.data(), kept);
    output[kept] = '\0';
    return true;
}
} // namespace RakNet
