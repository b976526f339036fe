/*
 * Runs the terrain pass for the current camera and answers other modules' questions about
 * terrains. CullAllTerrains takes the terrain renderers through three steps in separate loops,
 * because a patch's level and edges depend on what the neighbouring terrains settled in the step
 * before. Trees also take a second path: CollectTreeRenderers gathers their scene nodes and sizes
 * the visibility flags, and the culling callback later passes those flags on through the static
 * pointer to the manager. Both paths work from the same list of active terrains, which AddTerrain
 * and RemoveTerrain maintain.
 */
#include "Runtime/Terrain/TerrainManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

#include "Runtime/Camera/SceneNode.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Interfaces/ITerrainPhysics.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/TreeRenderer.h"

static_assert(std::is_same_v<ITerrainManager::SceneNodeArray, dynamic_array<SceneNode>>, "the camera's scene-node array");

TerrainManager::TerrainManager() : m_TempCulledTerrains(kMemTerrain), m_ActiveTerrains(kMemTerrain), m_TreeVisibility(kMemTerrain)
{
    // The callback is a static function with no instance argument, so s_Registered tells it whose
    // flags to use.
    GlobalCallbacks::Get().afterCullingOutputReady.Register(&TerrainManager::AfterCullingOutputReady);
    s_Registered = this;
}

TerrainManager::~TerrainManager()
{
    GlobalCallbacks::Get().afterCullingOutputReady.Unregister(&TerrainManager::AfterCullingOutputReady);
    // A newer manager may have taken the pointer over, so it is cleared only while it still names
    // this one.
    if (s_Registered == this)
        s_Registered = nullptr;
}

physx::PxHeightField* TerrainManager::Heightmap_GetPxHeightField(Heightmap& heightmap)
{
    return heightmap.GetPxHeightField();
}

Vector3f TerrainManager::Heightmap_GetSize(const Heightmap& heightmap)
{
    return heightmap.GetSize();
}

// Inside [0, 1] with both ends; a NaN or an infinity is outside.
static bool IsNormalisedCoordinate(float value)
{
    return std::isfinite(value) && value >= 0.0f && value <= 1.0f;
}

// Turns the world position into fractions of the terrain's extent along x and z and samples the
// heightmap there. With the terrain at x = 100 and a width of 500, world x = 225 gives u = 125 /
// 500 = 0.25, while x = 601 gives 1.002 and is refused.
bool TerrainManager::GetInterpolatedHeight(const Object* object, const Vector3f& terrainPosition, const Vector3f& worldPosition,
                                           float& height)
{
    if (object == nullptr || !object->IsDerivedFrom<TerrainData>())
        return false;
    const Heightmap& heightmap = static_cast<const TerrainData*>(object)->GetHeightmap();
    const Vector3f size = heightmap.GetSize();
    const float u = (worldPosition.x - terrainPosition.x) / size.x;
    if (!IsNormalisedCoordinate(u))
        return false;
    const float v = (worldPosition.z - terrainPosition.z) / size.z;
    if (!IsNormalisedCoordinate(v))
        return false;
    height = heightmap.GetInterpolatedHeight(u, v) + terrainPosition.y;
    return true;
}

namespace
{
bool DrawsHeightmap(const Terrain& terrain)
{
    return (terrain.GetEditorRenderFlags() & Terrain::kRenderHeightmap) != 0 && terrain.m_DrawHeightmap;
}

// Differs in any component; a NaN always differs.
bool Moved(const Vector3f& a, const Vector3f& b)
{
    return !(a.x == b.x) || !(a.y == b.y) || !(a.z == b.z);
}

// A tree distance of 0.001 or less counts as switched off. Drawing, scene node collection and the
// level-of-detail managers all ask this one test, so they agree on which terrains have trees.
bool DrawsTrees(const Terrain& terrain)
{
    return (terrain.GetEditorRenderFlags() & Terrain::kRenderTrees) != 0 && terrain.m_DrawTreesAndFoliage &&
           terrain.m_TreeDistance > 0.001f;
}

bool DrawsDetails(const Terrain& terrain)
{
    return (terrain.GetEditorRenderFlags() & Terrain::kRenderDetails) != 0 && terrain.m_DrawTreesAndFoliage &&
           terrain.m_DetailObjectDistance > 0.001f;
}

// Gives null both for a side with no neighbour and for a neighbour without a renderer; patches
// along that side then keep their edge at full resolution.
TerrainRenderer* NeighborRenderer(PPtr<Terrain> neighbor)
{
    Terrain* terrain = neighbor;
    return terrain != nullptr ? terrain->GetTerrainRendererDontCreate() : nullptr;
}
} // namespace

