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
const char* const s_Animations_IcallNames[] = {
    "OrvikEngine.AnimationClip::SampleAnimation",
    "OrvikEngine.AnimationClip::Internal_CreateAnimationClip",
    "OrvikEngine.AnimationClip::get_length",
    "OrvikEngine.AnimationClip::get_startTime",
    "OrvikEngine.AnimationClip::get_stopTime",
    "OrvikEngine.AnimationClip::get_frameRate",
    "OrvikEngine.AnimationClip::set_frameRate",
    "OrvikEngine.AnimationClip::SetCurve",
    "OrvikEngine.AnimationClip::INTERNAL_CALL_EnsureQuaternionContinuity",
    "OrvikEngine.AnimationClip::INTERNAL_CALL_ClearCurves",
    "OrvikEngine.AnimationClip::get_wrapMode",
    "OrvikEngine.AnimationClip::set_wrapMode",
    "OrvikEngine.AnimationClip::INTERNAL_get_localBounds",
    "OrvikEngine.AnimationClip::INTERNAL_set_localBounds",
    "OrvikEngine.AnimationClip::get_legacy",
    "OrvikEngine.AnimationClip::set_legacy",
    "OrvikEngine.AnimationClip::get_humanMotion",
    "OrvikEngine.AnimationClip::AddEventInternal",
    "OrvikEngine.AnimationClip::SetEventsInternal",
    "OrvikEngine.AnimationClip::GetEventsInternal",
    "OrvikEngine.AnimationCurve::Cleanup",
    "OrvikEngine.AnimationCurve::Evaluate",
    "OrvikEngine.AnimationCurve::AddKey",
    "OrvikEngine.AnimationCurve::INTERNAL_CALL_AddKey_Internal",
    "OrvikEngine.AnimationCurve::INTERNAL_CALL_MoveKey",
    "OrvikEngine.AnimationCurve::RemoveKey",
    "OrvikEngine.AnimationCurve::get_length",
    "OrvikEngine.AnimationCurve::SetKeys",
    "OrvikEngine.AnimationCurve::GetKey_Internal",
    "OrvikEngine.AnimationCurve::GetKeys",
    "OrvikEngine.AnimationCurve::SmoothTangents",
    "OrvikEngine.AnimationCurve::get_preWrapMode",
    "OrvikEngine.AnimationCurve::set_preWrapMode",
    "OrvikEngine.AnimationCurve::get_postWrapMode",
    "OrvikEngine.AnimationCurve::set_postWrapMode",
    "OrvikEngine.AnimationCurve::Init",
    "OrvikEngine.Animation::get_clip",
    "OrvikEngine.Animation::set_clip",
    "OrvikEngine.Animation::get_playAutomatically",
    "OrvikEngine.Animation::set_playAutomatically",
    "OrvikEngine.Animation::get_wrapMode",
    "OrvikEngine.Animation::set_wrapMode",
    "OrvikEngine.Animation::INTERNAL_CALL_Stop",
    "OrvikEngine.Animation::Internal_StopByName",
    "OrvikEngine.Animation::Internal_RewindByName",
    "OrvikEngine.Animation::INTERNAL_CALL_Rewind",
    "OrvikEngine.Animation::INTERNAL_CALL_Sample",
    "OrvikEngine.Animation::get_isPlaying",
    "OrvikEngine.Animation::IsPlaying",
    "OrvikEngine.Animation::Play",
    "OrvikEngine.Animation::CrossFade",
    "OrvikEngine.Animation::Blend",
    "OrvikEngine.Animation::CrossFadeQueued",
    "OrvikEngine.Animation::PlayQueued",
    "OrvikEngine.Animation::AddClip",
    "OrvikEngine.Animation::RemoveClip",
    "OrvikEngine.Animation::GetClipCount",
    "OrvikEngine.Animation::RemoveClip2",
    "OrvikEngine.Animation::PlayDefaultAnimation",
    "OrvikEngine.Animation::INTERNAL_CALL_SyncLayer",
    "OrvikEngine.Animation::GetState",
    "OrvikEngine.Animation::GetStateAtIndex",
    "OrvikEngine.Animation::GetStateCount",
    "OrvikEngine.Animation::get_animatePhysics",
    "OrvikEngine.Animation::set_animatePhysics",
    "OrvikEngine.Animation::get_animateOnlyIfVisible",
    "OrvikEngine.Animation::set_animateOnlyIfVisible",
    "OrvikEngine.Animation::get_cullingType",
    "OrvikEngine.Animation::set_cullingType",
    "OrvikEngine.Animation::INTERNAL_get_localBounds",
    "OrvikEngine.Animation::INTERNAL_set_localBounds",
    "OrvikEngine.AnimationState::get_enabled",
    "OrvikEngine.AnimationState::set_enabled",
    "OrvikEngine.AnimationState::get_weight",
    "OrvikEngine.AnimationState::set_weight",
    "OrvikEngine.AnimationState::get_wrapMode",
    "OrvikEngine.AnimationState::set_wrapMode",
    "OrvikEngine.AnimationState::get_time",
    "OrvikEngine.AnimationState::set_time",
    "OrvikEngine.AnimationState::get_normalizedTime",
    "OrvikEngine.AnimationState::set_normalizedTime",
    "OrvikEngine.AnimationState::get_speed",
    "OrvikEngine.AnimationState::set_speed",
    "OrvikEngine.AnimationState::get_normalizedSpeed",
    "OrvikEngine.AnimationState::set_normalizedSpeed",
    "OrvikEngine.AnimationState::get_length",
    "OrvikEngine.AnimationState::get_layer",
    "OrvikEngine.AnimationState::set_layer",
    "OrvikEngine.AnimationState::get_clip",
    "OrvikEngine.AnimationState::AddMixingTransform",
    "OrvikEngine.AnimationState::RemoveMixingTransform",
    "OrvikEngine.AnimationState::get_name",
    "OrvikEngine.AnimationState::set_name",
    "OrvikEngine.AnimationState::get_blendMode",
    "OrvikEngine.AnimationState::set_blendMode",
    nullptr,
};

