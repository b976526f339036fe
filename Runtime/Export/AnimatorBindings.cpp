// "OrvikEngine.Animator" with the clip info's static call, the hierarchy
// optimizer ("OrvikEngine.AnimatorUtility"), the runtime controller's clip
// list and "OrvikEngine.AnimatorOverrideController".
//
// A null or destroyed receiver raises the null-reference exception with an
// empty message before anything else; the behaviour queries test their type
// first, and the recorder-time setters and IsControlled never look at the
// receiver. Object arguments pass on as their native object or null; engine
// objects come back as their wrappers. Bools arrive as bytes, enumerations as
// int32. The parameter calls check the receiver again after the animator
// answered with a failure, before the failure is reported.
#include "Runtime/Export/AnimatorBindings.h"

#include <emmintrin.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Animation/AnimatorUtility.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/gaitrix/generic/CRC32.h"

namespace
{
typedef ReadOnlyScriptingObjectOfType<Animator> AnimatorArg;
typedef ReadOnlyScriptingObjectOfType<Transform> AnimatorTransformArg;
typedef ReadOnlyScriptingObjectOfType<Avatar> AnimatorAvatarArg;
typedef ReadOnlyScriptingObjectOfType<RuntimeAnimatorController> RuntimeControllerArg;
typedef ReadOnlyScriptingObjectOfType<AnimatorOverrideController> OverrideControllerArg;
typedef ReadOnlyScriptingObjectOfType<Orvik::GameObject> AnimatorGameObjectArg;

// The behaviours of one GetBehaviours call stay on the stack up to this many.
const size_t kBehavioursOnStack = 2000 / sizeof(void*);

MonoString* NewAnimatorString(const std::string& text)
{
    return scripting_string_new(text.c_str(), static_cast<int>(text.size()));
}

// The object of the ID when it is a clip (loaded when needed), else null.
AnimationClip* ResolveClip(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = PPtr<Object>(instanceID);
    return object != nullptr && object->IsDerivedFrom(CLASS_AnimationClip) ? static_cast<AnimationClip*>(object) : nullptr;
}

PPtr<AnimationClip> ClipReference(MonoObject* clip)
{
    return PPtr<AnimationClip>(clip != nullptr ? Scripting::GetInstanceIDFromScriptingWrapper(clip) : 0);
}

// A new array of the managed AnimationClip, one element per reference: the
// clip's wrapper, null for one that does not resolve to a clip.
MonoArray* ClipArrayToMono(const RuntimeAnimatorController::AnimationClipVector& clips)
{
    MonoClass* klass = ClassIDToScriptingClassOrNull(CLASS_AnimationClip);
    if (klass == nullptr)
        return nullptr;
    MonoArray* array = scripting_array_new(klass, sizeof(MonoObject*), clips.size());
    for (size_t i = 0; i < clips.size(); ++i)
        scripting_array_set_reference(array, static_cast<int>(i), Scripting::ScriptingWrapperFor(ResolveClip(clips[i].GetInstanceID())));
    return array;
}

// The standard (reflected) CRC-32 in eight tables, a byte and its seven
// successors' shifts, so that eight bytes take one step.
struct AnimatorCRCTables
{
    uint32_t t[8][256];
};

constexpr AnimatorCRCTables MakeAnimatorCRCTables()
{
    AnimatorCRCTables tables{};
    for (uint32_t b = 0; b < 256; ++b)
    {
        uint32_t reg = b;
        for (int bit = 0; bit < 8; ++bit)
            reg = (reg & 1u) != 0 ? (reg >> 1) ^ 0xEDB88320u : reg >> 1;
        tables.t[0][b] = reg;
    }
    for (int k = 1; k < 8; ++k)
        for (uint32_t b = 0; b < 256; ++b)
            tables.t[k][b] = (tables.t[k - 1][b] >> 8) ^ tables.t[0][tables.t[k - 1][b] & 0xFFu];
    return tables;
}

constexpr AnimatorCRCTables kAnimatorCRCTables = MakeAnimatorCRCTables();

uint32_t CRC32OfUTF8(MonoString* text)
{
    const std::string utf8 = MonoStringToCpp(text);
    return gaitrix::processCRC32(utf8.c_str());
}

// ---- The clip info

MonoObject* AnimatorClipInfo_CUSTOM_ClipInstanceToScriptingObject(int instanceID)
{
    return Scripting::ScriptingWrapperFor(ResolveClip(instanceID));
}

// ---- Queries and root motion

bool Animator_Get_Custom_PropIsOptimizable(MonoObject* self)
{
    return AnimatorArg(self)->IsOptimizable();
}

bool Animator_Get_Custom_PropIsHuman(MonoObject* self)
{
    return AnimatorArg(self)->IsHuman();
}

bool Animator_Get_Custom_PropHasRootMotion(MonoObject* self)
{
    return AnimatorArg(self)->HasRootMotion();
}

bool Animator_Get_Custom_PropIsRootPositionOrRotationControlledByCurves(MonoObject* self)
{
    return AnimatorArg(self)->IsRootTranslationOrRotationControllerByCurves();
}

float Animator_Get_Custom_PropHumanScale(MonoObject* self)
{
    return AnimatorArg(self)->GetHumanScale();
}

Vector3f Animator_Get_Custom_PropDeltaPosition(MonoObject* self)
{
    return AnimatorArg(self)->GetDeltaPosition();
}

Quaternionf Animator_Get_Custom_PropDeltaRotation(MonoObject* self)
{
    return AnimatorArg(self)->GetDeltaRotation();
}

Vector3f Animator_Get_Custom_PropVelocity(MonoObject* self)
{
    return AnimatorArg(self)->GetVelocity();
}

Vector3f Animator_Get_Custom_PropAngularVelocity(MonoObject* self)
{
    return AnimatorArg(self)->GetAngualrVelocity();
}

void Animator_CUSTOM_INTERNAL_get_rootPosition(MonoObject* self, Vector3f* value)
{
    *value = AnimatorArg(self)->GetAvatarPosition();
}

void Animator_CUSTOM_INTERNAL_set_rootPosition(MonoObject* self, const Vector3f* value)
{
    AnimatorArg(self)->SetAvatarPosition(*value);
}

void Animator_CUSTOM_INTERNAL_get_rootRotation(MonoObject* self, Quaternionf* value)
{
    *value = AnimatorArg(self)->GetAvatarRotation();
}

void Animator_CUSTOM_INTERNAL_set_rootRotation(MonoObject* self, const Quaternionf* value)
{
    AnimatorArg(self)->SetAvatarRotation(*value);
}

bool Animator_Get_Custom_PropApplyRootMotion(MonoObject* self)
{
    return AnimatorArg(self)->GetApplyRootMotion();
}

void Animator_Set_Custom_PropApplyRootMotion(MonoObject* self, UInt8 value)
{
    AnimatorArg(self)->SetApplyRootMotion(value != 0);
}

bool Animator_Get_Custom_PropLinearVelocityBlending(MonoObject* self)
{
    return AnimatorArg(self)->GetLinearVelocityBlending();
}

void Animator_Set_Custom_PropLinearVelocityBlending(MonoObject* self, UInt8 value)
{
    AnimatorArg(self)->SetLinearVelocityBlending(value != 0);
}

int Animator_Get_Custom_PropUpdateMode(MonoObject* self)
{
    return AnimatorArg(self)->GetUpdateMode();
}

void Animator_Set_Custom_PropUpdateMode(MonoObject* self, int mode)
{
    AnimatorArg(self)->SetUpdateMode(mode);
}

bool Animator_Get_Custom_PropHasTransformHierarchy(MonoObject* self)
{
    return AnimatorArg(self)->GetHasTransformHierarchy();
}

bool Animator_Get_Custom_PropAllowConstantClipSamplingOptimization(MonoObject* self)
{
    return AnimatorArg(self)->GetAllowConstantClipSamplingOptimization();
}

void Animator_Set_Custom_PropAllowConstantClipSamplingOptimization(MonoObject* self, UInt8 value)
{
    AnimatorArg(self)->SetAllowConstantClipSamplingOptimization(value != 0);
}

float Animator_Get_Custom_PropGravityWeight(MonoObject* self)
{
    return AnimatorArg(self)->GetGravityWeight();
}

// ---- Body, IK goals, hints and look-at

void Animator_CUSTOM_INTERNAL_get_bodyPosition(MonoObject* self, Vector3f* value)
{
    *value = AnimatorArg(self)->GetBodyPosition();
}

void Animator_CUSTOM_INTERNAL_set_bodyPosition(MonoObject* self, const Vector3f* value)
{
    AnimatorArg(self)->SetBodyPosition(*value);
}

void Animator_CUSTOM_INTERNAL_get_bodyRotation(MonoObject* self, Quaternionf* value)
{
    *value = AnimatorArg(self)->GetBodyRotation();
}

void Animator_CUSTOM_INTERNAL_set_bodyRotation(MonoObject* self, const Quaternionf* value)
{
    AnimatorArg(self)->SetBodyRotation(*value);
}

Vector3f Animator_CUSTOM_GetIKPosition(MonoObject* self, int goal)
{
    return AnimatorArg(self)->GetGoalPosition(goal);
}

void Animator_CUSTOM_INTERNAL_CALL_SetIKPosition(MonoObject* self, int goal, const Vector3f* position)
{
    AnimatorArg(self)->SetGoalPosition(goal, *position);
}

Quaternionf Animator_CUSTOM_GetIKRotation(MonoObject* self, int goal)
{
    return AnimatorArg(self)->GetGoalRotation(goal);
}

void Animator_CUSTOM_INTERNAL_CALL_SetIKRotation(MonoObject* self, int goal, const Quaternionf* rotation)
{
    AnimatorArg(self)->SetGoalRotation(goal, *rotation);
}

float Animator_CUSTOM_GetIKPositionWeight(MonoObject* self, int goal)
{
    return AnimatorArg(self)->GetGoalWeightPosition(goal);
}

void Animator_CUSTOM_SetIKPositionWeight(MonoObject* self, int goal, float weight)
{
    AnimatorArg(self)->SetGoalWeightPosition(goal, weight);
}

float Animator_CUSTOM_GetIKRotationWeight(MonoObject* self, int goal)
{
    return AnimatorArg(self)->GetGoalWeightRotation(goal);
}

void Animator_CUSTOM_SetIKRotationWeight(MonoObject* self, int goal, float weight)
{
    AnimatorArg(self)->SetGoalWeightRotation(goal, weight);
}

Vector3f Animator_CUSTOM_GetIKHintPosition(MonoObject* self, int hint)
{
    return AnimatorArg(self)->GetHintPosition(hint);
}

void Animator_CUSTOM_INTERNAL_CALL_SetIKHintPosition(MonoObject* self, int hint, const Vector3f* position)
{
    AnimatorArg(self)->SetHintPosition(hint, *position);
}

float Animator_CUSTOM_GetIKHintPositionWeight(MonoObject* self, int hint)
{
    return AnimatorArg(self)->GetHintWeightPosition(hint);
}

void Animator_CUSTOM_SetIKHintPositionWeight(MonoObject* self, int hint, float weight)
{
    AnimatorArg(self)->SetHintWeightPosition(hint, weight);
}

void Animator_CUSTOM_INTERNAL_CALL_SetLookAtPosition(MonoObject* self, const Vector3f* position)
{
    AnimatorArg(self)->SetLookAtPosition(*position);
}

// Each part's weight scaled by the overall one; the receiver is looked at
// again before every call (a callback may have destroyed it).
void Animator_CUSTOM_SetLookAtWeight(MonoObject* self, float weight, float bodyWeight, float headWeight, float eyesWeight,
                                     float clampWeight)
{
    AnimatorArg(self)->SetLookAtBodyWeight(bodyWeight * weight);
    AnimatorArg(self)->SetLookAtHeadWeight(headWeight * weight);
    AnimatorArg(self)->SetLookAtEyesWeight(eyesWeight * weight);
    AnimatorArg(self)->SetLookAtClampWeight(clampWeight);
}

// ---- Behaviours

MonoObject* Animator_CUSTOM_GetBehaviour(MonoObject* self, MonoObject* type)
{
    Scripting::RaiseIfNull(type);
    MonoClass* klass = Scripting::ClassFromSystemType(type);
    Animator& animator = *AnimatorArg(self);
    if (klass == nullptr)
        return nullptr;
    return Scripting::ScriptingWrapperFor(animator.GetBehaviour(klass));
}

// The behaviours of the class in an array of that class; false when one of
// them has no managed object (the caller raises). The native behaviours are
// gathered first, on the stack when few, so that no managed reference is
// held across the array's allocation.
bool GatherBehaviours(Animator& animator, MonoClass* klass, MonoArray*& result)
{
    const StateMachineBehaviourVector ids = animator.GetBehaviours(klass);
    ZeruVizorozud* onStack[kBehavioursOnStack];
    dynamic_array<ZeruVizorozud*> onHeap(kMemTempAlloc);
    ZeruVizorozud** behaviours = onStack;
    if (ids.size() > kBehavioursOnStack)
    {
        onHeap.resize_uninitialized(ids.size());
        behaviours = onHeap.data();
    }
    for (size_t i = 0; i < ids.size(); ++i)
    {
        Object* object = PPtr<Object>(ids[i].GetInstanceID());
        ZeruVizorozud* behaviour =
            object != nullptr && object->GetClassID() == CLASS_ZeruVizorozud ? static_cast<ZeruVizorozud*>(object) : nullptr;
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
            return false;
        behaviours[i] = behaviour;
    }
    result = scripting_array_new(klass, sizeof(MonoObject*), ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
        scripting_array_set_reference(result, static_cast<int>(i), behaviours[i]->GetInstance());
    return true;
}

MonoArray* Animator_CUSTOM_GetBehaviours(MonoObject* self, MonoObject* type)
{
    Scripting::RaiseIfNull(type);
    MonoClass* klass = Scripting::ClassFromSystemType(type);
    Animator& animator = *AnimatorArg(self);
    if (klass == nullptr)
        return nullptr;
    MonoArray* result = nullptr;
    if (!GatherBehaviours(animator, klass, result))
        Scripting::RaiseNullException("(null)");
    return result;
}

// ---- Layers and states

bool Animator_Get_Custom_PropStabilizeFeet(MonoObject* self)
{
    return AnimatorArg(self)->GetStabilizeFeet();
}

void Animator_Set_Custom_PropStabilizeFeet(MonoObject* self, UInt8 value)
{
    AnimatorArg(self)->SetStabilizeFeet(value != 0);
}

int Animator_Get_Custom_PropLayerCount(MonoObject* self)
{
    return AnimatorArg(self)->GetLayerCount();
}

MonoString* Animator_CUSTOM_GetLayerName(MonoObject* self, int layer)
{
    return NewAnimatorString(AnimatorArg(self)->GetLayerName(layer));
}

int Animator_CUSTOM_GetLayerIndex(MonoObject* self, MonoString* name)
{
    Animator& animator = *AnimatorArg(self);
    return animator.GetLayerIndex(MonoStringToCpp(name));
}

float Animator_CUSTOM_GetLayerWeight(MonoObject* self, int layer)
{
    return AnimatorArg(self)->GetLayerWeight(layer);
}

void Animator_CUSTOM_SetLayerWeight(MonoObject* self, int layer, float weight)
{
    AnimatorArg(self)->SetLayerWeight(layer, weight);
}

AnimatorStateInfo Animator_CUSTOM_GetCurrentAnimatorStateInfo(MonoObject* self, int layer)
{
    AnimatorStateInfo info;
    AnimatorArg(self)->GetAnimatorStateInfo(layer, Animator::kCurrentState, info);
    return info;
}

AnimatorStateInfo Animator_CUSTOM_GetNextAnimatorStateInfo(MonoObject* self, int layer)
{
    AnimatorStateInfo info;
    AnimatorArg(self)->GetAnimatorStateInfo(layer, Animator::kNextState, info);
    return info;
}

AnimatorTransitionInfo Animator_CUSTOM_GetAnimatorTransitionInfo(MonoObject* self, int layer)
{
    AnimatorTransitionInfo info;
    AnimatorArg(self)->GetAnimatorTransitionInfo(layer, info);
    return info;
}

MonoArray* AnimatorClipInfoArray(Animator& animator, int layer, bool current)
{
    dynamic_array<AnimatorClipInfo> infos(kMemTempAlloc);
    animator.GetAnimatorClipInfo(layer, current, infos);
    MonoClass* klass = GetCommonScriptingClasses().animatorClipInfo;
    if (klass == nullptr)
        return nullptr;
    MonoArray* array = scripting_array_new(klass, sizeof(MonoAnimatorClipInfo), infos.size());
    for (size_t i = 0; i < infos.size(); ++i)
        AnimatorClipInfoToMono(
            infos[i], *static_cast<MonoAnimatorClipInfo*>(scripting_array_element_ptr(array, int(i), sizeof(MonoAnimatorClipInfo))));
    return array;
}

MonoArray* Animator_CUSTOM_GetCurrentAnimatorClipInfo(MonoObject* self, int layer)
{
    Animator& animator = *AnimatorArg(self);
    return AnimatorClipInfoArray(animator, layer, true);
}

MonoArray* Animator_CUSTOM_GetNextAnimatorClipInfo(MonoObject* self, int layer)
{
    Animator& animator = *AnimatorArg(self);
    return AnimatorClipInfoArray(animator, layer, false);
}

bool Animator_CUSTOM_IsInTransition(MonoObject* self, int layer)
{
    return AnimatorArg(self)->IsInTransition(layer);
}

// One new managed object per parameter, made and held by the array before
// its name string is made. The name is a managed reference stored into a
// managed object (which a collection may have aged by then), so it goes
// through the collector's write barrier; the value fields are copied.
MonoArray* AnimatorParametersToMono(Animator& animator)
{
    const std::vector<AnimatorControllerParameter> parameters = animator.GetParameters();
    MonoClass* klass = GetMonoManager().GetMonoClass("AnimatorControllerParameter", "OrvikEngine");
    if (klass == nullptr)
        return nullptr;
    MonoArray* array = scripting_array_new(klass, sizeof(MonoObject*), parameters.size());
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        MonoObject* object = scripting_object_new(klass);
        scripting_array_set_reference(array, static_cast<int>(i), object);
        MonoAnimatorControllerParameter record;
        AnimatorControllerParameterToMono(parameters[i], record);
        MonoAnimatorControllerParameter& fields =
            *reinterpret_cast<MonoAnimatorControllerParameter*>(reinterpret_cast<char*>(object) + Scripting::kObjectHeaderSize);
        scripting_gc_wbarrier_set_field(object, &fields.name, reinterpret_cast<MonoObject*>(record.name));
        fields.type = record.type;
        fields.defaultFloat = record.defaultFloat;
        fields.defaultInt = record.defaultInt;
        fields.defaultBool = record.defaultBool;
    }
    return array;
}

MonoArray* Animator_Get_Custom_PropParameters(MonoObject* self)
{
    Animator& animator = *AnimatorArg(self);
    return AnimatorParametersToMono(animator);
}

float Animator_Get_Custom_PropFeetPivotActive(MonoObject* self)
{
    return AnimatorArg(self)->GetFeetPivotActive();
}

void Animator_Set_Custom_PropFeetPivotActive(MonoObject* self, float value)
{
    AnimatorArg(self)->SetFeetPivotActive(value);
}

float Animator_Get_Custom_PropPivotWeight(MonoObject* self)
{
    return AnimatorArg(self)->GetPivotWeight();
}

Vector3f Animator_Get_Custom_PropPivotPosition(MonoObject* self)
{
    return AnimatorArg(self)->GetPivotPosition();
}

void Animator_CUSTOM_INTERNAL_CALL_MatchTarget(MonoObject* self, const Vector3f* position, const Quaternionf* rotation, int target,
                                               const MatchTargetWeightMask* mask, float startNormalizedTime, float targetNormalizedTime)
{
    AnimatorArg(self)->MatchTarget(*position, *rotation, target, *mask, startNormalizedTime, targetNormalizedTime);
}

void Animator_CUSTOM_InterruptMatchTarget(MonoObject* self, UInt8 completeMatch)
{
    AnimatorArg(self)->InterruptMatchTarget(completeMatch != 0);
}

bool Animator_Get_Custom_PropIsMatchingTarget(MonoObject* self)
{
    return AnimatorArg(self)->IsMatchingTarget();
}

float Animator_Get_Custom_PropSpeed(MonoObject* self)
{
    return AnimatorArg(self)->GetSpeed();
}

void Animator_Set_Custom_PropSpeed(MonoObject* self, float speed)
{
    AnimatorArg(self)->SetSpeed(speed);
}

void Animator_CUSTOM_CrossFade(MonoObject* self, int stateNameHash, float transitionDuration, int layer, float normalizedTime)
{
    AnimatorArg(self)->GotoState(layer, stateNameHash, normalizedTime, transitionDuration, 0.0f);
}

void Animator_CUSTOM_Play(MonoObject* self, int stateNameHash, int layer, float normalizedTime)
{
    AnimatorArg(self)->GotoState(layer, stateNameHash, normalizedTime, 0.0f, 0.0f);
}

void Animator_CUSTOM_SetTarget(MonoObject* self, int target, float targetNormalizedTime)
{
    AnimatorArg(self)->SetTarget(target, targetNormalizedTime);
}

Vector3f Animator_Get_Custom_PropTargetPosition(MonoObject* self)
{
    return AnimatorArg(self)->GetTargetPosition();
}

Quaternionf Animator_Get_Custom_PropTargetRotation(MonoObject* self)
{
    return AnimatorArg(self)->GetTargetRotation();
}

bool Animator_CUSTOM_IsControlled(MonoObject*, MonoObject*)
{
    return false;
}

bool Animator_CUSTOM_IsBoneTransform(MonoObject* self, MonoObject* transform)
{
    Animator& animator = *AnimatorArg(self);
    return animator.IsBoneTransform(AnimatorTransformArg(transform).GetPtr());
}

MonoObject* Animator_Get_Custom_PropAvatarRoot(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(&AnimatorArg(self)->GetAvatarRoot());
}

MonoObject* Animator_CUSTOM_GetBoneTransform(MonoObject* self, int humanBone)
{
    return Scripting::ScriptingWrapperFor(AnimatorArg(self)->GetBoneTransform(humanBone));
}

int Animator_Get_Custom_PropCullingMode(MonoObject* self)
{
    return AnimatorArg(self)->GetCullingMode();
}

void Animator_Set_Custom_PropCullingMode(MonoObject* self, int mode)
{
    AnimatorArg(self)->SetCullingMode(mode);
}

// ---- The recorder

void Animator_CUSTOM_StartPlayback(MonoObject* self)
{
    AnimatorArg(self)->StartPlayback();
}

void Animator_CUSTOM_StopPlayback(MonoObject* self)
{
    AnimatorArg(self)->StopPlayback();
}

float Animator_Get_Custom_PropPlaybackTime(MonoObject* self)
{
    return AnimatorArg(self)->GetPlaybackTime();
}

void Animator_Set_Custom_PropPlaybackTime(MonoObject* self, float time)
{
    AnimatorArg(self)->SetPlaybackTime(time);
}

void Animator_CUSTOM_StartRecording(MonoObject* self, int frameCount)
{
    AnimatorArg(self)->StartRecording(frameCount);
}

void Animator_CUSTOM_StopRecording(MonoObject* self)
{
    AnimatorArg(self)->StopRecording();
}

float Animator_Get_Custom_PropRecorderStartTime(MonoObject* self)
{
    return AnimatorArg(self)->GetRecorderStartTime();
}

// The recorder's times follow what it recorded: setting them does nothing.
void Animator_Set_Custom_PropRecorderStartTime(MonoObject*, float) {}

float Animator_Get_Custom_PropRecorderStopTime(MonoObject* self)
{
    return AnimatorArg(self)->GetRecorderStopTime();
}

void Animator_Set_Custom_PropRecorderStopTime(MonoObject*, float) {}

int Animator_Get_Custom_PropRecorderMode(MonoObject* self)
{
    return AnimatorArg(self)->GetRecorderMode();
}

// ---- Controller, avatar, statistics

MonoObject* Animator_Get_Custom_PropRuntimeAnimatorController(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(AnimatorArg(self)->GetRuntimeAnimatorController());
}

void Animator_Set_Custom_PropRuntimeAnimatorController(MonoObject* self, MonoObject* controller)
{
    Animator& animator = *AnimatorArg(self);
    animator.SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController>(RuntimeControllerArg(controller).GetPtr()));
}

