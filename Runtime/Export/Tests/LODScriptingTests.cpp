// Levels of detail set from scripts in the real runtime: the probes of
// LODProbes.cs, with the group read back natively.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Testing/LogCapture.h"

namespace
{
namespace lodprobes
{
// Runs C# probe methods inside the managed runtime and checks two sides of each call: the text the
// probe returns and the state of the native LODGroup behind the managed object. The tests mostly
// create a group with NewGroup, change it through SetHeights or Call, then read it back with
// Native and Heights. A refused set still returns "ok", so refusals are found in the captured log
// and in levels that did not change. The place where a LogCapture is created therefore matters: it
// decides which calls the counts cover.
class LODScripting : public ::testing::Test
{
protected:
    // A skip in SetUp keeps the test body from running, so a runtime that did not load shows as
    // skipped tests, not as failures in every probe call.
    void SetUp() override
    {
        if (GetCommonScriptingClasses().event_Internal_MakeMasterEventCurrent.IsNull())
            GTEST_SKIP() << "the managed runtime did not load";
    }

    static MonoObject* NewGroup()
    {
        ScriptingInvocation probe("Assembly-CSharp.dll", "", "LODProbes", "NewGroup");
        return probe.InvokeChecked();
    }
    // Dereferences without a check, so the managed object must still have its native group. The
    // destroyed cases stay inside the probes for that reason.
    static LODGroup& Native(MonoObject* group) { return *ReadOnlyScriptingObjectOfType<LODGroup>(group).GetPtr(); }
    // The heights travel as one comma-separated text. The word "null" is ordinary text here too,
    // and leaves the group with no levels.
    static std::string SetHeights(MonoObject* group, const char* heights)
    {
        ScriptingInvocation probe("Assembly-CSharp.dll", "", "LODProbes", "SetHeights");
        probe.Arguments().AddObject(group);
        probe.Arguments().AddString(heights);
        return MonoStringToCpp(reinterpret_cast<MonoString*>(probe.InvokeChecked()));
    }
    static std::string Call(const char* method, MonoObject* group)
    {
        ScriptingInvocation probe("Assembly-CSharp.dll", "", "LODProbes", method);
        probe.Arguments().AddObject(group);
        return MonoStringToCpp(reinterpret_cast<MonoString*>(probe.InvokeChecked()));
    }
    // Collects the heights in level order so that a whole group compares with one ==. A group
    // without levels gives an empty vector.
    static std::vector<float> Heights(const LODGroup& group)
    {
        std::vector<float> heights;
        for (int i = 0; i < group.GetLODCount(); ++i)
            heights.push_back(group.GetLOD(i).screenRelativeHeight);
        return heights;
    }
};

// Equal heights count as out of order as well: "0.6,0.6" logs this once, just as the rising
// "0.2,0.6" does.
const char kOrderError[] =
    "SetLODs: Attempting to set LOD where the screen relative size is greater then or equal to a higher detail LOD level.";
const char kTooManyWarning[] = "SetLODs: Attempting to set more then the maximum number of LODS (8) clamping";

TEST_F(LODScripting, SetLODSClampsHeightsAndCountAndRefusesLevelsThatDoNotFall)
{
    // The kept column is what the group holds after the call. Out-of-range heights are clamped
    // (1.5 becomes 1, -0.5 becomes 0), while a wrong order keeps the earlier 0.5, 0.2, 0.1.
    const struct
    {
        const char* heights;
        std::vector<float> kept;
        int orderErrors;
        int countWarnings;
    } cases[] = {
        {"1.5,0.3", {1.0f, 0.3f}, 0, 0},
        {"0.6,0.6", {0.5f, 0.2f, 0.1f}, 1, 0},
        {"0.2,0.6", {0.5f, 0.2f, 0.1f}, 1, 0},
        {"-0.5", {0.0f}, 0, 0},
        {"0.9,0.8,0.7,0.6,0.5,0.4,0.3,0.2,0.1", {0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f}, 0, 1},
        // The ninth level is dropped before it is checked.
        {"0.9,0.8,0.7,0.6,0.5,0.4,0.3,0.2,0.95", {0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f}, 0, 1},
        {"null", {}, 0, 0},
    };
    for (const auto& c : cases)
    {
        MonoObject* group = NewGroup();
        // Known levels go in first, so a refused set can be told from one that emptied the group.
        ASSERT_EQ("ok", SetHeights(group, "0.5,0.2,0.1"));
        // Created after the first set, so the counts cover only the call under test.
        LogCapture log;
        EXPECT_EQ("ok", SetHeights(group, c.heights)) << c.heights;
        EXPECT_EQ(c.kept, Heights(Native(group))) << c.heights;
        EXPECT_EQ(c.orderErrors, log.Count(kOrderError, LogType_Error)) << c.heights;
        EXPECT_EQ(c.countWarnings, log.Count(kTooManyWarning, LogType_Warning)) << c.heights;
    }
}

TEST_F(LODScripting, SetLODSStoresRendererIDsAndRecalculatesTheBounds)
{
    MonoObject* group = NewGroup();
    LODGroup& native = Native(group);
    // A size the recalculation does not give, so the 1 at the end shows that setting the levels
    // replaced it.
    native.SetSize(7.0f);
    ASSERT_EQ("ok", Call("SetMixedRenderers", group));
    ASSERT_EQ(2, native.GetLODCount());
    const LODGroup::LOD& first = native.GetLOD(0);
    ASSERT_EQ(3u, first.renderers.size());
    const Object* kept = InstanceIDToObject(first.renderers[0].renderer.GetInstanceID());
    ASSERT_NE(nullptr, kept);
    EXPECT_TRUE(kept->IsDerivedFrom(CLASS_MeshRenderer));
    // The two places without a usable renderer stay in the list with instance ID 0, so the list
    // keeps its length of three.
    EXPECT_EQ(0, first.renderers[1].renderer.GetInstanceID());
    EXPECT_EQ(0, first.renderers[2].renderer.GetInstanceID());
    EXPECT_EQ(0.5f, first.screenRelativeHeight);
    EXPECT_TRUE(native.GetLOD(1).renderers.empty());
    // Renderers without meshes give the empty bounds' size.
    EXPECT_EQ(1.0f, native.GetSize());
}

TEST_F(LODScripting, ADestroyedGroupRaisesOnlyForAListThatPassedTheChecks)
{
    LogCapture log;
    ScriptingInvocation probe("Assembly-CSharp.dll", "", "LODDestroyedProbes", "SetOnDestroyed");
    // The exception comes from the list in good order. The other list is refused with the order
    // error before the destroyed group matters, so it returns "ok".
    EXPECT_EQ("System.NullReferenceException;ok", MonoStringToCpp(reinterpret_cast<MonoString*>(probe.InvokeChecked())));
    EXPECT_EQ(1, log.Count(kOrderError, LogType_Error));
}

TEST_F(LODScripting, FieldsRoundTripAndDestroyedGroupsRaise)
{
    MonoObject* group = NewGroup();
    // A group added from a script starts with its three default levels.
    EXPECT_EQ("1 2 3 7 False 3", Call("Fields", group));
    EXPECT_FALSE(Native(group).GetEnabled());
    ScriptingInvocation probe("Assembly-CSharp.dll", "", "LODProbes", "DestroyedMembers");
    const std::string nullRef = "System.NullReferenceException;";
    EXPECT_EQ(nullRef + nullRef + nullRef + nullRef + nullRef, MonoStringToCpp(reinterpret_cast<MonoString*>(probe.InvokeChecked())));
}

TEST_F(LODScripting, ForceLODForcesTheLevelOnTheGroupsEntry)
{
    MonoObject* group = NewGroup();
    ASSERT_EQ("ok", SetHeights(group, "0.6,0.3,0.1"));
    LODGroup& native = Native(group);
    // The manager's selection data is looked up by this index, so the group must have its entry
    // before the mask is read.
    ASSERT_GT(native.GetLODGroupManagerIndex(), 0);
    ScriptingInvocation force("Assembly-CSharp.dll", "", "LODProbes", "Force");
    force.Arguments().AddObject(group);
    force.Arguments().AddInt(2);
    EXPECT_EQ("ok", MonoStringToCpp(reinterpret_cast<MonoString*>(force.InvokeChecked())));
    // The mask has one bit per level: forcing level 2 gives 1 << 2, which is 4.
    EXPECT_EQ(1u << 2, GetLODGroupManager().GetLODSelectionData(native.GetLODGroupManagerIndex()).forceLODMask);

    LogCapture log;
    ScriptingInvocation outside("Assembly-CSharp.dll", "", "LODProbes", "Force");
    outside.Arguments().AddObject(group);
    // Three levels have the indices 0 to 2, so 3 is the first one outside.
    outside.Arguments().AddInt(3);
    EXPECT_EQ("ok", MonoStringToCpp(reinterpret_cast<MonoString*>(outside.InvokeChecked())));
    EXPECT_EQ(1, log.Count("SetLODs: Attempting to force a LOD outside the number available LODs"));
    // Still 4: the refused call leaves the earlier forced level in place.
    EXPECT_EQ(1u << 2, GetLODGroupManager().GetLODSelectionData(native.GetLODGroupManagerIndex()).forceLODMask);
}
} // namespace lodprobes
} // namespace
