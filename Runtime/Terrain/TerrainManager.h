// The one terrain manager, made by the module's initialisation and published
// as the terrain manager interface. It keeps the active terrains in the order
// they were added, answers the heightmap operations the terrain colliders
// call and the interpolated height the navigation height query asks for
// (from any thread: it only reads), culls every terrain for the current
// camera and hands its patches, details and trees to it, and hooks the
// culling output and the level-of-detail preparation for the trees while it
// exists.
#pragma once

#include <cstdint>
#include <string>

#include "Runtime/Interfaces/ITerrainManager.h"

class AwakeFromLoadQueue;
struct IndexList;
struct RendererCullData;

class TerrainManager : public ITerrainManager
{
public:
    // Registers the culling-output callback (cleared again by the destructor).
    TerrainManager();
    ~TerrainManager() override;

    physx::PxHeightField* Heightmap_GetPxHeightField(Heightmap& heightmap) override;
    Vector3f Heightmap_GetSize(const Heightmap& heightmap) override;
    // False (height unwritten) for anything but terrain data, and for a world
    // position outside the terrain's square or one whose normalised
    // coordinates are not finite (a terrain of size 0).
    bool GetInterpolatedHeight(const Object* object, const Vector3f& terrainPosition, const Vector3f& worldPosition,
                               float& height) override;
    // Steps 1 and 2 of every listed terrain the current camera sees: moved
    // terrains drop their renderers, old records go, levels are chosen and
    // then, once every terrain has chosen, the transitions across neighbours
    // are enforced; then each seen terrain's patches go to the camera and its
    // details and trees are drawn within their distances.
    void CullAllTerrains(int cullingMask) override;
    // Appends a terrain not listed yet / unlinks a listed one.
    void AddTerrain(Terrain* terrain) override;
    void RemoveTerrain(Terrain* terrain) override;
    Terrain* GetActiveTerrain() override;
    const TerrainList& GetActiveTerrains() override;
    // Every loaded terrain that is not part of an asset file loses both
    // lightmaps.
    void ClearLightmapsOnAllTerrains() override;
    // Every camera's terrain renderer of every active terrain.
    void UnloadTerrainsFromGfxDevice() override;
    void ReloadTerrainsToGfxDevice() override;
    Material* TryGetSplatBaseMaterial(Terrain* terrain) override;
    const char* GetSplatBaseMaterialTextureName() override;
    Mesh* GetEnlightenProxyMesh(Terrain* terrain) override;
    Vector4f GetChunkDynamicUVST(Terrain* terrain) override;
    AABB GetWorldAABB(Terrain* terrain) override;
    Vector4f GetLightmapST(Terrain* terrain, int type) override;
    AABB GetWorldAABB(Orvik::Component* terrain) override;
    // A static "Terrain" game object over the data, with a terrain collider
    // when the terrain physics module is there and the data is given.
    Orvik::GameObject* CreateTerrainGameObject(TerrainData* data) override;
    // Re-adds the active terrains that their data no longer lists as users.
    void ReconnectTerrainData() override;

    // After an additive load: the loaded terrains' static lightmap indices
    // move past the lightmaps the scene already has.
    static void PostLoadLevelAdditiveStatic(const std::string& levelName, AwakeFromLoadQueue& queue, int loadingMode);

    // The tree renderers' scene nodes of every listed terrain drawing trees
    // (its current camera's record made when missing); the tree visibility
    // flags then hold one cleared flag per scene node.
    void CollectTreeRenderers(SceneNodeArray& sceneNodes, dynamic_array<AABB>& boundingBoxes) override;
    const dynamic_array<uint8_t>& GetTreeVisibility() const { return m_TreeVisibility; }

    // Each drawing terrain's tree renderer for the current camera (made when
    // missing) puts its level-of-detail group manager at its ID when the ID
    // is below count.
    void CollectLODGroupManagers(LODGroupManager** managers, size_t count) override;

    // After a camera's culling: the terrain category's visible nodes go to
    // the tree renderers with the tree visibility flags.
    static void AfterCullingOutputReady(const IndexList* visibleLists, const RendererCullData* cullData);

private:
    // The manager made last, whose flags the culling callback fills.
    static inline TerrainManager* s_Registered = nullptr;
    // The terrains culled for the current camera.
    TerrainList m_TempCulledTerrains;
    TerrainList m_ActiveTerrains;
    // One flag per tree scene node, set for the visible trees after culling.
    dynamic_array<uint8_t> m_TreeVisibility;
};
