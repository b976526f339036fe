/*
 * Keeps per-mode caches of terrain detail patch meshes and queues the ones a camera can see as
 * mesh draws. Render drives the flow: it picks a window of patches around the camera, fetches or
 * builds each through GrabCachedPatch, tests it against distance and frustum, queues the survivors
 * with wave and lightmap values, then may free entries this call did not touch. The frame counter
 * ties these steps together, since a grab stamps an entry with it and the freeing pass compares
 * against it. The reload methods drop entries so that a later Render builds them again. Cleanup
 * also destroys the materials, after which Render returns early.
 */
#include "Runtime/Terrain/DetailRenderer.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Sentinel in the two 16-bit index fields; Render hands it to the renderers as -1.
constexpr UInt16 kNoLightmap = 0xFFFF;

// Indexed by render mode, so the order here has to follow DetailRenderMode.
const char* const kDetailShaderNames[kDetailRenderModeCount] = {"Hidden/TerrainEngine/Details/BillboardWavingDoublePass",
                                                                "Hidden/TerrainEngine/Details/Vertexlit",
                                                                "Hidden/TerrainEngine/Details/WavingDoublePass"};

struct DetailPropertyNames
{
    Kromel::FastPropertyName cutoff{"_Cutoff"};
    Kromel::FastPropertyName mainTex{"_MainTex"};
    Kromel::FastPropertyName maxDistanceSqr{"_maxDistanceSqr"};
    Kromel::FastPropertyName cameraPosition{"_CameraPosition"};
    Kromel::FastPropertyName waveAndDistance{"_WaveAndDistance"};
    Kromel::FastPropertyName wavingTint{"_WavingTint"};
    Kromel::FastPropertyName cameraRight{"_CameraRight"};
    Kromel::FastPropertyName cameraUp{"_CameraUp"};
};
// The names are created on the first call, not during static initialisation, and shared from then
// on.
const DetailPropertyNames& DetailNames()
{
    static const DetailPropertyNames names;
    return names;
}

// Null means either no script mapper or no shader of that name; the constructor treats both alike.
Shader* FindDetailShader(const char* name)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    return mapper != nullptr ? mapper->FindShader(name) : nullptr;
}

// A vector too short to have a usable direction gives zero instead of a division by almost
// nothing.
Vector3f DetailNormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > Vector3f::epsilon ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}

// A patch coordinate as an integer inside the grid's range (not finite
// counts as 0).
int DetailToPatch(float value, int patchCount)
{
    // Only NaN differs from itself. It has to be caught first, because clamp would let it through
    // and converting it to int is undefined.
    if (!(value == value))
        return 0;
    // One step past the grid on both sides is kept, so a camera outside stays distinguishable from
    // one on the edge: with 16 patches the result lies in -17 to 17.
    const float limit = static_cast<float>(patchCount);
    return static_cast<int>(std::clamp(value, -limit - 1.0f, limit + 1.0f));
}
} // namespace

// The terrain size stays zero until Render reads it from the heightmap.
DetailRenderer::DetailRenderer(PPtr<TerrainData> terrainData, const Vector3f& position)
    : m_Visible{dynamic_array<DetailPatchRender*>(kMemTerrain), dynamic_array<DetailPatchRender*>(kMemTerrain),
                dynamic_array<DetailPatchRender*>(kMemTerrain)},
      m_Database(terrainData), m_TerrainSize(0.0f, 0.0f, 0.0f), m_LightmapIndex(kNoLightmap), m_LightmapIndexDynamic(kNoLightmap),
      m_LightmapST(1.0f, 1.0f, 0.0f, 0.0f), m_LightmapSTDynamic(1.0f, 1.0f, 0.0f, 0.0f), m_Position(position), m_FrameCounter(0),
      m_WaveTime(0.0f)
{
    bool fellBack = false;
    for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
    {
        Shader* shader = FindDetailShader(kDetailShaderNames[mode]);
        if (shader == nullptr)
        {
            // The fallback is tried separately for each mode, while the error below is reported
            // once however many modes needed it.
            shader = FindDetailShader("Diffuse");
            fellBack = true;
        }
        // Without any shader the material draws with the default shader.
        m_Materials[mode] = shader != nullptr ? Material::CreateMaterial(*shader, DetailDatabase::kHideFlags, false)
                                              : Material::CreateMaterial(*Material::GetDefault(), DetailDatabase::kHideFlags, false);
        m_Materials[mode]->SetFloat(DetailNames().cutoff, 0.375f);
    }
    if (fellBack)
        ErrorString(
            "Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in Graphics settings.");
}

