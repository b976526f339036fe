// LOD group components with mesh renderers in the render scene: ties written
// into the renderers' nodes, the one-group rule, enabling and activation,
// transform changes, bounds, forcing, the manager's moves, what culling shows
// of a disabled group, the quality settings' bias and the stored form.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Culling/CullingLoops.h"
#include "Runtime/Camera/OrvikScene.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Testing/LogCapture.h"
#include "Testing/NearEquality.h"
#include "Testing/TransferTestSupport.h"
#include "Testing/TransformTestSupport.h"

namespace
{
// Called through the hook below, not by the tests themselves; it names the four classes that the
// fixture goes on to produce by class ID.
void RegisterLODTestClasses()
{
    RegisterClass_Mesh();
    RegisterClass_Renderer();
    RegisterClass_MeshRenderer();
    RegisterClass_LODGroup();
}
// The comma operator turns the assignment into a value for a constant, so the hook is set during
// static initialisation, before a test can build a TestScene.
const bool s_LODClassesHooked = (ExtraTransformTestClasses() = RegisterLODTestClasses, true);

const char* const kTwoGroups = "is registered with more than one LODGroup";
const char* const kForceOutside = "SetLODs: Attempting to force a LOD outside the number available LODs";

class LODGroupTest : public ::testing::Test
{
protected:
    // Runs the renderer update before the test makes anything, so work still pending from earlier
    // tests is not mixed into its own updates.
    void SetUp() override { Renderer::UpdateAllRenderersInternal(); }

    // A unit cube centred on the object's origin.
    Mesh& Cube()
    {
        // Made on first use and then shared by the renderers of one test. The scene owns the mesh,
        // so the pointer must not be used to destroy it.
        if (m_Cube == nullptr)
        {
            Mesh& mesh = scene.Produce<Mesh>(CLASS_Mesh);
            const Vector3f corners[8] = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f},
                                         {-0.5f, -0.5f, 0.5f},  {0.5f, -0.5f, 0.5f},  {0.5f, 0.5f, 0.5f},  {-0.5f, 0.5f, 0.5f}};
            mesh.SetVertices(corners, 8);
            // Two triangles, one on the z = -0.5 face and one on the z = 0.5 face. Together they
            // touch all six sides of the cube, so the indexed corners alone already span the full
            // unit bounds.
            const uint16_t indices[6] = {0, 1, 2, 4, 5, 6};
            mesh.SetIndices(indices, 6, 0, kPrimitiveTriangles);
            mesh.AwakeFromLoad(kAwakeCreatedFromCode);
            m_Cube = &mesh;
        }
        return *m_Cube;
    }

    // A mesh renderer of the cube on an active game object at `position`, in the scene.
    // Without `owned` the test destroys it.
    MeshRenderer& MakeRenderer(const char* name, const Vector3f& position = Vector3f::zero, bool owned = true)
    {
        // The object gets its position and is activated before the renderer is added, so the
        // renderer enters the scene at its final place.
        Transform& t = scene.Make(name, nullptr, false);
        t.SetLocalPosition(position);
        t.GetGameObject().Activate();
        // The unowned renderer bypasses scene.Produce because the test destroys it itself; the
        // scene must not hold it as one of its own objects.
        MeshRenderer& r = owned ? scene.Produce<MeshRenderer>(CLASS_MeshRenderer)
                                : *static_cast<MeshRenderer*>(Object::Produce(CLASS_MeshRenderer, 0, kMemBaseObject, kCreateRegistered));
        r.SetSharedMesh(PPtr<Mesh>(&Cube()));
        t.GetGameObject().AddComponentInternal(&r);
        // Adding the component does not by itself give the tests a scene node to read; the update
        // brings the renderer into the scene, and the check below guards the handle that later
        // node lookups use.
        Renderer::UpdateAllRenderersInternal();
        EXPECT_TRUE(r.IsInScene());
        return r;
    }

    // A group on an active game object, LOD i listing renderers[i].
    LODGroup& MakeGroup(const char* name, const std::vector<std::vector<Renderer*>>& renderers, bool enabled = true)
    {
        // Enabled state and LODs are set before the group joins the object and awakes, so its
        // registration sees them complete. Callers must have made the renderers first, since the
        // list takes live pointers.
        Transform& t = scene.Make(name, nullptr, false);
        t.GetGameObject().Activate();
        LODGroup& group = scene.Produce<LODGroup>(CLASS_LODGroup);
        group.Reset();
        group.SetEnabled(enabled);
        LODGroup::LODArray lods(kMemTempAlloc);
        // For a group of world size 1 these heights end the LODs at distances 1.667, 3.333 and 10
        // (1 / 0.6, 1 / 0.3, 1 / 0.1). A fourth LOD or later gets 0.05 and ends at 20.
        const float heights[3] = {0.6f, 0.3f, 0.1f};
        for (size_t i = 0; i < renderers.size(); ++i)
        {
            LODGroup::LOD lod;
            lod.screenRelativeHeight = i < 3 ? heights[i] : 0.05f;
            for (Renderer* r : renderers[i])
                lod.renderers.push_back(LODGroup::LODRenderer{PPtr<Renderer>(r)});
            lods.push_back(lod);
        }
        group.SetLODArray(lods);
        t.GetGameObject().AddComponentInternal(&group);
        group.AwakeFromLoad(kAwakeCreatedFromCode);
        return group;
    }

    // The renderer must be in the scene, as the node is found by its scene handle. It is looked up
    // anew on each call, so a result reflects the latest ties.
    static const SceneNode& Node(const Renderer& r) { return Orvik::GetScene().GetRendererNode(r.GetSceneHandle()); }

    // New for each test, unlike the LOD group manager, which is global. Tests therefore compare
    // entry counts with one taken beforehand, or clear the manager before they expect fixed
    // indices.
    TestScene scene;

