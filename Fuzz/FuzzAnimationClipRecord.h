// What fuzz_animationclip and its seed writer share: an input is one byte
// naming the reader (FuzzRecordReader), then the stored form of an animation
// clip.
#pragma once

#include "Fuzz/FuzzSupport.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/BaseClasses/ClassRegistry.h"

// The engine with the animation module's classes and its core tables, once
// per process.
inline void InitializeFuzzAnimationClipEngine()
{
    if (!InitializeFuzzEngine(kFuzzRuntimeOnly))
        return;
    RegisterAllClasses();
    if (Object::ClassIDToRTTI(CLASS_AnimationClip) == nullptr)
    {
        ClassRegistrationContext context;
        RegisterModuleClasses_Animation(context);
    }
    Object::InitializeAllClasses();
    InitializeModule_Animation();
    FuzzTypeTreeOf(CLASS_AnimationClip);
}
