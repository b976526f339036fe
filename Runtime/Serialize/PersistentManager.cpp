/*
 * Ties instance IDs to objects in serialized files and opens those files on demand. A path becomes
 * a path ID, the path ID indexes the stream and its two index maps, and the Remapper pairs a path
 * ID and local ID with an instance ID. GetStreamNameSpaceInternal opens a file at its first use,
 * and PostLoadStreamNameSpace then numbers the files it refers to. Shared state is guarded by
 * m_Mutex, which nested calls take again, so it has to be re-entrant; methods whose names end in
 * Internal do not lock it themselves. The set of memory streams has its own mutex, taken after
 * m_Mutex where both are held.
 */
#include "Runtime/Serialize/PersistentManager.h"

#include <algorithm>
#include <climits>

#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/StdConverters.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
PersistentManager* s_PersistentManager = nullptr;
PersistentManager::InOrderDeleteCallbackFunction* s_InOrderDeleteCallback = nullptr;

const size_t kCacheBlockSize = 7168;
const TransferInstructionFlags kBuiltinResourceOptions = static_cast<TransferInstructionFlags>(0x1000000);

bool IsBuiltinResourcePath(const std::string& path)
{
    return StrICmp(path, "library/orvik default resources") == 0 || StrICmp(path, "library/orvik editor resources") == 0;
}

// The path with "." and ".." components resolved and repeated slashes
// dropped; false when ".." climbs above the start of the path.
bool NormalizePath(const std::string& path, std::string& normalized)
{
    // For example "/a/./b//../c" yields the components a and c and so "/a/c", while "../c" fails
    // at its first component. A path such as "a/.." succeeds with an empty result, which callers
    // have to expect.
    std::vector<std::string> components;
    size_t begin = 0;
    while (begin <= path.size())
    {
        size_t end = path.find('/', begin);
        if (end == std::string::npos)
            end = path.size();
        const std::string component = path.substr(begin, end - begin);
        if (component == "..")
        {
            if (components.empty())
                return false;
            components.pop_back();
        }
        else if (!component.empty() && component != ".")
            components.push_back(component);
        begin = end + 1;
    }
    normalized.clear();
    if (!path.empty() && path[0] == '/')
        normalized.push_back('/');
    for (size_t i = 0; i < components.size(); ++i)
    {
        if (i > 0)
            normalized += '/';
        normalized += components[i];
    }
    return true;
}

// Case-sensitive: folders differing in case are different folders here.
bool IsInsideFolder(const std::string& path, const std::string& folder)
{
    // An empty folder would otherwise match every absolute path, since the character after the
    // empty prefix is "/".
    if (folder.empty() || folder == "/")
        return false;
    // The separator test keeps "/data2/x" out of "/data". The folder itself does not count as
    // inside, and both paths must already be normalized.
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}
} // namespace

// A linear search through the IDs that DestroyFromFileInternal recorded; no list means that
// nothing was destroyed.
bool StreamNameSpace::IsDestroyed(SInt64 localID) const
{
    if (destroyedObjects == nullptr)
        return false;
    return std::find(destroyedObjects->begin(), destroyedObjects->end(), localID) != destroyedObjects->end();
}

void LoadProgress::ItemProcessed()
{
    // The count is capped at the total, so extra calls cannot push progress past the scale. With 4
    // items and a scale of 0.5, the first call reports 0.125; a total of 0 reports 1.
    currentItem = std::min(currentItem + 1.0f, totalItems);
    if (progress != nullptr)
        *progress = totalItems > 0.0f ? currentItem * scale / totalItems : 1.0f;
}

bool PersistentManager::CompareStringInsensitive::operator()(const std::string& a, const std::string& b) const
{
    // Two spellings that differ only in case compare as equal, so a container ordered by this
    // holds one entry for both.
    return StrICmp(a, b) < 0;
}

PersistentManager::PersistentManager(int cacheCount)
    : m_Streams(kMemDynamicArray), m_GlobalToLocalNameSpace(kMemDynamicArray), m_LocalToGlobalNameSpace(kMemDynamicArray),
      m_Remapper(ORVIK_NEW(Remapper, kMemSerialization)()), m_CacheCount(cacheCount), m_ActivationQueueGeneration(0), m_CancelLoading(false)
{
    // -1 means that no file is being read or written; the identifier conversions below then yield
    // a null reference.
    m_ActiveNameSpace[0] = -1;
    m_ActiveNameSpace[1] = -1;
    InitializeActivationQueue(m_ThreadedObjectActivationQueue);
    InitializeStdConverters();
}

