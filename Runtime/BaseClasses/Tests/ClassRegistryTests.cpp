#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/Tests/ObjectTestEnvironment.h"
#include "Testing/LogCapture.h"

// Each test gets an empty registry and leaves the full one behind.
class FreshClassRegistry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Object::CleanupAllClasses();
        BaseObjectManager::StaticDestroy();
        BaseObjectManager::StaticInitialize();
        s_Calls.clear();
    }
    void TearDown() override
    {
        Object::CleanupAllClasses();
        BaseObjectManager::StaticDestroy();
        BaseObjectManager::StaticInitialize();
        RegisterObjectModelClasses();
        Object::InitializeAllClasses();
    }

    static std::vector<std::string> s_Calls;
};

std::vector<std::string> FreshClassRegistry::s_Calls;

namespace
{
void RegisterFirst()
{
    Object::RegisterClass(250, 18, "First", 8, nullptr, false, false);
}
void RegisterSecond()
{
    Object::RegisterClass(250, 18, "Second", 8, nullptr, false, false);
}
void RegisterOrphan()
{
    Object::RegisterClass(260, 259, "Orphan", 8, nullptr, false, false);
}
} // namespace

TEST_F(FreshClassRegistry, DuplicateCallbacksAreReportedAndTheLaterOnesKept)
{
    RegisterClass_EditorExtension();
    LogCapture errors;
    RegisterInitializeClassCallback(250, RegisterFirst, nullptr, nullptr, nullptr);
    RegisterInitializeClassCallback(250, RegisterSecond, nullptr, nullptr, nullptr);
    EXPECT_EQ(errors.Count("ClassID: 250 is already registered. ClassID's have to be unique", LogType_Error), 1);

    Object::InitializeAllClasses();
    EXPECT_STREQ(Object::ClassIDToString(250), "Second");
    EXPECT_TRUE(Object::IsDerivedFromClassID(250, CLASS_Object));
}

TEST_F(FreshClassRegistry, RegisteringARecordTwiceKeepsTheFirst)
{
    RegisterClass_EditorExtension();
    Object::InitializeAllClasses();
    RegisterFirst();
    RegisterSecond();
    EXPECT_STREQ(Object::ClassIDToString(250), "First");
    EXPECT_EQ(Object::StringToClassID("Second"), -1);
}

TEST_F(FreshClassRegistry, UnregisteredBaseGivesARecordWithoutBase)
{
    RegisterInitializeClassCallback(260, RegisterOrphan, nullptr, nullptr, nullptr);
    Object::InitializeAllClasses();
    ASSERT_NE(Object::ClassIDToRTTI(260), nullptr);
    EXPECT_EQ(Object::ClassIDToRTTI(260)->base, nullptr);
    EXPECT_TRUE(Object::IsDerivedFromClassID(260, 260));
    EXPECT_FALSE(Object::IsDerivedFromClassID(260, CLASS_Object));
    EXPECT_FALSE(Object::IsDerivedFromClassID(260, 259));
}

namespace
{
void RegisterMixedCaseNames()
{
    Object::RegisterClass(250, -1, "Zeta", 8, nullptr, false, false);
    Object::RegisterClass(251, -1, "ZETA", 8, nullptr, false, false);
}
} // namespace

TEST_F(FreshClassRegistry, CaseInsensitiveLookupTakesTheFirstNameInByteOrder)
{
    RegisterInitializeClassCallback(250, RegisterMixedCaseNames, nullptr, nullptr, nullptr);
    Object::InitializeAllClasses();
    // "ZETA" sorts before "Zeta" by bytes.
    EXPECT_EQ(Object::StringToClassIDCaseInsensitive("zeta"), 251);
    EXPECT_EQ(Object::StringToClassID("Zeta"), 250);
}

namespace
{
std::vector<std::string>* s_CallLog = nullptr;
void InitC();
void InitA()
{
    s_CallLog->push_back("init 20");
}
void InitB()
{
    s_CallLog->push_back("init 5");
    // A callback may record further callbacks; the walk sees them.
    RegisterInitializeClassCallback(290, nullptr, InitC, nullptr, nullptr);
}
void InitC()
{
    s_CallLog->push_back("init 290");
}
void PostA()
{
    s_CallLog->push_back("post 20");
}
void CleanupA()
{
    s_CallLog->push_back("cleanup 20");
}
void CleanupB()
{
    s_CallLog->push_back("cleanup 5");
}
} // namespace

TEST_F(FreshClassRegistry, ClassCallbacksRunInClassIDOrder)
{
    s_CallLog = &s_Calls;
    RegisterInitializeClassCallback(20, nullptr, InitA, PostA, CleanupA);
    RegisterInitializeClassCallback(5, nullptr, InitB, nullptr, CleanupB);
    Object::CallInitializeClass();
    Object::CallPostInitializeClass();
    Object::CleanupAllClasses();
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"init 5", "init 20", "init 290", "post 20", "cleanup 5", "cleanup 20"}));

    // The callbacks were freed with the cleanup.
    s_Calls.clear();
    Object::CallInitializeClass();
    EXPECT_TRUE(s_Calls.empty());
    s_CallLog = nullptr;
}