void TerrainManager::CullAllTerrains(int cullingMask)
{
    // Cleared before the camera test, so a call without a current camera leaves no terrains from
    // an earlier one in the list.
    m_TempCulledTerrains.clear();
    RenderManager* renderManager = GetRenderManagerPtr();
    Camera* camera = renderManager != nullptr ? renderManager->GetCurrentCameraPtr() : nullptr;
    if (camera == nullptr)
        return;
    for (Terrain* terrain : m_ActiveTerrains)
    {
        // Each layer is one bit of the mask: layer 8 passes when 0x100 is set. The shift is
        // unsigned so that layer 31 works too.
        if ((uint32_t(cullingMask) & (1u << terrain->GetGameObject().GetLayer())) == 0)
            continue;
        m_TempCulledTerrains.push_back(terrain);
        const Vector3f position = terrain->GetPosition();
        // A terrain renderer is given its position when constructed and builds it into its node
        // bounds, so a moved terrain needs new ones. Storing the position makes one move cause one
        // flush.
        if (Moved(position, terrain->GetLastPosition()))
        {
            terrain->SetLastPosition(position);
            terrain->Flush();
        }
        terrain->GarbageCollectRenderers();
        terrain->FlushDirty();
        // Fetched only after the flush and the clean-up above, since either can discard records
        // and a pointer taken earlier could be stale.
        Terrain::Renderers* record = terrain->GetRenderer();
        if (record == nullptr)
            continue;
        if (TerrainData* data = terrain->GetTerrainData())
            data->GetSplatDatabase().RecalculateBasemapIfDirty();
        if (DrawsHeightmap(*terrain))
        {
            // When the heightmap is all the editor flags ask for, the limit becomes the largest
            // float. ChooseLevels squares it to infinity, so a patch at any finite distance counts
            // as near and gets the splat materials instead of the basemap.
            const float basemapDistance = terrain->GetEditorRenderFlags() == Terrain::kRenderHeightmap ? std::numeric_limits<float>::max()
                                                                                                       : terrain->m_SplatMapDistance;
            record->terrain->RenderStep1(*camera, terrain->m_HeightmapMaximumLOD, terrain->m_HeightmapPixelError, basemapDistance);
        }
    }
    // Every terrain has chosen its levels before any enforces transitions.
    for (Terrain* terrain : m_TempCulledTerrains)
    {
        TerrainRenderer* renderer = terrain->GetTerrainRendererDontCreate();
        // The links are set on all drawn terrains before the next loop starts, because RenderStep2
        // can split patches in a neighbouring terrain and carry on from there into that terrain's
        // own neighbours.
        if (renderer != nullptr && DrawsHeightmap(*terrain))
            renderer->SetNeighbors(NeighborRenderer(terrain->GetLeftNeighbor()), NeighborRenderer(terrain->GetTopNeighbor()),
                                   NeighborRenderer(terrain->GetRightNeighbor()), NeighborRenderer(terrain->GetBottomNeighbor()));
    }
    for (Terrain* terrain : m_TempCulledTerrains)
    {
        TerrainRenderer* renderer = terrain->GetTerrainRendererDontCreate();
        if (renderer != nullptr && DrawsHeightmap(*terrain))
            renderer->RenderStep2();
    }
    // RenderStep3 computes the edge masks from the neighbours' visibility, so this loop may start
    // only when every RenderStep2 has finished changing it.
    for (Terrain* terrain : m_TempCulledTerrains)
    {
        Terrain::Renderers* record = terrain->GetRenderer();
        if (record == nullptr)
            continue;
        const int layer = terrain->GetGameObject().GetLayer();
        const std::vector<Light*> lights = GetLightManager().GetLights(1, layer);
        if (DrawsHeightmap(*terrain) && record->terrain != nullptr)
        {
            dynamic_array<Material*> materials(kMemTempAlloc);
            terrain->GetMaterials(materials);
            Transform* anchor = terrain->m_ReflectionProbeUsage > 0 ? &terrain->GetGameObject().GetTransform() : nullptr;
            record->terrain->RenderStep3(*camera, layer, terrain->m_CastShadows, terrain->m_ReflectionProbeUsage, anchor, materials.data(),
                                         int(materials.size()), terrain->TryGetSplatBaseMaterial());
        }
        if (DrawsDetails(*terrain) && record->details != nullptr)
            record->details->Render(*camera, terrain->m_DetailObjectDistance, layer, terrain->GetDetailObjectDensity(),
                                    terrain->m_CollectDetailPatches);
        if (DrawsTrees(*terrain) && record->trees != nullptr)
        {
            // Offset -1 and count 0 stay in place when probes are not baked for the trees, or when
            // the terrain data or the light probes are absent; they are passed on all the same.
            int offset = -1;
            int count = 0;
            LightmapSettings* settings = GetLightmapSettingsPtr();
            LightProbes* probes = settings != nullptr ? settings->GetLightProbes() : nullptr;
            if (terrain->m_BakeLightProbesForTrees && static_cast<TerrainData*>(terrain->GetTerrainData()) != nullptr && probes != nullptr)
            {
                const UInt64 range = probes->GetNonTetrahedralizedProbeSetIndexOffsetAndSize(
                    settings->GetEnlightenSceneMapping().GetTerrainInstanceHash(terrain->GetInstanceID()));
                // The low 32 bits carry the offset and the high 32 the count: 0x0000000500000010
                // gives offset 16 and count 5. Going through int32_t lets a low half of 0xFFFFFFFF
                // come out as -1.
                offset = int(int32_t(uint32_t(range & 0xFFFFFFFFu)));
                count = int(uint32_t(range >> 32));
            }
            record->trees->UpdateProbeIndex(offset, count);
            record->trees->Render(*camera, lights, terrain->m_TreeDistance, terrain->m_TreeBillboardDistance,
                                  terrain->m_TreeCrossFadeLength, terrain->m_TreeMaximumFullLODCount, layer);
        }
    }
}