void PersistentManager::InitializeActivationQueue(ActivationQueue& queue)
{
    // These two keys mark free and erased buckets, so no queued object may have either as its
    // instance ID.
    queue.set_empty_key(kInstanceIDMapEmptyKey);
    queue.set_deleted_key(kInstanceIDMapDeletedKey);
    // A scene of a million objects fills the queue at once: fuller buckets
    // halve the memory its reservation clears.
    queue.max_load_factor(0.8f);
}

PersistentManager::~PersistentManager()
{
    {
        // The inner scope ends the lock before the mutex is destroyed along with the other
        // members.
        Mutex::AutoLock lock(m_Mutex);
        // Objects read but never integrated belong to no one else.
        DeleteThreadedObjectsNeverIntegrated();
        for (size_t i = 0; i < m_Streams.size(); ++i)
        {
            StreamNameSpace& nameSpace = m_Streams[i];
            if (nameSpace.destroyedObjects != nullptr)
                ORVIK_DELETE(nameSpace.destroyedObjects, kMemSerialization);
            if (nameSpace.stream != nullptr)
            {
                nameSpace.stream->Release();
                nameSpace.stream = nullptr;
            }
        }
        ORVIK_DELETE(m_Remapper, kMemSerialization);
    }
    CleanupStdConverters();
}

// The three arrays are indexed by path ID and must grow together. Growing them can move their
// elements, so a reference to a name space or index map must not be used across a call that may
// insert a path.
void PersistentManager::AddStream()
{
    m_Streams.push_back(StreamNameSpace());
    m_GlobalToLocalNameSpace.push_back(IndexMap());
    m_LocalToGlobalNameSpace.push_back(IndexMap());
}

// ---------------------------------------------------------------------------
// Streams and paths

StreamNameSpace& PersistentManager::GetStreamNameSpaceInternal(int pathID)
{
    // An open or refused stream is returned at once. The path ID is not range-checked here, so
    // callers must pass a valid one. When the file cannot be opened, the entry comes back with a
    // null stream, which callers have to test.
    if (m_Streams[pathID].stream != nullptr || m_Streams[pathID].refused)
        return m_Streams[pathID];

    const std::string path = PathIDToPathNameInternal(pathID);
    if (path.empty())
        return m_Streams[pathID];
    const std::string mapped = RemapToAbsolutePath(path);
    // A missing file is not marked as refused, so a later lookup finds it if it has appeared by
    // then.
    if (!IsFileCreated(mapped))
        return m_Streams[pathID];

    // The built-in names are tested before remapping, so a remapped built-in file still gets its
    // options.
    const TransferInstructionFlags options = IsBuiltinResourcePath(path) ? kBuiltinResourceOptions : kNoTransferInstructionFlags;
    ResourceImageGroup images;
    const char* const extensions[kResourceImageCount] = {"resG", "res", "resS"};
    // The extensions stand in the order of the image indices; a companion that does not exist
    // leaves its slot as the group initialized it.
    for (int i = 0; i < kResourceImageCount; ++i)
    {
        const std::string imagePath = AppendPathNameExtension(mapped, extensions[i]);
        if (IsFileCreated(imagePath))
            images.resourceImages[i] = ORVIK_NEW(ResourceImage, kMemResource)(imagePath, i == kResourceImageStreamed);
    }

    SerializedFile* file = ORVIK_NEW(SerializedFile, kMemSerialization)();
    if (!file->InitializeRead(mapped, images, kCacheBlockSize, m_CacheCount, options, 0, -1))
    {
        // The reader has said why; the file stays refused rather than being
        // read (and its error logged) again at every lookup.
        file->Release();
        m_Streams[pathID].refused = true;
        return m_Streams[pathID];
    }
    // The stream must be stored first, because PostLoadStreamNameSpace reads it from the entry.
    // That call can add streams and move the array, hence the fresh indexing in the return below.
    m_Streams[pathID].stream = file;
    PostLoadStreamNameSpace(m_Streams[pathID], pathID);
    return m_Streams[pathID];
}