private:
    // Null until Cube() is first called; owned by the scene.
    Mesh* m_Cube = nullptr;
};

// A copy of the two node fields, so the values stay as they were when read even if the scene
// changes its nodes afterwards.
struct NodeLOD
{
    // The group's index in the manager; 0, the reserved entry, for a disabled group and for a
    // renderer without one.
    int group;
    // Bit i is set when LOD i lists the renderer, so LODs 0 and 2 give 1 + 4 = 5. It is 0 once the
    // renderer is untied.
    uint32_t mask;
};
// Also checks that the node uses LOD data set 0, the set that the culling test below fills from
// the global manager.
NodeLOD NodeFields(const Renderer& r)
{
    const SceneNode& n = Orvik::GetScene().GetRendererNode(r.GetSceneHandle());
    EXPECT_EQ(0, n.lodDataIndex);
    return NodeLOD{n.lodGroupIndex, n.lodIndexMask};
}
} // namespace

// The group never joins a game object, so its index stays -1. That differs from 0, which marks a
// group that keeps its renderers but has no entry while disabled.
TEST_F(LODGroupTest, ANewGroupGetsThreeDefaultLODsOfSizeOne)
{
    LODGroup& group = scene.Produce<LODGroup>(CLASS_LODGroup);
    group.Reset();
    group.SmartReset();
    ASSERT_EQ(3, group.GetLODCount());
    EXPECT_EQ(0.6f, group.GetLOD(0).screenRelativeHeight);
    EXPECT_EQ(0.3f, group.GetLOD(1).screenRelativeHeight);
    EXPECT_EQ(0.1f, group.GetLOD(2).screenRelativeHeight);
    EXPECT_EQ(1.0f, group.GetSize());
    EXPECT_EQ(Vector3f::zero, group.GetLocalReferencePoint());
    EXPECT_EQ(-1, group.GetLODGroupManagerIndex());
}

TEST_F(LODGroupTest, ARendererInTwoLODsGetsBothBitsAndIsCachedOnce)
{
    MeshRenderer& r = MakeRenderer("r");
    MeshRenderer& other = MakeRenderer("other");
    LODGroup& group = MakeGroup("g", {{&r}, {&other}, {&r}});
    ASSERT_GE(group.GetLODGroupManagerIndex(), 1);
    EXPECT_EQ(&group, r.GetLODGroup());
    EXPECT_EQ(group.GetLODGroupManagerIndex(), NodeFields(r).group);
    // LOD 0 gives bit 1 and LOD 2 gives bit 4. The renderer is still cached once, so the cache
    // holds two renderers for three listings.
    EXPECT_EQ(5u, NodeFields(r).mask);
    EXPECT_EQ(2u, NodeFields(other).mask);
    EXPECT_EQ(2u, group.GetCachedRenderers().size());
    // A renderer that enters the scene later writes the same fields itself.
    r.SetEnabled(false);
    // This update lets the renderer leave the scene before it is enabled again. Without it the two
    // switches could cancel out, and the old node would be read instead of a newly written one.
    Renderer::UpdateAllRenderersInternal();
    r.SetEnabled(true);
    Renderer::UpdateAllRenderersInternal();
    ASSERT_TRUE(r.IsInScene());
    EXPECT_EQ(5u, NodeFields(r).mask);
    EXPECT_EQ(group.GetLODGroupManagerIndex(), NodeFields(r).group);
}

