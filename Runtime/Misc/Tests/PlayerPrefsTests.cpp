// The game's integer preferences.
#include <gtest/gtest.h>

#include "External/CoreFoundation/CoreFoundation.h"
#include "Runtime/Misc/ApplicationDataPaths.h"
#include "Runtime/Misc/PlayerPrefs.h"

namespace
{
// Stores raw text under a key, as a hand-edited preference file would hold it.
void StoreText(const char* key, const char* text)
{
    // The text goes under the main bundle's identifier, the domain in which PlayerPrefs is
    // expected to find it.
    CFStringRef domain = CFStringCreateWithCString(kCFAllocatorDefault, GetMainBundleIdentifier().c_str(), kCFStringEncodingUTF8);
    CFStringRef cfKey = CFStringCreateWithCString(kCFAllocatorDefault, key, kCFStringEncodingUTF8);
    CFStringRef value = CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
    CFPreferencesSetAppValue(cfKey, value, domain);
    // The Create functions hand over ownership, and the preferences keep their own hold on what
    // they store, so all three are released here.
    CFRelease(value);
    CFRelease(cfKey);
    CFRelease(domain);
}

TEST(PlayerPrefs, IntegersRoundTripAndAtSignsBecomeUnderscores)
{
    EXPECT_FALSE(PlayerPrefs::HasKey("prefs-test-missing"));
    EXPECT_EQ(-3, PlayerPrefs::GetInt("prefs-test-missing", -3));
    // The lowest int is written as a subtraction because 2147483648 does not fit an int literal.
    EXPECT_TRUE(PlayerPrefs::SetInt("prefs@test", -2147483647 - 1));
    EXPECT_TRUE(PlayerPrefs::HasKey("prefs_test"));
    EXPECT_EQ(-2147483647 - 1, PlayerPrefs::GetInt("prefs_test", 0));
    // The at sign is replaced on reading as well, so either spelling finds the value.
    EXPECT_EQ(-2147483647 - 1, PlayerPrefs::GetInt("prefs@test", 0));
}

TEST(PlayerPrefs, TextThatIsNotAnIntegerGivesTheDefault)
{
    for (const char* text : {"", "12x", "x12", "99999999999", "1.5", " "})
    {
        StoreText("prefs-test-bad", text);
        EXPECT_EQ(7, PlayerPrefs::GetInt("prefs-test-bad", 7)) << '"' << text << '"';
    }
    // Valid text under the same key is read, so the defaults above came from the text itself.
    StoreText("prefs-test-bad", "-12");
    EXPECT_EQ(-12, PlayerPrefs::GetInt("prefs-test-bad", 7));
}
} // namespace
