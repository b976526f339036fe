/*
 * Serializes an asset bundle's table of contents, finds assets in it by path or bare file name,
 * and checks whether a bundle fits the running build. The container maps paths to entries, and
 * each entry names an asset plus a slice of one shared preload table. A lookup first narrows the
 * container to a range of equal paths, then resolves the references in it, loading objects that
 * are not yet in memory. GetPreloadData turns the slices into instance IDs. The compatibility
 * checks rely on the version handling in Transfer and on the type hashes in the serialized file.
 */
#include "Runtime/Misc/AssetBundle.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Misc/OrvikWebStream.h"
#include "Runtime/Misc/WWWCached.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

const char* const AssetBundle::kAssetBundleRootPath = "archive:/";

template <class TransferFunction> void AssetBundle::AssetInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(preloadIndex, "preloadIndex");
    transfer.Transfer(preloadSize, "preloadSize");
    transfer.Transfer(asset, "asset");
}

// A bundle created in memory starts out as compatible; Transfer resets the mark when one is read.
AssetBundle::AssetBundle(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_RuntimeCompatibility(1), m_PreloadTable(kMemDynamicArray), m_WebStream(nullptr),
      m_ArchiveStorage(nullptr), m_CachedWebStream(nullptr), m_IsStreamedSceneAssetBundle(false)
{
    SetHideFlags(61);
}

AssetBundle::~AssetBundle()
{
    if (m_WebStream != nullptr)
    {
        // This stream is given up through its own Release, whereas the cached stream below is
        // deleted outright.
        m_WebStream->Release();
        m_WebStream = nullptr;
    }
    if (m_CachedWebStream != nullptr)
    {
        // The entry may be evicted again once its lock is gone.
        GetCachingManager().DidUnloadAssetBundle(m_CachedWebStream->m_Folder);
        // The deletion has to come second, because the call above still reads the folder through
        // this pointer.
        ORVIK_DELETE(m_CachedWebStream, kMemFile);
        m_CachedWebStream = nullptr;
    }
}

template <class TransferFunction> void AssetBundle::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.SetVersion(3);
    // Reading starts from 0, which TestAssetBundleCompatibility rejects. Version 1 data returns
    // early below without touching the value and so stays marked as incompatible.
    if constexpr (TransferFunction::IsReading())
        m_RuntimeCompatibility = 0;

    // Remapping is about references alone, so names, numbers and flags are skipped. A new PPtr
    // member has to be added here as well as in the branch below, or its reference would not be
    // remapped.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_PreloadTable, "m_PreloadTable");
        for (auto& entry : m_Container)
            transfer.Transfer(entry.second.asset, "asset");
        transfer.Transfer(m_MainAsset.asset, "asset");
        return;
    }
    else
    {
        if (transfer.IsOldVersion(1))
        {
            // The oldest form: bare references for the container and the main asset.
            std::multimap<OrvikStr, PPtr<Object>> container;
            PPtr<Object> mainAsset;
            transfer.Transfer(container, "m_Container");
            transfer.Transfer(mainAsset, "m_MainAsset");
            // The entries are added one by one with emplace, so whatever the container held before
            // has to go first.
            m_Container.clear();
            for (const auto& entry : container)
            {
                AssetInfo info;
                info.asset = entry.second;
                m_Container.emplace(entry.first, info);
            }
            // Resetting the whole entry prevents an earlier preload range from surviving next to
            // the new asset.
            m_MainAsset = AssetInfo();
            m_MainAsset.asset = mainAsset;
            return;
        }
        transfer.Transfer(m_PreloadTable, "m_PreloadTable");
        transfer.Transfer(m_Container, "m_Container");
        transfer.Transfer(m_MainAsset, "m_MainAsset");
        // Version 2 data has no such field. Trying to read it would take bytes that belong to the
        // fields after it.
        if (transfer.IsOldVersion(2))
            m_RuntimeCompatibility = 0;
        else
            transfer.Transfer(m_RuntimeCompatibility, "m_RuntimeCompatibility");

        // The name and the dependencies travel as std::string: they are filled from the members
        // before the transfer and, when reading, copied back afterwards under the kMemString
        // label.
        std::string name = m_AssetBundleName.c_str();
        std::vector<std::string> dependencies;
        if constexpr (!TransferFunction::IsReading())
            for (const ConstantString& dependency : m_Dependencies)
                dependencies.emplace_back(dependency.c_str());
        transfer.Transfer(name, "m_AssetBundleName");
        transfer.Transfer(dependencies, "m_Dependencies");
        transfer.Transfer(m_IsStreamedSceneAssetBundle, "m_IsStreamedSceneAssetBundle");
        // Padding after the single bool lets whatever follows start at an aligned position.
        transfer.Align();
        if constexpr (TransferFunction::IsReading())
        {
            m_AssetBundleName.assign(name.c_str(), kMemString);
            m_Dependencies.clear();
            for (const std::string& dependency : dependencies)
                m_Dependencies.emplace_back(dependency.c_str(), kMemString);
        }
    }
}