// The group is built by hand because MakeGroup takes live renderer pointers, which cannot express
// an empty reference, an ID without an object or an object of another type.
TEST_F(LODGroupTest, EmptyAndUnresolvableReferencesAreSkipped)
{
    MeshRenderer& r = MakeRenderer("r");
    Mesh& notARenderer = Cube();
    LODGroup& group = scene.Produce<LODGroup>(CLASS_LODGroup);
    Transform& t = scene.Make("g", nullptr, false);
    t.GetGameObject().Activate();
    LODGroup::LODArray lods(kMemTempAlloc);
    lods.resize_initialized(1);
    lods[0].screenRelativeHeight = 0.5f;
    lods[0].renderers.push_back(LODGroup::LODRenderer{PPtr<Renderer>()});
    lods[0].renderers.push_back(LODGroup::LODRenderer{PPtr<Renderer>(987654321)});
    // This ID does resolve, but to a mesh, so finding an object is not enough: its type has to be
    // checked as well before it is cached.
    lods[0].renderers.push_back(LODGroup::LODRenderer{PPtr<Renderer>(notARenderer.GetInstanceID())});
    lods[0].renderers.push_back(LODGroup::LODRenderer{PPtr<Renderer>(&r)});
    group.SetLODArray(lods);
    t.GetGameObject().AddComponentInternal(&group);
    group.AwakeFromLoad(kAwakeCreatedFromCode);
    ASSERT_EQ(1u, group.GetCachedRenderers().size());
    EXPECT_EQ(&r, group.GetCachedRenderers()[0]);
}

TEST_F(LODGroupTest, TheFirstGroupKeepsARendererASecondGroupLists)
{
    MeshRenderer& r = MakeRenderer("shared");
    LODGroup& first = MakeGroup("first", {{&r}});
    // Capturing starts after the first group is registered, so the message can only come from the
    // second one. It names the newcomer first and the group that keeps the renderer second.
    LogCapture log;
    LODGroup& second = MakeGroup("second", {{}, {&r}});
    EXPECT_TRUE(log.Contains("Renderer 'shared' is registered with more than one LODGroup ('second' and 'first')."));
    EXPECT_EQ(&first, r.GetLODGroup());
    EXPECT_EQ(first.GetLODGroupManagerIndex(), NodeFields(r).group);
    // Bit 1 comes from LOD 0 of the first group. Had the second group been tied too, its LOD 1
    // would have added bit 2 and made the mask 3.
    EXPECT_EQ(1u, NodeFields(r).mask);
    EXPECT_TRUE(second.GetCachedRenderers().empty());
}

// Two ways to lose the manager entry: disabling keeps the renderers tied through index 0, while
// deactivating drops the ties, the cache and the node fields altogether.
TEST_F(LODGroupTest, DisablingKeepsTiesAtIndexZeroAndDeactivatingUntiesThem)
{
    MeshRenderer& r = MakeRenderer("r");
    LODGroup& group = MakeGroup("g", {{}, {&r}});
    LODGroupManager& manager = GetLODGroupManager();
    const uint32_t entries = manager.GetLODGroupCount();
    group.SetEnabled(false);
    EXPECT_EQ(0, group.GetLODGroupManagerIndex());
    EXPECT_EQ(entries - 1, manager.GetLODGroupCount());
    EXPECT_EQ(&group, r.GetLODGroup());
    // The node now points at the reserved entry but keeps its LOD bits, so culling tests bit 2
    // against entry 0 and not against a slot that another group may have taken.
    EXPECT_EQ(0, NodeFields(r).group);
    EXPECT_EQ(2u, NodeFields(r).mask);

    group.SetEnabled(true);
    EXPECT_EQ(entries, manager.GetLODGroupCount());
    // Compared with the group's current index, not one saved earlier: enabling adds a new entry,
    // which need not land in the old slot.
    EXPECT_EQ(group.GetLODGroupManagerIndex(), NodeFields(r).group);

    group.GetGameObject().Deactivate(Orvik::kDeactivateNormal);
    EXPECT_EQ(-1, group.GetLODGroupManagerIndex());
    EXPECT_EQ(entries - 1, manager.GetLODGroupCount());
    EXPECT_EQ(nullptr, r.GetLODGroup());
    EXPECT_EQ(0, NodeFields(r).group);
    EXPECT_EQ(0u, NodeFields(r).mask);
    EXPECT_TRUE(group.GetCachedRenderers().empty());
}

