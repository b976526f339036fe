/*
 * Stores and answers questions about a set of bundles built together, with an integer index as the
 * key that links names, hashes and dependencies. Queries by name first turn the name into its
 * index, look up the entry for that index, and turn dependency indices back into names. The public
 * queries clear their output list first, so an unknown name gives an empty list or a default hash
 * instead of an error. Reading and writing pass the index sets through a temporary vector and a
 * std::set.
 */
#include "Runtime/Misc/AssetBundleManifest.h"

#include <algorithm>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
// A "set" of "int" in the stored form, read into a vector in stored order.
template <class TransferFunction> void TransferIntSet(TransferFunction& transfer, std::vector<int>& values, const char* name)
{
    // The std::set puts the values in ascending order and drops duplicates, so 3, 1, 3 comes back
    // as 1, 3. When writing, the vector itself is left alone.
    std::set<int> set(values.begin(), values.end());
    transfer.Transfer(set, name);
    if constexpr (TransferFunction::IsReading())
        values.assign(set.begin(), set.end());
}
} // namespace

template <class TransferFunction> void AssetBundleManifest::AssetBundleInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(AssetBundleHash, "AssetBundleHash");
    // Stored as a set of ints; kept in stored order.
    std::vector<int> dependencies;
    // Filled only when the data is not being read; a reading transfer starts from an empty vector.
    if constexpr (!TransferFunction::IsReading())
        dependencies.assign(AssetBundleDependencies.begin(), AssetBundleDependencies.end());
    TransferIntSet(transfer, dependencies, "AssetBundleDependencies");
    if constexpr (TransferFunction::IsReading())
    {
        // Cleared first so that reading into a filled object replaces the old dependencies instead
        // of merging with them.
        AssetBundleDependencies.clear();
        for (int index : dependencies)
            AssetBundleDependencies.insert(index);
    }
}

AssetBundleManifest::AssetBundleManifest(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    SetHideFlags(61);
}

AssetBundleManifest::~AssetBundleManifest() {}

template <class TransferFunction> void AssetBundleManifest::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    // The manifest holds no references.
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(AssetBundleNames, "AssetBundleNames");
        // Takes the same round trip through a vector as the dependencies in AssetBundleInfo, with
        // the old content dropped on reading.
        std::vector<int> variants;
        if constexpr (!TransferFunction::IsReading())
            variants.assign(AssetBundlesWithVariant.begin(), AssetBundlesWithVariant.end());
        TransferIntSet(transfer, variants, "AssetBundlesWithVariant");
        if constexpr (TransferFunction::IsReading())
        {
            AssetBundlesWithVariant.clear();
            for (int index : variants)
                AssetBundlesWithVariant.insert(index);
        }
        transfer.Transfer(AssetBundleInfos, "AssetBundleInfos");
    }
}

IMPLEMENT_OBJECT_SERIALIZE(AssetBundleManifest)

Object* AssetBundleManifest::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(AssetBundleManifest, label)(label, mode);
}

void AssetBundleManifest::RegisterClass()
{
    // The base class must be known before a class that names it as parent, so it is registered
    // here if that has not happened yet.
    if (Object::ClassIDToRTTI(CLASS_NamedObject) == nullptr)
        NamedObject::RegisterClass();
    Object::RegisterClass(CLASS_AssetBundleManifest, CLASS_NamedObject, "AssetBundleManifest", sizeof(AssetBundleManifest), PRODUCE, false,
                          false);
}

void RegisterClass_AssetBundleManifest()
{
    RegisterInitializeClassCallback(CLASS_AssetBundleManifest, AssetBundleManifest::RegisterClass, nullptr, nullptr, nullptr);
}

int AssetBundleManifest::GetAssetBundleIndex(const std::string& name) const
{
    // A linear scan, so the cost grows with the number of bundles. The length test rejects most
    // names cheaply before the bytes are compared; the match is exact and case-sensitive.
    for (const auto& entry : AssetBundleNames)
        if (entry.second.size() == name.size() && entry.second.compare(0, OrvikStr::npos, name.c_str(), name.size()) == 0)
            return entry.first;
    return -1;
}

std::string AssetBundleManifest::IndexToName(int index) const
{
    // An index without a name gives an empty string, which the list queries pass on as an entry of
    // their result.
    auto found = AssetBundleNames.find(index);
    return found == AssetBundleNames.end() ? std::string() : std::string(found->second.c_str(), found->second.size());
}

void AssetBundleManifest::GetAllAssetBundles(std::vector<std::string>& out) const
{
    out.clear();
    for (const auto& entry : AssetBundleNames)
        out.emplace_back(entry.second.c_str(), entry.second.size());
    // The map is keyed by index, so the names need a sort of their own.
    std::sort(out.begin(), out.end());
}

void AssetBundleManifest::GetAllAssetBundlesWithVariant(std::vector<std::string>& out) const
{
    out.clear();
    for (int index : AssetBundlesWithVariant)
        out.push_back(IndexToName(index));
    std::sort(out.begin(), out.end());
}

Hash128 AssetBundleManifest::GetAssetBundleHash(const std::string& name) const
{
    const int index = GetAssetBundleIndex(name);
    // An unknown name and an index without an info entry both give the default hash; a caller can
    // tell them apart with GetAssetBundleIndex.
    if (index == -1)
        return Hash128();
    auto info = AssetBundleInfos.find(index);
    return info == AssetBundleInfos.end() ? Hash128() : info->second.AssetBundleHash;
}

void AssetBundleManifest::CollectDirectDependencies(const std::string& name, std::vector<std::string>& out) const
{
    out.clear();
    const int index = GetAssetBundleIndex(name);
    if (index == -1)
        return;
    auto info = AssetBundleInfos.find(index);
    if (info == AssetBundleInfos.end())
        return;
    // Names follow the order of the index set and are not sorted alphabetically.
    for (int dependency : info->second.AssetBundleDependencies)
        out.push_back(IndexToName(dependency));
}

// Adds the indices reachable from the start to visited. The start itself is not inserted, so it
// shows up only when a cycle leads back to it. With 1 needing 2 and 3, and 2 needing 3, the result
// is 2 and 3; with 1 and 2 needing each other it is 1 and 2.
void AssetBundleManifest::CollectAllDependencies(int index, std::set<int>& visited) const
{
    // Depth first with a stack of its own: chains from data may be long.
    std::vector<int> pending(1, index);
    while (!pending.empty())
    {
        const int current = pending.back();
        pending.pop_back();
        auto info = AssetBundleInfos.find(current);
        if (info == AssetBundleInfos.end())
            continue;
        // Pushed in reverse so that the first dependency lies on top of the stack and is followed
        // first.
        for (auto dependency = info->second.AssetBundleDependencies.rbegin(); dependency != info->second.AssetBundleDependencies.rend();
             ++dependency)
            if (visited.insert(*dependency).second)
                pending.push_back(*dependency);
    }
}

void AssetBundleManifest::CollectAllDependencies(const std::string& name, std::vector<std::string>& out) const
{
    out.clear();
    const int index = GetAssetBundleIndex(name);
    if (index == -1)
        return;
    std::set<int> visited;
    CollectAllDependencies(index, visited);
    // The std::set yields ascending indices, so the order of the names says nothing about which
    // bundle depends on which.
    for (int dependency : visited)
        out.push_back(IndexToName(dependency));
}
