/*
 * Keeps the detail counts of a terrain in a square grid of patches, and builds the geometry and
 * the shared texture atlas of the detail prototypes. A patch stores counts only for the layers it
 * uses: block k of its counts belongs to entry k of its layer list and has m_PatchSamples squared
 * cells. Rectangles are read and written through ForEachPatchInRect, which splits them by patch.
 * During loading the atlas may be packed on the loading thread, and RefreshPrototypes then
 * registers and uploads it; otherwise RefreshPrototypes packs it itself. The atlas is tracked by
 * pointer and instance ID together, so that one destroyed elsewhere is noticed.
 */
#include "Runtime/Terrain/DetailDatabase.h"

#include <algorithm>
#include <string>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Graphics/TextureAtlas.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/DetailTempBuffer.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Generated objects: hidden, not saved, not unloaded.

const Kromel::FastPropertyName& DetailMainTexName()
{
    // Built on first use and then shared by later calls.
    static const Kromel::FastPropertyName kMainTex("_MainTex");
    return kMainTex;
}

// Entry of the 8 × 8 Bayer matrix, B2n = [[4B, 4B + 2], [4B + 3, 4B + 1]]:
// the quadrant of the outermost split is the lowest digit in base 4.
constexpr int DetailBayer8(int row, int column)
{
    int value = 0;
    for (int bit = 0; bit <= 2; ++bit)
    {
        const int r = (row >> bit) & 1, c = (column >> bit) & 1;
        const int quadrant = r == 0 ? (c == 0 ? 0 : 2) : (c == 0 ? 3 : 1);
        value = value * 4 + quadrant;
    }
    return value;
}

// An ID of 0, an object that cannot be found and an object of another class all give null. The
// class is checked before the cast, since the ID may name any object.
Texture2D* DetailTextureOf(int instanceID, bool mainThread)
{
    if (instanceID == 0)
        return nullptr;
    // The loading thread must use the thread-safe lookup, which may hand back an object that is
    // only partially loaded.
    Object* object = mainThread ? InstanceIDToObject(instanceID) : InstanceIDToObjectPartiallyLoadedThreadSafe(instanceID, true);
    return object != nullptr && object->IsDerivedFrom(CLASS_Texture2D) ? static_cast<Texture2D*>(object) : nullptr;
}

// A single texture that is not linear makes the whole atlas sRGB, as one texture can have only one
// color space. Null entries are ignored, and a list without textures gives linear.
TextureColorSpace DetailAtlasColorSpace(Texture2D* const* textures, int count)
{
    for (int i = 0; i < count; ++i)
        if (textures[i] != nullptr && textures[i]->GetStoredColorSpace() != kTexColorSpaceLinear)
            return kTexColorSpaceSRGB;
    return kTexColorSpaceLinear;
}

// Maps UVs from the texture's own 0 to 1 range into its atlas rectangle: with x 0.5 and width
// 0.25, u = 1 becomes 0.75. It works in place, so it may run only once after the UVs are filled;
// RefreshPrototypesStep1 refills them before each refresh.
void RelocateDetailUVs(DetailPrototype& prototype, const Rectf& rect)
{
    for (Vector2f& uv : prototype.uvs)
        uv = Vector2f(uv.x * rect.width + rect.x, uv.y * rect.height + rect.y);
}
} // namespace

// Adding 1 shifts the matrix to 1 through 64, so no entry is zero. The first index is passed as
// the matrix column and the second as its row: kDitherTable[0][1] is 49 and kDitherTable[1][0] is
// 33.
const float kDitherTable[8][8] = {
#define ORVIK_DITHER_ROW(x)                                                                                                                \
    {                                                                                                                                      \
        DetailBayer8(0, x) + 1.0f, DetailBayer8(1, x) + 1.0f, DetailBayer8(2, x) + 1.0f, DetailBayer8(3, x) + 1.0f,                        \
            DetailBayer8(4, x) + 1.0f, DetailBayer8(5, x) + 1.0f, DetailBayer8(6, x) + 1.0f, DetailBayer8(7, x) + 1.0f                     \
    }
    ORVIK_DITHER_ROW(0), ORVIK_DITHER_ROW(1), ORVIK_DITHER_ROW(2), ORVIK_DITHER_ROW(3),
    ORVIK_DITHER_ROW(4), ORVIK_DITHER_ROW(5), ORVIK_DITHER_ROW(6), ORVIK_DITHER_ROW(7),
#undef ORVIK_DITHER_ROW
};

