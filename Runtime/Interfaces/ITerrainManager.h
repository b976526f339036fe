// The interface through which core code reaches an optional module; published
// by the terrain module. Null while the module is absent: callers check first.
#pragma once

class ITerrainManager
{
public:
    virtual ~ITerrainManager() {}
};

ITerrainManager* GetITerrainManager();
// Stores the interface (null on cleanup); the module keeps ownership.
void SetITerrainManager(ITerrainManager* value);
