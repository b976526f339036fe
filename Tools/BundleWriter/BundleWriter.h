// Builds the serialized file of an asset bundle: its AssetBundle object (the
// table of contents) and any objects a test adds, with references given as
// (file index, local ID) pairs. Objects given to the builder hold "reference
// tokens" (from Ref) in their PPtrs; the writer turns them back into pairs.
// A PPtr holding the instance ID of another object added to the builder
// refers to that object in this file.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Serialize/LocalSerializedObjectIdentifier.h"
#include "Tools/ContainerWriter/ContainerWriter.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

class Object;

struct BundleAssetInfo
{
    std::string path;
    int preloadIndex = 0;
    int preloadSize = 0;
    // The asset: file index (0 this file, 1.. the externals) and local ID.
    int fileIndex = 0;
    SInt64 localID = 0;
};

struct BundleDescription
{
    std::string assetBundleName;
    std::vector<std::string> dependencies;
    // (file index, local ID) per preload-table entry.
    std::vector<std::pair<int, SInt64>> preloadTable;
    std::vector<BundleAssetInfo> container;
    BundleAssetInfo mainAsset;
    uint32_t runtimeCompatibility = 1;
    bool isStreamedScene = false;
};

class BundleFileBuilder
{
public:
    // Without type trees the file records only each type's hashes.
    explicit BundleFileBuilder(bool typeTrees = true);

    // The external's file index (1 for the first).
    int AddExternal(const std::string& path);
    // A reference token for a PPtr of an object added to this builder.
    int Ref(int fileIndex, SInt64 localID);
    // Adds the AssetBundle object.
    void AddAssetBundle(const BundleDescription& description, SInt64 localID = 1);
    // Adds an engine object; it must live until Write.
    void AddObject(SInt64 localID, Object& object);
    SerializedFileWriter& Writer() { return m_Writer; }

    std::vector<uint8_t> Write();

private:
    SerializedFileWriter m_Writer;
    std::vector<LocalSerializedObjectIdentifier> m_Tokens;
    std::vector<std::pair<int, SInt64>> m_Added;
    std::vector<Object*> m_Owned;
};

// A container ("OrvikWeb" or "OrvikRaw") holding one bundle file named
// `fileName` (e.g. "CAB-…" or "BuildPlayer-…") and any extra entries.
std::vector<uint8_t> WriteBundleContainer(const std::string& fileName, const std::vector<uint8_t>& bundleFile,
                                          const std::vector<ContainerEntry>& extra = {},
                                          const ContainerOptions& options = ContainerOptions());
