// Running the start-up method lists through a fake scripting host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"

namespace
{
typedef RuntimeInitializeOnLoadManager Manager;

std::vector<std::string> s_Calls;
std::vector<std::string> s_Lookups;
// Any non-null pointer stands for a found class; the text names it.
std::vector<std::string> s_Classes;

MonoClass* FindClass(const std::string& assembly, const std::string& nameSpace, const std::string& className)
{
    const std::string full = assembly + ":" + nameSpace + "." + className;
    s_Lookups.push_back(full);
    for (size_t i = 0; i < s_Classes.size(); ++i)
    {
        if (s_Classes[i] == full)
            return reinterpret_cast<MonoClass*>(i + 1);
    }
    return nullptr;
}

bool InvokeStatic(MonoClass* klass, const std::string& methodName)
{
    s_Calls.push_back(s_Classes[reinterpret_cast<size_t>(klass) - 1] + "::" + methodName);
    return true;
}

class StartupMethods : public ::testing::Test
{
protected:
    StartupMethods() : m_Manager(kMemBaseObject, kCreateRegistered)
    {
        s_Calls.clear();
        s_Lookups.clear();
        s_Classes = {"OrvikEngine.dll:OrvikEngine.Boot", "Assembly-CSharp.dll:Game.Init"};
        Manager::ScriptingHooks hooks;
        hooks.findClass = FindClass;
        hooks.invokeStatic = InvokeStatic;
        Manager::SetScriptingHooks(hooks);

        m_Manager.m_AssemblyNames = {"OrvikEngine.dll", "Assembly-CSharp.dll"};
        m_Manager.m_NamespaceNames = {"OrvikEngine", "Game"};
        m_Manager.m_ClassInfos = {ClassAt(0, 0, "Boot"), ClassAt(1, 1, "Init"), ClassAt(1, 1, "Gone")};
        m_Manager.m_ClassMethodInfos = {MethodOf(0, "Start"), MethodOf(1, "First"), MethodOf(2, "Lost"), MethodOf(1, "Second")};
    }
    ~StartupMethods() override { Manager::SetScriptingHooks(Manager::ScriptingHooks()); }

    static Manager::ClassInfo ClassAt(int assembly, int nameSpace, const char* name)
    {
        Manager::ClassInfo info;
        info.m_AssemblyNameIndex = assembly;
        info.m_NamespaceIndex = nameSpace;
        info.m_ClassName = name;
        return info;
    }
    static Manager::ClassMethodInfo MethodOf(int classIndex, const char* name)
    {
        Manager::ClassMethodInfo method;
        method.m_ClassIndex = classIndex;
        method.m_MethodName = name;
        return method;
    }

    Manager m_Manager;
};

TEST_F(StartupMethods, EngineMethodsRunFirstThenTheGamesInListOrder)
{
    m_Manager.m_MethodExecutionOrders = {3, 2, 1, 1};
    m_Manager.m_OrvikMethodExecutionOrders = {0};
    m_Manager.ExecuteInitializeOnLoad();
    // The missing class is skipped; an index listed twice runs twice.
    EXPECT_EQ((std::vector<std::string>{"OrvikEngine.dll:OrvikEngine.Boot::Start", "Assembly-CSharp.dll:Game.Init::Second",
                                        "Assembly-CSharp.dll:Game.Init::First", "Assembly-CSharp.dll:Game.Init::First"}),
              s_Calls);
    EXPECT_EQ(5u, s_Lookups.size()); // looked up anew for every method
}

TEST_F(StartupMethods, EmptyListsLookNothingUp)
{
    m_Manager.ExecuteInitializeOnLoad();
    EXPECT_TRUE(s_Lookups.empty());
    EXPECT_TRUE(s_Calls.empty());
}

TEST_F(StartupMethods, IndexesOutsideTheirListsAreSkipped)
{
    m_Manager.m_ClassInfos.push_back(ClassAt(2, 0, "BadAssembly"));
    m_Manager.m_ClassInfos.push_back(ClassAt(0, -1, "BadNamespace"));
    m_Manager.m_ClassMethodInfos.push_back(MethodOf(3, "A"));
    m_Manager.m_ClassMethodInfos.push_back(MethodOf(4, "B"));
    m_Manager.m_ClassMethodInfos.push_back(MethodOf(99, "C"));
    m_Manager.m_MethodExecutionOrders = {-1, 4, 5, 6, 7, 1000, 0};
    m_Manager.ExecuteInitializeOnLoad();
    EXPECT_EQ(std::vector<std::string>{"OrvikEngine.dll:OrvikEngine.Boot::Start"}, s_Calls);
    EXPECT_EQ(1u, s_Lookups.size());
}

TEST_F(StartupMethods, WithoutAScriptingHostNothingIsCalled)
{
    Manager::SetScriptingHooks(Manager::ScriptingHooks());
    m_Manager.m_OrvikMethodExecutionOrders = {0, 1};
    m_Manager.ExecuteInitializeOnLoad();
    EXPECT_TRUE(s_Lookups.empty());
    EXPECT_TRUE(s_Calls.empty());
}
} // namespace
