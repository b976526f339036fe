/*
 * Drives the read manager mostly against a recording file system mounted at "async:/", which logs
 * opens, reads and the reading thread's name. Its gate can hold the reading thread inside an open,
 * so a test can fill the queue while nothing is being served. Most tests build a manager of their
 * own; the large-offset test goes through the global functions and a real file, and must clean up
 * the shared manager itself. Each Read has to outlive its request, because the manager works on
 * the command and buffer inside it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/File/Tests/RecordingFileSystem.h"
#include "Testing/LogCapture.h"
#include "Testing/TestSupport.h"

namespace
{
// A command reading size bytes at offset into its own buffer.
struct Read
{
    // The command keeps a raw pointer into data, so a Read must stay in place, and data must not
    // be resized, until the request is done.
    Read(const std::string& path, uint64_t offset, uint64_t size) : data(size, '\0')
    {
        command.fileName = path;
        command.offset = offset;
        command.size = size;
        command.buffer = &data[0];
    }
    AsyncReadCommand command;
    std::string data;
};

std::string Name(char c)
{
    return std::string("async:/") + c;
}

// Waiting here keeps one request in flight at a time, which makes the order of cache use
// predictable.
void ReadAndWait(AsyncReadManagerThreaded& manager, const std::string& path)
{
    Read read(path, 0, 1);
    manager.Request(&read.command);
    manager.WaitDone(&read.command);
    EXPECT_EQ(AsyncReadCommand::kReadCompleted, read.command.status.load()) << path;
}
} // namespace

TEST(AsyncReadManager, RequestsQueuedBeforeTheThreadWakesAreServedInOrderOnItsThread)
{
    RecordingFileSystem files("async:/");
    files.AddFile("async:/gate", "g");
    for (char c = '0'; c <= '9'; ++c)
        files.AddFile(Name(c), std::string("file ") + c);
    // Forgets what was recorded so far but keeps the files, so the lists checked below start
    // empty.
    files.Clear();

    AsyncReadManagerThreaded manager;
    // Closed before the request, so the thread is certain to stop while opening this file.
    files.CloseGate();
    Read gate("async:/gate", 0, 1);
    manager.Request(&gate.command);
    files.WaitForHeldOpen(); // the thread is busy; the next requests queue up

    std::vector<std::unique_ptr<Read>> reads;
    for (char c = '0'; c <= '9'; ++c)
    {
        // "file " takes five characters, so the byte at offset 5 is the digit: '7' for async:/7.
        // Each buffer therefore shows which file it was filled from.
        reads.push_back(std::make_unique<Read>(Name(c), 5, 1));
        manager.Request(&reads.back()->command);
        // Certain only because the thread is still held at the gate; otherwise the read could
        // already be finished.
        EXPECT_EQ(AsyncReadCommand::kReadInProgress, reads.back()->command.status.load());
    }
    files.OpenGate();
    for (auto& read : reads)
        manager.WaitDone(&read->command);

    std::vector<std::string> expected{"async:/gate"};
    for (char c = '0'; c <= '9'; ++c)
    {
        expected.push_back(Name(c));
        EXPECT_EQ(AsyncReadCommand::kReadCompleted, reads[static_cast<size_t>(c - '0')]->command.status.load());
        EXPECT_EQ(std::string(1, c), reads[static_cast<size_t>(c - '0')]->data);
    }
    EXPECT_EQ(expected, files.Reads());
    for (const std::string& thread : files.ReadThreads())
        EXPECT_EQ("AsyncReadManage", thread); // the name cut to the system's 15 characters
}

TEST(AsyncReadManager, OpenFilesAreKeptAndTheLeastRecentlyUsedIsReplaced)
{
    RecordingFileSystem files("async:/");
    for (char c = 'a'; c <= 'f'; ++c)
        files.AddFile(Name(c), "x");
    files.Clear();
    AsyncReadManagerThreaded manager;
    // Each read raises the use counter by one. After "abcde" the stamps are 1 to 5, and the second
    // a takes 6. Then f (7) evicts b, whose stamp 2 is the lowest, a becomes 8, and b (9) evicts c
    // with stamp 3. Had the hit on a not renewed its stamp, f would have evicted a.
    for (char c : std::string("abcde"
                              "a"
                              "f"
                              "a"
                              "b"))
        ReadAndWait(manager, Name(c));
    // Six files through five slots: f replaced b, the least recently used;
    // reading b again replaced c.
    EXPECT_EQ((std::vector<std::string>{Name('a'), Name('b'), Name('c'), Name('d'), Name('e'), Name('f'), Name('b')}), files.Opens());

    files.Clear();
    // Closing a path that is not cached still completes and must leave the other files open, which
    // the next read of a shows by opening nothing.
    manager.ForceCloseFile("async:/never-opened");
    ReadAndWait(manager, Name('a'));
    EXPECT_TRUE(files.Opens().empty());
    manager.ForceCloseFile(Name('a'));
    ReadAndWait(manager, Name('a'));
    EXPECT_EQ((std::vector<std::string>{Name('a')}), files.Opens());
    manager.ForceCloseAllFiles();
    ReadAndWait(manager, Name('a'));
    // d stayed cached through the evictions above, so its new open shows that the call closed
    // files other than a.
    ReadAndWait(manager, Name('d'));
    EXPECT_EQ((std::vector<std::string>{Name('a'), Name('a'), Name('d')}), files.Opens());
}

TEST(AsyncReadManager, FailedReads)
{
    RecordingFileSystem files("async:/");
    files.AddFile("async:/short", std::string(50, 's'));
    AsyncReadManagerThreaded manager;

    LogCapture console(LogCapture::kConsole);
    Read missing("async:/missing", 0, 4);
    manager.Request(&missing.command);
    manager.WaitDone(&missing.command);
    EXPECT_EQ(AsyncReadCommand::kReadFailed, missing.command.status.load());
    // Counts just the cache's own message, since closing after the failed open may log another
    // line. The message is logged before the status is set, so it is there once the wait returns.
    int openErrors = 0;
    for (const LogCapture::Line& line : console.Take())
        openErrors += line.text.find("Could not open file async:/missing for read") != std::string::npos;
    EXPECT_EQ(1, openErrors);

    // 100 bytes asked 10 before the end: fails, with the 10 delivered.
    Read tail("async:/short", 40, 100);
    manager.Request(&tail.command);
    manager.WaitDone(&tail.command);
    EXPECT_EQ(AsyncReadCommand::kReadFailed, tail.command.status.load());
    EXPECT_EQ(std::string(10, 's'), tail.data.substr(0, 10));

    Read unknown("async:/short", 0, 1);
    // Not one of the request kinds. The file exists and the range is valid, so the failure can
    // only come from the kind.
    unknown.command.requestKind = 7;
    manager.Request(&unknown.command);
    manager.WaitDone(&unknown.command);
    EXPECT_EQ(AsyncReadCommand::kReadFailed, unknown.command.status.load());
}

TEST(AsyncReadManager, WaitingOnACommandNotInProgressReturnsAtOnce)
{
    Read never("async:/nothing", 0, 1);
    // Nothing would ever signal this command, so a wait that did not check the status first would
    // hang the test.
    AsyncReadWaitDone(&never.command);
    EXPECT_EQ(AsyncReadCommand::kReadNotRequested, never.command.status.load());
    never.command.status = AsyncReadCommand::kReadCompleted;
    AsyncReadWaitDone(&never.command);
}

TEST(AsyncReadManager, DestroyingTheManagerServesWhatIsQueued)
{
    RecordingFileSystem files("async:/");
    files.AddFile("async:/gate", "g");
    files.AddFile(Name('a'), "A");
    AsyncReadManagerThreaded* manager = new AsyncReadManagerThreaded();
    files.CloseGate();
    Read gate("async:/gate", 0, 1);
    manager->Request(&gate.command);
    files.WaitForHeldOpen();
    // Two commands for one path: the second is served from the file the first left open.
    Read a1(Name('a'), 0, 1), a2(Name('a'), 0, 1);
    manager->Request(&a1.command);
    manager->Request(&a2.command);
    // The destructor waits for the reading thread, which is held at the gate. Deleting on this
    // thread would block before OpenGate could be reached.
    std::thread destroyer([manager] { delete manager; });
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // let the quit be signalled first
    files.OpenGate();
    destroyer.join();
    // No WaitDone is needed: once the destroyer is joined the reading thread has ended. It took a1
    // and a2 in a pass that had already seen the quit.
    EXPECT_EQ(AsyncReadCommand::kReadCompleted, gate.command.status.load());
    EXPECT_EQ(AsyncReadCommand::kReadCompleted, a1.command.status.load());
    EXPECT_EQ(AsyncReadCommand::kReadCompleted, a2.command.status.load());
}

TEST(AsyncReadManager, OffsetsBeyondFourGiB)
{
    const std::string path = GetTestHome() + "/async-sparse";
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // 4294967296 + 12345 = 4294979641. An offset cut to 32 bits would read at 12345, inside the
    // unwritten gap, and get zeros instead of the marker. The cast to off_t comes before the shift
    // because 4 << 30 does not fit an int.
    const off_t far = (off_t(4) << 30) + 12345;
    ASSERT_EQ(6, pwrite(fd, "marker", 6, far));
    close(fd);

    Read read(path, static_cast<uint64_t>(far), 6);
    AsyncReadRequest(&read.command);
    AsyncReadWaitDone(&read.command);
    EXPECT_EQ(AsyncReadCommand::kReadCompleted, read.command.status.load());
    EXPECT_EQ("marker", read.data);
    AsyncReadForceCloseFile(path);
    AsyncReadForceCloseAllFiles();
    // Ends the thread that the first AsyncReadRequest started, so it does not outlive this test.
    CleanupAsyncReadManager();
    unlink(path.c_str());
}
