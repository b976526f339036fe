/*
 * Checks how the persistent data, temporary cache, app data and streaming assets paths follow from
 * the environment, the player settings and the folders that already exist. The fixture points HOME
 * and TMPDIR at empty folders and installs its own settings; the tests then create folders through
 * the shell and compare the returned path, and often the disk, with what they expect. The
 * environment, the settings pointer and the application path belong to the whole process, so they
 * are put back afterwards. The data folder can't be put back: the last test needs to be the first
 * to select it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "Runtime/Misc/ApplicationDataPaths.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Testing/TestSupport.h"

namespace
{
// Callers put paths in single quotes because of names such as "Application Support". A failing
// command ends this helper alone; the calling test goes on with the failure recorded.
void Shell(const std::string& command)
{
    ASSERT_EQ(0, std::system(command.c_str())) << command;
}

// Each test gets a fresh HOME and TMPDIR below the test home, and installed
// player settings for "My Company" / "Game 2".
class ApplicationDataPaths : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Root = GetTestHome() + "/paths-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_Home = m_Root + "/home";
        m_Temp = m_Root + "/tmp";
        Shell("rm -rf '" + m_Root + "' && mkdir -p '" + m_Home + "' '" + m_Temp + "'");
        m_SavedHome = std::getenv("HOME");
        const char* tmpdir = std::getenv("TMPDIR");
        // An unset TMPDIR and an empty one are different states, and the flag lets TearDown
        // restore either.
        m_HadTmpdir = tmpdir != nullptr;
        m_SavedTmpdir = m_HadTmpdir ? tmpdir : "";
        setenv("HOME", m_Home.c_str(), 1);
        setenv("TMPDIR", m_Temp.c_str(), 1);

        m_Settings.companyName = "My Company";
        m_Settings.productName = "Game 2";
        m_Settings.bundleIdentifier = "com.example.game";
        SetPlayerSettingsPtr(&m_Settings);
    }
    void TearDown() override
    {
        // The pointer leads to a member of this fixture, so it must not outlive the test.
        SetPlayerSettingsPtr(nullptr);
        setenv("HOME", m_SavedHome.c_str(), 1);
        if (m_HadTmpdir)
            setenv("TMPDIR", m_SavedTmpdir.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

    std::string Base() const { return m_Home + "/Library/Application Support"; }
    std::string Caches() const { return m_Home + "/Library/Caches"; }

    std::string m_Root, m_Home, m_Temp;
    std::string m_SavedHome, m_SavedTmpdir;
    bool m_HadTmpdir = false;
    PlayerSettings m_Settings;
};

// The broken form replaces the character after an illegal one, the correct form the illegal one
// itself. In "a.b-c" the '.' turns b into '_' and the '-' turns c into '_', giving "a._-_". What
// counts is the original character: in "a..b" the second '.' is itself replaced and still triggers
// for b. UTF-8 is handled byte by byte, so a two-byte letter becomes two underscores in the
// correct form.
TEST(ConvertToLegalPathName, BrokenAndCorrectForms)
{
    struct Case
    {
        std::string in;
        std::string broken;
        std::string correct;
    };
    const Case cases[] = {
        {"a.b-c", "a._-_", "a_b_c"},
        {"a..b", "a.__", "a__b"},
        {"", "", ""},
        {".", ".", "_"},
        {"abc.", "abc.", "abc_"}, // the last character never triggers
        {"My Company\t1", "My Company\t1", "My Company\t1"},
        {"../x", ".___", "___x"},
        {"a/b", "a/_", "a_b"},
        {"\xC3\xA9t\xC3\xA9", "\xC3__\xC3_", "__t__"},
        {std::string("a\0b", 3), std::string("a\0_", 3), "a_b"},
    };
    for (const Case& c : cases)
    {
        std::string broken = c.in;
        ConvertToLegalPathNameBroken(broken);
        EXPECT_EQ(c.broken, broken) << c.in;
        std::string correct = c.in;
        ConvertToLegalPathNameCorrectly(correct);
        EXPECT_EQ(c.correct, correct) << c.in;
    }
}

TEST_F(ApplicationDataPaths, Appendix)
{
    // The argument true selects company and product in the broken form, false the bundle
    // identifier.
    m_Settings.companyName = "a.b-c";
    EXPECT_EQ("a._-_/Game 2", GetApplicationSpecificDataPathAppendix(true));
    EXPECT_EQ("com.example.game", GetApplicationSpecificDataPathAppendix(false));
}

TEST_F(ApplicationDataPaths, PersistentPathIsCreatedBelowTheBaseByIdentifier)
{
    const std::string expected = Base() + "/com.example.game";
    EXPECT_EQ(expected, GetPersistentDataPathApplicationSpecific());
    EXPECT_TRUE(IsDirectoryCreated(expected));
    EXPECT_FALSE(IsDirectoryCreated(Base() + "/My Company"));
}

TEST_F(ApplicationDataPaths, PersistentPathPrefersExistingFolders)
{
    struct Case
    {
        const char* existing; // relative to HOME
        const char* expected;
    };
    const Case cases[] = {
        {"Library/Application Support/My Company/Game 2", "Library/Application Support/My Company/Game 2"},
        {"Library/Caches/My Company/Game 2", "Library/Caches/My Company/Game 2"},
        {"Library/Caches/com.example.game", "Library/Caches/com.example.game"},
    };
    for (const Case& c : cases)
    {
        // Library is removed first, so the folder of this case is the only candidate on disk.
        Shell("rm -rf '" + m_Home + "/Library' && mkdir -p '" + m_Home + "/" + c.existing + "'");
        EXPECT_EQ(m_Home + "/" + c.expected, GetPersistentDataPathApplicationSpecific()) << c.existing;
        // Nothing new is created when an older folder answers.
        EXPECT_FALSE(IsDirectoryCreated(Base() + "/com.example.game")) << c.existing;
    }
    // The legacy folder in the caches wins over the identifier folder there.
    Shell("mkdir -p '" + Caches() + "/My Company/Game 2' '" + Caches() + "/com.example.game'");
    EXPECT_EQ(Caches() + "/My Company/Game 2", GetPersistentDataPathApplicationSpecific());
}

TEST_F(ApplicationDataPaths, EmptyNamesNeverMakeASharedFolderTheGamesOwn)
{
    m_Settings.companyName = "";
    m_Settings.productName = "";
    // Both shared folders exist, so a check for existence alone would accept them for the empty
    // names.
    Shell("mkdir -p '" + Caches() + "' '" + Base() + "'");
    EXPECT_EQ(Base() + "/com.example.game", GetPersistentDataPathApplicationSpecific());
    EXPECT_EQ(m_Temp + "/com.example.game", GetTemporaryCachePathApplicationSpecific());
    // The broken conversion leaves a lone "." as it is, so the legacy path would be the existing
    // Caches folder itself.
    m_Settings.companyName = ".";
    m_Settings.productName = ".";
    EXPECT_EQ(Base() + "/com.example.game", GetPersistentDataPathApplicationSpecific());
}

TEST_F(ApplicationDataPaths, PersistentPathFailures)
{
    setenv("HOME", "", 1);
    EXPECT_EQ("", GetPersistentDataPathApplicationSpecific());
    unsetenv("HOME");
    EXPECT_EQ("", GetPersistentDataPathApplicationSpecific());
    // The folder cannot be created: the base is a file.
    setenv("HOME", m_Home.c_str(), 1);
    // With a file at the base path no directory can be made below it.
    Shell("mkdir -p '" + m_Home + "/Library' && touch '" + Base() + "'");
    EXPECT_EQ("", GetPersistentDataPathApplicationSpecific());
}

TEST_F(ApplicationDataPaths, TemporaryCachePath)
{
    EXPECT_EQ(m_Temp + "/com.example.game", GetTemporaryCachePathApplicationSpecific());
    EXPECT_TRUE(IsDirectoryCreated(m_Temp + "/com.example.game"));

    // A trailing '/' on TMPDIR does not double the separator; an existing
    // legacy folder is preferred.
    setenv("TMPDIR", (m_Temp + "/").c_str(), 1);
    Shell("mkdir -p '" + m_Temp + "/My Company/Game 2'");
    EXPECT_EQ(m_Temp + "/My Company/Game 2", GetTemporaryCachePathApplicationSpecific());

    unsetenv("TMPDIR");
    EXPECT_EQ("", GetTemporaryCachePathApplicationSpecific());
    setenv("TMPDIR", "", 1);
    EXPECT_EQ("", GetTemporaryCachePathApplicationSpecific());
}

TEST_F(ApplicationDataPaths, AppDataAndStreamingAssetsPaths)
{
    const std::string game = m_Root + "/Game";
    Shell("mkdir -p '" + game + "/Contents/Resources/Data'");
    std::ofstream(game + "/Contents/Resources/Data/mainData") << "data";
    struct RestoreApplicationPath
    {
        // A destructor also runs when the ASSERT below returns early.
        ~RestoreApplicationPath() { SetApplicationPath(""); }
    } restore;
    SetApplicationPath(game);
    EXPECT_EQ(game + "/Contents", GetAppDataPath());
    // The data folder is chosen once per process: this is the first choice.
    ASSERT_EQ(game + "/Contents/Resources/Data", SelectDataFolder()) << "the data folder was chosen before this test";
    // Not checked for existence.
    EXPECT_EQ(game + "/Contents/Resources/Data/StreamingAssets", GetStreamingAssetsPath());
    EXPECT_FALSE(IsDirectoryCreated(GetStreamingAssetsPath()));
}
} // namespace
