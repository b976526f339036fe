// The off-mesh link: its stored form (and the former name of its area),
// when it builds, keeps and rebuilds its connection (area, direction,
// auto-update and the radius, ends set from script, inactive objects),
// what it hands the connection (cost, activation), what it caches without a
// nav mesh, the areas it refuses, and an agent on it when its ends move.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Runtime/AI/Internal/Components/NavMeshAgent.h"
#include "Runtime/AI/Internal/Components/OffMeshLink.h"
#include "Runtime/AI/Internal/NavMesh/NavMesh.h"
#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/AI/Tests/NavigationTestSupport.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Testing/SettingsTestSupport.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// Two one-quad tiles: x in [0, 8], z in [0, 4].
NavMeshData* LoadLinkGround()
{
    // The caller owns the returned asset and destroys it at the end of its test, after the inner
    // block holding the LinkObject has closed.
    NavMeshFixture fixture;
    fixture.tiles = {OneQuadTile(0, 0), OneQuadTile(1, 0)};
    NavMeshData* asset = MakeNavMeshData(fixture);
    EXPECT_GE(GetNavMeshManager().LoadData(*asset), 1);
    return asset;
}

// Three game objects: two carry the transforms of the ends, the third carries the link. With tiles
// 4 units wide, the default ends (1, 0, 1) and (7, 0, 3) lie one on each tile of LoadLinkGround.
struct LinkObject
{
    explicit LinkObject(bool active = true)
    {
        start = &MakeNavigationGameObject();
        end = &MakeNavigationGameObject();
        StartTransform().SetPosition(Vector3f(1, 0, 1));
        EndTransform().SetPosition(Vector3f(7, 0, 3));
        go = &MakeNavigationGameObject();
        // This comes before the link is added, so the link joins an object that is already
        // inactive and a test can watch its first activation.
        if (!active)
            go->Deactivate(Orvik::kDeactivateNormal);
        link = ORVIK_NEW(OffMeshLink, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
        // The ID is assigned before the link joins its object; a connection built for the link
        // carries it as its userId.
        Object::AllocateAndAssignInstanceID(link);
        go->AddComponentInternal(link);
        // The ends arrive after the link has joined its object, so tests that need a connection at
        // once call UpdatePositions themselves.
        link->SetStartTransform(&StartTransform());
        link->SetEndTransform(&EndTransform());
    }
    ~LinkObject()
    {
        // The link's object goes first, so the link is gone before the two transforms it points
        // at.
        DestroyObjectHighLevel(go);
        DestroyObjectHighLevel(start);
        DestroyObjectHighLevel(end);
    }
    Transform& StartTransform() { return start->GetComponent<Transform>(); }
    Transform& EndTransform() { return end->GetComponent<Transform>(); }
    // Looks the connection up afresh on each call, because a rebuild changes the reference. Don't
    // keep the returned pointer across a rebuild; it is null while the link has no connection.
    const dtOffMeshConnection* Connection() const
    {
        return link->GetConnectionRef() != 0 ? GetNavMeshManager().GetInternalNavMesh()->getOffMeshConnection(link->GetConnectionRef())
                                             : nullptr;
    }

    Orvik::GameObject* start;
    Orvik::GameObject* end;
    Orvik::GameObject* go;
    OffMeshLink* link;
};

// The stored form of version 2, whose area had its former name.
struct OldLinkRecord
{
    unsigned layer = 7;
    static const char* GetTypeString() { return "OffMeshLink"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Only the version and the one renamed field are written, so the upgrade has to find the
        // area by its former name in a record that lacks the link's other fields.
        transfer.SetVersion(2);
        transfer.Transfer(layer, "m_NavMeshLayer");
    }
};

void ManagerUpdate()
{
    GetNavMeshManager().Update();
}
} // namespace

