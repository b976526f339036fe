// The manager context with the managers of every library: its 23 slots,
// resetting it from loaded managers, loading and creating managers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Testing/EngineClasses.h"
#include "Testing/ManagerContextTestSupport.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Testing/LogCapture.h"

namespace
{
// Every slot's class is registered: those of every library.
class ManagerContextEnvironment : public ::testing::Environment
{
public:
    // gtest calls this once before the first test. The static initializer below adds the
    // environment before main runs, and gtest then owns the object and deletes it.
    void SetUp() override { RegisterEngineClassesOnce(RegisterAllClasses); }
};
::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new ManagerContextEnvironment);

TEST_F(ManagerContextTest, InitializeClassesLooksEachSlotUpByName)
{
    // Literal IDs pin down a sample of the table. The loop over all slots further down only
    // compares one name lookup with another, so it could not notice a name that leads to the wrong
    // class.
    const std::pair<int, int> slots[] = {{ManagerContext::kPlayerSettings, CLASS_PlayerSettings},
                                         {ManagerContext::kTagManager, CLASS_TagManager},
                                         {ManagerContext::kTimeManager, CLASS_TimeManager},
                                         {ManagerContext::kDelayedCallManager, CLASS_DelayedCallManager},
                                         {ManagerContext::kNavMeshAreas, 126},
                                         {ManagerContext::kRuntimeInitializeOnLoadManager, CLASS_RuntimeInitializeOnLoadManager},
                                         {ManagerContext::kSceneSettings, 29},
                                         {ManagerContext::kRenderSettings, 104},
                                         {ManagerContext::kNavMeshSettings, 196}};
    for (const auto& slot : slots)
        EXPECT_EQ(slot.second, SlotClassID(slot.first)) << slot.first;
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        EXPECT_EQ(Object::StringToClassID(GetManagerContextClassName(slot)), SlotClassID(slot));

    // Slots outside the table are ignored.
    Object* manager = ProduceManager(CLASS_TagManager);
    // Valid slots run from 0 to 22, so kManagerCount (23) is the first index past the end and -1
    // the last one before the start.
    SetManagerPtrInContext(ManagerContext::kManagerCount, manager);
    SetManagerPtrInContext(-1, manager);
    EXPECT_EQ(nullptr, GetManagerPtrFromContext(ManagerContext::kManagerCount));
    EXPECT_EQ(nullptr, GetManagerPtrFromContext(-1));
    // Making a manager does not enter it in the context; a slot changes only through a set, a
    // reset or a load.
    EXPECT_FALSE(IsManagerContextAvailable(ManagerContext::kTagManager));
}

TEST_F(ManagerContextTest, ResetFromLoadedFillsEachSlotWithItsOneManager)
{
    // The range is half open: it starts at slot 0 and stops before kManagerCount. An optional
    // third argument lists slots to leave out.
    ProduceManagers(0, ManagerContext::kManagerCount);
    EXPECT_EQ("", ResetManagerContextFromLoaded());
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        ASSERT_TRUE(IsManagerContextAvailable(slot)) << slot;
        EXPECT_EQ(SlotClassID(slot), GetManagerPtrFromContext(slot)->GetClassID());
        // All the ways to reach a manager must agree: the raw pointer, the lookup that may give
        // null, and the reference.
        EXPECT_EQ(GetManagerPtrFromContext(slot), GetGameManagerIfExists(slot));
        EXPECT_EQ(GetManagerPtrFromContext(slot), &GetManagerFromContext(slot));
    }
}

TEST_F(ManagerContextTest, ResetFromLoadedReportsMissingAndDuplicateGlobalManagersOnly)
{
    // No TagManager, two TimeManagers, no RenderSettings (a level slot).
    ProduceManagers(0, ManagerContext::kManagerCount, {ManagerContext::kTagManager, ManagerContext::kRenderSettings});
    // ProduceManagers has already made one TimeManager, so this is the second.
    ProduceManager(CLASS_TimeManager);
    // The problems are joined in one string, each with a leading space. RenderSettings is absent
    // from it because level managers may be missing at this point.
    EXPECT_EQ(" Missing TagManager Too many instances of TimeManager", ResetManagerContextFromLoaded());
    EXPECT_FALSE(IsManagerContextAvailable(ManagerContext::kTagManager));
    // With two candidates, the reset chooses neither and leaves the slot empty. LoadManagers
    // differs for level managers: there it takes one of them.
    EXPECT_FALSE(IsManagerContextAvailable(ManagerContext::kTimeManager));
    EXPECT_FALSE(IsManagerContextAvailable(ManagerContext::kRenderSettings));
    // An error in one slot does not keep the others from being filled.
    EXPECT_TRUE(IsManagerContextAvailable(ManagerContext::kDelayedCallManager));
}

