#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>
#include <vector>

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

// A table of two modules whose entries record their calls; the second has no
// internal calls.
std::vector<std::string> s_Calls;
template <int kModule> void RecordClasses(ClassRegistrationContext&)
{
    s_Calls.push_back("classes " + std::to_string(kModule));
}
template <int kModule> void RecordICalls()
{
    s_Calls.push_back("icalls " + std::to_string(kModule));
}
template <int kModule> void RecordInitialize()
{
    s_Calls.push_back("initialize " + std::to_string(kModule));
}
template <int kModule> void RecordCleanup()
{
    s_Calls.push_back("cleanup " + std::to_string(kModule));
}
const ModuleManager::StaticModule kTwoModules[] = {
    {RecordClasses<1>, RecordICalls<1>, RecordInitialize<1>, RecordCleanup<1>},
    {RecordClasses<2>, nullptr, RecordInitialize<2>, RecordCleanup<2>},
};
} // namespace

// Declared first: it needs the module list not to be loaded yet.
TEST(ModuleManager, LoadRegistersTheTableOnce)
{
    ModuleManager& modules = ModuleManager::Get();
    ASSERT_FALSE(modules.IsLoaded());
    modules.SetStaticallyLinkedModules(kTwoModules, 2);
    modules.AddInitCallback(OnLoad);
    modules.Load();
    modules.Load();
    EXPECT_TRUE(modules.IsLoaded());
    EXPECT_EQ(s_LoadCallbackCalls, 1);
    EXPECT_EQ(s_LoadCallbackManager, &modules);
    EXPECT_EQ(CountFilled(modules.m_RegisterClasses), 2);
    EXPECT_EQ(CountFilled(modules.m_RegisterICalls), 1);
    EXPECT_EQ(CountFilled(modules.m_Initialize), 2);
    EXPECT_EQ(CountFilled(modules.m_Cleanup), 2);
    // Registering runs none of the modules' functions.
    EXPECT_TRUE(s_Calls.empty());

    // The same table again changes nothing; another one is refused aloud.
    {
        LogCapture log;
        modules.SetStaticallyLinkedModules(kTwoModules, 2);
        EXPECT_TRUE(log.Errors().empty());
        modules.SetStaticallyLinkedModules(kTwoModules, 1);
        EXPECT_EQ(log.Errors().size(), 1u);
    }
    modules.Load();
    EXPECT_EQ(CountFilled(modules.m_Initialize), 2);
}

TEST(ModuleManager, TheTablesModulesRunInTableOrder)
{
    ModuleManager& modules = ModuleManager::Get();
    modules.SetStaticallyLinkedModules(kTwoModules, 2);
    s_Calls.clear();
    // Each entry point loads first (once); RegisterAllClasses walks the class entries.
    modules.CallRegisterModuleICalls();
    ClassRegistrationContext context;
    for (ModuleManager::RegisterClassesFunction* registerClasses : modules.m_RegisterClasses)
    {
        if (registerClasses != nullptr)
            registerClasses(context);
    }
    modules.CallInitializeModules();
    modules.CallCleanupModules();
    const std::vector<std::string> expected = {"icalls 1",     "classes 1", "classes 2", "initialize 1",
                                               "initialize 2", "cleanup 1", "cleanup 2"};
    EXPECT_EQ(s_Calls, expected);
}

TEST(ModuleManager, FullArraysDropFurtherEntries)
{
    static ModuleManager local; // zero-filled, never loaded
    for (int i = 0; i < ModuleManager::kMaxModuleCount + 1; ++i)
        local.AddInitCallback(OnLoad);
    EXPECT_EQ(CountFilled(local.m_LoadCallbacks), ModuleManager::kMaxModuleCount);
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
