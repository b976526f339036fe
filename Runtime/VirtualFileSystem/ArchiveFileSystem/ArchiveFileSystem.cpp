/*
 * Serves files out of mounted archives, for reading, under one root path. Mounting enters an
 * archive's nodes into m_Items, a sorted map from mount prefix plus node path to storage and node,
 * which lookups and listings share under m_Mutex. Opening strips the root from the path, finds the
 * item and creates a read handle that points straight at that storage and node. Unmounting takes
 * the entries out and deletes the storage if it was created here, so handles have to be closed
 * before their archive is unmounted.
 */
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"
#include "Runtime/VirtualFileSystem/OpenFileHandlerImpl.h"

// Generates the template's members for this file type here, where the header with their
// definitions is included.
template class OpenFileHandler<ArchiveReadFile>;

namespace
{
// Mounting and unmounting both build the name from the stored number, 3 giving "memarchive3", so
// they have to share this function. The longest name is 20 characters and fits.
std::string MemoryArchiveName(uint32_t number)
{
    char name[32];
    std::snprintf(name, sizeof(name), "memarchive%u", number);
    return name;
}
} // namespace

// ---- ArchiveReadFile ----

bool ArchiveReadFile::Read(uint64_t position, uint64_t size, void* buffer, uint64_t& actual)
{
    actual = 0;
    // A position at the very end is allowed and reads nothing; one beyond it fails. The check also
    // keeps the subtraction below from wrapping. For an entry of 100 bytes, 20 bytes wanted at 90
    // become 10.
    if (position > m_Node->size)
        return false;
    const uint64_t wanted = std::min(size, m_Node->size - position);
    // Nothing to copy (at the end, or an empty entry at the very end of the
    // address space, where the storage refuses any offset).
    if (wanted == 0)
    {
        m_Position = position;
        return true;
    }
    uint64_t count = 0;
    if (!m_Storage->Read(m_Node->offset + position, wanted, buffer, count))
    {
        // A failed read still moves to the position asked for, with actual left at 0.
        m_Position = position;
        return false;
    }
    actual = count;
    m_Position = position + count;
    return true;
}

bool ArchiveReadFile::Read(uint64_t size, void* buffer, uint64_t& actual)
{
    // Continues from where the last read or seek ended; the call itself moves m_Position on by the
    // bytes read.
    return Read(m_Position, size, buffer, actual);
}

bool ArchiveReadFile::Seek(uint64_t offset, FileOrigin origin)
{
    uint64_t target;
    // The target must lie inside the entry: with 100 bytes, 99 is the last one accepted. A refused
    // seek leaves the position unchanged.
    if (!ComputeSeekTarget(m_Position, m_Node->size, offset, origin, target) || target >= m_Node->size)
        return false;
    m_Position = target;
    return true;
}

// ---- ArchiveFileSystem ----

ArchiveFileSystem::ArchiveFileSystem(const char* root)
    : m_Root(root ? root : ""), m_Storages(kMemFile), m_MemoryFileSystem(nullptr), m_MemoryArchiveCounter(0)
{
    // The root is kept without its closing slash because Enumerate puts one between root and item.
    if (!m_Root.empty() && m_Root.back() == '/')
        m_Root.pop_back();
    // The hash map needs both reserved keys before its first insert and erase. Neither can serve
    // as the path of an archive.
    m_ArchivesByPath.set_empty_key(std::string());
    m_ArchivesByPath.set_deleted_key(std::string("<>"));
}

ArchiveFileSystem::~ArchiveFileSystem()
{
    // Storages in these two maps were created here and are deleted here; one mounted by pointer
    // appears in neither and stays with its caller. The memory file system goes last, since the
    // memory archives read from files inside it.
    for (auto& pair : m_ArchivesByPath)
        ORVIK_DELETE(pair.second, kMemFile);
    for (auto& pair : m_ArchivesByMemory)
        ORVIK_DELETE(pair.second.storage, kMemFile);
    if (m_MemoryFileSystem != nullptr)
        ORVIK_DELETE(m_MemoryFileSystem, kMemFile);
}

