// A file-system handler whose files live in memory, under a root such as
// "mem:/". Paths are matched without regard to ASCII case; a node may exist
// without nodes for its parent directories.
#pragma once

#include <map>
#include <string>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/VirtualFileSystem/OpenFileHandler.h"

class MemoryFileData;
class MemoryFile;

extern template class OpenFileHandler<MemoryFile>;

class MemoryFileSystem : public OpenFileHandler<MemoryFile>
{
public:
    enum NodeState
    {
        kNodeOpenForRead = 1,
        kNodeOpenForWrite = 2,
        kNodeIdle = 8
    };

    struct Node
    {
        MemoryFileData* data; // one reference; null for a directory
        DateTime lastModified;
        int32_t state;
    };

    explicit MemoryFileSystem(const char* root);
    ~MemoryFileSystem() override;

    // Whether the root is the only node.
    bool IsEmpty() const;
    // The file's contents become the caller's bytes, read in place (freed
    // under kMemFile at the end when owned). Files open on the old contents
    // keep them.
    bool CreateFileFromData(const char* path, void* data, uint64_t size, bool takeOwnership);
    // The contents in one piece, with the data's lock held until UnlockFileData.
    bool LockFileData(const char* path, void** data, uint64_t& size);
    bool UnlockFileData(const char* path, void* data);
    // The key of a path: after the root, lower case.
    std::string GetRelativeCaseInsensitivePath(const char* path) const;

    bool Open(FileEntryData& entry, FilePermission permission, FileAutoBehavior behavior) override;
    // False when nothing is open.
    bool Close(FileEntryData& entry) override;
    bool Seek(FileEntryData& entry, uint64_t offset, FileOrigin origin) override;
    uint64_t Position(FileEntryData& entry) override;
    bool SetLength(FileEntryData& entry, uint64_t length) override;
    uint64_t Size(FileEntryData& entry) override;

    bool CanHandle(const char* path) override;
    std::string ToAbsolute(const char* path) override;
    bool IsAbsoluteFilePath(const char* path) override;
    void InitializeFileEntry(FileEntryData& entry) override;
    void DestroyFileEntry(FileEntryData&) override {}
    const char* Name() const override { return "Memory"; }
    bool Parent(FileEntryData& entry, std::string& parent) override;
    const char* Filename(FileEntryData& entry) override;
    bool IsDir(FileEntryData& entry) override;
    bool MoveToTrash(FileEntryData&) override { return false; }
    DateTime LastModified(FileEntryData& entry) override;
    bool IsLocked(FileEntryData& entry) override;
    bool CreateAsFile(FileEntryData& entry) override;
    bool CreateAsDir(FileEntryData& entry) override;
    bool Delete(FileEntryData& entry, bool recursive) override;
    bool Lock(FileEntryData& entry, FileLockMode mode) override;
    bool Enumerate(const char* path, FileEntryInfoList& listing, bool recursive, void** cookie, int flags) override;
    bool Touch(FileEntryData& entry) override;
    bool Exists(FileEntryData& entry) override;

private:
    typedef std::map<std::string, Node*, std::less<>, stl_allocator<std::pair<const std::string, Node*>, kMemFileId>> NodeMap;

    Node* FindNodeLocked(const std::string& key) const;
    Node* FindNodeOrCreateLocked(const std::string& key, bool asDirectory);
    static void FreeNode(Node* node);

    NodeMap m_Nodes;
    mutable Mutex m_Mutex;
    std::string m_Root;
};
