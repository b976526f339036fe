// The interface through which core code reaches an optional module; published
// by the terrain physics module. Null while the module is absent: callers check first.
#pragma once

class TerrainData;
namespace Orvik
{
class GameObject;
}

class ITerrainPhysics
{
public:
    virtual ~ITerrainPhysics() {}
    // Gives the game object a terrain collider over the data.
    virtual void AttachTerrainCollider(Orvik::GameObject& gameObject, TerrainData& data) = 0;
};

ITerrainPhysics* GetITerrainPhysics();
// Stores the interface (null on cleanup); the module keeps ownership.
void SetITerrainPhysics(ITerrainPhysics* value);
