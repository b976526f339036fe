// The interface through which core code reaches an optional module; published
// by the terrain module. Null while the module is absent: callers check first.
// The operations in their fixed slot order; the base does nothing and answers
// nothing, so a test may stand in for one operation alone.
#pragma once

#include <cstddef>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

class Heightmap;
class LODGroupManager;
class Material;
class Mesh;
class Object;
class Terrain;
class TerrainData;
struct SceneNode;
namespace Orvik
{
class Component;
class GameObject;
} // namespace Orvik
namespace physx
{
class PxHeightField;
}

class ITerrainManager
{
public:
    typedef dynamic_array<Terrain*> TerrainList;
    // The camera's scene-node array (a scene node leads with a pointer).
    typedef dynamic_array<SceneNode, alignof(void*)> SceneNodeArray;

    virtual ~ITerrainManager() {}
    // The heightmap's physics height field, made on first use.
    virtual physx::PxHeightField* Heightmap_GetPxHeightField(Heightmap& heightmap)
    {
        (void)heightmap;
        return nullptr;
    }
    // The terrain's size in world units.
    virtual Vector3f Heightmap_GetSize(const Heightmap& heightmap)
    {
        (void)heightmap;
        return Vector3f(0.0f, 0.0f, 0.0f);
    }
    // The height of a terrain data object placed at `terrainPosition` under
    // `worldPosition`; false (height unwritten) off the terrain.
    virtual bool GetInterpolatedHeight(const Object* object, const Vector3f& terrainPosition, const Vector3f& worldPosition, float& height)
    {
        (void)object, (void)terrainPosition, (void)worldPosition, (void)height;
        return false;
    }
    // Culls every terrain for a camera's culling mask.
    virtual void CullAllTerrains(int cullingMask) { (void)cullingMask; }
    virtual void ClearLightmapsOnAllTerrains() {}
    virtual void AddTerrain(Terrain* terrain) { (void)terrain; }
    virtual void RemoveTerrain(Terrain* terrain) { (void)terrain; }
    virtual Terrain* GetActiveTerrain() { return nullptr; }
    virtual const TerrainList& GetActiveTerrains()
    {
        static const TerrainList kNone;
        return kNone;
    }
    virtual void UnloadTerrainsFromGfxDevice() {}
    virtual void ReloadTerrainsToGfxDevice() {}
    virtual Material* TryGetSplatBaseMaterial(Terrain* terrain)
    {
        (void)terrain;
        return nullptr;
    }
    // The shader property the base map is bound to.
    virtual const char* GetSplatBaseMaterialTextureName() { return ""; }
    virtual AABB GetWorldAABB(Terrain* terrain)
    {
        (void)terrain;
        return AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    }
    virtual AABB GetWorldAABB(Orvik::Component* terrain)
    {
        (void)terrain;
        return AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    }
    virtual Mesh* GetEnlightenProxyMesh(Terrain* terrain)
    {
        (void)terrain;
        return nullptr;
    }
    // The terrain's lightmap scale-offset: static (0) or real-time (1).
    virtual Vector4f GetLightmapST(Terrain* terrain, int type)
    {
        (void)terrain, (void)type;
        return Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    }
    // The scale-offset of the terrain's chunk inside its real-time lightmap.
    virtual Vector4f GetChunkDynamicUVST(Terrain* terrain)
    {
        (void)terrain;
        return Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    }
    // Appends the tree renderers' scene nodes and their bounds.
    virtual void CollectTreeRenderers(SceneNodeArray& sceneNodes, dynamic_array<AABB>& boundingBoxes)
    {
        (void)sceneNodes, (void)boundingBoxes;
    }
    // Fills the slots (indexed by manager ID) of the terrains' LOD group managers.
    virtual void CollectLODGroupManagers(LODGroupManager** managers, size_t count) { (void)managers, (void)count; }
    virtual Orvik::GameObject* CreateTerrainGameObject(TerrainData* data)
    {
        (void)data;
        return nullptr;
    }
    virtual void ReconnectTerrainData() {}
};

ITerrainManager* GetITerrainManager();
// Stores the interface (null on cleanup); the module keeps ownership.
void SetITerrainManager(ITerrainManager* value);