TEST(OffMeshLink, TheStoredFormReadsBackAndTheFormerAreaNameLoads)
{
    // No ground is loaded here: the test is about stored values and needs no connection.
    SetUpNavigationTests();
    LinkObject object;
    OffMeshLink& source = *object.link;
    source.SetArea(5);
    source.SetCostOverride(2.5f);
    source.SetBiDirectional(false);
    source.SetActivated(false);
    source.SetAutoUpdatePositions(true);
    const dynamic_array<UInt8> bytes = WriteObjectToBytes(source);
    OffMeshLink* copy = ProduceObject<OffMeshLink>();
    // The count of bytes read must equal the count written, which catches a field that is handled
    // in one direction only.
    EXPECT_EQ(ReadObjectFromBytes(*copy, bytes), bytes.size());
    EXPECT_EQ(copy->GetArea(), 5u);
    EXPECT_EQ(copy->GetCostOverride(), 2.5f);
    EXPECT_FALSE(copy->GetBiDirectional());
    EXPECT_FALSE(copy->GetActivated());
    EXPECT_TRUE(copy->GetAutoUpdatePositions());
    // The copy refers to the same live transforms and does not clone them, so the LinkObject has
    // to outlive these checks.
    EXPECT_EQ(copy->GetStartTransform(), &object.StartTransform());
    EXPECT_EQ(copy->GetEndTransform(), &object.EndTransform());
    DestroySingleObject(copy);

    OldLinkRecord old;
    // The tree describes the old record's layout, and the safe read matches fields through it. The
    // bytes alone would not tell the current link that its area is stored under another name.
    TypeTree tree;
    GenerateTree(old, tree);
    OffMeshLink* upgraded = ProduceObject<OffMeshLink>();
    SafeReadObjectFromBytes(*upgraded, tree, WriteToBytes(old));
    EXPECT_EQ(upgraded->GetArea(), 7u);
    DestroySingleObject(upgraded);
}

TEST(OffMeshLink, AreasBuildRefuseAndRebuildConnections)
{
    SetUpNavigationTests();
    NavMeshData* asset = LoadLinkGround();
    {
        LinkObject object;
        OffMeshLink& link = *object.link;
        link.UpdatePositions();
        ASSERT_NE(object.Connection(), nullptr);
        // Flags are 1 << area, so the value 1 shows that the link starts in area 0.
        EXPECT_EQ(object.Connection()->flags, 1u);
        EXPECT_EQ(object.Connection()->userId, static_cast<uint32_t>(link.GetInstanceID()));
        EXPECT_EQ(link.GetRadius(), 0.5f);

        struct Case
        {
            // The cases run on one link and their order counts: refused areas alternate with
            // accepted ones, so a connection has to come back after it was dropped, and the last
            // case leaves area 3 for the checks further down.
            unsigned area;
            bool connected;
        };
        // The built-in area no agent walks, and areas beyond the 32 flags:
        // no connection, and the caches hold the ends.
        for (const Case& c : {Case{1, false}, Case{0, true}, Case{40, false}, Case{32, false}, Case{3, true}})
        {
            // SetArea does the rebuild itself: neither UpdatePositions nor a manager update stands
            // between it and the checks.
            link.SetArea(c.area);
            EXPECT_EQ(link.GetConnectionRef() != 0, c.connected) << c.area;
            if (c.connected)
            {
                EXPECT_EQ(object.Connection()->flags, 1u << c.area) << c.area;
            }
            EXPECT_EQ(link.GetCachedStart(), Vector3f(1, 0, 1)) << c.area;
            EXPECT_EQ(link.GetCachedEnd(), Vector3f(7, 0, 3)) << c.area;
        }

        // The direction alone waits for a rebuild.
        const PolyRef before = link.GetConnectionRef();
        link.SetBiDirectional(false);
        ManagerUpdate();
        EXPECT_EQ(link.GetConnectionRef(), before);
        // Bit 0 of the direction stands for both ways. It is still set after the manager's update
        // and is cleared only by the explicit rebuild below.
        EXPECT_EQ(object.Connection()->direction & 1, 1);
        link.UpdatePositions();
        EXPECT_EQ(object.Connection()->direction & 1, 0);

        // Cost and activation go to the connection at once.
        link.SetCostOverride(-7.0f);
        // A cost of -7 reaches the connection as -1, the value with which a path search falls back
        // to the cost of the connection's area.
        EXPECT_EQ(object.Connection()->costModifier, -1.0f);
        link.SetCostOverride(2.0f);
        EXPECT_EQ(object.Connection()->costModifier, 2.0f);
        link.SetActivated(false);
        // Deactivating keeps the connection in the mesh but clears its flags, so no include mask
        // of a filter can match it.
        EXPECT_EQ(object.Connection()->flags, 0u);
        NavMeshPath path;
        dtQueryFilter filter;
        GetNavMeshManager().CalculatePolygonPath(path, Vector3f(1, 0, 1), Vector3f(7, 0, 3), filter);
        for (int i = 0; i < path.GetPolygonCount(); ++i)
            EXPECT_NE(path.GetPolygons()[i], link.GetConnectionRef());
        // The flags are derived from the area again, here 1 << 3 = 8, so switching off and on
        // loses nothing.
        link.SetActivated(true);
        EXPECT_EQ(object.Connection()->flags, 1u << 3);
    }
    DestroySingleObject(asset);
}

