#include "Runtime/BaseClasses/ManagerContext.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const s_ManagerClassNames[ManagerContext::kManagerCount] = {
    "PlayerSettings",                 // 0
    "InputManager",                   // 1
    "TagManager",                     // 2
    "AudioManager",                   // 3
    "ScriptMapper",                   // 4
    "MonoManager",                    // 5
    "GraphicsSettings",               // 6
    "TimeManager",                    // 7
    "DelayedCallManager",             // 8
    "PhysicsManager",                 // 9
    "BuildSettings",                  // 10
    "QualitySettings",                // 11
    "ResourceManager",                // 12
    "NetworkManager",                 // 13
    "MasterServerInterface",          // 14
    "NavMeshAreas",                   // 15
    "Physics2DSettings",              // 16
    "RuntimeInitializeOnLoadManager", // 17
    "SceneSettings",                  // 18
    "RenderSettings",                 // 19
    "HaloManager",                    // 20
    "LightmapSettings",               // 21
    "NavMeshSettings",                // 22
};

bool IsValidSlot(int slot)
{
    return slot >= 0 && slot < ManagerContext::kManagerCount;
}

const char* ClassNameOrEmpty(int classID)
{
    const char* name = Object::ClassIDToString(classID);
    return name != nullptr ? name : "";
}
} // namespace

ManagerContext gContext;

void ManagerContext::InitializeClasses()
{
    for (int i = 0; i < kManagerCount; ++i)
        m_ManagerClassIDs[i] = -1;
    for (int i = 0; i < kManagerCount; ++i)
        m_ManagerClassIDs[i] = Object::StringToClassID(s_ManagerClassNames[i]);
}

const char* GetManagerContextClassName(int slot)
{
    return IsValidSlot(slot) ? s_ManagerClassNames[slot] : nullptr;
}

ManagerContext& GetManagerContext()
{
    return gContext;
}

Object& GetManagerFromContext(int slot)
{
    Object* manager = GetManagerPtrFromContext(slot);
    if (manager == nullptr)
    {
        // Callers of the reference form rely on the slot being filled.
        ErrorStringMsg("Manager context slot %d is empty", slot);
        std::abort();
    }
    return *manager;
}

Object* GetGameManagerIfExists(int slot)
{
    return GetManagerPtrFromContext(slot);
}

bool IsManagerContextAvailable(int slot)
{
    return GetManagerPtrFromContext(slot) != nullptr;
}

void SetManagerPtrInContext(int slot, Object* manager)
{
    if (IsValidSlot(slot))
        gContext.m_Managers[slot] = manager;
}

void ManagerContextInitializeClasses()
{
    gContext.InitializeClasses();
}

Object* CreateGameManagerFromCode(int classID)
{
    Object* manager = Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered);
    if (manager == nullptr)
        return nullptr;
    manager->Reset();
    manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    manager->SetName(ClassNameOrEmpty(classID));
    return manager;
}

std::string ResetManagerContextFromLoaded()
{
    std::vector<Object*> managers;
    Object::FindObjectsOfType(CLASS_GameManager, &managers, false);

    std::string problems;
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        const int classID = gContext.m_ManagerClassIDs[slot];
        gContext.m_Managers[slot] = nullptr;
        if (classID == -1)
            continue;

        Object* found = nullptr;
        int count = 0;
        for (Object* manager : managers)
        {
            if (manager->IsDerivedFrom(classID))
            {
                found = manager;
                ++count;
            }
        }
        if (count == 1)
        {
            gContext.m_Managers[slot] = found;
            continue;
        }
        if (slot >= ManagerContext::kGlobalManagerCount)
            continue;
        problems += count > 1 ? " Too many instances of " : " Missing ";
        problems += ClassNameOrEmpty(classID);
    }
    return problems;
}

void LoadManagers(AwakeFromLoadQueue& queue)
{
    queue.PersistentManagerAwakeFromLoad(AwakeFromLoadQueue::kManagersQueue,
                                         static_cast<AwakeFromLoadMode>(kAwakeLoadedFromDisk | kAwakeLoadedThreaded));
    queue.ClearQueue(AwakeFromLoadQueue::kManagersQueue);

    // Grouped by exact class, each group in memory-address order.
    std::vector<Object*> managers;
    Object::FindObjectsOfType(CLASS_GameManager, &managers, false);
    std::sort(managers.begin(), managers.end(),
              [](const Object* a, const Object* b)
              {
                  if (a->GetClassID() != b->GetClassID())
                      return a->GetClassID() < b->GetClassID();
                  return std::less<const Object*>()(a, b);
              });

    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        const int classID = gContext.m_ManagerClassIDs[slot];
        if (classID == -1)
        {
            gContext.m_Managers[slot] = nullptr;
            continue;
        }
        auto first = std::lower_bound(managers.begin(), managers.end(), classID,
                                      [](const Object* manager, int id) { return manager->GetClassID() < id; });
        auto last = first;
        while (last != managers.end() && (*last)->GetClassID() == classID)
            ++last;

        if (first == last)
            gContext.m_Managers[slot] = CreateGameManagerFromCode(classID);
        else
        {
            if (last - first > 1)
                ErrorString(std::string("Multiple managers are loaded of type: ") + ClassNameOrEmpty(classID));
            gContext.m_Managers[slot] = *first;
        }
    }
}

void CollectLevelGameManagers(dynamic_array<int>& out, bool onlyForBuild)
{
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        Object* manager = gContext.m_Managers[slot];
        if (manager == nullptr || !manager->IsDerivedFrom(CLASS_LevelGameManager))
            continue;
        if (onlyForBuild && !static_cast<LevelGameManager*>(manager)->ShouldWriteForBuild())
            continue;
        out.push_back(manager->GetInstanceID());
    }
}

void DestroyLevelManagers()
{
    dynamic_array<int> managers(kMemDynamicArray);
    CollectLevelGameManagers(managers, false);
    for (int instanceID : managers)
        DestroySingleObject(Object::IDToPointer(instanceID));
}

void RemoveDuplicateGameManagers()
{
    std::vector<int> managers;
    Object::FindAllDerivedObjects(CLASS_GameManager, &managers, false);
    for (int instanceID : managers)
    {
        Object* manager = Object::IDToPointer(instanceID);
        if (manager == nullptr ||
            std::find(std::begin(gContext.m_Managers), std::end(gContext.m_Managers), manager) != std::end(gContext.m_Managers))
            continue;
        if (manager->IsPersistent())
            ErrorString("obj->IsPersistent ()");
        ErrorStringMsg("Removing duplicate game manager (%s)!", manager->GetClassName());
        Object* again = Object::IDToPointer(instanceID);
        if (again != nullptr && again->IsPersistent())
            ErrorString("PPtr<Object> (managers[m])->IsPersistent ()");
        DestroySingleObject(again);
    }
    if (Object::FindAllDerivedObjects(CLASS_GameManager, nullptr, false) != ManagerContext::kManagerCount)
        ErrorString("Object::FindAllDerivedObjects (ClassID (GameManager), NULL) != ManagerContext::kManagerCount");
}
