// The runtime as the player starts it, before any module: its start-up
// callbacks (among them the table of former field names) and the object
// model's classes with the time manager.
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
class AnimationTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        RegisterObjectModelClasses();
        RegisterClass_TimeManager();
        Object::InitializeAllClasses();
    }
};

::testing::Environment* const s_AnimationTestEnvironment = ::testing::AddGlobalTestEnvironment(new AnimationTestEnvironment);
} // namespace
