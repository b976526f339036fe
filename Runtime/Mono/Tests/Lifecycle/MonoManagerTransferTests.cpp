// The scripting manager's stored form; no runtime is needed to read or write it.
#include <gtest/gtest.h>

#include <set>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Testing/EngineClasses.h"
#include "Testing/TransferTestSupport.h"

namespace
{
void RegisterManagerClasses()
{
    RegisterObjectModelClasses();
    RegisterClass_ZeruVizorozud();
    RegisterClass_MonoScript();
    RegisterClass_MonoManager();
}

// The manager as data of version 1 stored it.
struct VersionOneMonoManager
{
    // Both sets are written in sorted order, whatever order the test fills them in, while the
    // assembly names keep their list order.
    std::set<PPtr<MonoScript>> m_Scripts;
    std::vector<std::string> m_AssemblyNames;
    std::set<std::string> m_CustomDlls;

    // The old layout is written under the current class's type name, so the data looks like a
    // stored manager and not like a test type.
    static const char* GetTypeString() { return "MonoManager"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Marks the data as version 1, the form whose names and custom libraries the manager has
        // to convert on reading.
        transfer.SetVersion(1);
        transfer.Transfer(m_Scripts, "m_Scripts");
        transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
        transfer.Transfer(m_CustomDlls, "m_CustomDlls");
    }
};

class MonoManagerTransfer : public ::testing::Test
{
protected:
    void SetUp() override { RegisterEngineClassesOnce(RegisterManagerClasses); }
    void TearDown() override
    {
        // Every manager made by the test is destroyed before the check below. One left alive would
        // stay the current manager and leak into the next test of the process.
        for (MonoManager* manager : m_Managers)
            DestroySingleObject(manager);
        EXPECT_EQ(nullptr, GetMonoManagerPtr());
    }
    // The list holds pointers, so a reference returned earlier stays valid when a later call makes
    // the vector grow.
    MonoManager& Make()
    {
        m_Managers.push_back(ProduceObject<MonoManager>());
        return *m_Managers.back();
    }

    std::vector<MonoManager*> m_Managers;
};
} // namespace

TEST_F(MonoManagerTransfer, ScriptsAndAssemblyNamesRoundTrip)
{
    MonoManager& written = Make();
    written.GetMonoScriptManager().m_RuntimeScripts = {PPtr<MonoScript>(12), PPtr<MonoScript>(4)};
    written.GetAssemblyNames() = {"OrvikEngine.dll", "OrvikEditor.dll", "Assembly-CSharp.dll"};
    const dynamic_array<UInt8> bytes = WriteObjectToBytes(written);

    MonoManager& read = Make();
    // Filled beforehand to show that reading replaces the scripts and does not add to them: 99
    // must be gone afterwards, leaving 4 and 12.
    read.GetMonoScriptManager().m_RuntimeScripts = {PPtr<MonoScript>(99)};
    // The result is the number of bytes consumed. Equality with the full size shows that reading
    // and writing agree on the layout to the last byte.
    EXPECT_EQ(bytes.size(), ReadObjectFromBytes(read, bytes));
    EXPECT_EQ(written.GetMonoScriptManager().m_RuntimeScripts, read.GetMonoScriptManager().m_RuntimeScripts);
    EXPECT_EQ(written.GetAssemblyNames(), read.GetAssemblyNames());
    // The manager produced last is the current one, even though the first is still alive.
    EXPECT_EQ(&read, GetMonoManagerPtr());

    TypeTree tree;
    GenerateObjectTree(read, tree);
    std::string text;
    tree.Root().DebugPrint(text);
    EXPECT_NE(std::string::npos, text.find("m_Scripts Type:set")) << text;
    EXPECT_NE(std::string::npos, text.find("data Type:PPtr<MonoScript>")) << text;
    EXPECT_NE(std::string::npos, text.find("m_AssemblyNames Type:vector")) << text;
}

TEST_F(MonoManagerTransfer, VersionOneNamesTheEngineAssemblyAndAppendsTheCustomOnes)
{
    VersionOneMonoManager old;
    old.m_AssemblyNames = {"a", "b", "c"};
    // "c" is in both lists on purpose, to show that a custom name already present is not added a
    // second time.
    old.m_CustomDlls = {"c", "d"};
    TypeTree tree;
    GenerateTree(old, tree);
    const dynamic_array<UInt8> bytes = WriteToBytes(old);

    MonoManager& read = Make();
    SafeReadObjectFromBytes(read, tree, bytes);
    // Position 0 becomes the engine assembly and position 1 is emptied, whatever "a" and "b" said.
    // "c" stays at 2, the custom "c" is skipped as a duplicate, and "d" is appended, which gives
    // four names and not five.
    EXPECT_EQ((std::vector<std::string>{"OrvikEngine.dll", "", "c", "d"}), read.GetAssemblyNames());

    // One name only: nothing is renamed, the custom names are appended.
    old.m_AssemblyNames = {"a"};
    const dynamic_array<UInt8> shortBytes = WriteToBytes(old);
    MonoManager& readShort = Make();
    // The tree made from the first data is used again: it describes the fields and their types,
    // which do not change with the number of names.
    SafeReadObjectFromBytes(readShort, tree, shortBytes);
    EXPECT_EQ((std::vector<std::string>{"a", "c", "d"}), readShort.GetAssemblyNames());
}
