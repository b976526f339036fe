// Occlusion culling over two rooms joined by a door: the static part built
// from the scene settings' data, portal queries through the door in one or
// six jobs, the occlusion buffer for dynamic renderers, the fall-back to the
// frustum, and what the rebuild does with missing, disabled and doubly named
// renderers.
#include <gtest/gtest.h>

#include <vector>

#include "External/Umbra/UmbraKit.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/OrvikScene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Testing/CameraTestMatrices.h"
#include "Testing/LogCapture.h"
#include "Testing/SceneTestSupport.h"
#include "Tools/OcclusionTomeWriter/OcclusionTomeWriter.h"

namespace
{
// What one cull gave, copied out of its CullResults. The two lists hold indices that each start at
// 0 in their own part, static or dynamic, and occlusionUsed is the flag as the cull left it, not
// as it was requested.
struct CullOutcome
{
    std::vector<int> statics;
    std::vector<int> dynamics;
    bool occlusionUsed;
};

// The fixture gives each test an empty scene, a job system and registered scene settings. A test
// either calls BuildRooms or fills the settings itself, and then looks at the scene's nodes or at
// the lists that Cull returns.
class OcclusionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetTestScene();
        CreateJobSystem(2);
        settings = &objects.Make<SceneSettings>(CLASS_SceneSettings);
        SetManagerPtrInContext(ManagerContext::kSceneSettings, settings);
    }
    void TearDown() override
    {
        // The settings belong to objects, which is destroyed with the fixture after TearDown, so
        // the context must let go of them first.
        SetManagerPtrInContext(ManagerContext::kSceneSettings, nullptr);
        DestroyJobSystem();
    }

    Orvik::Scene& scene() { return Orvik::GetScene(); }

    // The renderers of the two rooms' objects (at their boxes), a dynamic
    // renderer in each room, and the door as a portal on a game object.
    void BuildRooms(int objectsPerRoom, bool doorOpen)
    {
        const OcclusionTomeDescription description = MakeTwoRoomsWithDoor(objectsPerRoom);
        SceneSettings::PVSObjectsArray renderers;
        for (const OcclusionTomeDescription::Object& object : description.objects)
        {
            // The order of this list matters, since objects in the tome name their renderer by its
            // position in it.
            statics.push_back(&objects.MakeRenderer(object.box.GetCenter()));
            renderers.push_back(PPtr<Renderer>(statics.back()));
        }
        // These two stay out of the list given to the settings, which is what makes them dynamic.
        dynamic0 = &objects.MakeRenderer(Vector3f(-3, 1, 2));
        dynamic1 = &objects.MakeRenderer(Vector3f(6, 1, -2));
        doorObject = &objects.MakeGameObject(true);
        door = &objects.Make<OcclusionPortal>(CLASS_OcclusionPortal);
        doorObject->AddComponentInternal(door);
        door->SetIsOpen(doorOpen);
        SceneSettings::PVSPortalsArray portals;
        portals.push_back(PPtr<OcclusionPortal>(door));
        const std::vector<uint8_t> tome = WriteOcclusionTome(description);
        settings->SetUmbraTome(renderers, portals, tome.data(), static_cast<int>(tome.size()));
        // An empty camera pass: BeginCameraRender builds the static part from the new settings
        // data, so handles and portal indices can be read as soon as BuildRooms returns.
        scene().BeginCameraRender();
        scene().EndCameraRender();
    }

    CullOutcome Cull(const Vector3f& position, const Vector3f& forward)
    {
        scene().BeginCameraRender();
        RendererCullData data[kVisibleListCount];
        // The arrays and counts are taken after BeginCameraRender, because a rebuild there moves
        // renderers between the static and the dynamic part.
        data[kStaticRenderers] = {scene().GetStaticBoundingBoxes(), scene().GetStaticSceneNodes(),
                                  static_cast<uint64_t>(scene().GetStaticObjectCount())};
        data[kDynamicRenderers] = {scene().GetDynamicBoundingBoxes(), scene().GetDynamicSceneNodes(),
                                   static_cast<uint64_t>(scene().GetDynamicObjectCount())};
        CullOutcome outcome;
        {
            CullResults results;
            results.Init(scene().GetUmbraTome(), data);
            SceneCullingParameters& p = results.sceneCullParameters;
            p.umbraTome = scene().GetUmbraTome();
            p.umbraGateState = scene().GetUmbraGateState();
            // Occlusion is asked for only when there is a tome. The cull may still turn the flag
            // off, as it does for a camera outside every cluster, so it is read back below.
            results.sceneCullingOutput.useUmbraOcclusionCulling = p.umbraTome != nullptr;
            p.position = position;
            p.worldToClipMatrix = MakeTestWorldToClip(position, forward, 60.0f, 0.3f, 100.0f);
            Plane planes[kPlaneFrustumNum];
            ExtractProjectionPlanes(p.worldToClipMatrix, planes);
            SetCullingPlanes(p, planes, kPlaneFrustumNum);
            CullScene(p, results);
            // The cull runs in jobs, so the index lists must not be read before this fence.
            SyncFenceCullResults(results);
            const IndexList& s = results.sceneCullingOutput.visible[kStaticRenderers];
            const IndexList& d = results.sceneCullingOutput.visible[kDynamicRenderers];
            // Copied while the results still exist: the index lists go with them at the end of
            // this block, and the outcome outlives it.
            outcome.statics.assign(s.indices, s.indices + s.size);
            outcome.dynamics.assign(d.indices, d.indices + d.size);
            outcome.occlusionUsed = results.sceneCullingOutput.useUmbraOcclusionCulling;
        }
        scene().EndCameraRender();
        return outcome;
    }

    // The dynamic index of a renderer.
    int Dynamic(const SceneTestRenderer* renderer) { return renderer->GetSceneHandle() - scene().GetStaticObjectCount(); }

    // Owns the settings, renderers, game object and portal that the pointers below refer to; those
    // pointers are borrowed.
    SceneTestObjects objects;
    SceneSettings* settings = nullptr;
    std::vector<SceneTestRenderer*> statics;
    SceneTestRenderer* dynamic0 = nullptr;
    SceneTestRenderer* dynamic1 = nullptr;
    Orvik::GameObject* doorObject = nullptr;
    OcclusionPortal* door = nullptr;
};

