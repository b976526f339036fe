// Copying a file's bytes: within the local disk, across handlers, and what a
// failing source or destination leaves behind.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"
#include "Runtime/VirtualFileSystem/Tests/VirtualFileSystemTestSupport.h"

using vfstest::ReadThrough;
using vfstest::WriteThrough;

namespace
{
const uint64_t kPiece = 65536; // the copy's buffer

std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 31 + i / 251) & 0xFF);
    return bytes;
}

// A memory file system whose sequential reads or writes go wrong once the
// first piece of a file has passed.
class FaultyFileSystem : public MemoryFileSystem
{
public:
    enum Fault
    {
        kReadFails,     // the handler reports an error
        kReadEndsEarly, // success with no bytes: the file was cut meanwhile
        kWriteShort,    // the handler takes fewer bytes than it was given
    };

    FaultyFileSystem(const char* root, Fault fault) : MemoryFileSystem(root), m_Fault(fault) { GetFileSystem().MountHandler(this); }
    ~FaultyFileSystem() override { GetFileSystem().UnmountHandler(this); }

    using MemoryFileSystem::Read;
    using MemoryFileSystem::Write;
    bool Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t& actual) override
    {
        if (m_Passed >= kPiece && (m_Fault == kReadFails || m_Fault == kReadEndsEarly))
        {
            actual = 0;
            return m_Fault == kReadEndsEarly;
        }
        const bool ok = MemoryFileSystem::Read(entry, size, buffer, actual);
        m_Passed += actual;
        return ok;
    }
    bool Write(FileEntryData& entry, uint64_t size, const void* data, uint64_t& actual) override
    {
        if (m_Passed >= kPiece && m_Fault == kWriteShort)
            size /= 2;
        const bool ok = MemoryFileSystem::Write(entry, size, data, actual);
        m_Passed += actual;
        return ok;
    }
    void Arm() { m_Passed = 0; }

private:
    Fault m_Fault;
    uint64_t m_Passed = 0;
};
} // namespace

TEST(FileCopy, EveryByteArrivesWhateverTheSizeAndHandlers)
{
    const std::string local = ScratchFolder("copy-sizes");
    GetFileSystem().MountMemoryFileSystem();
    // The local disk copies within itself through its own handler; the
    // other directions stream across handlers.
    const struct
    {
        const char* name;
        std::string from;
        std::string to;
    } routes[] = {
        {"local to local", local + "/src", local + "/dst"},
        {"memory to local", "mem:/copy/src", local + "/from-mem"},
        {"local to memory", local + "/src", "mem:/copy/dst"},
    };
    const size_t sizes[] = {0, 1, kPiece - 1, kPiece, kPiece + 1, 2 * kPiece + 123};
    for (const auto& route : routes)
    {
        for (size_t size : sizes)
        {
            SCOPED_TRACE(std::string(route.name) + ", " + std::to_string(size) + " bytes");
            const std::string bytes = Pattern(size);
            ASSERT_TRUE(WriteThrough(route.from, bytes));
            // A longer file at the destination is replaced, not overwritten in part.
            ASSERT_TRUE(WriteThrough(route.to, Pattern(3 * kPiece)));
            FileSystemEntry from(route.from.c_str());
            FileSystemEntry to(route.to.c_str());
            EXPECT_TRUE(from.CopyTo(to));
            EXPECT_EQ(size, FileSystemEntry(route.to.c_str()).Size());
            EXPECT_TRUE(ReadThrough(route.to) == bytes);
            EXPECT_TRUE(ReadThrough(route.from) == bytes);
        }
    }
    EXPECT_TRUE(FileSystemEntry("mem:/copy/src").Delete(false));
    EXPECT_TRUE(FileSystemEntry("mem:/copy/dst").Delete(false));
}

TEST(FileCopy, FailingSourceOrDestinationFailsTheCopyAndLeavesNoDestination)
{
    const std::string local = ScratchFolder("copy-faults");
    const std::string bytes = Pattern(3 * kPiece + 5);
    ASSERT_TRUE(WriteThrough(local + "/src", bytes));
    const struct
    {
        const char* name;
        FaultyFileSystem::Fault fault;
        bool faultySource;
    } cases[] = {
        {"read error", FaultyFileSystem::kReadFails, true},
        {"source ends early", FaultyFileSystem::kReadEndsEarly, true},
        {"short write", FaultyFileSystem::kWriteShort, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FaultyFileSystem faulty("faulty:/", c.fault);
        const std::string from = c.faultySource ? "faulty:/src" : local + "/src";
        const std::string to = c.faultySource ? local + "/dst" : "faulty:/dst";
        if (c.faultySource)
        {
            ASSERT_TRUE(WriteThrough(from, bytes));
        }
        faulty.Arm();
        FileSystemEntry source(from.c_str());
        FileSystemEntry destination(to.c_str());
        EXPECT_FALSE(source.CopyTo(destination));
        EXPECT_FALSE(FileSystemEntry(to.c_str()).Exists());
        EXPECT_TRUE(ReadThrough(from) == bytes);
        // A move that cannot copy keeps its source.
        FileSystemEntry moved(to.c_str());
        faulty.Arm();
        EXPECT_FALSE(source.Move(moved));
        EXPECT_TRUE(FileSystemEntry(from.c_str()).Exists());
        EXPECT_FALSE(FileSystemEntry(to.c_str()).Exists());
    }
}