void TerrainManager::CollectTreeRenderers(SceneNodeArray& sceneNodes, dynamic_array<AABB>& boundingBoxes)
{
    for (Terrain* terrain : m_ActiveTerrains)
    {
        if (!DrawsTrees(*terrain))
            continue;
        Terrain::Renderers* record = terrain->GetRenderer();
        if (record != nullptr && record->trees != nullptr)
            record->trees->CollectTreeRenderers(sceneNodes, boundingBoxes);
    }
    // Cleared first because resizing sets only the elements it adds; otherwise flags from the last
    // camera would survive. The size is that of the whole array, including any nodes it held
    // before this call.
    m_TreeVisibility.clear();
    m_TreeVisibility.resize_initialized(sceneNodes.size(), 0);
}

void TerrainManager::AddTerrain(Terrain* terrain)
{
    // A terrain listed twice would be culled and drawn twice in a pass.
    if (std::find(m_ActiveTerrains.begin(), m_ActiveTerrains.end(), terrain) == m_ActiveTerrains.end())
        m_ActiveTerrains.push_back(terrain);
}

void TerrainManager::RemoveTerrain(Terrain* terrain)
{
    auto found = std::find(m_ActiveTerrains.begin(), m_ActiveTerrains.end(), terrain);
    if (found != m_ActiveTerrains.end())
        m_ActiveTerrains.erase(found);
}

Terrain* TerrainManager::GetActiveTerrain()
{
    return m_ActiveTerrains.empty() ? nullptr : m_ActiveTerrains[0];
}

const ITerrainManager::TerrainList& TerrainManager::GetActiveTerrains()
{
    return m_ActiveTerrains;
}

void TerrainManager::AfterCullingOutputReady(const IndexList* visibleLists, const RendererCullData* cullData)
{
    // The terrain category: the tree renderers' nodes.
    TerrainManager* manager = s_Registered;
    if (manager == nullptr || visibleLists == nullptr || cullData == nullptr)
        return;
    // The flags were sized by CollectTreeRenderers, which therefore has to run earlier in the same
    // camera's culling.
    TreeRenderer::WillRenderTrees(visibleLists[kTreeRenderers], cullData[kTreeRenderers].nodes, manager->m_TreeVisibility);
}

void TerrainManager::CollectLODGroupManagers(LODGroupManager** managers, size_t count)
{
    for (Terrain* terrain : m_ActiveTerrains)
    {
        if (!DrawsTrees(*terrain))
            continue;
        Terrain::Renderers* record = terrain->GetRenderer();
        if (record == nullptr || record->trees == nullptr)
            continue;
        LODGroupManager& manager = record->trees->GetLODGroupManager();
        // The ID is the slot in the caller's array; slots that no tree renderer claims keep
        // whatever the caller put there.
        const uint32_t id = manager.GetManagerID();
        if (id < count)
            managers[id] = &manager;
    }
}

