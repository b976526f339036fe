// The interface through which core code reaches an optional module; published
// by the terrain module. Null while the module is absent: callers check first.
#pragma once

#include <cstddef>

class LODGroupManager;
struct CullResults;

class ITerrainManager
{
public:
    virtual ~ITerrainManager() {}
    // Culls every terrain for a camera's culling mask.
    virtual void CullAllTerrains(unsigned int cullingMask) { (void)cullingMask; }
    // Appends the tree renderers into the results' tree arrays.
    virtual void CollectTreeRenderers(CullResults& results) { (void)results; }
    // Fills the slots (indexed by manager ID) of the terrains' LOD group managers.
    virtual void CollectLODGroupManagers(LODGroupManager** managers, size_t count) { (void)managers, (void)count; }
};

ITerrainManager* GetITerrainManager();
// Stores the interface (null on cleanup); the module keeps ownership.
void SetITerrainManager(ITerrainManager* value);