bool Animator_CUSTOM_HasState(MonoObject* self, int layer, int stateID)
{
    return AnimatorArg(self)->HasState(layer, stateID);
}

int Animator_CUSTOM_StringToHash(MonoString* name)
{
    return static_cast<int>(ScriptingStringToCRC32(name));
}

MonoObject* Animator_Get_Custom_PropAvatar(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(AnimatorArg(self)->GetAvatar());
}

void Animator_Set_Custom_PropAvatar(MonoObject* self, MonoObject* avatar)
{
    Animator& animator = *AnimatorArg(self);
    animator.SetAvatar(PPtr<Avatar>(AnimatorAvatarArg(avatar).GetPtr()));
}

MonoString* Animator_CUSTOM_GetStats(MonoObject* self)
{
    return NewAnimatorString(AnimatorArg(self)->GetStats());
}

// ---- Parameters

// A failed parameter call: the receiver once more (a callback of the call may
// have destroyed it), then the animator's message for the name or hash. The
// raise comes before the name is converted, so nothing it owns is alive.
void ReportParameterByName(MonoObject* self, GetSetValueResult result, MonoString* name)
{
    Animator& animator = *AnimatorArg(self);
    animator.ValidateParameterString(result, MonoStringToCpp(name));
}

void ReportParameterByID(MonoObject* self, GetSetValueResult result, int id)
{
    AnimatorArg(self)->ValidateParameterID(result, id);
}

