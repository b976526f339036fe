// The clip, float-curve, legacy component and state calls of
// ExportAnimations, and the animation module's internal-call entry, which
// runs the module's tables in their order: the runtime controller, animator,
// utility and controller parameter tables (AnimatorBindings.cpp), these, the
// avatar builder and avatar tables, then the override controller's.
//
// An engine object argument (clip, component, game object, transform) that is
// null or destroyed raises the null-reference exception with an empty message
// before anything else; a curve or state object without its native pointer
// raises it with "GetRef". Bools arrive as bytes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationCurveUtility.h"
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/AnimationUtility.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/AnimatorBindings.h"
#include "Runtime/Export/AvatarBindings.h"
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
typedef ReadOnlyScriptingObjectOfType<AnimationClip> ClipArg;
typedef ReadOnlyScriptingObjectOfType<Animation> AnimationArg;
typedef ReadOnlyScriptingObjectOfType<Orvik::GameObject> GameObjectArg;
typedef ReadOnlyScriptingObjectOfType<Transform> TransformArg;
typedef ScriptingObjectWithIntPtrField<AnimationCurve> CurveArg;
typedef ScriptingObjectWithIntPtrField<AnimationState> StateArg;
typedef KeyframeTpl<float> Key;
static_assert(sizeof(Key) == 16, "the managed Keyframe is time, value, in-tangent and out-tangent");

OrvikStr ToAnimationName(MonoString* text)
{
    const std::string converted = ICallString(text);
    return OrvikStr(converted.c_str(), converted.size());
}

MonoString* NewAnimationName(const OrvikStr& text)
{
    return scripting_string_new(text.c_str(), static_cast<int>(text.size()));
}

// Keys and events come from scripts: a NaN time goes last, so the order is a
// strict weak one and sorting stays inside the array.
bool TimeBefore(float a, float b)
{
    return !std::isnan(a) && (std::isnan(b) || a < b);
}

// The managed event's fields, after its object header.
const MonoAnimationEvent& EventRecord(MonoObject* object)
{
    return *reinterpret_cast<const MonoAnimationEvent*>(reinterpret_cast<const char*>(object) + Scripting::kObjectHeaderSize);
}

// ---- AnimationClip

void AnimationClip_CUSTOM_SampleAnimation(MonoObject* self, MonoObject* go, float time)
{
    AnimationClip& clip = *ClipArg(self);
    Orvik::GameObject& gameObject = *GameObjectArg(go);
    SampleAnimation(gameObject, clip, time, clip.m_WrapMode);
}

