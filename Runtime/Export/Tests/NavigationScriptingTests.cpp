// Navigation seen from the C# probes of NavigationProbes.cs in the runtime
// the bindings tests start: a ground of two tiles (x 0 to 8, z 0 to 4) and an
// island one tile east two units up, joined by a link of area 2 both ways.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/AI/Internal/Components/NavMeshAgent.h"
#include "Runtime/AI/Internal/NavMeshAreas.h"
#include "Runtime/AI/Internal/NavMeshData.h"
#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/NavMeshBindings.h"
#include "Runtime/Export/Tests/RegisteredCallChecks.h"
#include "Runtime/Export/Tests/ScriptingTestFixtures.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Testing/LogCapture.h"
#include "Testing/TransferTestSupport.h"
#include "Tools/NavMeshDataWriter/NavMeshDataWriter.h"

namespace
{
// Objects are added before floats, so a C# probe reached from here has to take its object
// parameters first. With both lists left empty it runs without arguments.
MonoObject* CallNavigationProbe(const char* method, std::vector<MonoObject*> objects = {}, std::vector<float> floats = {})
{
    ScriptingInvocation invocation("Assembly-CSharp.dll", "", "NavigationProbes", method);
    for (MonoObject* object : objects)
        invocation.Arguments().AddObject(object);
    for (float value : floats)
        invocation.Arguments().AddFloat(value);
    return invocation.InvokeChecked();
}

std::string NavigationProbeText(const char* method, std::vector<MonoObject*> objects = {}, std::vector<float> floats = {})
{
    return MonoStringToCppChecked(CallNavigationProbe(method, objects, floats));
}

// Empty pieces are kept: "a,,b" gives three pieces and an empty text gives one empty piece. The
// count is therefore one more than the separators, and a missing answer of a probe shows in it.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    parts.push_back(text.substr(start));
    return parts;
}

NavMeshFixture GroundAndIsland()
{
    NavMeshFixture fixture;
    fixture.tiles = {MakeGridTile(0, 0, 8, 4), MakeGridTile(1, 0, 8, 4), MakeGridTile(2, 0, 8, 4)};
    fixture.tiles[2].baseHeight = 2.0f;
    NavMeshFixtureLink link;
    // Both ends lie half a unit from the border at x 8: the start on the ground at height 0, the
    // end on the island at height 2. The same two points come back as the corners 7.5 0 2 and 8.5
    // 2 2 of the island path.
    link.start[0] = 7.5f;
    link.start[1] = 0.0f;
    link.start[2] = 2.0f;
    link.end[0] = 8.5f;
    link.end[1] = 2.0f;
    link.end[2] = 2.0f;
    fixture.links = {link};
    return fixture;
}

class NavigationScripting : public ManagedRuntimeTest
{
protected:
    void SetUp() override
    {
        ManagedRuntimeTest::SetUp();
        // A skip raised in the base's SetUp returns from that function alone, so it has to be
        // asked for here before anything native is touched.
        if (IsSkipped())
            return;
        ASSERT_NE(nullptr, GetNavMeshManagerPtr());
        // Areas are made here when the context has none, and m_Areas stays null otherwise.
        // TearDown relies on that to leave areas it does not own in their slot.
        if (GetNavMeshAreasPtr() == nullptr)
        {
            m_Areas = static_cast<NavMeshAreas*>(Object::Produce(CLASS_NavMeshAreas, 0, kMemBaseObject, kCreateRegistered));
            m_Areas->Reset();
            SetManagerPtrInContext(ManagerContext::kNavMeshAreas, m_Areas);
        }
        m_Asset = static_cast<NavMeshData*>(Object::Produce(CLASS_NavMeshData, 0, kMemBaseObject, kCreateRegistered));
        const std::vector<uint8_t> written = WriteNavMeshDataObject(GroundAndIsland());
        ReadObjectFromBytes(*m_Asset, dynamic_array<UInt8>(written.begin(), written.end(), kMemTempAlloc));
        m_Layer = GetNavMeshManager().LoadData(*m_Asset);
        ASSERT_GE(m_Layer, 1);
    }
    // What was set up is undone in reverse: the probes let go of their paths while the data is
    // loaded, the data is unloaded before its asset is destroyed, and the areas go last.
    void TearDown() override
    {
        if (!IsSkipped())
            CallNavigationProbe("ReleasePaths");
        if (m_Layer > 0)
            GetNavMeshManager().UnloadData(m_Layer);
        if (m_Asset != nullptr)
            DestroySingleObject(m_Asset);
        if (m_Areas != nullptr)
        {
            // The slot is emptied first so that the context holds no pointer to destroyed areas,
            // and so that the next SetUp finds null and makes new ones.
            SetManagerPtrInContext(ManagerContext::kNavMeshAreas, nullptr);
            DestroySingleObject(m_Areas);
        }
    }
    NavMeshAgent* NewAgent(float x, float z, MonoObject** managed)
    {
        *managed = CallNavigationProbe("NewAgent", {}, {x, z});
        return ReadOnlyScriptingObjectOfType<NavMeshAgent>(*managed).GetPtr();
    }