// From here the view along +x runs through the door, so both rooms lie in the frustum and the
// state of the gate alone decides whether the far one is seen.
const Vector3f kInRoomZero(-8, 1, 0);
const Vector3f kTowardsTheDoor(1, 0, 0);

TEST_F(OcclusionTest, TheStaticPartFollowsTheObjectTable)
{
    BuildRooms(1, false);
    ASSERT_NE(scene().GetUmbraTome(), nullptr);
    // One object in each room makes two static nodes. They take handles 0 and 1 in the order of
    // the tome's objects, and the dynamic renderers come after them.
    EXPECT_EQ(scene().GetStaticObjectCount(), 2);
    EXPECT_EQ(scene().GetDynamicObjectCount(), 2);
    EXPECT_EQ(statics[0]->GetSceneHandle(), 0);
    EXPECT_EQ(statics[1]->GetSceneHandle(), 1);
    EXPECT_EQ(door->GetPortalIndex(), 0);
    EXPECT_NE(scene().GetUmbraGateState(), nullptr);
}

TEST_F(OcclusionTest, AClosedDoorHidesTheFarRoomInsideTheFrustum)
{
    BuildRooms(1, false);
    CullOutcome closed = Cull(kInRoomZero, kTowardsTheDoor);
    EXPECT_TRUE(closed.occlusionUsed);
    EXPECT_EQ(closed.statics, std::vector<int>({0}));
    // Handles count the static nodes first, while visible lists do not: with two static nodes,
    // handle 3 is dynamic index 1.
    EXPECT_EQ(closed.dynamics, std::vector<int>({Dynamic(dynamic0)}));

    // Only the gate changes here; the tome set by BuildRooms stays in use.
    door->SetIsOpen(true);
    CullOutcome open = Cull(kInRoomZero, kTowardsTheDoor);
    EXPECT_EQ(open.statics, std::vector<int>({0, 1}));
    EXPECT_EQ(open.dynamics, (std::vector<int>{Dynamic(dynamic0), Dynamic(dynamic1)}));

    // An inactive portal never blocks: closed again, then its game object deactivated.
    door->SetIsOpen(false);
    EXPECT_EQ(Cull(kInRoomZero, kTowardsTheDoor).statics, std::vector<int>({0}));
    doorObject->Deactivate(Orvik::kDeactivateNormal);
    // The portal counts as enabled, that is passable, although its own setting is still closed;
    // the inactive game object overrides it.
    EXPECT_TRUE(door->CalculatePortalEnabled());
    EXPECT_EQ(Cull(kInRoomZero, kTowardsTheDoor).statics, std::vector<int>({0, 1}));
}

