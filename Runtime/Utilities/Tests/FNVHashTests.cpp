#include <gtest/gtest.h>

#include <string>

#include "Runtime/Utilities/FNVHash.h"

namespace
{
// Independent statement of the mix applied after FNV-1a.
uint32_t Mix(uint32_t h)
{
    h = h + (h << 13);
    h = h ^ (h >> 7);
    h = h + (h << 3);
    h = h ^ (h >> 17);
    h = h + (h << 5);
    return h;
}
} // namespace

TEST(FNVHash, KnownValues)
{
    // FNV-1a of "a" is the published 0xE40C292C; "foobar" 0xBF9CF968.
    struct Case
    {
        const char* text;
        uint32_t fnv1a;
    };
    const Case cases[] = {{"", 0x811C9DC5u}, {"a", 0xE40C292Cu}, {"foobar", 0xBF9CF968u}};
    for (const Case& c : cases)
        EXPECT_EQ(Mix(c.fnv1a), FNVHash(c.text)) << c.text;
}

TEST(FNVHash, HighBytesAreSignExtended)
{
    // 0xE9 is taken as 0xFFFFFFE9 before the exclusive or.
    const uint32_t signedStep = (0x811C9DC5u ^ 0xFFFFFFE9u) * 16777619u;
    const uint32_t unsignedStep = (0x811C9DC5u ^ 0x000000E9u) * 16777619u;
    EXPECT_EQ(Mix(signedStep), FNVHash("\xE9"));
    EXPECT_NE(Mix(unsignedStep), FNVHash("\xE9"));
}
