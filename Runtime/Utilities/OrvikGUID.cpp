/*
 * Creates 128-bit identifiers and converts them to and from 32-character text. Init fills the four
 * words with random bytes and stamps the version and variant bits. GUIDToString and StringToGUID
 * are inverses for valid text, since both treat a word's lowest four bits as its first character.
 * CompareGUIDStringLess follows that text order, which differs from the numeric word order of
 * operator<.
 */
#include "Runtime/Utilities/OrvikGUID.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <sys/random.h>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char kGUIDHexDigits[] = "0123456789abcdef";

bool FillRandom(uint8_t* bytes, size_t size)
{
    size_t done = 0;
    while (done < size)
    {
        // getrandom may deliver fewer bytes than asked, so the loop advances by what arrived and
        // asks for the rest. A call interrupted by a signal is simply repeated; another error ends
        // the fill with false.
        ssize_t got = getrandom(bytes + done, size - done, 0);
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(got);
    }
    return true;
}

int LowerHexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}
} // namespace

void OrvikGUID::Init()
{
    uint8_t bytes[16];
    if (!FillRandom(bytes, sizeof(bytes)))
    {
        // Never hand out the same GUID twice: fall back to another source,
        // mixed with the time and a process-wide counter.
        ErrorStringMsg("getrandom failed (errno %d); GUIDs come from a weaker source", errno);
        static std::atomic<uint64_t> s_Counter{0};
        std::random_device device;
        // The counter moves on at each use, so two calls that see equal device and clock values
        // still get different seeds.
        std::mt19937_64 gen((static_cast<uint64_t>(device()) << 32) ^
                            static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()) ^
                            (s_Counter.fetch_add(1) * 0x9E3779B97F4A7C15ull));
        for (size_t i = 0; i < sizeof(bytes); i += 8)
        {
            uint64_t v = gen();
            std::memcpy(bytes + i, &v, 8);
        }
    }
    // RFC 4122 version 4, variant 1, as the system's UUIDs are.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
    // Keeps the low six bits and sets the top two to binary 10, so 0xFF becomes 0xBF.
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    std::memcpy(data, bytes, sizeof(bytes));
}

void GUIDToString(const OrvikGUID& guid, char* buffer)
{
    for (int i = 0; i < 4; ++i)
    {
        for (int k = 0; k < 8; ++k)
            buffer[8 * i + k] = kGUIDHexDigits[(guid.data[i] >> (4 * k)) & 0xF];
    }
}

std::string GUIDToString(const OrvikGUID& guid)
{
    char buffer[kGUIDStringLength];
    GUIDToString(guid, buffer);
    // The buffer has no terminator, so the length must be passed.
    return std::string(buffer, kGUIDStringLength);
}

OrvikGUID StringToGUID(const char* text, size_t length)
{
    if (text == nullptr || length != kGUIDStringLength)
        return OrvikGUID();
    OrvikGUID guid;
    for (int i = 0; i < 4; ++i)
    {
        uint32_t word = 0;
        for (int k = 0; k < 8; ++k)
        {
            int v = LowerHexValue(text[8 * i + k]);
            // One bad character, an uppercase A to F included, discards the words already parsed.
            if (v < 0)
                return OrvikGUID();
            word |= static_cast<uint32_t>(v) << (4 * k);
        }
        guid.data[i] = word;
    }
    return guid;
}

OrvikGUID StringToGUID(const std::string& text)
{
    return StringToGUID(text.data(), text.size());
}

// Digits sort before letters in ASCII as nibbles 0-9 sort before 10-15, so
// comparing nibbles in text order compares the texts.
bool CompareGUIDStringLess(const OrvikGUID& a, const OrvikGUID& b)
{
    for (int i = 0; i < 4; ++i)
    {
        if (a.data[i] == b.data[i])
            continue;
        // The first nibble that differs decides. The words 0x12 and 0x21 read "21000000" and
        // "12000000", so the numerically smaller one sorts later here.
        for (int k = 0; k < 8; ++k)
        {
            uint32_t na = (a.data[i] >> (4 * k)) & 0xF;
            uint32_t nb = (b.data[i] >> (4 * k)) & 0xF;
            if (na != nb)
                return na < nb;
        }
    }
    return false;
}
