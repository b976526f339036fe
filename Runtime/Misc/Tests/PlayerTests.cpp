/*
 * Checks the order in which FindDataFolder tries its candidate folders, using real directory trees
 * built under the test home, and then the installing and clearing of the global player settings
 * pointer. The two tests share nothing but the process, so the second one relies on the pointer
 * being null when it starts.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "Runtime/Misc/Player.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Testing/TestSupport.h"

namespace
{
// Builds <root>/Game (the application folder) with "mainData" in the named
// folders, relative to <root>.
std::string MakeLayout(const char* name, const std::vector<std::string>& dataFolders)
{
    std::string root = GetTestHome() + "/" + name;
    // The old tree is removed first, so a mainData from an earlier run cannot win the search.
    EXPECT_EQ(0, std::system(("rm -rf '" + root + "' && mkdir -p '" + root + "/Game'").c_str()));
    for (const std::string& folder : dataFolders)
    {
        EXPECT_EQ(0, std::system(("mkdir -p '" + root + "/" + folder + "'").c_str()));
        std::ofstream(root + "/" + folder + "/mainData") << "data";
    }
    return root;
}

TEST(Player, FindDataFolderPrefersBundleFolders)
{
    struct Case
    {
        std::vector<std::string> folders;
        std::string expected; // relative to the root, empty for none
    };
    const Case cases[] = {
        {{"Game/Contents/Resources/Data", "Game/Contents/Data", "Data"}, "Game/Contents/Resources/Data"},
        {{"Game/Contents/Data", "Data"}, "Game/Contents/Data"},
        {{"Data"}, "Data"},
        {{"Game/Data", "Game/Contents/Resources"}, ""}, // mainData in the wrong places
        {{}, ""},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        // The index is raised here, so the failure message counts cases from 1 while the folder
        // names count from 0.
        std::string root = MakeLayout(("layout" + std::to_string(index++)).c_str(), c.folders);
        std::string found = FindDataFolder(root + "/Game", root);
        // No match must give an empty string, not the bare root.
        EXPECT_EQ(c.expected.empty() ? std::string() : root + "/" + c.expected, found) << "case " << index;
    }
}

TEST(Player, SettingsPointerIsNullUntilInstalled)
{
    EXPECT_EQ(nullptr, GetPlayerSettingsPtr());
    PlayerSettings settings;
    EXPECT_TRUE(settings.usePlayerLog);
    SetPlayerSettingsPtr(&settings);
    EXPECT_EQ(&settings, GetPlayerSettingsPtr());
    EXPECT_EQ(&settings, &GetPlayerSettings());
    // Cleared while the local settings object still exists, so the pointer never dangles.
    SetPlayerSettingsPtr(nullptr);
    EXPECT_EQ(nullptr, GetPlayerSettingsPtr());
}
} // namespace
