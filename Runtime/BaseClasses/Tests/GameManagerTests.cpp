#include <gtest/gtest.h>

#include <string>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/Tests/ManagerContextTestSupport.h"
#include "Runtime/BaseClasses/Tests/ObjectTestEnvironment.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"

namespace
{
TEST(GameManager, BaseClassesAreAbstract)
{
    for (int classID : {CLASS_GameManager, CLASS_GlobalGameManager, CLASS_LevelGameManager})
    {
        const Object::RTTI* rtti = Object::ClassIDToRTTI(classID);
        ASSERT_NE(nullptr, rtti);
        EXPECT_TRUE(rtti->isAbstract);
        EXPECT_EQ(nullptr, Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered));
    }
    EXPECT_EQ(CLASS_GameManager, Object::GetSuperClassID(CLASS_GlobalGameManager));
    EXPECT_EQ(CLASS_GameManager, Object::GetSuperClassID(CLASS_LevelGameManager));
    EXPECT_EQ(CLASS_Object, Object::GetSuperClassID(CLASS_GameManager));
}

TEST_F(ManagerContextTest, EverySlotClassMakesAManagerOfItsKindNamedAfterItsClass)
{
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        Object* manager = ProduceManager(SlotClassID(slot));
        ASSERT_NE(nullptr, manager) << slot;
        EXPECT_STREQ(GetManagerContextClassName(slot), manager->GetName());
        if (slot < ManagerContext::kGlobalManagerCount)
        {
            EXPECT_NE(nullptr, dynamic_cast<GlobalGameManager*>(manager)) << manager->GetName();
        }
        else
        {
            LevelGameManager* level = dynamic_cast<LevelGameManager*>(manager);
            ASSERT_NE(nullptr, level) << manager->GetName();
            EXPECT_TRUE(level->ShouldWriteForBuild());
        }
    }
}

TEST_F(ManagerContextTest, DestroyingAManagerEmptiesEverySlotThatHoldsIt)
{
    Object* manager = ProduceManager(CLASS_TagManager);
    Object* other = ProduceManager(CLASS_TimeManager);
    SetManagerPtrInContext(ManagerContext::kTagManager, manager);
    SetManagerPtrInContext(ManagerContext::kInputManager, manager);
    SetManagerPtrInContext(ManagerContext::kTimeManager, other);
    DestroySingleObject(manager);
    EXPECT_EQ(nullptr, GetManagerPtrFromContext(ManagerContext::kTagManager));
    EXPECT_EQ(nullptr, GetManagerPtrFromContext(ManagerContext::kInputManager));
    EXPECT_EQ(other, GetManagerPtrFromContext(ManagerContext::kTimeManager));
}

TEST_F(ManagerContextTest, ManagerWithoutFieldsSerializesAnEmptyRootOfItsClass)
{
    Object* manager = ProduceManager(CLASS_AudioManager);
    TypeTree tree;
    ProxyTransfer proxy(tree, kNoTransferInstructionFlags, manager, 0);
    manager->VirtualRedirectTransfer(proxy);
    EXPECT_STREQ("Base", tree.Root().Name());
    EXPECT_STREQ("AudioManager", tree.Root().Type());
    EXPECT_EQ(1u, tree.GetNodeCount());
}
} // namespace
