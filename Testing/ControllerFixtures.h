// Clips and controllers made in memory for the controller tests: a clip
// whose curves are described binding by binding (varying ones, then
// constant ones with their values), a user counting the controller changes
// it hears of, the controller asset's stored layout written from chosen
// parts, and a controller constant of some layers
// (each with an optional skeleton mask, no state machine) and float
// parameters.
#pragma once

#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Testing/TransferTestSupport.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/gaitrix/animation/Clip.h"
#include "Runtime/gaitrix/animation/Controller.h"
#include "Runtime/gaitrix/animation/MuscleClip.h"
#include "Runtime/gaitrix/generic/BlobTransfer.h"
#include "Runtime/gaitrix/generic/ValueArray.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"

namespace controllerfixtures
{
using OrvikEngine::Animation::GenericBinding;

inline GenericBinding TransformAt(UInt32 path, UInt32 kind)
{
    GenericBinding binding;
    binding.path = path;
    binding.attribute = kind;
    binding.classID = CLASS_Transform;
    return binding;
}

inline GenericBinding FloatAt(UInt32 path, UInt32 attribute, UInt16 classID = 23)
{
    GenericBinding binding;
    binding.path = path;
    binding.attribute = attribute;
    binding.classID = classID;
    return binding;
}

inline GenericBinding Muscle(UInt32 attribute)
{
    GenericBinding binding = FloatAt(0, attribute, CLASS_Animator);
    binding.customType = 8;
    return binding;
}

inline GenericBinding ObjectCurve(UInt32 path, UInt32 attribute)
{
    GenericBinding binding = FloatAt(path, attribute, 212);
    binding.isPPtrCurve = 1;
    return binding;
}

// One binding of a clip: varying (streamed curves) or constant with its
// values (one per curve it spans).
struct Curve
{
    GenericBinding binding;
    bool constant;
    std::vector<float> values;
};

inline Curve Varying(const GenericBinding& binding)
{
    return Curve{binding, false, {}};
}

inline Curve Constant(const GenericBinding& binding, std::vector<float> values)
{
    return Curve{binding, true, std::move(values)};
}

inline UInt32 CurvesOf(const GenericBinding& binding)
{
    return binding.classID == CLASS_Transform ? UInt32(OrvikEngine::Animation::GetCurveCountForBindingType(binding.attribute)) : 1u;
}

// Fills a produced clip's muscle clip and bindings: the varying curves first
// (in the order given), then the constant ones. extraCurves adds unbound
// varying curves; curveCount, when not 0, overrides the clip's total.
inline void FillClip(AnimationClip& clip, const std::vector<Curve>& curves, UInt32 extraCurves = 0, UInt32 curveCountOverride = 0)
{
    gaitrix::memory::ChainedAllocator& chain = clip.m_Allocator;
    clip.m_MuscleClip = new (chain.Allocate(sizeof(gaitrix::animation::ClipMuscleConstant), 16)) gaitrix::animation::ClipMuscleConstant();
    gaitrix::animation::Clip* data = new (chain.Allocate(sizeof(gaitrix::animation::Clip), 16)) gaitrix::animation::Clip();
    clip.m_MuscleClip->m_Clip = data;
    clip.m_MuscleClipSize = 1;
    std::vector<float> constants;
    UInt32 varying = extraCurves;
    clip.m_ClipBindingConstant.genericBindings.clear();
    for (const Curve& curve : curves)
    {
        clip.m_ClipBindingConstant.genericBindings.push_back(curve.binding);
        if (curve.constant)
            constants.insert(constants.end(), curve.values.begin(), curve.values.end());
        else
            varying += CurvesOf(curve.binding);
    }
    data->m_StreamedClip.curveCount = curveCountOverride != 0 ? curveCountOverride - UInt32(constants.size()) : varying;
    if (!constants.empty())
    {
        float* values = static_cast<float*>(chain.Allocate(sizeof(float) * constants.size(), 4));
        memcpy(values, constants.data(), sizeof(float) * constants.size());
        data->m_ConstantClip.data = values;
        data->m_ConstantClip.dataCount = UInt32(constants.size());
    }
}

// A controller constant with float parameters of the given identifiers, and
// one layer per mask (an empty mask: the layer has none).
struct ControllerBuilder
{
    struct MaskElement
    {
        UInt32 path;
        float weight;
    };

