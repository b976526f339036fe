// The occlusion module and the objects around it: its registration, loading
// tomes, the scene settings' stored form, occlusion portals and areas, and
// the local-light and shadow-caster operations that the light culling calls.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "External/Umbra/UmbraKit.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/OcclusionArea.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/OrvikScene.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Umbra/UmbraModule.h"
#include "Testing/CameraTestMatrices.h"
#include "Testing/LogCapture.h"
#include "Testing/SceneTestSupport.h"
#include "Testing/TransferTestSupport.h"
#include "Tools/OcclusionTomeWriter/OcclusionTomeWriter.h"

namespace
{
// LoadUmbraTome logs this sentence as a literal of its own, so a change to the wording there has
// to be made here too or the warning counts drop to zero.
const char kDeprecatedData[] = "Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion culling data.";

// Dereferences the published module without a check, so a test that takes the module down has to
// bring it back before it ends.
IUmbra& Module()
{
    return *GetIUmbra();
}

// Returns the object's generated type tree as printed text. The tests search it for field names,
// and the offset of a name tells where the field stands in the stored order.
std::string ObjectTree(Object& object)
{
    TypeTree tree;
    GenerateObjectTree(object, tree);
    std::string text;
    tree.Root().DebugPrint(text);
    return text;
}

TEST(UmbraModule, ItIsPublishedWhileItsModuleRuns)
{
    ASSERT_NE(GetIUmbra(), nullptr);
    CleanupUmbraModule();
    EXPECT_EQ(GetIUmbra(), nullptr);
    // Through the entries the module table names.
    InitializeModule_Umbra();
    EXPECT_NE(GetIUmbra(), nullptr);
    CleanupModule_Umbra();
    EXPECT_EQ(GetIUmbra(), nullptr);
    // The tests that follow in the same process reach the module through Module(), so this one
    // leaves it published again.
    InitializeUmbraModule();
}

TEST(UmbraModule, OnlyCurrentOcclusionDataLoads)
{
    const std::vector<uint8_t> good = WriteOcclusionTome(MakeTwoRoomsWithDoor(2));
    {
        // Null data and zero size are turned away before the loader is asked, which is why no line
        // at all may be logged here.
        LogCapture log;
        EXPECT_EQ(Module().LoadUmbraTome(nullptr, 10), nullptr);
        EXPECT_EQ(Module().LoadUmbraTome(good.data(), 0), nullptr);
        EXPECT_TRUE(log.Lines().empty());
    }
    // Three ways to fail inside the loader: one changed byte in an otherwise good tome, a tome cut
    // short by one byte, and a buffer of just three bytes.
    std::vector<uint8_t> olderVersion = good;
    olderVersion[4] = 0;
    std::vector<uint8_t> damaged = good;
    damaged.resize(damaged.size() - 1);
    const std::vector<uint8_t> tiny = {1, 2, 3};
    for (const std::vector<uint8_t>* bytes : std::initializer_list<const std::vector<uint8_t>*>{&olderVersion, &damaged, &tiny})
    {
        // A fresh capture for each buffer makes the count of 1 mean one warning per failed load,
        // not one for the whole loop.
        LogCapture log;
        EXPECT_EQ(Module().LoadUmbraTome(bytes->data(), bytes->size()), nullptr);
        EXPECT_EQ(log.Count(kDeprecatedData, LogType_Warning), 1);
    }
    Umbra::Tome* tome = Module().LoadUmbraTome(good.data(), good.size());
    ASSERT_NE(tome, nullptr);
    EXPECT_EQ(Module().GetTomeSize(tome), static_cast<int>(good.size()));
    EXPECT_EQ(Module().GetUmbraObjectCount(tome), 4);
    EXPECT_EQ(Module().GetObjectUserID(tome, 2), 2);
    Module().CleanupUmbraTomeData(tome);
    // Null is accepted, so callers can release a tome they never got.
    Module().CleanupUmbraTomeData(nullptr);
}

// Holds scene settings with a loaded tome, one renderer and one portal. The lists are not empty,
// so a test can tell a list that was read from one that was left alone.
class SceneSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetTestScene();
        settings = &objects.Make<SceneSettings>(CLASS_SceneSettings);
        tome = WriteOcclusionTome(MakeTwoRoomsWithDoor(1));
        SceneSettings::PVSObjectsArray renderers;
        renderers.push_back(PPtr<Renderer>(&objects.MakeRenderer(Vector3f::zero, false)));
        SceneSettings::PVSPortalsArray portals;
        portals.push_back(PPtr<OcclusionPortal>(&objects.Make<OcclusionPortal>(CLASS_OcclusionPortal)));
        settings->SetUmbraTome(renderers, portals, tome.data(), static_cast<int>(tome.size()));
    }

    SceneTestObjects objects;
    SceneSettings* settings = nullptr;
    // The bytes the tome was loaded from, kept so that a test can compare them with the tome in
    // memory.
    std::vector<uint8_t> tome;
};