DetailPatch::DetailPatch()
    : bounds(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)), layerIndices(kMemTerrain), numberOfObjects(kMemTerrain)
{
}

// Starts with no patches and with the prototypes marked dirty, so the first
// UpdateDetailPrototypesIfDirty builds them. Neither the owner nor the tree database is used here.
DetailDatabase::DetailDatabase(TerrainData* owner, TreeDatabase* trees)
    : m_PrototypesDirty(true), m_Patches(kMemTerrain), m_DetailPrototypes(kMemTerrain), m_Owner(owner), m_TreeDatabase(trees),
      m_PatchCount(0), m_PatchSamples(kMinPatchSamples), m_RandomRotations(kMemTerrain), m_AtlasTexture(nullptr),
      m_WavingGrassTint(0.7f, 0.6f, 0.5f, 0.0f), m_WavingGrassStrength(0.5f), m_WavingGrassAmount(0.5f), m_WavingGrassSpeed(0.5f),
      m_Random(0), m_PreloadTextureAtlasData(kMemTerrain), m_PreloadAtlasRects(nullptr)
{
}

// Frees only the rectangles that a threaded load left and no refresh has consumed. The atlas is
// not destroyed here; that is the work of MainThreadCleanup.
DetailDatabase::~DetailDatabase()
{
    if (m_PreloadAtlasRects != nullptr)
        ORVIK_FREE(kMemGfxThread, m_PreloadAtlasRects);
}

// Ties log messages to the terrain data, or to no object when there is no owner.
int DetailDatabase::GetContextID() const
{
    return m_Owner != nullptr ? m_Owner->GetInstanceID() : 0;
}

// Checks that the loaded sizes agree with each other, because the rest of the code indexes patches
// and counts without checking. On any mismatch all details are dropped, not just the patch at
// fault, and one error is logged. Running it again on consistent data changes nothing.
void DetailDatabase::MakeConsistentAfterLoad()
{
    const char* fault = nullptr;
    // The ranges are tested first, so that the products computed in the later tests are built from
    // bounded, non-negative values.
    if (m_PatchCount < 0 || m_PatchCount > kMaxPatchCount || m_PatchSamples < kMinPatchSamples || m_PatchSamples > kMaxPatchSamples)
        fault = "its patch count or resolution per patch is out of range";
    else if (m_Patches.size() != static_cast<size_t>(m_PatchCount) * static_cast<size_t>(m_PatchCount))
        fault = "its patch array does not match its patch count";
    else
    {
        const size_t cells = static_cast<size_t>(m_PatchSamples) * static_cast<size_t>(m_PatchSamples);
        // A patch with 2 layers at 16 samples must hold 2 * 256 = 512 counts.
        for (const DetailPatch& patch : m_Patches)
            if (patch.numberOfObjects.size() != patch.layerIndices.size() * cells)
            {
                fault = "a patch's counts do not match its layers";
                break;
            }
    }
    if (fault == nullptr)
        return;
    const char* name = m_Owner != nullptr ? m_Owner->GetName() : "";
    DebugStringToFile(
        ("Terrain data '" + std::string(name) + "' has inconsistent detail data (" + fault + "); its details are cleared.").c_str(), 0,
        __FILE__, __LINE__, kError, GetContextID());
    m_Patches.clear();
    m_PatchCount = 0;
    // An out-of-range value is brought back into range here, so that cell counts computed from it
    // stay meaningful.
    m_PatchSamples = std::clamp(m_PatchSamples, static_cast<int>(kMinPatchSamples), static_cast<int>(kMaxPatchSamples));
}

// --- The grid ---------------------------------------------------------------