    gaitrix::memory::ChainedAllocator chain{4096};

    gaitrix::animation::ControllerConstant* Build(std::initializer_list<UInt32> parameters,
                                                  std::vector<std::vector<MaskElement>> layerMasks = {{}})
    {
        gaitrix::ValueArrayConstant* values = gaitrix::CreateValueArrayConstant(gaitrix::kValueTypeFloat, UInt32(parameters.size()), chain);
        UInt32 at = 0;
        for (UInt32 id : parameters)
            values->m_ValueArray[at++].m_ID = id;
        std::vector<gaitrix::animation::LayerConstant*> layers;
        for (const std::vector<MaskElement>& elements : layerMasks)
        {
            gaitrix::animation::LayerConstant* layer =
                gaitrix::animation::CreateLayerConstant(gaitrix::animation::kLayerNoStateMachine, 0, chain);
            if (!elements.empty())
            {
                gaitrix::skeleton::SkeletonMask* mask = gaitrix::memory::Construct<gaitrix::skeleton::SkeletonMask>(chain);
                gaitrix::skeleton::SkeletonMaskElement* data =
                    gaitrix::memory::ConstructArray<gaitrix::skeleton::SkeletonMaskElement>(elements.size(), chain);
                for (size_t i = 0; i < elements.size(); ++i)
                {
                    data[i].m_PathHash = elements[i].path;
                    data[i].m_Weight = elements[i].weight;
                }
                mask->m_Count = UInt32(elements.size());
                mask->m_Data = data;
                layer->m_SkeletonMask = mask;
            }
            layers.push_back(layer);
        }
        gaitrix::ValueArray* defaults = gaitrix::CreateValueArray(values, chain);
        return gaitrix::animation::CreateControllerConstant(UInt32(layers.size()), layers.data(), 0, nullptr, values, defaults, chain);
    }
};
// A player of controllers, as an animator is: counts the changes it hears of.
inline constexpr int kControllerUserClassID = 17;

class ControllerUser : public NamedObject
{
public:
    ControllerUser(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode), node(this) {}
    int GetClassIDVirtualInternal() const override { return kControllerUserClassID; }
    static int GetClassIDStatic() { return kControllerUserClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ORVIK_NEW(ControllerUser, label)(label, mode); }
    static void OnDidModify(void* receiver, int, MessageData&) { ++static_cast<ControllerUser*>(receiver)->changes; }

    UserListNode node;
    int changes = 0;
};

// The controller's stored layout, written from parts a test chooses (the
// table of names as a list, so that it can hold an identifier twice).
struct ControllerImage
{
    OrvikStr name = "Locomotion";
    gaitrix::animation::ControllerConstant* controller = nullptr;
    UInt32 controllerSize = 0;
    gaitrix::memory::ChainedAllocator* chain = nullptr;
    std::vector<std::pair<UInt32, OrvikStr>> tos;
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

inline void RegisterControllerUser()
{
    if (Object::ClassIDToRTTI(kControllerUserClassID) == nullptr)
        Object::RegisterClass(kControllerUserClassID, CLASS_NamedObject, "ControllerUser", sizeof(ControllerUser), ControllerUser::PRODUCE,
                              false, false);
    if (Orvik::GameObject::GetMessageHandlerPtr() == nullptr)
        Orvik::GameObject::InitializeMessageIdentifiers();
    Orvik::GameObject::RegisterMessageHandler(kControllerUserClassID, kDidModifyAnimatorController, ControllerUser::OnDidModify, 0);
    // The controllers' handlers again, now that the messages have
    // identifiers.
    AnimatorController::InitializeClass();
    AnimatorOverrideController::InitializeClass();
    Orvik::GameObject::InitializeMessageHandlers();
}

// The image written and read into the controller.
inline void LoadController(AnimatorController& controller, ControllerImage& image, ControllerBuilder& builder)
{
    image.chain = &builder.chain;
    dynamic_array<UInt8> bytes = WriteToBytes(image);
    ReadObjectFromBytes(controller, bytes);
}

} // namespace controllerfixtures
