// Script components added by scripts: what their classes require is added
// first, once; classes that allow one instance per game object and scripts
// that cannot be attached are refused with the messages scripts see.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Testing/LogCapture.h"

namespace
{
MonoClass* ProbeClass(const char* name)
{
    return GetMonoManager().GetMonoClassWithAssemblyName(name, "", "Assembly-CSharp.dll");
}

// The game's scripts, as its data lists them: the required classes have
// scripts, two classes have scripts marked as editor scripts.
void RegisterProbeScripts()
{
    for (const char* name : {"RequiredHelper", "NeedsCameraAndHelper"})
    {
        if (GetMonoScriptManager().FindRuntimeScript(ProbeClass(name)) == nullptr)
            CreateMonoScriptFromScriptingType(ProbeClass(name));
    }
    for (const char* name : {"EditorFlaggedAbstract", "EditorFlaggedScript"})
    {
        if (GetMonoScriptManager().FindRuntimeScript(ProbeClass(name)) != nullptr)
            continue;
        MonoScript* script = static_cast<MonoScript*>(Object::Produce(CLASS_MonoScript, 0, kMemBaseObject, kCreateRegistered));
        script->Reset();
        script->SetName(name);
        script->InitializeAndRegisterScript(std::string(), name, std::string(), "Assembly-CSharp.dll", true);
        script->AwakeFromLoad(kAwakeCreatedFromCode);
    }
}

TEST(ComponentRequirementScripting, ScriptsAddWhatTheyRequireOnceAndAreRefusedAsDocumented)
{
    if (GetCommonScriptingClasses().attributeHelperEngine_GetRequiredComponents.IsNull() || ProbeClass("RequirementProbes") == nullptr)
        GTEST_SKIP() << "the managed runtime or the probes did not load";
    RegisterProbeScripts();

    struct Case
    {
        const char* probe;
        const char* result;
        std::vector<std::string> logged; // each once, and nothing else
    };
    const Case cases[] = {
        // An engine component and a script component, added before the script
        // and only the first time.
        {"NeedsCameraAndHelperTwice",
         "added Transform,Camera,RequiredHelper,NeedsCameraAndHelper | "
         "added Transform,Camera,RequiredHelper,NeedsCameraAndHelper,NeedsCameraAndHelper",
         {}},
        {"AddNeedsChain", "added Transform,Camera,RequiredHelper,NeedsCameraAndHelper,NeedsChain", {}},
        {"AddInheritsNeeds", "added Transform,Camera,RequiredHelper,InheritsNeeds", {}},
        {"AddNeedsUnscripted", "added Transform,NeedsUnscripted", {}},
        // The class that disallows several is the one found, or its base.
        {"SoloBaseTwice",
         "added Transform,SoloBase | refused Transform,SoloBase",
         {"Can't add 'SoloBase' to host because a 'SoloBase' is already added to the game object!"}},
        {"SoloDerivedTwice",
         "added Transform,SoloDerived | refused Transform,SoloDerived",
         {"Can't add 'SoloDerived' to host because a 'SoloDerived' is already added to the game object!\n"
          "A GameObject can only contain one 'SoloBase' component"}},
        {"SoloSiblingBesideSoloDerived",
         "refused Transform,SoloDerived",
         {"Can't add 'SoloSibling' to host because a 'SoloDerived' is already added to the game object!\n"
          "A GameObject can only contain one 'SoloBase' component"}},
        {"DestroyRequirements",
         "Transform,Camera,RequiredHelper,NeedsCameraAndHelper | Transform,Camera",
         {"Can't remove Camera because NeedsCameraAndHelper (Script) depends on it",
          "Can't remove RequiredHelper (Script) because NeedsCameraAndHelper (Script) depends on it"}},
        // Scripts that cannot be attached; the editor flag is told first, and
        // refuses nothing on its own.
        {"AddAbstract", "refused Transform", {"Can't add script behaviour AbstractProbeScript. The script class can't be abstract!"}},
        {"AddEditorFlaggedAbstract",
         "refused Transform",
         {"Can't add script behaviour EditorFlaggedAbstract because it is an editor script. To attach a script it needs to be outside "
          "the 'Editor' folder."}},
        {"AddEditorFlaggedScript", "added Transform,EditorFlaggedScript", {}},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        EXPECT_EQ(c.result, MonoStringToCppChecked(ScriptingInvocation(ProbeClass("RequirementProbes"), c.probe).InvokeChecked()))
            << c.probe;
        for (const std::string& line : c.logged)
            EXPECT_EQ(1, log.Count(line)) << c.probe << ": " << line;
        EXPECT_EQ(c.logged.size(), log.Lines().size()) << c.probe << ": " << ::testing::PrintToString(log.Lines());
    }

    // The editor-script check of the engine assembly's helper: the classes of
    // an assembly marked as an editor assembly are editor scripts.
    MonoArray* types =
        reinterpret_cast<MonoArray*>(ScriptingInvocation(ProbeClass("RequirementProbes"), "EditorCheckTypes").InvokeChecked());
    ASSERT_NE(nullptr, types);
    const bool editor[] = {true, false, false};
    ASSERT_EQ(3, Scripting::GetArrayLength(types));
    for (int i = 0; i < 3; ++i)
    {
        ScriptingInvocation check(GetCommonScriptingClasses().attributeHelperEngine_CheckIsEditorScript);
        check.Arguments().AddObject(Scripting::GetScriptingArrayObjectElementNoRefImpl(types, i));
        EXPECT_EQ(editor[i], check.InvokeBool()) << i;
    }
}
} // namespace
