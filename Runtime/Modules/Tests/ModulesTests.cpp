#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include <dlfcn.h>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Modules/LoadDynamicLibrary.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Testing/LogCapture.h"

namespace
{
class ModulesEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { RegisterRuntimeInitializeAndCleanup::ExecuteInitializations(); }
};
::testing::Environment* const s_ModulesEnvironment = ::testing::AddGlobalTestEnvironment(new ModulesEnvironment);

template <class T> int CountFilled(T* (&entries)[ModuleManager::kMaxModuleCount])
{
    int count = 0;
    for (T* entry : entries)
        count += entry != nullptr;
    return count;
}

int s_LoadCallbackCalls = 0;
ModuleManager* s_LoadCallbackManager = nullptr;
void OnLoad(ModuleManager& manager)
{
    ++s_LoadCallbackCalls;
    s_LoadCallbackManager = &manager;
}
} // namespace

// Declared first: it needs the module list not to be loaded yet.
TEST(ModuleManager, LoadRegistersTheModulesOnce)
{
    ModuleManager& modules = ModuleManager::Get();
    ASSERT_FALSE(modules.IsLoaded());
    modules.AddInitCallback(OnLoad);
    modules.Load();
    modules.Load();
    EXPECT_TRUE(modules.IsLoaded());
    EXPECT_EQ(s_LoadCallbackCalls, 1);
    EXPECT_EQ(s_LoadCallbackManager, &modules);
    EXPECT_EQ(CountFilled(modules.m_RegisterClasses), 13);
    EXPECT_EQ(CountFilled(modules.m_RegisterICalls), 13);
    EXPECT_EQ(CountFilled(modules.m_Initialize), 13);
    EXPECT_EQ(CountFilled(modules.m_Cleanup), 13);
    // The other entry points load first too, and register nothing again.
    modules.CallInitializeModules();
    modules.CallRegisterModuleICalls();
    modules.CallCleanupModules();
    EXPECT_EQ(CountFilled(modules.m_Initialize), 13);
}

TEST(ModuleManager, FullArraysDropFurtherEntries)
{
    static ModuleManager local; // zero-filled, never loaded
    for (int i = 0; i < ModuleManager::kMaxModuleCount + 1; ++i)
        local.AddInitCallback(OnLoad);
    EXPECT_EQ(CountFilled(local.m_LoadCallbacks), ModuleManager::kMaxModuleCount);
}

TEST(ModuleManager, ModulesRegisterTheirClassesInTheirFixedOrder)
{
    // Slot order: UI, NScreen, Animation, ParticleSystem, ParticlesLegacy,
    // Terrain, AI, TerrainPhysics, Physics, Physics2D, Audio, TextRendering, Umbra.
    // NScreen's class comes from the platform layer's installed entries,
    // UI's and TextRendering's from their own libraries' and Umbra's from the
    // rendering group's, which this library's tests do not link.
    const std::vector<std::vector<int>> expected = {
        {},
        {},
        {74, 90, 91, 93, 95, 111, 207, 221},
        {198, 199},
        {12, 15, 26, 76, 87, 88},
        {156, 193, 218},
        {126, 191, 194, 195, 196, 208, 238},
        {154},
        {54, 55, 56, 57, 59, 64, 65, 75, 134, 135, 136, 138, 143, 144, 145, 146, 153, 183},
        {19, 50, 53, 58, 60, 61, 62, 68, 229, 230, 231, 232, 233, 234, 235, 246, 247, 248, 249, 250, 251, 252},
        {11, 81, 82, 83, 152, 158, 164, 165, 166, 167, 168, 169, 170, 180, 181, 237, 240, 271, 272, 273},
        {},
        {},
    };
    ModuleManager& modules = ModuleManager::Get();
    modules.Load();
    for (size_t slot = 0; slot < expected.size(); ++slot)
    {
        SCOPED_TRACE(slot);
        Object::CleanupAllClasses();
        BaseObjectManager::StaticDestroy();
        BaseObjectManager::StaticInitialize();
        ClassRegistrationContext context;
        ASSERT_NE(modules.m_RegisterClasses[slot], nullptr);
        modules.m_RegisterClasses[slot](context);
        Object::InitializeAllClasses();

        std::vector<int> registered;
        Object::FindAllDerivedClasses(CLASS_Object, &registered, false);
        for (int classID : expected[slot])
            EXPECT_NE(Object::ClassIDToRTTI(classID), nullptr) << classID;
        // Anything else registered is a base of one of the module's classes.
        for (int classID : registered)
        {
            bool isBase = false;
            for (int own : expected[slot])
                isBase = isBase || Object::IsDerivedFromClassID(own, classID);
            EXPECT_TRUE(isBase) << classID;
        }
    }
    EXPECT_EQ(modules.m_RegisterClasses[expected.size()], nullptr);

    Object::CleanupAllClasses();
    BaseObjectManager::StaticDestroy();
    BaseObjectManager::StaticInitialize();
}

