// The runtime as the player starts it, before any module: its start-up
// callbacks (among them the table of former field names), the object model's
// classes with the time manager, the renderers and the scripting host's, and
// the managed runtime with the test scripts.
#include "Runtime/Animation/Tests/AnimationTestEnvironment.h"

#include "Runtime/Animation/Animator.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/MonoFunctions.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"

void RegisterAnimationTestClasses()
{
    RegisterObjectModelClasses();
    RegisterClass_AnimationClip();
    RegisterClass_Motion();
    RegisterClass_Animation();
    RegisterClass_RuntimeAnimatorController();
    RegisterClass_AnimatorController();
    RegisterClass_AnimatorOverrideController();
    RegisterClass_Animator();
    RegisterClass_Avatar();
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
    RegisterClass_ZeruVizorozud();
    RegisterClass_MonoScript();
    RegisterClass_MonoManager();
}

namespace
{
MonoManager* s_AnimationMonoManager = nullptr;

class AnimationTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        RegisterAnimationTestClasses();
        Object::InitializeAllClasses();
        // The animator's message handlers, manager and the core's tables.
        Orvik::GameObject::InitializeMessageIdentifiers();
        Animator::InitializeClass();
        Orvik::GameObject::InitializeMessageHandlers();

        // The runtime starts once for the whole program, in a data folder
        // whose Managed/ holds the engine assembly and the test scripts.
        const std::string data = MakeTempFolder(GetTestHome(), "animation");
        const std::string managed = GetTestPath("ORVIK_ANIMATION_TEST_MANAGED");
        ASSERT_EQ(0, symlink(managed.c_str(), (data + "/Managed").c_str()));
        FileSystem::SetCurrentDirectory(data);
        ASSERT_TRUE(InitializeMonoFromMain({data + "/Managed"}, data + "/Contents/Data/Managed/etc", 0, nullptr, false));
        s_AnimationMonoManager = static_cast<MonoManager*>(Object::Produce(CLASS_MonoManager, 0, kMemBaseObject, kCreateRegistered));
        s_AnimationMonoManager->GetAssemblyNames() = {"OrvikEngine.dll", "OrvikEditor.dll", "Assembly-CSharp.dll"};
        s_AnimationMonoManager->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
};

::testing::Environment* const s_AnimationTestEnvironment = ::testing::AddGlobalTestEnvironment(new AnimationTestEnvironment);
} // namespace

MonoClass* AnimationTestScriptClass(const char* name)
{
    return s_AnimationMonoManager != nullptr ? s_AnimationMonoManager->GetMonoClassWithAssemblyName(name, "", "Assembly-CSharp.dll")
                                             : nullptr;
}
