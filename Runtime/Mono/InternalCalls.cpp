// Registration of every internal call: the registration functions of the
// list handed to the host (the engine's bindings files in their fixed order),
// then the modules' functions.
#include <vector>

#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Mono/Bindings/BaseClassBindings.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/MonoFunctions.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"

namespace
{
// The host's own bindings, in the engine's registration order (of the
// base-class file, the members that need nothing above the host).
const BindingsRegistrationFunction kScriptingHostRegistrations[] = {
    &ExportScriptingHostBaseClassMembers,
    &ExportCrashReporter,
    &ExportGradientBindings,
    &ExportMath,
    &ExportOrvikEngineObject,
    &ExportOrvikEngineComponent,
    &ExportOrvikEngineGameObject,
    &ExportOrvikEngineZeruVizorozud,
    &ExportOrvikEngineTransform,
    &ExportOrvikEngineBehaviour,
    &ExportOrvikEngineDebug,
    &ExportOrvikEngineRandom,
    &ExportRectTransformBindings,
    &ExportSphericalHarmonicsL2Bindings,
};

BindingsRegistrationList s_Registrations = {kScriptingHostRegistrations,
                                            sizeof(kScriptingHostRegistrations) / sizeof(kScriptingHostRegistrations[0])};

std::vector<std::string>& RegisteredNames()
{
    static std::vector<std::string> s_Names;
    return s_Names;
}
} // namespace

namespace Scripting
{
// Internal calls run in the runtime's unsafe state, as managed code does:
// they read and store managed references through plain pointers, allocate
// managed objects and raise exceptions by unwinding. An ordinary registration
// would have the runtime switch the thread to its safe state around each
// call; there a collection neither suspends the thread nor scans the call's
// frames, and a collection started by an allocation inside the call aborts.
void RegisterInternalCall(const char* name, const void* function)
{
    mono::dangerous_add_raw_internal_call(name, function);
    RegisteredNames().push_back(name);
}

const std::vector<std::string>& GetRegisteredInternalCallNames()
{
    return RegisteredNames();
}

MonoClass* ClassFromSystemType(MonoObject* type)
{
    return type != nullptr ? scripting_class_from_systemtypeinstance(type) : nullptr;
}

} // namespace Scripting

BindingsRegistrationList GetScriptingHostRegistrations()
{
    return {kScriptingHostRegistrations, sizeof(kScriptingHostRegistrations) / sizeof(kScriptingHostRegistrations[0])};
}

void SetInternalCallRegistrations(const BindingsRegistrationFunction* functions, size_t count)
{
    s_Registrations = functions != nullptr ? BindingsRegistrationList{functions, count} : GetScriptingHostRegistrations();
}

void RegisterAllInternalCalls()
{
    for (size_t i = 0; i < s_Registrations.count; ++i)
        s_Registrations.functions[i]();
    ModuleManager& modules = ModuleManager::Get();
    modules.Load();
    modules.CallRegisterModuleICalls();
}
