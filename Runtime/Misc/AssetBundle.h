// Class 142: the table of contents of an asset bundle. It lists every object
// the bundle's assets need in a preload table, maps asset paths to ranges of
// that table, names the main asset, the bundle and the bundles it depends on.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Utilities/dynamic_array.h"

class OrvikWebStream;
class CachedOrvikWebStream;
class ArchiveFileSystemStorage;

class AssetBundle : public NamedObject
{
public:
    struct AssetInfo
    {
        int preloadIndex = 0;
        int preloadSize = 0;
        PPtr<Object> asset;

        static const char* GetTypeString() { return "AssetInfo"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };

    typedef std::multimap<OrvikStr, AssetInfo> AssetMap;
    typedef AssetMap::const_iterator iterator;
    typedef std::pair<iterator, iterator> range;

    static const char* const kAssetBundleRootPath; // "archive:/"

    AssetBundle(MemLabelId label, ObjectCreationMode mode);
    ~AssetBundle() override;

    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }
    int GetClassIDVirtualInternal() const override { return CLASS_AssetBundle; }
    static int GetClassIDStatic() { return CLASS_AssetBundle; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    // The entries a name or path selects (lower-cased, '\' as '/'); a bare
    // file name selects the first path, in path order, that ends with it.
    range GetPathRange(const std::string& name) const;
    range GetAll() const { return range(m_Container.begin(), m_Container.end()); }
    // The first object of the name's range of the class or derived from it.
    Object* GetImpl(int classID, const std::string& name) const;
    // Appends the preload ranges of every entry whose asset is the instance ID.
    bool GetPreloadData(int instanceID, dynamic_array<int>& out) const;
    // Appends the IDs of the preload range, clamped to the table.
    void AppendPreloadRange(const AssetInfo& info, dynamic_array<int>& out) const;
    void DebugPrintContents() const;

    uint32_t m_RuntimeCompatibility;
    AssetInfo m_MainAsset;
    dynamic_array<PPtr<Object>> m_PreloadTable;
    AssetMap m_Container;
    OrvikWebStream* m_WebStream;
    ArchiveFileSystemStorage* m_ArchiveStorage;
    // The cache entry a bundle restored from the disk cache reads from (owned).
    CachedOrvikWebStream* m_CachedWebStream;
    ConstantString m_AssetBundleName;
    std::vector<ConstantString> m_Dependencies;
    bool m_IsStreamedSceneAssetBundle;
};

// The runtime-compatibility test: false (with the error text) for a bundle
// built for an older runtime.
bool TestAssetBundleCompatibility(const AssetBundle& bundle, const std::string& name, std::string& error);
// The class and script test of a serialized file already loaded.
bool TestAssetBundleCompatibility(const std::string& serializedFilePath, const std::string& name, std::string& error);