void ArchiveFileSystem::AddStorageLocked(ArchiveFileSystemStorage* storage)
{
    // The caller holds m_Mutex. Items keep pointers to the nodes, so a storage's node list must
    // not change while it is mounted. If two archives hold the same full path, the later mount
    // takes the entry.
    m_Storages.push_back(storage);
    for (const ArchiveFileSystemStorage::Node& node : storage->GetHeader().m_Nodes)
        m_Items[storage->m_MountPrefix + node.path] = Item{storage, &node};
}

void ArchiveFileSystem::RemoveStorageLocked(ArchiveFileSystemStorage* storage)
{
    // The caller holds m_Mutex. A storage that is not mounted is left alone. The keys are built
    // again from prefix and node path, so this has to run before the storage is deleted and with
    // its prefix unchanged.
    auto it = std::find(m_Storages.begin(), m_Storages.end(), storage);
    if (it == m_Storages.end())
        return;
    for (const ArchiveFileSystemStorage::Node& node : storage->GetHeader().m_Nodes)
        m_Items.erase(storage->m_MountPrefix + node.path);
    m_Storages.erase(it);
}

bool ArchiveFileSystem::MountArchive(const char* path, const char* mountPrefix)
{
    if (path == nullptr)
        return false;
    ArchiveFileSystemStorage* storage = ORVIK_NEW(ArchiveFileSystemStorage, kMemFile)();
    // The archive is opened and parsed before the lock is taken, so lookups in other threads do
    // not wait for it.
    if (!storage->Initialize(path))
    {
        ORVIK_DELETE(storage, kMemFile);
        return false;
    }
    // Set before the items are added, as it becomes part of their keys. It is joined without a
    // separator: "data/" and "a.txt" give "data/a.txt".
    storage->m_MountPrefix = mountPrefix ? mountPrefix : "";
    Mutex::AutoLock lock(m_Mutex);
    // Refuses a path that is already mounted. The new storage has no items yet, so deleting it is
    // enough.
    if (!m_ArchivesByPath.insert(std::make_pair(std::string(path), storage)).second)
    {
        ORVIK_DELETE(storage, kMemFile);
        return false;
    }
    AddStorageLocked(storage);
    return true;
}

bool ArchiveFileSystem::MountArchive(ArchiveFileSystemStorage* storage)
{
    if (storage == nullptr)
        return false;
    Mutex::AutoLock lock(m_Mutex);
    // Not entered in either owner map: the caller keeps the storage and must leave it alive until
    // it is unmounted.
    AddStorageLocked(storage);
    return true;
}

bool ArchiveFileSystem::MountArchiveFromMemory(void* data, uint64_t size, bool takeOwnership)
{
    Mutex::AutoLock lock(m_Mutex);
    // A second mount of the same bytes must not create a second owner.
    if (m_ArchivesByMemory.find(data) != m_ArchivesByMemory.end())
        return false;
    if (m_MemoryFileSystem == nullptr)
        m_MemoryFileSystem = ORVIK_NEW(MemoryFileSystem, kMemFile)("");
    // Counts up for refused archives too, so a name is not used again while the counter has not
    // wrapped.
    const uint32_t number = m_MemoryArchiveCounter++;
    const std::string name = MemoryArchiveName(number);
    ArchiveFileSystemStorage* storage = nullptr;
    if (m_MemoryFileSystem->CreateFileFromData(name.c_str(), data, size, takeOwnership))
    {
        storage = ORVIK_NEW(ArchiveFileSystemStorage, kMemFile)();
        FileSystemEntry entry(name.c_str(), m_MemoryFileSystem);
        // The record is inserted after the archive has been read successfully, so a refused one
        // leaves no entry under its address.
        if (storage->Initialize(entry) && m_ArchivesByMemory.insert(std::make_pair(data, MemoryArchive{number, storage})).second)
        {
            AddStorageLocked(storage);
            return true;
        }
    }
    // The storage goes before the memory file it reads from.
    if (storage != nullptr)
        ORVIK_DELETE(storage, kMemFile);
    // Nothing may keep the memory file of a refused archive; owned bytes are
    // freed with it.
    FileSystemEntry entry(name.c_str(), m_MemoryFileSystem);
    m_MemoryFileSystem->Delete(entry, false);
    return false;
}

