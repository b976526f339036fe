// The terrain asset (class 156): the splat layers, the trees, the detail
// layers and the heightmap, and the game objects that use it. Every change
// made through one of its parts reaches the users through NotifyUsers: the
// user's Terrain component first, then the "OnTerrainChanged" message to
// every component that handles it.
#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/SplatDatabase.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace Orvik
{
class Component;
class GameObject;
} // namespace Orvik

class TerrainData : public NamedObject
{
public:
    enum ChangedFlags
    {
        kHeightsChanged = 1,
        kTreesChanged = 2,
        kHeightsChangedDelayed = 4,
        kReloadAll = 8,
        kDetailsDirty = 16,
        kDataDestroyed = 256
    };

    // What the asset calls on a user's Terrain component (class 218). The
    // component's class installs them; without them the component is
    // skipped and the message still goes out.
    struct TerrainComponentCalls
    {
        void (*onTerrainChanged)(Orvik::Component& terrain, int flags) = nullptr;
        void (*onTreeUpdated)(Orvik::Component& terrain, int index) = nullptr;
        void (*setLightmapIndex)(Orvik::Component& terrain, int index) = nullptr;
    };
    static void SetTerrainComponentCalls(const TerrainComponentCalls& calls);

    TerrainData(MemLabelId label, ObjectCreationMode mode);
    ~TerrainData() override;

    static int GetClassIDStatic() { return 156; }
    int GetClassIDVirtualInternal() const override { return 156; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClass();
    DECLARE_OBJECT_SERIALIZE()

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override;
    void CheckConsistency() override;

    SplatDatabase& GetSplatDatabase() { return m_SplatDatabase; }
    const SplatDatabase& GetSplatDatabase() const { return m_SplatDatabase; }
    TreeDatabase& GetTreeDatabase() { return m_TreeDatabase; }
    const TreeDatabase& GetTreeDatabase() const { return m_TreeDatabase; }
    DetailDatabase& GetDetailDatabase() { return m_DetailDatabase; }
    Heightmap& GetHeightmap() { return m_Heightmap; }
    const Heightmap& GetHeightmap() const { return m_Heightmap; }

    void NotifyUsers(ChangedFlags flags);
    void NotifyUsersOnTreeUpdated(int index);
    void SetLightmapIndexOnUsers(int index);
    bool HasUser(Orvik::GameObject* user) const;
    void AddUser(Orvik::GameObject* user);
    void RemoveUser(Orvik::GameObject* user);
    const dynamic_array<PPtr<Orvik::GameObject>>& GetUsers() const { return m_Users; }

private:
    template <class Visit> void ForEachUser(const Visit& visit);

    SplatDatabase m_SplatDatabase;
    TreeDatabase m_TreeDatabase;
    DetailDatabase m_DetailDatabase;
    Heightmap m_Heightmap;
    dynamic_array<PPtr<Orvik::GameObject>> m_Users;
};

// The asset behind an instance ID when it is one (or derived), else null.
TerrainData* ResolveTerrainData(int instanceID);

void RegisterClass_TerrainData();