    NavMeshAreas* m_Areas = nullptr;
    NavMeshData* m_Asset = nullptr;
    // Zero means nothing is loaded. A test that unloads the data itself sets this back to zero, or
    // TearDown would unload the same layer again.
    int m_Layer = 0;
};
} // namespace

TEST_F(NavigationScripting, NavMeshQueriesPathsAndSettings)
{
    // A name beyond ASCII reaches the areas as UTF-8.
    NavMeshAreas& areas = GetNavMeshAreas();
    // The literal is cut after \xbc because a hex escape takes every hex digit that follows, and
    // the c of cke is one.
    const_cast<NavMeshAreaData&>(areas.GetArea(6)).name = "Br\xc3\xbc"
                                                          "cke";
    LogCapture log;
    const std::vector<std::string> seen = Split(NavigationProbeText("NavMeshCases"), '\n');
    // One line per case. The triangulation numbers agree with each other: 288 indices are 96
    // triangles, with one area each, and the three equal tiles bring 64 vertices and 32 triangles
    // apiece.
    const std::vector<std::string> expected = {
        "mask0: False,False,True",
        "sample: True,True,1 0 1,1",
        "cost-1: 0",
        "cost3: 2.5,2.5",
        "prediction: 0",
        "iterations: 0",
        "new: 2,0",
        "ground: True,0,2,6 0 3",
        "nonalloc1: 0",
        "nonalloc8: 2,1 0 2",
        "cleared: 0,0",
        "island: True,0,1 0 2|7 0 2|7.5 0 2|8.5 2 2|9 2 2|10 2 2",
        "walkable only: True,1",
        "names: 2,6,-1",
        "triangulate: 192,288,96",
        "triangulate2: 192,288",
    };
    // A fatal check, as the loop below indexes both lists up to the expected size.
    ASSERT_EQ(expected.size(), seen.size()) << ::testing::PrintToString(seen);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(expected[i], seen[i]);
    EXPECT_EQ(1, log.Count("Index out of bounds"));
    // The cost the probe read is seen natively too. The areas and the manager can outlive this
    // test, so the cost then goes to 1 and the iterations per frame to 100 instead of the 0 read
    // by the probe.
    EXPECT_EQ(2.5f, areas.GetAreaCost(3));
    areas.SetAreaCost(3, 1.0f);
    GetNavMeshManager().SetPathfindingIterationsPerFrame(100);

    // The two-array form makes only the arrays asked for.
    MonoArray* vertices = nullptr;
    NavMesh_CUSTOM_Triangulate(&vertices, nullptr);
    ASSERT_NE(nullptr, vertices);
    EXPECT_EQ(192, scripting_array_length_safe(vertices));

    // Unloading the last data puts the prediction time back.
    GetNavMeshManager().UnloadData(m_Layer);
    m_Layer = 0;
    float prediction = 0.0f;
    std::memcpy(&prediction, scripting_object_unbox(CallNavigationProbe("PredictionTime")), sizeof(prediction));
    EXPECT_EQ(2.0f, prediction);
}

TEST_F(NavigationScripting, PathsWithoutTheirNativeObjectRaise)
{
    MonoObject* managed = nullptr;
    NavMeshAgent* agent = NewAgent(1, 2, &managed);
    ASSERT_NE(nullptr, agent);
    const std::string raised = "NullReferenceException";
    std::vector<std::string> expected(16, raised);
    std::string joined;
    for (const std::string& part : expected)
        joined += (joined.empty() ? "" : ",") + part;
    EXPECT_EQ(joined, NavigationProbeText("GonePaths", {managed}));
    DestroyObjectHighLevel(agent->GetGameObjectPtr());
}

TEST_F(NavigationScripting, AgentSettingsReadBackThroughTheComponentsClamps)
{
    MonoObject* managed = nullptr;
    NavMeshAgent* agent = NewAgent(1, 2, &managed);
    ASSERT_NE(nullptr, agent);
    EXPECT_EQ("99;0;3.5;1E-05;0.4;1.5;90;6;0.25;0.5;5,5;-1;3;False,False,False;False,False;True,True;3,3;7",
              NavigationProbeText("AgentSettings", {managed}));
    // The native getters confirm what the script read back. The area mask printed as -1 is the
    // unsigned 0xFFFFFFFF here, with every bit set.
    EXPECT_EQ(0.4f, agent->GetRadius());
    EXPECT_EQ(3, agent->GetObstacleAvoidanceType());
    EXPECT_EQ(0xFFFFFFFFu, agent->GetAreaMask());
    DestroyObjectHighLevel(agent->GetGameObjectPtr());
}

TEST_F(NavigationScripting, AgentCommandsWithoutACrowdSlotFail)
{
    LogCapture log;
    MonoObject* managed = nullptr;
    // At 50, 50 the agent is far off the ground, which ends at x 8 and z 4, and so gets no crowd
    // slot. The assertion on the slot keeps the test from going on with a placed agent.
    NavMeshAgent* agent = NewAgent(50, 50, &managed);
    ASSERT_NE(nullptr, agent);
    ASSERT_FALSE(agent->InCrowdSystem());
    EXPECT_EQ("False,False,Infinity,False,False,False,False,False,False,False,False,False,not warped,False",
              NavigationProbeText("WithoutSlot", {managed}));
    EXPECT_GE(log.Count("can only be called on an active agent that has been placed on a NavMesh"), 5);
    DestroyObjectHighLevel(agent->GetGameObjectPtr());
}

