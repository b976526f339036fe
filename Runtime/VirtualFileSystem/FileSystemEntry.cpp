/*
 * Binds a path to the handler that serves it and carries out file operations through that handler.
 * Set looks the handler up in the global file system and lets it fill in the entry; an entry left
 * without a handler answers false, zero or a default value. Copying and moving are put together
 * here: Move tries the handler's atomic move and otherwise copies and then deletes the source,
 * while CopyTo walks folders one level at a time and calls itself for the members. Deletes of a
 * source or through Delete also unmount a memory file system they have emptied.
 */
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/LocalFileSystem/LocalFileSystemHandler.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"

namespace
{
// When a delete through an entry empties the memory file system, it is
// unmounted again.
void UnmountMemoryFileSystemWhenEmpty(FileSystemHandler* handler)
{
    FileSystem& fileSystem = GetFileSystem();
    MemoryFileSystem* memory = fileSystem.GetMemoryFileSystem();
    // The handler is compared first, so a delete on disk does not unmount a memory file system
    // that happens to be empty.
    if (handler == memory && memory->IsEmpty())
        fileSystem.UnmountHandler(memory);
}

// Whether path lies inside the tree of folder (byte comparison).
bool IsInsideTree(const char* path, const char* folder)
{
    // Trailing slashes do not count, so "a/b/" is compared as "a/b", with length 3. "a/b/c" has a
    // slash at index 3 and is inside; "a/bc" has a "c" there and is not.
    size_t length = std::strlen(folder);
    while (length > 1 && folder[length - 1] == '/')
        --length;
    return std::strncmp(path, folder, length) == 0 && path[length] == '/';
}
} // namespace

FileSystemEntry::FileSystemEntry(const char* path)
{
    if (path != nullptr)
        Set(path);
}

// Binds to the given handler without asking the mount list. A null path becomes an empty one, and
// a null handler leaves the entry unbound.
FileSystemEntry::FileSystemEntry(const char* path, FileSystemHandler* handler)
{
    CopyPathCut(m_Path, path);
    ConvertSeparatorsToOrvik(m_Path);
    if (handler != nullptr)
        handler->InitializeFileEntry(*this);
}

// The path must not point into this entry's own m_Path: the reset empties that buffer before the
// path is read.
void FileSystemEntry::Set(const char* path)
{
    // Reset by assignment: the old binding is not released (binding holds nothing).
    FileEntryData::operator=(FileEntryData());
    if (path == nullptr)
        return;
    CopyPathCut(m_Path, path);
    ConvertSeparatorsToOrvik(m_Path);
    FileSystemHandler* handler = GetFileSystem().GetHandlerForPath(path);
    // The handler found only starts the binding; it may enter a different one in m_Handler, as a
    // redirecting handler does.
    handler->InitializeFileEntry(*this);
}

// Backslashes count only when the path has no slash at all: "a/b\c" gives "b\c". A path ending in
// a slash gives an empty name. The result points into m_Path and changes with it.
const char* FileSystemEntry::Filename() const
{
    const char* slash = std::strrchr(m_Path, '/');
    if (slash == nullptr)
        slash = std::strrchr(m_Path, '\\');
    return slash ? slash + 1 : m_Path;
}

bool FileSystemEntry::IsDir() const
{
    return m_Handler != nullptr && m_Handler->IsDir(Data());
}

bool FileSystemEntry::isHidden() const
{
    return m_Handler != nullptr && m_Handler->IsHidden(Data());
}

bool FileSystemEntry::IsSymLink() const
{
    return m_Handler != nullptr && m_Handler->IsSymLink(Data());
}

bool FileSystemEntry::Exists() const
{
    return m_Handler != nullptr && m_Handler->Exists(Data());
}

bool FileSystemEntry::IsLocked() const
{
    return m_Handler != nullptr && m_Handler->IsLocked(Data());
}

bool FileSystemEntry::CreateAsFile()
{
    return m_Handler != nullptr && m_Handler->CreateAsFile(*this);
}

bool FileSystemEntry::CreateAsDir()
{
    return m_Handler != nullptr && m_Handler->CreateAsDir(*this);
}

bool FileSystemEntry::Touch()
{
    return m_Handler != nullptr && m_Handler->Touch(*this);
}

bool FileSystemEntry::MoveToTrash()
{
    return m_Handler != nullptr && m_Handler->MoveToTrash(*this);
}

bool FileSystemEntry::SetFlags(uint32_t mask, uint32_t flags)
{
    return m_Handler != nullptr && m_Handler->SetFlags(*this, mask, flags);
}

DateTime FileSystemEntry::LastModified() const
{
    return m_Handler != nullptr ? m_Handler->LastModified(Data()) : DateTime();
}

OrvikGUID FileSystemEntry::GetAssetGUID() const
{
    return m_Handler != nullptr ? m_Handler->GetAssetGUID(Data()) : OrvikGUID();
}

bool FileSystemEntry::Target(FileSystemEntry& target) const
{
    return m_Handler != nullptr && m_Handler->Target(Data(), target);
}

bool FileSystemEntry::MakeLocal(bool flag)
{
    return m_Handler != nullptr && m_Handler->MakeLocal(*this, flag);
}

