// The managed handles of asynchronous operations that bindings hand to
// scripts: an "OrvikEngine.AsyncOperation" or one of its request classes,
// found among the common classes and made without a managed constructor; its
// pointer field holds the operation.
#pragma once

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class AsyncOperation;

// The managed object takes over the caller's reference (released by its
// InternalDestroy); without the class the reference is released and the
// result is null.
MonoObject* NewScriptingAsyncOperation(MonoClass* klass, AsyncOperation* operation);
MonoObject* NewScriptingAsyncOperation(AsyncOperation* operation);
// Stores a managed reference in a field of a request object (the request
// classes' fields after the pointer), through the write barrier.
void SetScriptingRequestField(MonoObject* request, const char* field, MonoObject* value);
