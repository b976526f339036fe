// A path bound to the handler that serves it, with the whole-entry
// operations. An entry without a handler (empty) answers everything with
// false, 0 or an empty result.
#pragma once

#include <cstdint>

#include "Runtime/Utilities/DateTime.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/OrvikGUID.h"
#include "Runtime/VirtualFileSystem/FileEntryData.h"

class FileAccessor;

class FileSystemEntry : public FileEntryData
{
public:
    FileSystemEntry() {}
    // Binds the path (a null path gives an empty entry).
    explicit FileSystemEntry(const char* path);
    // Binds the path to the given handler without asking it to claim it.
    FileSystemEntry(const char* path, FileSystemHandler* handler);
    explicit FileSystemEntry(const FileEntryData& data) : FileEntryData(data) {}

    void Set(const char* path);
    const char* Path() const { return m_Path; }
    // Just after the last '/', else after the last '\', else the whole path.
    const char* Filename() const;

    bool IsDir() const;
    bool isHidden() const;
    bool IsSymLink() const;
    bool Exists() const;
    bool IsLocked() const;
    bool CreateAsFile();
    bool CreateAsDir();
    bool Touch();
    bool MoveToTrash();
    bool SetFlags(uint32_t mask, uint32_t flags);
    DateTime LastModified() const;
    OrvikGUID GetAssetGUID() const;
    // The entry a link points to.
    bool Target(FileSystemEntry& target) const;
    bool MakeLocal(bool flag);
    uint64_t Size() const;
    bool FolderExists() const;
    // Whether the local disk has the entry, whatever handler serves it.
    bool IsLocal() const;
    bool HasFastHash(Hash128& hash) const;
    bool Parent(FileSystemEntry& parent) const;
    // On success with an accessor given, the accessor reads and writes through
    // the locked handle without owning it.
    bool Lock(FileLockMode mode, FileAccessor* accessor = nullptr);

    bool Delete(bool recursive);
    // Replaces the destination by a copy of this file or tree. A file copy
    // that fails part way deletes the destination.
    bool CopyTo(FileSystemEntry& destination);
    // Renames within one handler, else copies and deletes the source.
    bool Move(FileSystemEntry& destination);
    bool MoveByCopying(FileSystemEntry& destination);

private:
    FileEntryData& Data() const { return const_cast<FileSystemEntry&>(*this); }
    bool DeleteSourceAfterCopy();
};