TEST_F(LODGroupTest, CullingShowsADisabledGroupsRenderersAtEveryLevel)
{
    MeshRenderer& near = MakeRenderer("near");
    MeshRenderer& far = MakeRenderer("far");
    LODGroup& enabled = MakeGroup("on", {{&near}, {&far}});
    MeshRenderer& off0 = MakeRenderer("off0");
    MeshRenderer& off1 = MakeRenderer("off1");
    MakeGroup("off", {{&off0}, {&off1}}, false);
    LODGroupManager& manager = GetLODGroupManager();
    CullResults results;
    results.ResizeLODData(1);
    uint8_t* masks = nullptr;
    float* fades = nullptr;
    // The count is read after both groups exist and includes entry 0. It must match the manager at
    // the time of selection, because CalculateLODMasks writes one mask and fade per entry without
    // being told the array size.
    results.PrepareLODDataSet(0, manager.GetLODGroupCount(), masks, fades);
    CullingParameters camera;
    camera.lodPosition = Vector3f(0, 0, -1); // LOD 0 of the enabled group
    manager.CalculateLODMasks(camera, masks, fades);
    EXPECT_EQ(1, masks[enabled.GetLODGroupManagerIndex()]);
    const SceneCullingParameters& p = results.sceneCullParameters;
    // The enabled group's mask is 1: it meets bit 1 of the near renderer and misses bit 2 of the
    // far one.
    EXPECT_TRUE(IsNodeVisibleFast(Node(near), p));
    EXPECT_FALSE(IsNodeVisibleFast(Node(far), p));
    // Both nodes carry index 0. CalculateLODMasks leaves masks[0] untouched, so what
    // PrepareLODDataSet put there decides, and it lets bit 1 and bit 2 through alike.
    EXPECT_TRUE(IsNodeVisibleFast(Node(off0), p));
    EXPECT_TRUE(IsNodeVisibleFast(Node(off1), p));
}

TEST_F(LODGroupTest, ScaleRecomputesTheEntryAndMovingOnlyItsPoint)
{
    LODGroup& group = MakeGroup("g", {{}, {}});
    LODGroupManager& manager = GetLODGroupManager();
    const int index = group.GetLODGroupManagerIndex();
    ASSERT_GE(index, 1);
    EXPECT_FLOAT_EQ(1.0f / 0.6f, manager.GetLODSelectionData(index).lodDistances[0]);
    Transform& t = group.GetTransform();
    t.SetLocalScale(Vector3f(1, 2, 1));
    // The world size takes the largest axis scale: (1, 2, 1) doubles a size of 1, which moves the
    // end of LOD 0 from 1.667 to 3.333.
    EXPECT_FLOAT_EQ(2.0f, group.GetWorldSpaceSize());
    EXPECT_FLOAT_EQ(2.0f / 0.6f, manager.GetLODSelectionData(index).lodDistances[0]);
    // A forced mask survives the recomputation.
    ForceLODLevel(group, 1);
    t.SetLocalScale(Vector3f(-3, 1, 1));
    // A negative scale counts by its absolute value: (-3, 1, 1) gives world size 3, so LOD 1 ends
    // at 3 / 0.3 = 10.
    EXPECT_FLOAT_EQ(3.0f / 0.3f, manager.GetLODSelectionData(index).lodDistances[1]);
    EXPECT_EQ(2u, manager.GetLODSelectionData(index).forceLODMask);
    // Moving replaces the point and nothing else.
    LODGroupManager::LODSelectionData entry = manager.GetLODSelectionData(index);
    // A marker that no recomputation would give, as LOD 0 would end at 3 / 0.6 = 5. If it survives
    // the move, just the reference point was rewritten.
    entry.lodDistances[0] = 123.0f;
    manager.SetLODSelectionData(index, entry);
    t.SetLocalPosition(Vector3f(4, 5, 6));
    EXPECT_EQ(Vector3f(4, 5, 6), manager.GetLODSelectionData(index).worldReferencePoint);
    EXPECT_EQ(123.0f, manager.GetLODSelectionData(index).lodDistances[0]);
}