TEST_F(SceneSettingsTest, TheStoredFormCarriesTheTomesOwnBytesAndBothLists)
{
    ASSERT_NE(settings->GetUmbraTome(), nullptr);
    EXPECT_TRUE(settings->ShouldWriteForBuild());
    const std::string tree = ObjectTree(*settings);
    const size_t data = tree.find("m_PVSData");
    ASSERT_NE(data, std::string::npos) << tree;
    // A smaller offset means an earlier field: the tome's data comes first, then the renderers,
    // then the portals.
    EXPECT_LT(data, tree.find("m_PVSObjectsArray"));
    EXPECT_LT(tree.find("m_PVSObjectsArray"), tree.find("m_PVSPortalsArray"));
    EXPECT_NE(tree.find("PPtr<Renderer>"), std::string::npos) << tree;
    EXPECT_NE(tree.find("PPtr<OcclusionPortal>"), std::string::npos) << tree;

    const dynamic_array<UInt8> bytes = WriteObjectToBytes(*settings);
    SceneSettings& read = objects.Make<SceneSettings>(CLASS_SceneSettings);
    // The read returns how many bytes it used. Equality shows that reading and writing agree on
    // the whole layout, with nothing left over.
    EXPECT_EQ(ReadObjectFromBytes(read, bytes), bytes.size());
    ASSERT_NE(read.GetUmbraTome(), nullptr);
    // The two objects must not share one tome, as each releases its own. The contents are compared
    // byte for byte on the next line.
    EXPECT_NE(read.GetUmbraTome(), settings->GetUmbraTome());
    EXPECT_EQ(std::memcmp(read.GetUmbraTome(), tome.data(), tome.size()), 0);
    EXPECT_EQ(read.GetPVSObjectsArray(), settings->GetPVSObjectsArray());
    EXPECT_EQ(read.GetPVSPortalsArray(), settings->GetPVSPortalsArray());
    // Reading it asks the scene for a rebuild once woken.
    Orvik::GetScene().BeginCameraRender();
    // The render that has just begun used up any earlier request, so the one seen after waking can
    // only come from AwakeFromLoad.
    EXPECT_FALSE(Orvik::GetScene().IsStaticPVSRebuildRequested());
    read.AwakeFromLoad(kAwakeLoadedFromDisk);
    EXPECT_TRUE(Orvik::GetScene().IsStaticPVSRebuildRequested());

    // An empty "m_PVSData" releases the tome and leaves none.
    SceneSettings& empty = objects.Make<SceneSettings>(CLASS_SceneSettings);
    // Reads into the object that already holds a tome, because a new object could not show that
    // the old tome is let go.
    ReadObjectFromBytes(read, WriteObjectToBytes(empty));
    EXPECT_EQ(read.GetUmbraTome(), nullptr);
    EXPECT_FALSE(read.ShouldWriteForBuild());
}

// The scene settings' lists alone, as data without "m_PVSData" stores them.
struct ListsOnly
{
    SceneSettings::PVSObjectsArray renderers;
    SceneSettings::PVSPortalsArray portals;
    // Gives the tree the real class's type name, so the missing field is what sets this data apart
    // from full scene settings.
    static const char* GetTypeString() { return "SceneSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The field names have to equal those of SceneSettings, since the tolerant read matches
        // stored fields by name.
        transfer.Transfer(renderers, "m_PVSObjectsArray");
        transfer.Transfer(portals, "m_PVSPortalsArray");
    }
};