TEST_F(ManagerContextTest, SlotsOfAbsentModulesStayEmptyWithoutError)
{
    // The navigation module is absent: its classes are not registered.
    GetManagerContext().m_ManagerClassIDs[ManagerContext::kNavMeshAreas] = -1;
    GetManagerContext().m_ManagerClassIDs[ManagerContext::kNavMeshSettings] = -1;
    ProduceManagers(0, ManagerContext::kManagerCount, {ManagerContext::kNavMeshAreas, ManagerContext::kNavMeshSettings});
    // 126 is the class that kNavMeshAreas normally looks for. The object exists, but the slot now
    // has no class to match it with, so it must stay empty.
    ProduceManager(126);
    // A stale entry is cleared.
    Object* stale = ProduceManager(CLASS_EditorExtension);
    SetManagerPtrInContext(ManagerContext::kNavMeshAreas, stale);

    // An absent class does not count as a missing manager, so no error text comes back.
    EXPECT_EQ("", ResetManagerContextFromLoaded());
    EXPECT_FALSE(IsManagerContextAvailable(ManagerContext::kNavMeshAreas));

    AwakeFromLoadQueue queue(kMemTempAlloc);
    LogCapture errors;
    // LoadManagers creates a manager for an empty level slot, but it must not try this where the
    // class ID is -1.
    LoadManagers(queue);
    EXPECT_FALSE(IsManagerContextAvailable(ManagerContext::kNavMeshAreas));
    EXPECT_FALSE(IsManagerContextAvailable(ManagerContext::kNavMeshSettings));
    EXPECT_EQ(0u, errors.Errors().size());
    DestroySingleObject(stale);
}

TEST_F(ManagerContextTest, LoadManagersCreatesMissingManagersAndUsesOneOfSeveral)
{
    // Only the global managers are made here; the level slots are left for LoadManagers to fill,
    // from the queue or by creation.
    ProduceManagers(0, ManagerContext::kGlobalManagerCount);
    Object* first = ProduceManager(104);
    Object* second = ProduceManager(104);
    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Add(*first);
    queue.Add(*second);

    {
        // The inner scope ends this capture before the next one starts, so each list holds the
        // errors of one call.
        LogCapture errors;
        LoadManagers(queue);
        EXPECT_EQ(std::vector<std::string>{"Multiple managers are loaded of type: RenderSettings"}, errors.Errors());
    }
    // LoadManagers also takes the managers out of the queue, the unused one included.
    EXPECT_TRUE(queue.GetItems(AwakeFromLoadQueue::kManagersQueue).empty());
    Object* used = GetManagerPtrFromContext(ManagerContext::kRenderSettings);
    // Either of the two may win; the checks below work from whichever was used.
    EXPECT_TRUE(used == first || used == second);
    for (int slot = ManagerContext::kSceneSettings; slot < ManagerContext::kManagerCount; ++slot)
    {
        ASSERT_TRUE(IsManagerContextAvailable(slot)) << slot;
        EXPECT_STREQ(GetManagerContextClassName(slot), GetManagerPtrFromContext(slot)->GetName());
    }
    // 23 slots, each with its manager, and the RenderSettings that lost: 24.
    EXPECT_EQ(24, Object::FindAllDerivedObjects(CLASS_GameManager, nullptr, false));

    // The unused RenderSettings is the one duplicate.
    Object* unused = used == first ? second : first;
    // The ID is noted first, because the pointer is dangling once the duplicate has been removed.
    const int unusedID = unused->GetInstanceID();
    {
        LogCapture errors;
        RemoveDuplicateGameManagers();
        EXPECT_EQ(std::vector<std::string>{"Removing duplicate game manager (RenderSettings)!"}, errors.Errors());
    }
    EXPECT_EQ(nullptr, Object::IDToPointer(unusedID));
    // What decides is the context: the instance that a slot holds survives, the other one goes.
    EXPECT_EQ(used, GetManagerPtrFromContext(ManagerContext::kRenderSettings));

    // A manager short: the count check complains.
    DestroySingleObject(GetManagerPtrFromContext(ManagerContext::kHaloManager));
    LogCapture errors;
    RemoveDuplicateGameManagers();
    EXPECT_EQ(std::vector<std::string>{"Object::FindAllDerivedObjects (ClassID (GameManager), NULL) != ManagerContext::kManagerCount"},
              errors.Errors());
}

