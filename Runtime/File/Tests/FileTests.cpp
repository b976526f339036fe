/*
 * Checks File on real files in the test home, on a recording file system for failed opens, and
 * StreamedResource's comparison. The position is checked after each kind of transfer, as File
 * computes it itself from the counts it gets back. Tests that change state outside their own
 * objects, such as the current directory, put it back at the end.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "Runtime/File/File.h"
#include "Runtime/File/StreamedResource.h"
#include "Runtime/File/Tests/RecordingFileSystem.h"
#include "Testing/LogCapture.h"
#include "Testing/TestSupport.h"

namespace
{
std::string Scratch(const std::string& name)
{
    return GetTestHome() + "/file-" + name;
}
} // namespace

TEST(File, PositionFollowsReadsAndWrites)
{
    const std::string path = Scratch("position");
    File file;
    ASSERT_TRUE(file.Open(path, File::kReadWritePermission));
    EXPECT_TRUE(file.IsValid());
    std::string data(104, 'd');
    EXPECT_TRUE(file.Write(data.data(), static_cast<int64_t>(data.size())));
    EXPECT_EQ(104, file.GetPosition());
    EXPECT_EQ(104, file.GetFileLength());

    char buffer[10];
    EXPECT_EQ(4, file.Read(100, buffer, 10)); // short read at the end
    EXPECT_EQ(104, file.GetPosition());
    EXPECT_EQ(10, file.Read(50, buffer, 10));
    EXPECT_EQ(60, file.GetPosition());
    // A negative position is refused before the accessor is reached, so the position stays at 60.
    EXPECT_EQ(0, file.Read(-1, buffer, 1));
    EXPECT_TRUE(file.Write(buffer, 0));
    // Starts 96 bytes past the 104-byte end. The position follows the write, 200 + 3 = 203, not
    // the old length.
    EXPECT_TRUE(file.Write(200, "end", 3));
    EXPECT_EQ(203, file.GetPosition());
    EXPECT_TRUE(file.SetFileLength(10));
    EXPECT_EQ(10, file.GetFileLength());
    EXPECT_TRUE(file.Close());

    // Closed: nothing is read or written.
    EXPECT_FALSE(file.IsValid());
    EXPECT_EQ(0, file.Read(0, buffer, 1));
    EXPECT_FALSE(file.Write(buffer, 1));
    // With no accessor left there is nothing that can fail, so a second close reports success.
    EXPECT_TRUE(file.Close());
}

TEST(File, PositionsBeyondTwoGiB)
{
    const std::string path = Scratch("large");
    // 3221225472 + 7 = 3221225479, above the signed 32-bit limit of 2147483647.
    const int64_t far = (int64_t(3) << 30) + 7;
    {
        // The inner scope closes the writer through its destructor, so the bytes are written out
        // before the file is opened again.
        File file;
        ASSERT_TRUE(file.Open(path, File::kWritePermission));
        EXPECT_TRUE(file.Write(far, "far", 3));
        EXPECT_EQ(far + 3, file.GetPosition());
    }
    File file;
    ASSERT_TRUE(file.Open(path, File::kReadPermission));
    EXPECT_EQ(far + 3, file.GetFileLength());
    char buffer[3] = {};
    EXPECT_EQ(3, file.Read(far, buffer, 3));
    EXPECT_EQ("far", std::string(buffer, 3));
    file.Close();
    unlink(path.c_str());
}

TEST(File, RetriesAFailedOpenOnlyWhenAsked)
{
    RecordingFileSystem files("retry:/");
    for (int behavior : {File::kNormalBehavior, File::kSilentReturnOnOpenFail, File::kRetryOnOpenFail})
    {
        files.Clear();
        LogCapture console(LogCapture::kConsole);
        File file;
        EXPECT_FALSE(file.Open("retry:/missing", File::kReadPermission, behavior));
        EXPECT_FALSE(file.IsValid());
        // The silent flag changes nothing in File, so it gives one attempt like normal behavior.
        // The retry case makes this test sleep about 0.8 s.
        EXPECT_EQ(behavior == File::kRetryOnOpenFail ? 5u : 1u, files.Opens().size()) << behavior;
        // Memory files refuse to close what never opened, which is reported.
        std::vector<LogCapture::Line> lines = console.Take();
        // One line even after five attempts, because Close runs once, after the last of them.
        ASSERT_EQ(1u, lines.size());
        EXPECT_NE(std::string::npos, lines[0].text.find("Closing file retry:/missing"));
    }
}

TEST(File, CloseReleasesALock)
{
    const std::string path = Scratch("__lock");
    File holder;
    ASSERT_TRUE(holder.Open(path, File::kWritePermission));
    EXPECT_TRUE(holder.Lock(File::kExclusive, false));
    File other;
    ASSERT_TRUE(other.Open(path, File::kReadPermission));
    // The refused lock returns false at once instead of waiting for the holder.
    EXPECT_FALSE(other.Lock(File::kExclusive, false));
    // No explicit unlock came before this: Release does it, or the next lock would fail.
    EXPECT_TRUE(holder.Close());
    EXPECT_TRUE(other.Lock(File::kExclusive, false));
    EXPECT_TRUE(other.Lock(File::kUnlock, false));
}

TEST(File, CurrentDirectory)
{
    // The directory is shared by the whole process, so it is saved here and restored last.
    const std::string saved = File::GetCurrentDirectory();
    File::SetCurrentDirectory("/data");
    EXPECT_EQ("/data", File::GetCurrentDirectory());
    File::CleanupClass();
    EXPECT_EQ("", File::GetCurrentDirectory());
    File::SetCurrentDirectory(saved);
}

TEST(StreamedResource, EqualOnlyWhenEveryFieldIs)
{
    StreamedResource a;
    a.m_Source = "res.resource";
    a.m_Offset = 16;
    a.m_Size = 100;
    StreamedResource b = a;
    EXPECT_EQ(a, b);
    b.m_Offset = 17;
    EXPECT_NE(a, b);
    // Starting again from a leaves the source as the only difference, in its last letter and with
    // equal length.
    b = a;
    b.m_Source = "res.resourcf";
    EXPECT_NE(a, b);
}
