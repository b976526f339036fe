// Terrain colliders seen from the C# probes of TerrainPhysicsProbes.cs in the
// runtime the bindings tests start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Export/Tests/ScriptingTestFixtures.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/TerrainPhysics/Dynamics3/TerrainCollider.h"

namespace
{
// Arguments reach the probe in list order, and a nullptr entry arrives as a C# null, which is how
// SetData clears the data.
MonoObject* CallTerrainProbe(const char* method, std::vector<MonoObject*> objects = {})
{
    ScriptingInvocation invocation("Assembly-CSharp.dll", "", "TerrainPhysicsProbes", method);
    for (MonoObject* object : objects)
        invocation.Arguments().AddObject(object);
    return invocation.InvokeChecked();
}

class TerrainPhysicsScripting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip inside SetUp also keeps the test body from running, so the bodies can call probes
        // without asking for the runtime again.
        if (GetCommonScriptingClasses().camera == nullptr)
            GTEST_SKIP() << "the managed runtime did not load";
    }
};
} // namespace

TEST_F(TerrainPhysicsScripting, TerrainDataSetsAndReadsBackThroughTheNativeCollider)
{
    MonoObject* managed = CallTerrainProbe("NewCollider");
    TerrainCollider* collider = ReadOnlyScriptingObjectOfType<TerrainCollider>(managed).GetPtr();
    ASSERT_NE(nullptr, collider);
    TerrainData* data = static_cast<TerrainData*>(Object::Produce(CLASS_TerrainData, 0, kMemBaseObject, kCreateRegistered));
    MonoObject* wrapper = Scripting::ScriptingWrapperFor(data);
    ASSERT_NE(nullptr, wrapper);

    // The set is checked from both sides: natively by pointer, and in C# by the identity of the
    // wrapper, so a second wrapper for the same data would fail.
    CallTerrainProbe("SetData", {managed, wrapper});
    EXPECT_EQ(data, collider->GetTerrainData());
    EXPECT_EQ(wrapper, CallTerrainProbe("GetData", {managed}));
    CallTerrainProbe("SetData", {managed, nullptr});
    EXPECT_EQ(0, collider->GetTerrainDataReference().GetInstanceID());
    EXPECT_EQ(nullptr, CallTerrainProbe("GetData", {managed}));
    // The collider let go of the data above, so nothing refers to it when it is destroyed; the
    // collider goes last, with its game object.
    DestroySingleObject(data);
    DestroySingleObject(collider->GetGameObjectPtr());
}

TEST_F(TerrainPhysicsScripting, NullAndDestroyedCollidersRaiseWithAnEmptyMessage)
{
    // Five answers joined by semicolons; the empty brackets of the last two are where the
    // exception's message would stand.
    EXPECT_EQ("null;NullReferenceException;NullReferenceException;NullReferenceException[];NullReferenceException[]",
              MonoStringToCppChecked(CallTerrainProbe("NullAndDestroyed")));
}