bool ArchiveFileSystem::UnmountArchive(const char* path)
{
    if (path == nullptr)
        return false;
    Mutex::AutoLock lock(m_Mutex);
    auto it = m_ArchivesByPath.find(std::string(path));
    if (it == m_ArchivesByPath.end())
        return false;
    // Taken out of the iterator first, because the erase below makes it invalid. The items go
    // before the storage whose nodes they point to.
    ArchiveFileSystemStorage* storage = it->second;
    RemoveStorageLocked(storage);
    m_ArchivesByPath.erase(it);
    ORVIK_DELETE(storage, kMemFile);
    return true;
}

bool ArchiveFileSystem::UnmountArchive(ArchiveFileSystemStorage* storage)
{
    Mutex::AutoLock lock(m_Mutex);
    // Just takes the items out; the storage is not deleted. The result is true even if it was not
    // mounted.
    RemoveStorageLocked(storage);
    return true;
}

bool ArchiveFileSystem::UnmountArchiveFromMemory(void* data)
{
    Mutex::AutoLock lock(m_Mutex);
    // The key is the address given at mounting, so the caller has to pass the same pointer.
    auto it = m_ArchivesByMemory.find(data);
    if (it == m_ArchivesByMemory.end())
        return false;
    RemoveStorageLocked(it->second.storage);
    ORVIK_DELETE(it->second.storage, kMemFile);
    const std::string name = MemoryArchiveName(it->second.number);
    FileSystemEntry entry(name.c_str(), m_MemoryFileSystem);
    m_MemoryFileSystem->Delete(entry, false);
    // Erased last, since the record is still needed for the storage and for the number in the
    // file's name.
    m_ArchivesByMemory.erase(it);
    return true;
}

bool ArchiveFileSystem::HasMountedArchives() const
{
    Mutex::AutoLock lock(m_Mutex);
    return !m_Storages.empty();
}

std::string ArchiveFileSystem::GetLocalPath(const char* path) const
{
    if (path == nullptr)
        return std::string();
    const char* local = path;
    // The root may stand anywhere in the path, and all up to its end is cut. With the root "/arc",
    // "/arc/dir/a" gives "dir/a"; a path without the root counts as local already and loses at
    // most one leading slash.
    if (const void* found = memmem(path, std::strlen(path), m_Root.data(), m_Root.size()))
        local = static_cast<const char*>(found) + m_Root.size();
    if (*local == '/')
        ++local;
    return local;
}

bool ArchiveFileSystem::FindItemByPath(const std::string& localPath, Item& item) const
{
    Mutex::AutoLock lock(m_Mutex);
    auto it = m_Items.find(localPath);
    if (it == m_Items.end())
        return false;
    // Copies the two pointers out under the lock. They stay valid for as long as the archive is
    // mounted.
    item = it->second;
    return true;
}

bool ArchiveFileSystem::Open(FileEntryData& entry, FilePermission permission, FileAutoBehavior)
{
    if (permission != kReadPermission)
        return false;
    Item item;
    if (!FindItemByPath(GetLocalPath(entry.m_Path), item))
        return false;
    // The entry holds the handle until Close deletes it.
    entry.m_OpenFile = ORVIK_NEW(ArchiveReadFile, kMemFile)(item.storage, item.node);
    entry.m_Handler = this;
    entry.m_AccessorHandler = this;
    return true;
}

bool ArchiveFileSystem::Close(FileEntryData& entry)
{
    ArchiveReadFile* file = OpenFile(entry);
    if (file == nullptr)
        return false;
    ORVIK_DELETE(file, kMemFile);
    // Cleared so the entry does not keep a pointer to the deleted handle.
    entry.m_OpenFile = nullptr;
    return true;
}

bool ArchiveFileSystem::Seek(FileEntryData& entry, uint64_t offset, FileOrigin origin)
{
    ArchiveReadFile* file = OpenFile(entry);
    return file != nullptr && file->Seek(offset, origin);
}

uint64_t ArchiveFileSystem::Position(FileEntryData& entry)
{
    ArchiveReadFile* file = OpenFile(entry);
    return file != nullptr ? file->Position() : 0;
}

