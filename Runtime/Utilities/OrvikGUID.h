// The 128-bit asset identifier stored in serialized files, and its text form:
// 32 lowercase hexadecimal digits, each word written from its lowest four bits
// up (a GUID whose data[0] is 0x12345678 begins "87654321").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct OrvikGUID
{
    uint32_t data[4];

    OrvikGUID() : data{0, 0, 0, 0} {}
    OrvikGUID(uint32_t a, uint32_t b, uint32_t c, uint32_t d) : data{a, b, c, d} {}

    // A new random (version 4) universally unique identifier; its 16 bytes in
    // order become the four words in memory order.
    void Init();

    // Serialized as "GUID": four "unsigned int" fields "data[0]" to "data[3]".
    static const char* GetTypeString() { return "GUID"; }
    static constexpr bool AllowTransferOptimization() { return true; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(data[0], "data[0]");
        transfer.Transfer(data[1], "data[1]");
        transfer.Transfer(data[2], "data[2]");
        transfer.Transfer(data[3], "data[3]");
    }

    bool operator==(const OrvikGUID& o) const
    {
        return data[0] == o.data[0] && data[1] == o.data[1] && data[2] == o.data[2] && data[3] == o.data[3];
    }
    bool operator!=(const OrvikGUID& o) const { return !(*this == o); }
    // Orders by the words, data[0] first.
    bool operator<(const OrvikGUID& o) const
    {
        for (int i = 0; i < 4; ++i)
        {
            if (data[i] != o.data[i])
                return data[i] < o.data[i];
        }
        return false;
    }
};

enum
{
    kGUIDStringLength = 32
};

// Writes the 32 characters into buffer (no terminator).
void GUIDToString(const OrvikGUID& guid, char* buffer);
std::string GUIDToString(const OrvikGUID& guid);

// Exactly 32 characters of 0-9 and a-f; anything else gives the empty GUID.
OrvikGUID StringToGUID(const char* text, size_t length);
OrvikGUID StringToGUID(const std::string& text);

// True when the text form of a sorts before that of b.
bool CompareGUIDStringLess(const OrvikGUID& a, const OrvikGUID& b);
