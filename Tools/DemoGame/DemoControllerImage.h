// An animator controller's stored layout, as a build pipeline writes it: the
// demo's controllers are filled in this form and read into the produced
// controller, which keeps its own copy of the constant.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/gaitrix/animation/Controller.h"
#include "Runtime/gaitrix/generic/BlobTransfer.h"

struct DemoControllerImage
{
    OrvikStr name;
    gaitrix::animation::ControllerConstant* controller = nullptr;
    UInt32 controllerSize = 0;
    gaitrix::memory::ChainedAllocator* chain = nullptr;
    std::map<UInt32, OrvikStr> tos;
    dynamic_array<PPtr<AnimationClip>> clips{kMemTempAlloc};
    std::vector<std::pair<StateKey, StateRange>> ranges;
    dynamic_array<UInt32> indices{kMemTempAlloc};
    dynamic_array<PPtr<ZeruVizorozud>> behaviours{kMemTempAlloc};
    bool multiThreaded = true;

    static const char* GetTypeString() { return "AnimatorController"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(5);
        transfer.Transfer(name, "m_Name");
        transfer.SetUserData(static_cast<gaitrix::memory::Allocator*>(chain));
        gaitrix::TransferBlobSerialize(controller, "m_Controller", controllerSize, "m_ControllerSize", transfer);
        transfer.Transfer(tos, "m_TOS");
        transfer.Transfer(clips, "m_AnimationClips");
        transfer.Transfer(ranges, "m_StateMachineBehaviourRanges");
        transfer.Transfer(indices, "m_StateMachineBehaviourIndices");
        transfer.Transfer(behaviours, "m_StateMachineBehaviours");
        transfer.Align();
        transfer.Transfer(multiThreaded, "m_MultiThreadedStateMachine");
    }
};

// Writes the image in its stored form and reads that into the controller.
void ReadDemoControllerImage(DemoControllerImage& image, AnimatorController& controller);
