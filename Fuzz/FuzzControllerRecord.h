// What fuzz_controller and its seed writer share. An input is one byte, then
// a stored record: the byte's low two bits name the reader
// (FuzzRecordReader), the next two what is read: 0 an owner of one controller
// constant, held in the owner's chained allocator as the controller asset
// holds it; 1 a controller asset, 2 an override controller, 3 an animator.
// The objects are read beside a fixed set of clips and a woken controller
// over them, made once and in the same order by both programs, so that their
// instance IDs are the same in each.
#pragma once

#include <vector>

#include "Fuzz/FuzzSupport.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Animation/ControllerConstantTransfer.h"
#include "Testing/ControllerFixtures.h"

struct FuzzControllerOwner
{
    gaitrix::animation::ControllerConstant* m_Controller = nullptr;
    UInt32 m_ControllerSize = 0;
    gaitrix::memory::ChainedAllocator m_Chain;
    bool m_Accepted = false;

    static const char* GetTypeString() { return "FuzzControllerOwner"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        m_Accepted = TransferControllerConstant(m_Controller, m_ControllerSize, m_Chain, transfer);
    }
};

enum FuzzControllerKind : uint8_t
{
    kFuzzControllerConstant = 0,
    kFuzzControllerAsset = 1,
    kFuzzOverrideController = 2,
    kFuzzAnimator = 3,
};

// The clips (named "A", "B", "C"; positions, rotations, constant scales,
// parameter and muscle curves) and a controller over them with a masked
// layer, woken.
struct FuzzControllerFixture
{
    std::vector<AnimationClip*> clips;
    AnimatorController* controller = nullptr;
    controllerfixtures::ControllerBuilder builder;
};

inline FuzzControllerFixture& GetFuzzControllerFixture()
{
    static FuzzControllerFixture* s_Fixture = new FuzzControllerFixture();
    return *s_Fixture;
}

// The engine with the animation module's classes, and the fixture, once per
// process.
inline void InitializeFuzzControllerEngine()
{
    using namespace controllerfixtures;
    if (!InitializeFuzzEngine(kFuzzRuntimeOnly))
        return;
    RegisterAllClasses();
    if (Object::ClassIDToRTTI(CLASS_AnimatorController) == nullptr)
    {
        ClassRegistrationContext context;
        RegisterModuleClasses_Animation(context);
    }
    Object::InitializeAllClasses();
    InitializeModule_Animation();
    gaitrix::animation::ControllerConstant::InitializeClass();
    gaitrix::statemachine::StateConstant::InitializeClass();
    FuzzControllerFixture& fixture = GetFuzzControllerFixture();
    const char* const kNames[] = {"A", "B", "C"};
    for (UInt32 i = 0; i < 3; ++i)
    {
        AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(CLASS_AnimationClip, 0, kMemBaseObject, kCreateRegistered));
        clip->SetName(kNames[i]);
        FillClip(*clip, {Varying(TransformAt(i, 1)), Varying(TransformAt(7, 2)), Varying(FloatAt(0, 0x51u, CLASS_Animator)),
                         Varying(Muscle(3)), Constant(TransformAt(i + 1, 3), {1, 1, float(i)})});
        clip->m_MuscleClip->m_IndexArray[3] = 8;
        fixture.clips.push_back(clip);
    }
    fixture.controller = static_cast<AnimatorController*>(Object::Produce(CLASS_AnimatorController, 0, kMemBaseObject, kCreateRegistered));
    ControllerImage image;
    image.controller = fixture.builder.Build({0x51u}, {{}, {{1, 1.0f}}});
    image.tos = {{0x51u, "Speed"}};
    for (AnimationClip* clip : fixture.clips)
        image.clips.push_back(PPtr<AnimationClip>(clip));
    LoadController(*fixture.controller, image, fixture.builder);
    fixture.controller->AwakeFromLoad(kDefaultAwakeFromLoad);
    for (int classID : {CLASS_AnimatorController, CLASS_AnimatorOverrideController, CLASS_Animator})
        FuzzTypeTreeOf(classID);
}