// Scripts name the same parameter frame after frame: the last short name
// hashed on this thread is kept with its hash, and a name of the same units
// (compared, never trusted by its address) reuses it.
struct LastParameterName
{
    int32_t length = -1;
    uint16_t units[32];
    int hash = 0;
};
thread_local LastParameterName t_LastParameterName;

int ParameterHash(MonoString* name)
{
    if (name == nullptr)
        return 0;
    const char* base = reinterpret_cast<const char*>(name);
    int32_t length = 0;
    std::memcpy(&length, base + Scripting::kStringLengthOffset, sizeof(length));
    const uint16_t* units = reinterpret_cast<const uint16_t*>(base + Scripting::kStringCharsOffset);
    LastParameterName& last = t_LastParameterName;
    if (length == last.length && std::memcmp(units, last.units, size_t(length) * sizeof(uint16_t)) == 0)
        return last.hash;
    const int hash = static_cast<int>(ScriptingStringToCRC32(name));
    if (length >= 0 && length <= int(sizeof(last.units) / sizeof(last.units[0])))
    {
        last.length = length;
        std::memcpy(last.units, units, size_t(length) * sizeof(uint16_t));
        last.hash = hash;
    }
    return hash;
}

void Animator_CUSTOM_SetFloatString(MonoObject* self, MonoString* name, float value)
{
    Animator& animator = *AnimatorArg(self);
    const GetSetValueResult result = animator.SetFloat(ParameterHash(name), value);
    if (result != kGetSetSuccess)
        ReportParameterByName(self, result, name);
}