TEST_F(OcclusionTest, ACameraOutsideEveryClusterFallsBackToTheFrustumForThatCull)
{
    BuildRooms(1, false);
    // No cluster reaches x = -20. The far room then appears in spite of the closed door, since the
    // frustum is the only test left.
    CullOutcome outside = Cull(Vector3f(-20, 1, 0), kTowardsTheDoor);
    EXPECT_FALSE(outside.occlusionUsed);
    EXPECT_EQ(outside.statics, std::vector<int>({0, 1}));
    EXPECT_EQ(outside.dynamics, (std::vector<int>{Dynamic(dynamic0), Dynamic(dynamic1)}));
    // The next cull from inside uses occlusion again.
    EXPECT_EQ(Cull(kInRoomZero, kTowardsTheDoor).statics, std::vector<int>({0}));
}

TEST_F(OcclusionTest, OneAndSixQueryJobsGiveTheSameLists)
{
    BuildRooms(8, true);
    std::vector<CullOutcome> outcomes;
    for (int workers : {1, 4})
    {
        // SetUp has already made a job system, so it is replaced for each worker count; TearDown
        // destroys the last one made here.
        DestroyJobSystem();
        CreateJobSystem(workers);
        // Each worker count adds two outcomes, 0 and 1 for one worker, 2 and 3 for four, so
        // entries i and i + 2 show the same view.
        outcomes.push_back(Cull(kInRoomZero, kTowardsTheDoor));
        // A narrower view: some objects of both rooms out of it.
        outcomes.push_back(Cull(Vector3f(-8, 2, 3), Vector3f(1, -0.1f, -0.5f)));
    }
    // Objects of both rooms (0 to 7 and 8 to 15) are seen, not all of them.
    for (int i = 0; i < 2; ++i)
    {
        // Without these checks, two empty lists or two full ones could match below and prove
        // nothing about culling.
        ASSERT_FALSE(outcomes[i].statics.empty()) << i;
        EXPECT_LT(outcomes[i].statics.front(), 8) << i;
        EXPECT_GE(outcomes[i].statics.back(), 8) << i;
        EXPECT_LT(outcomes[i].statics.size(), 16u) << i;
    }
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_TRUE(outcomes[i + 2].occlusionUsed);
        EXPECT_EQ(outcomes[i].statics, outcomes[i + 2].statics) << i;
        EXPECT_EQ(outcomes[i].dynamics, outcomes[i + 2].dynamics) << i;
    }
}

TEST_F(OcclusionTest, PortalIndicesPastTheGatesAreRefused)
{
    BuildRooms(1, true);
    LogCapture log;
    // The rooms have one gate, so index 0 is the only valid one and 1 is the first past the end.
    scene().SetOcclusionPortalEnabled(1, false);
    EXPECT_EQ(log.Count("Invalid portal index", LogType_Error), 1);
    // The door is still open: the refused call has not closed gate 0 in place of the one it named.
    EXPECT_EQ(Cull(kInRoomZero, kTowardsTheDoor).statics, std::vector<int>({0, 1}));
    // Without occlusion data nothing is said.
    ResetTestScene();
    scene().SetOcclusionPortalEnabled(7, true);
    // The log still holds the message from the first call, so a count of 1 means that this call
    // added none.
    EXPECT_EQ(log.Count("Invalid portal index", LogType_Error), 1);
}