TEST_F(LODGroupTest, ForcingAndItsWarning)
{
    LODGroup& group = MakeGroup("g", {{}, {}, {}});
    LODGroupManager& manager = GetLODGroupManager();
    const int index = group.GetLODGroupManagerIndex();
    ForceLODLevel(group, 2);
    // Level 2 becomes the single bit 1 << 2 = 4; level -1 below clears the mask and returns the
    // group to selection by distance.
    EXPECT_EQ(4u, manager.GetLODSelectionData(index).forceLODMask);
    ForceLODLevel(group, -1);
    EXPECT_EQ(0u, manager.GetLODSelectionData(index).forceLODMask);
    LogCapture log;
    // Three LODs have levels 0 to 2, so 3 is the first one outside. It warns and leaves the mask
    // at 0.
    ForceLODLevel(group, 3);
    EXPECT_EQ(1, log.Count(kForceOutside));
    EXPECT_EQ(0u, manager.GetLODSelectionData(index).forceLODMask);
    // A group that was never registered gets the same warning even for level 0. The log still
    // holds the first warning, hence the count of 2.
    LODGroup& loose = scene.Produce<LODGroup>(CLASS_LODGroup);
    loose.SmartReset();
    ForceLODLevel(loose, 0);
    EXPECT_EQ(2, log.Count(kForceOutside));
}

TEST_F(LODGroupTest, BoundingBoxFromRenderersOrTheDefault)
{
    LODGroup& empty = MakeGroup("empty", {{}, {}});
    // The point and size are set to other values first, so the defaults checked below must come
    // from the calculation itself and not from the group's initial state.
    empty.SetLocalReferencePoint(Vector3f(3, 3, 3));
    empty.SetSize(7.0f);
    CalculateLODGroupBoundingBox(empty);
    EXPECT_EQ(Vector3f::zero, empty.GetLocalReferencePoint());
    EXPECT_EQ(1.0f, empty.GetSize());

    // Unit cubes at x = 2 and x = 6 (the second listed twice): x from 1.5 to 6.5.
    MeshRenderer& a = MakeRenderer("a", Vector3f(2, 0, 0));
    MeshRenderer& b = MakeRenderer("b", Vector3f(6, 0, 0));
    LODGroup& group = MakeGroup("g", {{&a, &b}, {&b}});
    // Moves the group away from the origin to show that the point is stored in local space: the
    // world centre (4, 0, 0) seen from (0, 1, 0) is (4, -1, 0).
    group.GetTransform().SetLocalPosition(Vector3f(0, 1, 0));
    CalculateLODGroupBoundingBox(group);
    EXPECT_VECTOR3_NEAR(Vector3f(4, -1, 0), group.GetLocalReferencePoint(), 1e-5f);
    // The size is the largest extent of the combined box: 6.5 - 1.5 = 5 along x, against 1 along y
    // and z.
    EXPECT_FLOAT_EQ(5.0f, group.GetSize());
    // Re-registered with the new values.
    const LODGroupManager::LODSelectionData& e = GetLODGroupManager().GetLODSelectionData(group.GetLODGroupManagerIndex());
    EXPECT_VECTOR3_NEAR(Vector3f(4, 0, 0), e.worldReferencePoint, 1e-5f);
    EXPECT_FLOAT_EQ(5.0f / 0.6f, e.lodDistances[0]);
}

TEST_F(LODGroupTest, RemovingAGroupMovesTheLastAndItsRenderersFollow)
{
    LODGroupManager& manager = GetLODGroupManager();
    // Makes the first group get index 1. The call does not tell groups that their entries are
    // gone, so it has to come before this test registers any.
    manager.ClearInternalArray();
    MeshRenderer& ra = MakeRenderer("ra");
    MeshRenderer& rc = MakeRenderer("rc");
    LODGroup& a = MakeGroup("a", {{&ra}});
    LODGroup& b = MakeGroup("b", {{}});
    LODGroup& c = MakeGroup("c", {{}, {&rc}});
    ASSERT_EQ(1, a.GetLODGroupManagerIndex());
    ASSERT_EQ(3, c.GetLODGroupManagerIndex());
    // Frees entry 1 of 1 to 3. The last entry, that of c, moves into the gap, while b stays at 2.
    a.GetGameObject().Deactivate(Orvik::kDeactivateNormal);
    EXPECT_EQ(3u, manager.GetLODGroupCount());
    EXPECT_EQ(1, c.GetLODGroupManagerIndex());
    EXPECT_EQ(&c, manager.GetLODSelectionData(1).lodGroup);
    // The index has to reach the renderer's node as well as the group. A node left at 3 would read
    // past the mask array, which now has entries 0 to 2.
    EXPECT_EQ(1, NodeFields(rc).group);
    EXPECT_EQ(2u, NodeFields(rc).mask);
    EXPECT_EQ(2, b.GetLODGroupManagerIndex());
}