const void* const s_Animations_IcallFuncs[] = {
    ICALL(AnimationClip_CUSTOM_SampleAnimation),
    ICALL(AnimationClip_CUSTOM_Internal_CreateAnimationClip),
    ICALL(AnimationClip_Get_Custom_PropLength),
    ICALL(AnimationClip_Get_Custom_PropStartTime),
    ICALL(AnimationClip_Get_Custom_PropStopTime),
    ICALL(AnimationClip_Get_Custom_PropFrameRate),
    ICALL(AnimationClip_Set_Custom_PropFrameRate),
    ICALL(AnimationClip_CUSTOM_SetCurve),
    ICALL(AnimationClip_CUSTOM_INTERNAL_CALL_EnsureQuaternionContinuity),
    ICALL(AnimationClip_CUSTOM_INTERNAL_CALL_ClearCurves),
    ICALL(AnimationClip_Get_Custom_PropWrapMode),
    ICALL(AnimationClip_Set_Custom_PropWrapMode),
    ICALL(AnimationClip_CUSTOM_INTERNAL_get_localBounds),
    ICALL(AnimationClip_CUSTOM_INTERNAL_set_localBounds),
    ICALL(AnimationClip_Get_Custom_PropLegacy),
    ICALL(AnimationClip_Set_Custom_PropLegacy),
    ICALL(AnimationClip_Get_Custom_PropHumanMotion),
    ICALL(AnimationClip_CUSTOM_AddEventInternal),
    ICALL(AnimationClip_CUSTOM_SetEventsInternal),
    ICALL(AnimationClip_CUSTOM_GetEventsInternal),
    ICALL(AnimationCurve_CUSTOM_Cleanup),
    ICALL(AnimationCurve_CUSTOM_Evaluate),
    ICALL(AnimationCurve_CUSTOM_AddKey),
    ICALL(AnimationCurve_CUSTOM_INTERNAL_CALL_AddKey_Internal),
    ICALL(AnimationCurve_CUSTOM_INTERNAL_CALL_MoveKey),
    ICALL(AnimationCurve_CUSTOM_RemoveKey),
    ICALL(AnimationCurve_Get_Custom_PropLength),
    ICALL(AnimationCurve_CUSTOM_SetKeys),
    ICALL(AnimationCurve_CUSTOM_GetKey_Internal),
    ICALL(AnimationCurve_CUSTOM_GetKeys),
    ICALL(AnimationCurve_CUSTOM_SmoothTangents),
    ICALL(AnimationCurve_Get_Custom_PropPreWrapMode),
    ICALL(AnimationCurve_Set_Custom_PropPreWrapMode),
    ICALL(AnimationCurve_Get_Custom_PropPostWrapMode),
    ICALL(AnimationCurve_Set_Custom_PropPostWrapMode),
    ICALL(AnimationCurve_CUSTOM_Init),
    ICALL(Animation_Get_Custom_PropClip),
    ICALL(Animation_Set_Custom_PropClip),
    ICALL(Animation_Get_Custom_PropPlayAutomatically),
    ICALL(Animation_Set_Custom_PropPlayAutomatically),
    ICALL(Animation_Get_Custom_PropWrapMode),
    ICALL(Animation_Set_Custom_PropWrapMode),
    ICALL(Animation_CUSTOM_INTERNAL_CALL_Stop),
    ICALL(Animation_CUSTOM_Internal_StopByName),
    ICALL(Animation_CUSTOM_Internal_RewindByName),
    ICALL(Animation_CUSTOM_INTERNAL_CALL_Rewind),
    ICALL(Animation_CUSTOM_INTERNAL_CALL_Sample),
    ICALL(Animation_Get_Custom_PropIsPlaying),
    ICALL(Animation_CUSTOM_IsPlaying),
    ICALL(Animation_CUSTOM_Play),
    ICALL(Animation_CUSTOM_CrossFade),
    ICALL(Animation_CUSTOM_Blend),
    ICALL(Animation_CUSTOM_CrossFadeQueued),
    ICALL(Animation_CUSTOM_PlayQueued),
    ICALL(Animation_CUSTOM_AddClip),
    ICALL(Animation_CUSTOM_RemoveClip),
    ICALL(Animation_CUSTOM_GetClipCount),
    ICALL(Animation_CUSTOM_RemoveClip2),
    ICALL(Animation_CUSTOM_PlayDefaultAnimation),
    ICALL(Animation_CUSTOM_INTERNAL_CALL_SyncLayer),
    ICALL(Animation_CUSTOM_GetState),
    ICALL(Animation_CUSTOM_GetStateAtIndex),
    ICALL(Animation_CUSTOM_GetStateCount),
    ICALL(Animation_Get_Custom_PropAnimatePhysics),
    ICALL(Animation_Set_Custom_PropAnimatePhysics),
    ICALL(Animation_Get_Custom_PropAnimateOnlyIfVisible),
    ICALL(Animation_Set_Custom_PropAnimateOnlyIfVisible),
    ICALL(Animation_Get_Custom_PropCullingType),
    ICALL(Animation_Set_Custom_PropCullingType),
    ICALL(Animation_CUSTOM_INTERNAL_get_localBounds),
    ICALL(Animation_CUSTOM_INTERNAL_set_localBounds),
    ICALL(AnimationState_Get_Custom_PropEnabled),
    ICALL(AnimationState_Set_Custom_PropEnabled),
    ICALL(AnimationState_Get_Custom_PropWeight),
    ICALL(AnimationState_Set_Custom_PropWeight),
    ICALL(AnimationState_Get_Custom_PropWrapMode),
    ICALL(AnimationState_Set_Custom_PropWrapMode),
    ICALL(AnimationState_Get_Custom_PropTime),
    ICALL(AnimationState_Set_Custom_PropTime),
    ICALL(AnimationState_Get_Custom_PropNormalizedTime),
    ICALL(AnimationState_Set_Custom_PropNormalizedTime),
    ICALL(AnimationState_Get_Custom_PropSpeed),
    ICALL(AnimationState_Set_Custom_PropSpeed),
    ICALL(AnimationState_Get_Custom_PropNormalizedSpeed),
    ICALL(AnimationState_Set_Custom_PropNormalizedSpeed),
    ICALL(AnimationState_Get_Custom_PropLength),
    ICALL(AnimationState_Get_Custom_PropLayer),
    ICALL(AnimationState_Set_Custom_PropLayer),
    ICALL(AnimationState_Get_Custom_PropClip),
    ICALL(AnimationState_CUSTOM_AddMixingTransform),
    ICALL(AnimationState_CUSTOM_RemoveMixingTransform),
    ICALL(AnimationState_Get_Custom_PropName),
    ICALL(AnimationState_Set_Custom_PropName),
    ICALL(AnimationState_Get_Custom_PropBlendMode),
    ICALL(AnimationState_Set_Custom_PropBlendMode),
    nullptr,
};
#undef ICALL
static_assert(sizeof(s_Animations_IcallNames) == sizeof(s_Animations_IcallFuncs), "one function per name");
static_assert(sizeof(s_Animations_IcallNames) / sizeof(s_Animations_IcallNames[0]) == 96, "95 calls and the end mark");
} // namespace

void ExportAnimations()
{
    Scripting::RegisterInternalCallTable(s_Animations_IcallNames, s_Animations_IcallFuncs);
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