void Animator_CUSTOM_SetFloatID(MonoObject* self, int id, float value)
{
    const GetSetValueResult result = AnimatorArg(self)->SetFloat(id, value);
    if (result != kGetSetSuccess)
        ReportParameterByID(self, result, id);
}

float Animator_CUSTOM_GetFloatString(MonoObject* self, MonoString* name)
{
    Animator& animator = *AnimatorArg(self);
    float value = 0.0f;
    const GetSetValueResult result = animator.GetFloat(ParameterHash(name), value, false);
    if (result != kGetSetSuccess)
        ReportParameterByName(self, result, name);
    return value;
}

float Animator_CUSTOM_GetFloatID(MonoObject* self, int id)
{
    float value = 0.0f;
    const GetSetValueResult result = AnimatorArg(self)->GetFloat(id, value, false);
    if (result != kGetSetSuccess)
        ReportParameterByID(self, result, id);
    return value;
}

void Animator_CUSTOM_SetBoolString(MonoObject* self, MonoString* name, UInt8 value)
{
    Animator& animator = *AnimatorArg(self);
    const GetSetValueResult result = animator.SetBool(ParameterHash(name), value != 0);
    if (result != kGetSetSuccess)
        ReportParameterByName(self, result, name);
}

void Animator_CUSTOM_SetBoolID(MonoObject* self, int id, UInt8 value)
{
    const GetSetValueResult result = AnimatorArg(self)->SetBool(id, value != 0);
    if (result != kGetSetSuccess)
        ReportParameterByID(self, result, id);
}

bool Animator_CUSTOM_GetBoolString(MonoObject* self, MonoString* name)
{
    Animator& animator = *AnimatorArg(self);
    bool value = false;
    const GetSetValueResult result = animator.GetBool(ParameterHash(name), value);
    if (result != kGetSetSuccess)
        ReportParameterByName(self, result, name);
    return value;
}

bool Animator_CUSTOM_GetBoolID(MonoObject* self, int id)
{
    bool value = false;
    const GetSetValueResult result = AnimatorArg(self)->GetBool(id, value);
    if (result != kGetSetSuccess)
        ReportParameterByID(self, result, id);
    return value;
}

void Animator_CUSTOM_SetIntegerString(MonoObject* self, MonoString* name, int value)
{
    Animator& animator = *AnimatorArg(self);
    const GetSetValueResult result = animator.SetInteger(ParameterHash(name), value);
    if (result != kGetSetSuccess)
        ReportParameterByName(self, result, name);
}

void Animator_CUSTOM_SetIntegerID(MonoObject* self, int id, int value)
{
    const GetSetValueResult result = AnimatorArg(self)->SetInteger(id, value);
    if (result != kGetSetSuccess)
        ReportParameterByID(self, result, id);
}

int Animator_CUSTOM_GetIntegerString(MonoObject* self, MonoString* name)
{
    Animator& animator = *AnimatorArg(self);
    int value = 0;
    const GetSetValueResult result = animator.GetInteger(ParameterHash(name), value);
    if (result != kGetSetSuccess)
        ReportParameterByName(self, result, name);
    return value;
}

int Animator_CUSTOM_GetIntegerID(MonoObject* self, int id)
{
    int value = 0;
    const GetSetValueResult result = AnimatorArg(self)->GetInteger(id, value);
    if (result != kGetSetSuccess)
        ReportParameterByID(self, result, id);
    return value;
}

void Animator_CUSTOM_SetTriggerString(MonoObject* self, MonoString* name)
{
    Animator& animator = *AnimatorArg(self);
    const GetSetValueResult result = animator.SetTrigger(ParameterHash(name));
    if (result != kGetSetSuccess)
        ReportParameterByName(self, result, name);
}

void Animator_CUSTOM_SetTriggerID(MonoObject* self, int id)
{
    const GetSetValueResult result = AnimatorArg(self)->SetTrigger(id);
    if (result != kGetSetSuccess)
        ReportParameterByID(self, result, id);
}

