/*
 * Turns bundle data from memory, a download or a file into a registered AssetBundle, loads assets
 * from it and takes it down again. Memory and downloads go through a decompressing stream, while a
 * file is mounted in place as an archive; both then open their serialized files in the
 * PersistentManager under one shared prefix and meet in InitializeAssetBundle. That step attaches
 * the data source to the bundle object, tests it and registers it. Unloading rebuilds the same
 * paths from the attached source, so the source must be attached before an unload can work. The
 * last functions collect and destroy the objects of the current world.
 */
#include "Runtime/Misc/AssetBundleUtility.h"

#include <set>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/AssetBundleManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/OrvikWebStream.h"
#include "Runtime/Misc/WWW.h"
#include "Runtime/Misc/WWWCached.h"
#include "Runtime/Misc/WebStreamFileStream.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystemStorage.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/AssetBundleFileSystem.h"

namespace
{
const TransferInstructionFlags kBundleFileFlags = TransferInstructionFlags(256);
const char* const kAlreadyLoaded =
    "The asset bundle '%s' can't be loaded because another asset bundle with the same files are already loaded";
const char* const kNotBuiltRight = "The asset bundle '%s' can't be loaded because it was not built with the right version or build target.";
const char* const kNotABundle = "The Orvik3d file is not a valid asset bundle.";
const char* const kIncomplete = "The asset bundle is incomplete and error happens when parsing the asset bundle header.";

bool BeginsWith(const std::string& text, const char* prefix)
{
    // A text shorter than the prefix compares as different, so "CA" does not begin with "CAB".
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

void DestroyStorage(ArchiveFileSystemStorage* storage)
{
    // Must name the same memory label the storage was allocated with in ExtractAssetBundle.
    ORVIK_DELETE(storage, kMemFile);
}

// Made from memory: fed whole, decompressed on its thread at the loading
// thread's priority.
OrvikWebStream* NewMemoryStream(const void* bytes, int size)
{
    // The caller gets the first reference and has to release it.
    OrvikWebStream* stream = ORVIK_NEW(OrvikWebStream, kMemFile)(nullptr, Hash128(), 0);
    stream->GetDecompressionThread().SetPriority(GetPreloadManager().GetThreadPriority());
    stream->FeedDownloadData(static_cast<const uint8_t*>(bytes), size_t(size), true);
    return stream;
}

// The text before the first NUL of the file's first bytes.
std::string ReadSignature(const std::string& path)
{
    // The array is zeroed and one byte less than its size is read, so a terminating NUL always
    // remains. An unreadable file gives an empty signature.
    char bytes[16] = {};
    if (!ReadFromFile(path, bytes, 0, sizeof(bytes) - 1))
        return std::string();
    return std::string(bytes);
}

bool HeaderIsComplete(const void* bytes, int size)
{
    OrvikWebStreamHeader header;
    const uint8_t* begin = static_cast<const uint8_t*>(bytes);
    // True only for a fully parsed header; a header that is cut short and one that is malformed
    // both give false.
    return OrvikWebStream::ParseStreamHeader(header, begin, begin + size) == OrvikWebStream::kHeaderParsed;
}
} // namespace

// Gives the folder that all files of a bundle share. "CAB-1" gives "CAB-1/". "BuildPlayer-Level1"
// and "BuildPlayer-Level1.sharedAssets" both give "BuildPlayer-Level1/", because the extension is
// dropped. Other names get no folder.
std::string GetAssetBundlePrefix(const std::string& fileName)
{
    if (BeginsWith(fileName, "CustomAssetBundle") || BeginsWith(fileName, "CAB"))
        return fileName + "/";
    if (BeginsWith(fileName, "BuildPlayer"))
        return DeletePathNameExtension(GetLastPathNameComponent(fileName)) + "/";
    return std::string();
}

std::string GetAbsoluteAssetBundlePrefix(const std::string& fileName)
{
    return std::string(AssetBundle::kAssetBundleRootPath) + GetAssetBundlePrefix(fileName);
}

// Tells files that hold serialized objects from plain resource files: "CAB-1" has no extension and
// passes, "CAB-1.resS" does not. Loading and unloading both use this test, so they agree on which
// paths have a stream.
bool IsSerializedFileAssetFilePath(const std::string& path)
{
    const std::string extension = GetPathNameExtension(path);
    return extension.empty() || extension == "assets" || extension == "sharedAssets";
}

bool IsAssetBundleFilename(const std::string& name)
{
    return BeginsWith(name, "BuildPlayer-") || BeginsWith(name, "CustomAssetBundle") || BeginsWith(name, "CAB");
}

void UnloadAssetBundleFileStreams(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths)
        GetPersistentManager().UnloadStream(path, true);
}

