// The player's module table: every module registered once, in the fixed
// order, each with its own classes; the modules that publish an interface
// publish it from their initialisation to their clean-up.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Export/StaticModules.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/IParticleSystem.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/ITextRendering.h"
#include "Runtime/Interfaces/IUmbra.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/ParticleSystem/ParticlesModule.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
// Loads the player's module table and checks what its modules register, publish and take back.
// Each test starts from LoadedModules and then goes through the manager's function arrays or its
// initialise and clean-up calls. The class registry, the interface pointers and the callback
// tables belong to the whole process, so the tests that change them put them back before they end.
// CountFilled takes its array by reference, which keeps the length in the type and lets the loop
// cover unused entries too.
template <class T> int CountFilled(T* (&entries)[ModuleManager::kMaxModuleCount])
{
    int count = 0;
    for (T* entry : entries)
        count += entry != nullptr;
    return count;
}

// Runs at the start of each test here, so its steps must bear repetition within one process. The
// reference is to the manager's single instance, not to a fresh one.
ModuleManager& LoadedModules()
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    ProvideStaticallyLinkedModules();
    ModuleManager& modules = ModuleManager::Get();
    modules.Load();
    return modules;
}
} // namespace

TEST(StaticModules, EveryModuleFillsOneEntryOfEachArray)
{
    ModuleManager& modules = LoadedModules();
    // Loading again must replace the entries and not append to them; appending would make the
    // counts 26 instead of 13.
    modules.Load();
    EXPECT_EQ(CountFilled(modules.m_RegisterClasses), 13);
    EXPECT_EQ(CountFilled(modules.m_RegisterICalls), 13);
    EXPECT_EQ(CountFilled(modules.m_Initialize), 13);
    EXPECT_EQ(CountFilled(modules.m_Cleanup), 13);
}

TEST(StaticModules, ModulesRegisterTheirClassesInTheirFixedOrder)
{
    // Slot order: UI, NScreen, Animation, ParticleSystem, ParticlesLegacy,
    // Terrain, AI, TerrainPhysics, Physics, Physics2D, Audio, TextRendering, Umbra.
    const std::vector<std::vector<int>> expected = {
        {222, 223, 225},
        {280},
        {74, 90, 91, 93, 95, 111, 207, 221},
        {198, 199},
        {12, 15, 26, 76, 87, 88},
        {156, 193, 218},
        {126, 191, 194, 195, 196, 208, 238},
        {154},
        {54, 55, 56, 57, 59, 64, 65, 75, 134, 135, 136, 138, 143, 144, 145, 146, 153, 183},
        {19, 50, 53, 58, 60, 61, 62, 68, 229, 230, 231, 232, 233, 234, 235, 246, 247, 248, 249, 250, 251, 252},
        {11, 81, 82, 83, 152, 158, 164, 165, 166, 167, 168, 169, 170, 180, 181, 237, 240, 271, 272, 273},
        {102, 128, 132},
        {29},
    };
    ModuleManager& modules = LoadedModules();
    for (size_t slot = 0; slot < expected.size(); ++slot)
    {
        SCOPED_TRACE(slot);
        // Empties the registry and sets it up anew for each slot. Classes left from an earlier
        // slot would be reported below as not belonging to this module.
        Object::CleanupAllClasses();
        BaseObjectManager::StaticDestroy();
        BaseObjectManager::StaticInitialize();
        ClassRegistrationContext context;
        // The entry is called on the next line, so a null one has to end the test first.
        ASSERT_NE(modules.m_RegisterClasses[slot], nullptr);
        modules.m_RegisterClasses[slot](context);
        Object::InitializeAllClasses();

        std::vector<int> registered;
        Object::FindAllDerivedClasses(CLASS_Object, &registered, false);
        // The check runs in two directions: the listed classes must exist, and whatever else
        // exists must be a base of one. For slot 7 that allows TerrainCollider (154) with 56, 2,
        // 18 and 0, but not Camera (20).
        for (int classID : expected[slot])
            EXPECT_NE(Object::ClassIDToRTTI(classID), nullptr) << classID;
        // Anything else registered is a base of one of the module's classes.
        for (int classID : registered)
        {
            bool isBase = false;
            // A class derives from itself, so the module's own classes pass here without a
            // separate case.
            for (int own : expected[slot])
                isBase = isBase || Object::IsDerivedFromClassID(own, classID);
            EXPECT_TRUE(isBase) << classID;
        }
    }
    // The list has 13 slots, so this looks at index 13: the entry after the last module must be
    // unused.
    EXPECT_EQ(modules.m_RegisterClasses[expected.size()], nullptr);

    // Empty again: the class-table tests register every class anew.
    Object::CleanupAllClasses();
    BaseObjectManager::StaticDestroy();
    BaseObjectManager::StaticInitialize();
}

TEST(StaticModules, TheModulesInterfacesLiveFromInitialisationToCleanup)
{
    ModuleManager& modules = LoadedModules();
    // The starting state has to be null, or the checks after initialisation would prove nothing. A
    // test that initialises the modules without cleaning up would fail this one.
    ASSERT_EQ(TextRendering::GetITextRendering(), nullptr);
    ASSERT_EQ(GetIUmbra(), nullptr);
    ASSERT_EQ(GetIPhysics(), nullptr);
    ASSERT_EQ(GetIParticleSystem(), nullptr);
    ASSERT_EQ(GetIAnimation(), nullptr);
    modules.CallInitializeModules();
    EXPECT_NE(GetIAnimation(), nullptr);
    EXPECT_NE(TextRendering::GetITextRendering(), nullptr);
    EXPECT_NE(GetIUmbra(), nullptr);
    EXPECT_NE(GetIPhysics(), nullptr);
    EXPECT_NE(GetIParticleSystem(), nullptr);
    modules.CallCleanupModules();
    EXPECT_EQ(TextRendering::GetITextRendering(), nullptr);
    EXPECT_EQ(GetIUmbra(), nullptr);
    EXPECT_EQ(GetIPhysics(), nullptr);
    EXPECT_EQ(GetIParticleSystem(), nullptr);
    EXPECT_EQ(GetIAnimation(), nullptr);
}

TEST(StaticModules, TheParticleModuleFillsBothFrameSlotsAndOneAfterLoadEntry)
{
    ModuleManager& modules = LoadedModules();
    modules.CallInitializeModules();
    // Initialised twice, it still takes one after-load entry.
    InitializeModule_ParticleSystem();
    EXPECT_NE(gPlayerLoopCallbacks.ParticleSystemBeginUpdateAll, nullptr);
    EXPECT_NE(gPlayerLoopCallbacks.ParticleSystemEndUpdateAll, nullptr);
    int afterLoad = 0;
    // Compares function addresses and adds 1 for each match, so a second registration of the same
    // callback would show as 2.
    for (auto* entry : GlobalCallbacks::Get().cleanupAfterLoad.entries)
        afterLoad += entry == &ParticleSystemCleanupAfterLoad;
    EXPECT_EQ(1, afterLoad);
    // One clean-up is enough even after the double initialisation, and it leaves the interfaces
    // null for a test that runs later.
    modules.CallCleanupModules();
    EXPECT_EQ(GetIParticleSystem(), nullptr);
}
