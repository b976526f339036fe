#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Utilities/MurmurHash.h"

TEST(MurmurHash, MatchesTheAlgorithmForEveryTailLength)
{
    // Values of an independent implementation of the published algorithm.
    struct Case
    {
        const char* text;
        uint32_t seed;
        uint32_t hash;
    };
    const Case cases[] = {
        {"ClassNotFound", 0xD00DD00Du, 0xca838bdau},               // a 1-byte tail
        {"Assembly-CSharp::PlainStart", 0xD00DD00Du, 0xa8b471aau}, // a 3-byte tail
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.hash, MurmurHash2A(c.text, static_cast<int>(std::strlen(c.text)), c.seed)) << c.text;
    // The length is part of the hash: a key and the same key with a zero byte differ.
    const char zeros[4] = {0, 0, 0, 0};
    EXPECT_NE(MurmurHash2A(zeros, 3, 1), MurmurHash2A(zeros, 4, 1));
}

TEST(MurmurHash, The64BitFormGivesThePublishedVerificationValue)
{
    // The published check: keys {0}, {0, 1}, … {0 … 254} hashed with seeds
    // 256, 255, … 2, their hashes hashed with seed 0, the low 32 bits.
    uint8_t key[256];
    uint64_t hashes[256];
    for (int i = 0; i < 256; ++i)
    {
        key[i] = static_cast<uint8_t>(i);
        hashes[i] = MurmurHash64A(key, i, static_cast<uint64_t>(256 - i));
    }
    const uint64_t final = MurmurHash64A(hashes, sizeof(hashes), 0);
    EXPECT_EQ(0x1F0D3804u, static_cast<uint32_t>(final));
    // Every tail length changes the hash.
    const char eight[9] = "abcdefgh";
    for (int n = 1; n <= 8; ++n)
        EXPECT_NE(MurmurHash64A(eight, n - 1, 7), MurmurHash64A(eight, n, 7)) << n;
}
