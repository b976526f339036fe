// The engine core knows its optional modules only through function pointers:
// each module's class registration, internal-call registration, initialiser
// and cleanup, registered once by the first Load().
#pragma once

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

    // The one instance, created zero-filled on first use.
    static ModuleManager& Get();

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
    bool m_Loaded;
};

// The "NScreen" module's code sits in the platform layer, above this library:
// its entries forward to the functions installed here, and do nothing while
// none are (a null function stays a no-op).
void SetNScreenModuleEntries(ModuleManager::RegisterClassesFunction* registerClasses, ModuleManager::ModuleFunction* registerICalls,
                             ModuleManager::ModuleFunction* initialize, ModuleManager::ModuleFunction* cleanup);
// The occlusion module's code sits in the rendering group, above this library,
// and installs its entries the same way.
void SetUmbraModuleEntries(ModuleManager::RegisterClassesFunction* registerClasses, ModuleManager::ModuleFunction* registerICalls,
                           ModuleManager::ModuleFunction* initialize, ModuleManager::ModuleFunction* cleanup);
void SetTextRenderingModuleEntries(ModuleManager::RegisterClassesFunction* registerClasses, ModuleManager::ModuleFunction* registerICalls,
                                   ModuleManager::ModuleFunction* initialize, ModuleManager::ModuleFunction* cleanup);
void SetUIModuleEntries(ModuleManager::RegisterClassesFunction* registerClasses, ModuleManager::ModuleFunction* registerICalls,
                        ModuleManager::ModuleFunction* initialize, ModuleManager::ModuleFunction* cleanup);

// Registers the modules linked into the player, in their fixed order.
void RegisterStaticallyLinkedModules();

void RegisterModule_UI();
void RegisterModule_NScreen();
void RegisterModule_Animation();
void RegisterModule_ParticleSystem();
void RegisterModule_ParticlesLegacy();
void RegisterModule_Terrain();
void RegisterModule_AI();
void RegisterModule_TerrainPhysics();
void RegisterModule_Physics();
void RegisterModule_Physics2D();
void RegisterModule_Audio();
void RegisterModule_TextRendering();
void RegisterModule_Umbra();