TEST_F(OcclusionTest, MissingDisabledAndDoublyNamedRenderersGetEmptyNodes)
{
    // Objects name: renderer 2, nothing (a missing reference), renderer 0, a
    // renderer not in the scene, renderer 0 again, -1 and a position past the list.
    SceneTestRenderer& r0 = objects.MakeRenderer(Vector3f(1, 0, 0));
    // Made disabled, so it is in the list of renderers but not in the scene.
    SceneTestRenderer& disabled = objects.MakeRenderer(Vector3f(2, 0, 0), false);
    SceneTestRenderer& r2 = objects.MakeRenderer(Vector3f(3, 0, 0));
    SceneTestRenderer& dynamic = objects.MakeRenderer(Vector3f(4, 0, 0));
    SceneSettings::PVSObjectsArray renderers;
    renderers.push_back(PPtr<Renderer>(&r0));
    renderers.push_back(PPtr<Renderer>(&disabled));
    renderers.push_back(PPtr<Renderer>(&r2));
    renderers.push_back(PPtr<Renderer>());
    OcclusionTomeDescription description;
    // The list has positions 0 to 3: r0, disabled, r2 and a null reference. IDs -1 and 4 lie just
    // outside it on either side.
    const int userIDs[] = {2, 3, 0, 1, 0, -1, 4};
    for (int id : userIDs)
        description.objects.push_back({id, MinMaxAABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1))});
    description.clusters.push_back({MinMaxAABB(Vector3f(-10, -10, -10), Vector3f(10, 10, 10)), {0, 1, 2, 3, 4, 5, 6}});
    const std::vector<uint8_t> tome = WriteOcclusionTome(description);
    settings->SetUmbraTome(renderers, SceneSettings::PVSPortalsArray(), tome.data(), static_cast<int>(tome.size()));
    scene().BeginCameraRender();

    ASSERT_EQ(scene().GetStaticObjectCount(), 7);
    std::vector<const BaseRenderer*> nodes;
    for (int i = 0; i < scene().GetRendererNodeCount(); ++i)
        nodes.push_back(scene().GetRendererNode(i).renderer);
    // Object i becomes static node i whether or not it finds a renderer, so the tome's object
    // indices stay valid as node indices. Node 2 has already taken r0, which leaves node 4, naming
    // it again, empty. The dynamic renderer follows the seven static nodes at 7.
    EXPECT_EQ(nodes, (std::vector<const BaseRenderer*>{&r2, nullptr, &r0, nullptr, nullptr, nullptr, nullptr, &dynamic}));
    // Handles and nodes must agree both ways: the node at a renderer's handle has to point back at
    // that renderer.
    for (SceneTestRenderer* r : {&r0, &r2, &dynamic})
        EXPECT_EQ(scene().GetRendererNode(r->GetSceneHandle()).renderer, static_cast<BaseRenderer*>(r));
    // Node 1 comes from the null reference. Its box is zero, not the unit box that the description
    // gives the object.
    EXPECT_EQ(scene().GetRendererAABB(1), AABB::zero);

    // Enabled later, the renderer stays dynamic until the next rebuild.
    disabled.AddToScene();
    // Nodes 0 to 6 are static and 7 is the dynamic renderer, so the newcomer is appended at 8.
    EXPECT_EQ(disabled.GetSceneHandle(), 8);
    scene().EndCameraRender();
    // Marks the static part as out of date; the next BeginCameraRender builds it again.
    settings->InvalidatePVSOnScene();
    scene().BeginCameraRender();
    // Object 3 carries user ID 1, the position of this renderer, so the rebuild moves it from
    // handle 8 into the empty node 3. The total falls from 9 nodes to 8.
    EXPECT_EQ(disabled.GetSceneHandle(), 3);
    EXPECT_EQ(scene().GetRendererNodeCount(), 8);

    // A static renderer that leaves keeps its node, empty.
    r0.RemoveFromScene();
    // r0 sat at node 2. Emptying the node in place keeps the handles of all later nodes, so the
    // dynamic renderer is still at 7.
    EXPECT_EQ(scene().GetRendererNode(2).renderer, nullptr);
    EXPECT_EQ(dynamic.GetSceneHandle(), 7);
    scene().EndCameraRender();
}

TEST_F(OcclusionTest, GatesNamedBeforeThePortalsPartOfTheListNameNoPortal)
{
    SceneTestRenderer& r0 = objects.MakeRenderer(Vector3f(-5, 1, 0));
    SceneTestRenderer& r1 = objects.MakeRenderer(Vector3f(5, 1, 0));
    SceneSettings::PVSObjectsArray renderers;
    renderers.push_back(PPtr<Renderer>(&r0));
    renderers.push_back(PPtr<Renderer>(&r1));
    OcclusionPortal& portal = objects.Make<OcclusionPortal>(CLASS_OcclusionPortal);
    SceneSettings::PVSPortalsArray portals;
    portals.push_back(PPtr<OcclusionPortal>(&portal));
    // The door's user ID 0 is a renderer's position: portal position -2.
    OcclusionTomeDescription description = MakeTwoRoomsWithDoor(1);
    // Gate user IDs count on from the renderers: with two of them, ID 2 would name the only
    // portal, and 0 - 2 falls before the start of the portal list.
    description.gates[0].userID = 0;
    const std::vector<uint8_t> tome = WriteOcclusionTome(description);
    settings->SetUmbraTome(renderers, portals, tome.data(), static_cast<int>(tome.size()));
    scene().BeginCameraRender();
    scene().EndCameraRender();
    // An index of -1 means that the portal controls no gate.
    EXPECT_EQ(portal.GetPortalIndex(), -1);
    // A gate without a portal stays closed.
    EXPECT_EQ(Cull(kInRoomZero, kTowardsTheDoor).statics, std::vector<int>({0}));
}