uint64_t FileSystemEntry::Size() const
{
    return m_AccessorHandler != nullptr ? m_AccessorHandler->Size(Data()) : 0;
}

bool FileSystemEntry::FolderExists() const
{
    return IsDir() && Exists();
}

bool FileSystemEntry::IsLocal() const
{
    // Asks the local handler about the path whichever handler the entry is bound to.
    return GetFileSystem().LocalFileSystem()->Exists(Data());
}

bool FileSystemEntry::HasFastHash(Hash128& hash) const
{
    // Reset first, so that the early false for a path present on disk does not leave an old hash
    // with the caller.
    hash = Hash128();
    if (GetFileSystem().LocalFileSystem()->Exists(Data()))
        return false;
    return m_Handler != nullptr && m_Handler->HasFastHash(Data(), hash);
}

bool FileSystemEntry::Parent(FileSystemEntry& parent) const
{
    if (m_Handler == nullptr)
        return false;
    std::string path;
    if (!m_Handler->Parent(Data(), path))
        return false;
    // The parent is looked up afresh and may land on another handler than the child. As the path
    // is held in a local string, the parent may even be this same entry. On failure it is left as
    // it was.
    parent.Set(path.c_str());
    return true;
}

bool FileSystemEntry::Lock(FileLockMode mode, FileAccessor* accessor)
{
    if (m_Handler == nullptr || !m_Handler->Lock(*this, mode))
        return false;
    if (accessor != nullptr)
    {
        // The accessor shares the locked handle without owning it.
        accessor->m_Entry = *this;
        // The assignment above clears m_OpenFile, so the handle has to be set after it. m_IsOpen
        // is not touched: an accessor that was never opened will not close the handle, which it
        // may use only while this entry keeps it open.
        accessor->m_Entry.m_OpenFile = m_OpenFile;
    }
    return true;
}

bool FileSystemEntry::Delete(bool recursive)
{
    if (m_Handler == nullptr)
        return false;
    bool result = m_Handler->Delete(*this, recursive);
    UnmountMemoryFileSystemWhenEmpty(m_Handler);
    return result;
}

bool FileSystemEntry::CopyTo(FileSystemEntry& destination)
{
    if (m_Handler == nullptr || destination.m_Handler == nullptr)
        return false;
    // A missing source must not cost the destination.
    if (!Exists())
        return false;
    const bool sameHandler = m_Handler == destination.m_Handler && m_AccessorHandler == destination.m_AccessorHandler;
    const bool isTree = IsDir() && !IsSymLink();
    // Copying a tree into itself would never end.
    if (isTree && sameHandler && IsInsideTree(destination.m_Path, m_Path))
        return false;

    // From here on the old destination is lost, so the checks that can refuse the copy come
    // before. The handler is called directly because the entry's Delete would unmount a memory
    // file system emptied by this, and the member paths below would no longer find it.
    destination.m_Handler->Delete(destination, true);

    if (isTree)
    {
        destination.CreateAsDir();
        FileEntryInfoList listing(kMemDynamicArray);
        // Lists one level only, hidden members included; deeper levels come from the recursive
        // CopyTo. Copying "a" to "b" sends "a/x" to "b/x". The first member that fails ends the
        // copy, and those already copied stay.
        GetFileSystem().Enumerate(m_Path, listing, false, 0);
        for (const FileEntryInfo& member : listing)
        {
            FileSystemEntry from(member.path);
            const char* slash = std::strrchr(member.path, '/');
            if (slash == nullptr)
                slash = std::strrchr(member.path, '\\');
            const std::string to = std::string(destination.m_Path) + "/" + (slash ? slash + 1 : member.path);
            FileSystemEntry target(to.c_str());
            if (!from.CopyTo(target))
                return false;
        }
        return true;
    }
    // Linked folders are copied as links by the handler, never walked.
    if (sameHandler)
        return m_Handler->Copy(*this, destination);
    // Between different handlers only the bytes can be carried over, read through one accessor and
    // written through the other.
    return CopyFileContents(*this, destination);
}

bool FileSystemEntry::DeleteSourceAfterCopy()
{
    // Recursive, since the source may be a whole folder. Move has already checked that m_Handler
    // is not null.
    bool result = m_Handler->Delete(*this, true);
    UnmountMemoryFileSystemWhenEmpty(m_Handler);
    return result;
}

bool FileSystemEntry::Move(FileSystemEntry& destination)
{
    if (m_Handler == nullptr || destination.m_Handler == nullptr)
        return false;
    // An atomic move needs both ends on the same handlers. If it is refused, nothing is reported
    // yet and the copy is tried instead.
    if (m_Handler == destination.m_Handler && m_AccessorHandler == destination.m_AccessorHandler &&
        m_Handler->AtomicMove(*this, destination))
        return true;
    return MoveByCopying(destination);
}

bool FileSystemEntry::MoveByCopying(FileSystemEntry& destination)
{
    if (!CopyTo(destination))
        return false;
    // Reached only after a complete copy, so a failed copy leaves the source in place. False from
    // here means that the destination is complete but the source could not be deleted.
    return DeleteSourceAfterCopy();
}
