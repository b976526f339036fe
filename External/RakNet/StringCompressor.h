// Strings in bit streams: a 16-bit length, then the characters.
#pragma once

#include "External/RakNet/BitStream.h"

namespace RakNet
{
class StringCompressor
{
public:
    // Writes at most `maxCharsToWrite` - 1 characters of `input` (the limit
    // counts the terminating NUL). Only language 0 exists; another writes nothing.
    static void EncodeString(const char* input, int maxCharsToWrite, BitStream* output, int languageId = 0);
    // Reads a string written by EncodeString into `output` (at most
    // `maxCharsToWrite` - 1 characters and a NUL; longer text is cut). False,
    // with an empty output and the read offset unchanged, for a short
    // stream, a NUL inside the text or another language.
    static bool DecodeString(char* output, int maxCharsToWrite, BitStream* input, int languageId = 0);
};
} // namespace RakNet
