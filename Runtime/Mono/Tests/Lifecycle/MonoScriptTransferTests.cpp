// The script asset's stored form and text handling; no runtime is needed.
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Testing/EngineClasses.h"
#include "Testing/TransferTestSupport.h"

namespace
{
void RegisterScriptAssetClasses()
{
    RegisterObjectModelClasses();
    RegisterClass_ZeruVizorozud();
    RegisterClass_MonoScript();
    RegisterClass_MonoManager();
}

// A script asset as data of version 1 stored it.
struct VersionOneMonoScript
{
    // The defaults describe one stored script; the conversion test changes the identifier alone,
    // so differences between its cases come from that field.
    std::string m_Name = "Player";
    int m_ExecutionOrder = 5;
    std::string m_ClassName = "Player";
    // A namespace that no conversion produces, so a test can tell a kept value from a replaced
    // one.
    std::string m_Namespace = "Stored";
    std::string m_AssemblyIdentifier;
    bool m_IsEditorScript = false;

    static const char* GetTypeString() { return "MonoScript"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Marks the data as the old form, in which the assembly is given by an identifier and not
        // yet by a file name.
        transfer.SetVersion(1);
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder");
        transfer.Transfer(m_ClassName, "m_ClassName");
        transfer.Transfer(m_Namespace, "m_Namespace");
        transfer.Transfer(m_AssemblyIdentifier, "m_AssemblyIdentifier");
        transfer.Transfer(m_IsEditorScript, "m_IsEditorScript");
    }
};

class MonoScriptTransfer : public ::testing::Test
{
protected:
    void SetUp() override { RegisterEngineClassesOnce(RegisterScriptAssetClasses); }
    void TearDown() override
    {
        // The scripts are engine objects owned by the fixture, so each one from Make is destroyed
        // here, also when an assertion ended the test early.
        for (MonoScript* script : m_Scripts)
            DestroySingleObject(script);
    }
    MonoScript& Make()
    {
        m_Scripts.push_back(ProduceObject<MonoScript>());
        return *m_Scripts.back();
    }

    std::vector<MonoScript*> m_Scripts;
};
} // namespace

TEST_F(MonoScriptTransfer, RoundTripKeepsTheNamesAndTheTreeHasTheStoredFields)
{
    MonoScript& written = Make();
    // The text is set to something non-empty so that its absence after reading proves that it was
    // not stored.
    written.InitializeAndRegisterScript("text", "Mover", "Game.Motion", "Assembly-CSharp.dll", false);
    written.SetExecutionOrder(-20);
    MonoScript& read = Make();
    ReadObjectFromBytes(read, WriteObjectToBytes(written));
    EXPECT_EQ("Mover", read.GetScriptClassName());
    // The full name joins namespace and class with a dot. The script without a namespace at the
    // end of this test gets no leading dot.
    EXPECT_EQ("Game.Motion.Mover", read.GetScriptFullClassName());
    EXPECT_EQ("Assembly-CSharp.dll", read.GetAssemblyName());
    EXPECT_EQ(-20, read.GetExecutionOrder());
    // The text is not part of a script asset's stored form.
    EXPECT_EQ("", read.GetScript());
    // Unresolved: no cache yet.
    EXPECT_EQ(nullptr, read.GetClass());
    // Reading restores names but looks up no class, so the type says "not initialized" and not
    // "missing", which would claim that a lookup had failed.
    EXPECT_EQ(kScriptTypeNotInitialized, read.GetScriptType());

    TypeTree tree;
    GenerateObjectTree(read, tree);
    std::string text;
    tree.Root().DebugPrint(text);
    for (const char* field : {"m_ExecutionOrder Type:int", "m_PropertiesHash Type:Hash128", "m_ClassName Type:string",
                              "m_Namespace Type:string", "m_AssemblyName Type:string", "m_IsEditorScript Type:bool"})
        EXPECT_NE(std::string::npos, text.find(field)) << field << "\n" << text;
    // The trailing space ends the field name, so a longer name that merely begins with m_Script
    // would not match.
    EXPECT_EQ(std::string::npos, text.find("m_Script ")) << text;

    MonoScript& plain = Make();
    plain.InitializeAndRegisterScript("", "Mover", "", "Assembly-CSharp.dll", false);
    EXPECT_EQ("Mover", plain.GetScriptFullClassName());
}

TEST_F(MonoScriptTransfer, VersionOneIdentifiersBecomeAssemblyNames)
{
    const struct
    {
        const char* identifier;
        const char* assembly;
        const char* nameSpace;
    } cases[] = {
        {"Orvik Engine Special", "OrvikEngine.dll", "OrvikEngine"},
        {"Orvik Editor Special", "OrvikEditor.dll", "OrvikEditor"},
        {"Game", "Assembly - Game.dll", "Stored"},
    };
    for (const auto& entry : cases)
    {
        VersionOneMonoScript old;
        old.m_AssemblyIdentifier = entry.identifier;
        TypeTree tree;
        GenerateTree(old, tree);
        MonoScript& read = Make();
        // Reading goes through the tree of the old layout, because the plain reader would expect
        // the current fields in the current order.
        SafeReadObjectFromBytes(read, tree, WriteToBytes(old));
        EXPECT_EQ(entry.assembly, read.GetAssemblyName()) << entry.identifier;
        EXPECT_EQ(entry.nameSpace, read.GetNameSpace()) << entry.identifier;
        EXPECT_EQ("Player", read.GetScriptClassName());
        EXPECT_EQ(5, read.GetExecutionOrder());
    }
}

TEST_F(MonoScriptTransfer, TextThatIsNotUTF8KeepsOnlyItsLowBytesUnlessAsked)
{
    MonoScript& script = Make();
    // The bytes c3 a9 form one two-byte character, so the whole text is valid UTF-8 and comes back
    // unchanged.
    const std::string valid = "caf\xc3\xa9 ~";
    script.SetScript(valid);
    EXPECT_EQ(valid, script.GetScript());
    // The literal is split because a hex escape takes every hex digit after it: unsplit, the "b"
    // would become part of the escape. The text is invalid since ff never occurs in UTF-8 and c3
    // is not followed by a continuation byte.
    const std::string invalid = "a\xff"
                                "b\x7f\xc3(c";
    script.SetScript(invalid);
    // ff and c3 are dropped as high bytes, and 7f goes too although it is below 80. What remains
    // is a, b, ( and c.
    EXPECT_EQ("ab(c", script.GetScript());
    // With the second argument true the bytes are stored as given, without the check that dropped
    // three of them above.
    script.SetScript(invalid, true);
    EXPECT_EQ(invalid, script.GetScript());
}