TEST_F(LODGroupTest, ADestroyedRendererLeavesTheGroupsCache)
{
    MeshRenderer& r = MakeRenderer("r", Vector3f::zero, false);
    MeshRenderer& keep = MakeRenderer("keep");
    LODGroup& group = MakeGroup("g", {{&r, &keep}});
    ASSERT_EQ(2u, group.GetCachedRenderers().size());
    // The renderer leaves its game object before it is destroyed, so the object keeps no component
    // that no longer exists.
    Orvik::GameObject::RemoveComponentFromGameObjectInternal(r);
    DestroySingleObject(&r);
    // The cache holds plain pointers, so the destroyed renderer must be gone from it before the
    // group next walks its renderers, as disabling does below.
    ASSERT_EQ(1u, group.GetCachedRenderers().size());
    EXPECT_EQ(&keep, group.GetCachedRenderers()[0]);
    // Unregistering later touches only the renderer still alive.
    group.SetEnabled(false);
    EXPECT_EQ(&group, keep.GetLODGroup());
}

TEST_F(LODGroupTest, ArraysAndLoadedDataKeepAtMostEightLODs)
{
    LODGroup& group = MakeGroup("g", {{}});
    LODGroup::LODArray many(kMemTempAlloc);
    many.resize_initialized(12);
    for (int i = 0; i < 12; ++i)
        many[i].screenRelativeHeight = 0.9f / static_cast<float>(i + 1);
    // Called on a registered group, this cuts the array and also brings the manager's entry up to
    // date. The limit matters there: an entry has room for eight distances and fades, and a mask
    // has eight bits.
    group.SetLODArray(many);
    EXPECT_EQ(8, group.GetLODCount());
    EXPECT_EQ(8, GetLODGroupManager().GetLODSelectionData(group.GetLODGroupManagerIndex()).lodCount);
}

namespace
{
// The count assertions stop the helper before a loop would index past the shorter array. They
// return from this function alone, so the calling test goes on.
void ExpectSameGroup(const LODGroup& a, const LODGroup& b)
{
    EXPECT_EQ(a.GetLocalReferencePoint(), b.GetLocalReferencePoint());
    EXPECT_EQ(a.GetSize(), b.GetSize());
    EXPECT_EQ(a.GetEnabled(), b.GetEnabled());
    ASSERT_EQ(a.GetLODCount(), b.GetLODCount());
    for (int i = 0; i < a.GetLODCount(); ++i)
    {
        EXPECT_EQ(a.GetLOD(i).screenRelativeHeight, b.GetLOD(i).screenRelativeHeight);
        EXPECT_EQ(a.GetLOD(i).fadeMode, b.GetLOD(i).fadeMode);
        EXPECT_EQ(a.GetLOD(i).fadeTransitionWidth, b.GetLOD(i).fadeTransitionWidth);
        ASSERT_EQ(a.GetLOD(i).renderers.size(), b.GetLOD(i).renderers.size());
        for (size_t k = 0; k < a.GetLOD(i).renderers.size(); ++k)
            EXPECT_EQ(a.GetLOD(i).renderers[k].renderer, b.GetLOD(i).renderers[k].renderer);
    }
}

// A detached group with two LODs, the first listing two references.
LODGroup& StoredGroup(TestScene& scene)
{
    // The floats are exact in binary, so they can be compared for equality after a round trip. The
    // references need not resolve, because the IDs are compared and not the objects.
    LODGroup& group = scene.Produce<LODGroup>(CLASS_LODGroup);
    group.SetLocalReferencePoint(Vector3f(1.5f, -2, 3));
    group.SetSize(4.25f);
    group.SetEnabled(false);
    LODGroup::LODArray lods(kMemTempAlloc);
    lods.resize_initialized(2);
    lods[0].screenRelativeHeight = 0.5f;
    lods[0].fadeMode = LODGroup::kFadeCrossFade;
    lods[0].fadeTransitionWidth = 0.25f;
    lods[0].renderers.push_back(LODGroup::LODRenderer{PPtr<Renderer>(4242)});
    lods[0].renderers.push_back(LODGroup::LODRenderer{PPtr<Renderer>(77)});
    // The second LOD lists no renderers, so an empty list is stored and read back as well as a
    // filled one.
    lods[1].screenRelativeHeight = 0.125f;
    lods[1].fadeMode = LODGroup::kFadePercentage;
    group.SetLODArray(lods);
    return group;
}
} // namespace

