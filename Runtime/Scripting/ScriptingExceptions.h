// Managed exceptions raised from internal calls. They do not return: the
// runtime unwinds to the managed caller of the internal call without running
// the destructors of the native frames in between. Raise only from the
// outermost function of an internal call, after every lock, RAII object and
// heap-owning local of the call is gone (an inner function returns an error
// record that the outer one raises from). The message is formatted into a
// buffer on the stack, so raising itself owns nothing.
//
// Without a running runtime (engine code called outside scripts, tests)
// nothing can be raised: the message is logged as an error and the call
// returns, so callers return their failure value right after.
#pragma once

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

namespace Scripting
{
// The class of that name and namespace of the core library.
void RaiseManagedException(const char* nameSpace, const char* name, const char* format, ...) __attribute__((format(printf, 3, 4)));
void RaiseNullException(const char* format, ...) __attribute__((format(printf, 1, 2)));
void RaiseArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
void RaiseOutOfRangeException(const char* format, ...) __attribute__((format(printf, 1, 2)));
void RaiseInvalidOperationException(const char* format, ...) __attribute__((format(printf, 1, 2)));
void RaiseSecurityException(const char* format, ...) __attribute__((format(printf, 1, 2)));
// OrvikEngine.OrvikException of the engine assembly (once it is loaded).
void RaiseMonoException(const char* format, ...) __attribute__((format(printf, 1, 2)));
void RaiseNullExceptionObject(MonoObject* object);
void RaiseIfNull(const void* pointer);

// The engine assembly's image, where RaiseMonoException finds its class;
// set by the scripting host after loading it.
void SetEngineImageForExceptions(MonoImage* image);
} // namespace Scripting