void DetailDatabase::SetDetailResolution(int resolution, int resolutionPerPatch)
{
    // A per-patch value below 1 gives no patches.
    const int count = resolutionPerPatch >= 1 ? resolution / resolutionPerPatch : 0;
    // Division rounds down: a resolution of 100 at 16 per patch gives 6 patches a side, and the
    // last 4 samples are not covered.
    m_PatchCount = std::clamp(count, 0, static_cast<int>(kMaxPatchCount));
    m_PatchSamples = std::clamp(resolutionPerPatch, static_cast<int>(kMinPatchSamples), static_cast<int>(kMaxPatchSamples));
    // Cleared before resizing, because resizing alone would keep old patches whose counts belong
    // to the previous layout.
    m_Patches.clear();
    m_Patches.resize_initialized(static_cast<size_t>(m_PatchCount) * static_cast<size_t>(m_PatchCount));
}

// Tells whether the patch stores any layer. SetLayer removes a layer once its counts are all zero,
// so a patch emptied that way reports true. The coordinates are not checked and must lie within
// the grid.
bool DetailDatabase::IsPatchEmpty(int x, int y) const
{
    return m_Patches[x + y * m_PatchCount].numberOfObjects.empty();
}

bool DetailDatabase::IsPatchDirty(int x, int y) const
{
    return m_Patches[x + y * m_PatchCount].dirty;
}

void DetailDatabase::ResetDirtyDetails()
{
    for (DetailPatch& patch : m_Patches)
        patch.dirty = false;
}

// Returns the layer's position within the patch, adding it if it is not there yet. A new layer
// gets a zeroed block of counts at the end, which leaves the blocks of existing layers in place.
// Adding may move the counts in memory, so pointers into them must be taken afterwards.
int DetailDatabase::AddLayerIndex(int detailIndex, DetailPatch& patch)
{
    for (size_t i = 0; i < patch.layerIndices.size(); ++i)
        if (patch.layerIndices[i] == detailIndex)
            return static_cast<int>(i);
    patch.layerIndices.push_back(static_cast<UInt8>(detailIndex));
    const size_t cells = static_cast<size_t>(m_PatchSamples) * m_PatchSamples;
    patch.numberOfObjects.resize_initialized(patch.numberOfObjects.size() + cells, 0);
    return static_cast<int>(patch.layerIndices.size() - 1);
}

// Removes the list entry together with its block of counts, so that later layers move down by one
// in both arrays. With 256 cells, removing index 1 erases counts 256 to 511. Positions returned
// earlier by AddLayerIndex for later layers are no longer valid after this. An index outside the
// list does nothing.
void DetailDatabase::RemoveLocalLayerIndex(int index, DetailPatch& patch)
{
    if (index < 0 || static_cast<size_t>(index) >= patch.layerIndices.size())
        return;
    const size_t cells = static_cast<size_t>(m_PatchSamples) * m_PatchSamples;
    patch.layerIndices.erase(patch.layerIndices.begin() + index);
    // Counts short of their layers (data not yet made consistent) lose what there is.
    const size_t first = std::min(cells * static_cast<size_t>(index), patch.numberOfObjects.size());
    const size_t last = std::min(first + cells, patch.numberOfObjects.size());
    patch.numberOfObjects.erase(patch.numberOfObjects.begin() + first, patch.numberOfObjects.begin() + last);
}

// Calls visit once for each patch the rectangle overlaps, with the patch coordinates, its array
// index and the half-open range of local cells. With 16 samples, x from 10 and a width of 10
// visits cells 10 to 15 of patch 0 and cells 0 to 3 of patch 1. It returns false only when there
// is no grid, and logs that.
template <class Visit>
bool DetailDatabase::ForEachPatchInRect(int xBase, int yBase, int totalWidth, int totalHeight, const Visit& visit) const
{
    const int P = m_PatchCount, S = m_PatchSamples;
    // Tested first because the clamps below need an upper bound of at least 0.
    if (P <= 0)
    {
        DebugStringToFile("Terrain has zero detail resolution", 0, __FILE__, __LINE__, kError, GetContextID());
        return false;
    }
    // The end of the rectangle is exclusive, so one that stops on a patch border still selects the
    // next patch. That patch then has an empty local range and is skipped below.
    const int minX = std::clamp(xBase / S, 0, P - 1), maxX = std::clamp((xBase + totalWidth) / S, 0, P - 1);
    const int minY = std::clamp(yBase / S, 0, P - 1), maxY = std::clamp((yBase + totalHeight) / S, 0, P - 1);
    for (int py = minY; py <= maxY; ++py)
    {
        const int ly0 = std::clamp(yBase - py * S, 0, S - 1), ly1 = std::clamp(yBase + totalHeight - py * S, 0, S);
        if (ly1 <= ly0)
            continue;
        for (int px = minX; px <= maxX; ++px)
        {
            const int lx0 = std::clamp(xBase - px * S, 0, S - 1), lx1 = std::clamp(xBase + totalWidth - px * S, 0, S);
            if (lx1 <= lx0)
                continue;
            visit(px, py, px + py * P, lx0, lx1, ly0, ly1);
        }
    }
    return true;
}

