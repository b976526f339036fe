/*
 * Keeps the users of a terrain asset up to date and drives the load, check and cleanup steps of
 * its splat, tree, detail and heightmap parts. The users are game objects held by instance ID in a
 * sorted list, which AddUser, RemoveUser and HasUser search by bisection. A change goes out
 * through ForEachUser, which resolves each ID and hands the live game object to a visitor. The
 * visitor calls the object's terrain component through the installed function table and, except
 * for lightmap indices, then sends the change message.
 */
#include "Runtime/Terrain/TerrainData.h"

#include <algorithm>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"

namespace
{
TerrainData::TerrainComponentCalls gTerrainComponentCalls;

// Stops at the first component whose class is, or derives from, the terrain class; a second one on
// the same object gets no direct call. On null the callers skip that call.
Orvik::Component* FindTerrainComponent(Orvik::GameObject& gameObject)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (Object::IsDerivedFromClassID(gameObject.GetComponentClassIDAtIndex(i), CLASS_Terrain))
            return &gameObject.GetComponentAtIndex(i);
    return nullptr;
}

void SendTerrainChanged(Orvik::GameObject& gameObject, int flags)
{
    MessageData data;
    data.SetData(flags, kMessageParamInt);
    gameObject.SendMessageAny(kTerrainChanged, data);
}

// The order of m_Users, ascending by instance ID. With IDs 10, 20 and 30, a search for 25 stops at
// 30: no match for HasUser, and the place where AddUser inserts.
bool ByInstanceID(const PPtr<Orvik::GameObject>& a, int id)
{
    return a.GetInstanceID() < id;
}
} // namespace

void TerrainData::SetTerrainComponentCalls(const TerrainComponentCalls& calls)
{
    gTerrainComponentCalls = calls;
}

TerrainData* ResolveTerrainData(int instanceID)
{
    Object* object = InstanceIDToObject(instanceID);
    return object && object->IsDerivedFrom(CLASS_TerrainData) ? static_cast<TerrainData*>(object) : nullptr;
}

// The detail database is given the address of the tree database, so m_TreeDatabase has to stay
// declared ahead of m_DetailDatabase.
TerrainData::TerrainData(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_SplatDatabase(this), m_TreeDatabase(*this), m_DetailDatabase(this, &m_TreeDatabase), m_Heightmap(this),
      m_Users(kMemTerrain)
{
}

// The members go in the reverse of their order: users, heightmap, details,
// trees, splats.
TerrainData::~TerrainData() = default;

Object* TerrainData::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(TerrainData, label)(label, mode);
}

void TerrainData::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_NamedObject) == nullptr)
        NamedObject::RegisterClass();
    Object::RegisterClass(CLASS_TerrainData, CLASS_NamedObject, "TerrainData", sizeof(TerrainData), PRODUCE, false, false);
}

void RegisterClass_TerrainData()
{
    RegisterInitializeClassCallback(CLASS_TerrainData, TerrainData::RegisterClass, nullptr, nullptr, nullptr);
}

void TerrainData::AwakeFromLoadThreaded()
{
    NamedObject::AwakeFromLoadThreaded();
    m_SplatDatabase.AwakeFromLoadThreaded();
    m_DetailDatabase.AwakeFromLoadThreaded();
}

void TerrainData::AwakeFromLoad(AwakeFromLoadMode mode)
{
    NamedObject::AwakeFromLoad(mode);
    m_SplatDatabase.AwakeFromLoad(static_cast<int>(mode));
    m_DetailDatabase.AwakeFromLoad(static_cast<int>(mode));
    m_TreeDatabase.RefreshPrototypes();
    // Terrain components are called from inside this line, so the splats, details and tree
    // prototypes have to be refreshed before it. The heightmap's own step runs after the users
    // have been told.
    NotifyUsers(kReloadAll);
    m_Heightmap.AwakeFromLoad();
}