TEST_F(SceneSettingsTest, DataWithoutTheOcclusionFieldKeepsTheTome)
{
    ListsOnly lists;
    TypeTree stored;
    GenerateTree(lists, stored);
    const dynamic_array<UInt8> bytes = WriteToBytes(lists);
    const Umbra::Tome* before = settings->GetUmbraTome();
    SafeReadObjectFromBytes(*settings, stored, bytes);
    // The pointer itself is compared: the tome must be the same one, not a copy loaded again.
    EXPECT_EQ(settings->GetUmbraTome(), before);
    // The fixture put one renderer in the list and the stored list is empty, so this shows that
    // the read did take place while the tome stayed.
    EXPECT_TRUE(settings->GetPVSObjectsArray().empty());
}

TEST(OcclusionPortal, StoredOpenFirstAndAnInactivePortalIsEnabled)
{
    ResetTestScene();
    SceneTestObjects objects;
    OcclusionPortal& portal = objects.Make<OcclusionPortal>(CLASS_OcclusionPortal);
    EXPECT_TRUE(portal.GetIsOpen());
    // -1 stands for a portal that no gate has been assigned to; SetupPortals gives out the real
    // index.
    EXPECT_EQ(portal.GetPortalIndex(), -1);
    EXPECT_EQ(portal.GetSize(), Vector3f(1, 1, 1));
    const std::string tree = ObjectTree(portal);
    EXPECT_LT(tree.find("m_Open"), tree.find("m_Center")) << tree;
    EXPECT_LT(tree.find("m_Center"), tree.find("m_Size")) << tree;

    // Without a game object, or on an inactive one, a portal never blocks.
    portal.SetIsOpen(false);
    EXPECT_TRUE(portal.CalculatePortalEnabled());
    Orvik::GameObject& go = objects.MakeGameObject(true);
    go.AddComponentInternal(&portal);
    // Now that the portal sits on an active object, its closed state counts.
    EXPECT_FALSE(portal.CalculatePortalEnabled());
    go.Deactivate(Orvik::kDeactivateNormal);
    EXPECT_TRUE(portal.CalculatePortalEnabled());
    // Without a gate index nothing reaches the scene.
    portal.SetIsOpen(true);
}

TEST(OcclusionArea, ResetMakesAUnitViewVolumeReportedInWorldSpace)
{
    SceneTestObjects objects;
    OcclusionArea& area = objects.Make<OcclusionArea>(CLASS_OcclusionArea);
    EXPECT_EQ(area.GetSize(), Vector3f(1, 1, 1));
    EXPECT_TRUE(area.GetIsViewVolume());
    const std::string tree = ObjectTree(area);
    EXPECT_LT(tree.find("m_Size"), tree.find("m_Center")) << tree;
    EXPECT_LT(tree.find("m_Center"), tree.find("m_IsViewVolume")) << tree;

    Orvik::GameObject& go = objects.MakeGameObject(true);
    go.AddComponentInternal(&area);
    Transform& transform = go.GetTransform();
    transform.SetPosition(Vector3f(10, 0, 0));
    transform.SetLocalScale(Vector3f(-2, 3, 1));
    area.SetSize(Vector3f(4, 2, 6));
    area.SetCenter(Vector3f(1, 1, 0));
    // The local centre (1, 1, 0) times the scale (-2, 3, 1) is (-2, 3, 0); adding the position
    // (10, 0, 0) gives (8, 3, 0).
    EXPECT_EQ(area.GetGlobalCenter(), Vector3f(8, 3, 0));
    // Half the size (4, 2, 6) is (2, 1, 3). The scale acts by its absolute value, (2, 3, 1), so
    // the mirrored x axis still gives a positive extent of 4.
    EXPECT_EQ(area.GetGlobalExtents(), Vector3f(4, 3, 3));
}

