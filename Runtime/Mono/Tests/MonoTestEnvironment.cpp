/*
 * Starts the Mono runtime ahead of the first test and keeps the outcome in file-level variables
 * that the accessors at the end hand to the tests. SetUp builds a temporary data folder with a
 * link to the managed assemblies, starts the runtime there, then produces and wakes the manager,
 * capturing the console for each stage. Until SetUp has run, the line lists are empty and there is
 * no manager to return.
 */
#include "Runtime/Mono/Tests/MonoTestEnvironment.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/MonoFunctions.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Testing/EngineClasses.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"

namespace
{
std::vector<std::string> s_StartupLines;
std::vector<std::string> s_LoadingLines;
bool s_Started = false;
MonoManager* s_Manager = nullptr;

void RegisterScriptingHostClasses()
{
    RegisterObjectModelClasses();
    RegisterClass_ZeruVizorozud();
    RegisterClass_MonoScript();
    RegisterClass_MonoManager();
}

class MonoTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        RegisterEngineClassesOnce(RegisterScriptingHostClasses);
        const std::string data = MakeTempFolder(GetTestHome(), "data");
        const std::string managed = GetTestPath("ORVIK_MONO_TEST_MANAGED");
        // A link instead of a copy: the runtime finds the assemblies under data/Managed while they
        // stay where they are.
        ASSERT_EQ(0, symlink(managed.c_str(), (data + "/Managed").c_str()));
        FileSystem::SetCurrentDirectory(data);
        {
            // The inner scope ends this capture before the next one opens, so start-up lines and
            // loading lines stay apart.
            LogCapture console(LogCapture::kConsole);
            s_Started = InitializeMonoFromMain({data + "/Managed"}, data + "/Contents/Data/Managed/etc", 0, nullptr, false);
            s_StartupLines = console.Lines();
        }
        // A failed start returns here, before the manager is produced, and s_Manager stays null.
        ASSERT_TRUE(s_Started);
        LogCapture console(LogCapture::kConsole);
        s_Manager = static_cast<MonoManager*>(Object::Produce(CLASS_MonoManager, 0, kMemBaseObject, kCreateRegistered));
        // The names have to be in place before AwakeFromLoad, which loads the assemblies.
        s_Manager->GetAssemblyNames() = {"OrvikEngine.dll", "OrvikEditor.dll", "Assembly-CSharp.dll"};
        s_Manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        s_LoadingLines = console.Lines();
    }
};

::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new MonoTestEnvironment);
} // namespace

const std::vector<std::string>& MonoStartupLines()
{
    return s_StartupLines;
}

const std::vector<std::string>& MonoLoadingLines()
{
    return s_LoadingLines;
}

bool MonoStarted()
{
    return s_Started;
}

MonoManager& TestMonoManager()
{
    return *s_Manager;
}

MonoClass* TestScriptClass(const char* name)
{
    return TestMonoManager().GetMonoClassWithAssemblyName(name, "", "Assembly-CSharp.dll");
}
