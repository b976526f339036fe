// The runtime's start-up and shutdown, each case in a forked child of a
// process that never started the runtime (it starts once per process).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Testing/ChildProcess.h"
#include "Testing/EngineClasses.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"

namespace
{
// Needed in the one case that produces an engine object, the MonoManager of the missing-class
// test; the other cases go through the start-up functions and register nothing.
void RegisterScriptingHostClasses()
{
    RegisterObjectModelClasses();
    RegisterClass_ZeruVizorozud();
    RegisterClass_MonoScript();
    RegisterClass_MonoManager();
}

// A data folder whose Managed/ is the given managed folder.
std::string DataFolderWith(const std::string& managed)
{
    // With an empty argument no link is made, so the folder has no Managed/ at all. A link that
    // cannot be made gives back an empty path instead of a data folder.
    const std::string data = MakeTempFolder(GetTestHome(), "data");
    if (!managed.empty() && symlink(managed.c_str(), (data + "/Managed").c_str()) != 0)
        return std::string();
    return data;
}

// Uses the folder's Managed/ as the single search path and its etc/ as the configuration path. The
// result is false when the runtime did not come up, which three of the cases expect.
bool Start(const std::string& data)
{
    return InitializeMonoFromMain({data + "/Managed"}, data + "/etc", 0, nullptr, false);
}
} // namespace

TEST(MonoLifecycle, CleanupEndsTheRuntimeForGood)
{
    const std::string data = DataFolderWith(GetTestPath("ORVIK_MONO_TEST_MANAGED"));
    // The body runs in the child, so its checks go into a ChildReport and come back as text: a
    // gtest expectation failing there would be recorded in the child's copy of the test state and
    // not in the parent.
    const ChildResult result = RunInChild(
        [&]()
        {
            ChildReport report;
            report.Check(Start(data), "the runtime starts");
            report.Check(IsMonoInitialized(), "running after start-up");
            report.Check(scripting_domain_get() != nullptr, "a domain while running");
            // The calls after this run with no runtime behind them. They have to answer with null,
            // 0 or an empty list, because engine code may still ask during shutdown.
            CleanupMono();
            report.Check(!IsMonoInitialized(), "not running after clean-up");
            report.Check(scripting_domain_get() == nullptr, "no domain after clean-up");
            report.Check(scripting_gchandle_new(nullptr) == 0, "no handles after clean-up");
            report.Check(MonoPathContainer::GetMonoPaths().empty(), "the search paths are freed");
            LogCapture console(LogCapture::kConsole);
            // The same folder started the runtime at the top of this case, so a refusal here comes
            // from the earlier start and clean-up and not from the data.
            report.Check(!Start(data), "no second start in the process");
            return report.Text();
        });
    // Both results are needed. The report lists failed checks, while the exit code catches a child
    // that died before it could return its report.
    EXPECT_EQ(0, result.exitCode) << result.report;
    EXPECT_EQ("", result.report);
}

TEST(MonoLifecycle, ARefusedRootDomainLeavesTheEngineWithoutScripts)
{
    const std::string data = DataFolderWith(GetTestPath("ORVIK_MONO_TEST_MANAGED"));
    const ChildResult result = RunInChild(
        [&]()
        {
            ChildReport report;
            // Must be set before Start, which is where the root domain is made. The flag is set in
            // the child's memory and ends with it, so no other case sees it.
            SetMonoRootDomainRefusedForTesting(true);
            LogCapture console(LogCapture::kConsole);
            report.Check(!Start(data), "start-up fails");
            report.Check(!IsMonoInitialized(), "not running");
            report.Check(scripting_domain_get() == nullptr, "no domain");
            // The two lines are the search path and the configuration path. A third would mean
            // that the refusal itself, or a later step of the start-up, had printed something.
            report.Equal(console.Lines().size(), 2u, "only the path lines");
            // Clean-up must also cope with a start that failed halfway; a crash here would show in
            // the exit code checked below.
            CleanupMono();
            return report.Text();
        });
    EXPECT_EQ(0, result.exitCode) << result.report;
    EXPECT_EQ("", result.report);
}

