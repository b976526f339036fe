// The contract every file source of the virtual file system implements.
// FileAccessorHandler serves open files; FileSystemHandler adds the questions
// about whole entries. Operations without a body here must be implemented by
// every handler; the others have the defaults noted.
#pragma once

#include <cstdint>
#include <string>

#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/OrvikGUID.h"
#include "Runtime/VirtualFileSystem/FileEntryData.h"

class FileSystemEntry;

class FileAccessorHandler
{
public:
    virtual ~FileAccessorHandler() {}

    // On success the handle lands in the entry's open file and the entry is
    // bound to this handler.
    virtual bool Open(FileEntryData& entry, FilePermission permission, FileAutoBehavior behavior) = 0;
    virtual bool Read(FileEntryData& entry, uint64_t position, uint64_t size, void* buffer, uint64_t& actual) = 0;
    virtual bool Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t& actual) = 0;
    virtual bool Write(FileEntryData& entry, uint64_t position, uint64_t size, const void* data, uint64_t& actual) = 0;
    virtual bool Write(FileEntryData& entry, uint64_t size, const void* data, uint64_t& actual) = 0;
    virtual bool Close(FileEntryData& entry) = 0;
    virtual bool Seek(FileEntryData& entry, uint64_t offset, FileOrigin origin) = 0;
    virtual uint64_t Position(FileEntryData&) { return 0; }
    virtual bool SetLength(FileEntryData&, uint64_t) { return false; }
    // The entry's file size, open or not; 0 when unknown.
    virtual uint64_t Size(FileEntryData& entry) = 0;
};

class FileSystemHandler : public FileAccessorHandler
{
public:
    // Asked with the path exactly as the caller passed it. Called while the
    // file system's mount list is locked: must not mount or unmount.
    virtual bool CanHandle(const char* path) = 0;
    virtual std::string ToAbsolute(const char* path) = 0;
    virtual bool IsAbsoluteFilePath(const char* path) = 0;
    virtual void InitializeFileEntry(FileEntryData& entry) = 0;
    virtual void DestroyFileEntry(FileEntryData& entry) = 0;
    virtual const char* Name() const = 0;
    virtual bool Parent(FileEntryData&, std::string&) { return false; }
    virtual const char* Filename(FileEntryData&) { return nullptr; }
    virtual bool IsDir(FileEntryData& entry) = 0;
    virtual bool IsHidden(FileEntryData&) { return false; }
    virtual bool IsSymLink(FileEntryData&) { return false; }
    virtual DateTime LastModified(FileEntryData&) { return DateTime(); }
    virtual bool IsLocked(FileEntryData&) { return false; }
    virtual bool HasFastHash(FileEntryData&, Hash128&) { return false; }
    virtual bool SetFlags(FileEntryData&, uint32_t, uint32_t) { return false; }
    virtual bool CreateAsFile(FileEntryData&) { return false; }
    virtual bool CreateAsDir(FileEntryData& entry) = 0;
    virtual bool Delete(FileEntryData& entry, bool recursive) = 0;
    // Deletes recursively and reports true whatever happened.
    virtual bool MoveToTrash(FileEntryData& entry);
    virtual bool Target(FileEntryData&, FileSystemEntry&) { return false; }
    virtual bool Lock(FileEntryData&, FileLockMode) { return false; }
    virtual bool Copy(FileEntryData&, FileEntryData&) { return false; }
    virtual bool AtomicMove(FileEntryData&, FileEntryData&) { return false; }
    virtual OrvikGUID GetAssetGUID(FileEntryData&) { return OrvikGUID(); }
    virtual bool MakeLocal(FileEntryData&, bool) { return false; }
    // Appends the members of the directory (of its subdirectories too when
    // recursive); false when the path is no listable directory.
    virtual bool Enumerate(const char* path, FileEntryInfoList& listing, bool recursive, void** cookie, int flags) = 0;
    virtual bool Touch(FileEntryData&) { return false; }
    virtual bool Exists(FileEntryData& entry) = 0;
};
