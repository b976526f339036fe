#include <gtest/gtest.h>

#include <string>

#include "Runtime/BaseClasses/GameManager.h"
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
} // namespace