TEST(OffMeshLink, AutoUpdateRebuildsOnlyBeyondTheRadius)
{
    SetUpNavigationTests();
    NavMeshData* asset = LoadLinkGround();
    {
        LinkObject object;
        OffMeshLink& link = *object.link;
        link.UpdatePositions();
        ASSERT_NE(link.GetConnectionRef(), 0u);
        struct Case
        {
            bool autoUpdate;
            float moveBy;
            bool rebuilt;
        };
        // The radius is 0.5: a move of 0.4 stays within it and 0.6 goes beyond. The last case
        // moves much further, but without auto-update.
        const Case cases[] = {{true, 0.4f, false}, {true, 0.6f, true}, {false, 2.0f, false}};
        for (const Case& c : cases)
        {
            // Builds from the start at (1, 0, 1) again, since the case before may have left a
            // connection at its moved start. The reference to compare with must be read after this
            // rebuild.
            link.UpdatePositions();
            link.SetAutoUpdatePositions(c.autoUpdate);
            const PolyRef before = link.GetConnectionRef();
            object.StartTransform().SetPosition(Vector3f(1 + c.moveBy, 0, 1));
            ManagerUpdate();
            EXPECT_EQ(link.GetConnectionRef() != before, c.rebuilt) << c.autoUpdate << " " << c.moveBy;
            object.StartTransform().SetPosition(Vector3f(1, 0, 1));
        }
        // A new start from script without auto-update keeps the old
        // connection until asked.
        link.SetAutoUpdatePositions(false);
        link.UpdatePositions();
        const PolyRef before = link.GetConnectionRef();
        // The other transform is about 6.3 units away, far beyond the radius, so it is the missing
        // auto-update that holds the rebuild back.
        link.SetStartTransform(&object.EndTransform());
        EXPECT_FALSE(link.GetNeedsUpdate());
        ManagerUpdate();
        EXPECT_EQ(link.GetConnectionRef(), before);
        link.SetAutoUpdatePositions(true);
        link.SetStartTransform(&object.StartTransform());
        // The start is back where the connection was built, so its distance is 0. The rebuild in
        // the next update comes from this flag and not from a move beyond the radius.
        EXPECT_TRUE(link.GetNeedsUpdate());
        ManagerUpdate();
        EXPECT_NE(link.GetConnectionRef(), before);
    }
    DestroySingleObject(asset);
}