// Blocks the caller until the whole bundle is decompressed. AssetBundleCreateRequest does the same
// work as a queued operation.
AssetBundle* ExtractAssetBundle(const void* bytes, int size, bool checkCompatibility)
{
    if (bytes == nullptr || size <= 0)
        return nullptr;
    // Tested before a stream exists, so a truncated buffer is refused without starting any
    // decompression.
    if (!HeaderIsComplete(bytes, size))
    {
        ErrorString(kIncomplete);
        return nullptr;
    }
    OrvikWebStream* stream = NewMemoryStream(bytes, size);
    // The extraction needs the finished file entries, so it cannot start earlier.
    stream->WaitForThreadDecompression();
    AssetBundle* bundle = ExtractAssetBundle(stream, "<unknown>", checkCompatibility);
    // A bundle keeps a reference of its own; a stream that made none is freed here.
    stream->Release();
    return bundle;
}

AssetBundle* ExtractAssetBundle(WWW& download)
{
    // Returns null when the download is not finished and waiting for it is not allowed.
    if (!download.HasDownloadedOrMayBlock())
        return nullptr;
    download.BlockUntilDone();
    // A cached download hands out its own bundle and needs no extraction here.
    if (download.GetType() == WWW::kWWWTypeCached)
        return static_cast<WWWCached&>(download).GetAssetBundle();
    OrvikWebStream* stream = download.GetOrvikWebStream();
    if (stream == nullptr)
        return nullptr;
    // The stream stays with the download; the bundle takes a reference of its own in
    // InitializeAssetBundle.
    return ExtractAssetBundle(stream, download.GetUrl(), true);
}

// Opens a decompressed stream's serialized files and makes the bundle from them. Any failure on
// the way closes the files opened so far and returns null; the caller's stream reference is not
// touched.
AssetBundle* ExtractAssetBundle(OrvikWebStream* stream, const std::string& name, bool checkCompatibility)
{
    if (stream == nullptr)
        return nullptr;
    if (stream->IsFailed())
    {
        ErrorStringMsg("The asset bundle '%s' could not be decompressed: %s", name.c_str(), stream->GetError().c_str());
        return nullptr;
    }
    FileStream* files = stream->GetFileStream();
    if (files == nullptr)
        return nullptr;
    const std::vector<FileStream::Data> entries = files->GetEntries();
    // InitializeAssetBundle stores the bundle's ID in the stream, so a second extraction of the
    // same stream returns the first bundle. Without this the files would be refused below as
    // already loaded.
    if (!entries.empty() && stream->GetAssetBundleInstanceID() != 0)
    {
        Object* existing = Object::IDToPointer(stream->GetAssetBundleInstanceID());
        if (existing == nullptr)
            existing = ReadObjectFromPersistentManager(stream->GetAssetBundleInstanceID());
        if (existing != nullptr && existing->IsDerivedFrom(CLASS_AssetBundle))
            return static_cast<AssetBundle*>(existing);
    }
    // Missing entries become empty names, which fail the test below. Past that test the list
    // therefore has at least one entry, and entries[0] can be used.
    const std::string first = entries.empty() ? std::string() : GetLastPathNameComponent(entries[0].name);
    const std::string second = entries.size() >= 2 ? GetLastPathNameComponent(entries[1].name) : std::string();
    const bool accepted = first.find("BuildPlayer-") != std::string::npos || second.find("BuildPlayer-") != std::string::npos ||
                          first.find("CustomAssetBundle") != std::string::npos || first.find("CAB") != std::string::npos;
    if (!accepted)
    {
        ErrorString(kNotABundle);
        return nullptr;
    }

    PersistentManager& manager = GetPersistentManager();
    // Held across the check and the loads, so that no other thread can open the same paths in
    // between.
    manager.Lock();
    const std::string prefix = GetAbsoluteAssetBundlePrefix(entries[0].name);
    for (const FileStream::Data& entry : entries)
    {
        // All paths are checked before the first one is opened, so a conflict leaves nothing to
        // undo.
        if (manager.IsStreamLoaded(prefix + entry.name))
        {
            manager.Unlock();
            ErrorStringMsg(kAlreadyLoaded, name.c_str());
            return nullptr;
        }
    }
    std::vector<std::string> loaded;
    for (const FileStream::Data& entry : entries)
    {
        const std::string path = prefix + entry.name;
        // Resource files are not opened here; RegisterAssetBundle maps them later.
        if (!IsSerializedFileAssetFilePath(path))
            continue;
        // An entry without a written path has no data to open and counts as a failure. The files
        // opened before it are closed again.
        if (entry.writtenPath.empty() || !manager.LoadFileStream(path, entry.writtenPath, kBundleFileFlags))
        {
            manager.Unlock();
            ErrorStringMsg(kNotBuiltRight, name.c_str());
            UnloadAssetBundleFileStreams(loaded);
            return nullptr;
        }
        // Records only what this call opened, so undoing a failure never closes a stream that
        // belongs to another bundle.
        loaded.push_back(path);
    }
    if (checkCompatibility)
    {
        // Tests each opened file before the bundle object is read from it.
        for (const std::string& path : loaded)
        {
            std::string error;
            if (!TestAssetBundleCompatibility(path, name, error))
            {
                manager.Unlock();
                ErrorString(error);
                UnloadAssetBundleFileStreams(loaded);
                return nullptr;
            }
        }
    }
    manager.Unlock();
    // The first entry is the file in which the bundle object is looked for.
    return InitializeAssetBundle(name, prefix + entries[0].name, nullptr, stream, checkCompatibility);
}