// The path is registered even when no file exists there. The returned pointer is valid only until
// another stream is added.
StreamNameSpace* PersistentManager::GetStreamNameSpaceInternal(const std::string& path)
{
    const int pathID = InsertPathNameInternal(path, true);
    return pathID != -1 ? &GetStreamNameSpaceInternal(pathID) : nullptr;
}

// Null covers both an ID out of range and a file that could not be opened.
SerializedFile* PersistentManager::GetSerializedFileInternal(int pathID)
{
    if (pathID < 0 || static_cast<size_t>(pathID) >= m_Streams.size())
        return nullptr;
    return GetStreamNameSpaceInternal(pathID).stream;
}

SerializedFile* PersistentManager::GetSerializedFileInternal(const std::string& path)
{
    StreamNameSpace* nameSpace = GetStreamNameSpaceInternal(path);
    return nameSpace != nullptr ? nameSpace->stream : nullptr;
}

// Builds the translation between the file's own numbering and path IDs. Referenced files only get
// a path ID here and are not opened, so files that refer to each other cause no recursion.
void PersistentManager::PostLoadStreamNameSpace(StreamNameSpace& nameSpace, int pathID)
{
    SerializedFile& file = *nameSpace.stream;
    // The name space is used only up to here, because inserting externals below may move it; the
    // file object itself stays where it is.
    nameSpace.highestID = std::max(nameSpace.highestID, file.GetHighestID());

    // New streams move the name spaces and maps: index them afresh each time.
    const dynamic_block_vector<FileIdentifier>& externals = file.GetExternalRefs();
    for (size_t i = 0; i < externals.size(); ++i)
    {
        const FileIdentifier& external = externals[i];
        if (!IsExternalReferenceAllowed(external.pathName))
        {
            ErrorStringMsg("The file '%s' referenced by '%s' lies outside the game's data folder; its objects are not loaded.",
                           external.pathName.c_str(), PathIDToPathNameInternal(pathID).c_str());
            // A skipped entry leaves a gap and the later entries keep their numbers. References
            // through the gap find no mapping and resolve to instance ID 0.
            continue;
        }
        const int globalIndex = InsertFileIdentifierInternal(external, true);
        if (globalIndex == -1)
            continue;
        // Local index 0 is the file itself, so externals count from 1. If path ID 3 lists path ID
        // 7 first, the maps of 3 hold 7 to 1 and 1 to 7.
        const int localIndex = static_cast<int>(i) + 1;
        m_GlobalToLocalNameSpace[pathID][globalIndex] = localIndex;
        m_LocalToGlobalNameSpace[pathID][localIndex] = globalIndex;
    }
    // Written after the externals so that a file listing itself still maps its own path ID to 0.
    m_GlobalToLocalNameSpace[pathID][pathID] = 0;
    m_LocalToGlobalNameSpace[pathID][0] = pathID;
}

// A file may refer to files of the game's data folder (the current directory
// while the player runs), to the built-in resources, to remapped names and to
// archive and memory files, never to any other local path.
bool PersistentManager::IsExternalReferenceAllowed(const std::string& path)
{
    if (path.empty())
        return false;
    // Remapped, archive and memory names are accepted as they are spelled, before any normalizing,
    // since they need not be paths on disk.
    if (m_Remap.find(path) != m_Remap.end())
        return true;
    if (BeginsWithCaseInsensitive(path, "archive:/") || BeginsWithCaseInsensitive(path, "mem:/") || HasMemoryOrCachedSerializedFile(path))
        return true;

    std::string normalized;
    if (!NormalizePath(path, normalized))
        return false;
    // A relative path passes if it never climbs above its start and names something: "a/../b" is
    // accepted, "a/.." is not.
    if (path[0] != '/')
        return !normalized.empty();

    std::string dataFolder;
    if (NormalizePath(GetCurrentDirectory(), dataFolder) && IsInsideFolder(normalized, dataFolder))
        return true;
    // The built-in resource files sit in the application's "Contents/Resources".
    const std::string application = GetFileSystem().GetApplicationPath();
    std::string resources;
    return !application.empty() && NormalizePath(AppendPathName(application, "Contents/Resources"), resources) &&
           IsInsideFolder(normalized, resources);
}

