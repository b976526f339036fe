// The stored form of the terrain asset, one routine per record. The two tree
// arrays are stored inside the detail record, between the waving-grass
// settings and the preloaded atlas textures, though the tree database owns
// them. Every array read takes exactly the stored count and no more storage.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
// The storage of a read array cut to its count.
template <class T, size_t A> void TrimStorage(dynamic_array<T, A>& array)
{
    // Storage that already fits is left alone, which saves the allocation and the moves below.
    if (array.capacity() == array.size())
        return;
    // The replacement keeps the array's memory label, so the storage stays accounted to the same
    // owner after the swap.
    dynamic_array<T, A> trimmed(array.get_memory_label());
    // Reserving first means the push_back calls never have to grow the array: 5 elements in
    // storage for 8 move into room reserved for 5.
    trimmed.reserve(array.size());
    for (T& element : array)
        trimmed.push_back(std::move(element));
    // After the swap the local array holds the old, larger storage and frees it on return.
    // Pointers into the array taken before this call are then invalid.
    array.swap(trimmed);
}

// Transfers an array under its stored name and trims it when reading. The test is made at compile
// time, so transfers that do not read contain no trimming and leave the array's storage as it is.
template <class TransferFunction, class Array> void TransferArray(TransferFunction& transfer, Array& array, const char* name)
{
    transfer.Transfer(array, name);
    if constexpr (TransferFunction::IsReading())
        TrimStorage(array);
}
} // namespace

// One routine serves both reading and writing, here and in the other records, so the order of the
// calls and the name strings are the stored layout. Moving or renaming an entry changes what
// existing data means.
template <class TransferFunction> void SplatPrototype::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(texture, "texture");
    transfer.Transfer(normalMap, "normalMap");
    transfer.Transfer(tileSize, "tileSize");
    transfer.Transfer(tileOffset, "tileOffset");
    transfer.Transfer(specularMetallic, "specularMetallic");
}

template <class TransferFunction> void SplatDatabase::Transfer(TransferFunction& transfer)
{
    TransferArray(transfer, m_Splats, "m_Splats");
    TransferArray(transfer, m_AlphaTextures, "m_AlphaTextures");
    transfer.Transfer(m_AlphamapResolution, "m_AlphamapResolution");
    transfer.Transfer(m_BaseMapResolution, "m_BaseMapResolution");
}

template <class TransferFunction> void DetailPatch::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(bounds, "bounds");
    TransferArray(transfer, layerIndices, "layerIndices");
    // The padding after each of the two arrays is part of the layout. Reader and writer pass
    // through the same Align calls, so dropping one would shift whatever follows in data already
    // stored.
    transfer.Align();
    TransferArray(transfer, numberOfObjects, "numberOfObjects");
    transfer.Align();
}

template <class TransferFunction> void DetailPrototype::Transfer(TransferFunction& transfer)
{
    // The version is set ahead of the fields, and the upgrade step at the end of the routine
    // relies on it.
    transfer.SetVersion(2);
    transfer.Transfer(prototype, "prototype");
    transfer.Transfer(prototypeTexture, "prototypeTexture");
    transfer.Transfer(minWidth, "minWidth");
    transfer.Transfer(maxWidth, "maxWidth");
    transfer.Transfer(minHeight, "minHeight");
    transfer.Transfer(maxHeight, "maxHeight");
    transfer.Transfer(noiseSpread, "noiseSpread");
    transfer.Transfer(bendFactor, "bendFactor");
    transfer.Transfer(healthyColor, "healthyColor");
    transfer.Transfer(dryColor, "dryColor");
    transfer.Transfer(lightmapFactor, "lightmapFactor");
    transfer.Transfer(renderMode, "renderMode");
    // For a record of the first version, whatever this call leaves in the field is replaced below.
    // That step needs the prefab reference, which was transferred at the top: an ID of 0 or an
    // unavailable prefab gives 0, an available one gives 1.
    transfer.Transfer(usePrototypeMesh, "usePrototypeMesh");
    // Records of the first version drew a mesh whenever they had a prefab.
    if (transfer.IsOldVersion(1))
        usePrototypeMesh = prototype.GetInstanceID() != 0 && IsObjectAvailable(prototype.GetInstanceID()) ? 1 : 0;
}

template <class TransferFunction> void TreeInstance::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(position, "position");
    transfer.Transfer(widthScale, "widthScale");
    transfer.Transfer(heightScale, "heightScale");
    transfer.Transfer(rotation, "rotation");
    transfer.Transfer(color, "color");
    transfer.Transfer(lightmapColor, "lightmapColor");
    transfer.Transfer(index, "index");
}

