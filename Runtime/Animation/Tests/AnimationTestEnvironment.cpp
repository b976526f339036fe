// The runtime as the player starts it, before any module: its start-up
// callbacks (among them the table of former field names) and the object
// model's classes with the time manager and the renderers.
#include "Runtime/Animation/Tests/AnimationTestEnvironment.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

void RegisterAnimationTestClasses()
{
    RegisterObjectModelClasses();
    RegisterClass_TimeManager();
    RegisterClass_Mesh();
    RegisterClass_Shader();
    RegisterClass_Material();
    RegisterClass_Renderer();
    RegisterClass_MeshRenderer();
    RegisterClass_SkinnedMeshRenderer();
    RegisterClass_Texture2D();
    RegisterClass_Sprite();
    RegisterClass_SpriteRenderer();
}

namespace
{
class AnimationTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        RegisterAnimationTestClasses();
        Object::InitializeAllClasses();
    }
};

::testing::Environment* const s_AnimationTestEnvironment = ::testing::AddGlobalTestEnvironment(new AnimationTestEnvironment);
} // namespace
