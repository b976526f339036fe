// SpookyHash V2 (128-bit) against the table of a second implementation
// written apart (Data/spooky_v2.py prints it): short and long forms, every
// tail length class, seeds, and inputs at an odd address.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Runtime/Utilities/SpookyV2.h"

namespace
{
// One row of the table: the two seeds go in, and the two 64-bit halves of the hash are expected
// out.
struct SpookyCase
{
    size_t length;
    uint64_t seed1, seed2, hash1, hash2;
};

// SpookyHash changes from its short to its long form at 192 bytes, so 191 and 192 lie on either
// side of the switch. Its long form works in 96-byte blocks: 288 is exactly three of them and 287
// is one byte less. Length 80 appears twice to show that the seeds alone change the result.
const SpookyCase kCases[] = {
    {0, 0x0000000000000000ULL, 0x0000000000000000ULL, 0x232706fc6bf50919ULL, 0x8b72ee65b4e851c7ULL},
    {1, 0x0000000000000000ULL, 0x0000000000000000ULL, 0x4b87fa4c899cff30ULL, 0x81b68b651a1176a5ULL},
    {3, 0x0000000000000001ULL, 0x0000000000000002ULL, 0x111c4492fa8083e9ULL, 0x9fe79c0ec7954fbcULL},
    {7, 0x0000000000000000ULL, 0x0000000000000000ULL, 0xa99e9412beb02c42ULL, 0x688a0dbbb53289ebULL},
    {8, 0x0000000000000005ULL, 0x0000000000000000ULL, 0xa452dece3ac84162ULL, 0x21211630dbc2de1bULL},
    {11, 0x0000000000000000ULL, 0x0000000000000009ULL, 0xc52c07412fe66430ULL, 0x3d67f4b10ba39b18ULL},
    {12, 0x0000000000000000ULL, 0x0000000000000000ULL, 0x55c0306fc907b8e3ULL, 0x88580fb4eec096a4ULL},
    {15, 0x0000000000000003ULL, 0x0000000000000003ULL, 0x20a29b2b34c9768eULL, 0xc2b6a80e4feb32d6ULL},
    {16, 0x0000000000000000ULL, 0x0000000000000000ULL, 0x996b234d7cd0c4edULL, 0x8a808f0f205dfad7ULL},
    {31, 0x0000000000000000ULL, 0x0000000000000000ULL, 0xb8cc43d889b92e0cULL, 0x833b8c390ccc43c5ULL},
    {32, 0x0000000000000007ULL, 0x0000000000000008ULL, 0xd39247d45051929dULL, 0x18735ddf19439b6aULL},
    {47, 0x0000000000000000ULL, 0x0000000000000000ULL, 0xc3eb8b9737232ebdULL, 0x0bc3957d311ec26aULL},
    {80, 0x0000000000000000ULL, 0x0000000000000000ULL, 0x940aa82a6879a204ULL, 0x1884634c03b4ce25ULL},
    {80, 0x0123456789abcdefULL, 0xfedcba9876543210ULL, 0x05e4fabd610c87b7ULL, 0x1ed09ec3009a6926ULL},
    {191, 0x0000000000000000ULL, 0x0000000000000000ULL, 0x5a8b556721e70004ULL, 0xbfbe8ba61a7acb43ULL},
    {192, 0x0000000000000000ULL, 0x0000000000000000ULL, 0x4bd5231fc1b3b9cfULL, 0xf70d440762d6f476ULL},
    {193, 0x0000000000000001ULL, 0x0000000000000001ULL, 0xd873f7ae628d427eULL, 0x8395dae604cffe91ULL},
    {287, 0x0000000000000000ULL, 0x0000000000000000ULL, 0xef60b12696bcb0ecULL, 0x4b891c4440f99a7cULL},
    {288, 0x0000000000000000ULL, 0x0000000000000000ULL, 0x70a2ef669478aefbULL, 0x338f2a05aa705160ULL},
    {1000, 0x000000000000002aULL, 0x000000000000002bULL, 0x1ac98b174930cec4ULL, 0x6046a8f8cbb87ca9ULL},
};

TEST(SpookyHashV2, MatchesTheSecondImplementation)
{
    for (const SpookyCase& c : kCases)
    {
        // One byte in front, so that the message starts at an odd address.
        std::vector<uint8_t> buffer(c.length + 1);
        // The message bytes follow a formula that must stay the same as the one behind the table,
        // or every non-empty row fails. Byte 0 is 3, byte 1 is 10, and byte 37 is 262, which the
        // cast cuts to 6.
        for (size_t i = 0; i < c.length; ++i)
            buffer[i + 1] = static_cast<uint8_t>(i * 7 + 3);
        // Hash128 reads the seeds from these two variables and writes the hash back into them, so
        // each case needs fresh copies.
        uint64_t h1 = c.seed1, h2 = c.seed2;
        SpookyHash::Hash128(buffer.data() + 1, c.length, &h1, &h2);
        // Both halves are checked even when the first differs, and the length is printed to point
        // to the row.
        EXPECT_EQ(c.hash1, h1) << c.length;
        EXPECT_EQ(c.hash2, h2) << c.length;
    }
}
} // namespace
