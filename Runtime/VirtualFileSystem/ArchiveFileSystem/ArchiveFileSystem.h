// A file-system handler that shows the entries of mounted archives as
// read-only files under one root. Archives are mounted from a path (owned),
// as an opened storage (the caller's) or from memory (owned). Mounting and
// lookups take the handler's mutex; reads go straight to the storage, which
// serialises its own file access.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <sparsehash/dense_hash_map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystemStorage.h"
#include "Runtime/VirtualFileSystem/OpenFileHandler.h"

class MemoryFileSystem;

// One open entry of a mounted archive.
class ArchiveReadFile
{
public:
    ArchiveReadFile(ArchiveFileSystemStorage* storage, const ArchiveFileSystemStorage::Node* node)
        : m_Storage(storage), m_Node(node), m_Position(0)
    {
    }
    virtual ~ArchiveReadFile() {}

    virtual bool IsOpen() const { return true; }
    virtual bool Close() { return true; }
    virtual bool Read(uint64_t position, uint64_t size, void* buffer, uint64_t& actual);
    virtual bool Read(uint64_t size, void* buffer, uint64_t& actual);
    virtual bool Write(uint64_t, uint64_t, const void*, uint64_t&) { return false; }
    virtual bool Write(uint64_t, const void*, uint64_t&) { return false; }
    // A target at or past the end fails.
    virtual bool Seek(uint64_t offset, FileOrigin origin);
    virtual uint64_t Position() const { return m_Position; }
    virtual bool SetLength(uint64_t) { return false; }
    virtual uint64_t Size() const { return m_Node->size; }
    virtual bool Flush() { return true; }

private:
    ArchiveFileSystemStorage* m_Storage;
    const ArchiveFileSystemStorage::Node* m_Node;
    uint64_t m_Position;
};

extern template class OpenFileHandler<ArchiveReadFile>;

class ArchiveFileSystem : public OpenFileHandler<ArchiveReadFile>
{
public:
    struct Item
    {
        ArchiveFileSystemStorage* storage;
        const ArchiveFileSystemStorage::Node* node;
    };

    explicit ArchiveFileSystem(const char* root);
    ~ArchiveFileSystem() override;
    ArchiveFileSystem(const ArchiveFileSystem&) = delete;
    ArchiveFileSystem& operator=(const ArchiveFileSystem&) = delete;

    // The entries appear as "<mount prefix><entry path>".
    bool MountArchive(const char* path, const char* mountPrefix);
    bool MountArchive(ArchiveFileSystemStorage* storage);
    // The bytes are copied or viewed as a memory file; with takeOwnership
    // they are freed under kMemFile when unmounted.
    bool MountArchiveFromMemory(void* data, uint64_t size, bool takeOwnership);
    bool UnmountArchive(const char* path);
    bool UnmountArchive(ArchiveFileSystemStorage* storage);
    bool UnmountArchiveFromMemory(void* data);
    bool HasMountedArchives() const;

    // What follows the root (one '/' skipped), or the whole path without it.
    std::string GetLocalPath(const char* path) const;
    bool FindItemByPath(const std::string& localPath, Item& item) const;

    bool Open(FileEntryData& entry, FilePermission permission, FileAutoBehavior behavior) override;
    bool Close(FileEntryData& entry) override;
    bool Seek(FileEntryData& entry, uint64_t offset, FileOrigin origin) override;
    uint64_t Position(FileEntryData& entry) override;
    bool SetLength(FileEntryData&, uint64_t) override { return false; }
    uint64_t Size(FileEntryData& entry) override;

    bool CanHandle(const char* path) override;
    std::string ToAbsolute(const char* path) override;
    bool IsAbsoluteFilePath(const char* path) override;
    void InitializeFileEntry(FileEntryData& entry) override;
    void DestroyFileEntry(FileEntryData&) override {}
    const char* Name() const override { return "Archive"; }
    bool Parent(FileEntryData& entry, std::string& parent) override;
    const char* Filename(FileEntryData& entry) override { return entry.m_Path; }
    bool IsDir(FileEntryData& entry) override;
    bool MoveToTrash(FileEntryData&) override { return false; }
    bool CreateAsDir(FileEntryData&) override { return false; }
    bool Delete(FileEntryData&, bool) override { return false; }
    bool Enumerate(const char* path, FileEntryInfoList& listing, bool recursive, void** cookie, int flags) override;
    bool Exists(FileEntryData& entry) override;

private:
    typedef std::map<std::string, Item, std::less<>, stl_allocator<std::pair<const std::string, Item>, kMemFileId>> ItemMap;
    typedef google::dense_hash_map<std::string, ArchiveFileSystemStorage*, std::hash<std::string>, std::equal_to<std::string>,
                                   stl_allocator<std::pair<const std::string, ArchiveFileSystemStorage*>, kMemFileId>>
        PathMap;
    struct MemoryArchive
    {
        uint32_t number;
        ArchiveFileSystemStorage* storage;
    };
    typedef std::map<void*, MemoryArchive, std::less<void*>, stl_allocator<std::pair<void* const, MemoryArchive>, kMemFileId>> MemoryMap;

    void AddStorageLocked(ArchiveFileSystemStorage* storage);
    void RemoveStorageLocked(ArchiveFileSystemStorage* storage);

    std::string m_Root;
    dynamic_array<ArchiveFileSystemStorage*> m_Storages;
    PathMap m_ArchivesByPath;
    MemoryMap m_ArchivesByMemory;
    mutable Mutex m_Mutex;
    ItemMap m_Items;
    MemoryFileSystem* m_MemoryFileSystem;
    uint32_t m_MemoryArchiveCounter;
};
