/*
 * Checks CFString's C string conversions in both directions and its reference counting. The first
 * test runs a table of byte sequences through creation and, for those accepted, back out to UTF-8;
 * the second fixes when reading out has to fail and how long a retained string lives. Both tests
 * balance each create or retain with a release.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "External/CoreFoundation/CoreFoundation.h"

namespace
{
TEST(CoreFoundation, StringCreationValidatesEncoding)
{
    struct Case
    {
        const char* text;
        CFStringEncoding encoding;
        bool valid;
        // Length in UTF-16 units, not bytes or characters; it is not looked at when `valid` is
        // false.
        CFIndex utf16Length;
    };
    const Case cases[] = {
        {"", kCFStringEncodingUTF8, true, 0},
        {"plain", kCFStringEncodingASCII, true, 5},
        {"caf\xc3\xa9", kCFStringEncodingUTF8, true, 4},
        {"caf\xc3\xa9", kCFStringEncodingASCII, false, 0},
        {"\xe2\x82\xac", kCFStringEncodingUTF8, true, 1},      // euro sign
        {"\xf0\x9f\x98\x80", kCFStringEncodingUTF8, true, 2},  // outside the BMP: a surrogate pair
        {"\xc3", kCFStringEncodingUTF8, false, 0},             // cut short
        {"\xc0\xaf", kCFStringEncodingUTF8, false, 0},         // overlong "/"
        {"\xed\xa0\x80", kCFStringEncodingUTF8, false, 0},     // a lone surrogate
        {"\xf4\x90\x80\x80", kCFStringEncodingUTF8, false, 0}, // beyond U+10FFFF
        {"\xff", kCFStringEncodingUTF8, false, 0},
    };
    for (const Case& c : cases)
    {
        CFStringRef s = CFStringCreateWithCString(kCFAllocatorDefault, c.text, c.encoding);
        EXPECT_EQ(c.valid, s != nullptr) << c.text;
        if (s == nullptr)
            continue;
        EXPECT_EQ(c.utf16Length, CFStringGetLength(s)) << c.text;
        // The maximum size for the length always holds the text.
        CFIndex size = CFStringGetMaximumSizeForEncoding(CFStringGetLength(s), kCFStringEncodingUTF8) + 1;
        // Room for the terminator is already in `size`, because the maximum size leaves it out.
        std::string buffer(static_cast<size_t>(size), '\0');
        EXPECT_TRUE(CFStringGetCString(s, &buffer[0], size, kCFStringEncodingUTF8)) << c.text;
        EXPECT_STREQ(c.text, buffer.c_str());
        CFRelease(s);
    }
}

TEST(CoreFoundation, GetCStringRefusesSmallBuffersAndForeignEncodings)
{
    CFStringRef s = CFStringCreateWithCString(kCFAllocatorDefault, "caf\xc3\xa9", kCFStringEncodingUTF8);
    ASSERT_NE(nullptr, s);
    char buffer[8];
    std::memset(buffer, 'x', sizeof(buffer));
    EXPECT_FALSE(CFStringGetCString(s, buffer, 5, kCFStringEncodingUTF8)); // 5 bytes + terminator needed
    EXPECT_TRUE(CFStringGetCString(s, buffer, 6, kCFStringEncodingUTF8));
    // The buffer is large enough here, so the refusal comes from the accented letter, which ASCII
    // cannot express.
    EXPECT_FALSE(CFStringGetCString(s, buffer, sizeof(buffer), kCFStringEncodingASCII));
    EXPECT_FALSE(CFStringGetCString(nullptr, buffer, sizeof(buffer), kCFStringEncodingUTF8));

    // Retained strings stay valid until the last release.
    EXPECT_EQ(s, CFRetain(s));
    // Create and retain gave two references; this drops one, so the length can still be asked for.
    CFRelease(s);
    EXPECT_EQ(4, CFStringGetLength(s));
    CFRelease(s);
}
} // namespace