void AnimationClip_CUSTOM_Internal_CreateAnimationClip(MonoObject* self)
{
    AnimationClip* clip = ORVIK_NEW(AnimationClip, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
    Object::AllocateAndAssignInstanceID(clip);
    clip->Reset();
    Scripting::ConnectScriptingWrapperToObject(ScriptingObjectOfType<AnimationClip>(self).GetScriptingObject(), clip);
    clip->AwakeFromLoad(kAwakeCreatedFromCode);
}

float AnimationClip_Get_Custom_PropLength(MonoObject* self)
{
    return ClipArg(self)->GetLength();
}

float AnimationClip_Get_Custom_PropStartTime(MonoObject* self)
{
    return ClipArg(self)->GetRange().first;
}

float AnimationClip_Get_Custom_PropStopTime(MonoObject* self)
{
    return ClipArg(self)->GetRange().second;
}

float AnimationClip_Get_Custom_PropFrameRate(MonoObject* self)
{
    return ClipArg(self)->GetSampleRate();
}

void AnimationClip_Set_Custom_PropFrameRate(MonoObject* self, float value)
{
    ClipArg(self)->SetSampleRate(value);
}

void AnimationClip_CUSTOM_SetCurve(MonoObject* self, MonoString* relativePath, MonoObject* type, MonoString* propertyName,
                                   MonoObject* curve)
{
    if (type == nullptr)
        Scripting::RaiseNullException("(null)");
    MonoClass* klass = Scripting::ClassFromSystemType(type);
    const int classID = klass != nullptr ? Scripting::GetClassIDFromScriptingClass(klass) : -1;
    int scriptID = 0;
    if (classID == CLASS_ZeruVizorozud)
    {
        MonoScript* script = GetMonoScriptManager().FindRuntimeScript(klass);
        if (script == nullptr)
        {
            ErrorString("The script class couldn't be found");
            return;
        }
        scriptID = script->GetInstanceID();
    }
    AnimationClip& clip = *ClipArg(self);
    const AnimationCurve* native = CurveArg(curve).GetPtr();
    clip.SetCurve(ToAnimationName(relativePath), classID, PPtr<MonoScript>(scriptID), ToAnimationName(propertyName), native);
}

void AnimationClip_CUSTOM_INTERNAL_CALL_EnsureQuaternionContinuity(MonoObject* self)
{
    ClipArg(self)->EnsureQuaternionContinuity();
}

void AnimationClip_CUSTOM_INTERNAL_CALL_ClearCurves(MonoObject* self)
{
    ClipArg(self)->ClearCurves();
}

int AnimationClip_Get_Custom_PropWrapMode(MonoObject* self)
{
    return ClipArg(self)->m_WrapMode;
}

void AnimationClip_Set_Custom_PropWrapMode(MonoObject* self, int value)
{
    ClipArg(self)->m_WrapMode = value;
}

void AnimationClip_CUSTOM_INTERNAL_get_localBounds(MonoObject* self, AABB* value)
{
    *value = ClipArg(self)->m_Bounds;
}

void AnimationClip_CUSTOM_INTERNAL_set_localBounds(MonoObject* self, const AABB& value)
{
    ClipArg(self)->m_Bounds = value;
}

bool AnimationClip_Get_Custom_PropLegacy(MonoObject* self)
{
    return ClipArg(self)->IsLegacy();
}

void AnimationClip_Set_Custom_PropLegacy(MonoObject* self, unsigned char value)
{
    ClipArg(self)->SetLegacy(value != 0);
}

bool AnimationClip_Get_Custom_PropHumanMotion(MonoObject* self)
{
    return ClipArg(self)->IsHumanMotion();
}

void AnimationClip_CUSTOM_AddEventInternal(MonoObject* self, MonoObject* evt)
{
    // Nothing is converted into memory of ours before the checks: a raise
    // unwinds without destructors.
    if (evt == nullptr)
        Scripting::RaiseNullExceptionObject(nullptr);
    AnimationClip& clip = *ClipArg(self);
    AnimationEvent event;
    AnimationEventFromMono(EventRecord(evt), event);
    clip.AddRuntimeEvent(event);
}

void AnimationClip_CUSTOM_SetEventsInternal(MonoObject* self, MonoArray* value)
{
    const int count = scripting_array_length_safe(value);
    for (int i = 0; i < count; ++i)
    {
        if (Scripting::GetScriptingArrayObjectElementNoRefImpl(value, i) == nullptr)
            Scripting::RaiseNullException("Element %d is null", i);
    }
    AnimationClip& clip = *ClipArg(self);
    std::vector<AnimationEvent> events(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        AnimationEventFromMono(EventRecord(Scripting::GetScriptingArrayObjectElementNoRefImpl(value, i)), events[static_cast<size_t>(i)]);
    clip.SetRuntimeEvents(events.data(), events.size());
}

MonoArray* AnimationClip_CUSTOM_GetEventsInternal(MonoObject* self)
{
    AnimationClip& clip = *ClipArg(self);
    MonoClass* klass = GetCommonScriptingClasses().animationEvent;
    if (klass == nullptr)
        return nullptr;
    const AnimationClip::Events& events = clip.m_Events;
    MonoArray* array = scripting_array_new(klass, sizeof(void*), events.size());
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < events.size(); ++i)
    {
        MonoAnimationEvent record;
        AnimationEventToMono(events[i], record);
        Scripting::SetScriptingArrayObjectElementImpl(array, static_cast<int>(i), CreateManagedAnimationEvent(record));
    }
    return array;
}

// ---- AnimationCurve

// The curve of a key call: a negative index is refused before the curve is
// looked at, an index past the last key after it.
AnimationCurve& CurveWithKeyIndex(MonoObject* self, int index, const char* method)
{
    if (index < 0)
        Scripting::RaiseOutOfRangeException("%s", method);
    AnimationCurve& curve = CurveArg(self).GetRef();
    if (index >= curve.GetKeyCount())
        Scripting::RaiseOutOfRangeException("%s", method);
    return curve;
}

void SetCurveKeys(AnimationCurve& curve, MonoArray* keys)
{
    const int count = scripting_array_length_safe(keys);
    const Key* first = count > 0 ? static_cast<const Key*>(scripting_array_element_ptr(keys, 0, sizeof(Key))) : nullptr;
    curve.Assign(first, first + count);
    AnimationCurve::KeyframeContainer& stored = curve.GetKeys();
    std::sort(stored.begin(), stored.end(), [](const Key& a, const Key& b) { return TimeBefore(a.time, b.time); });
    curve.InvalidateCache();
}

void AnimationCurve_CUSTOM_Cleanup(MonoObject* self)
{
    CurveArg curve(self);
    AnimationCurve* native = curve.GetPtr();
    curve.SetPtr(nullptr);
    ORVIK_DELETE(native, kMemAnimation);
}

float AnimationCurve_CUSTOM_Evaluate(MonoObject* self, float time)
{
    return CurveArg(self).GetRef().Evaluate(time);
}

int AnimationCurve_CUSTOM_AddKey(MonoObject* self, float time, float value)
{
    return AddKeySmoothTangents(CurveArg(self).GetRef(), time, value);
}

int AnimationCurve_CUSTOM_INTERNAL_CALL_AddKey_Internal(MonoObject* self, const Key& key)
{
    return CurveArg(self).GetRef().AddKey(key);
}

int AnimationCurve_CUSTOM_INTERNAL_CALL_MoveKey(MonoObject* self, int index, const Key& key)
{
    return MoveCurveKey(CurveWithKeyIndex(self, index, "MoveKey"), index, key);
}

void AnimationCurve_CUSTOM_RemoveKey(MonoObject* self, int index)
{
    AnimationCurve& curve = CurveWithKeyIndex(self, index, "RemoveKey");
    curve.RemoveKeys(curve.GetKeys().begin() + index, curve.GetKeys().begin() + index + 1);
}

int AnimationCurve_Get_Custom_PropLength(MonoObject* self)
{
    return CurveArg(self).GetRef().GetKeyCount();
}

void AnimationCurve_CUSTOM_SetKeys(MonoObject* self, MonoArray* keys)
{
    SetCurveKeys(CurveArg(self).GetRef(), keys);
}

Key AnimationCurve_CUSTOM_GetKey_Internal(MonoObject* self, int index)
{
    return CurveWithKeyIndex(self, index, "GetKey").GetKey(index);
}

MonoArray* AnimationCurve_CUSTOM_GetKeys(MonoObject* self)
{
    const AnimationCurve& curve = CurveArg(self).GetRef();
    MonoArray* array = scripting_array_new(GetCommonScriptingClasses().keyframe, sizeof(Key), static_cast<uintptr_t>(curve.GetKeyCount()));
    if (array != nullptr && curve.GetKeyCount() > 0)
        std::memcpy(scripting_array_element_ptr(array, 0, sizeof(Key)), curve.GetKeys().data(), sizeof(Key) * curve.GetKeyCount());
    return array;
}

void AnimationCurve_CUSTOM_SmoothTangents(MonoObject* self, int index, float weight)
{
    RecalculateSplineSlope(CurveWithKeyIndex(self, index, "SmoothTangents"), index, weight);
}

int AnimationCurve_Get_Custom_PropPreWrapMode(MonoObject* self)
{
    return CurveArg(self).GetRef().GetPreInfinity();
}

void AnimationCurve_Set_Custom_PropPreWrapMode(MonoObject* self, int value)
{
    CurveArg(self).GetRef().SetPreInfinity(value);
}

int AnimationCurve_Get_Custom_PropPostWrapMode(MonoObject* self)
{
    return CurveArg(self).GetRef().GetPostInfinity();
}

void AnimationCurve_Set_Custom_PropPostWrapMode(MonoObject* self, int value)
{
    CurveArg(self).GetRef().SetPostInfinity(value);
}

void AnimationCurve_CUSTOM_Init(MonoObject* self, MonoArray* keys)
{
    AnimationCurve* curve = ORVIK_NEW(AnimationCurve, kMemAnimation)();
    curve->SetPreInfinity(2);
    curve->SetPostInfinity(2);
    if (keys != nullptr)
        SetCurveKeys(*curve, keys);
    CurveArg(self).SetPtr(curve);
}

// ---- Animation

MonoObject* Animation_Get_Custom_PropClip(MonoObject* self)
{
    AnimationClip* clip = AnimationArg(self)->GetClip();
    return Scripting::ScriptingWrapperFor(clip);
}

void Animation_Set_Custom_PropClip(MonoObject* self, MonoObject* value)
{
    AnimationArg(self)->SetClip(PPtr<AnimationClip>(Scripting::GetInstanceIDFromScriptingWrapper(value)));
}

bool Animation_Get_Custom_PropPlayAutomatically(MonoObject* self)
{
    return AnimationArg(self)->GetPlayAutomatically();
}

void Animation_Set_Custom_PropPlayAutomatically(MonoObject* self, unsigned char value)
{
    AnimationArg(self)->SetPlayAutomatically(value != 0);
}

int Animation_Get_Custom_PropWrapMode(MonoObject* self)
{
    return AnimationArg(self)->GetWrapMode();
}

void Animation_Set_Custom_PropWrapMode(MonoObject* self, int value)
{
    AnimationArg(self)->SetWrapMode(value);
}

void Animation_CUSTOM_INTERNAL_CALL_Stop(MonoObject* self)
{
    AnimationArg(self)->Stop();
}

void Animation_CUSTOM_Internal_StopByName(MonoObject* self, MonoString* name)
{
    Animation& animation = *AnimationArg(self);
    animation.Stop(ToAnimationName(name));
}

void Animation_CUSTOM_Internal_RewindByName(MonoObject* self, MonoString* name)
{
    Animation& animation = *AnimationArg(self);
    animation.Rewind(ToAnimationName(name));
}

void Animation_CUSTOM_INTERNAL_CALL_Rewind(MonoObject* self)
{
    AnimationArg(self)->Rewind();
}

void Animation_CUSTOM_INTERNAL_CALL_Sample(MonoObject* self)
{
    AnimationArg(self)->Sample();
}

bool Animation_Get_Custom_PropIsPlaying(MonoObject* self)
{
    return AnimationArg(self)->IsPlaying();
}

bool Animation_CUSTOM_IsPlaying(MonoObject* self, MonoString* name)
{
    Animation& animation = *AnimationArg(self);
    return animation.IsPlaying(ToAnimationName(name));
}

bool Animation_CUSTOM_Play(MonoObject* self, MonoString* name, int mode)
{
    Animation& animation = *AnimationArg(self);
    return animation.Play(ToAnimationName(name), mode);
}

void Animation_CUSTOM_CrossFade(MonoObject* self, MonoString* name, float fadeLength, int mode)
{
    Animation& animation = *AnimationArg(self);
    animation.CrossFade(ToAnimationName(name), fadeLength, mode);
}

void Animation_CUSTOM_Blend(MonoObject* self, MonoString* name, float targetWeight, float fadeLength)
{
    Animation& animation = *AnimationArg(self);
    animation.Blend(ToAnimationName(name), targetWeight, fadeLength);
}

MonoObject* Animation_CUSTOM_CrossFadeQueued(MonoObject* self, MonoString* name, float fadeLength, int queue, int mode)
{
    Animation& animation = *AnimationArg(self);
    AnimationState* state = animation.QueueCrossFade(ToAnimationName(name), fadeLength, queue, mode);
    return TrackedReferenceToScriptingObject(state);
}

MonoObject* Animation_CUSTOM_PlayQueued(MonoObject* self, MonoString* name, int queue, int mode)
{
    Animation& animation = *AnimationArg(self);
    AnimationState* state = animation.QueueCrossFade(ToAnimationName(name), 0.0f, queue, mode);
    return TrackedReferenceToScriptingObject(state);
}

void Animation_CUSTOM_AddClip(MonoObject* self, MonoObject* clip, MonoString* newName, int firstFrame, int lastFrame,
                              unsigned char addLoopFrame)
{
    Animation& animation = *AnimationArg(self);
    AnimationClip& source = *ClipArg(clip);
    animation.AddClip(source, ToAnimationName(newName), firstFrame, lastFrame, addLoopFrame != 0);
}

void Animation_CUSTOM_RemoveClip(MonoObject* self, MonoObject* clip)
{
    Animation& animation = *AnimationArg(self);
    animation.RemoveClip(*ClipArg(clip));
}

int Animation_CUSTOM_GetClipCount(MonoObject* self)
{
    return AnimationArg(self)->GetClipCount();
}

void Animation_CUSTOM_RemoveClip2(MonoObject* self, MonoString* name)
{
    Animation& animation = *AnimationArg(self);
    animation.RemoveClip(ToAnimationName(name));
}

bool Animation_CUSTOM_PlayDefaultAnimation(MonoObject* self, int mode)
{
    return AnimationArg(self)->Play(mode);
}

void Animation_CUSTOM_INTERNAL_CALL_SyncLayer(MonoObject* self, int layer)
{
    AnimationArg(self)->SyncLayer(layer);
}

MonoObject* Animation_CUSTOM_GetState(MonoObject* self, MonoString* name)
{
    Animation& animation = *AnimationArg(self);
    AnimationState* state = animation.GetState(ToAnimationName(name));
    return TrackedReferenceToScriptingObject(state);
}

MonoObject* Animation_CUSTOM_GetStateAtIndex(MonoObject* self, int index)
{
    Animation& animation = *AnimationArg(self);
    animation.BuildAnimationStates();
    const Animation::AnimationStates& states = animation.GetAnimationStates();
    if (index < 0 || index >= static_cast<int>(states.size()))
        Scripting::RaiseMonoException("Animation State out of bounds!");
    return TrackedReferenceToScriptingObject(states[static_cast<size_t>(index)]);
}

int Animation_CUSTOM_GetStateCount(MonoObject* self)
{
    Animation& animation = *AnimationArg(self);
    animation.BuildAnimationStates();
    return static_cast<int>(animation.GetAnimationStates().size());
}

bool Animation_Get_Custom_PropAnimatePhysics(MonoObject* self)
{
    return AnimationArg(self)->GetAnimatePhysics();
}

void Animation_Set_Custom_PropAnimatePhysics(MonoObject* self, unsigned char value)
{
    AnimationArg(self)->SetAnimatePhysics(value != 0);
}

bool Animation_Get_Custom_PropAnimateOnlyIfVisible(MonoObject* self)
{
    return AnimationArg(self)->GetCullingType() == Animation::kCullingByRenderers;
}

void Animation_Set_Custom_PropAnimateOnlyIfVisible(MonoObject* self, unsigned char value)
{
    AnimationArg(self)->SetCullingType(value != 0 ? Animation::kCullingByRenderers : Animation::kCullingNone);
}

int Animation_Get_Custom_PropCullingType(MonoObject* self)
{
    return AnimationArg(self)->GetCullingType();
}

void Animation_Set_Custom_PropCullingType(MonoObject* self, int value)
{
    AnimationArg(self)->SetCullingType(value);
}

void Animation_CUSTOM_INTERNAL_get_localBounds(MonoObject* self, AABB* value)
{
    *value = AnimationArg(self)->GetLocalBounds();
}

void Animation_CUSTOM_INTERNAL_set_localBounds(MonoObject* self, const AABB&)
{
    AnimationArg(self).GetReference();
}

// ---- AnimationState

bool AnimationState_Get_Custom_PropEnabled(MonoObject* self)
{
    return StateArg(self).GetRef().GetEnabled();
}

void AnimationState_Set_Custom_PropEnabled(MonoObject* self, unsigned char value)
{
    StateArg(self).GetRef().SetEnabled(value != 0);
}

float AnimationState_Get_Custom_PropWeight(MonoObject* self)
{
    return StateArg(self).GetRef().GetWeight();
}

void AnimationState_Set_Custom_PropWeight(MonoObject* self, float value)
{
    StateArg(self).GetRef().SetWeight(value);
}

int AnimationState_Get_Custom_PropWrapMode(MonoObject* self)
{
    return StateArg(self).GetRef().GetWrapMode();
}

void AnimationState_Set_Custom_PropWrapMode(MonoObject* self, int value)
{
    StateArg(self).GetRef().SetWrapMode(value);
}

float AnimationState_Get_Custom_PropTime(MonoObject* self)
{
    return static_cast<float>(StateArg(self).GetRef().GetTime());
}

void AnimationState_Set_Custom_PropTime(MonoObject* self, float value)
{
    StateArg(self).GetRef().SetTime(value);
}

float AnimationState_Get_Custom_PropNormalizedTime(MonoObject* self)
{
    return StateArg(self).GetRef().GetNormalizedTime();
}

void AnimationState_Set_Custom_PropNormalizedTime(MonoObject* self, float value)
{
    StateArg(self).GetRef().SetNormalizedTime(value);
}

float AnimationState_Get_Custom_PropSpeed(MonoObject* self)
{
    return StateArg(self).GetRef().GetSpeed();
}

void AnimationState_Set_Custom_PropSpeed(MonoObject* self, float value)
{
    StateArg(self).GetRef().SetSpeed(value);
}

float AnimationState_Get_Custom_PropNormalizedSpeed(MonoObject* self)
{
    return StateArg(self).GetRef().GetNormalizedSpeed();
}

void AnimationState_Set_Custom_PropNormalizedSpeed(MonoObject* self, float value)
{
    StateArg(self).GetRef().SetNormalizedSpeed(value);
}

float AnimationState_Get_Custom_PropLength(MonoObject* self)
{
    return StateArg(self).GetRef().GetLength();
}

int AnimationState_Get_Custom_PropLayer(MonoObject* self)
{
    return StateArg(self).GetRef().GetLayer();
}

void AnimationState_Set_Custom_PropLayer(MonoObject* self, int value)
{
    StateArg(self).GetRef().SetLayer(value);
}

MonoObject* AnimationState_Get_Custom_PropClip(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(StateArg(self).GetRef().GetClip());
}

void AnimationState_CUSTOM_AddMixingTransform(MonoObject* self, MonoObject* mix, unsigned char recursive)
{
    AnimationState& state = StateArg(self).GetRef();
    state.AddMixingTransform(*TransformArg(mix), recursive != 0);
}

void AnimationState_CUSTOM_RemoveMixingTransform(MonoObject* self, MonoObject* mix)
{
    AnimationState& state = StateArg(self).GetRef();
    state.RemoveMixingTransform(*TransformArg(mix));
}

MonoString* AnimationState_Get_Custom_PropName(MonoObject* self)
{
    return NewAnimationName(StateArg(self).GetRef().GetName());
}

void AnimationState_Set_Custom_PropName(MonoObject* self, MonoString* value)
{
    AnimationState& state = StateArg(self).GetRef();
    state.SetName(ToAnimationName(value));
}

int AnimationState_Get_Custom_PropBlendMode(MonoObject* self)
{
    return StateArg(self).GetRef().GetBlendMode();
}

void AnimationState_Set_Custom_PropBlendMode(MonoObject* self, int value)
{
    StateArg(self).GetRef().SetBlendMode(value);
}

#define ICALL(name) reinterpret_cast<const void*>(&name)
const Scripting::InternalCall s_Animations_InternalCalls[] = {
    {"OrvikEngine.AnimationClip::SampleAnimation", ICALL(AnimationClip_CUSTOM_SampleAnimation)},
    {"OrvikEngine.AnimationClip::Internal_CreateAnimationClip", ICALL(AnimationClip_CUSTOM_Internal_CreateAnimationClip)},
    {"OrvikEngine.AnimationClip::get_length", ICALL(AnimationClip_Get_Custom_PropLength)},
    {"OrvikEngine.AnimationClip::get_startTime", ICALL(AnimationClip_Get_Custom_PropStartTime)},
    {"OrvikEngine.AnimationClip::get_stopTime", ICALL(AnimationClip_Get_Custom_PropStopTime)},
    {"OrvikEngine.AnimationClip::get_frameRate", ICALL(AnimationClip_Get_Custom_PropFrameRate)},
    {"OrvikEngine.AnimationClip::set_frameRate", ICALL(AnimationClip_Set_Custom_PropFrameRate)},
    {"OrvikEngine.AnimationClip::SetCurve", ICALL(AnimationClip_CUSTOM_SetCurve)},
    {"OrvikEngine.AnimationClip::INTERNAL_CALL_EnsureQuaternionContinuity",
     ICALL(AnimationClip_CUSTOM_INTERNAL_CALL_EnsureQuaternionContinuity)},
    {"OrvikEngine.AnimationClip::INTERNAL_CALL_ClearCurves", ICALL(AnimationClip_CUSTOM_INTERNAL_CALL_ClearCurves)},
    {"OrvikEngine.AnimationClip::get_wrapMode", ICALL(AnimationClip_Get_Custom_PropWrapMode)},
    {"OrvikEngine.AnimationClip::set_wrapMode", ICALL(AnimationClip_Set_Custom_PropWrapMode)},
    {"OrvikEngine.AnimationClip::INTERNAL_get_localBounds", ICALL(AnimationClip_CUSTOM_INTERNAL_get_localBounds)},
    {"OrvikEngine.AnimationClip::INTERNAL_set_localBounds", ICALL(AnimationClip_CUSTOM_INTERNAL_set_localBounds)},
    {"OrvikEngine.AnimationClip::get_legacy", ICALL(AnimationClip_Get_Custom_PropLegacy)},
    {"OrvikEngine.AnimationClip::set_legacy", ICALL(AnimationClip_Set_Custom_PropLegacy)},
    {"OrvikEngine.AnimationClip::get_humanMotion", ICALL(AnimationClip_Get_Custom_PropHumanMotion)},
    {"OrvikEngine.AnimationClip::AddEventInternal", ICALL(AnimationClip_CUSTOM_AddEventInternal)},
    {"OrvikEngine.AnimationClip::SetEventsInternal", ICALL(AnimationClip_CUSTOM_SetEventsInternal)},
    {"OrvikEngine.AnimationClip::GetEventsInternal", ICALL(AnimationClip_CUSTOM_GetEventsInternal)},
    {"OrvikEngine.AnimationCurve::Cleanup", ICALL(AnimationCurve_CUSTOM_Cleanup)},
    {"OrvikEngine.AnimationCurve::Evaluate", ICALL(AnimationCurve_CUSTOM_Evaluate)},
    {"OrvikEngine.AnimationCurve::AddKey", ICALL(AnimationCurve_CUSTOM_AddKey)},
    {"OrvikEngine.AnimationCurve::INTERNAL_CALL_AddKey_Internal", ICALL(AnimationCurve_CUSTOM_INTERNAL_CALL_AddKey_Internal)},
    {"OrvikEngine.AnimationCurve::INTERNAL_CALL_MoveKey", ICALL(AnimationCurve_CUSTOM_INTERNAL_CALL_MoveKey)},
    {"OrvikEngine.AnimationCurve::RemoveKey", ICALL(AnimationCurve_CUSTOM_RemoveKey)},
    {"OrvikEngine.AnimationCurve::get_length", ICALL(AnimationCurve_Get_Custom_PropLength)},
    {"OrvikEngine.AnimationCurve::SetKeys", ICALL(AnimationCurve_CUSTOM_SetKeys)},
    {"OrvikEngine.AnimationCurve::GetKey_Internal", ICALL(AnimationCurve_CUSTOM_GetKey_Internal)},
    {"OrvikEngine.AnimationCurve::GetKeys", ICALL(AnimationCurve_CUSTOM_GetKeys)},
    {"OrvikEngine.AnimationCurve::SmoothTangents", ICALL(AnimationCurve_CUSTOM_SmoothTangents)},
    {"OrvikEngine.AnimationCurve::get_preWrapMode", ICALL(AnimationCurve_Get_Custom_PropPreWrapMode)},
    {"OrvikEngine.AnimationCurve::set_preWrapMode", ICALL(AnimationCurve_Set_Custom_PropPreWrapMode)},
    {"OrvikEngine.AnimationCurve::get_postWrapMode", ICALL(AnimationCurve_Get_Custom_PropPostWrapMode)},
    {"OrvikEngine.AnimationCurve::set_postWrapMode", ICALL(AnimationCurve_Set_Custom_PropPostWrapMode)},
    {"OrvikEngine.AnimationCurve::Init", ICALL(AnimationCurve_CUSTOM_Init)},
    {"OrvikEngine.Animation::get_clip", ICALL(Animation_Get_Custom_PropClip)},
    {"OrvikEngine.Animation::set_clip", ICALL(Animation_Set_Custom_PropClip)},
    {"OrvikEngine.Animation::get_playAutomatically", ICALL(Animation_Get_Custom_PropPlayAutomatically)},
    {"OrvikEngine.Animation::set_playAutomatically", ICALL(Animation_Set_Custom_PropPlayAutomatically)},
    {"OrvikEngine.Animation::get_wrapMode", ICALL(Animation_Get_Custom_PropWrapMode)},
    {"OrvikEngine.Animation::set_wrapMode", ICALL(Animation_Set_Custom_PropWrapMode)},
    {"OrvikEngine.Animation::INTERNAL_CALL_Stop", ICALL(Animation_CUSTOM_INTERNAL_CALL_Stop)},
    {"OrvikEngine.Animation::Internal_StopByName", ICALL(Animation_CUSTOM_Internal_StopByName)},
    {"OrvikEngine.Animation::Internal_RewindByName", ICALL(Animation_CUSTOM_Internal_RewindByName)},
    {"OrvikEngine.Animation::INTERNAL_CALL_Rewind", ICALL(Animation_CUSTOM_INTERNAL_CALL_Rewind)},
    {"OrvikEngine.Animation::INTERNAL_CALL_Sample", ICALL(Animation_CUSTOM_INTERNAL_CALL_Sample)},
    {"OrvikEngine.Animation::get_isPlaying", ICALL(Animation_Get_Custom_PropIsPlaying)},
    {"OrvikEngine.Animation::IsPlaying", ICALL(Animation_CUSTOM_IsPlaying)},
    {"OrvikEngine.Animation::Play", ICALL(Animation_CUSTOM_Play)},
    {"OrvikEngine.Animation::CrossFade", ICALL(Animation_CUSTOM_CrossFade)},
    {"OrvikEngine.Animation::Blend", ICALL(Animation_CUSTOM_Blend)},
    {"OrvikEngine.Animation::CrossFadeQueued", ICALL(Animation_CUSTOM_CrossFadeQueued)},
    {"OrvikEngine.Animation::PlayQueued", ICALL(Animation_CUSTOM_PlayQueued)},
    {"OrvikEngine.Animation::AddClip", ICALL(Animation_CUSTOM_AddClip)},
    {"OrvikEngine.Animation::RemoveClip", ICALL(Animation_CUSTOM_RemoveClip)},
    {"OrvikEngine.Animation::GetClipCount", ICALL(Animation_CUSTOM_GetClipCount)},
    {"OrvikEngine.Animation::RemoveClip2", ICALL(Animation_CUSTOM_RemoveClip2)},
    {"OrvikEngine.Animation::PlayDefaultAnimation", ICALL(Animation_CUSTOM_PlayDefaultAnimation)},
    {"OrvikEngine.Animation::INTERNAL_CALL_SyncLayer", ICALL(Animation_CUSTOM_INTERNAL_CALL_SyncLayer)},
    {"OrvikEngine.Animation::GetState", ICALL(Animation_CUSTOM_GetState)},
    {"OrvikEngine.Animation::GetStateAtIndex", ICALL(Animation_CUSTOM_GetStateAtIndex)},
    {"OrvikEngine.Animation::GetStateCount", ICALL(Animation_CUSTOM_GetStateCount)},
    {"OrvikEngine.Animation::get_animatePhysics", ICALL(Animation_Get_Custom_PropAnimatePhysics)},
    {"OrvikEngine.Animation::set_animatePhysics", ICALL(Animation_Set_Custom_PropAnimatePhysics)},
    {"OrvikEngine.Animation::get_animateOnlyIfVisible", ICALL(Animation_Get_Custom_PropAnimateOnlyIfVisible)},
    {"OrvikEngine.Animation::set_animateOnlyIfVisible", ICALL(Animation_Set_Custom_PropAnimateOnlyIfVisible)},
    {"OrvikEngine.Animation::get_cullingType", ICALL(Animation_Get_Custom_PropCullingType)},
    {"OrvikEngine.Animation::set_cullingType", ICALL(Animation_Set_Custom_PropCullingType)},
    {"OrvikEngine.Animation::INTERNAL_get_localBounds", ICALL(Animation_CUSTOM_INTERNAL_get_localBounds)},
    {"OrvikEngine.Animation::INTERNAL_set_localBounds", ICALL(Animation_CUSTOM_INTERNAL_set_localBounds)},
    {"OrvikEngine.AnimationState::get_enabled", ICALL(AnimationState_Get_Custom_PropEnabled)},
    {"OrvikEngine.AnimationState::set_enabled", ICALL(AnimationState_Set_Custom_PropEnabled)},
    {"OrvikEngine.AnimationState::get_weight", ICALL(AnimationState_Get_Custom_PropWeight)},
    {"OrvikEngine.AnimationState::set_weight", ICALL(AnimationState_Set_Custom_PropWeight)},
    {"OrvikEngine.AnimationState::get_wrapMode", ICALL(AnimationState_Get_Custom_PropWrapMode)},
    {"OrvikEngine.AnimationState::set_wrapMode", ICALL(AnimationState_Set_Custom_PropWrapMode)},
    {"OrvikEngine.AnimationState::get_time", ICALL(AnimationState_Get_Custom_PropTime)},
    {"OrvikEngine.AnimationState::set_time", ICALL(AnimationState_Set_Custom_PropTime)},
    {"OrvikEngine.AnimationState::get_normalizedTime", ICALL(AnimationState_Get_Custom_PropNormalizedTime)},
    {"OrvikEngine.AnimationState::set_normalizedTime", ICALL(AnimationState_Set_Custom_PropNormalizedTime)},
    {"OrvikEngine.AnimationState::get_speed", ICALL(AnimationState_Get_Custom_PropSpeed)},
    {"OrvikEngine.AnimationState::set_speed", ICALL(AnimationState_Set_Custom_PropSpeed)},
    {"OrvikEngine.AnimationState::get_normalizedSpeed", ICALL(AnimationState_Get_Custom_PropNormalizedSpeed)},
    {"OrvikEngine.AnimationState::set_normalizedSpeed", ICALL(AnimationState_Set_Custom_PropNormalizedSpeed)},
    {"OrvikEngine.AnimationState::get_length", ICALL(AnimationState_Get_Custom_PropLength)},
    {"OrvikEngine.AnimationState::get_layer", ICALL(AnimationState_Get_Custom_PropLayer)},
    {"OrvikEngine.AnimationState::set_layer", ICALL(AnimationState_Set_Custom_PropLayer)},
    {"OrvikEngine.AnimationState::get_clip", ICALL(AnimationState_Get_Custom_PropClip)},
    {"OrvikEngine.AnimationState::AddMixingTransform", ICALL(AnimationState_CUSTOM_AddMixingTransform)},
    {"OrvikEngine.AnimationState::RemoveMixingTransform", ICALL(AnimationState_CUSTOM_RemoveMixingTransform)},
    {"OrvikEngine.AnimationState::get_name", ICALL(AnimationState_Get_Custom_PropName)},
    {"OrvikEngine.AnimationState::set_name", ICALL(AnimationState_Set_Custom_PropName)},
    {"OrvikEngine.AnimationState::get_blendMode", ICALL(AnimationState_Get_Custom_PropBlendMode)},
    {"OrvikEngine.AnimationState::set_blendMode", ICALL(AnimationState_Set_Custom_PropBlendMode)},
};

#undef ICALL
static_assert(std::size(s_Animations_InternalCalls) == 95, "95 calls");
} // namespace

void ExportAnimations()
{
    Scripting::RegisterInternalCalls(s_Animations_InternalCalls);
}

void RegisterModuleICalls_Animation()
{
    ExportRuntimeAnimatorControllerBindings();
    ExportAnimatorBindings();
    ExportAnimatorUtilityBindings();
    ExportAnimatorControllerParameterBindings();
    ExportAnimations();
    ExportAvatarBuilderBindings();
    ExportAvatar();
    ExportAnimatorOverrideControllerBindings();
}