TEST(MonoLifecycle, AFolderWithoutTheCoreLibraryRunsWithoutScripts)
{
    // The empty argument leaves out the Managed link, so the search path given to the runtime does
    // not exist and no mscorlib.dll can be found on it.
    const std::string data = DataFolderWith(std::string());
    const ChildResult result = RunInChild(
        [&]()
        {
            ChildReport report;
            LogCapture console(LogCapture::kConsole);
            report.Check(!Start(data), "start-up fails");
            report.Equal(console.Count("No managed core library at '" + data + "/Managed/mscorlib.dll'"), 1,
                         "the missing library is named");
            return report.Text();
        });
    EXPECT_EQ(0, result.exitCode) << result.report;
    EXPECT_EQ("", result.report);
}

TEST(MonoLifecycle, AnEngineAssemblyWithoutARequiredClassNamesIt)
{
    const std::string data = DataFolderWith(GetTestPath("ORVIK_MONO_TEST_MANAGED_MISSING_TYPE"));
    const ChildResult result = RunInChild(
        [&]()
        {
            ChildReport report;
            // The classes have to be registered before Object::Produce can make a manager from its
            // class number.
            RegisterEngineClassesOnce(RegisterScriptingHostClasses);
            // The manager builds assembly paths relative to the current directory, such as
            // Managed/OrvikEngine.dll, so the directory must be the data folder before the
            // assemblies are loaded.
            FileSystem::SetCurrentDirectory(data);
            report.Check(Start(data), "the runtime starts");
            // Opened after the start, so the errors counted below come from producing the manager
            // and loading its assembly.
            LogCapture log;
            MonoManager* manager = static_cast<MonoManager*>(Object::Produce(CLASS_MonoManager, 0, kMemBaseObject, kCreateRegistered));
            // The names must be in place before AwakeFromLoad, which loads the assemblies they
            // list. With the engine assembly alone, no game assembly can add errors of its own.
            manager->GetAssemblyNames() = {"OrvikEngine.dll"};
            manager->AwakeFromLoad(kDefaultAwakeFromLoad);
            report.Equal(log.Count("Unable to find type [OrvikEngine.dll]OrvikEngine.Resolution", LogType_Error), 1, "the missing class");
            report.Equal(log.Errors().size(), 1u, "no other error");
            // A missing class costs its own entry and nothing else: one error is logged,
            // resolution stays null, and filling goes on with the other classes.
            report.Check(GetCommonScriptingClasses().resolution == nullptr, "its entry stays null");
            report.Check(GetCommonScriptingClasses().vector3 != nullptr, "the others are filled");
            return report.Text();
        });
    EXPECT_EQ(0, result.exitCode) << result.report;
    EXPECT_EQ("", result.report);
}

TEST(MonoLifecycle, AFaultInNativeCodeReachesTheCrashHandler)
{
    const std::string data = DataFolderWith(GetTestPath("ORVIK_MONO_TEST_MANAGED"));
    const std::string output = data + "/output.txt";
    const ChildResult result = RunInChild(
        [&]()
        {
            // Standard output goes to a file before the start, so that what the handler prints
            // while the child is dying can still be read by the parent.
            if (!RedirectStdoutTo(output) || !Start(data))
                return std::string("the runtime did not start");
            // The signal is raised from native code with no managed method on the stack, so it
            // cannot be turned into a managed exception and caught.
            raise(SIGSEGV);
            return std::string("the fault was survived");
        });
    // SIGABRT shows that the handler took the fault and ended the process itself; with the default
    // action the child would have died of SIGSEGV.
    EXPECT_EQ(SIGABRT, result.signal) << result.report;
    const std::string text = ReadFileContent(output);
    const size_t handler = text.find("Receiving unhandled NULL exception\n");
    EXPECT_NE(std::string::npos, handler) << text;
    // The search begins at the handler's message, so the frame list has to follow it. If the
    // message was not found, handler is npos and this search fails as well.
    EXPECT_NE(std::string::npos, text.find("stack frames.\n#0  ", handler)) << text;
    // The engine's handler runs before the runtime's own report.
    EXPECT_EQ(std::string::npos, text.find("Native Crash Reporting")) << text;
}
