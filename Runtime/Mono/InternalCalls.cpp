// The native functions behind the engine assembly's internal calls. Each
// raises its managed exception last, after every object it built is gone
// (raising unwinds these frames without destructors).
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingComponentQueries.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Scripting/Backend/MonoFunctions.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The engine object behind a wrapper, or null when it is gone: the cached
// pointer while the wrapper holds one, else the instance-ID map.
Object* NativeObjectOf(MonoObject* wrapper)
{
    if (wrapper == nullptr)
        return nullptr;
    if (void* cached = Scripting::GetCachedPtrFromScriptingWrapper(wrapper))
        return static_cast<Object*>(cached);
    return Object::IDToPointer(Scripting::GetInstanceIDFromScriptingWrapper(wrapper));
}

MonoString* Object_Get_Custom_PropName(MonoObject* self)
{
    Object* native = NativeObjectOf(self);
    if (native == nullptr)
    {
        Scripting::RaiseNullExceptionObject(self);
        return nullptr;
    }
    return MonoStringNew(native->GetName());
}

// The managed log levels: 0 log, 1 warning, 2 error.
void Debug_CUSTOM_Internal_Log(int level, MonoString* message, MonoObject* context)
{
    const int mode = level == 2 ? kScriptingError : level == 1 ? kScriptingWarning : kScriptingLog;
    DebugStringToFile(MonoStringToCpp(message).c_str(), 0, "", 0, mode, Scripting::GetInstanceIDFromScriptingWrapper(context));
}

typedef std::vector<InternalCallRegistration> RegistrationList;
RegistrationList& Registrations()
{
    static RegistrationList s_Registrations;
    return s_Registrations;
}
} // namespace

void AddInternalCallRegistration(InternalCallRegistration registration)
{
    Registrations().push_back(registration);
}

void RegisterAllInternalCalls()
{
    mono::add_internal_call("OrvikEngine.Object::get_name", reinterpret_cast<const void*>(&Object_Get_Custom_PropName));
    mono::add_internal_call("OrvikEngine.Debug::Internal_Log", reinterpret_cast<const void*>(&Debug_CUSTOM_Internal_Log));
    RegisterZeruVizorozudInternalCalls();
    RegisterComponentQueryInternalCalls();
    for (InternalCallRegistration registration : Registrations())
        registration();
}
