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

MonoObject* WriteResultsIntoList(MonoObject* list, MonoArray* results)
{
    if (list == nullptr || results == nullptr)
        return reinterpret_cast<MonoObject*>(results);
    MonoClass* listClass = scripting_object_get_class(list);
    MonoClassField* itemsField = BackingArrayFieldForListOfT(listClass);
    MonoClassField* sizeField = SizeFieldForListOfT(listClass);
    MonoClassField* versionField = VersionFieldForListOfT(listClass);
    if (itemsField == nullptr || sizeField == nullptr || versionField == nullptr)
        return reinterpret_cast<MonoObject*>(results);
    char* base = reinterpret_cast<char*>(list);
    MonoArray** itemsSlot = reinterpret_cast<MonoArray**>(base + scripting_field_get_offset(itemsField));
    int* size = reinterpret_cast<int*>(base + scripting_field_get_offset(sizeField));
    int* version = reinterpret_cast<int*>(base + scripting_field_get_offset(versionField));
    const int count = GetArrayLength(results);
    MonoArray* items = *itemsSlot;
    if (items == nullptr || GetArrayLength(items) < count)
    {
        items = scripting_array_new(mono_type_get_class_or_element_class(mono::field_get_type(itemsField)), sizeof(void*), count);
        scripting_gc_wbarrier_set_field(list, itemsSlot, reinterpret_cast<MonoObject*>(items));
    }
    const int length = GetArrayLength(items);
    for (int i = 0; i < length; ++i)
        scripting_array_set_reference(items, i, i < count ? GetScriptingArrayObjectElementNoRefImpl(results, i) : nullptr);
    *size = count;
    ++*version;
    return nullptr;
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