void Animator_CUSTOM_ResetTriggerString(MonoObject* self, MonoString* name)
{
    Animator& animator = *AnimatorArg(self);
    const GetSetValueResult result = animator.ResetTrigger(ParameterHash(name));
    if (result != kGetSetSuccess)
        ReportParameterByName(self, result, name);
}

void Animator_CUSTOM_ResetTriggerID(MonoObject* self, int id)
{
    const GetSetValueResult result = AnimatorArg(self)->ResetTrigger(id);
    if (result != kGetSetSuccess)
        ReportParameterByID(self, result, id);
}

// Driven by a curve is the answer, not a failure: neither it nor success is
// reported.
bool Animator_CUSTOM_IsParameterControlledByCurveString(MonoObject* self, MonoString* name)
{
    Animator& animator = *AnimatorArg(self);
    const GetSetValueResult result = animator.ParameterControlledByCurve(ParameterHash(name));
    if (result != kGetSetSuccess && result != kParameterIsControlledByCurve)
        ReportParameterByName(self, result, name);
    return result == kParameterIsControlledByCurve;
}

bool Animator_CUSTOM_IsParameterControlledByCurveID(MonoObject* self, int id)
{
    const GetSetValueResult result = AnimatorArg(self)->ParameterControlledByCurve(id);
    if (result != kGetSetSuccess && result != kParameterIsControlledByCurve)
        ReportParameterByID(self, result, id);
    return result == kParameterIsControlledByCurve;
}

void Animator_CUSTOM_SetFloatStringDamp(MonoObject* self, MonoString* name, float value, float dampTime, float deltaTime)
{
    Animator& animator = *AnimatorArg(self);
    const GetSetValueResult result = animator.SetFloatDamp(ParameterHash(name), value, dampTime, deltaTime);
    if (result != kGetSetSuccess)
        ReportParameterByName(self, result, name);
}

void Animator_CUSTOM_SetFloatIDDamp(MonoObject* self, int id, float value, float dampTime, float deltaTime)
{
    const GetSetValueResult result = AnimatorArg(self)->SetFloatDamp(id, value, dampTime, deltaTime);
    if (result != kGetSetSuccess)
        ReportParameterByID(self, result, id);
}

// ---- Feet, updates, names, flags

bool Animator_Get_Custom_PropLayersAffectMassCenter(MonoObject* self)
{
    return AnimatorArg(self)->GetLayersAffectMassCenter();
}

void Animator_Set_Custom_PropLayersAffectMassCenter(MonoObject* self, UInt8 value)
{
    AnimatorArg(self)->SetLayersAffectMassCenter(value != 0);
}

float Animator_Get_Custom_PropLeftFeetBottomHeight(MonoObject* self)
{
    return AnimatorArg(self)->GetLeftFeetBottomHeight();
}

float Animator_Get_Custom_PropRightFeetBottomHeight(MonoObject* self)
{
    return AnimatorArg(self)->GetRightFeetBottomHeight();
}

void Animator_CUSTOM_Update(MonoObject* self, float deltaTime)
{
    AnimatorArg(self)->Update(deltaTime);
}

void Animator_CUSTOM_Rebind(MonoObject* self)
{
    AnimatorArg(self)->Rebind();
}

MonoString* Animator_CUSTOM_ResolveHash(MonoObject* self, int hash)
{
    return NewAnimatorString(AnimatorArg(self)->ResolveHash(hash));
}

bool Animator_Get_Custom_PropIsInManagerList(MonoObject* self)
{
    return AnimatorArg(self)->IsInManagerList();
}

bool Animator_Get_Custom_PropLogWarnings(MonoObject* self)
{
    return AnimatorArg(self)->GetLogWarnings();
}

void Animator_Set_Custom_PropLogWarnings(MonoObject* self, UInt8 value)
{
    AnimatorArg(self)->SetLogWarnings(value != 0);
}

bool Animator_Get_Custom_PropFireEvents(MonoObject* self)
{
    return AnimatorArg(self)->GetFireEvents();
}

void Animator_Set_Custom_PropFireEvents(MonoObject* self, UInt8 value)
{
    AnimatorArg(self)->SetFireEvents(value != 0);
}

// ---- The hierarchy optimizer

void OptimizeWithNames(Orvik::GameObject& gameObject, MonoArray* names)
{
    // A null element names no transform: it is skipped, not converted.
    std::vector<OrvikStr> exposed;
    const int count = scripting_array_length_safe(names);
    exposed.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        MonoString* name = reinterpret_cast<MonoString*>(Scripting::GetScriptingArrayObjectElementNoRefImpl(names, i));
        if (name == nullptr)
            continue;
        const std::string converted = MonoStringToCpp(name);
        exposed.emplace_back(converted.c_str(), converted.size());
    }
    OptimizeTransformHierarchy(gameObject, exposed.empty() ? nullptr : exposed.data(), exposed.size());
}

void AnimatorUtility_CUSTOM_OptimizeTransformHierarchy(MonoObject* go, MonoArray* exposedTransforms)
{
    Orvik::GameObject& gameObject = *AnimatorGameObjectArg(go);
    OptimizeWithNames(gameObject, exposedTransforms);
}

void AnimatorUtility_CUSTOM_DeoptimizeTransformHierarchy(MonoObject* go)
{
    DeoptimizeTransformHierarchy(*AnimatorGameObjectArg(go));
}

// ---- The runtime controller

MonoArray* RuntimeAnimatorController_Get_Custom_PropAnimationClips(MonoObject* self)
{
    RuntimeAnimatorController& controller = *RuntimeControllerArg(self);
    return ClipArrayToMono(controller.GetAnimationClips());
}

// ---- The override controller