DetailRenderer::~DetailRenderer()
{
    // Cleanup must come first: the entries hold raw mesh pointers, and clearing a map frees its
    // nodes but not the meshes.
    Cleanup();
    for (PatchCache& cache : m_PatchCache)
        cache.clear();
}

void DetailRenderer::SetLightmapIndex(int index, int type)
{
    // Anything that does not fit 16 bits becomes the sentinel: -1 and 70000 both store 0xFFFF,
    // while 5 stays 5.
    const UInt16 stored = index < 0 || index > 0xFFFF ? kNoLightmap : static_cast<UInt16>(index);
    ((type & 1) ? m_LightmapIndexDynamic : m_LightmapIndex) = stored;
}

void DetailRenderer::SetLightmapST(const Vector4f& scaleOffset, int type)
{
    ((type & 1) ? m_LightmapSTDynamic : m_LightmapST) = scaleOffset;
}

// For a single lookup without a running position; the end iterator is merely a hint, so the entry
// is found wherever it lies.
DetailPatchRender& DetailRenderer::GrabCachedPatch(int x, int y, DetailRenderMode mode, float density)
{
    PatchCache::iterator hint = m_PatchCache[mode].end();
    return GrabCachedPatch(x, y, mode, density, hint);
}

// Returns the entry for a patch, building its mesh on first use. The density matters only at that
// moment: a cached mesh is returned unchanged for a different density until its entry is dropped.
// The terrain data must exist, and the terrain size must have been set by an earlier Render.
DetailPatchRender& DetailRenderer::GrabCachedPatch(int x, int y, DetailRenderMode mode, float density, PatchCache::iterator& hint)
{
    TerrainData* data = m_Database;
    DetailDatabase& database = data->GetDetailDatabase();
    // Row-major key: with 16 patches per side, x 3 and y 2 give 16 * 2 + 3 = 35.
    const UInt32 key = static_cast<UInt32>(database.GetPatchCount()) * static_cast<UInt32>(y) + static_cast<UInt32>(x);
    // Patches are grabbed in ascending keys: the one after the last grabbed
    // is where the next one is or goes.
    const PatchCache::iterator found = m_PatchCache[mode].try_emplace(hint, key);
    hint = std::next(found);
    DetailPatchRender& entry = found->second;
    ++m_Grabbed[mode];
    if (!entry.isBuilt)
    {
        entry.mesh = database.BuildMesh(x, y, m_TerrainSize, mode, density);
        // A patch without a mesh is still marked as built, so it is not attempted again on every
        // call.
        entry.isEmpty = entry.mesh == nullptr;
        entry.patchX = x;
        entry.patchY = y;
        entry.isBuilt = true;
    }
    // This stamp protects the entry from the freeing pass at the end of Render.
    entry.lastUsedFrame = m_FrameCounter;
    return entry;
}

