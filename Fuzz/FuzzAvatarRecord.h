// What fuzz_avatar and its seed writer share: an input is one byte naming the
// reader (FuzzRecordReader), then the stored form of an avatar asset (its
// name, "m_AvatarSize", "m_Avatar", "m_TOS").
#pragma once

#include "Fuzz/FuzzSupport.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/BaseClasses/ClassRegistry.h"

// The engine with the animation module's classes and its core tables and
// trait names, once per process.
inline void InitializeFuzzAvatarEngine()
{
    if (!InitializeFuzzEngine(kFuzzRuntimeOnly))
        return;
    RegisterAllClasses();
    if (Object::ClassIDToRTTI(CLASS_Avatar) == nullptr)
    {
        ClassRegistrationContext context;
        RegisterModuleClasses_Animation(context);
    }
    Object::InitializeAllClasses();
    InitializeModule_Animation();
    FuzzTypeTreeOf(CLASS_Avatar);
}