TEST_F(ManagerContextTest, LevelManagersAreCollectedAndDestroyedWithoutTheGlobalOnes)
{
    ProduceManagers(0, ManagerContext::kManagerCount);
    ASSERT_EQ("", ResetManagerContextFromLoaded());

    // One list takes every level manager, the other only those that ShouldWriteForBuild accepts.
    dynamic_array<int> all(kMemTempAlloc);
    dynamic_array<int> forBuild(kMemTempAlloc);
    CollectLevelGameManagers(all, false);
    CollectLevelGameManagers(forBuild, true);
    std::vector<int> expected;
    // The IDs are gathered in slot order, and the vector comparison below checks that order along
    // with the contents.
    for (int slot = ManagerContext::kSceneSettings; slot < ManagerContext::kManagerCount; ++slot)
        expected.push_back(GetManagerPtrFromContext(slot)->GetInstanceID());
    EXPECT_EQ(expected, std::vector<int>(all.begin(), all.end()));
    // Scene settings without occlusion data are not written for a build.
    EXPECT_EQ(std::vector<int>(expected.begin() + 1, expected.end()), std::vector<int>(forBuild.begin(), forBuild.end()));

    DestroyLevelManagers();
    // One comparison covers both halves: global slots must still be filled and level slots must be
    // empty.
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        EXPECT_EQ(slot < ManagerContext::kGlobalManagerCount, IsManagerContextAvailable(slot)) << slot;
    // The objects are looked up by ID because their pointers are no longer valid. A null result
    // shows that they were destroyed, not just taken out of their slots.
    for (int instanceID : expected)
        EXPECT_EQ(nullptr, Object::IDToPointer(instanceID));
}
TEST_F(ManagerContextTest, EverySlotClassMakesAManagerOfItsKindNamedAfterItsClass)
{
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        Object* manager = ProduceManager(SlotClassID(slot));
        ASSERT_NE(nullptr, manager) << slot;
        EXPECT_STREQ(GetManagerContextClassName(slot), manager->GetName());
        // Slots below kGlobalManagerCount hold global managers and the rest hold level managers.
        // Loops elsewhere rely on this split, so a class of the wrong kind in a slot would be
        // loaded or destroyed with the wrong group.
        if (slot < ManagerContext::kGlobalManagerCount)
        {
            EXPECT_NE(nullptr, dynamic_cast<GlobalGameManager*>(manager)) << manager->GetName();
        }
        else
        {
            LevelGameManager* level = dynamic_cast<LevelGameManager*>(manager);
            ASSERT_NE(nullptr, level) << manager->GetName();
            // Scene settings are written for a build only with occlusion data.
            EXPECT_EQ(slot != ManagerContext::kSceneSettings, level->ShouldWriteForBuild()) << manager->GetName();
        }
    }
}

TEST_F(ManagerContextTest, DestroyingAManagerEmptiesEverySlotThatHoldsIt)
{
    Object* manager = ProduceManager(CLASS_TagManager);
    Object* other = ProduceManager(CLASS_TimeManager);
    SetManagerPtrInContext(ManagerContext::kTagManager, manager);
    // The same manager also goes into a slot of another class. If only its own slot were cleared
    // on destruction, this one would keep a dangling pointer.
    SetManagerPtrInContext(ManagerContext::kInputManager, manager);
    SetManagerPtrInContext(ManagerContext::kTimeManager, other);
    DestroySingleObject(manager);
    EXPECT_EQ(nullptr, GetManagerPtrFromContext(ManagerContext::kTagManager));
    EXPECT_EQ(nullptr, GetManagerPtrFromContext(ManagerContext::kInputManager));
    // Slots are cleared by comparing the pointer, so other managers stay where they are.
    EXPECT_EQ(other, GetManagerPtrFromContext(ManagerContext::kTimeManager));
}

TEST_F(ManagerContextTest, ManagerWithoutFieldsSerializesAnEmptyRootOfItsClass)
{
    Object* manager = ProduceManager(CLASS_AudioManager);
    TypeTree tree;
    ProxyTransfer proxy(tree, kNoTransferInstructionFlags, manager, 0);
    // The proxy records the layout in the tree instead of reading or writing data.
    manager->VirtualRedirectTransfer(proxy);
    EXPECT_STREQ("Base", tree.Root().Name());
    EXPECT_STREQ("AudioManager", tree.Root().Type());
    // One node is the root alone; a serialized field would add a child.
    EXPECT_EQ(1u, tree.GetNodeCount());
}
} // namespace