// Local lights and shadow casters against the two rooms with the door
// closed, seen from room 0.
class OcclusionQueryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tome = Module().LoadUmbraTome(bytes.data(), bytes.size());
        ASSERT_NE(tome, nullptr);
        // One entry for each of the tome's four objects. AllocateVisibility takes the list's
        // capacity from the tome and cannot see how long this buffer is.
        for (size_t i = 0; i < 4; ++i)
            objectBuffer.push_back(0);
        visibility = Module().AllocateVisibility(tome, objectBuffer.data(), kMemTempAlloc);
        gates = 0;
        parameters.umbraTome = tome;
        // The parameters point at the member, so a test can open the door later by changing gates
        // and querying again.
        parameters.umbraGateState = &gates;
        // The camera stands in room 0 and looks along +x towards the door and room 1.
        parameters.position = Vector3f(-8, 1, 0);
        parameters.worldToClipMatrix = MakeTestWorldToClip(parameters.position, Vector3f(1, 0, 0));
        Plane planes[kPlaneFrustumNum];
        ExtractProjectionPlanes(parameters.worldToClipMatrix, planes);
        SetCullingPlanes(parameters, planes, kPlaneFrustumNum);
        output.umbraVisibility = visibility;
        output.useUmbraOcclusionCulling = true;
        parameters.sceneCullingOutput = &output;
        // False means the kit did not report the camera as outside the scene. This query fills the
        // visibility that the tests read, run as job 0 of 1.
        ASSERT_FALSE(Module().QueryPortalVisibility(visibility, &parameters, 0, 0, 1));
    }
    void TearDown() override
    {
        // The object buffer belongs to the vector, so only the block is freed, with the label it
        // was allocated with. TearDown also runs when an assertion in SetUp fails; both calls here
        // accept null.
        Module().FreeVisibility(visibility, false, kMemTempAlloc);
        Module().CleanupUmbraTomeData(tome);
    }

    std::vector<uint8_t> bytes = WriteOcclusionTome(MakeTwoRoomsWithDoor(2));
    Umbra::Tome* tome = nullptr;
    std::vector<int> objectBuffer;
    Umbra::Visibility* visibility = nullptr;
    uint32_t gates = 0;
    SceneCullingParameters parameters;
    CullingOutput output;
};

TEST_F(OcclusionQueryTest, LocalLightsOutsideTheReachedRoomsAreDropped)
{
    // Spheres: shadowed in room 0, unshadowed in room 1, shadowed and unshadowed
    // near room 0's corner (their boxes meet the room, their spheres do not),
    // unshadowed in room 0.
    Vector4f spheres[] = {Vector4f(-5, 2, 0, 1), Vector4f(5, 2, 0, 1), Vector4f(-10.8f, 5.8f, 5.8f, 1), Vector4f(-10.8f, 5.8f, 5.8f, 1),
                          Vector4f(-2, 2, 0, 1)};
    uint8_t shadows[] = {1, 0, 1, 0, 0};
    // The leading 9 lies outside the job's window and is there to show that the call does not
    // write before its start.
    std::vector<int> visible = {9, 0, 1, 2, 3, 4};
    // The reserved size of 5 is what the call passes to the kit as the number of light spheres.
    IndexList list{visible.data(), 0, 5};
    LocalLightCullJobData data;
    data.parameters = &parameters;
    data.lightBounds = spheres;
    data.lightShadowFlags = shadows;
    data.visible = &list;
    // The window of this job starts at index 1 and holds five lights.
    BlockRange range{1, 5, 1};
    Module().OcclusionCullLocalLights(data, range);
    // The shadowed ones the kit kept first, the others after.
    ASSERT_EQ(range.rangeSize, 3u);
    // Light 1 fails the box test behind the closed door. Lights 2 and 3 share one sphere and both
    // pass that test, but only the shadowed light 2 goes on to the kit's cluster test, where it is
    // dropped.
    EXPECT_EQ(std::vector<int>(visible.begin() + 1, visible.begin() + 4), (std::vector<int>{0, 3, 4}));
    EXPECT_EQ(visible[0], 9);

    // Without occlusion in use the lights stay as they are.
    output.useUmbraOcclusionCulling = false;
    BlockRange untouched{1, 3, 1};
    Module().OcclusionCullLocalLights(data, untouched);
    EXPECT_EQ(untouched.rangeSize, 3u);
}

