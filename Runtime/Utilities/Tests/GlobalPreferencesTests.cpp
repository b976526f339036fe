#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <fstream>

#include "Runtime/Utilities/GlobalPreferences.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"

namespace
{
const char* const kDomain = "com.orvik.OrvikPlayer";

// Each test gets a HOME of its own, so it reads files no other test wrote.
class GlobalPreferencesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Home = MakeTempFolder(GetTestHome(), "prefs");
        ASSERT_FALSE(m_Home.empty());
        setenv("HOME", m_Home.c_str(), 1);
    }
    void TearDown() override { setenv("HOME", GetTestHome().c_str(), 1); }

    std::string PrefsFolder() const { return m_Home + "/.config/orvik3d"; }
    std::string PrefsFile() const { return PrefsFolder() + "/" + kDomain; }

    void WritePrefsFile(const std::string& content)
    {
        ASSERT_EQ(0, std::system(("mkdir -p '" + PrefsFolder() + "'").c_str()));
        std::ofstream(PrefsFile(), std::ios::binary) << content;
    }

    // Moves to a fresh HOME holding a copy of this one's preference file, so
    // that the values must be read back from the file.
    void ReopenFromCopy()
    {
        std::string content = ReadFileContent(PrefsFile());
        SetUp();
        WritePrefsFile(content);
    }

    std::string m_Home;
};

TEST_F(GlobalPreferencesTest, RoundTripThroughTheFile)
{
    EXPECT_EQ("", GetGlobalPreference("StandaloneStatsDone"));
    EXPECT_TRUE(GetGlobalBoolPreference("StandaloneStatsDone", true));
    SetGlobalBoolPreference("StandaloneStatsDone", true);
    EXPECT_TRUE(SetGlobalPreference("Name", "with = sign\\and\nnewline"));
    SetGlobalBoolPreference("Off", false);

    ReopenFromCopy();
    EXPECT_EQ("yes", GetGlobalPreference("StandaloneStatsDone"));
    EXPECT_TRUE(GetGlobalBoolPreference("StandaloneStatsDone", false));
    EXPECT_FALSE(GetGlobalBoolPreference("Off", true));
    EXPECT_EQ("with = sign\\and\nnewline", GetGlobalPreference("Name"));

    // Replaced by rename: no temporary file is left beside it.
    std::vector<std::string> names;
    DIR* dir = opendir(PrefsFolder().c_str());
    ASSERT_NE(nullptr, dir);
    while (dirent* e = readdir(dir))
    {
        if (e->d_name[0] != '.')
            names.push_back(e->d_name);
    }
    closedir(dir);
    EXPECT_EQ(std::vector<std::string>{kDomain}, names);
}

TEST_F(GlobalPreferencesTest, OnlyExactYesAndNoAreBooleans)
{
    WritePrefsFile("s:Upper=YES\ns:Lower=yes\ns:No=no\ns:Other=1\ns:Empty=\ni:Number=1\n");
    struct Case
    {
        const char* key;
        bool whenDefaultFalse, whenDefaultTrue;
    };
    const Case cases[] = {
        {"Upper", false, true}, {"Lower", true, true},    {"No", false, false},    {"Other", false, true},
        {"Empty", false, true}, {"Missing", false, true}, {"Number", false, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.whenDefaultFalse, GetGlobalBoolPreference(c.key, false)) << c.key;
        EXPECT_EQ(c.whenDefaultTrue, GetGlobalBoolPreference(c.key, true)) << c.key;
    }
}

TEST_F(GlobalPreferencesTest, MalformedLinesAreSkippedAndNothingCanBeForged)
{
    WritePrefsFile("s:Good=1\n"
                   "s:no separator\n"
                   "s:=no key\n"
                   "s:Bad\\qescape=2\n"
                   "s:Trailing=backslash\\\n"
                   "s:Bytes=\xff\xfe\n"
                   "s:Escaped=a\\nInjected=yes\n"
                   "Untyped=yes\n"
                   "s:Last=ok");
    EXPECT_EQ("1", GetGlobalPreference("Good"));
    EXPECT_EQ("", GetGlobalPreference("Bad\\qescape"));
    EXPECT_EQ("", GetGlobalPreference("Trailing"));
    EXPECT_EQ("", GetGlobalPreference("Bytes"));
    EXPECT_EQ("a\nInjected=yes", GetGlobalPreference("Escaped"));
    EXPECT_EQ("", GetGlobalPreference("Injected"));
    EXPECT_EQ("ok", GetGlobalPreference("Last"));
    // An untyped line as earlier players wrote it keeps its value.
    EXPECT_EQ("yes", GetGlobalPreference("Untyped"));

    // A value holding a line break cannot add a key once written and read back.
    EXPECT_TRUE(SetGlobalPreference("Evil", "x\nForged=yes"));
    ReopenFromCopy();
    EXPECT_EQ("x\nForged=yes", GetGlobalPreference("Evil"));
    EXPECT_EQ("", GetGlobalPreference("Forged"));
    EXPECT_EQ("1", GetGlobalPreference("Good"));
}

TEST_F(GlobalPreferencesTest, FailuresAreReported)
{
    // Keys and values are ASCII.
    EXPECT_FALSE(SetGlobalPreference("Caf\xc3\xa9", "1"));
    EXPECT_FALSE(SetGlobalPreference("Key", "caf\xc3\xa9"));
    // HOME is a file: nothing can be stored below it.
    std::string file = m_Home + "/plainfile";
    std::ofstream(file) << "x";
    setenv("HOME", file.c_str(), 1);
    EXPECT_FALSE(SetGlobalPreference("Key", "1"));
    setenv("HOME", "", 1);
    EXPECT_FALSE(SetGlobalPreference("Key", "1"));
    EXPECT_EQ("", GetGlobalPreference("Key"));
}
} // namespace