void AnimatorOverrideController_CUSTOM_Internal_CreateAnimationSet(MonoObject* self)
{
    AnimatorOverrideController* controller = ORVIK_NEW(AnimatorOverrideController, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
    Object::AllocateAndAssignInstanceID(controller);
    controller->Reset();
    Scripting::ConnectScriptingWrapperToObject(ScriptingObjectOfType<AnimatorOverrideController>(self).GetScriptingObject(), controller);
    controller->AwakeFromLoad(kAwakeCreatedFromCode);
}

MonoObject* AnimatorOverrideController_Get_Custom_PropRuntimeAnimatorController(MonoObject* self)
{
    const PPtr<RuntimeAnimatorController> base = OverrideControllerArg(self)->GetAnimatorController();
    Object* object = PPtr<Object>(base.GetInstanceID());
    return object != nullptr && object->IsDerivedFrom(CLASS_RuntimeAnimatorController) ? Scripting::ScriptingWrapperFor(object) : nullptr;
}

void AnimatorOverrideController_Set_Custom_PropRuntimeAnimatorController(MonoObject* self, MonoObject* controller)
{
    AnimatorOverrideController& overrides = *OverrideControllerArg(self);
    overrides.SetAnimatorController(
        PPtr<RuntimeAnimatorController>(controller != nullptr ? Scripting::GetInstanceIDFromScriptingWrapper(controller) : 0));
}

MonoObject* OverrideClipResult(PPtr<AnimationClip> clip)
{
    return Scripting::ScriptingWrapperFor(ResolveClip(clip.GetInstanceID()));
}

MonoObject* AnimatorOverrideController_CUSTOM_Internal_GetClipByName(MonoObject* self, MonoString* name, UInt8 returnEffectiveClip)
{
    AnimatorOverrideController& overrides = *OverrideControllerArg(self);
    PPtr<AnimationClip> clip;
    {
        const std::string text = ICallString(name);
        clip = overrides.GetClip(text, returnEffectiveClip != 0);
    }
    return OverrideClipResult(clip);
}

void AnimatorOverrideController_CUSTOM_Internal_SetClipByName(MonoObject* self, MonoString* name, MonoObject* clip)
{
    AnimatorOverrideController& overrides = *OverrideControllerArg(self);
    overrides.SetClip(ICallString(name).AsUTF8(), ClipReference(clip));
}

MonoObject* AnimatorOverrideController_CUSTOM_Internal_GetClip(MonoObject* self, MonoObject* originalClip, UInt8 returnEffectiveClip)
{
    AnimatorOverrideController& overrides = *OverrideControllerArg(self);
    return OverrideClipResult(overrides.GetClip(ClipReference(originalClip), returnEffectiveClip != 0));
}

void AnimatorOverrideController_CUSTOM_Internal_SetClip(MonoObject* self, MonoObject* originalClip, MonoObject* overrideClip)
{
    AnimatorOverrideController& overrides = *OverrideControllerArg(self);
    overrides.SetClip(ClipReference(originalClip), ClipReference(overrideClip));
}

MonoArray* AnimatorOverrideController_CUSTOM_GetOriginalClips(MonoObject* self)
{
    AnimatorOverrideController& overrides = *OverrideControllerArg(self);
    return ClipArrayToMono(overrides.GetOriginalClips());
}

MonoArray* AnimatorOverrideController_CUSTOM_GetOverrideClips(MonoObject* self)
{
    AnimatorOverrideController& overrides = *OverrideControllerArg(self);
    return ClipArrayToMono(overrides.GetOverrideClips());
}

#define ICALL(name) reinterpret_cast<const void*>(&name)

const Scripting::InternalCall s_AnimatorBindings_InternalCalls[] = {
    {"OrvikEngine.AnimatorClipInfo::ClipInstanceToScriptingObject", ICALL(AnimatorClipInfo_CUSTOM_ClipInstanceToScriptingObject)},
    {"OrvikEngine.Animator::get_isOptimizable", ICALL(Animator_Get_Custom_PropIsOptimizable)},
    {"OrvikEngine.Animator::get_isHuman", ICALL(Animator_Get_Custom_PropIsHuman)},
    {"OrvikEngine.Animator::get_hasRootMotion", ICALL(Animator_Get_Custom_PropHasRootMotion)},
    {"OrvikEngine.Animator::get_isRootPositionOrRotationControlledByCurves",
     ICALL(Animator_Get_Custom_PropIsRootPositionOrRotationControlledByCurves)},
    {"OrvikEngine.Animator::get_humanScale", ICALL(Animator_Get_Custom_PropHumanScale)},
    {"OrvikEngine.Animator::get_deltaPosition", ICALL(Animator_Get_Custom_PropDeltaPosition)},
    {"OrvikEngine.Animator::get_deltaRotation", ICALL(Animator_Get_Custom_PropDeltaRotation)},
    {"OrvikEngine.Animator::get_velocity", ICALL(Animator_Get_Custom_PropVelocity)},
    {"OrvikEngine.Animator::get_angularVelocity", ICALL(Animator_Get_Custom_PropAngularVelocity)},
    {"OrvikEngine.Animator::INTERNAL_get_rootPosition", ICALL(Animator_CUSTOM_INTERNAL_get_rootPosition)},
    {"OrvikEngine.Animator::INTERNAL_set_rootPosition", ICALL(Animator_CUSTOM_INTERNAL_set_rootPosition)},
    {"OrvikEngine.Animator::INTERNAL_get_rootRotation", ICALL(Animator_CUSTOM_INTERNAL_get_rootRotation)},
    {"OrvikEngine.Animator::INTERNAL_set_rootRotation", ICALL(Animator_CUSTOM_INTERNAL_set_rootRotation)},
    {"OrvikEngine.Animator::get_applyRootMotion", ICALL(Animator_Get_Custom_PropApplyRootMotion)},
    {"OrvikEngine.Animator::set_applyRootMotion", ICALL(Animator_Set_Custom_PropApplyRootMotion)},
    {"OrvikEngine.Animator::get_linearVelocityBlending", ICALL(Animator_Get_Custom_PropLinearVelocityBlending)},
    {"OrvikEngine.Animator::set_linearVelocityBlending", ICALL(Animator_Set_Custom_PropLinearVelocityBlending)},
    {"OrvikEngine.Animator::get_updateMode", ICALL(Animator_Get_Custom_PropUpdateMode)},
    {"OrvikEngine.Animator::set_updateMode", ICALL(Animator_Set_Custom_PropUpdateMode)},
    {"OrvikEngine.Animator::get_hasTransformHierarchy", ICALL(Animator_Get_Custom_PropHasTransformHierarchy)},
    {"OrvikEngine.Animator::get_allowConstantClipSamplingOptimization",
     ICALL(Animator_Get_Custom_PropAllowConstantClipSamplingOptimization)},
    {"OrvikEngine.Animator::set_allowConstantClipSamplingOptimization",
     ICALL(Animator_Set_Custom_PropAllowConstantClipSamplingOptimization)},
    {"OrvikEngine.Animator::get_gravityWeight", ICALL(Animator_Get_Custom_PropGravityWeight)},
    {"OrvikEngine.Animator::INTERNAL_get_bodyPosition", ICALL(Animator_CUSTOM_INTERNAL_get_bodyPosition)},
    {"OrvikEngine.Animator::INTERNAL_set_bodyPosition", ICALL(Animator_CUSTOM_INTERNAL_set_bodyPosition)},
    {"OrvikEngine.Animator::INTERNAL_get_bodyRotation", ICALL(Animator_CUSTOM_INTERNAL_get_bodyRotation)},
    {"OrvikEngine.Animator::INTERNAL_set_bodyRotation", ICALL(Animator_CUSTOM_INTERNAL_set_bodyRotation)},
    {"OrvikEngine.Animator::GetIKPosition", ICALL(Animator_CUSTOM_GetIKPosition)},
    {"OrvikEngine.Animator::INTERNAL_CALL_SetIKPosition", ICALL(Animator_CUSTOM_INTERNAL_CALL_SetIKPosition)},
    {"OrvikEngine.Animator::GetIKRotation", ICALL(Animator_CUSTOM_GetIKRotation)},
    {"OrvikEngine.Animator::INTERNAL_CALL_SetIKRotation", ICALL(Animator_CUSTOM_INTERNAL_CALL_SetIKRotation)},
    {"OrvikEngine.Animator::GetIKPositionWeight", ICALL(Animator_CUSTOM_GetIKPositionWeight)},
    {"OrvikEngine.Animator::SetIKPositionWeight", ICALL(Animator_CUSTOM_SetIKPositionWeight)},
    {"OrvikEngine.Animator::GetIKRotationWeight", ICALL(Animator_CUSTOM_GetIKRotationWeight)},
    {"OrvikEngine.Animator::SetIKRotationWeight", ICALL(Animator_CUSTOM_SetIKRotationWeight)},
    {"OrvikEngine.Animator::GetIKHintPosition", ICALL(Animator_CUSTOM_GetIKHintPosition)},
    {"OrvikEngine.Animator::INTERNAL_CALL_SetIKHintPosition", ICALL(Animator_CUSTOM_INTERNAL_CALL_SetIKHintPosition)},
    {"OrvikEngine.Animator::GetIKHintPositionWeight", ICALL(Animator_CUSTOM_GetIKHintPositionWeight)},
    {"OrvikEngine.Animator::SetIKHintPositionWeight", ICALL(Animator_CUSTOM_SetIKHintPositionWeight)},
    {"OrvikEngine.Animator::INTERNAL_CALL_SetLookAtPosition", ICALL(Animator_CUSTOM_INTERNAL_CALL_SetLookAtPosition)},
    {"OrvikEngine.Animator::SetLookAtWeight", ICALL(Animator_CUSTOM_SetLookAtWeight)},
    {"OrvikEngine.Animator::GetBehaviour", ICALL(Animator_CUSTOM_GetBehaviour)},
    {"OrvikEngine.Animator::GetBehaviours", ICALL(Animator_CUSTOM_GetBehaviours)},
    {"OrvikEngine.Animator::get_stabilizeFeet", ICALL(Animator_Get_Custom_PropStabilizeFeet)},
    {"OrvikEngine.Animator::set_stabilizeFeet", ICALL(Animator_Set_Custom_PropStabilizeFeet)},
    {"OrvikEngine.Animator::get_layerCount", ICALL(Animator_Get_Custom_PropLayerCount)},
    {"OrvikEngine.Animator::GetLayerName", ICALL(Animator_CUSTOM_GetLayerName)},
    {"OrvikEngine.Animator::GetLayerIndex", ICALL(Animator_CUSTOM_GetLayerIndex)},
    {"OrvikEngine.Animator::GetLayerWeight", ICALL(Animator_CUSTOM_GetLayerWeight)},
    {"OrvikEngine.Animator::SetLayerWeight", ICALL(Animator_CUSTOM_SetLayerWeight)},
    {"OrvikEngine.Animator::GetCurrentAnimatorStateInfo", ICALL(Animator_CUSTOM_GetCurrentAnimatorStateInfo)},
    {"OrvikEngine.Animator::GetNextAnimatorStateInfo", ICALL(Animator_CUSTOM_GetNextAnimatorStateInfo)},
    {"OrvikEngine.Animator::GetAnimatorTransitionInfo", ICALL(Animator_CUSTOM_GetAnimatorTransitionInfo)},
    {"OrvikEngine.Animator::GetCurrentAnimatorClipInfo", ICALL(Animator_CUSTOM_GetCurrentAnimatorClipInfo)},
    {"OrvikEngine.Animator::GetNextAnimatorClipInfo", ICALL(Animator_CUSTOM_GetNextAnimatorClipInfo)},
    {"OrvikEngine.Animator::IsInTransition", ICALL(Animator_CUSTOM_IsInTransition)},
    {"OrvikEngine.Animator::get_parameters", ICALL(Animator_Get_Custom_PropParameters)},
    {"OrvikEngine.Animator::get_feetPivotActive", ICALL(Animator_Get_Custom_PropFeetPivotActive)},
    {"OrvikEngine.Animator::set_feetPivotActive", ICALL(Animator_Set_Custom_PropFeetPivotActive)},
    {"OrvikEngine.Animator::get_pivotWeight", ICALL(Animator_Get_Custom_PropPivotWeight)},
    {"OrvikEngine.Animator::get_pivotPosition", ICALL(Animator_Get_Custom_PropPivotPosition)},
    {"OrvikEngine.Animator::INTERNAL_CALL_MatchTarget", ICALL(Animator_CUSTOM_INTERNAL_CALL_MatchTarget)},
    {"OrvikEngine.Animator::InterruptMatchTarget", ICALL(Animator_CUSTOM_InterruptMatchTarget)},
    {"OrvikEngine.Animator::get_isMatchingTarget", ICALL(Animator_Get_Custom_PropIsMatchingTarget)},
    {"OrvikEngine.Animator::get_speed", ICALL(Animator_Get_Custom_PropSpeed)},
    {"OrvikEngine.Animator::set_speed", ICALL(Animator_Set_Custom_PropSpeed)},
    {"OrvikEngine.Animator::CrossFade", ICALL(Animator_CUSTOM_CrossFade)},
    {"OrvikEngine.Animator::Play", ICALL(Animator_CUSTOM_Play)},
    {"OrvikEngine.Animator::SetTarget", ICALL(Animator_CUSTOM_SetTarget)},
    {"OrvikEngine.Animator::get_targetPosition", ICALL(Animator_Get_Custom_PropTargetPosition)},
    {"OrvikEngine.Animator::get_targetRotation", ICALL(Animator_Get_Custom_PropTargetRotation)},
    {"OrvikEngine.Animator::IsControlled", ICALL(Animator_CUSTOM_IsControlled)},
    {"OrvikEngine.Animator::IsBoneTransform", ICALL(Animator_CUSTOM_IsBoneTransform)},
    {"OrvikEngine.Animator::get_avatarRoot", ICALL(Animator_Get_Custom_PropAvatarRoot)},
    {"OrvikEngine.Animator::GetBoneTransform", ICALL(Animator_CUSTOM_GetBoneTransform)},
    {"OrvikEngine.Animator::get_cullingMode", ICALL(Animator_Get_Custom_PropCullingMode)},
    {"OrvikEngine.Animator::set_cullingMode", ICALL(Animator_Set_Custom_PropCullingMode)},
    {"OrvikEngine.Animator::StartPlayback", ICALL(Animator_CUSTOM_StartPlayback)},
    {"OrvikEngine.Animator::StopPlayback", ICALL(Animator_CUSTOM_StopPlayback)},
    {"OrvikEngine.Animator::get_playbackTime", ICALL(Animator_Get_Custom_PropPlaybackTime)},
    {"OrvikEngine.Animator::set_playbackTime", ICALL(Animator_Set_Custom_PropPlaybackTime)},
    {"OrvikEngine.Animator::StartRecording", ICALL(Animator_CUSTOM_StartRecording)},
    {"OrvikEngine.Animator::StopRecording", ICALL(Animator_CUSTOM_StopRecording)},
    {"OrvikEngine.Animator::get_recorderStartTime", ICALL(Animator_Get_Custom_PropRecorderStartTime)},
    {"OrvikEngine.Animator::set_recorderStartTime", ICALL(Animator_Set_Custom_PropRecorderStartTime)},
    {"OrvikEngine.Animator::get_recorderStopTime", ICALL(Animator_Get_Custom_PropRecorderStopTime)},
    {"OrvikEngine.Animator::set_recorderStopTime", ICALL(Animator_Set_Custom_PropRecorderStopTime)},
    {"OrvikEngine.Animator::get_recorderMode", ICALL(Animator_Get_Custom_PropRecorderMode)},
    {"OrvikEngine.Animator::get_runtimeAnimatorController", ICALL(Animator_Get_Custom_PropRuntimeAnimatorController)},
    {"OrvikEngine.Animator::set_runtimeAnimatorController", ICALL(Animator_Set_Custom_PropRuntimeAnimatorController)},
    {"OrvikEngine.Animator::HasState", ICALL(Animator_CUSTOM_HasState)},
    {"OrvikEngine.Animator::StringToHash", ICALL(Animator_CUSTOM_StringToHash)},
    {"OrvikEngine.Animator::get_avatar", ICALL(Animator_Get_Custom_PropAvatar)},
    {"OrvikEngine.Animator::set_avatar", ICALL(Animator_Set_Custom_PropAvatar)},
    {"OrvikEngine.Animator::GetStats", ICALL(Animator_CUSTOM_GetStats)},
    {"OrvikEngine.Animator::SetFloatString", ICALL(Animator_CUSTOM_SetFloatString)},
    {"OrvikEngine.Animator::SetFloatID", ICALL(Animator_CUSTOM_SetFloatID)},
    {"OrvikEngine.Animator::GetFloatString", ICALL(Animator_CUSTOM_GetFloatString)},
    {"OrvikEngine.Animator::GetFloatID", ICALL(Animator_CUSTOM_GetFloatID)},
    {"OrvikEngine.Animator::SetBoolString", ICALL(Animator_CUSTOM_SetBoolString)},
    {"OrvikEngine.Animator::SetBoolID", ICALL(Animator_CUSTOM_SetBoolID)},
    {"OrvikEngine.Animator::GetBoolString", ICALL(Animator_CUSTOM_GetBoolString)},
    {"OrvikEngine.Animator::GetBoolID", ICALL(Animator_CUSTOM_GetBoolID)},
    {"OrvikEngine.Animator::SetIntegerString", ICALL(Animator_CUSTOM_SetIntegerString)},
    {"OrvikEngine.Animator::SetIntegerID", ICALL(Animator_CUSTOM_SetIntegerID)},
    {"OrvikEngine.Animator::GetIntegerString", ICALL(Animator_CUSTOM_GetIntegerString)},
    {"OrvikEngine.Animator::GetIntegerID", ICALL(Animator_CUSTOM_GetIntegerID)},
    {"OrvikEngine.Animator::SetTriggerString", ICALL(Animator_CUSTOM_SetTriggerString)},
    {"OrvikEngine.Animator::SetTriggerID", ICALL(Animator_CUSTOM_SetTriggerID)},
    {"OrvikEngine.Animator::ResetTriggerString", ICALL(Animator_CUSTOM_ResetTriggerString)},
    {"OrvikEngine.Animator::ResetTriggerID", ICALL(Animator_CUSTOM_ResetTriggerID)},
    {"OrvikEngine.Animator::IsParameterControlledByCurveString", ICALL(Animator_CUSTOM_IsParameterControlledByCurveString)},
    {"OrvikEngine.Animator::IsParameterControlledByCurveID", ICALL(Animator_CUSTOM_IsParameterControlledByCurveID)},
    {"OrvikEngine.Animator::SetFloatStringDamp", ICALL(Animator_CUSTOM_SetFloatStringDamp)},
    {"OrvikEngine.Animator::SetFloatIDDamp", ICALL(Animator_CUSTOM_SetFloatIDDamp)},
    {"OrvikEngine.Animator::get_layersAffectMassCenter", ICALL(Animator_Get_Custom_PropLayersAffectMassCenter)},
    {"OrvikEngine.Animator::set_layersAffectMassCenter", ICALL(Animator_Set_Custom_PropLayersAffectMassCenter)},
    {"OrvikEngine.Animator::get_leftFeetBottomHeight", ICALL(Animator_Get_Custom_PropLeftFeetBottomHeight)},
    {"OrvikEngine.Animator::get_rightFeetBottomHeight", ICALL(Animator_Get_Custom_PropRightFeetBottomHeight)},
    {"OrvikEngine.Animator::Update", ICALL(Animator_CUSTOM_Update)},
    {"OrvikEngine.Animator::Rebind", ICALL(Animator_CUSTOM_Rebind)},
    {"OrvikEngine.Animator::ResolveHash", ICALL(Animator_CUSTOM_ResolveHash)},
    {"OrvikEngine.Animator::get_isInManagerList", ICALL(Animator_Get_Custom_PropIsInManagerList)},
    {"OrvikEngine.Animator::get_logWarnings", ICALL(Animator_Get_Custom_PropLogWarnings)},
    {"OrvikEngine.Animator::set_logWarnings", ICALL(Animator_Set_Custom_PropLogWarnings)},
    {"OrvikEngine.Animator::get_fireEvents", ICALL(Animator_Get_Custom_PropFireEvents)},
    {"OrvikEngine.Animator::set_fireEvents", ICALL(Animator_Set_Custom_PropFireEvents)},
};
static_assert(std::size(s_AnimatorBindings_InternalCalls) == 128, "128 calls");
} // namespace

