// Off-mesh links seen from the C# probes of OffMeshLinkProbes.cs in the
// runtime the bindings tests start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/AI/Internal/Components/OffMeshLink.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/Tests/ScriptingTestFixtures.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// A flag of -1 means that the probe takes no boolean; 0 and 1 are passed as false and true, after
// the objects.
MonoObject* CallLinkProbe(const char* method, std::vector<MonoObject*> objects = {}, int flag = -1)
{
    ScriptingInvocation invocation("Assembly-CSharp.dll", "", "OffMeshLinkProbes", method);
    for (MonoObject* object : objects)
        invocation.Arguments().AddObject(object);
    if (flag != -1)
        invocation.Arguments().AddBoolean(flag != 0);
    return invocation.InvokeChecked();
}

class OffMeshLinkScripting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The camera class stands for the whole managed runtime: when it is null the runtime did
        // not load and no probe can be called.
        if (GetCommonScriptingClasses().camera == nullptr)
            GTEST_SKIP() << "the managed runtime did not load";
    }
};
} // namespace

TEST_F(OffMeshLinkScripting, EveryCallReachesTheNativeLink)
{
    MonoObject* managed = CallLinkProbe("NewLink");
    OffMeshLink* link = ReadOnlyScriptingObjectOfType<OffMeshLink>(managed).GetPtr();
    ASSERT_NE(nullptr, link);
    Orvik::GameObject& start = CreateGameObject("link start", "Transform", nullptr);
    Orvik::GameObject& end = CreateGameObject("link end", "Transform", nullptr);
    // The probe is given the link's ends as these wrappers, and the pointer comparisons below
    // check that the very same native transforms arrive.
    MonoObject* startWrapper = Scripting::ScriptingWrapperFor(&start.GetComponent<Transform>());
    MonoObject* endWrapper = Scripting::ScriptingWrapperFor(&end.GetComponent<Transform>());
    EXPECT_EQ("True,-1,True,0,False,True,False;False,2.5,False,4,4;6;True,True;True;True,True,True",
              MonoStringToCppChecked(CallLinkProbe("SettersAndGetters", {managed, startWrapper, endWrapper})));
    // The values of the text, now read from the native object: a getter and a setter that agreed
    // with each other without reaching it would fail here.
    EXPECT_FALSE(link->GetActivated());
    EXPECT_EQ(2.5f, link->GetCostOverride());
    EXPECT_FALSE(link->GetBiDirectional());
    EXPECT_EQ(6u, link->GetArea());
    EXPECT_EQ(&start.GetComponent<Transform>(), link->GetStartTransform());
    EXPECT_EQ(&end.GetComponent<Transform>(), link->GetEndTransform());
    // Auto-update is stored alone: no rebuild is asked for.
    link->SetAutoUpdatePositions(false);
    // Auto-update was switched off natively just before, so the true read next has to come from
    // this call.
    CallLinkProbe("SetAutoUpdate", {managed}, 1);
    EXPECT_TRUE(link->GetAutoUpdatePositions());
    EXPECT_FALSE(link->GetNeedsUpdate());
    // The link goes before the transforms it points to.
    DestroyObjectHighLevel(link->GetGameObjectPtr());
    DestroyObjectHighLevel(&start);
    DestroyObjectHighLevel(&end);
}

// Each of the five calls raises instead of answering with a default value.
TEST_F(OffMeshLinkScripting, NullAndDestroyedLinksRaise)
{
    EXPECT_EQ("NullReferenceException;NullReferenceException;NullReferenceException;NullReferenceException;NullReferenceException",
              MonoStringToCppChecked(CallLinkProbe("NullAndDestroyed")));
}
