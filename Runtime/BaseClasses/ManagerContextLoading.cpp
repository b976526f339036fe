// Filling the manager context from the first data file.
#include <algorithm>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
struct StoredManager
{
    int classID;
    int instanceID;
};

// The global managers stored in the file, sorted by class ID.
std::vector<StoredManager> CollectGlobalManagers(const std::string& path)
{
    std::vector<StoredManager> managers;
    PersistentManager* persistentManager = GetPersistentManagerPtr();
    if (persistentManager == nullptr)
        return managers;

    persistentManager->Lock();
    dynamic_array<SInt64> localIDs(kMemTempAlloc);
    dynamic_array<int> classIDs(kMemTempAlloc);
    persistentManager->GetAllFileIDsAndClassIDsFromPath(path, localIDs, classIDs);
    const size_t count = std::min(localIDs.size(), classIDs.size());
    for (size_t i = 0; i < count; ++i)
    {
        if (Object::IsDerivedFromClassID(classIDs[i], CLASS_GlobalGameManager))
            managers.push_back({classIDs[i], persistentManager->GetInstanceIDFromPathAndFileID(path, localIDs[i])});
    }
    persistentManager->Unlock();

    std::stable_sort(managers.begin(), managers.end(),
                     [](const StoredManager& a, const StoredManager& b) { return a.classID < b.classID; });
    return managers;
}

// The stored manager of the class (the first, when there are several), or null.
Object* LoadStoredManager(const std::vector<StoredManager>& managers, int classID)
{
    auto found = std::lower_bound(managers.begin(), managers.end(), classID,
                                  [](const StoredManager& manager, int id) { return manager.classID < id; });
    if (found == managers.end() || found->classID != classID || found->instanceID == 0)
        return nullptr;
    return InstanceIDToObject(found->instanceID);
}
} // namespace

std::string PlayerLoadSettingsAndInput(const std::string& path)
{
    // Needed before the graphics device exists.
    static const int kStartupSlots[] = {ManagerContext::kPlayerSettings,  ManagerContext::kInputManager,
                                        ManagerContext::kBuildSettings,   ManagerContext::kGraphicsSettings,
                                        ManagerContext::kQualitySettings, ManagerContext::kRuntimeInitializeOnLoadManager};

    const std::vector<StoredManager> managers = CollectGlobalManagers(path);
    ManagerContext& context = GetManagerContext();
    for (int i = 0; i < static_cast<int>(std::size(kStartupSlots)); ++i)
    {
        const int slot = kStartupSlots[i];
        const int classID = context.m_ManagerClassIDs[slot];
        Object* manager = LoadStoredManager(managers, classID);
        context.m_Managers[slot] = manager;
        if (manager == nullptr || !manager->IsDerivedFrom(classID))
            return Format("Could..... not preload global game manager #%i   i=%i", slot, i);
    }
    return std::string();
}

std::string PlayerLoadGlobalManagers(const char* path)
{
    const std::vector<StoredManager> managers = CollectGlobalManagers(path != nullptr ? path : "");
    ManagerContext& context = GetManagerContext();
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    {
        const int classID = context.m_ManagerClassIDs[slot];
        if (classID == -1)
        {
            context.m_Managers[slot] = nullptr;
            continue;
        }
        Object* manager = LoadStoredManager(managers, classID);
        if (manager == nullptr)
        {
            manager = CreateGameManagerFromCode(classID);
            printf_console("Loading manager failed, creating from code %d\n", classID);
        }
        context.m_Managers[slot] = manager;
    }

    const std::string problems = ResetManagerContextFromLoaded();
    if (!problems.empty())
        return Format("PlayerLoadGlobalManagers: %s\n", problems.c_str());

    if (PersistentManager* persistentManager = GetPersistentManagerPtr())
        persistentManager->DoneLoadingManagers();
    else
        Object::DoneLoadingManagers();
    return std::string();
}