// Opens a file under a name that may differ from its path, without companion resource images. It
// fails when the name already has an open stream, when the file does not exist or when the reader
// refuses it; the name keeps its path ID in each of these cases.
bool PersistentManager::LoadFileStream(const std::string& streamName, const std::string& filePath, TransferInstructionFlags options,
                                       SInt32 readOffset, SInt32 readEnd)
{
    Mutex::AutoLock lock(m_Mutex);
    const int pathID = InsertPathNameInternal(streamName, true);
    if (pathID == -1)
        return false;
    if (m_Streams[pathID].stream != nullptr)
    {
        ErrorString("Tryng to load a stream which is already loaded.");
        return false;
    }
    if (!IsFileCreated(filePath))
        return false;

    SerializedFile* file = ORVIK_NEW(SerializedFile, kMemSerialization)();
    if (!file->InitializeRead(filePath, ResourceImageGroup(), kCacheBlockSize, m_CacheCount, options, readOffset, readEnd))
    {
        file->Release();
        return false;
    }
    // The mark makes UnloadNonDirtyStreams keep this stream and UnloadMemoryStreams release it.
    file->SetIsCachedFileStream(true);
    // The name may have been refused earlier, when it was looked up as an ordinary path.
    m_Streams[pathID].refused = false;
    m_Streams[pathID].stream = file;
    PostLoadStreamNameSpace(m_Streams[pathID], pathID);
    {
        Mutex::AutoLock setLock(m_MemoryStreamsMutex);
        m_MemoryStreams.insert(streamName);
    }
    return true;
}

// Neither opens the file nor registers the path, so asking has no side effect.
bool PersistentManager::IsStreamLoaded(const std::string& path)
{
    Mutex::AutoLock lock(m_Mutex);
    const int pathID = InsertPathNameInternal(path, false);
    return pathID != -1 && m_Streams[pathID].stream != nullptr;
}

bool PersistentManager::HasMemoryOrCachedSerializedFile(const std::string& path)
{
    // Only the small mutex is needed, so this question does not wait for a thread that holds
    // m_Mutex during a load.
    Mutex::AutoLock lock(m_MemoryStreamsMutex);
    return m_MemoryStreams.find(path) != m_MemoryStreams.end();
}

void PersistentManager::RemoveFromMemoryStreamSet(const std::string& path)
{
    Mutex::AutoLock lock(m_MemoryStreamsMutex);
    m_MemoryStreams.erase(path);
}

void PersistentManager::SetPathRemap(const std::string& from, const std::string& to)
{
    Mutex::AutoLock lock(m_Mutex);
    // An empty target removes the mapping.
    if (to.empty())
        m_Remap.erase(from);
    else
        m_Remap.insert(std::make_pair(from, to));
}

std::string PersistentManager::RemapToAbsolutePath(const std::string& path)
{
    Mutex::AutoLock lock(m_Mutex);
    // A mapping matches the whole path, and its target is returned as given; only unmapped paths
    // are made absolute.
    PathRemap::const_iterator found = m_Remap.find(path);
    if (found != m_Remap.end())
        return found->second;
    return PathToAbsolutePath(path);
}

// Closes the file but keeps the entry and its path ID, so identifiers in the Remapper stay
// meaningful and the file can be opened again. The list of destroyed objects is left to the
// caller.
void PersistentManager::ReleaseStreamInternal(int pathID)
{
    StreamNameSpace& nameSpace = m_Streams[pathID];
    if (nameSpace.stream != nullptr)
    {
        nameSpace.stream->Release();
        nameSpace.stream = nullptr;
    }
    // The local indices belong to the external table of the file just closed;
    // PostLoadStreamNameSpace rebuilds both maps at the next opening.
    m_GlobalToLocalNameSpace[pathID].clear();
    m_LocalToGlobalNameSpace[pathID].clear();
}

void PersistentManager::UnloadStream(const std::string& path, bool dropDestroyedIDs)
{
    Mutex::AutoLock lock(m_Mutex);
    const int pathID = InsertPathNameInternal(path, false);
    if (pathID == -1)
        return;
    // Unloading forgets a refusal: the file may have been replaced.
    m_Streams[pathID].refused = false;
    if (m_Streams[pathID].stream == nullptr)
        return;
    StreamNameSpace& nameSpace = m_Streams[pathID];
    // When the list is kept, the destroyed objects stay hidden after the file is opened again.
    if (dropDestroyedIDs && nameSpace.destroyedObjects != nullptr)
        ORVIK_DELETE(nameSpace.destroyedObjects, kMemSerialization);
    ReleaseStreamInternal(pathID);
    RemoveFromMemoryStreamSet(path);
}

