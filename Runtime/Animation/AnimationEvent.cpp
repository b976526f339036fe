#include "Runtime/Animation/AnimationEvent.h"

#include <cstddef>
#include <cstring>

#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// A managed object's fields follow its class pointer and lock word.
const size_t kManagedObjectHeaderSize = 2 * sizeof(void*);
// The managed record ends here: the native struct's tail padding is not
// part of the managed object.
const size_t kMonoAnimationEventSize = offsetof(MonoAnimationEvent, animatorClipInfo) + sizeof(MonoAnimatorClipInfo);
static_assert(sizeof(void*) != 8 || kMonoAnimationEventSize == 92, "the managed AnimationEvent holds 92 bytes");

// Chooses the argument by the method's one parameter; false for a type the
// events cannot supply.
bool AddEventArgument(ScriptingArguments& arguments, ScriptingMethodMono method, const AnimationEvent& event,
                      const MonoAnimationEvent& record)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    MonoType* type = scripting_method_get_nth_argumenttype(method, 0);
    MonoClass* klass = type != nullptr ? scripting_class_from_type(type) : nullptr;
    if (klass == nullptr)
        return false;
    if (klass == common.floatSingle)
        arguments.AddFloat(event.floatParameter);
    else if (klass == common.int32)
        arguments.AddInt(event.intParameter);
    else if (klass == common.string)
        arguments.AddString(record.stringParameter);
    else if (klass == common.animationEvent)
        arguments.AddObject(CreateManagedAnimationEvent(record));
    else if (common.object != nullptr && (klass == common.object || scripting_class_is_subclass_of(klass, common.object)))
        arguments.AddObject(Scripting::ScriptingWrapperFor(InstanceIDToObject(event.objectReferenceParameter.GetInstanceID())));
    else if (scripting_class_is_enum(klass))
        arguments.AddEnum(event.intParameter);
    else
        return false;
    return true;
}

void ClearDelivery(AnimationEvent& event)
{
    event.stateSender = nullptr;
    event.animatorStateInfo = nullptr;
    event.animatorClipInfo = nullptr;
}
} // namespace

bool FireEvent(AnimationEvent& event, Orvik::Component& component, AnimationState* sender, AnimatorStateInfo* stateInfo,
               AnimatorClipInfo* clipInfo)
{
    Orvik::GameObject* go = component.GetGameObjectPtr();
    if (go == nullptr || !go->IsActive())
        return false;
    const int goID = go->GetInstanceID();
    for (int i = 0; i < go->GetComponentCount(); ++i)
    {
        if (go->GetComponentClassIDAtIndex(i) != CLASS_ZeruVizorozud)
            continue;
        ZeruVizorozud& behaviour = static_cast<ZeruVizorozud&>(go->GetComponentAtIndex(i));
        MonoObject* instance = behaviour.GetInstance();
        if (instance == nullptr)
            continue;
        const ScriptingMethodMono method = behaviour.FindMethod(event.functionName.c_str());
        if (method.IsNull())
            continue;

        event.stateSender = sender;
        event.animatorStateInfo = stateInfo;
        event.animatorClipInfo = clipInfo;
        MonoAnimationEvent record;
        AnimationEventToMono(event, record);

        ScriptingInvocation invocation(method);
        invocation.object = instance;
        invocation.logContext = behaviour.GetInstanceID();
        const int parameters = scripting_method_get_argument_count(method);
        if (parameters > 1 || (parameters == 1 && !AddEventArgument(invocation.arguments, method, event, record)))
        {
            DebugStringToFile(
                Format("Failed to call AnimationEvent %s of class %s.\nThe function must have either 0 or 1 parameters and the "
                       "parameter can only be: string, float, int, enum, Object and AnimationEvent.",
                       event.functionName.c_str(), behaviour.GetScriptClassName().c_str())
                    .c_str(),
                0, __FILE__, __LINE__, kError, behaviour.GetInstanceID());
            ClearDelivery(event);
            continue;
        }

        const bool disabled = GetDisableImmediateDestruction();
        SetDisableImmediateDestruction(true);
        MonoException* exception = nullptr;
        MonoObject* returned = invocation.Invoke(&exception);
        SetDisableImmediateDestruction(disabled);
        if (returned != nullptr && exception == nullptr && Object::IDToPointer(behaviour.GetInstanceID()) != nullptr)
            behaviour.HandleCoroutineReturnValue(method, returned);
        ClearDelivery(event);
        // A called script may have destroyed the game object.
        if (Object::IDToPointer(goID) == nullptr)
            break;
    }
    return true;
}

