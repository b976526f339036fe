// The record every file-system handler works on: a path of at most
// kMaxPathLength - 1 bytes bound to the handler that serves it, plus the
// handler's open-file data. Also the small value types of the file system.
#pragma once

#include <cstdint>

#include "Runtime/Utilities/DateTime.h"
#include "Runtime/Utilities/dynamic_array.h"

class FileSystemHandler;
class FileAccessorHandler;

// Path buffers hold this many bytes including the terminating zero; longer
// paths are cut.
enum
{
    kMaxPathLength = 1040
};

enum FilePermission : int
{
    kReadPermission = 0,
    kWritePermission = 1,     // create, or empty an existing file
    kReadWritePermission = 2, // open an existing file, else create it
    kAppendPermission = 3     // create when missing; writes go to the end
};

// Bits handed to Open; the handlers ignore them, File acts on kRetryOnOpenFail.
enum FileAutoBehavior : int
{
    kNormalBehavior = 0,
    kSilentReturnOnOpenFail = 1,
    kRetryOnOpenFail = 2
};

enum FileOrigin : int
{
    kBeginning = 1,
    kCurrent = 2,
    kEnd = 3
};

// The position a seek of `offset` from `origin` asks for, in a file of `size`
// bytes read at `position`. False for an unknown origin or an offset back from
// the end past the start; the caller bounds the target by its own rule.
inline bool ComputeSeekTarget(uint64_t position, uint64_t size, uint64_t offset, FileOrigin origin, uint64_t& target)
{
    switch (origin)
    {
    case kBeginning:
        target = offset;
        return true;
    case kCurrent:
        target = position + offset;
        return true;
    case kEnd:
        if (offset > size)
            return false;
        target = size - offset;
        return true;
    default:
        return false;
    }
}

// The values of the flock operations; locking never waits.
enum FileLockMode : int
{
    kFileLockShared = 1,
    kFileLockExclusive = 2,
    kFileLockUnlock = 8
};

// Bits that drop members from a listing.
enum FileEnumerationFlag
{
    kAllFiles = 0,
    kSkipHiddenFiles = 2,
    kSkipHiddenDirectories = 4,
    kSkipVisibleFiles = 8,
    kSkipVisibleDirectories = 16,
    kSkipDotNames = 32
};

// The only file flag a handler acts on.
enum
{
    kFileFlagHidden = 4
};

// Copies a path into a path buffer, cut to kMaxPathLength - 1 bytes.
void CopyPathCut(char* destination, const char* source);

class FileEntryData
{
public:
    FileEntryData();
    // Copies path and handlers (not the open file), then binds the copy again
    // through the handler.
    FileEntryData(const FileEntryData& other);
    // Overwrites the old binding without releasing it.
    FileEntryData& operator=(const FileEntryData& other);
    ~FileEntryData();

    char m_Path[kMaxPathLength];
    FileSystemHandler* m_Handler;
    FileAccessorHandler* m_AccessorHandler;
    void* m_OpenFile;
    int32_t m_Error;
};

struct FileEntryInfo
{
    char path[kMaxPathLength];
    DateTime lastModified;
    bool isDirectory;
    bool isSymLink;
    bool isHidden;
};

typedef dynamic_array<FileEntryInfo, 8> FileEntryInfoList;

// Whether the enumeration flags drop a member of that kind and name.
bool IsDroppedByEnumerationFlags(int flags, bool isDirectory, bool isHidden, const char* path);
