// The manager context: a fixed table of slots through which the engine
// reaches each game manager, and the routines that fill it from loaded data.
// Main-thread state.
#pragma once

#include <string>

#include "Runtime/Utilities/dynamic_array.h"

class Object;
class AwakeFromLoadQueue;

class ManagerContext
{
public:
    enum
    {
        kPlayerSettings = 0,
        kInputManager = 1,
        kTagManager = 2,
        kAudioManager = 3,
        kScriptMapper = 4,
        kMonoManager = 5,
        kGraphicsSettings = 6,
        kTimeManager = 7,
        kDelayedCallManager = 8,
        kPhysicsManager = 9,
        kBuildSettings = 10,
        kQualitySettings = 11,
        kResourceManager = 12,
        kNetworkManager = 13,
        kMasterServerInterface = 14,
        kNavMeshAreas = 15,
        kPhysics2DSettings = 16,
        kRuntimeInitializeOnLoadManager = 17,
        // Slots below this one hold global managers, the rest level managers.
        kGlobalManagerCount = 18,
        kSceneSettings = 18,
        kRenderSettings = 19,
        kHaloManager = 20,
        kLightmapSettings = 21,
        kNavMeshSettings = 22,
        kManagerCount = 23,
    };

    // Sets every class ID to -1, then looks each slot's class up by name; a
    // class that is not registered (its module is absent) keeps -1.
    void InitializeClasses();

    Object* m_Managers[kManagerCount];
    int m_ManagerClassIDs[kManagerCount];
};

// Zero-filled at static initialisation; InitializeClasses fills the class IDs.
extern ManagerContext gContext;

// The slot's class name, or null outside the table.
const char* GetManagerContextClassName(int slot);

ManagerContext& GetManagerContext();
// The slot's manager, null when the slot is empty or out of range.
Object& GetManagerFromContext(int slot);
// Inline: the managers scripts reach are looked up on every call.
inline Object* GetManagerPtrFromContext(int slot)
{
    return slot >= 0 && slot < ManagerContext::kManagerCount ? gContext.m_Managers[slot] : nullptr;
}
Object* GetGameManagerIfExists(int slot);
bool IsManagerContextAvailable(int slot);
void SetManagerPtrInContext(int slot, Object* manager);

void ManagerContextInitializeClasses();

// Fill the start-up slots / all global slots from the file at `path`;
// return an error text, empty on success.
std::string PlayerLoadSettingsAndInput(const std::string& path);
std::string PlayerLoadGlobalManagers(const char* path);

// Refills all slots from the loaded managers; returns the problems of the
// global slots (empty when each found exactly one manager).
std::string ResetManagerContextFromLoaded();
// After a scene (or the first data file) was read: wakes the queued managers
// and refills all slots, creating missing managers from code.
void LoadManagers(AwakeFromLoadQueue& queue);
// Appends the instance IDs of the filled slots that hold level managers.
void CollectLevelGameManagers(dynamic_array<int>& out, bool onlyForBuild);
void DestroyLevelManagers();
// Destroys every loaded manager that no slot holds.
void RemoveDuplicateGameManagers();

// Produces a manager of the class, resets, wakes and names it; null when the
// class cannot be produced.
Object* CreateGameManagerFromCode(int classID);
