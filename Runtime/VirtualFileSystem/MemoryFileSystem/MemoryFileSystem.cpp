/*
 * Keeps a directory tree as one sorted map from lower-case relative path to node, with null data
 * marking a directory. Calls that look up a path build its key first, then take the tree's mutex
 * and work on nodes while holding it; helpers ending in Locked expect it to be held already. Open
 * gives the entry a MemoryFile over the node's data, and reads, writes and seeks then go to that
 * object without touching the map. The node's state makes Open refuse a file that is being
 * written, and Close sets it back to idle once no open file shares the data.
 */
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"

#include <cstring>

#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileData.h"
#include "Runtime/VirtualFileSystem/OpenFileHandlerImpl.h"

// The header declares this instantiation extern, so the template's members have to be emitted
// here, where MemoryFile is a complete class.
template class OpenFileHandler<MemoryFile>;

namespace
{
// The node takes over the caller's reference without adding one; FreeNode gives it back.
MemoryFileSystem::Node* NewNode(MemoryFileData* data)
{
    MemoryFileSystem::Node* node = ORVIK_NEW(MemoryFileSystem::Node, kMemFile);
    node->data = data;
    node->lastModified = DateTime();
    node->state = MemoryFileSystem::kNodeIdle;
    return node;
}

} // namespace

MemoryFileSystem::MemoryFileSystem(const char* root) : m_Root(root ? root : "")
{
    // A root of "mem:/" is kept as "mem:", so Enumerate can join root and key with one slash of
    // its own.
    if (!m_Root.empty() && m_Root.back() == '/')
        m_Root.pop_back();
    // The root directory sits under the empty key, which sorts before all others; Enumerate skips
    // it by stepping past the first element.
    m_Nodes.emplace(std::string(), NewNode(nullptr));
}

MemoryFileSystem::~MemoryFileSystem()
{
    for (auto& pair : m_Nodes)
        FreeNode(pair.second);
}

// Gives up only the tree's reference to the data. The caller must also drop the map element, which
// would otherwise hold a dangling pointer.
void MemoryFileSystem::FreeNode(Node* node)
{
    if (node->data != nullptr)
        node->data->Release(kMemFile);
    ORVIK_DELETE(node, kMemFile);
}

