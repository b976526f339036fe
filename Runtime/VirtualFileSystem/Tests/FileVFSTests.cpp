/*
 * Checks the free functions of FileVFS: making folders, resolving paths, reading and writing whole
 * files, listing, deleting, replacing moves, and the limit on open files. Relative paths depend on
 * a current directory held by FileSystem, so the tests that set it do so through a scope object
 * that restores it. Where a failure must be reported, the console output is captured and compared.
 * The file limit belongs to the whole process and is therefore changed in a child.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Testing/ChildProcess.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"

namespace
{
// Sets the file system's current directory for one scope.
class CurrentDirectoryScope
{
public:
    // SetCurrentDirectory returns the folder that was set before, so one call both switches and
    // saves.
    explicit CurrentDirectoryScope(const std::string& folder) : m_Saved(FileSystem::SetCurrentDirectory(folder)) {}
    // Runs also when a failed ASSERT leaves the test early, so the next test does not inherit the
    // folder.
    ~CurrentDirectoryScope() { FileSystem::SetCurrentDirectory(m_Saved); }

private:
    std::string m_Saved;
};
} // namespace

TEST(FileVFS, CreateDirectoryRecursive)
{
    const std::string root = ScratchFolder("filevfs-mkdir");
    const std::string deep = root + "/a/b/c/d";
    EXPECT_TRUE(CreateDirectoryRecursive(deep));
    EXPECT_TRUE(IsDirectoryCreated(deep));
    EXPECT_TRUE(CreateDirectoryRecursive(deep));            // exists already
    EXPECT_TRUE(CreateDirectoryRecursive(root + "/x//y/")); // doubled and trailing slashes
    EXPECT_TRUE(IsDirectoryCreated(root + "/x/y"));

    WriteFileContent(root + "/file", "x");
    EXPECT_FALSE(CreateDirectoryRecursive(root + "/file"));       // a file stands there
    EXPECT_FALSE(CreateDirectoryRecursive(root + "/file/below")); // or in a parent's place
    // The failed calls must not have replaced the file with a folder.
    EXPECT_FALSE(IsDirectoryCreated(root + "/file"));

    // The root exists already and so succeeds; an empty path names nothing and fails, even though
    // a relative path is otherwise allowed.
    EXPECT_TRUE(CreateDirectoryRecursive("/"));
    EXPECT_FALSE(CreateDirectoryRecursive(""));
    // A missing folder that cannot be made.
    EXPECT_FALSE(CreateDirectoryRecursive("/proc/self/nothing/here"));

    // Relative paths are made under the current directory, also a single
    // component (whose parent is the current directory itself).
    CurrentDirectoryScope scope(root);
    EXPECT_TRUE(CreateDirectoryRecursive("rel/one/two"));
    EXPECT_TRUE(CreateDirectoryRecursive("single"));
    // Checked by absolute path, which proves the folders were made under root and not under the
    // process's own working directory.
    EXPECT_TRUE(IsDirectoryCreated(root + "/rel/one/two"));
    EXPECT_TRUE(IsDirectoryCreated(root + "/single"));
}

TEST(FileVFS, CreateDirectoryRecursiveEndsForAMissingTopLevelFolder)
{
    // Empty current directory and a top-level folder that does not exist (a
    // HOME pointing nowhere): the call must end, creating the folders where
    // it may.
    CurrentDirectoryScope scope("");
    // The process id makes it unlikely that the folder exists. Walking up from it reaches "/" at
    // once, where the search for an existing parent has to stop.
    const std::string top = "/orvik-vfs-missing-" + std::to_string(getpid());
    const bool made = CreateDirectoryRecursive(top + "/Library/Logs");
    // Whether a folder may be made in "/" depends on the user running the test. Both outcomes are
    // accepted as long as the result agrees with the disk.
    EXPECT_EQ(made, IsDirectoryCreated(top + "/Library/Logs"));
    if (made)
    {
        EXPECT_TRUE(DeleteFileOrDirectory(top));
    }
}

TEST(FileVFS, CreateDirectoryNeedsTheParentAndReportsFailure)
{
    const std::string root = ScratchFolder("filevfs-create");
    // Capturing has to start before the failing call, or its message would be missed.
    LogCapture console(LogCapture::kConsole);
    // Unlike CreateDirectoryRecursive, this makes the last component only.
    EXPECT_FALSE(CreateDirectory(root + "/missing/child"));
    std::vector<LogCapture::Line> lines = console.Take();
    // Exactly one line is expected. The assertion also guards the access to lines[0].
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("CreateDirectory '" + root + "/missing/child' failed: No such file or directory\n", lines[0].text);

    EXPECT_TRUE(CreateDirectory(root + "/child"));
    // An existing folder counts as success, but a file of that name does not, as the last check
    // shows.
    EXPECT_TRUE(CreateDirectory(root + "/child"));
    WriteFileContent(root + "/file", "x");
    EXPECT_FALSE(CreateDirectory(root + "/file"));
}

TEST(FileVFS, QueriesResolveRelativePathsAgainstTheCurrentDirectory)
{
    const std::string root = ScratchFolder("filevfs-query");
    WriteFileContent(root + "/data.bin", "0123456789");
    mkdir((root + "/dir").c_str(), 0755);

    EXPECT_TRUE(IsFileCreated(root + "/data.bin"));
    EXPECT_FALSE(IsFileCreated(root + "/dir"));
    EXPECT_TRUE(IsDirectoryCreated(root + "/dir"));
    EXPECT_FALSE(IsFileCreated(root + "/missing"));
    EXPECT_TRUE(IsPathCreated(root + "/dir"));
    EXPECT_EQ("/abs/x", PathToAbsolutePath("/abs/x"));
    // With an empty current directory a relative path comes back unchanged. This has to run before
    // the scope below and relies on earlier tests having restored the directory.
    EXPECT_EQ("data.bin", PathToAbsolutePath("data.bin")); // no current directory yet

    CurrentDirectoryScope scope(root);
    EXPECT_EQ(root, GetCurrentDirectory());
    EXPECT_EQ(root + "/data.bin", PathToAbsolutePath("data.bin"));
    EXPECT_TRUE(IsFileCreated("data.bin"));
    EXPECT_TRUE(IsDirectoryCreated("dir"));
}

TEST(FileVFS, ReadsAndWritesWholeFiles)
{
    const std::string root = ScratchFolder("filevfs-read");
    const std::string file = root + "/data.bin";
    EXPECT_TRUE(WriteBytesToFile("0123456789", 10, file));
    EXPECT_EQ(10u, GetFileLength(file));
    // A missing file gives 0, the same as an empty one, so the length alone cannot tell whether a
    // file exists.
    EXPECT_EQ(0u, GetFileLength(root + "/missing"));

    char buffer[8] = {};
    // The arguments are offset, then size: 4 bytes from offset 3 of "0123456789" are "3456".
    EXPECT_TRUE(ReadFromFile(file, buffer, 3, 4));
    EXPECT_EQ("3456", std::string(buffer, 4));
    // Offset 10 is the end of the file. Reading nothing there succeeds.
    EXPECT_TRUE(ReadFromFile(file, buffer, 10, 0));
    // From offset 8 only 2 of the 10 bytes are left; a partial read counts as failure.
    EXPECT_FALSE(ReadFromFile(file, buffer, 8, 4)); // fewer bytes than asked
    // UINT64_MAX + 1 wraps to 0, so a bounds check that simply added offset and size would let
    // this through.
    EXPECT_FALSE(ReadFromFile(file, buffer, UINT64_MAX, 1));
    EXPECT_FALSE(ReadFromFile(root + "/missing", buffer, 0, 1));

    std::string text = "untouched";
    EXPECT_TRUE(ReadStringFromFile(text, file));
    EXPECT_EQ("0123456789", text);
    // A failed read leaves the caller's string as it was instead of clearing it.
    text = "untouched";
    EXPECT_FALSE(ReadStringFromFile(text, root + "/missing"));
    EXPECT_EQ("untouched", text);

    // Starts with three elements so that both outcomes show: the failed read keeps them, while the
    // successful read of an empty file must drop them.
    dynamic_array<uint8_t> bytes(3, uint8_t(7));
    EXPECT_FALSE(ReadBufferFromFile(bytes, root + "/missing"));
    EXPECT_EQ(3u, bytes.size());
    EXPECT_TRUE(WriteBytesToFile("", 0, root + "/empty"));
    EXPECT_TRUE(ReadBufferFromFile(bytes, root + "/empty"));
    EXPECT_TRUE(bytes.empty());
    EXPECT_TRUE(ReadBufferFromFile(bytes, file));
    EXPECT_EQ("0123456789", std::string(bytes.begin(), bytes.end()));

    EXPECT_FALSE(WriteBytesToFile("x", 1, root + "/missing/file"));
}

TEST(FileVFS, LengthsBeyondFourGiB)
{
    const std::string file = ScratchFolder("filevfs-large") + "/sparse";
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // 5 * 2^30 + 3 is 5368709123 bytes. Cut to 32 bits it would be 1073741827, so a narrow length
    // anywhere on the way is noticed. The cast comes before the shift because 5 << 30 does not fit
    // an int.
    const off_t length = (off_t(5) << 30) + 3;
    // ftruncate extends the file without writing data, so on file systems with sparse files the
    // test needs hardly any disk space.
    ASSERT_EQ(0, ftruncate(fd, length));
    close(fd);
    EXPECT_EQ(static_cast<size_t>(length), GetFileLength(file));
}

TEST(FileVFS, FolderContentsAndDeletes)
{
    const std::string root = ScratchFolder("filevfs-contents");
    mkdir((root + "/sub").c_str(), 0755);
    WriteFileContent(root + "/a", "a");
    WriteFileContent(root + "/sub/b", "b");

    std::set<std::string> paths;
    EXPECT_TRUE(GetFolderContentsAtPath(root, paths));
    // Entries are full paths, and folders carry no trailing slash. The shallow listing names sub
    // but not its contents.
    EXPECT_EQ((std::set<std::string>{root + "/a", root + "/sub"}), paths);
    paths.clear();
    EXPECT_TRUE(GetDeepFolderContentsAtPath(root, paths));
    EXPECT_EQ((std::set<std::string>{root + "/a", root + "/sub", root + "/sub/b"}), paths);
    paths.clear();
    // Listing a missing folder succeeds with no entries, so a true result does not prove that the
    // folder exists.
    EXPECT_TRUE(GetFolderContentsAtPath(root + "/missing", paths));
    EXPECT_TRUE(paths.empty());

    // DeleteFile refuses a folder. DeleteFileOrDirectory below takes sub together with the file
    // still inside it.
    EXPECT_FALSE(DeleteFile(root + "/sub"));
    EXPECT_TRUE(DeleteFile(root + "/a"));
    EXPECT_TRUE(DeleteFileOrDirectory(root + "/sub"));
    EXPECT_FALSE(IsPathCreated(root + "/sub"));

    EXPECT_TRUE(CreateFile(root + "/new"));
    EXPECT_TRUE(IsFileCreated(root + "/new"));
    EXPECT_FALSE(CreateFile(root + "/missing/new"));
}

TEST(FileVFS, MoveReplaceFile)
{
    const std::string root = ScratchFolder("filevfs-move");
    WriteFileContent(root + "/from", "new");
    // Longer than the new contents, so a replacement that merely wrote over the start would leave
    // a tail and fail the comparison.
    WriteFileContent(root + "/to", "old contents");
    EXPECT_TRUE(MoveReplaceFile(root + "/from", root + "/to"));
    std::string text;
    EXPECT_TRUE(ReadStringFromFile(text, root + "/to"));
    EXPECT_EQ("new", text);
    EXPECT_FALSE(IsPathCreated(root + "/from"));

    // A missing source leaves the destination alone.
    EXPECT_FALSE(MoveReplaceFile(root + "/from", root + "/to"));
    EXPECT_TRUE(IsFileCreated(root + "/to"));

    mkdir((root + "/dir").c_str(), 0755);
    LogCapture console(LogCapture::kConsole);
    // A folder as source is refused and reported, although the destination exists and could be
    // replaced.
    EXPECT_FALSE(MoveReplaceFile(root + "/dir", root + "/to"));
    std::vector<LogCapture::Line> lines = console.Take();
    ASSERT_FALSE(lines.empty());
    // Only part of the first line is compared; what surrounds the text is left open.
    EXPECT_NE(std::string::npos, lines[0].text.find("Path " + root + "/dir is a directory"));
}

TEST(FileVFS, SetupFileLimits)
{
    struct rlimit before;
    getrlimit(RLIMIT_NOFILE, &before);
    // A user other than root cannot raise the hard limit, so one below 10240 makes the expected
    // result unreachable. Root is let through whatever the limit is.
    if (geteuid() != 0 && before.rlim_max < 10240)
        GTEST_SKIP() << "the hard limit cannot be raised here";
    // The call may lower the hard limit, which an ordinary process cannot raise again. In a child
    // the change ends with that process and the remaining tests keep their limits.
    ChildResult child = RunInChild(
        []
        {
            ChildReport report;
            SetupFileLimits();
            struct rlimit limit;
            getrlimit(RLIMIT_NOFILE, &limit);
            // Root may raise the hard limit; anyone may lower it.
            report.Equal(limit.rlim_cur, rlim_t(10240), "soft limit");
            report.Equal(limit.rlim_max, rlim_t(10240), "hard limit");
            return report.Text();
        });
    EXPECT_EQ(0, child.exitCode);
    // The child returns its mismatches as text, so an empty report means that both limits were as
    // expected.
    EXPECT_EQ("", child.report);
}