void PersistentManager::UnloadNonDirtyStreams()
{
    Mutex::AutoLock lock(m_Mutex);
    int unloaded = 0;
    int kept = 0;
    for (size_t i = 0; i < m_Streams.size(); ++i)
    {
        StreamNameSpace& nameSpace = m_Streams[i];
        if (nameSpace.stream == nullptr)
            continue;
        // A stream is dirty when it has destroyed objects on record. Given three open streams, one
        // cached, one dirty and one plain, only the plain one is closed, and the message reports 1
        // unloaded and 2 still loaded.
        const bool dirty = nameSpace.destroyedObjects != nullptr && !nameSpace.destroyedObjects->empty();
        if (nameSpace.stream->IsCachedFileStream() || dirty)
        {
            ++kept;
            continue;
        }
        if (nameSpace.destroyedObjects != nullptr)
            ORVIK_DELETE(nameSpace.destroyedObjects, kMemSerialization);
        ReleaseStreamInternal(static_cast<int>(i));
        ++unloaded;
    }
    printf_console("Unloading %d Unused Serialized files (Serialized files now loaded: %d)\n", unloaded, kept);
}

// Closes cached and dirty streams too; the lists of destroyed objects survive for the next
// opening.
void PersistentManager::UnloadStreams()
{
    Mutex::AutoLock lock(m_Mutex);
    for (size_t i = 0; i < m_Streams.size(); ++i)
    {
        if (m_Streams[i].stream != nullptr)
            ReleaseStreamInternal(static_cast<int>(i));
    }
}

void PersistentManager::UnloadMemoryStreams()
{
    Mutex::AutoLock lock(m_Mutex);
    for (size_t i = 0; i < m_Streams.size(); ++i)
    {
        if (m_Streams[i].stream != nullptr && m_Streams[i].stream->IsCachedFileStream())
            ReleaseStreamInternal(static_cast<int>(i));
    }
    // The set is cleared as a whole under its own mutex, taken while m_Mutex is held, in the same
    // order as in LoadFileStream.
    Mutex::AutoLock setLock(m_MemoryStreamsMutex);
    m_MemoryStreams.clear();
}

void PersistentManager::ResetHighestFileIDAtPath(const std::string& path)
{
    Mutex::AutoLock lock(m_Mutex);
    const int pathID = InsertPathNameInternal(path, false);
    // PostLoadStreamNameSpace only ever raises this value, so it takes a reset for the file's own
    // highest ID to count again at the next opening.
    if (pathID != -1)
        m_Streams[pathID].highestID = 0;
}

void PersistentManager::RegisterInOrderDeleteCallback(InOrderDeleteCallbackFunction* callback)
{
    s_InOrderDeleteCallback = callback;
}

// ---------------------------------------------------------------------------
// Identity

int PersistentManager::GetInstanceIDFromPathAndFileID(const std::string& path, SInt64 localID)
{
    Mutex::AutoLock lock(m_Mutex);
    const int pathID = InsertPathNameInternal(path, true);
    if (pathID == -1)
        return 0;
    // The file is not opened, so an ID is handed out without checking that the object exists.
    return m_Remapper->GetOrCreateInstanceID(SerializedObjectIdentifier(pathID, localID));
}

int PersistentManager::SerializedObjectIdentifierToInstanceID(const SerializedObjectIdentifier& identifier)
{
    if (identifier.serializedFileIndex == -1)
        return 0;
    Mutex::AutoLock lock(m_Mutex);
    return m_Remapper->GetOrCreateInstanceID(identifier);
}

bool PersistentManager::InstanceIDToSerializedObjectIdentifier(int instanceID, SerializedObjectIdentifier& identifier)
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier);
}

SInt64 PersistentManager::GetLocalFileID(int instanceID)
{
    SerializedObjectIdentifier identifier;
    InstanceIDToSerializedObjectIdentifier(instanceID, identifier);
    return identifier.localIdentifierInFile;
}

std::string PersistentManager::GetPathName(int instanceID)
{
    Mutex::AutoLock lock(m_Mutex);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return std::string();
    return PathIDToPathNameInternal(identifier.serializedFileIndex);
}