template <class TransferFunction> void TreePrototype::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(prefab, "prefab");
    transfer.Transfer(bendFactor, "bendFactor");
}

// Needs m_TreeDatabase to be set, which the TerrainData constructor does by passing the address of
// its own tree database.
template <class TransferFunction> void DetailDatabase::Transfer(TransferFunction& transfer)
{
    TransferArray(transfer, m_Patches, "m_Patches");
    TransferArray(transfer, m_DetailPrototypes, "m_DetailPrototypes");
    transfer.Transfer(m_PatchCount, "m_PatchCount");
    transfer.Transfer(m_PatchSamples, "m_PatchSamples");
    TransferArray(transfer, m_RandomRotations, "m_RandomRotations");
    // The stored name has no "m_" prefix, unlike its neighbours; it has to stay that way to match
    // existing data.
    transfer.Transfer(m_WavingGrassTint, "WavingGrassTint");
    transfer.Transfer(m_WavingGrassStrength, "m_WavingGrassStrength");
    transfer.Transfer(m_WavingGrassAmount, "m_WavingGrassAmount");
    transfer.Transfer(m_WavingGrassSpeed, "m_WavingGrassSpeed");
    // Reads straight into the tree database's own arrays, and TrimStorage may replace their
    // storage. References to single trees or prototypes do not survive a load.
    TransferArray(transfer, m_TreeDatabase->GetInstances(), "m_TreeInstances");
    TransferArray(transfer, m_TreeDatabase->GetTreePrototypes(), "m_TreePrototypes");
    TransferArray(transfer, m_PreloadTextureAtlasData, "m_PreloadTextureAtlasData");
}

// The heights come before the width and height that describe them, so the array cannot be checked
// against its dimensions while it is being read. TerrainData::Transfer calls
// MakeConsistentAfterLoad once the whole record is in.
template <class TransferFunction> void Heightmap::Transfer(TransferFunction& transfer)
{
    TransferArray(transfer, m_Heights, "m_Heights");
    transfer.Align();
    TransferArray(transfer, m_PrecomputedError, "m_PrecomputedError");
    TransferArray(transfer, m_MinMaxPatchHeights, "m_MinMaxPatchHeights");
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_Thickness, "m_Thickness");
    transfer.Transfer(m_Levels, "m_Levels");
    transfer.Transfer(m_Scale, "m_Scale");
}

// The tree database has no entry of its own here, because its arrays travel with the detail
// record. Adding one would store the trees twice.
template <class TransferFunction> void TerrainData::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_SplatDatabase, "m_SplatDatabase", kHideInEditorMask);
    transfer.Transfer(m_DetailDatabase, "m_DetailDatabase", kHideInEditorMask);
    transfer.Transfer(m_Heightmap, "m_Heightmap", kHideInEditorMask);
    if constexpr (TransferFunction::IsReading())
    {
        // Runs on reading only, after all three records are complete. Trees and details are not
        // touched here; TerrainData::CheckConsistency validates those.
        m_SplatDatabase.MakeConsistentAfterLoad();
        m_Heightmap.MakeConsistentAfterLoad();
    }
}

// The Transfer bodies above are templates defined in this source file, so code elsewhere can link
// only against the forms instantiated here. The explicit instantiations below provide them for
// Heightmap and DetailPatch.
IMPLEMENT_OBJECT_SERIALIZE(TerrainData)

// The records the tests and tools stream on their own.
#define INSTANTIATE_TERRAIN_TRANSFER(TYPE)                                                                                                 \
    template void TYPE::Transfer(StreamedBinaryRead<false>&);                                                                              \
    template void TYPE::Transfer(StreamedBinaryRead<true>&);                                                                               \
    template void TYPE::Transfer(SafeBinaryRead&);                                                                                         \
    template void TYPE::Transfer(StreamedBinaryWrite<false>&);                                                                             \
    template void TYPE::Transfer(StreamedBinaryWrite<true>&);                                                                              \
    template void TYPE::Transfer(ProxyTransfer&);                                                                                          \
    template void TYPE::Transfer(RemapPPtrTransfer&);
INSTANTIATE_TERRAIN_TRANSFER(Heightmap)
INSTANTIATE_TERRAIN_TRANSFER(DetailPatch)
#undef INSTANTIATE_TERRAIN_TRANSFER