void DetailRenderer::Render(Camera& camera, float viewDistance, int layer, float density, bool collectPatches)
{
    // Not a number counts as 0.
    density = density > 0.0f ? std::min(density, 1.0f) : 0.0f;
    // Advanced before any early return, so it counts calls, not completed draws.
    ++m_FrameCounter;
    TerrainData* data = m_Database;
    // The constructor fills all materials and Cleanup nulls them all, so checking the first one is
    // enough.
    if (data == nullptr || m_Materials[0] == nullptr)
        return;
    DetailDatabase& database = data->GetDetailDatabase();
    TimeManager* time = GetTimeManagerPtr();
    // The time is accumulated, so changing the strength alters the pace without a jump in phase. A
    // step of 0.02 s at strength 0.5 adds 0.02 * 0.5 * 0.05 = 0.0005.
    m_WaveTime += (time != nullptr ? time->GetDeltaTime() : 0.0f) * database.GetWavingGrassStrength() * 0.05f;
    m_TerrainSize = data->GetHeightmap().GetSize();
    const int P = database.GetPatchCount();
    // An empty grid must leave here, because the clamps below would get an upper bound of -1 under
    // a lower bound of 0.
    if (P == 0)
        return;

    // Done before the atlas texture is read and before any patch is built from the database.
    database.UpdateDetailPrototypesIfDirty();
    for (Material* material : m_Materials)
        if (material->HasProperty(DetailNames().mainTex))
            material->SetTexture(DetailNames().mainTex, database.GetAtlasTexture());

    Transform* cameraTransform = camera.QueryComponent<Transform>();
    const Vector3f cameraPosition = cameraTransform != nullptr ? cameraTransform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    // Camera position relative to the terrain origin, the space in which the patch bounds are
    // given.
    const Vector3f rel = cameraPosition - m_Position;
    const float D = viewDistance;
    float cxf = rel.x * P / m_TerrainSize.x + 0.5f, czf = rel.z * P / m_TerrainSize.z + 0.5f;
    // Conversion to int cuts towards zero, so negatives are shifted to round down instead: -0.3
    // becomes about -1.3 and then -1, not 0.
    if (cxf < 0.0f)
        cxf += -0.99999994f;
    if (czf < 0.0f)
        czf += -0.99999994f;
    // A terrain of size 0 or a huge distance makes these anything: clamped
    // to the grid before they become integers.
    const int cx = DetailToPatch(cxf, P), cz = DetailToPatch(czf, P);
    // Radius in patches, with one spare for the rounding of the centre. With 16 patches over 160
    // units and a distance of 25, this is ceil(2.5) + 1 = 4.
    const int rx = DetailToPatch(std::ceil(P * D / m_TerrainSize.x) + 1.0f, P);
    const int rz = DetailToPatch(std::ceil(P * D / m_TerrainSize.z) + 1.0f, P);
    // A camera beside the terrain still yields a valid range at the nearest edge; the distance
    // test then decides whether those patches are drawn.
    const int minX = std::clamp(cx - rx, 0, P - 1), maxX = std::clamp(cx + rx, 0, P - 1);
    const int minZ = std::clamp(cz - rz, 0, P - 1), maxZ = std::clamp(cz + rz, 0, P - 1);

    Plane planes[6];
    ExtractProjectionPlanes(camera.GetWorldToClipMatrix(), planes);
    Shader* billboardShader = m_Materials[kDetailBillboardGrass]->GetShader();
    const bool billboardSupported = billboardShader != nullptr && billboardShader->IsSupported();
    const float sqrDistance = D * D;

    // The visible entries of each mode in key order (patches are visited in
    // ascending keys), so that only this call's choice is drawn.
    PatchCache::iterator hints[kDetailRenderModeCount];
    // Hints and visible pointers from an earlier call may refer to erased entries, so they start
    // afresh. Pointers gathered below stay valid while more patches are added, because map nodes
    // do not move.
    for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
    {
        hints[mode] = m_PatchCache[mode].begin();
        m_Visible[mode].clear();
        m_Grabbed[mode] = 0;
    }
    // Grabs a patch in each usable mode, even outside the window, which builds it and keeps it
    // cached; only patches inside the window can become visible.
    auto select = [&](int x, int z, bool inWindow)
    {
        if (database.IsPatchEmpty(x, z))
            return;
        // Without billboard support mode 0 is skipped, so its cached entries are not stamped and a
        // collecting call frees them.
        for (int mode = billboardSupported ? 0 : 1; mode < kDetailRenderModeCount; ++mode)
        {
            DetailPatchRender& entry = GrabCachedPatch(x, z, static_cast<DetailRenderMode>(mode), density, hints[mode]);
            entry.isVisible = false;
            if (!inWindow || entry.mesh == nullptr)
                continue;
            const AABB& bounds = entry.mesh->GetLocalAABB();
            // Measured to the nearest point of the box and compared as squares, so a distance of
            // 80 tests against 6400.
            if (CalculateSqrDistance(rel, bounds) > sqrDistance)
                continue;
            // The planes are in world space, so the local box is moved by the terrain position
            // first.
            entry.isVisible = IntersectAABBFrustumFull(AABB(bounds.GetCenter() + m_Position, bounds.GetExtent()), planes);
            if (entry.isVisible)
                m_Visible[mode].push_back(&entry);
        }
    };
    // A collecting call touches only the window, so the rest can be freed. Otherwise the whole
    // grid is grabbed and built. Both loops run x inside z to keep the keys ascending for the
    // hints.
    if (collectPatches)
    {
        for (int z = minZ; z <= maxZ; ++z)
            for (int x = minX; x <= maxX; ++x)
                select(x, z, true);
    }
    else
    {
        for (int z = 0; z < P; ++z)
            for (int x = 0; x < P; ++x)
                select(x, z, x <= maxX && z <= maxZ);
    }

    Vector3f up(0.0f, 1.0f, 0.0f), right(0.0f, 0.0f, 0.0f);
    if (cameraTransform != nullptr)
    {
        // World up is flattened onto the camera's view plane by dropping its depth part. A level
        // camera looking along +Z gets up (0,1,0) and right (1,0,0); one looking straight down
        // gets zero for both.
        Vector3f localUp = cameraTransform->InverseTransformDirection(Vector3f(0.0f, 1.0f, 0.0f));
        localUp.z = 0.0f;
        up = DetailNormalizeOrZero(cameraTransform->TransformDirection(localUp));
        right = DetailNormalizeOrZero(Cross(cameraTransform->TransformDirection(Vector3f(0.0f, 0.0f, -1.0f)), up));
    }

    Matrix4x4f translation;
    translation.SetTranslate(m_Position);
    for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
    {
        // One block per mode, because the wave amount differs: vertex-lit details get 0 and do not
        // wave.
        MaterialPropertyBlock block;
        block.AddPropertyFloat(DetailNames().maxDistanceSqr, sqrDistance);
        block.AddPropertyVector(DetailNames().cameraPosition, Vector4f(rel.x, rel.y, rel.z, 1.0f / sqrDistance));
        block.AddPropertyVector(DetailNames().waveAndDistance,
                                Vector4f(m_WaveTime, database.GetWavingGrassSpeed() * 0.4f,
                                         mode == kDetailVertexLit ? 0.0f : database.GetWavingGrassAmount() * 6.0f, sqrDistance));
        block.AddPropertyColor(DetailNames().wavingTint, database.GetWavingGrassTint());
        block.AddPropertyVector(DetailNames().cameraRight, Vector4f(right.x, right.y, right.z, 0.0f));
        block.AddPropertyVector(DetailNames().cameraUp, Vector4f(up.x, up.y, up.z, 0.0f));
        for (DetailPatchRender* entry : m_Visible[mode])
        {
            IntermediateRenderer* renderer = AddMeshIntermediateRenderer(translation, entry->mesh, PPtr<Material>(m_Materials[mode]), layer,
                                                                         kShadowCastingOff, true, 0, &camera);
            if (renderer == nullptr)
                continue;
            renderer->SetPropertyBlock(block);
            // The sentinel has to be translated here, or it would be passed on as the real index
            // 65535.
            renderer->SetLightmapIndexIntNoDirty(m_LightmapIndex == kNoLightmap ? -1 : m_LightmapIndex, kStaticLightmap);
            renderer->SetLightmapSTNoDirty(m_LightmapST, kStaticLightmap);
            renderer->SetLightmapIndexIntNoDirty(m_LightmapIndexDynamic == kNoLightmap ? -1 : m_LightmapIndexDynamic, kDynamicLightmap);
            renderer->SetLightmapSTNoDirty(m_LightmapSTDynamic, kDynamicLightmap);
        }
    }

    if (!collectPatches)
        return;
    // Runs after the draws are queued, as the visible lists point into these maps.
    for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
    {
        PatchCache& cache = m_PatchCache[mode];
        // Nothing to free when every entry was grabbed by this call.
        if (cache.size() <= m_Grabbed[mode])
            continue;
        for (auto it = cache.begin(); it != cache.end();)
        {
            if (it->second.lastUsedFrame < m_FrameCounter)
            {
                DestroySingleObject(it->second.mesh);
                // Erasing invalidates the iterator, so the loop continues from the one returned.
                it = cache.erase(it);
            }
            else
                ++it;
        }
    }
}

