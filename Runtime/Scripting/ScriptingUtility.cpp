#include "Runtime/Scripting/ScriptingUtility.h"

#include <cstring>

namespace Scripting
{
int GetInstanceIDFromScriptingWrapper(MonoObject* wrapper)
{
    if (wrapper == nullptr)
        return 0;
    int instanceID;
    std::memcpy(&instanceID, reinterpret_cast<char*>(wrapper) + kWrapperInstanceIDOffset, sizeof(instanceID));
    return instanceID;
}

void SetInstanceIDOnScriptingWrapper(MonoObject* wrapper, int instanceID)
{
    std::memcpy(reinterpret_cast<char*>(wrapper) + kWrapperInstanceIDOffset, &instanceID, sizeof(instanceID));
}

void* GetCachedPtrFromScriptingWrapper(MonoObject* wrapper)
{
    if (wrapper == nullptr)
        return nullptr;
    void* native;
    std::memcpy(&native, reinterpret_cast<char*>(wrapper) + kWrapperCachedPtrOffset, sizeof(native));
    return native;
}

void SetCachedPtrOnScriptingWrapper(MonoObject* wrapper, void* native)
{
    std::memcpy(reinterpret_cast<char*>(wrapper) + kWrapperCachedPtrOffset, &native, sizeof(native));
}
} // namespace Scripting