TEST_F(NavigationScripting, AgentDestinationsAndPathsRoundTrip)
{
    MonoObject* managed = nullptr;
    NavMeshAgent* agent = NewAgent(1, 2, &managed);
    ASSERT_NE(nullptr, agent);
    ASSERT_TRUE(agent->InCrowdSystem());
    // The steps depend on their order: the destination is set, one manager update answers the
    // pending path, and then the next probe can read the result.
    EXPECT_EQ("True,True,True,6 0 3", NavigationProbeText("Destination", {managed}));
    GetNavMeshManager().Update();
    EXPECT_FALSE(agent->PathPending());
    EXPECT_EQ("False,True,0,6 0 3,True,0,2,1 0 2,6 0 3;False,True,True,6 0 3;not warped,True,2 0 2;True,True,2;False",
              NavigationProbeText("AfterPath", {managed}));
    DestroyObjectHighLevel(agent->GetGameObjectPtr());
    EXPECT_EQ("NullReferenceException,NullReferenceException,NullReferenceException,NullReferenceException,NullReferenceException",
              NavigationProbeText("DestroyedAgent"));
}

TEST_F(NavigationScripting, ObstacleSettingsAndDestroyedObstacles)
{
    EXPECT_EQ("2;1 2 3;1E-05;0 1 0;1 0 0;True,False;0.25,1.5;Box;NullReferenceException;NullReferenceException;"
              "NullReferenceException;NullReferenceException",
              NavigationProbeText("Obstacle"));
}

TEST(NavigationBindingTable, TheModulesTablesRegisterWhatTheAssemblyDeclaresBeforeTheLinks)
{
    if (Scripting::GetRegisteredInternalCallNames().empty())
        GTEST_SKIP() << "the managed runtime did not load";
    const RegisteredRun run = ExpectRegisteredAsDeclared(
        {"OrvikEngine.NavMesh", "OrvikEngine.NavMeshPath", "OrvikEngine.NavMeshAgent", "OrvikEngine.NavMeshObstacle"});
    // The end of a run is exclusive, so end minus first is the number of calls, and a links' run
    // that starts at run.end leaves no gap. Both counts change when a script call is added or
    // removed.
    EXPECT_EQ(113, run.end - run.first);
    const RegisteredRun links = ExpectRegisteredAsDeclared({"OrvikEngine.OffMeshLinkData", "OrvikEngine.OffMeshLink"});
    EXPECT_EQ(run.end, links.first);
    EXPECT_EQ(19, links.end - links.first);
}

// A path of more polygons than the corner scratch on the stack holds (a row
// of 21 tiles of 8 x 8 quads, apart from the ground) takes its scratch from
// the heap and still answers its corners along the row.
TEST_F(NavigationScripting, CornersOfALongPathComeFromAHeapScratch)
{
    NavMeshFixture row;
    // Tile row 10 lies at z 40 to 44, clear of the ground at z 0 to 4, so the two layers share no
    // surface.
    for (int x = 0; x < 21; ++x)
        row.tiles.push_back(MakeGridTile(x, 10, 8, 8));
    NavMeshData* asset = static_cast<NavMeshData*>(Object::Produce(CLASS_NavMeshData, 0, kMemBaseObject, kCreateRegistered));
    const std::vector<uint8_t> written = WriteNavMeshDataObject(row);
    ReadObjectFromBytes(*asset, dynamic_array<UInt8>(written.begin(), written.end(), kMemTempAlloc));
    const int layer = GetNavMeshManager().LoadData(*asset);
    ASSERT_GE(layer, 1);
    MonoObject* path = CallNavigationProbe("LongPath");
    const NavMeshPath* native = NavMeshPathArg(path).GetPtr();
    ASSERT_NE(nullptr, native);
    // 21 tiles crossed at 8 polygons each give 168. With two extra entries that is 170 vectors of
    // 12 bytes, 2040 in all, just over the 2000 compared with; a row one tile shorter would need
    // 1944 and miss the heap case.
    EXPECT_EQ(168, native->GetPolygonCount());
    EXPECT_GT((native->GetPolygonCount() + 2) * sizeof(Vector3f), 2000u);
    const std::vector<std::string> corners = Split(NavigationProbeText("Corners", {path}), ',');
    ASSERT_EQ(5u, corners.size());
    EXPECT_EQ("0", corners[0]);
    EXPECT_EQ("0.25 0 42", corners[1]);
    EXPECT_EQ("83.75 0 42", corners[2]);
    EXPECT_EQ("True", corners[3]);
    EXPECT_LE(std::stoi(corners[4]), 170);
    EXPECT_GE(std::stoi(corners[4]), 2);
    // This layer is the test's own: TearDown knows just the one in m_Layer.
    GetNavMeshManager().UnloadData(layer);
    DestroySingleObject(asset);
}
