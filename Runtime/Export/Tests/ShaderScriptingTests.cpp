// Shaders and materials from scripts in the real runtime, on the GL device:
// the probes of ShaderProbes.cs.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/GpuPrograms/ShaderVariantCollection.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Shaders/ShaderState/ShaderKeywordSet.h"
#include "Runtime/Export/Tests/ScriptingTestFixtures.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// Each test runs one or more static C# methods of ShaderProbes in Assembly-CSharp.dll and compares
// the returned string, in which the probe has packed its answers and caught exceptions, with a
// fixed text. What scripts cannot report is then checked natively: logged errors through
// LogCapture, the script-side shader in ScriptingImmediate, and the keyword table. That state is
// global and outlives a test, so tests set it before the probe runs, or build keyword names that
// are new to the process. ScriptingGLTest skips the tests without a managed runtime or a GL
// device.
class ShaderScripting : public ScriptingGLTest
{
protected:
    static std::string Probe(const char* method)
    {
        ScriptingInvocation probe("Assembly-CSharp.dll", "", "ShaderProbes", method);
        return MonoStringToCpp(reinterpret_cast<MonoString*>(probe.InvokeChecked()));
    }
};
} // namespace

TEST_F(ShaderScripting, PassesOutsideTheShaderAreLoggedAndLeaveTheCurrentShader)
{
    // A value that no probe sets, so finding it unchanged at the end shows that the refused passes
    // did not write the current shader.
    const int kSentinel = 987654;
    ScriptingImmediate::s_ScriptingCurrentShader = kSentinel;
    LogCapture log;
    EXPECT_EQ("2 False False", Probe("SetPassRange"));
    // The material has passes 0 and 1, so -1 and 2 are the nearest invalid indexes on either side.
    // Each is logged once and returns False to the script.
    EXPECT_EQ(1,
              log.Count("Trying to access pass -1, but material 'Probe/Two Passes' subshader (0) has only 2 valid passes.", LogType_Error));
    EXPECT_EQ(1,
              log.Count("Trying to access pass 2, but material 'Probe/Two Passes' subshader (0) has only 2 valid passes.", LogType_Error));
    EXPECT_EQ(kSentinel, ScriptingImmediate::s_ScriptingCurrentShader);
}

TEST_F(ShaderScripting, AValidPassBecomesTheScriptsCurrentShader)
{
    // Both are cleared first, so what is found afterwards must come from this call and not from an
    // earlier test.
    ScriptingImmediate::s_ScriptingCurrentShader = 0;
    ScriptingImmediate::s_ScriptingCurrentChannels = nullptr;
    const std::string seen = Probe("SetPassZero");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It has to stop the test on failure: the number is read from offset 5, the length of "True ",
    // and stoi throws on text that is not a number.
    ASSERT_EQ(0u, seen.rfind("True ", 0)) << seen;
    EXPECT_EQ(std::stoi(seen.substr(5)), ScriptingImmediate::s_ScriptingCurrentShader);
    EXPECT_NE(nullptr, ScriptingImmediate::s_ScriptingCurrentChannels);
}

TEST_F(ShaderScripting, LerpClampsItsFactor)
{
    // From (1, red 0) to (3, red 1); this material starts at (10, red 0.25).
    const struct
    {
        // A factor of 2 counts as 1 and gives the end values, -1 counts as 0 and gives the start
        // values, and 0.5 gives 1 + 0.5 * (3 - 1) = 2 with red 0.5. The target's own 10 and 0.25
        // take no part in the result.
        float t;
        const char* expected;
    } cases[] = {{2.0f, "3 1"}, {-1.0f, "1 0"}, {0.5f, "2 0.5"}, {1.0f, "3 1"}};
    for (const auto& c : cases)
    {
        ScriptingInvocation probe("Assembly-CSharp.dll", "", "ShaderProbes", "LerpAt");
        probe.Arguments().AddFloat(c.t);
        EXPECT_EQ(c.expected, MonoStringToCpp(reinterpret_cast<MonoString*>(probe.InvokeChecked()))) << "t = " << c.t;
    }
}

TEST_F(ShaderScripting, LerpResolvesEveryMaterialBeforeTouchingThisOne)
{
    // Three calls raise, and 7 and 0.5 are still read afterwards. A lerp that wrote properties
    // before it had resolved all its materials would change those numbers.
    EXPECT_EQ("System.NullReferenceException System.NullReferenceException System.NullReferenceException 7 0.5",
              Probe("LerpWithDestroyed"));
}

TEST_F(ShaderScripting, CopyingFromANullMaterialIsLoggedBeforeTheTargetIsResolved)
{
    LogCapture log;
    // Null source on a destroyed target, destroyed source on a live one: both
    // logged; a live source on a destroyed target raises; a live copy copies.
    EXPECT_EQ("ok ok System.NullReferenceException 5", Probe("CopyProperties"));
    // Two and not three: a live source on a destroyed target raises an exception and logs nothing.
    EXPECT_EQ(2, log.Count("Trying to copy properties from null material.", LogType_Error));
}

