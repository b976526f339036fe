// Running the start-up method lists in the runtime the bindings tests start:
// the listed classes are the probe scripts of StartupMethodProbes.cs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/MonoFunctions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Testing/LogCapture.h"

namespace
{
typedef RuntimeInitializeOnLoadManager StartupManager;

const char* const kProbeNamespace = "StartupProbes";

// Method indexes of the manager the tests fill.
enum StartupMethodIndex
{
    kEngineFirst,
    kGameFirst,
    kGameSecond,
    kThrows,
    kMissingClass,
    kMissingAssembly,
    kTakesArgument,
    kInstance,
    kNoSuchMethod,
    kInherited,
    kGenericDefinition,
    kCoreLibrary,
    kAssemblyIndexOutside,
    kNamespaceIndexOutside,
    kClassIndexOutside,
};

std::string TakeStartupCalls()
{
    ScriptingInvocation probe("Assembly-CSharp.dll", kProbeNamespace, "StartupMethodProbes", "TakeCalls");
    return MonoStringToCppChecked(probe.InvokeChecked());
}

class StartupMethods : public ::testing::Test
{
protected:
    StartupMethods() : m_Manager(kMemBaseObject, kCreateRegistered)
    {
        m_Manager.m_AssemblyNames = {"Assembly-CSharp.dll", "NoSuchAssembly.dll", "mscorlib.dll"};
        m_Manager.m_NamespaceNames = {kProbeNamespace, "System"};
        m_Manager.m_ClassInfos = {ClassAt(0, 0, "StartupMethodProbes"), ClassAt(0, 0, "NoSuchClass"),
                                  ClassAt(1, 0, "StartupMethodProbes"), ClassAt(0, 0, "StartupDerived"),
                                  ClassAt(0, 0, "GenericStartup`1"),    ClassAt(2, 1, "GC"),
                                  ClassAt(3, 0, "StartupMethodProbes"), ClassAt(0, -1, "StartupMethodProbes")};
        m_Manager.m_ClassMethodInfos = {MethodOf(0, "EngineFirst"),   MethodOf(0, "GameFirst"), MethodOf(0, "GameSecond"),
                                        MethodOf(0, "Throws"),        MethodOf(1, "GameFirst"), MethodOf(2, "GameFirst"),
                                        MethodOf(0, "TakesArgument"), MethodOf(0, "Instance"),  MethodOf(0, "NoSuchMethod"),
                                        MethodOf(3, "Inherited"),     MethodOf(4, "Run"),       MethodOf(5, "WaitForPendingFinalizers"),
                                        MethodOf(6, "GameFirst"),     MethodOf(7, "GameFirst"), MethodOf(99, "GameFirst")};
    }

    void SetUp() override
    {
        if (scripting_class_from_fullname("Assembly-CSharp.dll", kProbeNamespace, "StartupMethodProbes") == nullptr)
            GTEST_SKIP() << "the managed runtime or the probes did not load";
        TakeStartupCalls();
    }

    static StartupManager::ClassInfo ClassAt(int assembly, int nameSpace, const char* name)
    {
        StartupManager::ClassInfo info;
        info.m_AssemblyNameIndex = assembly;
        info.m_NamespaceIndex = nameSpace;
        info.m_ClassName = name;
        return info;
    }
    static StartupManager::ClassMethodInfo MethodOf(int classIndex, const char* name)
    {
        StartupManager::ClassMethodInfo method;
        method.m_ClassIndex = classIndex;
        method.m_MethodName = name;
        return method;
    }

    StartupManager m_Manager;
};

TEST_F(StartupMethods, EngineMethodsRunFirstThenTheGamesInListOrder)
{
    m_Manager.m_OrvikMethodExecutionOrders = {kEngineFirst};
    m_Manager.m_MethodExecutionOrders = {kGameSecond, kMissingClass,      kThrows,    kMissingAssembly, kGameFirst, kGameFirst,
                                         kInherited,  kGenericDefinition, kGameSecond};
    LogCapture log;
    m_Manager.ExecuteInitializeOnLoad();
    // Missing classes are skipped; an exception is logged and the next method
    // runs; an index listed twice runs twice; base classes are searched. The
    // runtime refuses a method of a generic class definition with an exception.
    EXPECT_EQ("EngineFirst,GameSecond,Throws,GameFirst,GameFirst,Inherited,GameSecond", TakeStartupCalls());
    EXPECT_EQ(1, log.Count("start-up probe failed", LogType_Exception));
    EXPECT_EQ(2, log.Count("", LogType_Exception));
    EXPECT_EQ(2u, log.Lines().size());
}

TEST_F(StartupMethods, UnusableEntriesCallNothingAndReportNothing)
{
    // Empty lists, then entries that point outside their lists and methods
    // that are missing or cannot be called without arguments: valid data
    // lists none of them.
    LogCapture log;
    m_Manager.ExecuteInitializeOnLoad();
    m_Manager.m_MethodExecutionOrders = {
        -1,  kTakesArgument, kInstance, kNoSuchMethod, kCoreLibrary, kAssemblyIndexOutside, kNamespaceIndexOutside, kClassIndexOutside,
        1000};
    m_Manager.ExecuteInitializeOnLoad();
    EXPECT_EQ("", TakeStartupCalls());
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(StartupMethods, ClassesAreFoundByAssemblyFileNameNamespaceAndName)
{
    MonoClass* probes = scripting_class_from_fullname("Assembly-CSharp.dll", kProbeNamespace, "StartupMethodProbes");
    EXPECT_EQ(mono::class_from_name(mono::get_corlib(), "System", "String"),
              scripting_class_from_fullname("mscorlib.dll", "System", "String"));
    // An assembly not among the manager's by its loaded name.
    EXPECT_EQ(GetMonoManager().GetBuiltinMonoClass("GameObject"),
              scripting_class_from_fullname("OrvikEngine", "OrvikEngine", "GameObject"));
    EXPECT_EQ(probes, scripting_class_from_fullname("Assembly-CSharp", kProbeNamespace, "StartupMethodProbes"));
    // The editor assembly is listed but never loaded.
    EXPECT_EQ(nullptr, scripting_class_from_fullname("OrvikEditor.dll", "OrvikEngine", "GameObject"));
    EXPECT_EQ(nullptr, scripting_class_from_fullname("NoSuchAssembly.dll", kProbeNamespace, "StartupMethodProbes"));
    EXPECT_EQ(nullptr, scripting_class_from_fullname("Assembly-CSharp.dll", "", "StartupMethodProbes"));
}
} // namespace
