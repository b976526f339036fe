// A handler made of other handlers, asked from the last pushed to the first.
// A file opened through the chain is bound to the link that opened it.
#pragma once

#include <vector>

#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

// Presents a list of handlers as one FileSystemHandler. The links are plain pointers kept in push
// order, and the chain does not delete them, so each must stay alive while it is listed. Seek,
// SetLength and Size have fixed answers because the chain keeps no stream of its own. The class
// has no lock either, so changing the list must not overlap with using it.
class HandlerChain : public FileSystemHandler
{
public:
    // Neither null nor a duplicate is turned away: pushing A, B, A stores three links, and the
    // last A is the first to be asked.
    void PushHandler(FileSystemHandler* handler) { m_Links.push_back(handler); }
    // Removes every occurrence.
    void PopHandler(FileSystemHandler* handler);
    // Forgets the links without deleting them; that stays with their owner.
    void ClearHandlers() { m_Links.clear(); }
    // A live view in push order, so the link asked first is at the back. Pushing or popping a
    // handler while walking it invalidates the iterators.
    const std::vector<FileSystemHandler*>& Links() const { return m_Links; }
    HandlerChain& First(FileSystemHandler* handler);
    HandlerChain& Then(FileSystemHandler* handler);

    bool Open(FileEntryData& entry, FilePermission permission, FileAutoBehavior behavior) override;
    bool Read(FileEntryData&, uint64_t, uint64_t, void*, uint64_t& actual) override;
    bool Read(FileEntryData&, uint64_t, void*, uint64_t& actual) override;
    bool Write(FileEntryData&, uint64_t, uint64_t, const void*, uint64_t& actual) override;
    bool Write(FileEntryData&, uint64_t, const void*, uint64_t& actual) override;
    // The chain holds no stream, so there is nothing to release and closing succeeds.
    bool Close(FileEntryData&) override { return true; }
    bool Seek(FileEntryData&, uint64_t, FileOrigin) override { return false; }
    bool SetLength(FileEntryData&, uint64_t) override { return false; }
    uint64_t Size(FileEntryData&) override { return 0; }

    bool CanHandle(const char* path) override;
    std::string ToAbsolute(const char* path) override;
    bool IsAbsoluteFilePath(const char* path) override;
    void InitializeFileEntry(FileEntryData& entry) override;
    void DestroyFileEntry(FileEntryData&) override {}
    const char* Name() const override { return "Chain"; }
    bool Parent(FileEntryData& entry, std::string& parent) override;
    const char* Filename(FileEntryData& entry) override;
    bool IsDir(FileEntryData& entry) override;
    bool IsHidden(FileEntryData& entry) override;
    bool IsSymLink(FileEntryData& entry) override;
    DateTime LastModified(FileEntryData& entry) override;
    bool IsLocked(FileEntryData& entry) override;
    bool HasFastHash(FileEntryData& entry, Hash128& hash) override;
    bool SetFlags(FileEntryData& entry, uint32_t mask, uint32_t flags) override;
    bool CreateAsFile(FileEntryData& entry) override;
    bool CreateAsDir(FileEntryData& entry) override;
    bool Delete(FileEntryData& entry, bool recursive) override;
    // There is no trash at this level: the entry goes to Delete with recursive set, whether it is
    // a file or a folder.
    bool MoveToTrash(FileEntryData& entry) override { return Delete(entry, true); }
    bool Target(FileEntryData& entry, FileSystemEntry& target) override;
    bool Lock(FileEntryData& entry, FileLockMode mode) override;
    bool Copy(FileEntryData& source, FileEntryData& destination) override;
    OrvikGUID GetAssetGUID(FileEntryData& entry) override;
    bool MakeLocal(FileEntryData& entry, bool flag) override;
    // Every link lists into the same array; the result is always false.
    bool Enumerate(const char* path, FileEntryInfoList& listing, bool recursive, void** cookie, int flags) override;
    bool Touch(FileEntryData&) override { return false; }
    bool Exists(FileEntryData& entry) override;

private:
    // The first link that exists for the entry, asked from the last pushed.
    FileSystemHandler* ExistingLink(FileEntryData& entry);
    template <class F> bool AnyLink(F ask);

    std::vector<FileSystemHandler*> m_Links;
};
