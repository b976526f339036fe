// The interface through which core code reaches an optional module; published
// by the terrain physics module. Null while the module is absent: callers check first.
#pragma once

class ITerrainPhysics
{
public:
    virtual ~ITerrainPhysics() {}
};

ITerrainPhysics* GetITerrainPhysics();
// Stores the interface (null on cleanup); the module keeps ownership.
void SetITerrainPhysics(ITerrainPhysics* value);