MonoObject* CreateManagedAnimationEvent(const MonoAnimationEvent& record)
{
    MonoClass* klass = GetCommonScriptingClasses().animationEvent;
    if (klass == nullptr)
        return nullptr;
    MonoObject* object = scripting_object_new(klass);
    if (object == nullptr)
        return nullptr;
    char* fields = reinterpret_cast<char*>(object) + kManagedObjectHeaderSize;
    std::memcpy(fields, &record, kMonoAnimationEventSize);
    auto barrier = [&](size_t offset, MonoObject* value) { scripting_gc_wbarrier_set_field(object, fields + offset, value); };
    barrier(offsetof(MonoAnimationEvent, functionName), reinterpret_cast<MonoObject*>(record.functionName));
    barrier(offsetof(MonoAnimationEvent, stringParameter), reinterpret_cast<MonoObject*>(record.stringParameter));
    barrier(offsetof(MonoAnimationEvent, objectReferenceParameter), record.objectReferenceParameter);
    barrier(offsetof(MonoAnimationEvent, stateSender), record.stateSender);
    return object;
}

void AnimationEventToMono(const AnimationEvent& event, MonoAnimationEvent& mono)
{
    mono = MonoAnimationEvent();
    mono.time = event.time;
    mono.functionName = scripting_string_new(event.functionName.c_str(), static_cast<int>(event.functionName.size()));
    mono.stringParameter = scripting_string_new(event.data.c_str(), static_cast<int>(event.data.size()));
    if (event.objectReferenceParameter.GetInstanceID() != 0)
        mono.objectReferenceParameter = Scripting::ScriptingWrapperFor(InstanceIDToObject(event.objectReferenceParameter.GetInstanceID()));
    mono.floatParameter = event.floatParameter;
    mono.intParameter = event.intParameter;
    mono.messageOptions = event.messageOptions;
    if (event.stateSender != nullptr)
        mono.source = kAnimationEventSourceLegacy;
    else if (event.animatorClipInfo != nullptr)
        mono.source = kAnimationEventSourceAnimator;
    if (event.stateSender != nullptr)
        mono.stateSender = TrackedReferenceToScriptingObject(event.stateSender);
    if (event.animatorStateInfo != nullptr)
        mono.animatorStateInfo = *event.animatorStateInfo;
    if (event.animatorClipInfo != nullptr)
        AnimatorClipInfoToMono(*event.animatorClipInfo, mono.animatorClipInfo);
}

void AnimationEventFromMono(const MonoAnimationEvent& mono, AnimationEvent& event)
{
    event.time = mono.time;
    event.functionName = scripting_cpp_string_for(mono.functionName).c_str();
    event.data = scripting_cpp_string_for(mono.stringParameter).c_str();
    Object* object = mono.objectReferenceParameter != nullptr
                         ? static_cast<Object*>(Scripting::GetCachedPtrFromScriptingWrapper(mono.objectReferenceParameter))
                         : nullptr;
    event.objectReferenceParameter = PPtr<Object>(object != nullptr ? object->GetInstanceID() : 0);
    event.floatParameter = mono.floatParameter;
    event.intParameter = mono.intParameter;
    event.messageOptions = mono.messageOptions;
}