TEST_F(LODGroupTest, TheStoredFormReadsBackThroughEveryReader)
{
    LODGroup& group = StoredGroup(scene);
    TypeTree tree;
    // The tree describes the stored layout. It is checked for the field names here and later
    // handed to the safe reader as the description of the bytes.
    GenerateObjectTree(group, tree);
    std::string text;
    tree.Root().DebugPrint(text);
    for (const char* field : {"m_LocalReferencePoint", "m_Size", "m_LODs", "screenRelativeHeight", "fadeMode", "fadeTransitionWidth",
                              "renderers", "LODRenderer", "PPtr<Renderer>", "m_Enabled"})
        EXPECT_NE(std::string::npos, text.find(field)) << field;

    LODGroup& plain = scene.Produce<LODGroup>(CLASS_LODGroup);
    ReadObjectFromBytes(plain, WriteObjectToBytes(group));
    ExpectSameGroup(group, plain);
    LODGroup& swapped = scene.Produce<LODGroup>(CLASS_LODGroup);
    // Writing and reading use the same flag. A field missed by the swap on one side would come
    // back with its bytes reversed and fail the comparison.
    ReadObjectFromBytes<true>(swapped, WriteObjectToBytes<true>(group));
    ExpectSameGroup(group, swapped);
    LODGroup& safe = scene.Produce<LODGroup>(CLASS_LODGroup);
    SafeReadObjectFromBytes(safe, tree, WriteObjectToBytes(group));
    ExpectSameGroup(group, safe);
}

TEST_F(LODGroupTest, LoadedDataIsCutToEightLODs)
{
    // Data naming twelve LODs, written by hand after the group's own fields.
    LODGroup& group = StoredGroup(scene);
    dynamic_array<UInt8> bytes = WriteObjectToBytes(group);
    LODGroup& probe = scene.Produce<LODGroup>(CLASS_LODGroup);
    probe.SetLODArray(LODGroup::LODArray(kMemTempAlloc));
    // With no LODs the probe's data ends in a 4-byte count of 0 and the 4-byte aligned enabled
    // flag. Taking both off leaves the length of everything before the count, which is the same
    // for both groups.
    const size_t head = WriteObjectToBytes(probe).size() - sizeof(int32_t) - 4; // up to the LOD count
    dynamic_array<UInt8> many(kMemTempAlloc);
    many.assign(bytes.begin(), bytes.begin() + head);
    AppendRaw(many, int32_t(12));
    // Each LOD takes 16 bytes in stored order: height, fade mode, transition width and a renderer
    // count of 0. Another order or size would shift all that follows.
    for (int i = 0; i < 12; ++i)
    {
        AppendRaw(many, 0.9f / static_cast<float>(i + 1));
        AppendRaw(many, int32_t(0));
        AppendRaw(many, 0.0f);
        AppendRaw(many, int32_t(0));
    }
    AppendRaw(many, int32_t(1)); // enabled, aligned
    LODGroup& loaded = scene.Produce<LODGroup>(CLASS_LODGroup);
    ReadObjectFromBytes(loaded, many);
    // Reading alone keeps all twelve; the cut happens in CheckConsistency, which must therefore
    // run before loaded data reaches the manager's eight-LOD entries.
    ASSERT_EQ(12, loaded.GetLODCount());
    loaded.CheckConsistency();
    EXPECT_EQ(8, loaded.GetLODCount());
    // The first eight LODs are kept and the last four dropped, so index 7 still holds 0.9 / 8 =
    // 0.1125.
    EXPECT_FLOAT_EQ(0.9f / 8.0f, loaded.GetLOD(7).screenRelativeHeight);
}
