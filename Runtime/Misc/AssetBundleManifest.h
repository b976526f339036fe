// Class 290: the description of a set of asset bundles built together: every
// bundle's name, the bundles with variants, and per bundle its content hash
// and direct dependencies. Bundles are identified by an index.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/vector_map.h"
#include "Runtime/Utilities/vector_set.h"

class AssetBundleManifest : public NamedObject
{
public:
    struct AssetBundleInfo
    {
        Hash128 AssetBundleHash;
        vector_set<int> AssetBundleDependencies;

        static const char* GetTypeString() { return "AssetBundleInfo"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };

    AssetBundleManifest(MemLabelId label, ObjectCreationMode mode);
    ~AssetBundleManifest() override;

    int GetClassIDVirtualInternal() const override { return CLASS_AssetBundleManifest; }
    static int GetClassIDStatic() { return CLASS_AssetBundleManifest; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    // -1 for an unknown name.
    int GetAssetBundleIndex(const std::string& name) const;
    void GetAllAssetBundles(std::vector<std::string>& out) const;
    void GetAllAssetBundlesWithVariant(std::vector<std::string>& out) const;
    Hash128 GetAssetBundleHash(const std::string& name) const;
    void CollectDirectDependencies(const std::string& name, std::vector<std::string>& out) const;
    void CollectAllDependencies(const std::string& name, std::vector<std::string>& out) const;

    vector_map<int, AssetBundleInfo> AssetBundleInfos;
    vector_map<int, OrvikStr> AssetBundleNames;
    vector_set<int> AssetBundlesWithVariant;

private:
    std::string IndexToName(int index) const;
    void CollectAllDependencies(int index, std::set<int>& visited) const;
};
