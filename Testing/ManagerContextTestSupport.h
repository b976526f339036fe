// Shared set-up of the manager-context tests: every loaded manager destroyed
// and every slot emptied before and after each test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"

inline void DestroyAllGameManagers()
{
    std::vector<Object*> managers;
    Object::FindObjectsOfType(CLASS_GameManager, &managers, false);
    for (Object* manager : managers)
        DestroySingleObject(manager);
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        SetManagerPtrInContext(slot, nullptr);
}

class ManagerContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ManagerContextInitializeClasses();
        DestroyAllGameManagers();
    }
    void TearDown() override
    {
        DestroyAllGameManagers();
        ManagerContextInitializeClasses();
    }

    static Object* ProduceManager(int classID) { return Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered); }
    static int SlotClassID(int slot) { return GetManagerContext().m_ManagerClassIDs[slot]; }
    // One manager of each slot's class in [first, end), except `skip`.
    static void ProduceManagers(int first, int end, std::vector<int> skip = {})
    {
        for (int slot = first; slot < end; ++slot)
        {
            if (std::find(skip.begin(), skip.end(), slot) == skip.end())
                ProduceManager(SlotClassID(slot));
        }
    }
};