// Drops entries without rebuilding them; the next Render that grabs such a patch builds it from
// the current data.
void DetailRenderer::ReloadDirtyDetails()
{
    TerrainData* data = m_Database;
    if (data == nullptr)
        return;
    const DetailDatabase& database = data->GetDetailDatabase();
    const int P = database.GetPatchCount();
    for (PatchCache& cache : m_PatchCache)
        for (auto it = cache.begin(); it != cache.end();)
        {
            const DetailPatchRender& entry = it->second;
            // Tested before the dirty query so that the database is not asked about patches beyond
            // a grid that has shrunk, such as patch 12 after going from 16 to 8.
            const bool inGrid = entry.patchX < P && entry.patchY < P;
            if (!inGrid || database.IsPatchDirty(entry.patchX, entry.patchY))
            {
                DestroySingleObject(entry.mesh);
                it = cache.erase(it);
            }
            else
                ++it;
        }
}

// Destroys the meshes before the nodes, which hold the only pointers the cache has to them.
void DetailRenderer::ClearCache(PatchCache& cache)
{
    for (auto& [key, entry] : cache)
        DestroySingleObject(entry.mesh);
    cache.clear();
}

void DetailRenderer::ReloadAllDetails()
{
    ++m_ReloadAllCount;
    for (PatchCache& cache : m_PatchCache)
        ClearCache(cache);
}

// Only the constructor creates materials, so this renderer draws nothing afterwards.
void DetailRenderer::Cleanup()
{
    for (Material*& material : m_Materials)
    {
        DestroySingleObject(material);
        material = nullptr;
    }
    for (PatchCache& cache : m_PatchCache)
        for (auto& [key, entry] : cache)
        {
            DestroySingleObject(entry.mesh);
            // Resetting the pointer and the built flag keeps a second Cleanup, such as the
            // destructor's, from destroying the mesh twice, and lets GrabCachedPatch build the
            // entry again.
            entry.mesh = nullptr;
            entry.isBuilt = false;
        }
}