int PersistentManager::GetClassIDFromPathAndFileID(const std::string& path, SInt64 localID)
{
    Mutex::AutoLock lock(m_Mutex);
    const int pathID = InsertPathNameInternal(path, true);
    // May open the file. -1 stands for an unknown path, a file that cannot be read, and an object
    // that is absent or destroyed.
    SerializedFile* file = pathID != -1 ? GetSerializedFileInternalIfObjectAvailable(pathID, localID) : nullptr;
    return file != nullptr ? file->GetClassID(localID) : -1;
}

int PersistentManager::GetSerializedClassID(int instanceID)
{
    Mutex::AutoLock lock(m_Mutex);
    SerializedObjectIdentifier identifier;
    SerializedFile* file = GetSerializedFileOfObjectInternal(instanceID, identifier);
    return file != nullptr ? file->GetClassID(identifier.localIdentifierInFile) : -1;
}

SerializedFile* PersistentManager::GetSerializedFileOfObjectInternal(int instanceID, SerializedObjectIdentifier& identifier)
{
    if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return nullptr;
    return GetSerializedFileInternalIfObjectAvailable(identifier.serializedFileIndex, identifier.localIdentifierInFile);
}

// The common gate for object lookups: it opens the file when needed, and hides objects recorded as
// destroyed although the file still contains them.
SerializedFile* PersistentManager::GetSerializedFileInternalIfObjectAvailable(int pathID, SInt64 localID)
{
    if (pathID < 0 || static_cast<size_t>(pathID) >= m_Streams.size())
        return nullptr;
    StreamNameSpace& nameSpace = GetStreamNameSpaceInternal(pathID);
    SerializedFile* file = nameSpace.stream;
    if (file == nullptr || !file->IsAvailable(localID) || nameSpace.IsDestroyed(localID))
        return nullptr;
    return file;
}

bool PersistentManager::IsObjectAvailable(int instanceID)
{
    Mutex::AutoLock lock(m_Mutex);
    SerializedObjectIdentifier identifier;
    SerializedFile* file = GetSerializedFileOfObjectInternal(instanceID, identifier);
    if (file == nullptr)
        return false;
    // Being in the file is not enough: the class must be known to this program and not abstract,
    // or no object could be created from the data.
    const Object::RTTI* rtti = Object::ClassIDToRTTI(file->GetClassID(identifier.localIdentifierInFile));
    return rtti != nullptr && !rtti->isAbstract;
}

// Asks only the Remapper, so no file is opened; a mapped ID may still belong to an object that its
// file does not contain.
bool PersistentManager::IsObjectAvailableDontCheckActualFile(int instanceID)
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Remapper->IsInstanceIDMapped(instanceID);
}

void PersistentManager::GetAllFileIDs(const std::string& path, dynamic_array<SInt64>& localIDs)
{
    Mutex::AutoLock lock(m_Mutex);
    StreamNameSpace* nameSpace = GetStreamNameSpaceInternal(path);
    if (nameSpace == nullptr || nameSpace->stream == nullptr)
        return;
    // Results are appended, so the filter below must leave the caller's earlier entries alone.
    // With 9 already present, and 1, 2, 3 read of which 2 is destroyed, the array ends as 9, 1, 3.
    const size_t first = localIDs.size();
    nameSpace->stream->GetAllFileIDs(&localIDs);
    if (nameSpace->destroyedObjects == nullptr)
        return;
    size_t kept = first;
    for (size_t i = first; i < localIDs.size(); ++i)
    {
        if (!nameSpace->IsDestroyed(localIDs[i]))
            localIDs[kept++] = localIDs[i];
    }
    localIDs.resize_uninitialized(kept);
}

void PersistentManager::GetAllFileIDsAndClassIDsFromPath(const std::string& path, dynamic_array<SInt64>& localIDs,
                                                         dynamic_array<int>& classIDs)
{
    Mutex::AutoLock lock(m_Mutex);
    const size_t first = localIDs.size();
    GetAllFileIDs(path, localIDs);
    // The file may be null here, but then GetAllFileIDs added nothing and the loop does not run.
    // Class IDs are appended in the same order as the local IDs.
    SerializedFile* file = GetSerializedFileInternal(path);
    for (size_t i = first; i < localIDs.size(); ++i)
        classIDs.push_back(file->GetClassID(localIDs[i]));
}

