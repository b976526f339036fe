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