TEST(OffMeshLink, InactiveObjectsAndMissingMeshesBuildNothing)
{
    SetUpNavigationTests();
    // Without a nav mesh the caches take the ends' positions.
    {
        LinkObject object;
        object.link->UpdatePositions();
        EXPECT_EQ(object.link->GetConnectionRef(), 0u);
        EXPECT_EQ(object.link->GetCachedStart(), Vector3f(1, 0, 1));
        EXPECT_EQ(object.link->GetCachedEnd(), Vector3f(7, 0, 3));
    }
    NavMeshData* asset = LoadLinkGround();
    {
        LinkObject object(false);
        // Called by hand to run the step a loaded link goes through; on an inactive object it must
        // not build.
        object.link->AwakeFromLoad(kAwakeLoadedFromDisk);
        EXPECT_EQ(object.link->GetConnectionRef(), 0u);
        ManagerUpdate();
        EXPECT_EQ(object.link->GetConnectionRef(), 0u);
        // Enabled: built by the next update at the latest.
        object.go->Activate();
        // Activation registers the link with the manager at once; a handle of -1 means not
        // registered.
        EXPECT_NE(object.link->GetManagerHandle(), -1);
        ManagerUpdate();
        EXPECT_NE(object.link->GetConnectionRef(), 0u);
        // Disabled: the connection goes with the registration.
        const PolyRef ref = object.link->GetConnectionRef();
        object.go->Deactivate(Orvik::kDeactivateNormal);
        EXPECT_EQ(object.link->GetManagerHandle(), -1);
        // The saved reference is looked up in the mesh itself, because the link's own reference
        // could be cleared while the connection stayed behind.
        EXPECT_EQ(GetNavMeshManager().GetInternalNavMesh()->getOffMeshConnection(ref), nullptr);
    }
    DestroySingleObject(asset);
}

TEST(OffMeshLink, AnAgentOnALinkWhoseEndsMoveFollowsTheNewConnectionInTheSameUpdate)
{
    SetUpNavigationTests();
    ScopedTimeManager time;
    // A fixed step makes the walk repeatable: the 150 frames allowed below are 5 seconds, for 2.5
    // units from the agent to the link's start.
    time->SetDeltaTimeHack(1.0f / 30.0f);
    // Two one-quad tiles with a gap between x = 4 and x = 8.
    NavMeshFixture fixture;
    // Tiles 0 and 2 cover x in [0, 4] and [8, 12], so the link is the only way to the destination
    // at x = 11.
    fixture.tiles = {OneQuadTile(0, 0), OneQuadTile(2, 0)};
    NavMeshData* asset = MakeNavMeshData(fixture);
    ASSERT_GE(GetNavMeshManager().LoadData(*asset), 1);
    {
        LinkObject object;
        object.StartTransform().SetPosition(Vector3f(3.5f, 0, 2));
        object.EndTransform().SetPosition(Vector3f(8.5f, 0, 2));
        object.link->SetAutoUpdatePositions(true);
        object.link->UpdatePositions();
        ASSERT_NE(object.link->GetConnectionRef(), 0u);
        Orvik::GameObject& walker = MakeNavigationGameObject();
        walker.GetComponent<Transform>().SetPosition(Vector3f(1, 0, 2));
        NavMeshAgent& agent = AddNavigationComponent<NavMeshAgent>(walker);
        // Without automatic traversal the agent stays on the link, which leaves time to move the
        // end under it.
        agent.SetAutoTraverseOffMeshLink(false);
        ASSERT_TRUE(agent.SetDestination(Vector3f(11, 0, 2)));
        for (int frame = 0; frame < 150 && !agent.IsOnOffMeshLink(); ++frame)
            ManagerUpdate();
        ASSERT_TRUE(agent.IsOnOffMeshLink());
        const PolyRef before = object.link->GetConnectionRef();
        EXPECT_EQ(agent.GetInternalAnimationPolyRef(), before);
        // The end moves by 0.5 along both x and z, about 0.71 in all. That is beyond the radius of
        // 0.5, which neither part alone would exceed.
        object.EndTransform().SetPosition(Vector3f(9.0f, 0, 2.5f));
        ManagerUpdate();
        EXPECT_NE(object.link->GetConnectionRef(), before);
        // One update must both rebuild the connection and hand the agent its new reference; the
        // old one no longer names the link's connection.
        EXPECT_EQ(agent.GetInternalAnimationPolyRef(), object.link->GetConnectionRef());
        EXPECT_TRUE(agent.IsOnOffMeshLink());
        // The agent goes before the link and the mesh it stands on.
        DestroyObjectHighLevel(&walker);
    }
    DestroySingleObject(asset);
}