// Writes the layer indices in ascending order and returns how many there are. A null buffer only
// counts, which lets a caller size the buffer first. The test is made per patch: a layer is
// reported if an overlapped patch stores it, even if its counts inside the rectangle are zero.
int DetailDatabase::GetSupportedLayers(int xBase, int yBase, int totalWidth, int totalHeight, int* buffer) const
{
    const size_t prototypes = m_DetailPrototypes.size();
    DetailTempBuffer<bool> used(prototypes);
    std::fill(used.data(), used.data() + prototypes, false);
    const bool any = ForEachPatchInRect(xBase, yBase, totalWidth, totalHeight,
                                        [&](int, int, int index, int, int, int, int)
                                        {
                                            // Layers past the prototype list (not yet validated) are skipped.
                                            for (UInt8 layer : m_Patches[index].layerIndices)
                                                if (layer < prototypes)
                                                    used[layer] = true;
                                        });
    if (!any)
        return 0;
    int count = 0;
    for (size_t i = 0; i < prototypes; ++i)
    {
        if (!used[i])
            continue;
        if (buffer != nullptr)
            buffer[count] = static_cast<int>(i);
        ++count;
    }
    return count;
}

// Copies the counts of one layer into a buffer of totalWidth by totalHeight, row by row. Cells in
// patches that do not store the layer are not written and keep what the caller put there.
void DetailDatabase::GetLayer(int xBase, int yBase, int totalWidth, int totalHeight, int detailIndex, int* buffer) const
{
    const int S = m_PatchSamples;
    ForEachPatchInRect(xBase, yBase, totalWidth, totalHeight,
                       [&](int px, int py, int index, int lx0, int lx1, int ly0, int ly1)
                       {
                           const DetailPatch& patch = m_Patches[index];
                           for (size_t k = 0; k < patch.layerIndices.size(); ++k)
                           {
                               if (patch.layerIndices[k] != detailIndex)
                                   continue;
                               const UInt8* counts = patch.numberOfObjects.data() + k * S * S;
                               // With 16 samples and a rectangle at (10, 10) of width 10, terrain
                               // cell (17, 10) is local cell 1 of patch 1 and goes to buffer index
                               // 0 * 10 + 7 = 7.
                               for (int ly = ly0; ly < ly1; ++ly)
                                   for (int lx = lx0; lx < lx1; ++lx)
                                       buffer[(py * S + ly - yBase) * totalWidth + (px * S + lx - xBase)] = counts[ly * S + lx];
                           }
                       });
}