// Opens an uncompressed bundle file in place. The storage belongs to this function until
// InitializeAssetBundle attaches it to the bundle, so each earlier exit has to free it.
AssetBundle* ExtractAssetBundle(const std::string& path)
{
    ArchiveFileSystemStorage* storage = ORVIK_NEW(ArchiveFileSystemStorage, kMemFile)();
    const bool opened = storage->Initialize(path.c_str());
    // The storage cannot read compressed containers in place: tell those
    // apart by their signature.
    std::string signature = opened ? storage->GetHeader().m_Signature : ReadSignature(path);
    // Separates a wrong format from an unreadable file. A storage that opened with any signature
    // but "OrvikRaw" is refused here, as is one that did not open but is marked "OrvikWeb" or
    // "OrvikArchive". An unopened file with any other signature, "OrvikRaw" included, goes on to
    // the header error below.
    if (signature != "OrvikRaw" && (opened || signature == "OrvikWeb" || signature == "OrvikArchive"))
    {
        ErrorStringMsg("This asset bundle was not created with UncompressedAssetBundle flag, expected id 'OrvikRaw', got '%s'",
                       signature.c_str());
        DestroyStorage(storage);
        return nullptr;
    }
    if (!opened)
    {
        ErrorString("Error while reading asset bundle header!");
        DestroyStorage(storage);
        return nullptr;
    }
    FileEntryInfoList listing(kMemTempAlloc);
    storage->Enumerate(std::string(), &listing, 0);
    std::vector<std::string> names;
    // Only names at the top level count as files of the bundle; paths with a slash are left out.
    for (const FileEntryInfo& info : listing)
        if (std::strchr(info.path, '/') == nullptr)
            names.emplace_back(info.path);
    if (names.empty() || !IsAssetBundleFilename(names[0]))
    {
        ErrorString(kNotABundle);
        DestroyStorage(storage);
        return nullptr;
    }
    // The same folder that GetAbsoluteAssetBundlePrefix puts behind the archive root, so the
    // mounted files answer to the paths built below.
    storage->m_MountPrefix = GetAssetBundlePrefix(names[0]);
    PersistentManager& manager = GetPersistentManager();
    manager.Lock();
    const std::string prefix = GetAbsoluteAssetBundlePrefix(names[0]);
    for (const std::string& name : names)
    {
        // The archive is not mounted yet, so a conflict only requires the storage to be freed.
        if (manager.IsStreamLoaded(prefix + name))
        {
            manager.Unlock();
            ErrorStringMsg("The asset bundle '%s' can't be loaded because another asset bundle with the same files are already loaded.",
                           path.c_str());
            DestroyStorage(storage);
            return nullptr;
        }
    }
    AssetBundleFileSystem* bundles = GetAssetBundleFileSystem();
    // Every way out after this point unmounts the storage before freeing it.
    auto fail = [&](const std::vector<std::string>& loaded)
    {
        // Expects the manager to be locked. The order matters: the streams read from the archive,
        // so they are closed before it is unmounted, and it is unmounted before its memory is
        // freed.
        manager.Unlock();
        UnloadAssetBundleFileStreams(loaded);
        bundles->RemoveArchive(storage);
        DestroyStorage(storage);
        return static_cast<AssetBundle*>(nullptr);
    };
    // Mounted before the loads, because the manager opens the files through their archive paths.
    if (!bundles->AddArchive(storage))
    {
        ErrorString("Error while reading asset bundle header!");
        return fail({});
    }
    std::vector<std::string> loaded;
    for (const std::string& name : names)
    {
        const std::string file = prefix + name;
        if (!IsSerializedFileAssetFilePath(file))
            continue;
        // The path serves both as the name of the stream and as the place to read from, unlike the
        // stream case, where the data lies at a separate written path.
        if (!manager.LoadFileStream(file, file, kBundleFileFlags))
        {
            ErrorStringMsg(kNotBuiltRight, path.c_str());
            return fail(loaded);
        }
        loaded.push_back(file);
    }
    for (const std::string& file : loaded)
    {
        std::string error;
        if (!TestAssetBundleCompatibility(file, path, error))
        {
            ErrorString(error);
            return fail(loaded);
        }
    }
    manager.Unlock();
    return InitializeAssetBundle(path, prefix + names[0], storage, nullptr, true);
}

