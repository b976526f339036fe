/*
 * Assembles an asset bundle's serialized file in memory. References are handed out as integer
 * tokens that stand in for instance IDs, and a resolver installed on the writer turns them back
 * into file index and local ID pairs. Externals and objects are added first, then Write produces
 * the bytes and destroys the AssetBundle objects the builder made itself. WriteBundleContainer
 * wraps such bytes in a container.
 */
#include "Tools/BundleWriter/BundleWriter.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Serialize/FileIdentifier.h"

namespace
{
// Tokens count upwards from here: the first is -1073741824, the next -1073741823. The range has to
// stay clear of the instance IDs of added objects, because the resolver tries tokens first.
const int kFirstToken = INT_MIN / 2;
}

BundleFileBuilder::BundleFileBuilder(bool typeTrees) : m_Writer(14, false, typeTrees)
{
    // The resolver captures `this`, so the builder must stay at the same address until the file is
    // written.
    m_Writer.SetReferenceResolver(
        [this](int token)
        {
            // Computed in 64 bits, since a large positive instance ID minus kFirstToken would
            // overflow an int.
            const int64_t index = int64_t(token) - kFirstToken;
            if (index >= 0 && index < int64_t(m_Tokens.size()))
                return m_Tokens[size_t(index)];
            // A reference to an object added to this file (a game object's
            // components and back) keeps its instance ID.
            for (const auto& added : m_Added)
                if (added.first == token)
                {
                    LocalSerializedObjectIdentifier local;
                    local.localIdentifierInFile = added.second;
                    return local;
                }
            return LocalSerializedObjectIdentifier();
        });
}

int BundleFileBuilder::AddExternal(const std::string& path)
{
    return m_Writer.AddExternal(FileIdentifier(path, OrvikGUID(), 0));
}

// The token encodes the pair's position in m_Tokens, so entries must not be removed or reordered.
// Equal pairs are not merged; each call yields a new token.
int BundleFileBuilder::Ref(int fileIndex, SInt64 localID)
{
    LocalSerializedObjectIdentifier local;
    local.localSerializedFileIndex = fileIndex;
    local.localIdentifierInFile = localID;
    m_Tokens.push_back(local);
    return kFirstToken + int(m_Tokens.size()) - 1;
}

void BundleFileBuilder::AddAssetBundle(const BundleDescription& description, SInt64 localID)
{
    // It only lives until the file is written.
    AssetBundle* bundle = static_cast<AssetBundle*>(AssetBundle::PRODUCE(kMemBaseObject, kCreateRegistered));
    Object::AllocateAndAssignInstanceID(bundle);
    auto info = [this](const BundleAssetInfo& in)
    {
        AssetBundle::AssetInfo out;
        out.preloadIndex = in.preloadIndex;
        out.preloadSize = in.preloadSize;
        // A local ID of 0 means no asset, and the reference then keeps its default value.
        if (in.localID != 0)
            out.asset.SetInstanceID(Ref(in.fileIndex, in.localID));
        return out;
    };
    bundle->m_AssetBundleName.assign(description.assetBundleName.c_str(), kMemString);
    for (const std::string& dependency : description.dependencies)
        bundle->m_Dependencies.emplace_back(dependency.c_str(), kMemString);
    for (const auto& entry : description.preloadTable)
    {
        PPtr<Object> reference;
        reference.SetInstanceID(Ref(entry.first, entry.second));
        bundle->m_PreloadTable.push_back(reference);
    }
    for (const BundleAssetInfo& entry : description.container)
        bundle->m_Container.emplace(OrvikStr(entry.path.c_str()), info(entry));
    bundle->m_MainAsset = info(description.mainAsset);
    bundle->m_RuntimeCompatibility = description.runtimeCompatibility;
    bundle->m_IsStreamedSceneAssetBundle = description.isStreamedScene;
    // Owned by the builder until Write. The bundle is not entered in m_Added, so its instance ID
    // does not resolve as a reference.
    m_Owned.push_back(bundle);
    m_Writer.AddObject(localID, *bundle);
}

void BundleFileBuilder::AddObject(SInt64 localID, Object& object)
{
    // Recording the instance ID lets other objects' PPtrs to this one resolve to `localID`.
    m_Added.emplace_back(object.GetInstanceID(), localID);
    m_Writer.AddObject(localID, object);
}

std::vector<uint8_t> BundleFileBuilder::Write()
{
    std::vector<UInt8> bytes;
    std::string error;
    // A failed write prints the writer's message and ends the process, so callers get no error to
    // handle.
    if (!m_Writer.Write(bytes, &error))
    {
        std::fprintf(stderr, "BundleFileBuilder: %s\n", error.c_str());
        std::abort();
    }
    // The bundles can go only now, because the writer was given references to them.
    for (Object* object : m_Owned)
        DestroySingleObject(object);
    m_Owned.clear();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::vector<uint8_t> WriteBundleContainer(const std::string& fileName, const std::vector<uint8_t>& bundleFile,
                                          const std::vector<ContainerEntry>& extra, const ContainerOptions& options)
{
    std::vector<ContainerEntry> entries;
    // The bundle file is entry 0, which matters when `options.entriesPerLevel` counts entries.
    entries.push_back({fileName, bundleFile});
    entries.insert(entries.end(), extra.begin(), extra.end());
    return WriteContainer(entries, options);
}