// Writes one layer from a buffer laid out as in GetLayer. Patches gain the layer when needed and
// lose it again if all its counts end up zero, so writing zeros where the layer was absent leaves
// the patch as it was.
void DetailDatabase::SetLayer(int xBase, int yBase, int totalWidth, int totalHeight, int detailIndex, const int* buffer)
{
    if (detailIndex < 0 || static_cast<size_t>(detailIndex) >= m_DetailPrototypes.size())
    {
        DebugStringToFile("Detail index out of bounds in DetailDatabase.SetLayers", 0, __FILE__, __LINE__, kError, GetContextID());
        return;
    }
    const int S = m_PatchSamples;
    const bool any = ForEachPatchInRect(xBase, yBase, totalWidth, totalHeight,
                                        [&](int px, int py, int index, int lx0, int lx1, int ly0, int ly1)
                                        {
                                            DetailPatch& patch = m_Patches[index];
                                            const int k = AddLayerIndex(detailIndex, patch);
                                            // Taken after AddLayerIndex, which may have
                                            // reallocated the counts.
                                            UInt8* counts = patch.numberOfObjects.data() + static_cast<size_t>(k) * S * S;
                                            for (int ly = ly0; ly < ly1; ++ly)
                                                for (int lx = lx0; lx < lx1; ++lx)
                                                {
                                                    const int value = buffer[(py * S + ly - yBase) * totalWidth + (px * S + lx - xBase)];
                                                    // Counts are stored in a byte, so 300 is kept as 255
                                                    // and -1 as 0. The comparison uses the clamped
                                                    // value, so a patch already at 255 does not become
                                                    // dirty from 300.
                                                    const UInt8 stored = static_cast<UInt8>(std::clamp(value, 0, 255));
                                                    if (counts[ly * S + lx] != stored)
                                                        patch.dirty = true;
                                                    counts[ly * S + lx] = stored;
                                                }
                                            // The whole block is checked, not only the written
                                            // cells, since counts outside the rectangle must
                                            // survive.
                                            if (std::all_of(counts, counts + S * S, [](UInt8 c) { return c == 0; }))
                                                RemoveLocalLayerIndex(k, patch);
                                        });
    if (!any)
        return;
    // Users are told while the dirty flags are still set, so they can ask IsPatchDirty which
    // patches changed. The flags are cleared only afterwards.
    if (m_Owner != nullptr)
        m_Owner->NotifyUsers(TerrainData::kDetailsDirty);
    ResetDirtyDetails();
}

// --- Prototypes ---------------------------------------------------------------

void DetailDatabase::SetDetailPrototypes(const dynamic_array<DetailPrototype>& prototypes)
{
    m_DetailPrototypes = prototypes;
    // The geometry and atlas are rebuilt before the users are told to reload, so they find the new
    // state.
    RefreshPrototypes();
    if (m_Owner != nullptr)
        m_Owner->NotifyUsers(TerrainData::kReloadAll);
}

void DetailDatabase::RemoveDetailPrototype(int)
{
    ErrorString("only implemented in editor");
}

void DetailDatabase::CleanupPrototype(DetailPrototype& prototype, const char*)
{
    prototype.vertices.clear();
    prototype.uvs.clear();
    prototype.colors.clear();
    prototype.triangles.clear();
}

// Removes layers that point past the prototype list, which can happen when the stored counts refer
// to more prototypes than there are. The error is logged once per layer index, however many
// patches held it.
void DetailDatabase::ValidateDetails()
{
    // The asset checks its consistency before it wakes: the grid is made
    // consistent first.
    MakeConsistentAfterLoad();
    const size_t prototypes = m_DetailPrototypes.size();
    // Layer indices are bytes, so 256 entries cover every possible value.
    bool removed[256] = {};
    for (DetailPatch& patch : m_Patches)
        for (size_t k = patch.layerIndices.size(); k-- > 0;)
            if (patch.layerIndices[k] >= prototypes)
            {
                removed[patch.layerIndices[k]] = true;
                RemoveLocalLayerIndex(static_cast<int>(k), patch);
            }
    for (int index = 0; index < 256; ++index)
        if (removed[index])
            DebugStringToFile(Format("Detail removed: invalid detail layer %d", index).c_str(), 0, __FILE__, __LINE__, kError,
                              GetContextID());
}

