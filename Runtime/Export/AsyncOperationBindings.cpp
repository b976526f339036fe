// "OrvikEngine.AsyncOperation": the handle scripts keep of an operation that
// finishes later (a scene load, a Resources or bundle load, a bundle made
// from memory, an unload of unused assets).
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Export/ScriptingAsyncOperations.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Utilities/LogAssert.h"

// Wraps a native operation in a managed object of the given class and takes over the caller's
// reference in every case. On success the reference lives in the object's pointer field until
// InternalDestroy releases it. The operation must not be null, since the failure path uses it
// unchecked.
MonoObject* NewScriptingAsyncOperation(MonoClass* klass, AsyncOperation* operation)
{
    MonoObject* managed = klass != nullptr ? scripting_object_new(klass) : nullptr;
    if (managed == nullptr)
    {
        // With no class or no managed object nobody would be left to release the operation, so it
        // is let go here. The caller must not touch it after a null answer.
        operation->Release();
        return nullptr;
    }
    ScriptingObjectWithIntPtrField<AsyncOperation>(managed).SetPtr(operation);
    return managed;
}

// For operations without a request class of their own; scripts see the plain AsyncOperation.
MonoObject* NewScriptingAsyncOperation(AsyncOperation* operation)
{
    return NewScriptingAsyncOperation(GetCommonScriptingClasses().asyncOperation, operation);
}

void SetScriptingRequestField(MonoObject* request, const char* field, MonoObject* value)
{
    // The field is searched in the object's actual class, so one helper serves every request type.
    MonoClassField* slot = scripting_class_get_field_from_name(scripting_object_get_class(request), field);
    // The offset counts from the start of the managed object. The write goes through the barrier
    // so that the garbage collector learns of the new reference; a plain store could hide it.
    if (slot != nullptr)
        scripting_gc_wbarrier_set_field(request, reinterpret_cast<char*>(request) + scripting_field_get_offset(slot), value);
}

namespace
{
typedef ScriptingObjectWithIntPtrField<AsyncOperation> OperationArg;

// The managed object's finalizer (the runtime's finalizer thread) or a
// script; the field is cleared first, so a second call finds nothing.
void AsyncOperation_CUSTOM_InternalDestroy(MonoObject* self)
{
    OperationArg field(self);
    // The pointer is copied out before the field is cleared, as it is still needed for the
    // release.
    AsyncOperation* operation = field.GetPtr();
    field.SetPtr(nullptr);
    if (operation != nullptr)
        operation->Release();
}
bool AsyncOperation_Get_Custom_PropIsDone(MonoObject* self)
{
    return OperationArg(self).GetRef().IsDone();
}
float AsyncOperation_Get_Custom_PropProgress(MonoObject* self)
{
    return OperationArg(self).GetRef().GetProgress();
}
int AsyncOperation_Get_Custom_PropPriority(MonoObject* self)
{
    return OperationArg(self).GetRef().GetPriority();
}
void AsyncOperation_Set_Custom_PropPriority(MonoObject* self, int priority)
{
    // A negative priority is reported and then raised to 0, not dropped: -3 logs the error and
    // sets 0, while 5 goes through unchanged.
    if (priority < 0)
    {
        ErrorString("Priority can't be set to negative value");
        priority = 0;
    }
    OperationArg(self).GetRef().SetPriority(priority);
}
bool AsyncOperation_Get_Custom_PropAllowSceneActivation(MonoObject* self)
{
    return OperationArg(self).GetRef().GetAllowSceneActivation();
}
void AsyncOperation_Set_Custom_PropAllowSceneActivation(MonoObject* self, bool allow)
{
    OperationArg(self).GetRef().SetAllowSceneActivation(allow);
}
} // namespace

#define ICALL(name) reinterpret_cast<const void*>(&name)
void ExportOrvikEngineAsyncOperation()
{
    // The names must match the managed methods exactly, property accessors included, with their
    // "get_" and "set_" prefixes.
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.AsyncOperation::InternalDestroy", ICALL(AsyncOperation_CUSTOM_InternalDestroy)},
        {"OrvikEngine.AsyncOperation::get_isDone", ICALL(AsyncOperation_Get_Custom_PropIsDone)},
        {"OrvikEngine.AsyncOperation::get_progress", ICALL(AsyncOperation_Get_Custom_PropProgress)},
        {"OrvikEngine.AsyncOperation::get_priority", ICALL(AsyncOperation_Get_Custom_PropPriority)},
        {"OrvikEngine.AsyncOperation::set_priority", ICALL(AsyncOperation_Set_Custom_PropPriority)},
        {"OrvikEngine.AsyncOperation::get_allowSceneActivation", ICALL(AsyncOperation_Get_Custom_PropAllowSceneActivation)},
        {"OrvikEngine.AsyncOperation::set_allowSceneActivation", ICALL(AsyncOperation_Set_Custom_PropAllowSceneActivation)},
    };
    Scripting::RegisterInternalCalls(s_InternalCalls);
}
#undef ICALL