IMPLEMENT_OBJECT_SERIALIZE(AssetBundle)

Object* AssetBundle::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(AssetBundle, label)(label, mode);
}

void AssetBundle::RegisterClass()
{
    // The registration below names NamedObject as its base, so that class has to be known first;
    // the check avoids registering it twice.
    if (Object::ClassIDToRTTI(CLASS_NamedObject) == nullptr)
        NamedObject::RegisterClass();
    Object::RegisterClass(CLASS_AssetBundle, CLASS_NamedObject, "AssetBundle", sizeof(AssetBundle), PRODUCE, false, false);
}

void RegisterClass_AssetBundle()
{
    RegisterInitializeClassCallback(CLASS_AssetBundle, AssetBundle::RegisterClass, nullptr, nullptr, nullptr);
}

// Accepts either a full path or a bare file name and returns all entries under the one path it
// settles on. When nothing matches, the range is empty, with both iterators equal.
AssetBundle::range AssetBundle::GetPathRange(const std::string& name) const
{
    OrvikStr query(name.c_str(), name.size());
    // Only the query is converted, "Textures\Hero.PNG" becoming "textures/hero.png". The
    // container's keys are compared as stored, so they must be lower case with forward slashes to
    // be found.
    for (char& c : query)
    {
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
        else if (c == '\\')
            c = '/';
    }
    // Without a slash the query is taken as a file name and compared with the last component of
    // every path. The first match in container order wins; a query with a slash must equal the
    // whole key.
    if (query.find('/') == OrvikStr::npos)
    {
        const size_t dot = query.rfind('.');
        // A dot at the very end does not count as an extension.
        const bool queryHasExtension = dot != OrvikStr::npos && dot + 1 < query.size();
        for (const auto& entry : m_Container)
        {
            OrvikStr path = entry.first;
            const size_t slash = path.rfind('/');
            if (!queryHasExtension)
            {
                const size_t pathDot = path.rfind('.');
                // The dot must come after the last slash; otherwise "a.b/hero" would be cut down
                // to "a".
                if (pathDot != OrvikStr::npos && (slash == OrvikStr::npos || pathDot > slash))
                    path.resize(pathDot);
            }
            const size_t lastSlash = path.rfind('/');
            const OrvikStr component = lastSlash == OrvikStr::npos ? path : path.substr(lastSlash + 1);
            if (component == query)
            {
                // Switching to the full key, from "hero" to "assets/hero.png" for instance, lets
                // equal_range below collect every entry stored under that path.
                query = entry.first;
                break;
            }
        }
    }
    return m_Container.equal_range(query);
}

// One path can hold several objects, so the first one that derives from classID is returned, or
// null if none does.
Object* AssetBundle::GetImpl(int classID, const std::string& name) const
{
    const range entries = GetPathRange(name);
    for (iterator i = entries.first; i != entries.second; ++i)
    {
        // An instance ID of 0 is an empty reference, so there is nothing to load.
        const int instanceID = i->second.asset.GetInstanceID();
        if (instanceID == 0)
            continue;
        Object* object = Object::IDToPointer(instanceID);
        // Loading happens before the type is known, so objects of other classes under the same
        // path may be read in along the way.
        if (object == nullptr)
            object = ReadObjectFromPersistentManager(instanceID);
        if (object != nullptr && object->IsDerivedFrom(classID))
            return object;
    }
    return nullptr;
}

