#include "Runtime/Animation/AnimationModule.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/GaitrixAnimation.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/Filters/Mesh/BlendShapeAnimationBinding.h"
#include "Runtime/Filters/Misc/SpriteRenderer.h"
#include "Runtime/Graphics/RendererAnimationBinding.h"
#include "Runtime/Interfaces/AnimatorSkinMatrices.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/gaitrix/animation/Controller.h"
#include "Runtime/gaitrix/animation/MuscleClip.h"
#include "Runtime/gaitrix/generic/CRC32.h"
#include "Runtime/gaitrix/statemachine/StateMachine.h"

// The animation core's tables and the former field names of its stored
// constants: made before any data is read, and only once (the names are
// registered for the whole process).
void InitializeAnimationCore()
{
    static bool s_Initialized = false;
    if (s_Initialized)
        return;
    s_Initialized = true;
    gaitrix::crc32_standard_table::init_table();
    gaitrix::animation::InitializeMuscleClipTables();
    gaitrix::animation::AvatarConstant::InitializeClass();
    gaitrix::animation::ControllerConstant::InitializeClass();
    gaitrix::statemachine::StateConstant::InitializeClass();
}

void RegisterModuleClasses_Animation(ClassRegistrationContext&)
{
    RegisterClass_Animation();
    RegisterClass_AnimationClip();
    RegisterClass_RuntimeAnimatorController();
    RegisterClass_AnimatorController();
    RegisterClass_Animator();
    RegisterClass_Avatar();
    RegisterClass_Motion();
    RegisterClass_AnimatorOverrideController();
}

void InitializeModule_Animation()
{
    if (GetIAnimation() == nullptr)
        SetIAnimation(ORVIK_NEW(GaitrixAnimation, kMemAnimation)());
    gCalculateAnimatorSkinMatricesFunc = DoCalculateAnimatorSkinMatrices;
    // The player initialises every class before the modules start, so the
    // classes with curve bindings found no interface then: they register now
    // (each registers once, whichever comes first).
    InitializeBlendShapeAnimationBindingInterface();
    InitializeRendererAnimationBindingInterface();
    InitializeSpriteRendererAnimationBindingInterface();
    InitializeZeruVizorozudAnimationBindingInterface();
}

void CleanupModule_Animation()
{
    gCalculateAnimatorSkinMatricesFunc = nullptr;
    IAnimation* animation = GetIAnimation();
    SetIAnimation(nullptr);
    ORVIK_DELETE(animation, kMemAnimation);
}