void TerrainManager::ClearLightmapsOnAllTerrains()
{
    std::vector<Object*> terrains;
    Object::FindObjectsOfType(CLASS_Terrain, &terrains, false);
    for (Object* object : terrains)
    {
        if (object->IsPersistent())
            continue;
        Terrain& terrain = *static_cast<Terrain*>(object);
        // Type 0 is the static lightmap and type 1 the dynamic one. Index -1 stands for no
        // lightmap, and scale 1 with offset 0 leaves the coordinates as they are.
        for (int type = 0; type < 2; ++type)
        {
            terrain.SetLightmapIndex(-1, type);
            terrain.SetLightmapST(Vector4f(1.0f, 1.0f, 0.0f, 0.0f), type);
        }
    }
}

void TerrainManager::UnloadTerrainsFromGfxDevice()
{
    for (Terrain* terrain : m_ActiveTerrains)
        for (const Terrain::Renderers& record : terrain->GetRenderers())
            record.terrain->UnloadFromGfxDevice();
}

void TerrainManager::ReloadTerrainsToGfxDevice()
{
    for (Terrain* terrain : m_ActiveTerrains)
        for (const Terrain::Renderers& record : terrain->GetRenderers())
            record.terrain->ReloadToGfxDevice();
}

Material* TerrainManager::TryGetSplatBaseMaterial(Terrain* terrain)
{
    return terrain->TryGetSplatBaseMaterial();
}

const char* TerrainManager::GetSplatBaseMaterialTextureName()
{
    return SplatMaterials::kSLPropMainTex.GetName();
}

Vector4f TerrainManager::GetChunkDynamicUVST(Terrain* terrain)
{
    return terrain->GetChunkDynamicUVST();
}

Mesh* TerrainManager::GetEnlightenProxyMesh(Terrain* terrain)
{
    return terrain->GetEnlightenProxyMesh();
}

AABB TerrainManager::GetWorldAABB(Terrain* terrain)
{
    return terrain->GetWorldAABB();
}

Vector4f TerrainManager::GetLightmapST(Terrain* terrain, int type)
{
    return terrain->GetLightmapST(type);
}

AABB TerrainManager::GetWorldAABB(Orvik::Component* terrain)
{
    // The cast is unchecked, so the component passed in must be a Terrain.
    return static_cast<Terrain*>(terrain)->GetWorldAABB();
}

Orvik::GameObject* TerrainManager::CreateTerrainGameObject(TerrainData* data)
{
    Orvik::GameObject& go = CreateGameObject("Terrain", "Transform", "Terrain", nullptr);
    go.SetIsStaticDeprecated(true);
    if (Terrain* terrain = go.QueryComponent<Terrain>())
        terrain->SetTerrainData(PPtr<TerrainData>(data));
    if (ITerrainPhysics* physics = GetITerrainPhysics(); physics != nullptr && data != nullptr)
        physics->AttachTerrainCollider(go, *data);
    return &go;
}

void TerrainManager::ReconnectTerrainData()
{
    // Removing and re-adding a terrain can edit m_ActiveTerrains through RemoveTerrain and
    // AddTerrain, which would upset a walk over the live list, so the loop walks a copy.
    const TerrainList terrains(m_ActiveTerrains);
    for (Terrain* terrain : terrains)
    {
        TerrainData* data = terrain->GetTerrainData();
        if (data != nullptr && !data->HasUser(terrain->GetGameObjectPtr()))
        {
            terrain->RemoveFromManager();
            terrain->AddToManager();
        }
    }
}

void TerrainManager::PostLoadLevelAdditiveStatic(const std::string&, AwakeFromLoadQueue& queue, int loadingMode)
{
    // The additive modes 1 and 5.
    if ((loadingMode | 4) != 5)
        return;
    const LightmapSettings* loaded = queue.GetManagerFromQueue<LightmapSettings>();
    if (loaded == nullptr || loaded->GetLightmaps().empty())
        return;
    const LightmapSettings* current = GetLightmapSettingsPtr();
    const int existing = current != nullptr ? int(current->GetLightmaps().size()) : 0;
    if (existing == 0)
        return;
    for (int q = 0; q < AwakeFromLoadQueue::kMaxQueues; ++q)
    {
        for (const AwakeFromLoadQueue::Item& item : queue.GetItems(q))
        {
            // With three lightmaps already in the scene each loaded terrain is shifted by 3, so
            // its index 0 becomes 3. Entries that do not resolve to an object are passed over.
            Object* object = InstanceIDToObject(item.objectPPtr);
            if (object != nullptr && object->IsDerivedFrom<Terrain>())
                static_cast<Terrain*>(object)->ShiftLightmapIndex(existing);
        }
    }
}
