// The engine core knows its optional modules only through function pointers:
// each module's class registration, internal-call registration, initialiser
// and cleanup, registered once by the first Load() from the table of
// statically linked modules that the program's start hands over.
#pragma once

#include <cstddef>

// Passed to every module's class-registration function.
struct ClassRegistrationContext
{
};

class ModuleManager
{
public:
    enum
    {
        kMaxModuleCount = 20
    };

    typedef void ModuleFunction();
    typedef void RegisterClassesFunction(ClassRegistrationContext& context);
    typedef void LoadCallback(ModuleManager& manager);

    // One statically linked module: the four functions RegisterModule stores.
    struct StaticModule
    {
        RegisterClassesFunction* registerClasses;
        ModuleFunction* registerICalls;
        ModuleFunction* initialize;
        ModuleFunction* cleanup;
    };

    // The one instance, created zero-filled on first use.
    static ModuleManager& Get();

    // The statically linked modules, in their fixed order. The table lives
    // above this library (the top engine library's, or a test program's own):
    // the program's start hands it over once, before anything loads the
    // modules; the manager keeps the pointer. Handing another table over once
    // the modules are loaded changes nothing and logs an error.
    void SetStaticallyLinkedModules(const StaticModule* modules, size_t count);
    // Registers the modules of the table, in table order (RegisterModule).
    void RegisterStaticallyLinkedModules();

    // Registers the statically linked modules, runs the runtime initialisers
    // not run yet and the load callbacks; does nothing after the first call.
    void Load();
    bool IsLoaded() const { return m_Loaded; }
    // Stores the callback in the first free entry; dropped when all are taken.
    void AddInitCallback(LoadCallback* callback);
    // Puts each function into the first free entry of its array.
    void RegisterModule(RegisterClassesFunction* registerClasses, ModuleFunction* registerICalls, ModuleFunction* initialize,
                        ModuleFunction* cleanup);

    // Call every filled entry of one array, entry 0 first.
    void CallInitializeModules();
    void CallRegisterModuleICalls();
    void CallCleanupModules();

    ModuleFunction* m_Initialize[kMaxModuleCount];
    RegisterClassesFunction* m_RegisterClasses[kMaxModuleCount];
    ModuleFunction* m_RegisterICalls[kMaxModuleCount];
    ModuleFunction* m_Cleanup[kMaxModuleCount];
    LoadCallback* m_LoadCallbacks[kMaxModuleCount];
    const StaticModule* m_StaticModules;
    size_t m_StaticModuleCount;
    bool m_Loaded;
};