TEST_F(OcclusionTest, DataOfAnotherFormatIsRefusedWithAWarningAndNoOcclusion)
{
    SceneTestRenderer& r = objects.MakeRenderer(Vector3f(0, 0, 5));
    std::vector<uint8_t> bytes = WriteOcclusionTome(MakeTwoRoomsWithDoor(1));
    // Changing the first byte is enough for the settings to refuse the data.
    bytes[0] = 'X';
    SceneSettings::PVSObjectsArray renderers;
    renderers.push_back(PPtr<Renderer>(&r));
    LogCapture log;
    settings->SetUmbraTome(renderers, SceneSettings::PVSPortalsArray(), bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(
        log.Count("Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion culling data.", LogType_Warning), 1);
    EXPECT_EQ(settings->GetUmbraTome(), nullptr);
    scene().BeginCameraRender();
    EXPECT_EQ(scene().GetUmbraTome(), nullptr);
    EXPECT_EQ(scene().GetStaticObjectCount(), 0);
    // The settings still name this renderer, but without a tome there are no static nodes, so it
    // is dynamic and takes handle 0.
    EXPECT_EQ(r.GetSceneHandle(), 0);
    scene().EndCameraRender();
}

TEST_F(OcclusionTest, DataReleasedWhileRemovalsAreBlockedLeavesItsEmptyNodesForTheEndOfTheCamera)
{
    // Objects 1 to 3 name no renderer of the list: three empty static nodes.
    SceneTestRenderer& r0 = objects.MakeRenderer(Vector3f(-5, 1, 0));
    SceneTestRenderer& dynamic = objects.MakeRenderer(Vector3f(5, 1, 0));
    SceneSettings::PVSObjectsArray renderers;
    renderers.push_back(PPtr<Renderer>(&r0));
    OcclusionTomeDescription description = MakeTwoRoomsWithDoor(2);
    const std::vector<uint8_t> tome = WriteOcclusionTome(description);
    settings->SetUmbraTome(renderers, SceneSettings::PVSPortalsArray(), tome.data(), static_cast<int>(tome.size()));
    scene().BeginCameraRender();
    // Two objects in each of two rooms make four static nodes, one with r0 and three empty; the
    // dynamic renderer is the fifth, at handle 4.
    ASSERT_EQ(scene().GetRendererNodeCount(), 5);

    // As a script inside the camera's results would: the level's data goes.
    scene().SetPreventAddRemoveRenderer(true);
    settings->InvalidatePVSOnScene();
    // The static count drops to 0 at once, so nothing is treated as static any more, but the node
    // list keeps its length while removals are blocked.
    EXPECT_EQ(scene().GetStaticObjectCount(), 0);
    EXPECT_EQ(scene().GetRendererNodeCount(), 5);
    // The block is lifted before the camera ends, and the three empty nodes are gone after
    // EndCameraRender.
    scene().SetPreventAddRemoveRenderer(false);
    scene().EndCameraRender();
    std::vector<const BaseRenderer*> nodes;
    for (int i = 0; i < scene().GetRendererNodeCount(); ++i)
        nodes.push_back(scene().GetRendererNode(i).renderer);
    EXPECT_EQ(nodes, (std::vector<const BaseRenderer*>{&r0, &dynamic}));
    EXPECT_EQ(r0.GetSceneHandle(), 0);
    // Closing the gap of three moves this renderer from handle 4 to 1, so its stored handle has to
    // be updated along with the node.
    EXPECT_EQ(dynamic.GetSceneHandle(), 1);
}

TEST_F(OcclusionTest, UnloadingTheSettingsClearsTheStaticPartBeforeTheDataGoes)
{
    BuildRooms(1, false);
    ASSERT_EQ(scene().GetUmbraTome(), settings->GetUmbraTome());
    // The scene points into the tome that the settings hold, so destroying them has to clear those
    // pointers as well.
    objects.Destroy(*settings);
    settings = nullptr;
    // Nothing points at the freed data; the next render finds no settings.
    EXPECT_EQ(scene().GetUmbraTome(), nullptr);
    EXPECT_EQ(scene().GetUmbraGateState(), nullptr);
    EXPECT_EQ(scene().GetStaticObjectCount(), 0);
    // The two renderers that were static stay in the scene as dynamic ones beside the other two,
    // which makes four nodes and no static part.
    EXPECT_EQ(scene().GetRendererNodeCount(), 4);
    CullOutcome after = Cull(kInRoomZero, kTowardsTheDoor);
    EXPECT_FALSE(after.occlusionUsed);
    // With no tome the frustum decides alone, and it holds all four renderers, those behind the
    // closed door included.
    EXPECT_EQ(after.dynamics.size(), 4u);
    for (SceneTestRenderer* r : statics)
        EXPECT_EQ(scene().GetRendererNode(r->GetSceneHandle()).renderer, static_cast<BaseRenderer*>(r));
}
} // namespace