TEST_F(ShaderScripting, MaterialKeywordsAreReplacedAndANullListClearsThem)
{
    const std::string seen = Probe("Keywords");
    EXPECT_EQ("PROBE_A,PROBE_B True PROBE_A,PROBE_C 0 False System.NullReferenceException", seen);
}

TEST_F(ShaderScripting, AskingAboutAnUnusedGlobalKeywordRegistersItAndReadsFalse)
{
    // The count is part of the name because registered keywords stay in the table. Once this name
    // is registered the count has grown, so a repeated run in the same process asks for a
    // different name.
    const std::string name = "PROBE_NEVER_USED_" + std::to_string(keywords::GetKeywordCount());
    const int before = keywords::GetKeywordCount();
    ScriptingInvocation probe("Assembly-CSharp.dll", "", "ShaderProbes", "GlobalKeyword");
    probe.Arguments().AddString(name);
    EXPECT_EQ("False True False", MonoStringToCpp(reinterpret_cast<MonoString*>(probe.InvokeChecked())));
    EXPECT_GE(keywords::GetKeywordCount(), before + 1);
    // Creating a name that is already registered gives its existing index, which must lie below
    // the count and lead back to the same name.
    EXPECT_LT(keywords::Create(name.c_str()), keywords::GetKeywordCount());
    EXPECT_EQ(name, keywords::GetKeywordName(keywords::Create(name.c_str())));
}

TEST_F(ShaderScripting, TagsPropertiesAndUnknownShaders)
{
    EXPECT_EQ("Opaque [none] True True True False", Probe("TagsAndLookups"));
}

TEST_F(ShaderScripting, RetiredGlobalSettersDoNothingAndCheckNothing)
{
    LogCapture log;
    EXPECT_EQ("ok ok", Probe("RetiredGlobals"));
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(ShaderScripting, WarmingUpAllShadersReachesTheLoadedOnes)
{
    LogCapture log(LogCapture::kConsole);
    EXPECT_EQ("2", Probe("Warmup"));
    // The first count wants a single warm-up line whatever number it reports; the second rules out
    // that the line reports zero shaders.
    EXPECT_EQ(1, log.Count("Shader warmup: "));
    EXPECT_EQ(0, log.Count("Shader warmup: 0 shaders"));
}

TEST_F(ShaderScripting, VariantCollectionsListTrimmedKeywordSetsPerShaderAndPassType)
{
    // Made unique in the same way as the global keyword above, so that a rise in the count can be
    // put down to this run.
    const std::string fresh = "PROBE_SV_NEW_" + std::to_string(keywords::GetKeywordCount());
    const int before = keywords::GetKeywordCount();
    ScriptingInvocation probe("Assembly-CSharp.dll", "", "ShaderProbes", "VariantCollection");
    probe.Arguments().AddString(fresh);
    // Empty; {A, B} added once however its names are spaced, found in its own
    // pass type only; the empty set from blank names, no names and a null
    // list; a null shader and pass types 12 and -1 refused (the keyword of
    // the refused variant registered all the same); warming up, undone by
    // an addition; a removal, whose shader stays listed.
    EXPECT_EQ("0 0 | True False True False | True True True 1 2 | False False False ok | False True True False | True False 1 2",
              MonoStringToCpp(reinterpret_cast<MonoString*>(probe.InvokeChecked())));
    EXPECT_GT(keywords::GetKeywordCount(), before);
    EXPECT_EQ(fresh, keywords::GetKeywordName(keywords::Create(fresh.c_str())));

    ScriptingInvocation last("Assembly-CSharp.dll", "", "ShaderProbes", "LastCollection");
    const ShaderVariantCollection* collection = ReadOnlyScriptingObjectOfType<ShaderVariantCollection>(last.InvokeChecked()).GetPtr();
    ASSERT_NE(nullptr, collection);
    // One shader with two variants agrees with the closing "1 2" of the probe's text. The sizes
    // are asserted because begin and rbegin are dereferenced below, where the variant of pass type
    // 4 comes before that of pass type 8.
    ASSERT_EQ(1u, collection->GetShaders().size());
    const auto& variants = collection->GetShaders().begin()->second.variants;
    ASSERT_EQ(2u, variants.size());
    EXPECT_EQ(4, variants.begin()->passType);
    EXPECT_EQ(ShaderKeywordSet(), variants.begin()->keywords);
    EXPECT_EQ(8, variants.rbegin()->passType);

    EXPECT_EQ("0 0 False System.NullReferenceException System.NullReferenceException", Probe("ClearVariants"));
}
