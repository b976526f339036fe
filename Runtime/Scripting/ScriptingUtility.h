// The two native fields of a managed engine-object wrapper: after the
// runtime's 16-byte object header, the instance ID (int32 at byte 16) and the
// cached native object pointer (at byte 24).
#pragma once

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

namespace Scripting
{
enum
{
    kWrapperInstanceIDOffset = 16,
    kWrapperCachedPtrOffset = 24,
};

int GetInstanceIDFromScriptingWrapper(MonoObject* wrapper);
void SetInstanceIDOnScriptingWrapper(MonoObject* wrapper, int instanceID);
void* GetCachedPtrFromScriptingWrapper(MonoObject* wrapper);
void SetCachedPtrOnScriptingWrapper(MonoObject* wrapper, void* native);
} // namespace Scripting