// A null path yields the empty key, which is the root's.
std::string MemoryFileSystem::GetRelativeCaseInsensitivePath(const char* path) const
{
    if (path == nullptr)
        return std::string();
    std::string key = SkipPathPrefix(path, m_Root.c_str(), m_Root.size(), false);
    for (char& c : key)
    {
        // Folds ASCII letters only, whatever the locale: 'Q' becomes 81 - 65 + 97 = 113, 'q',
        // while the bytes of UTF-8 sequences stay as they are.
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

MemoryFileSystem::Node* MemoryFileSystem::FindNodeLocked(const std::string& key) const
{
    auto it = m_Nodes.find(key);
    return it == m_Nodes.end() ? nullptr : it->second;
}

// An existing node is returned whichever kind it is; asDirectory decides only what a new one
// becomes, so callers that need a file must test data.
MemoryFileSystem::Node* MemoryFileSystem::FindNodeOrCreateLocked(const std::string& key, bool asDirectory)
{
    if (Node* node = FindNodeLocked(key))
        return node;
    MemoryFileData* data = asDirectory ? nullptr : ORVIK_NEW(MultiBlocksMemoryFileData, kMemFile)(kMemFile);
    Node* node = NewNode(data);
    m_Nodes.emplace(key, node);
    return node;
}

bool MemoryFileSystem::IsEmpty() const
{
    Mutex::AutoLock lock(m_Mutex);
    // Delete refuses the empty key, so the root's node stays and the count does not fall below 1.
    return m_Nodes.size() == 1;
}

bool MemoryFileSystem::CreateFileFromData(const char* path, void* data, uint64_t size, bool takeOwnership)
{
    const std::string key = GetRelativeCaseInsensitivePath(path);
    Mutex::AutoLock lock(m_Mutex);
    // Asking for a directory leaves a new node's data null, so no block contents are allocated
    // just to be replaced below.
    Node* node = FindNodeOrCreateLocked(key, true);
    if (node->data != nullptr)
        node->data->Release(kMemFile);
    node->data = ORVIK_NEW(SingleBlockMemoryFileData, kMemFile)(kMemFile, data, size, takeOwnership);
    return true;
}

bool MemoryFileSystem::LockFileData(const char* path, void** data, uint64_t& size)
{
    const std::string key = GetRelativeCaseInsensitivePath(path);
    Mutex::AutoLock lock(m_Mutex);
    Node* node = FindNodeLocked(key);
    if (node == nullptr || node->data == nullptr)
        return false;
    size = node->data->Size();
    return node->data->Lock(data);
}

// The contents are found again by path, so the path must still lead to the data that LockFileData
// locked.
bool MemoryFileSystem::UnlockFileData(const char* path, void* data)
{
    const std::string key = GetRelativeCaseInsensitivePath(path);
    Mutex::AutoLock lock(m_Mutex);
    Node* node = FindNodeLocked(key);
    if (node == nullptr || node->data == nullptr)
        return false;
    node->data->Unlock(data);
    return true;
}

bool MemoryFileSystem::Open(FileEntryData& entry, FilePermission permission, FileAutoBehavior)
{
    const std::string key = GetRelativeCaseInsensitivePath(entry.m_Path);
    MemoryFile* file = nullptr;
    {
        // Held until the MemoryFile exists, so that Delete cannot release the data between the
        // lookup and the file's construction.
        Mutex::AutoLock lock(m_Mutex);
        if (permission == kReadPermission)
        {
            Node* node = FindNodeLocked(key);
            if (node != nullptr && node->state != kNodeOpenForWrite)
            {
                node->state = kNodeOpenForRead;
                file = ORVIK_NEW(MemoryFile, kMemFile)(node->data, kReadPermission, kMemFile);
            }
        }
        else if (permission == kWritePermission || permission == kReadWritePermission || permission == kAppendPermission)
        {
            // Each of the write modes creates a missing file. An existing directory comes back
            // unchanged and is turned away by its null data.
            Node* node = FindNodeOrCreateLocked(key, false);
            if (node->data != nullptr && node->state != kNodeOpenForWrite)
            {
                node->state = kNodeOpenForWrite;
                file = ORVIK_NEW(MemoryFile, kMemFile)(node->data, permission, kMemFile);
                bool ok = true;
                // For a file of 10 bytes, write cuts it to 0, append keeps 10 and moves to the
                // end, and read-write changes neither length nor position.
                if (permission == kWritePermission)
                    ok = file->SetLength(0);
                else if (permission == kAppendPermission)
                    ok = file->Seek(0, kEnd);
                if (!ok)
                    file->Close();
            }
        }
    }
    if (file == nullptr)
        return false;
    // Only this failure sets m_Error; a missing or busy file has already returned false with
    // m_Error untouched.
    if (!file->IsOpen())
    {
        ORVIK_DELETE(file, kMemFile);
        entry.m_Error = -1;
        return false;
    }
    entry.m_Handler = this;
    entry.m_AccessorHandler = this;
    entry.m_OpenFile = file;
    return true;
}

bool MemoryFileSystem::Close(FileEntryData& entry)
{
    MemoryFile* file = OpenFile(entry);
    if (file == nullptr)
        return false;
    ORVIK_DELETE(file, kMemFile);
    entry.m_Error = 0;
    entry.m_OpenFile = nullptr;
    // Delete does not wait for open files, so the node may be gone by now; closing succeeds all
    // the same.
    const std::string key = GetRelativeCaseInsensitivePath(entry.m_Path);
    Mutex::AutoLock lock(m_Mutex);
    Node* node = FindNodeLocked(key);
    // The open file was deleted first so that its share no longer counts, and a count of 1 is the
    // tree's own. With two readers, closing the first leaves 2 and the node stays open.
    if (node != nullptr && (node->data == nullptr || node->data->GetRefCount() == 1))
        node->state = kNodeIdle;
    return true;
}

bool MemoryFileSystem::Seek(FileEntryData& entry, uint64_t offset, FileOrigin origin)
{
    MemoryFile* file = OpenFile(entry);
    return file != nullptr && file->Seek(offset, origin);
}

uint64_t MemoryFileSystem::Position(FileEntryData& entry)
{
    MemoryFile* file = OpenFile(entry);
    return file != nullptr ? file->Position() : 0;
}

bool MemoryFileSystem::SetLength(FileEntryData& entry, uint64_t length)
{
    MemoryFile* file = OpenFile(entry);
    return file != nullptr && file->SetLength(length);
}

uint64_t MemoryFileSystem::Size(FileEntryData& entry)
{
    // An open file answers for its own contents, even if the path has since been deleted or given
    // others.
    if (MemoryFile* file = OpenFile(entry))
        return file->Size();
    const std::string key = GetRelativeCaseInsensitivePath(entry.m_Path);
    Mutex::AutoLock lock(m_Mutex);
    Node* node = FindNodeLocked(key);
    // A missing path and a directory both give 0, so 0 alone does not mean an empty file.
    return node != nullptr && node->data != nullptr ? node->data->Size() : 0;
}

bool MemoryFileSystem::CanHandle(const char* path)
{
    // The root may stand anywhere in the path, while IsAbsoluteFilePath wants it at the start:
    // with root "mem:", "x/mem:/a" passes here and fails there.
    return path != nullptr && memmem(path, std::strlen(path), m_Root.data(), m_Root.size()) != nullptr;
}

std::string MemoryFileSystem::ToAbsolute(const char* path)
{
    return AppendPathName(m_Root, path ? path : "");
}

bool MemoryFileSystem::IsAbsoluteFilePath(const char* path)
{
    return path != nullptr && std::strncmp(path, m_Root.c_str(), m_Root.size()) == 0;
}

void MemoryFileSystem::InitializeFileEntry(FileEntryData& entry)
{
    entry.m_Handler = this;
    entry.m_AccessorHandler = this;
}

bool MemoryFileSystem::Parent(FileEntryData& entry, std::string& parent)
{
    // The string is filled in even when the result is false, which says only that the parent has
    // no node of its own.
    parent = DeleteLastPathNameComponent(entry.m_Path);
    const std::string key = GetRelativeCaseInsensitivePath(parent.c_str());
    Mutex::AutoLock lock(m_Mutex);
    return FindNodeLocked(key) != nullptr;
}

const char* MemoryFileSystem::Filename(FileEntryData& entry)
{
    const char* slash = std::strrchr(entry.m_Path, '/');
    // A backslash counts only when the path has no forward slash at all.
    if (slash == nullptr)
        slash = std::strrchr(entry.m_Path, '\\');
    return slash ? slash + 1 : entry.m_Path;
}

bool MemoryFileSystem::IsDir(FileEntryData& entry)
{
    const std::string key = GetRelativeCaseInsensitivePath(entry.m_Path);
    Mutex::AutoLock lock(m_Mutex);
    Node* node = FindNodeLocked(key);
    return node != nullptr && node->data == nullptr;
}

DateTime MemoryFileSystem::LastModified(FileEntryData& entry)
{
    const std::string key = GetRelativeCaseInsensitivePath(entry.m_Path);
    Mutex::AutoLock lock(m_Mutex);
    Node* node = FindNodeLocked(key);
    return node != nullptr ? node->lastModified : DateTime();
}

bool MemoryFileSystem::IsLocked(FileEntryData& entry)
{
    const std::string key = GetRelativeCaseInsensitivePath(entry.m_Path);
    Mutex::AutoLock lock(m_Mutex);
    Node* node = FindNodeLocked(key);
    // Readers do not count as a lock; only a node opened for writing does.
    return node != nullptr && node->data != nullptr && node->state == kNodeOpenForWrite;
}

bool MemoryFileSystem::CreateAsFile(FileEntryData& entry)
{
    const std::string key = GetRelativeCaseInsensitivePath(entry.m_Path);
    Mutex::AutoLock lock(m_Mutex);
    // Check and creation share one lock, so of two threads creating the same path only one gets
    // true.
    if (FindNodeLocked(key) != nullptr)
        return false;
    FindNodeOrCreateLocked(key, false);
    return true;
}

bool MemoryFileSystem::CreateAsDir(FileEntryData& entry)
{
    const std::string key = GetRelativeCaseInsensitivePath(StandardizePathName(entry.m_Path).c_str());
    Mutex::AutoLock lock(m_Mutex);
    if (FindNodeLocked(key) != nullptr)
        return false;
    FindNodeOrCreateLocked(key, true);
    return true;
}

bool MemoryFileSystem::Delete(FileEntryData& entry, bool recursive)
{
    const std::string key = GetRelativeCaseInsensitivePath(entry.m_Path);
    if (key.empty())
        return false;
    Mutex::AutoLock lock(m_Mutex);
    auto it = m_Nodes.find(key);
    if (it == m_Nodes.end())
        return false;
    if (it->second->data == nullptr)
    {
        // The members' keys all begin with key + '/': one range in key order.
        const std::string prefix = key + '/';
        auto first = m_Nodes.lower_bound(prefix);
        auto last = first;
        while (last != m_Nodes.end() && last->first.compare(0, prefix.size(), prefix) == 0)
            ++last;
        // Refused before anything is freed, so a failed call leaves the tree whole.
        if (first != last && !recursive)
            return false;
        for (auto member = first; member != last; ++member)
            FreeNode(member->second);
        // The range starts at key + '/', so it leaves out the directory itself, and erasing from a
        // std::map keeps the iterator to it valid for the lines below.
        m_Nodes.erase(first, last);
    }
    FreeNode(it->second);
    m_Nodes.erase(it);
    return true;
}

bool MemoryFileSystem::Lock(FileEntryData&, FileLockMode)
{
    Mutex::AutoLock lock(m_Mutex);
    return false;
}

bool MemoryFileSystem::Touch(FileEntryData&)
{
    Mutex::AutoLock lock(m_Mutex);
    return false;
}

bool MemoryFileSystem::Enumerate(const char* path, FileEntryInfoList& listing, bool recursive, void**, int flags)
{
    const bool absolute = IsAbsoluteFilePath(path);
    std::string key = GetRelativeCaseInsensitivePath(path);
    if (!key.empty() && key.back() == '/')
        key.pop_back();
    Mutex::AutoLock lock(m_Mutex);
    auto first = m_Nodes.begin();
    auto last = m_Nodes.end();
    size_t skip = 0;
    if (key.empty())
        ++first; // the root itself
    else
    {
        // A directory without a node of its own is refused even when longer keys lie beneath it.
        if (FindNodeLocked(key) == nullptr)
            return false;
        const std::string prefix = key + '/';
        first = m_Nodes.lower_bound(prefix);
        last = first;
        while (last != m_Nodes.end() && last->first.compare(0, prefix.size(), prefix) == 0)
            ++last;
        skip = prefix.size();
    }
    for (auto it = first; it != last; ++it)
    {
        const std::string& memberKey = it->first;
        // The search starts just past the prefix: listing "a" skips 2 characters, so "a/b" has no
        // further slash and is listed, while "a/b/c" has one at index 3 and is left out.
        if (!recursive && memberKey.find('/', skip) != std::string::npos)
            continue;
        const bool isDirectory = it->second->data == nullptr;
        // Paths come back in the form they were asked for, with the root or without, but in the
        // key's lower case.
        const std::string memberPath = absolute ? m_Root + "/" + memberKey : memberKey;
        if (IsDroppedByEnumerationFlags(flags, isDirectory, false, memberPath.c_str()))
            continue;
        FileEntryInfo& info = listing.emplace_back();
        CopyPathCut(info.path, memberPath.c_str());
        info.lastModified = it->second->lastModified;
        info.isDirectory = isDirectory;
        info.isSymLink = false;
        info.isHidden = false;
    }
    return true;
}

bool MemoryFileSystem::Exists(FileEntryData& entry)
{
    const std::string key = GetRelativeCaseInsensitivePath(entry.m_Path);
    Mutex::AutoLock lock(m_Mutex);
    return FindNodeLocked(key) != nullptr;
}