void TerrainData::CheckConsistency()
{
    NamedObject::CheckConsistency();
    m_TreeDatabase.ValidateTrees();
    m_DetailDatabase.ValidateDetails();
}

void TerrainData::MainThreadCleanup()
{
    // Terrain colliders release their shapes on this value.
    NotifyUsers(kDataDestroyed);
    // The parts are cleaned up only after the users have been told, and the base class comes last.
    m_SplatDatabase.MainThreadCleanup();
    m_TreeDatabase.MainThreadCleanup();
    m_DetailDatabase.MainThreadCleanup();
    NamedObject::MainThreadCleanup();
}

template <class Visit> void TerrainData::ForEachUser(const Visit& visit)
{
    // A user may leave (or another join) while it is told.
    const dynamic_array<PPtr<Orvik::GameObject>> users(m_Users.begin(), m_Users.end(), kMemTempAlloc);
    for (const PPtr<Orvik::GameObject>& user : users)
    {
        if (user.GetInstanceID() == 0)
            continue;
        // Each ID is resolved just before its visit, so an object destroyed by an earlier user's
        // callback is passed over rather than reached through a stale pointer. A user that merely
        // left the list meanwhile is still visited; one that joined is not.
        Object* object = InstanceIDToObject(user.GetInstanceID());
        if (!object || !object->IsDerivedFrom(CLASS_GameObject))
            continue;
        visit(*static_cast<Orvik::GameObject*>(object));
    }
}

void TerrainData::NotifyUsers(ChangedFlags flags)
{
    ForEachUser(
        [flags](Orvik::GameObject& gameObject)
        {
            if (Orvik::Component* terrain = FindTerrainComponent(gameObject))
                if (gTerrainComponentCalls.onTerrainChanged)
                    gTerrainComponentCalls.onTerrainChanged(*terrain, flags);
            SendTerrainChanged(gameObject, flags);
        });
}

void TerrainData::NotifyUsersOnTreeUpdated(int index)
{
    ForEachUser(
        [index](Orvik::GameObject& gameObject)
        {
            if (Orvik::Component* terrain = FindTerrainComponent(gameObject))
                if (gTerrainComponentCalls.onTreeUpdated)
                    gTerrainComponentCalls.onTreeUpdated(*terrain, index);
            // The message carries only the flag; the index of the tree reaches the terrain
            // component alone.
            SendTerrainChanged(gameObject, kTreesChanged);
        });
}

void TerrainData::SetLightmapIndexOnUsers(int index)
{
    ForEachUser(
        [index](Orvik::GameObject& gameObject)
        {
            if (Orvik::Component* terrain = FindTerrainComponent(gameObject))
                if (gTerrainComponentCalls.setLightmapIndex)
                    gTerrainComponentCalls.setLightmapIndex(*terrain, index);
        });
}

bool TerrainData::HasUser(Orvik::GameObject* user) const
{
    // A null user is searched for as ID 0, a value ForEachUser passes over.
    const int id = user ? user->GetInstanceID() : 0;
    auto it = std::lower_bound(m_Users.begin(), m_Users.end(), id, ByInstanceID);
    return it != m_Users.end() && it->GetInstanceID() == id;
}

void TerrainData::AddUser(Orvik::GameObject* user)
{
    const int id = user ? user->GetInstanceID() : 0;
    auto it = std::lower_bound(m_Users.begin(), m_Users.end(), id, ByInstanceID);
    if (it != m_Users.end() && it->GetInstanceID() == id)
        return;
    // Inserting at the position found keeps the order the searches depend on, and the early return
    // keeps each ID single.
    m_Users.insert(it, PPtr<Orvik::GameObject>(user));
}

void TerrainData::RemoveUser(Orvik::GameObject* user)
{
    const int id = user ? user->GetInstanceID() : 0;
    auto it = std::lower_bound(m_Users.begin(), m_Users.end(), id, ByInstanceID);
    if (it != m_Users.end() && it->GetInstanceID() == id)
        m_Users.erase(it);
}