uint32_t ScriptingStringToCRC32(MonoString* text)
{
    if (text == nullptr)
        return 0;
    const char* base = reinterpret_cast<const char*>(text);
    int32_t length = 0;
    std::memcpy(&length, base + Scripting::kStringLengthOffset, sizeof(length));
    if (length <= 0)
        return 0;
    const uint16_t* units = reinterpret_cast<const uint16_t*>(base + Scripting::kStringCharsOffset);
    // Straight from the units while they are ASCII: eight low bytes a step,
    // then four, then one. A unit is ASCII when no bit above the low seven
    // is set; packing ASCII units keeps their bytes.
    const __m128i nonASCII = _mm_set1_epi16(static_cast<short>(0xFF80));
    uint32_t crc = 0xFFFFFFFFu;
    int at = 0;
    for (; at + 8 <= length; at += 8)
    {
        const __m128i loaded = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + at));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(loaded, nonASCII), _mm_setzero_si128())) != 0xFFFF)
            return CRC32OfUTF8(text);
        const __m128i packed = _mm_packus_epi16(loaded, _mm_setzero_si128());
        const uint64_t bytes = uint64_t(_mm_cvtsi128_si64(packed));
        const uint32_t low = crc ^ uint32_t(bytes);
        const uint32_t high = uint32_t(bytes >> 32);
        crc = kAnimatorCRCTables.t[7][low & 0xFF] ^ kAnimatorCRCTables.t[6][(low >> 8) & 0xFF] ^
              kAnimatorCRCTables.t[5][(low >> 16) & 0xFF] ^ kAnimatorCRCTables.t[4][low >> 24] ^ kAnimatorCRCTables.t[3][high & 0xFF] ^
              kAnimatorCRCTables.t[2][(high >> 8) & 0xFF] ^ kAnimatorCRCTables.t[1][(high >> 16) & 0xFF] ^
              kAnimatorCRCTables.t[0][high >> 24];
    }
    if (at + 4 <= length)
    {
        const __m128i loaded = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(units + at));
        if ((_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(loaded, nonASCII), _mm_setzero_si128())) & 0xFF) != 0xFF)
            return CRC32OfUTF8(text);
        const __m128i packed = _mm_packus_epi16(loaded, _mm_setzero_si128());
        const uint32_t low = crc ^ uint32_t(_mm_cvtsi128_si32(packed));
        crc = kAnimatorCRCTables.t[3][low & 0xFF] ^ kAnimatorCRCTables.t[2][(low >> 8) & 0xFF] ^
              kAnimatorCRCTables.t[1][(low >> 16) & 0xFF] ^ kAnimatorCRCTables.t[0][low >> 24];
        at += 4;
    }
    for (; at < length; ++at)
    {
        if (units[at] > 0x7F)
            return CRC32OfUTF8(text);
        crc = (crc >> 8) ^ kAnimatorCRCTables.t[0][(crc ^ units[at]) & 0xFF];
    }
    return ~crc;
}