// Rebuilds each prototype's geometry, from its mesh or as a fixed quad, and reports its texture in
// the matching entry of textures, which must have room for one per prototype. The successful paths
// end in continue; whatever reaches the end of the loop has its geometry cleared and its texture
// left null.
void DetailDatabase::RefreshPrototypesStep1(Texture2D** textures)
{
    for (size_t i = 0; i < m_DetailPrototypes.size(); ++i)
    {
        DetailPrototype& proto = m_DetailPrototypes[i];
        textures[i] = nullptr;
        Object* object = proto.prototype.GetInstanceID() != 0 ? InstanceIDToObject(proto.prototype.GetInstanceID()) : nullptr;
        Orvik::GameObject* go =
            object != nullptr && object->IsDerivedFrom(CLASS_GameObject) ? static_cast<Orvik::GameObject*>(object) : nullptr;
        const std::string name = go != nullptr ? go->GetName() : "";
        std::string reason;
        if (proto.usePrototypeMesh && go != nullptr)
        {
            Renderer* renderer = static_cast<Renderer*>(go->QueryComponentImplementation(CLASS_Renderer));
            MeshFilter* filter = go->QueryComponent<MeshFilter>();
            Material* material = nullptr;
            Mesh* mesh = nullptr;
            // The order matters: material and mesh are assigned inside the conditions, and each
            // test relies on the ones before it having passed.
            if (renderer == nullptr)
                reason = "Missing renderer " + name;
            else if (renderer->GetMaterialCount() != 1)
                reason = name + " must have exactly one material.";
            else if ((material = renderer->GetMaterial(0)) == nullptr)
                reason = "Missing material " + name;
            else if (filter == nullptr)
                reason = "Missing mesh filter " + name;
            else if ((mesh = filter->GetSharedMesh()) == nullptr)
                reason = "Missing mesh " + name;
            else
            {
                const uint32_t channels = mesh->GetAvailableChannels();
                const uint32_t n = mesh->GetVertexCount();
                dynamic_array<uint32_t> indices(kMemTempAlloc);
                mesh->GetTriangles(indices);
                if (n == 0 || (channels & (1u << kShaderChannelVertex)) == 0)
                    reason = "No vertices available " + name;
                else if ((channels & (1u << kShaderChannelTexCoord0)) == 0)
                    reason = "No uvs available " + name;
                else if (indices.empty())
                    reason = "No triangles available " + name;
                else
                {
                    proto.vertices.resize_uninitialized(n);
                    mesh->ExtractVertexArray(proto.vertices.data());
                    proto.colors.resize_uninitialized(n);
                    // Color and normal channels are optional, and white and straight up stand in
                    // for them. Positions, UVs and triangles are required and were checked above.
                    if (channels & (1u << kShaderChannelColor))
                        mesh->ExtractColorArray(proto.colors.data());
                    else
                        std::fill(proto.colors.begin(), proto.colors.end(), ColorRGBA32(255, 255, 255, 255));
                    proto.normals.resize_uninitialized(n);
                    if (channels & (1u << kShaderChannelNormal))
                        mesh->ExtractNormalArray(proto.normals.data());
                    else
                        std::fill(proto.normals.begin(), proto.normals.end(), Vector3f(0.0f, 1.0f, 0.0f));
                    proto.uvs.resize_uninitialized(n);
                    mesh->ExtractUvArray(0, reinterpret_cast<float*>(proto.uvs.data()), 2);
                    proto.triangles.resize_uninitialized(indices.size());
                    for (size_t t = 0; t < indices.size(); ++t)
                        proto.triangles[t] = static_cast<UInt16>(indices[t]);
                    // The prototype keeps its geometry even if the material has no 2D main
                    // texture; only its entry in textures stays null.
                    Texture* texture = material->GetTexture(DetailMainTexName());
                    if (texture != nullptr && texture->IsDerivedFrom(CLASS_Texture2D))
                        textures[i] = static_cast<Texture2D*>(texture);
                    continue;
                }
            }
        }
        else if (!proto.usePrototypeMesh)
        {
            if (Texture2D* texture = DetailTextureOf(proto.prototypeTexture.GetInstanceID(), true))
            {
                // A quad one unit wide and one unit high, standing on y = 0 and centered on x. The
                // two lower corners are darker and have alpha 0.
                static const Vector3f kVertices[4] = {Vector3f(-0.5f, 0.0f, 0.0f), Vector3f(-0.5f, 1.0f, 0.0f), Vector3f(0.5f, 1.0f, 0.0f),
                                                      Vector3f(0.5f, 0.0f, 0.0f)};
                static const ColorRGBA32 kColors[4] = {ColorRGBA32(160, 160, 160, 0), ColorRGBA32(255, 255, 255, 255),
                                                       ColorRGBA32(255, 255, 255, 255), ColorRGBA32(160, 160, 160, 0)};
                static const Vector2f kUVs[4] = {Vector2f(0.0f, 0.0f), Vector2f(0.0f, 1.0f), Vector2f(1.0f, 1.0f), Vector2f(1.0f, 0.0f)};
                static const UInt16 kTriangles[6] = {0, 1, 2, 2, 3, 0};
                proto.vertices.assign(kVertices, kVertices + 4);
                proto.colors.assign(kColors, kColors + 4);
                proto.uvs.assign(kUVs, kUVs + 4);
                proto.triangles.assign(kTriangles, kTriangles + 6);
                textures[i] = texture;
                continue;
            }
            reason = go != nullptr ? "Missing prototype " + name : "Missing prototype";
        }
        else
            reason = "Missing prototype";
        CleanupPrototype(proto, reason.c_str());
    }
}