void AssetBundle::AppendPreloadRange(const AssetInfo& info, dynamic_array<int>& out) const
{
    if (info.preloadSize <= 0)
        return;
    const int64_t tableSize = int64_t(m_PreloadTable.size());
    // The sum is formed in 64 bits, since a damaged index near 2147483647 plus its size would
    // overflow an int.
    const int64_t begin = info.preloadIndex;
    const int64_t end = begin + info.preloadSize;
    // A bad range is reported, yet its valid part is still used: index 8 with size 5 in a table of
    // 10 appends entries 8 and 9.
    if (begin < 0 || end > tableSize)
        ErrorStringMsg("The asset bundle '%s' has a preload range (%d, %d) outside its preload table of %d entries.",
                       m_AssetBundleName.c_str(), info.preloadIndex, info.preloadSize, int(tableSize));
    for (int64_t i = std::max<int64_t>(begin, 0); i < std::min(end, tableSize); ++i)
        out.push_back(m_PreloadTable[size_t(i)].GetInstanceID());
}

// An asset listed under several paths contributes the range of each, so IDs may repeat. out is
// appended to, not cleared, and the result is true even if the matching ranges are empty.
bool AssetBundle::GetPreloadData(int instanceID, dynamic_array<int>& out) const
{
    bool found = false;
    for (const auto& entry : m_Container)
    {
        if (entry.second.asset.GetInstanceID() != instanceID)
            continue;
        AppendPreloadRange(entry.second, out);
        found = true;
    }
    return found;
}

void AssetBundle::DebugPrintContents() const
{
    for (const auto& entry : m_Container)
        printf_console("- %s\n", entry.first.c_str());
}

bool TestAssetBundleCompatibility(const AssetBundle& bundle, const std::string& name, std::string& error)
{
    error.clear();
    // The value is 0 after reading data of version 1 or 2, or newer data that stores 0.
    if (bundle.m_RuntimeCompatibility != 0)
        return true;
    error = Format("The asset bundle '%s' could not be loaded because it is not compatible with this newer version of the Orvik runtime. "
                   "Rebuild the AssetBundle to fix this error.",
                   name.c_str());
    return false;
}

bool TestAssetBundleCompatibility(const std::string& serializedFilePath, const std::string& name, std::string& error)
{
    PersistentManager& manager = GetPersistentManager();
    // The lock is held for as long as the file pointer is in use. The loop therefore leaves with
    // break rather than return, so that Unlock is reached.
    manager.Lock();
    SerializedFile* file = manager.GetSerializedFileInternal(serializedFilePath);
    bool ok = true;
    // Hashes are compared only for files without type trees. A file with them, or one the manager
    // does not return, passes.
    if (file != nullptr && !file->HasTypeTrees())
    {
        const BuildSettings* settings = GetBuildSettingsPtr();
        for (const auto& type : file->GetTypes())
        {
            // Negative type IDs denote scripts, whose hash is looked up by script ID instead of
            // class ID.
            const bool isScript = type.first < 0;
            Hash128 expected;
            // Without build settings, expected keeps its default value, and a type passes only if
            // its stored hash equals that.
            if (settings != nullptr)
                expected = isScript ? settings->GetHashOfScript(type.second.GetScriptID()) : settings->GetHashOfClass(type.first);
            if (expected == type.second.GetOldTypeHash())
                continue;
            // The first mismatch decides the message and ends the search.
            error = isScript
                        ? Format("The asset bundle '%s' could not be loaded because it references scripts that are not compatible with the "
                                 "currently loaded ones. Rebuild the AssetBundle to fix this error.",
                                 name.c_str())
                        : Format("The asset bundle '%s' could not be loaded because it contains run-time classes of incompatible version. "
                                 "Rebuild the AssetBundle to fix this error.",
                                 name.c_str());
            ok = false;
            break;
        }
    }
    manager.Unlock();
    return ok;
}