void ExportRuntimeAnimatorControllerBindings()
{
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.RuntimeAnimatorController::get_animationClips", ICALL(RuntimeAnimatorController_Get_Custom_PropAnimationClips)},
    };
    Scripting::RegisterInternalCalls(s_InternalCalls);
}

void ExportAnimatorBindings()
{
    Scripting::RegisterInternalCalls(s_AnimatorBindings_InternalCalls);
}

void ExportAnimatorUtilityBindings()
{
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.AnimatorUtility::OptimizeTransformHierarchy", ICALL(AnimatorUtility_CUSTOM_OptimizeTransformHierarchy)},
        {"OrvikEngine.AnimatorUtility::DeoptimizeTransformHierarchy", ICALL(AnimatorUtility_CUSTOM_DeoptimizeTransformHierarchy)},
    };
    Scripting::RegisterInternalCalls(s_InternalCalls);
}

void ExportAnimatorControllerParameterBindings() {}

void ExportAnimatorOverrideControllerBindings()
{
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.AnimatorOverrideController::Internal_CreateAnimationSet",
         ICALL(AnimatorOverrideController_CUSTOM_Internal_CreateAnimationSet)},
        {"OrvikEngine.AnimatorOverrideController::get_runtimeAnimatorController",
         ICALL(AnimatorOverrideController_Get_Custom_PropRuntimeAnimatorController)},
        {"OrvikEngine.AnimatorOverrideController::set_runtimeAnimatorController",
         ICALL(AnimatorOverrideController_Set_Custom_PropRuntimeAnimatorController)},
        {"OrvikEngine.AnimatorOverrideController::Internal_GetClipByName", ICALL(AnimatorOverrideController_CUSTOM_Internal_GetClipByName)},
        {"OrvikEngine.AnimatorOverrideController::Internal_SetClipByName", ICALL(AnimatorOverrideController_CUSTOM_Internal_SetClipByName)},
        {"OrvikEngine.AnimatorOverrideController::Internal_GetClip", ICALL(AnimatorOverrideController_CUSTOM_Internal_GetClip)},
        {"OrvikEngine.AnimatorOverrideController::Internal_SetClip", ICALL(AnimatorOverrideController_CUSTOM_Internal_SetClip)},
        {"OrvikEngine.AnimatorOverrideController::GetOriginalClips", ICALL(AnimatorOverrideController_CUSTOM_GetOriginalClips)},
        {"OrvikEngine.AnimatorOverrideController::GetOverrideClips", ICALL(AnimatorOverrideController_CUSTOM_GetOverrideClips)},
    };
    Scripting::RegisterInternalCalls(s_InternalCalls);
}
#undef ICALL