bool DetailDatabase::CreateTextureAtlas(Texture2D** textures, Rectf* rects, int count, bool upload)
{
    // Set before packing, so that the atlas already has its color space when pixels are written or
    // uploaded. m_AtlasTexture must exist at this point.
    m_AtlasTexture->SetStoredColorSpaceNoDirtyNoApply(DetailAtlasColorSpace(textures, count));
    return PackTextureAtlasSimple(m_AtlasTexture, kMaxAtlasSize, count, textures, rects, 0, upload, false);
}

// Expects one rectangle per prototype, in the same order. Prototypes that were cleaned up have no
// UVs and are passed over.
void DetailDatabase::RelocateProtoUVFromRects(const Rectf* rects)
{
    for (size_t i = 0; i < m_DetailPrototypes.size(); ++i)
        RelocateDetailUVs(m_DetailPrototypes[i], rects[i]);
}

// An atlas packed by the loading thread has no instance ID until RefreshPrototypes assigns one, so
// an ID of 0 identifies it.
bool DetailDatabase::DidThreadedLoadCreateTextureAtlas() const
{
    return IsAtlasAlive() && m_AtlasTexture->GetInstanceID() == 0;
}

// Rebuilds prototypes and atlas on the main thread. There are three cases: no atlas yet, which
// creates one; an atlas from the loading thread, which is only finished; and a registered atlas,
// which is packed again in place.
void DetailDatabase::RefreshPrototypes()
{
    const size_t count = m_DetailPrototypes.size();
    DetailTempBuffer<Texture2D*> textures(count);
    RefreshPrototypesStep1(textures.data());

    // Has to come before the pointer is tested, since an atlas destroyed elsewhere would otherwise
    // be packed into.
    ForgetDestroyedAtlas();
    if (m_AtlasTexture == nullptr)
    {
        m_AtlasTexture = ORVIK_NEW(Texture2D, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
        Object::AllocateAndAssignInstanceID(m_AtlasTexture);
        // Remembered apart from the object, so that IsAtlasAlive can test it without touching
        // memory that may be gone.
        m_AtlasInstanceID = m_AtlasTexture->GetInstanceID();
        m_AtlasTexture->Reset();
        m_AtlasTexture->AwakeFromLoad(kAwakeCreatedFromCode);
        m_AtlasTexture->InitTexture(2, 2, kTexFormatARGB32, Texture2D::kMipmapMask, 1);
        m_AtlasTexture->SetHideFlags(DetailDatabase::kHideFlags);
        m_AtlasTexture->SetWrapMode(1);
    }
    else if (m_AtlasTexture->GetInstanceID() == 0)
    {
        // Packed on the loading thread: register, remap and upload here.
        Object::AllocateAndAssignInstanceID(m_AtlasTexture);
        m_AtlasInstanceID = m_AtlasTexture->GetInstanceID();
        m_AtlasTexture->SetWrapMode(1);
        if (m_PreloadAtlasRects != nullptr)
        {
            // The loading thread packed the stored list; the rectangles are
            // only used when it still matches the prototypes.
            if (m_PreloadTextureAtlasData.size() == count)
                RelocateProtoUVFromRects(m_PreloadAtlasRects);
            // Freed whether or not they were used, and cleared so that the destructor does not
            // free them again.
            ORVIK_FREE(kMemGfxThread, m_PreloadAtlasRects);
            m_PreloadAtlasRects = nullptr;
        }
        // The loading thread packed without uploading, so the pixels reach the device only here.
        UploadTextureAtlas(*m_AtlasTexture, false);
        m_PrototypesDirty = false;
        return;
    }

    DetailTempBuffer<Rectf> rects(count);
    // Gives every rectangle a defined value. An entry the packer does not fill then maps its
    // prototype's UVs to (0, 0).
    for (size_t i = 0; i < count; ++i)
        rects[i] = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    CreateTextureAtlas(textures.data(), rects.data(), static_cast<int>(count), true);
    RelocateProtoUVFromRects(rects.data());
    m_PrototypesDirty = false;
}

void DetailDatabase::UpdateDetailPrototypesIfDirty()
{
    if (m_PrototypesDirty)
        RefreshPrototypes();
}

// Packs the atlas ahead of time from the preloaded texture list. It is all or nothing: if one
// texture cannot be found it gives up before allocating anything, and RefreshPrototypes later does
// the packing on the main thread.
void DetailDatabase::GenerateTextureAtlasThreaded()
{
    const size_t count = m_PreloadTextureAtlasData.size();
    if (count == 0 || m_AtlasTexture != nullptr)
        return;
    DetailTempBuffer<Texture2D*> textures(count);
    for (size_t i = 0; i < count; ++i)
    {
        textures[i] = DetailTextureOf(m_PreloadTextureAtlasData[i].GetInstanceID(), false);
        if (textures[i] == nullptr)
            return;
    }
    Texture2D* atlas = ORVIK_NEW(Texture2D, kMemBaseObject)(kMemBaseObject, kCreateOnLoadingThread);
    atlas->Reset();
    atlas->AwakeFromLoadThreaded();
    atlas->SetHideFlags(DetailDatabase::kHideFlags);
    // No instance ID is assigned here; that is left to the main thread.
    m_AtlasTexture = atlas;
    // Allocated on the heap because the rectangles must last until RefreshPrototypes applies them
    // or the destructor runs.
    m_PreloadAtlasRects = static_cast<Rectf*>(ORVIK_MALLOC(kMemGfxThread, sizeof(Rectf) * count));
    for (size_t i = 0; i < count; ++i)
        m_PreloadAtlasRects[i] = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    // The last argument turns the upload off, which is left to RefreshPrototypes.
    CreateTextureAtlas(textures.data(), m_PreloadAtlasRects, static_cast<int>(count), false);
}

// --- Lifecycle ----------------------------------------------------------------

void DetailDatabase::AwakeFromLoadThreaded()
{
    m_PrototypesDirty = true;
    GenerateTextureAtlasThreaded();
}

// Refreshes without looking at the dirty flag, which also finishes an atlas packed by
// AwakeFromLoadThreaded. The grid is checked first.
void DetailDatabase::AwakeFromLoad(int)
{
    MakeConsistentAfterLoad();
    RefreshPrototypes();
}

Texture2D* DetailDatabase::GetAtlasTexture() const
{
    return IsAtlasAlive() ? m_AtlasTexture : nullptr;
}

// Looks up the remembered ID and compares the result with the stored pointer, without reading
// through the pointer. An atlas without an ID yet cannot be looked up and counts as alive.
bool DetailDatabase::IsAtlasAlive() const
{
    return m_AtlasTexture != nullptr && (m_AtlasInstanceID == 0 || Object::IDToPointer(m_AtlasInstanceID) == m_AtlasTexture);
}

// Drops the pointer and the ID together, since an old ID beside a new pointer would make the new
// atlas look destroyed.
void DetailDatabase::ForgetDestroyedAtlas()
{
    if (m_AtlasTexture != nullptr && !IsAtlasAlive())
    {
        m_AtlasTexture = nullptr;
        m_AtlasInstanceID = 0;
    }
}

void DetailDatabase::MainThreadCleanup()
{
    // Prevents a second destruction of an atlas that something else has already destroyed.
    ForgetDestroyedAtlas();
    if (m_AtlasTexture != nullptr)
        DestroySingleObject(m_AtlasTexture);
    // Forgotten, so that a later refresh makes a new one instead of using a
    // destroyed object.
    m_AtlasTexture = nullptr;
    // Reset with the pointer, so that an atlas packed later on the loading thread again counts as
    // alive.
    m_AtlasInstanceID = 0;
}
