// Wind zones seen from the C# probes of WindProbes.cs in the runtime the
// bindings tests start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Terrain/Wind/WindZone.h"
#include "Runtime/Export/Tests/ScriptingTestFixtures.h"

namespace
{
// Calls the static probes of WindProbes, objects first and ints after them, so a probe's
// parameters must follow that order. Most tests compare the returned text; one takes the managed
// zone, finds the native WindZone behind it and checks that directly.
MonoObject* CallWindProbe(const char* method, std::vector<MonoObject*> objects = {}, std::vector<int> ints = {})
{
    ScriptingInvocation invocation("Assembly-CSharp.dll", "", "WindProbes", method);
    for (MonoObject* object : objects)
        invocation.Arguments().AddObject(object);
    for (int value : ints)
        invocation.Arguments().AddInt(value);
    return invocation.InvokeChecked();
}

class WindScripting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A missing camera class is taken as the sign that the runtime is not there.
        if (GetCommonScriptingClasses().camera == nullptr)
            GTEST_SKIP() << "the managed runtime did not load";
    }
};
} // namespace

TEST_F(WindScripting, EveryFieldSetsAndReadsBackUnclamped)
{
    // The negative radius, the NaN and the mode of 5 come back as they were set, so no setter
    // clamps or rejects.
    EXPECT_EQ("defaults Directional 20 1 1 0.5 0.01;mode Spherical;mode 5;radius -4;windMain 2.5;windTurbulence NaN;"
              "windPulseMagnitude -0.75;windPulseFrequency 30",
              MonoStringToCppChecked(CallWindProbe("RoundTrips")));
}

TEST_F(WindScripting, SettersReachTheNativeZoneAndItsListStaysAsItWas)
{
    MonoObject* managed = CallWindProbe("NewZone");
    WindZone* zone = ReadOnlyScriptingObjectOfType<WindZone>(managed).GetPtr();
    ASSERT_NE(nullptr, zone);
    // Membership is checked before and after the setter, so a setter that took the zone off its
    // list would be noticed.
    EXPECT_TRUE(zone->GetNode().IsInList());
    CallWindProbe("SetRadius", {managed}, {-7});
    EXPECT_EQ(-7.0f, zone->GetRadius());
    EXPECT_TRUE(zone->GetNode().IsInList());
}

TEST_F(WindScripting, DestroyedZoneRaisesTheNullReferenceException)
{
    std::string expected;
    // One name for each of twelve accesses, joined by ";" with none in front of the first.
    for (int i = 0; i < 12; ++i)
        expected += std::string(i == 0 ? "" : ";") + "System.NullReferenceException";
    EXPECT_EQ(expected, MonoStringToCppChecked(CallWindProbe("DestroyedZone")));
}
