/*
 * Checks the FileUtilities helpers for moves, temporary names, project-relative paths, dates,
 * links, ignored names and application folders. Tests that touch the disk work in scratch folders
 * and compare results with files they wrote themselves. The current directory and the application
 * path outlive a single test, so a test that changes one saves the old value first and restores it
 * as its last step.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/Utilities/OrvikGUID.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"

TEST(FileUtilities, IsParentDirectoryCreated)
{
    const std::string root = ScratchFolder("fileutil-parent");
    // A bare name has no folder part, and that counts as an existing parent.
    EXPECT_TRUE(IsParentDirectoryCreated("name"));
    EXPECT_TRUE(IsParentDirectoryCreated(root + "/name"));
    EXPECT_FALSE(IsParentDirectoryCreated(root + "/missing/name"));
    EXPECT_TRUE(IsParentDirectoryCreated("/name")); // the root is a folder
}

TEST(FileUtilities, MoveFileOrDirectory)
{
    const std::string root = ScratchFolder("fileutil-move");
    WriteFileContent(root + "/a.txt", "A");
    // The destination's folder is not created on demand. The next move starts from the same
    // source, so it also shows that the failed one left a.txt in place.
    EXPECT_FALSE(MoveFileOrDirectory(root + "/a.txt", root + "/missing/b.txt"));
    EXPECT_TRUE(MoveFileOrDirectory(root + "/a.txt", root + "/b.txt"));
    EXPECT_EQ("A", ReadFileContent(root + "/b.txt"));

    mkdir((root + "/Folder").c_str(), 0755);
    WriteFileContent(root + "/Folder/inside", "I");
    EXPECT_FALSE(MoveFileOrDirectory(root + "/b.txt", root + "/Folder")); // onto an existing folder
    EXPECT_EQ("A", ReadFileContent(root + "/b.txt"));

    // Only the letter case differs: allowed.
    EXPECT_TRUE(MoveFileOrDirectory(root + "/Folder", root + "/folder"));
    EXPECT_EQ("I", ReadFileContent(root + "/folder/inside"));
    EXPECT_FALSE(MoveFileOrDirectory(root + "/nothing", root + "/other"));
}

TEST(FileUtilities, UniqueTempPathsAndWritableFolders)
{
    const std::string root = ScratchFolder("fileutil-temp");
    const std::string prefix = root + "/t-";
    const std::string a = GetUniqueTempPath(prefix);
    // The name is the prefix followed by 32 characters, which must parse to something other than a
    // default GUID. Two calls with the same prefix have to differ.
    ASSERT_EQ(prefix.size() + 32, a.size());
    EXPECT_EQ(prefix, a.substr(0, prefix.size()));
    EXPECT_NE(OrvikGUID(), StringToGUID(a.substr(prefix.size())));
    EXPECT_NE(a, GetUniqueTempPath(prefix));
    // The fixed part "Temp/OrvikTempFile-" is 19 characters long; the rest varies from call to
    // call.
    EXPECT_EQ("Temp/OrvikTempFile-", GetUniqueTempPathInProject().substr(0, 19));

    EXPECT_TRUE(IsDirectoryWritable(root + "/"));
    EXPECT_FALSE(IsDirectoryWritable(root + "/missing/"));
    // Making up a path creates nothing: the caller gets a name, not a file.
    EXPECT_FALSE(IsFileCreated(a));
}

TEST(FileUtilities, ProjectRelativePath)
{
    // Relative to the file system's current directory.
    const std::string saved = FileSystem::SetCurrentDirectory(GetTestHome());
    const std::string cwd = GetCurrentDirectory();
    // The cases below append to cwd and rely on it being exactly the test home.
    ASSERT_EQ(GetTestHome(), cwd);
    // The upper-case copy shows that the project folder is matched without regard to case, while
    // the remainder comes back as it was passed in. The cast to unsigned char is needed because
    // toupper is undefined for negative char values.
    std::string upper = cwd;
    for (char& c : upper)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ("Assets/x.png", GetProjectRelativePath(cwd + "/Assets/x.png"));
    EXPECT_EQ("Assets/x.png", GetProjectRelativePath(upper + "/Assets/x.png"));
    // Extra slashes after the project folder are dropped, so the result never starts with one.
    EXPECT_EQ("Assets", GetProjectRelativePath(cwd + "//Assets"));
    // A shared beginning is not enough. With cwd "/tmp/home" this is "/tmp/homeOther/x", a sibling
    // of the project. Relative input and the project folder itself give an empty string too.
    EXPECT_EQ("", GetProjectRelativePath(cwd + "Other/x"));
    EXPECT_EQ("", GetProjectRelativePath("Assets/x.png"));
    EXPECT_EQ("", GetProjectRelativePath(cwd));
    FileSystem::SetCurrentDirectory(saved);
}

TEST(FileUtilities, ModificationDatesAndSymlinks)
{
    const std::string root = ScratchFolder("fileutil-dates");
    const std::string file = root + "/f";
    WriteFileContent(file, "x");
    struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(0, utimensat(AT_FDCWD, file.c_str(), old, 0));
    EXPECT_EQ(DateTime::FromSecondsSinceEpoch(1000000000), GetContentModificationDate(file));

    // Taken before the call, so the new date cannot be earlier. Equality is accepted because both
    // may fall into the same unit of time.
    const DateTime before = GetCurrentTimeAsDateTime();
    EXPECT_TRUE(SetContentModificationDateToCurrentTime(file));
    EXPECT_LE(before.lowSeconds, GetContentModificationDate(file).lowSeconds);
    EXPECT_FALSE(SetContentModificationDateToCurrentTime(root + "/missing"));
    // For a missing file the date is a default DateTime, the sole sign of failure here.
    EXPECT_EQ(DateTime(), GetContentModificationDate(root + "/missing"));

    // The target "f" is relative to the folder holding the link, not to the current directory, so
    // resolving has to join it with root.
    ASSERT_EQ(0, symlink("f", (root + "/rel-link").c_str()));
    ASSERT_EQ(0, symlink(file.c_str(), (root + "/abs-link").c_str()));
    EXPECT_TRUE(IsSymlink(root + "/rel-link"));
    EXPECT_FALSE(IsSymlink(file));
    EXPECT_EQ(file, ResolveSymlinks(root + "/rel-link"));
    EXPECT_EQ(file, ResolveSymlinks(root + "/abs-link"));
    EXPECT_EQ(file, ResolveSymlinks(file));
    EXPECT_EQ("", ResolveSymlinks(""));
}

TEST(FileUtilities, ShouldIgnoreFile)
{
    struct Case
    {
        const char* name;
        bool ignore;
    };
    // The near misses mark the limits of the rules: "cvsfile" is kept because CVS must be the
    // whole name, "tmp" because the dot is required, and "x.tmpl" because .tmp must end the name.
    const Case cases[] = {
        {"", true},      {".hidden", true}, {"CVS", true},       {"cvs", true},      {"Cvs", true},  {"file~", true},
        {"a.TMP", true}, {"a.tmp", true},   {"file.txt", false}, {"cvsfile", false}, {"tmp", false}, {"x.tmpl", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.ignore, ShouldIgnoreFile(c.name, std::strlen(c.name))) << c.name;
    // Only the given length is looked at.
    EXPECT_TRUE(ShouldIgnoreFile("cvs.txt", 3));
}

TEST(FileUtilities, FoldersOfTheFileSystem)
{
    const std::string home = GetTestHome();
    EXPECT_EQ(home + "/Library/Application Support", GetUserAppDataFolder());
    EXPECT_EQ(home + "/Library/Caches", GetUserAppCacheFolder());
    EXPECT_EQ(home + "/.config/orvik3d", GetUserConfigFolder());

    const std::string saved = GetApplicationPath();
    // The test creates no such folder; the expected paths follow from the string alone, with
    // "/games" as its parent.
    SetApplicationPath("/games/MyGame");
    EXPECT_EQ("/games/MyGame", GetApplicationPath());
    EXPECT_EQ("/games", GetApplicationFolder());
    EXPECT_EQ("/games/MyGame/Contents", GetApplicationContentsPath());
    EXPECT_EQ("/games/MyGame/Contents/Resources/Data/Managed", GetApplicationManagedPath());
    // Later tests in this process would otherwise see the made-up path.
    SetApplicationPath(saved);
}