uint64_t ArchiveFileSystem::Size(FileEntryData& entry)
{
    // An open handle gives its own size; otherwise the path is looked up. A missing item gives 0,
    // the same as an empty one.
    if (ArchiveReadFile* file = OpenFile(entry))
        return file->Size();
    Item item;
    return FindItemByPath(GetLocalPath(entry.m_Path), item) ? item.node->size : 0;
}

bool ArchiveFileSystem::CanHandle(const char* path)
{
    // Accepts the root anywhere in the path, as GetLocalPath does, whereas IsAbsoluteFilePath
    // wants it at the start.
    return path != nullptr && memmem(path, std::strlen(path), m_Root.data(), m_Root.size()) != nullptr;
}

std::string ArchiveFileSystem::ToAbsolute(const char* path)
{
    return AppendPathName(m_Root, path ? path : "");
}

bool ArchiveFileSystem::IsAbsoluteFilePath(const char* path)
{
    return path != nullptr && std::strncmp(path, m_Root.c_str(), m_Root.size()) == 0;
}

void ArchiveFileSystem::InitializeFileEntry(FileEntryData& entry)
{
    entry.m_Handler = this;
    entry.m_AccessorHandler = this;
}

bool ArchiveFileSystem::Parent(FileEntryData& entry, std::string& parent)
{
    // The parent's path is written in either case; the result tells whether the archive has an
    // item for it.
    parent = DeleteLastPathNameComponent(entry.m_Path);
    Item item;
    return FindItemByPath(GetLocalPath(parent.c_str()), item);
}

bool ArchiveFileSystem::IsDir(FileEntryData& entry)
{
    Item item;
    return FindItemByPath(GetLocalPath(entry.m_Path), item) && (item.node->flags & ArchiveFileSystemStorage::kNodeFlagDirectory) != 0;
}

bool ArchiveFileSystem::Exists(FileEntryData& entry)
{
    Item item;
    return FindItemByPath(GetLocalPath(entry.m_Path), item);
}

bool ArchiveFileSystem::Enumerate(const char* path, FileEntryInfoList& listing, bool recursive, void**, int flags)
{
    std::string local = GetLocalPath(path);
    if (!local.empty() && local.back() == '/')
        local.pop_back();
    // Decides the form of the results: an absolute request lists paths with the root in front, a
    // local one lists them without.
    const bool absolute = IsAbsoluteFilePath(path);

    // Held for the whole walk, because a mount or unmount would change the map under the iterator.
    // The map is searched directly here, since FindItemByPath takes the lock itself.
    Mutex::AutoLock lock(m_Mutex);
    ItemMap::const_iterator it = m_Items.begin();
    // The members of a folder "a" are the items beginning with "a/": one
    // range in path order (a sibling such as "a.b" sorts before it).
    std::string prefix;
    if (!local.empty())
    {
        // A folder needs an item of its own to be listed, even if items lie below it. An empty
        // local path means the root and starts at the first item.
        if (m_Items.find(local) == m_Items.end())
            return false;
        prefix = local + '/';
        it = m_Items.lower_bound(prefix);
    }
    const size_t prefixLength = prefix.size();
    for (; it != m_Items.end(); ++it)
    {
        const std::string& itemPath = it->first;
        if (itemPath.compare(0, prefixLength, prefix) != 0)
            break;
        // A slash after the prefix means the item lies deeper: for "a/", "a/b" is listed and
        // "a/b/c" is passed over. This continues rather than stops, as direct members may still
        // follow.
        if (!recursive && itemPath.find('/', prefixLength) != std::string::npos)
            continue;
        const bool isDirectory = (it->second.node->flags & ArchiveFileSystemStorage::kNodeFlagDirectory) != 0;
        const std::string memberPath = absolute ? m_Root + "/" + itemPath : itemPath;
        if (IsDroppedByEnumerationFlags(flags, isDirectory, false, memberPath.c_str()))
            continue;
        FileEntryInfo& info = listing.emplace_back();
        CopyPathCut(info.path, memberPath.c_str());
        // No time is taken from the archive, so each entry gets a default one.
        info.lastModified = DateTime();
        info.isDirectory = isDirectory;
        info.isSymLink = false;
        info.isHidden = false;
    }
    return true;
}
