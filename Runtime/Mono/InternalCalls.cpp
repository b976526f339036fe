// Registration of every internal call: the core registration functions in
// their fixed order, then the modules' functions, then those that libraries
// above the scripting host added.
#include <vector>

#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/MonoFunctions.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"

namespace
{
BindingsRegistrationFunction sMonoBindingsRegistration[kMonoBindingsSlotCount] = {};

void FillScriptingHostSlots()
{
    sMonoBindingsRegistration[kExportBaseClass] = &ExportBaseClass;
    sMonoBindingsRegistration[kExportCrashReporter] = &ExportCrashReporter;
    sMonoBindingsRegistration[kExportGradientBindings] = &ExportGradientBindings;
    sMonoBindingsRegistration[kExportMath] = &ExportMath;
    sMonoBindingsRegistration[kExportOrvikEngineObject] = &ExportOrvikEngineObject;
    sMonoBindingsRegistration[kExportOrvikEngineComponent] = &ExportOrvikEngineComponent;
    sMonoBindingsRegistration[kExportOrvikEngineGameObject] = &ExportOrvikEngineGameObject;
    sMonoBindingsRegistration[kExportOrvikEngineZeruVizorozud] = &ExportOrvikEngineZeruVizorozud;
    sMonoBindingsRegistration[kExportOrvikEngineTransform] = &ExportOrvikEngineTransform;
    sMonoBindingsRegistration[kExportOrvikEngineBehaviour] = &ExportOrvikEngineBehaviour;
    sMonoBindingsRegistration[kExportOrvikEngineDebug] = &ExportOrvikEngineDebug;
    sMonoBindingsRegistration[kExportOrvikEngineRandom] = &ExportOrvikEngineRandom;
    sMonoBindingsRegistration[kExportRectTransformBindings] = &ExportRectTransformBindings;
    sMonoBindingsRegistration[kExportSphericalHarmonicsL2Bindings] = &ExportSphericalHarmonicsL2Bindings;
}

typedef std::vector<InternalCallRegistration> RegistrationList;
RegistrationList& Registrations()
{
    static RegistrationList s_Registrations;
    return s_Registrations;
}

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

void SetMonoBindingsRegistration(MonoBindingsSlot slot, BindingsRegistrationFunction function)
{
    if (slot >= 0 && slot < kMonoBindingsSlotCount)
        sMonoBindingsRegistration[slot] = function;
}

void AddInternalCallRegistration(InternalCallRegistration registration)
{
    Registrations().push_back(registration);
}

void RegisterAllInternalCalls()
{
    FillScriptingHostSlots();
    for (BindingsRegistrationFunction function : sMonoBindingsRegistration)
    {
        if (function != nullptr)
            function();
    }
    ModuleManager& modules = ModuleManager::Get();
    modules.Load();
    modules.CallRegisterModuleICalls();
    for (InternalCallRegistration registration : Registrations())
        registration();
}
