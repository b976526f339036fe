#include "Runtime/Modules/ModuleManager.h"

#include <cstring>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
template <class T> bool StoreInFirstFreeEntry(T* (&entries)[ModuleManager::kMaxModuleCount], T* function)
{
    for (T*& entry : entries)
    {
        if (entry == nullptr)
        {
            entry = function;
            return true;
        }
    }
    return false;
}

void CallEveryEntry(ModuleManager::ModuleFunction* (&entries)[ModuleManager::kMaxModuleCount])
{
    for (ModuleManager::ModuleFunction* entry : entries)
    {
        if (entry != nullptr)
            entry();
    }
}
} // namespace

ModuleManager& ModuleManager::Get()
{
    // Static storage: zero-filled before the first call.
    static ModuleManager s_Instance;
    return s_Instance;
}

void ModuleManager::SetStaticallyLinkedModules(const StaticModule* modules, size_t count)
{
    if (m_Loaded)
    {
        if (modules != m_StaticModules || count != m_StaticModuleCount)
            ErrorString("The statically linked modules were handed over after the modules were loaded; they are not registered");
        return;
    }
    m_StaticModules = modules;
    m_StaticModuleCount = count;
}

void ModuleManager::RegisterStaticallyLinkedModules()
{
    for (size_t i = 0; i < m_StaticModuleCount; ++i)
    {
        const StaticModule& module = m_StaticModules[i];
        RegisterModule(module.registerClasses, module.registerICalls, module.initialize, module.cleanup);
    }
}

void ModuleManager::Load()
{
    if (m_Loaded)
        return;
    RegisterStaticallyLinkedModules();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    for (LoadCallback* callback : m_LoadCallbacks)
    {
        if (callback != nullptr)
            callback(*this);
    }
    m_Loaded = true;
}

void ModuleManager::AddInitCallback(LoadCallback* callback)
{
    StoreInFirstFreeEntry(m_LoadCallbacks, callback);
}

void ModuleManager::RegisterModule(RegisterClassesFunction* registerClasses, ModuleFunction* registerICalls, ModuleFunction* initialize,
                                   ModuleFunction* cleanup)
{
    StoreInFirstFreeEntry(m_RegisterClasses, registerClasses);
    StoreInFirstFreeEntry(m_RegisterICalls, registerICalls);
    StoreInFirstFreeEntry(m_Initialize, initialize);
    StoreInFirstFreeEntry(m_Cleanup, cleanup);
}

void ModuleManager::CallInitializeModules()
{
    Load();
    CallEveryEntry(m_Initialize);
}

void ModuleManager::CallRegisterModuleICalls()
{
    Load();
    CallEveryEntry(m_RegisterICalls);
}

void ModuleManager::CallCleanupModules()
{
    Load();
    CallEveryEntry(m_Cleanup);
}