void PersistentManager::GetInstanceIDsAtPath(const std::string& path, std::set<int>* instanceIDs)
{
    Mutex::AutoLock lock(m_Mutex);
    dynamic_array<SInt64> localIDs(kMemTempAlloc);
    GetAllFileIDs(path, localIDs);
    const int pathID = InsertPathNameInternal(path, true);
    if (pathID == -1)
        return;
    for (size_t i = 0; i < localIDs.size(); ++i)
    {
        // Listing a path has a side effect: objects without an instance ID receive one.
        const int instanceID = m_Remapper->GetOrCreateInstanceID(SerializedObjectIdentifier(pathID, localIDs[i]));
        if (instanceID != 0)
            instanceIDs->insert(instanceID);
    }
    // Adds the IDs the Remapper reports for this path, which the file need not contain; the set
    // merges those found both ways.
    m_Remapper->GetAllLoadedObjectsAtPath(pathID, instanceIDs);
}

void PersistentManager::GetInstanceIDsAtPath(const std::string& path, std::vector<int>* instanceIDs)
{
    std::set<int> found;
    GetInstanceIDsAtPath(path, &found);
    // The new IDs are appended in ascending order without repeats among themselves; entries
    // already in the vector are not compared.
    instanceIDs->insert(instanceIDs->end(), found.begin(), found.end());
}

int PersistentManager::CountInstanceIDsAtPath(const std::string& path)
{
    std::set<int> found;
    // Counting does the full listing, so it too may open the file and create instance IDs.
    GetInstanceIDsAtPath(path, &found);
    return static_cast<int>(found.size());
}

void PersistentManager::GetLoadedInstanceIDsAtPath(const std::string& path, std::set<int>* instanceIDs)
{
    Mutex::AutoLock lock(m_Mutex);
    // Unlike GetInstanceIDsAtPath, this does not register the path, open the file or create IDs.
    const int pathID = InsertPathNameInternal(path, false);
    if (pathID != -1)
        m_Remapper->GetAllLoadedObjectsAtPath(pathID, instanceIDs);
}

void PersistentManager::LocalSerializedObjectIdentifierToInstanceIDInternal(int activeNameSpace,
                                                                            const LocalSerializedObjectIdentifier& local, int& instanceID)
{
    // The result stays 0, the null reference, for a local ID of 0, for an invalid name space and
    // for a file index that is not mapped.
    instanceID = 0;
    if (local.localIdentifierInFile == 0 || activeNameSpace < 0 || static_cast<size_t>(activeNameSpace) >= m_Streams.size())
        return;
    int globalIndex = activeNameSpace;
    if (local.localSerializedFileIndex != 0)
    {
        // If name space 3 maps local index 1 to path ID 7, the reference 1 and 42 means object 42
        // of file 7, while 0 and 42 means object 42 of file 3 itself.
        const IndexMap& localToGlobal = m_LocalToGlobalNameSpace[activeNameSpace];
        IndexMap::const_iterator found = localToGlobal.find(local.localSerializedFileIndex);
        if (found == localToGlobal.end())
            return;
        globalIndex = found->second;
    }
    instanceID = m_Remapper->GetOrCreateInstanceID(SerializedObjectIdentifier(globalIndex, local.localIdentifierInFile));
}

void PersistentManager::LocalSerializedObjectIdentifierToInstanceIDInternal(const LocalSerializedObjectIdentifier& local, int& instanceID)
{
    LocalSerializedObjectIdentifierToInstanceIDInternal(m_ActiveNameSpace[kStreamNameSpaceRead], local, instanceID);
}