int s_ForwardedCalls[4] = {};

TEST(ModuleManager, ModulesAboveThisLibraryForwardToTheInstalledFunctions)
{
    typedef void SetEntries(ModuleManager::RegisterClassesFunction*, ModuleManager::ModuleFunction*, ModuleManager::ModuleFunction*,
                            ModuleManager::ModuleFunction*);
    const struct
    {
        int slot;
        SetEntries* set;
    } modulesAbove[] = {
        {0, SetUIModuleEntries}, {1, SetNScreenModuleEntries}, {11, SetTextRenderingModuleEntries}, {12, SetUmbraModuleEntries}};

    ModuleManager& modules = ModuleManager::Get();
    modules.Load();
    ClassRegistrationContext context;
    for (const auto& module : modulesAbove)
    {
        SCOPED_TRACE(module.slot);
        std::fill(std::begin(s_ForwardedCalls), std::end(s_ForwardedCalls), 0);
        // Nothing installed: every entry does nothing.
        modules.m_RegisterClasses[module.slot](context);
        modules.m_RegisterICalls[module.slot]();
        modules.m_Initialize[module.slot]();
        modules.m_Cleanup[module.slot]();

        module.set([](ClassRegistrationContext&) { ++s_ForwardedCalls[0]; }, [] { ++s_ForwardedCalls[1]; }, [] { ++s_ForwardedCalls[2]; },
                   [] { ++s_ForwardedCalls[3]; });
        modules.m_RegisterClasses[module.slot](context);
        modules.m_RegisterICalls[module.slot]();
        modules.m_Initialize[module.slot]();
        modules.m_Initialize[module.slot]();
        modules.m_Cleanup[module.slot]();
        EXPECT_EQ(1, s_ForwardedCalls[0]);
        EXPECT_EQ(1, s_ForwardedCalls[1]);
        EXPECT_EQ(2, s_ForwardedCalls[2]);
        EXPECT_EQ(1, s_ForwardedCalls[3]);
        module.set(nullptr, nullptr, nullptr, nullptr);
    }
}

TEST(DynamicLibrary, LoadsEachPathOnce)
{
    const std::string path = "libogg.so.0";
    void* first = LoadDynamicLibrary(path);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(LoadDynamicLibrary(path), first);
    EXPECT_NE(LookupSymbol(first, "ogg_sync_init"), nullptr);
    EXPECT_EQ(LoadAndLookupSymbol(path, "ogg_sync_init"), LookupSymbol(first, "ogg_sync_init"));

    // One system open: a single unload lets the library go.
    UnloadDynamicLibrary(path);
    EXPECT_EQ(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);

    void* again = LoadDynamicLibrary(path);
    ASSERT_NE(again, nullptr);
    UnloadDynamicLibrary(again);
    EXPECT_EQ(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    UnloadDynamicLibrary(again); // no longer cached: nothing happens

    EXPECT_EQ(LoadDynamicLibrary("/nonexistent/libnothing.so"), nullptr);
    EXPECT_EQ(LoadDynamicLibrary("/nonexistent/libnothing.so"), nullptr);
    EXPECT_EQ(GetPathWithPlatformSpecificDllExtension("Plugins/libfoo"), "Plugins/libfoo.so");
}

TEST(DynamicLibrary, LoadAndLookupSymbolsStopsAtTheFirstMissingSymbol)
{
    void* first = nullptr;
    void* second = reinterpret_cast<void*>(1);
    void* third = reinterpret_cast<void*>(2);
    LogCapture log;
    bool found = LoadAndLookupSymbols("libm.so.6", "cos", &first, "no_such_symbol_here", &second, "sin", &third, nullptr);
    const std::vector<std::string> errors = log.Errors();
    EXPECT_FALSE(found);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(third, reinterpret_cast<void*>(2));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Could not load symbol no_such_symbol_here : ", 0), 0u) << errors[0];

    void* cosine = nullptr;
    EXPECT_TRUE(LoadAndLookupSymbols("libm.so.6", "cos", &cosine, nullptr));
    EXPECT_EQ(cosine, first);
    EXPECT_FALSE(LoadAndLookupSymbols(nullptr, "cos", &cosine, nullptr));
    UnloadDynamicLibrary(std::string("libm.so.6"));
}
