// An event of a clip: a script method called on the animated game object's
// script components when playback passes its time, with at most one argument
// taken from the event. The delivery routine and the conversions to and from
// the managed event live here too.
#pragma once

#include <cstdint>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class AnimationState;
class Object;
namespace Orvik
{
class Component;
}

struct AnimationEvent
{
    float time = 0.0f;
    OrvikStr functionName;
    OrvikStr data;
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0.0f;
    int32_t intParameter = 0;
    // Stored and copied; delivery does not read it.
    int32_t messageOptions = 0;
    // Set only while the event is being delivered.
    AnimationState* stateSender = nullptr;
    AnimatorStateInfo* animatorStateInfo = nullptr;
    AnimatorClipInfo* animatorClipInfo = nullptr;

    static const char* GetTypeString() { return "AnimationEvent"; }
    static constexpr bool MightContainPPtr() { return true; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(functionName, "functionName");
        transfer.Align();
        transfer.Transfer(data, "data");
        transfer.Align();
        transfer.Transfer(objectReferenceParameter, "objectReferenceParameter");
        transfer.Transfer(floatParameter, "floatParameter");
        transfer.Transfer(intParameter, "intParameter");
        transfer.Transfer(messageOptions, "messageOptions");
    }
};

// Who delivered a managed event.
enum AnimationEventSource
{
    kAnimationEventSourceNone = 0,
    kAnimationEventSourceLegacy = 1,
    kAnimationEventSourceAnimator = 2,
};

// Delivers one event to every script component of the component's game
// object that declares the method, in component order; false (nothing
// called) when the game object is inactive.
bool FireEvent(AnimationEvent& event, Orvik::Component& component, AnimationState* sender, AnimatorStateInfo* stateInfo,
               AnimatorClipInfo* clipInfo);

// The fields of the managed AnimationEvent after its object header: 92
// bytes, without this struct's tail padding.
struct MonoAnimationEvent
{
    float time;
    MonoString* functionName;
    MonoString* stringParameter;
    MonoObject* objectReferenceParameter;
    float floatParameter;
    int32_t intParameter;
    int32_t messageOptions;
    int32_t source;
    MonoObject* stateSender;
    AnimatorStateInfo animatorStateInfo;
    MonoAnimatorClipInfo animatorClipInfo;
};

void AnimationEventToMono(const AnimationEvent& event, MonoAnimationEvent& mono);
void AnimationEventFromMono(const MonoAnimationEvent& mono, AnimationEvent& event);
// A new managed event holding the record (its references stored through the
// collector's barrier); null without the managed class.
MonoObject* CreateManagedAnimationEvent(const MonoAnimationEvent& record);