void PersistentManager::InstanceIDToLocalSerializedObjectIdentifierInternal(int instanceID, LocalSerializedObjectIdentifier& local)
{
    // Cleared first, so every early return leaves the null reference, which reads back as instance
    // ID 0.
    local.localSerializedFileIndex = 0;
    local.localIdentifierInFile = 0;
    SerializedObjectIdentifier identifier;
    if (instanceID == 0 || !m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return;
    const int localIndex = GlobalToLocalSerializedFileIndexInternal(identifier);
    if (localIndex == -1)
        return;
    local.localSerializedFileIndex = localIndex;
    local.localIdentifierInFile = identifier.localIdentifierInFile;
}

// Translates a path ID into the numbering of the file being written, extending that file's
// external table when needed; -1 means there is no file to write to.
int PersistentManager::GlobalToLocalSerializedFileIndexInternal(const SerializedObjectIdentifier& identifier)
{
    const int writeNameSpace = m_ActiveNameSpace[kStreamNameSpaceWrite];
    if (writeNameSpace < 0 || static_cast<size_t>(writeNameSpace) >= m_Streams.size())
        return -1;
    IndexMap& globalToLocal = m_GlobalToLocalNameSpace[writeNameSpace];
    IndexMap::const_iterator found = globalToLocal.find(identifier.serializedFileIndex);
    if (found != globalToLocal.end())
        return found->second;

    // The writing file does not list the referenced one yet: add it.
    SerializedFile* file = m_Streams[writeNameSpace].stream;
    if (file == nullptr)
        return -1;
    file->AddExternalRef(PathIDToFileIdentifierInternal(identifier.serializedFileIndex));
    // The size after adding equals the new entry's position plus one, the numbering
    // PostLoadStreamNameSpace uses: a table of 2 entries grows to 3, and the new file gets index
    // 3.
    const int localIndex = static_cast<int>(file->GetExternalRefs().size());
    m_GlobalToLocalNameSpace[writeNameSpace][identifier.serializedFileIndex] = localIndex;
    m_LocalToGlobalNameSpace[writeNameSpace][localIndex] = identifier.serializedFileIndex;
    return localIndex;
}

// ---------------------------------------------------------------------------
// Forgetting objects

void PersistentManager::MakeObjectUnpersistent(int instanceID, UnpersistMode mode)
{
    Object* object = Object::IDToPointer(instanceID);
    // An object that is not in memory is still handled, since its ID can be mapped without it; a
    // loaded object that is not persistent has nothing to forget.
    if (object != nullptr && !object->IsPersistent())
        return;

    Mutex::AutoLock lock(m_Mutex);
    // This must come before the ID is removed, because DestroyFromFileInternal finds the file and
    // local ID through that mapping.
    if (mode == kDestroyFromFile)
        DestroyFromFileInternal(instanceID);
    m_Remapper->RemoveInstanceID(instanceID);
    if (object != nullptr)
        object->SetIsPersistent(false);
}

void PersistentManager::DestroyFromFileInternal(int instanceID)
{
    SerializedObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return;
    StreamNameSpace& nameSpace = m_Streams[identifier.serializedFileIndex];
    if (nameSpace.stream == nullptr)
        return;
    if (nameSpace.destroyedObjects == nullptr)
        nameSpace.destroyedObjects = ORVIK_NEW(dynamic_array<SInt64>, kMemSerialization)(kMemDynamicArray);
    // The file itself is not changed. The recorded ID hides the object from lookups and makes the
    // stream count as dirty.
    nameSpace.destroyedObjects->push_back(identifier.localIdentifierInFile);
}

bool PersistentManager::RemoveObjectsFromPath(const std::string& path)
{
    Mutex::AutoLock lock(m_Mutex);
    const int pathID = InsertPathNameInternal(path, false);
    if (pathID == -1)
        return false;
    dynamic_array<int> removed(kMemTempAlloc);
    m_Remapper->RemoveCompletePathID(pathID, &removed);
    // True means that the path is known, not that any object was removed.
    return true;
}

void PersistentManager::DoneLoadingManagers()
{
    {
        // The inner scope releases the mutex before the object system is told, so that call runs
        // without the lock.
        Mutex::AutoLock lock(m_Mutex);
        m_Remapper->RaiseHighestInstanceID(10000);
    }
    Object::DoneLoadingManagers();
}

// ---------------------------------------------------------------------------
// Global access

void InitPathNamePersistentManager()
{
    // A second call keeps the existing manager and all its IDs.
    if (s_PersistentManager != nullptr)
        return;
    s_PersistentManager = ORVIK_NEW(PathNamePersistentManager, kMemManager)(2);
}

void CleanupPersistentManager()
{
    if (s_PersistentManager != nullptr)
        ORVIK_DELETE(s_PersistentManager, kMemManager);
    // Cleared so that GetPersistentManagerPtr reports null and the manager can be created again.
    s_PersistentManager = nullptr;
    // Comes after the manager's deletion, since its destructor is what releases the open files.
    CleanupAsyncReadManager();
}

PersistentManager& GetPersistentManager()
{
    // Needs InitPathNamePersistentManager to have run; where the manager may not exist, use
    // GetPersistentManagerPtr and test for null.
    return *s_PersistentManager;
}

PersistentManager* GetPersistentManagerPtr()
{
    return s_PersistentManager;
}
