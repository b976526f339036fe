// The game's typed preferences.
#include <gtest/gtest.h>

#include "Runtime/Settings/PlayerPrefs.h"

namespace
{
// The value is stored under the key with the at sign and read back under both spellings.
TEST(PlayerPrefs, AtSignsBecomeUnderscoresAndBothSpellingsFindTheValue)
{
    EXPECT_FALSE(PlayerPrefs::HasKey("prefs-test-missing"));
    EXPECT_EQ(-3, PlayerPrefs::GetInt("prefs-test-missing", -3));
    // The smallest 32-bit int, written as a subtraction because 2147483648 does not fit an int
    // literal. It shows that the full negative range survives.
    EXPECT_TRUE(PlayerPrefs::SetInt("prefs@test", -2147483647 - 1));
    EXPECT_TRUE(PlayerPrefs::HasKey("prefs_test"));
    EXPECT_EQ(-2147483647 - 1, PlayerPrefs::GetInt("prefs_test", 0));
    EXPECT_EQ(-2147483647 - 1, PlayerPrefs::GetInt("prefs@test", 0));
}

// No getter converts: the string "12" is not read as the number 12, and the int 12 is not returned
// as text. A key of another type behaves like a missing one and gives the caller's default.
TEST(PlayerPrefs, EachGetterAnswersOnlyItsOwnType)
{
    PlayerPrefs::SetInt("prefs-int", 12);
    PlayerPrefs::SetFloat("prefs-float", 2.5f);
    PlayerPrefs::SetString("prefs-string", "12");
    struct Case
    {
        const char* key;
        int asInt;
        float asFloat;
        const char* asString;
    };
    // Defaults are -1, -1.0f and "default".
    const Case cases[] = {
        {"prefs-int", 12, -1.0f, "default"},
        {"prefs-float", -1, 2.5f, "default"},
        {"prefs-string", -1, -1.0f, "12"},
        {"prefs-none", -1, -1.0f, "default"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.asInt, PlayerPrefs::GetInt(c.key, -1)) << c.key;
        EXPECT_EQ(c.asFloat, PlayerPrefs::GetFloat(c.key, -1.0f)) << c.key;
        EXPECT_EQ(c.asString, PlayerPrefs::GetString(c.key, "default")) << c.key;
    }
    // A new value of another type replaces the old one.
    PlayerPrefs::SetString("prefs-int", "text");
    // Getting the default 7, not the earlier 12, shows that the int is gone.
    EXPECT_EQ(7, PlayerPrefs::GetInt("prefs-int", 7));
    EXPECT_EQ("text", PlayerPrefs::GetString("prefs-int"));
}

// A set value hides the registered default, and DeleteAll brings that default back.
TEST(PlayerPrefs, RegisteredDefaultsCountAsKeysUntilDeleteAllLeavesOnlyThem)
{
    PlayerPrefs::RegisterDefaultInt("Screenmanager Press alt to display", 1);
    EXPECT_TRUE(PlayerPrefs::HasKey("Screenmanager Press alt to display"));
    EXPECT_EQ(1, PlayerPrefs::GetInt("Screenmanager Press alt to display", 0));
    PlayerPrefs::SetInt("Screenmanager Press alt to display", 0);
    PlayerPrefs::SetString("prefs-delete", "x");
    // The stored 0 has to win over both the registered 1 and the fallback 5.
    EXPECT_EQ(0, PlayerPrefs::GetInt("Screenmanager Press alt to display", 5));

    PlayerPrefs::DeleteKey("prefs-delete");
    EXPECT_FALSE(PlayerPrefs::HasKey("prefs-delete"));
    PlayerPrefs::SetString("prefs-delete", "x");
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("prefs-delete"));
    EXPECT_EQ(1, PlayerPrefs::GetInt("Screenmanager Press alt to display", 0));
}
} // namespace