TEST_F(OcclusionQueryTest, ShadowCastersAreBoxesWhoseSweepMeetsTheReceivers)
{
    Umbra::ShadowCullerExt* culler = Module().CreateShadowCuller();
    // Receivers: the visible static objects of room 0 (x = -5), light shining along +x.
    const Vector3f direction(1, 0, 0);
    ASSERT_EQ(Module().BuildMaskShadowCuller(*culler, visibility, &parameters, &direction, nullptr, 0), 0);

    // Dynamic list: boxes west of the receivers cast, east and off to the side do not.
    const AABB boxes[] = {AABB(Vector3f(-9, 1, -2), Vector3f(0.5f, 0.5f, 0.5f)), AABB(Vector3f(3, 1, -2), Vector3f(0.5f, 0.5f, 0.5f)),
                          AABB(Vector3f(-9, 4.5f, 0), Vector3f(0.2f, 0.2f, 0.2f))};
    parameters.renderCullData[kDynamicRenderers] = RendererCullData{boxes, nullptr, 3};
    // Filled with -1, which is no valid index, so an entry that was not written stands out.
    std::vector<int> casters(3, -1);
    IndexList out{casters.data(), 0, 3};
    ShadowCullingJobData job;
    job.parameters = &parameters;
    job.shadowCuller = culler;
    job.rendererList = kDynamicRenderers;
    job.output = &out;
    job.jobCount = 1;
    BlockRange all{0, 3, 1};
    EXPECT_EQ(Module().CullShadowCastersWithUmbraThreaded(job, all, 0), 1);
    // What is written is the index of the box in its list, here the first one.
    EXPECT_EQ(casters[0], 0);

    // Static list: each job takes its share of the object table.
    std::vector<int> statics(4, -1);
    IndexList staticOut{statics.data(), 0, 4};
    job.rendererList = kStaticRenderers;
    job.output = &staticOut;
    job.jobCount = 2;
    // Each job has a window of its own in the output, at 0 and at 2, so the two never write the
    // same entry.
    BlockRange first{0, 2, 2}, second{2, 2, 2};
    EXPECT_EQ(Module().CullShadowCastersWithUmbraThreaded(job, first, 0), 2);
    // The second job's share of the table holds no caster, so its window stays unused.
    EXPECT_EQ(Module().CullShadowCastersWithUmbraThreaded(job, second, 1), 0);
    EXPECT_EQ(statics[0], 0);
    EXPECT_EQ(statics[1], 1);
    Module().DeleteShadowCuller(culler);
}

TEST_F(OcclusionQueryTest, DuplicatesAcrossJobsAreMergedInJobOrder)
{
    // With no buffer passed in, the visibility allocates its own, which is why it is freed below
    // with true and the same label.
    Umbra::Visibility* second = Module().AllocateVisibility(tome, nullptr, kMemTempJobAlloc);
    gates = 1;
    ASSERT_FALSE(Module().QueryPortalVisibility(visibility, &parameters, 0, 0, 2));
    ASSERT_FALSE(Module().QueryPortalVisibility(second, &parameters, 0, 1, 2));
    InitIndexList(output.visible[kStaticRenderers], 4);
    // The merge expects job 0's objects to be in the static list's array already. The fixture's
    // query wrote them to objectBuffer, so they are copied over first.
    std::memcpy(output.visible[kStaticRenderers].indices, objectBuffer.data(), sizeof(int) * 4);
    Umbra::Visibility* both[] = {visibility, second};
    Module().RemoveDuplicatesFromMultipleIndexLists(output, tome, both, 2);
    const IndexList& merged = output.visible[kStaticRenderers];
    // Job 0's objects keep their places and those that only the second job found follow, each
    // once.
    EXPECT_EQ(std::vector<int>(merged.indices, merged.indices + merged.size), (std::vector<int>{0, 1, 2, 3}));
    // The buffers are combined: room 1 is seen through the open door.
    const Umbra::OcclusionBuffer* buffer = Module().GetUmbraVisibilityOutputBuffer(visibility);
    EXPECT_TRUE(TestAABBVisibility(buffer, Vector3f(6, 1, 0), Vector3f(7, 2, 1)));
    DestroyIndexList(output.visible[kStaticRenderers]);
    Module().FreeVisibility(second, true, kMemTempJobAlloc);
}
} // namespace