// Finds or creates the bundle object, hands it the storage or a stream reference, tests it and
// registers it. A storage belongs to the bundle from then on: when the test fails it is already
// gone, and the caller must not free it again.
AssetBundle* InitializeAssetBundle(const std::string& name, const std::string& mainPath, ArchiveFileSystemStorage* storage,
                                   OrvikWebStream* stream, bool checkCompatibility)
{
    PersistentManager& manager = GetPersistentManager();
    SInt64 fileID = 0;
    // The bundle object is looked for at file IDs 1 and 2 only; 0 means that neither holds one.
    if (manager.GetClassIDFromPathAndFileID(mainPath, 1) == CLASS_AssetBundle)
        fileID = 1;
    else if (manager.GetClassIDFromPathAndFileID(mainPath, 2) == CLASS_AssetBundle)
        fileID = 2;
    AssetBundle* bundle = nullptr;
    if (fileID != 0)
    {
        const int instanceID = manager.GetInstanceIDFromPathAndFileID(mainPath, fileID);
        // An object already in memory is reused, so reading is needed only when there is none.
        Object* object = Object::IDToPointer(instanceID);
        if (object == nullptr)
            object = ReadObjectFromPersistentManager(instanceID);
        if (object != nullptr && object->IsDerivedFrom(CLASS_AssetBundle))
            bundle = static_cast<AssetBundle*>(object);
    }
    // A file without a bundle object still gets an empty one made in code, so that its storage or
    // stream has an owner. The instance ID is assigned before Reset and AwakeFromLoad run.
    if (bundle == nullptr)
    {
        bundle = ORVIK_NEW(AssetBundle, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
        Object::AllocateAndAssignInstanceID(bundle);
        bundle->Reset();
        bundle->AwakeFromLoad(kAwakeCreatedFromCode);
        bundle->m_RuntimeCompatibility = 0;
    }
    // A reused bundle may still hold the storage of an earlier load; that one is unmounted and
    // freed before the new one takes its place.
    if (bundle->m_ArchiveStorage != nullptr && bundle->m_ArchiveStorage != storage)
    {
        GetAssetBundleFileSystem()->RemoveArchive(bundle->m_ArchiveStorage);
        DestroyStorage(bundle->m_ArchiveStorage);
        bundle->m_ArchiveStorage = nullptr;
    }
    if (storage != nullptr)
        bundle->m_ArchiveStorage = storage;
    if (stream != nullptr && bundle->m_WebStream != stream)
    {
        // This is the bundle's own reference, apart from the caller's. When the stream is already
        // attached the block is skipped, so it is not counted twice.
        stream->Retain();
        if (bundle->m_WebStream != nullptr)
            bundle->m_WebStream->Release();
        bundle->m_WebStream = stream;
        // Lets a later ExtractAssetBundle of this stream find the bundle again.
        stream->SetAssetBundleInstanceID(bundle->GetInstanceID());
    }
    if (checkCompatibility)
    {
        std::string error;
        // Runs after the storage and stream are attached, because UnloadAssetBundle finds the
        // files to close through them.
        if (!TestAssetBundleCompatibility(*bundle, name, error))
        {
            ErrorString(error);
            UnloadAssetBundle(*bundle, true);
            return nullptr;
        }
    }
    // Reached only by a bundle that passed, or skipped, the test, so a refused one does not become
    // visible by name here.
    GetAssetBundleManager().RegisterAssetBundle(bundle);
    return bundle;
}

// ---------------------------------------------------------------------------

AssetBundleCreateRequest::AssetBundleCreateRequest() : m_WebStream(nullptr), m_AssetBundleInstanceID(0), m_CheckCompatibility(true) {}

AssetBundleCreateRequest* AssetBundleCreateRequest::Create(const void* bytes, int size)
{
    AssetBundleCreateRequest* request = new AssetBundleCreateRequest();
    // Bad input still gives a request, one that is already done and has no bundle ID. It is never
    // queued, so Perform does not run without a stream.
    if (bytes == nullptr || size <= 0 || !HeaderIsComplete(bytes, size))
    {
        ErrorString(kIncomplete);
        request->SetProgress(1.0f);
        request->SetStatus(kStatusDone);
        return request;
    }
    // The request holds the stream's first reference and releases it in its destructor; the bundle
    // keeps the stream alive with its own.
    request->m_WebStream = NewMemoryStream(bytes, size);
    GetPreloadManager().AddToQueue(request);
    return request;
}

AssetBundleCreateRequest::~AssetBundleCreateRequest()
{
    if (m_WebStream != nullptr)
        m_WebStream->Release();
}

float AssetBundleCreateRequest::GetProgress()
{
    // A request that failed in Create has no stream and reports full progress, which matches its
    // done status.
    if (m_WebStream == nullptr)
        return 1.0f;
    m_WebStream->UpdateProgress();
    const float progress = m_WebStream->GetProgressUntilLoadable();
    SetProgress(progress);
    return progress;
}

void AssetBundleCreateRequest::Perform()
{
    // Waits for the stream's thread, so that IntegrateMainThread receives finished data and does
    // not have to wait itself.
    m_WebStream->WaitForThreadDecompression();
}

void AssetBundleCreateRequest::IntegrateMainThread()
{
    AssetBundle* bundle = ExtractAssetBundle(m_WebStream, "<unknown>", m_CheckCompatibility);
    // Keeps the ID instead of a pointer, so a bundle destroyed later is simply no longer found; 0
    // stands for a failed extraction.
    m_AssetBundleInstanceID = bundle != nullptr ? bundle->GetInstanceID() : 0;
    // Orders the write of the ID before atomic stores that follow, such as a flag by which another
    // thread learns that the request is done.
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

// ---------------------------------------------------------------------------

void ForcePreload(AssetBundle& bundle, int preloadIndex, int preloadSize, bool onlyScripts)
{
    // Reads a preload range and what the dependencies add to it, at once and on the calling
    // thread. The AssetInfo serves only to carry the range to AppendPreloadRange, which clamps it
    // to the table.
    dynamic_array<int> ids(kMemTempAlloc);
    AssetBundle::AssetInfo info;
    info.preloadIndex = preloadIndex;
    info.preloadSize = preloadSize;
    bundle.AppendPreloadRange(info, ids);
    // No sort is requested: without dependencies the IDs keep the order of the preload table, and
    // onlyScripts cuts them down to MonoScript objects.
    GetAssetBundleManager().CollectPreloadData(bundle.m_Dependencies, ids, onlyScripts, false);
    for (int id : ids)
        if (id != 0 && Object::IDToPointer(id) == nullptr)
            ReadObjectFromPersistentManager(id);
}

namespace
{
// Works in two stages per entry: scripts and the asset itself are loaded first, since the type
// test needs the asset's wrapper, and the full preload range follows only for an asset that
// passes. Entries of other types thus avoid the cost of a full preload.
void ProcessAssetBundleEntries(AssetBundle& bundle, AssetBundle::range entries, MonoClass* type, std::vector<Object*>& out, bool firstOnly)
{
    for (AssetBundle::iterator i = entries.first; i != entries.second; ++i)
    {
        const AssetBundle::AssetInfo& info = i->second;
        ForcePreload(bundle, info.preloadIndex, info.preloadSize, true);
        const int id = info.asset.GetInstanceID();
        // An entry whose asset reference is null has nothing to return.
        if (id == 0)
            continue;
        Object* object = Object::IDToPointer(id);
        if (object == nullptr)
            object = ReadObjectFromPersistentManager(id);
        if (object == nullptr)
            continue;
        MonoObject* wrapper = Scripting::ScriptingWrapperFor(object);
        // A null type matches nothing, so the result then stays empty.
        if (wrapper == nullptr || type == nullptr)
            continue;
        MonoClass* klass = scripting_object_get_class(wrapper);
        // Accepts the requested class itself and classes derived from it.
        if (klass != type && !scripting_class_is_subclass_of(klass, type))
            continue;
        ForcePreload(bundle, info.preloadIndex, info.preloadSize, false);
        out.push_back(object);
        // Stops at the first match, not at the first entry: if a name holds a texture and then a
        // sprite, asking for a sprite passes over the texture.
        if (firstOnly)
            return;
    }
}
} // namespace

Object* LoadNamedObjectFromAssetBundle(AssetBundle& bundle, const std::string& name, MonoClass* type)
{
    std::vector<Object*> found;
    // One name can select several entries; the type decides which of them is returned, and null
    // means that none fits.
    ProcessAssetBundleEntries(bundle, bundle.GetPathRange(name), type, found, true);
    return found.empty() ? nullptr : found[0];
}

void LoadAssetWithSubAssetFromAssetBundle(AssetBundle& bundle, const std::string& name, MonoClass* type, std::vector<Object*>& out)
{
    // An empty name stands for the whole bundle. Matches are appended to what the list already
    // holds.
    ProcessAssetBundleEntries(bundle, name.empty() ? bundle.GetAll() : bundle.GetPathRange(name), type, out, false);
}

Object* LoadMainObjectFromAssetBundle(AssetBundle& bundle)
{
    // Asks for the scripts ahead of the main asset's other objects, as ProcessAssetBundleEntries
    // does for named assets.
    ForcePreload(bundle, bundle.m_MainAsset.preloadIndex, bundle.m_MainAsset.preloadSize, true);
    const int id = LoadAssetBundleOperation::PreloadSyncAndGetMainObject(bundle);
    if (id == 0)
        return nullptr;
    // The object is normally in memory after the preload; the direct read covers a main asset that
    // its own range did not bring in.
    Object* object = Object::IDToPointer(id);
    return object != nullptr ? object : ReadObjectFromPersistentManager(id);
}

void GetAllAssetNamesFromAssetBundle(const AssetBundle& bundle, std::vector<std::string>& out)
{
    // A streamed scene bundle lists scenes instead of assets, so it adds nothing here;
    // GetAllScenePathsFromAssetBundle is the counterpart.
    if (bundle.m_IsStreamedSceneAssetBundle)
        return;
    for (const auto& entry : bundle.m_Container)
        if (out.empty() || out.back() != entry.first.c_str())
            out.emplace_back(entry.first.c_str(), entry.first.size());
}

void GetAllScenePathsFromAssetBundle(const AssetBundle& bundle, std::vector<std::string>& out)
{
    if (!bundle.m_IsStreamedSceneAssetBundle)
        return;
    for (const auto& entry : bundle.m_Container)
        out.emplace_back(entry.first.c_str(), entry.first.size());
}

// ---------------------------------------------------------------------------

void DestroyAllAtPath(const std::string& path)
{
    std::set<int> ids;
    // The IDs are gathered before RemoveObjectsFromPath, while the manager still ties the objects
    // to the path.
    GetPersistentManager().GetLoadedInstanceIDsAtPath(path, &ids);
    // Held over the whole loop, so that no objects are created while these are being deleted.
    LockObjectCreation();
    for (int id : ids)
        delete_object_internal(Object::IDToPointer(id));
    UnlockObjectCreation();
    GetPersistentManager().RemoveObjectsFromPath(path);
}

// Takes a bundle down in a fixed order: registry entry, objects, bundle object, serialized files,
// then the stream or archive behind them. With unloadAllLoadedObjects the loaded assets are
// destroyed; without it they stay alive and only lose their tie to the file.
void UnloadAssetBundle(AssetBundle& bundle, bool unloadAllLoadedObjects)
{
    // Removed first, so that lookups by name and dependency walks stop finding the bundle while it
    // is being taken apart.
    GetAssetBundleManager().UnloadAssetBundle(&bundle);
    std::vector<std::string> names;
    bool fromStream = false;
    FileStream* files = bundle.m_WebStream != nullptr ? bundle.m_WebStream->GetFileStream() : nullptr;
    // Checks for kept memory files before the cached stream, the same order as in
    // RegisterAssetBundle, so the paths removed below are those that were mapped.
    if (files != nullptr && files->IsKeptInMemory())
    {
        fromStream = true;
        for (const FileStream::Data& entry : files->GetEntries())
            names.push_back(entry.name);
    }
    else if (bundle.m_CachedWebStream != nullptr)
    {
        fromStream = true;
        // Copied, because the cached stream belongs to the bundle and the names are still needed
        // after the bundle is destroyed.
        names = bundle.m_CachedWebStream->m_FileNames;
    }
    else if (bundle.m_ArchiveStorage != nullptr)
    {
        FileEntryInfoList listing(kMemTempAlloc);
        bundle.m_ArchiveStorage->Enumerate(std::string(), &listing, 0);
        for (const FileEntryInfo& info : listing)
            if (std::strchr(info.path, '/') == nullptr)
                names.emplace_back(info.path);
    }
    else
    {
        ErrorString("Resource file has already been unloaded.");
        return;
    }
    // The ID and the storage pointer are taken now, since the bundle reference must not be used
    // once the object is destroyed.
    const int bundleID = bundle.GetInstanceID();
    ArchiveFileSystemStorage* storage = fromStream ? nullptr : bundle.m_ArchiveStorage;
    // A stream without files has no paths to remove, so destroying the bundle object is enough.
    if (fromStream && names.empty())
    {
        DestroyWithoutLoadingButDontDestroyFromFile(bundleID);
        return;
    }
    const std::string prefix = names.empty() ? std::string() : GetAbsoluteAssetBundlePrefix(names[0]);
    // The stream's memory files stay until their serialized files are unloaded.
    OrvikWebStream* stream = fromStream ? bundle.m_WebStream : nullptr;
    if (stream != nullptr)
        stream->Retain();
    for (const std::string& name : names)
    {
        const std::string path = prefix + name;
        if (unloadAllLoadedObjects)
            DestroyAllAtPath(path);
        else
            GetPersistentManager().RemoveObjectsFromPath(path);
        // Undoes the AddPath calls of RegisterAssetBundle. Archive files were mounted as a whole
        // and are unmounted at the end instead.
        if (fromStream)
            GetAssetBundleFileSystem()->RemovePath(path.c_str());
    }
    // The bundle object is gone after this; its stream reference goes with it.
    DestroyWithoutLoadingButDontDestroyFromFile(bundleID);
    // A second pass, because the streams are closed only after the objects and the bundle itself
    // are gone. The test picks the same files that were opened as serialized files on loading.
    for (const std::string& name : names)
    {
        const std::string path = prefix + name;
        if (IsSerializedFileAssetFilePath(path))
            GetPersistentManager().UnloadStream(path, true);
    }
    // Gives back the temporary reference; if it was the last one, the memory files go here, after
    // their serialized files were closed.
    if (stream != nullptr)
        stream->Release();
    if (storage != nullptr)
    {
        // Unmounted after the last stream that reads from the archive is closed, and before its
        // memory is freed.
        GetAssetBundleFileSystem()->RemoveArchive(storage);
        DestroyStorage(storage);
    }
}

// ---------------------------------------------------------------------------

void CollectWorldObjects(dynamic_array<int>& ids, bool)
{
    // Scene objects come first and the level's managers are appended after them; objects outside
    // these two groups are not collected.
    CollectSceneGameObjects(ids);
    CollectLevelGameManagers(ids, false);
}

void DestroyWorldObjects(const dynamic_array<int>& ids)
{
    DestroyGameObjectsRootsFirst(ids);
    // Raised after the objects are destroyed, so listeners see the world already emptied of them.
    gGlobalCallback.didUnloadScene.Invoke();
}

void DestroyWorld(bool)
{
    // The IDs are collected completely before anything is destroyed, so the destruction does not
    // disturb the collection.
    dynamic_array<int> ids(kMemTempAlloc);
    CollectWorldObjects(ids, false);
    DestroyWorldObjects(ids);
}
