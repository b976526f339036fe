// The particle system renderer: its consistency clamps, the particle meshes
// it caches and registers with, and the bounds and counts of the systems it
// draws (world-space ones in their own frame, renderer-less children added,
// children with a renderer of their own left out with their subtrees).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Camera/OrvikScene.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Runtime/Transform/Transform.h"
#include "Testing/LogCapture.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// Puts the renderer on the system's own game object, the object both components share, and resets
// it so that a test starts from the default settings. The game object holds the component, so
// callers use the reference only while the world lives.
ParticleSystemRenderer& AddRenderer(ParticleTestWorld& world, ParticleSystem& system)
{
    ParticleSystemRenderer& renderer =
        world.objects.AddComponent<ParticleSystemRenderer>(system.GetGameObject(), CLASS_ParticleSystemRenderer);
    renderer.Reset();
    return renderer;
}

// The global scene for a test's renderers, made when the test program has none.
struct RendererSceneScope
{
    // The flag is taken before the scene is made. A scene that was there already is therefore
    // neither made again here nor torn down by the destructor.
    RendererSceneScope() : made(Orvik::GetScenePtr() == nullptr)
    {
        if (made)
            Orvik::Scene::InitializeClass();
    }
    ~RendererSceneScope()
    {
        if (made)
            Orvik::Scene::CleanupClass();
    }
    bool made;
};

// Builds a mesh over the four corners of a unit square, with one submesh per index list and the
// same topology for them all. The mesh is a registered object outside the test world, so the tests
// destroy it themselves with DestroySingleObject.
Mesh& NewRendererMesh(const std::vector<std::vector<uint16_t>>& submeshes, GfxPrimitiveType topology = kPrimitiveTriangles)
{
    Mesh& mesh = *static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
    const Vector3f vertices[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)};
    mesh.SetVertices(vertices, 4);
    // The submeshes must exist before the loop, as SetIndices addresses them by number.
    mesh.GetWritableSubMeshes().resize_initialized(submeshes.size());
    for (size_t i = 0; i < submeshes.size(); ++i)
        mesh.SetIndices(submeshes[i].data(), static_cast<uint32_t>(submeshes[i].size()), static_cast<uint32_t>(i), topology);
    return mesh;
}
} // namespace

TEST(ParticleRenderer, CheckConsistencyClampsTheSizeAndTheNormalDirection)
{
    ParticleTestWorld world;
    ParticleSystemRenderer& renderer = AddRenderer(world, world.MakeSystem());
    EXPECT_TRUE(renderer.AllowsBatching());
    struct Case
    {
        float size, normal, wantSize, wantNormal;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The columns are the size and normal set, then the size and normal wanted. A size of -3 rises
    // to 0 and a normal of 1.7 falls to 1. NaN becomes 0 in both, which a plain comparison clamp
    // could let through, and EXPECT_EQ would fail on a NaN left in place. The last row lies in
    // range and stays as it is.
    const Case cases[] = {{-3.0f, 1.7f, 0.0f, 1.0f}, {nan, nan, 0.0f, 0.0f}, {0.25f, 0.5f, 0.25f, 0.5f}};
    for (const Case& c : cases)
    {
        renderer.GetData().maxParticleSize = c.size;
        renderer.GetData().normalDirection = c.normal;
        renderer.CheckConsistency();
        EXPECT_EQ(c.wantSize, renderer.GetData().maxParticleSize);
        EXPECT_EQ(c.wantNormal, renderer.GetData().normalDirection);
    }
    // The same renderer allowed batching before its mode changed, so the render mode alone makes
    // the difference here.
    renderer.GetData().renderMode = kParticleRenderMesh;
    EXPECT_FALSE(renderer.AllowsBatching());
}

TEST(ParticleRenderer, UsableMeshesArePackedToTheFrontAndRegisteredOnce)
{
    ParticleTestWorld world;
    ParticleSystemRenderer& renderer = AddRenderer(world, world.MakeSystem());
    // Two index lists give two submeshes, which is what rules this mesh out for particles. It
    // takes slot 0 so that the later meshes have to move forward.
    Mesh& twoParts = NewRendererMesh({{0, 1, 2}, {1, 3, 2}});
    Mesh& strip = NewRendererMesh({{0, 1, 2, 3}}, kPrimitiveTriangleStrip);
    Mesh& list = NewRendererMesh({{0, 1, 2}});
    renderer.GetMeshReference(0) = PPtr<Mesh>(&twoParts);
    renderer.GetMeshReference(1) = PPtr<Mesh>(&strip);
    renderer.GetMeshReference(2) = PPtr<Mesh>(&list);
    renderer.GetMeshReference(3) = PPtr<Mesh>(&strip);
    // The slots hold two-part, strip, list, strip. With the first one dropped the cache reads
    // strip, list, strip, null: the order is kept and a repeated mesh keeps both of its places.
    renderer.UpdateCachedMesh();
    const ParticleSystemRendererData& data = renderer.GetData();
    EXPECT_EQ(&strip, data.cachedMesh[0]) << "the two-part mesh is skipped";
    EXPECT_EQ(&list, data.cachedMesh[1]);
    EXPECT_EQ(&strip, data.cachedMesh[2]) << "cached twice";
    EXPECT_EQ(nullptr, data.cachedMesh[3]);
    // A strip of four indices holds 4 - 2 = 2 triangles, so 6 indices once it is written out as a
    // list.
    EXPECT_EQ(6u, renderer.GetCachedMeshIndices(0).size()) << "the strip as a list";
    EXPECT_EQ(3u, renderer.GetCachedMeshIndices(1).size());
    // Entries 0 and 2 name the same mesh, and only the first carries the link through which the
    // mesh knows its user.
    EXPECT_TRUE(renderer.IsMeshUserLinked(0));
    EXPECT_FALSE(renderer.IsMeshUserLinked(2)) << "registered once";

    // One link has to serve both entries: destroying the strip clears 0 and 2 alike, or entry 2
    // would point at a dead mesh. The list stays at index 1, so the cache is not packed again at
    // this point.
    DestroySingleObject(&strip);
    EXPECT_EQ(nullptr, data.cachedMesh[0]);
    EXPECT_EQ(&list, data.cachedMesh[1]);
    EXPECT_EQ(nullptr, data.cachedMesh[2]);
    DestroySingleObject(&twoParts);
    DestroySingleObject(&list);
}

TEST(ParticleRenderer, AMeshReferenceNamingAnotherClassIsNoMesh)
{
    // As loaded data may have it: the first mesh slot names a material.
    ParticleTestWorld world;
    ParticleSystemRenderer& renderer = AddRenderer(world, world.MakeSystem());
    Object* material = Object::Produce(CLASS_Material, 0, kMemBaseObject, kCreateRegistered);
    ASSERT_NE(nullptr, material);
    Mesh& list = NewRendererMesh({{0, 1, 2}});
    // The reference is made from a bare instance ID, so the compiler can't object to the
    // material's class. The mismatch shows only when the reference is resolved.
    renderer.GetMeshReference(0) = PPtr<Mesh>(material->GetInstanceID());
    renderer.GetMeshReference(1) = PPtr<Mesh>(&list);
    LogCapture log;
    renderer.UpdateCachedMesh();
    // The second update meets the same bad reference again, yet the log counts below want one
    // message in all, so a repeated update must not repeat it.
    renderer.UpdateCachedMesh();
    const ParticleSystemRendererData& data = renderer.GetData();
    EXPECT_EQ(&list, data.cachedMesh[0]) << "the material is skipped as no mesh";
    EXPECT_EQ(nullptr, data.cachedMesh[1]);
    EXPECT_EQ(1, log.Count("A reference to class Mesh names", LogCapture::kAnyType));
    EXPECT_EQ(1, log.Count("of class Material: it is taken as none", LogCapture::kAnyType));
    // One line in total means that the two texts counted above are parts of the same message.
    EXPECT_EQ(1u, log.Lines().size());
    DestroySingleObject(&list);
    DestroySingleObject(material);
}

TEST(ParticleRenderer, BoundsAreInTheRenderersFrameWithRendererlessChildren)
{
    ParticleTestWorld world;
    ParticleSystem& root = world.MakeSystem("Root");
    // Space 1 is world space: the root's particle box lies around (10, 0, 0) and has to be brought
    // back into the root's frame before it can be the renderer's local bounds.
    root.SetSimulationSpace(1);
    root.GetShapeModule().SetEnabled(false);
    root.GetGameObject().GetTransform().SetPosition(Vector3f(10, 0, 0));
    ParticleSystemRenderer& renderer = AddRenderer(world, root);

    ParticleSystem& local = world.MakeSystem("Local child");
    local.GetShapeModule().SetEnabled(false);
    local.GetGameObject().GetTransform().SetParent(&root.GetGameObject().GetTransform(), kKeepLocalValues);
    // The offset of 50 tells whether the child's box is moved by its transform. The wanted top of
    // the bounds is 2, the box's own, so the box is merged without the offset.
    local.GetGameObject().GetTransform().SetLocalPosition(Vector3f(0, 50, 0));
    ParticleSystem& drawnApart = world.MakeSystem("Child with its own renderer");
    drawnApart.GetShapeModule().SetEnabled(false);
    drawnApart.GetGameObject().GetTransform().SetParent(&root.GetGameObject().GetTransform(), kKeepLocalValues);
    AddRenderer(world, drawnApart);
    ParticleSystem& grandchild = world.MakeSystem("Below the child with a renderer");
    // It has no renderer of its own, but it hangs below a child that has one, so the walk from the
    // root must stop before reaching it.
    grandchild.GetGameObject().GetTransform().SetParent(&drawnApart.GetGameObject().GetTransform(), kKeepLocalValues);

    for (ParticleSystem* system : {&root, &local, &drawnApart, &grandchild})
    {
        // The particles are there to be counted. They get neither speed nor size, and the boxes
        // that matter are set by hand after the emission.
        system->SetStartSpeed(0.0f);
        system->SetStartSize(0.0f);
        system->Emit(3);
    }
    // The root's particles around (10, 0, 0) in world space.
    root.GetState().minMaxAABB = MinMaxAABB(Vector3f(9.5f, -0.5f, -0.5f), Vector3f(10.5f, 0.5f, 0.5f));
    // The local child's box as it is: around its own origin.
    local.GetState().minMaxAABB = MinMaxAABB(Vector3f(-1, -1, -1), Vector3f(1, 2, 1));
    // Boxes of 100 units dwarf the others, so if either of these two systems were merged, the
    // bounds checked below would be far too large.
    drawnApart.GetState().minMaxAABB = MinMaxAABB(Vector3f(-100, -100, -100), Vector3f(100, 100, 100));
    grandchild.GetState().minMaxAABB = MinMaxAABB(Vector3f(-100, -100, -100), Vector3f(100, 100, 100));

    size_t count = 0;
    // Three from the root and three from the local child make 6. Counting all four systems would
    // give 12.
    ParticleSystemRenderer::CalculateTotalParticleCount(count, root, true);
    EXPECT_EQ(6u, count);

    ParticleSystem::Update2(root, root.GetReadOnlyState(), root.GetState(), false);
    // The root's box around the origin of its frame, widened by the local child's.
    const AABB& bounds = renderer.GetLocalBounds();
    // In x the root's 9.5 to 10.5 becomes -0.5 to 0.5 in its own frame, and the child's -1 to 1
    // widens that to -1 to 1. In y the child's top of 2 wins over 0.5.
    const MinMaxAABB box(bounds);
    EXPECT_NEAR(-1.0f, box.m_Min.x, 1e-5f);
    EXPECT_NEAR(1.0f, box.m_Max.x, 1e-5f);
    EXPECT_NEAR(2.0f, box.m_Max.y, 1e-5f);
    EXPECT_NEAR(-1.0f, box.m_Min.z, 1e-5f);
}

TEST(ParticleRenderer, StretchedParticlesReachBackAlongTheirVelocityInTheBounds)
{
    // Worker threads are set up so that the update of the four systems can run as jobs next to the
    // main thread.
    ParticleWorkerScope workers(7);
    ParticleTestWorld world;
    std::vector<ParticleSystem*> systems;
    std::vector<ParticleSystemRenderer*> renderers;
    for (int i = 0; i < 4; ++i)
    {
        ParticleSystem& system = world.MakePlayingSystem();
        system.GetShapeModule().SetEnabled(false);
        // The shape is off and the 200 particles leave at the same moment with the same speed, so
        // they share one z and particle 0 can stand for them all in the check.
        system.SetStartSpeed(10.0f); // along +z
        system.SetStartSize(1.0f);
        system.Emit(200);
        ParticleSystemRenderer& renderer = AddRenderer(world, system);
        renderer.GetData().renderMode = kParticleRenderStretchedBillboard;
        renderer.GetData().lengthScale = 2.0f;
        renderer.GetData().velocityScale = 0.5f;
        systems.push_back(&system);
        renderers.push_back(&renderer);
    }
    // The renderer settings are copied in this call. The changes below must come after it and
    // before EndUpdateAll to show that the running frame doesn't see them.
    ParticleSystem::BeginUpdateAll();
    // Scripts may change the renderer while the jobs run: they use the frame's copy.
    for (ParticleSystemRenderer* renderer : renderers)
    {
        renderer->GetData().renderMode = kParticleRenderBillboard;
        renderer->GetData().lengthScale = 100.0f;
        renderer->GetData().velocityScale = 100.0f;
    }
    // The boxes are complete only after this call, so they are read below it.
    ParticleSystem::EndUpdateAll();
    for (ParticleSystem* system : systems)
    {
        // At speed 10 the tail reaches 0.7 x 10 = 7 back from the particle. The further 0.71 is
        // the margin for size 1. It is the rounded constant that is wanted: the exact half
        // diagonal, 0.7071, would miss the tolerance of 1e-4.
        const float z = system->GetParticles().position[0].z;
        // w = 2 x 1 / 10 + 0.5: the tail lies 0.7 s of velocity behind.
        EXPECT_NEAR(z - 7.0f - 0.71f, system->GetState().minMaxAABB.m_Min.z, 1e-4f);
    }
    // The next frame reads the changed settings: no tail.
    ParticleSystem::Update(*systems[0], 0.02f, false, false);
    EXPECT_NEAR(systems[0]->GetParticles().position[0].z - 0.71f, systems[0]->GetState().minMaxAABB.m_Min.z, 1e-4f);
}

TEST(ParticleRenderer, StoredDataWithoutASortModeKeepsTheDefault)
{
    ParticleTestWorld world;
    ParticleSystemRenderer& source = AddRenderer(world, world.MakeSystem("source"));
    source.GetData().renderMode = kParticleRenderVerticalBillboard;
    source.GetData().sortMode = kParticleSortYoungestInFront;
    source.GetData().normalDirection = 0.25f;
    TypeTree tree;
    GenerateObjectTree(source, tree);
    const dynamic_array<UInt8> bytes = WriteObjectToBytes(source);
    // The written layout, its sort mode under a name no field has.
    TypeTreeIterator sortMode;
    // Only the top-level fields are walked. Without a match the iterator stays null, and the
    // assertion below stops the test before the tree is altered.
    for (TypeTreeIterator it = tree.Root().Children(); !it.IsNull(); it = it.Next())
        sortMode = std::string(it.Name()) == "m_SortMode" ? it : sortMode;
    ASSERT_FALSE(sortMode.IsNull());
    // The unchanged tree goes first, as a control that the sort mode is read at all. The order
    // matters, since the second pass alters the tree in place and nothing restores it.
    for (const bool renamed : {false, true})
    {
        SCOPED_TRACE(renamed);
        // Pointing the name at the type's string renames the field without adding text to the
        // tree. The sizes stay as they were, so the bytes still fit the layout.
        if (renamed)
            tree.GetNodeMutable(sortMode).m_NameStrOffset = tree.GetNodeMutable(sortMode).m_TypeStrOffset;
        // A fresh renderer for each pass: whatever the read leaves alone still has its value from
        // Reset, which is kParticleSortNone for the sort mode.
        ParticleSystemRenderer& read = AddRenderer(world, world.MakeSystem());
        SafeReadObjectFromBytes(read, tree, bytes);
        EXPECT_EQ(kParticleRenderVerticalBillboard, read.GetData().renderMode);
        EXPECT_EQ(0.25f, read.GetData().normalDirection) << "the fields before it are read";
        EXPECT_EQ(renamed ? kParticleSortNone : kParticleSortYoungestInFront, read.GetData().sortMode);
    }
}

TEST(ParticleRenderer, BecomingVisibleShowsACulledSystemAgain)
{
    ParticleTestWorld world;
    ParticleSystem& system = world.MakeSystem();
    ParticleSystemRenderer& renderer = AddRenderer(world, system);
    // The flag is set by hand, so this test covers the renderer's callbacks alone, without the
    // conditions under which a system gets culled.
    system.GetState().culled = true;
    renderer.RendererBecameInvisible();
    EXPECT_TRUE(system.GetState().culled);
    renderer.RendererBecameVisible();
    EXPECT_FALSE(system.GetState().culled);
}

TEST(ParticleRenderer, GoingUnseenCullsOnlyASystemTheClosedFormCanRebuild)
{
    struct Case
    {
        const char* name;
        int renderMode;
        bool worldSpace;
        // Says both whether the flag is set when the renderer goes out of view and whether the
        // particles are dropped with it.
        bool culls;
    } cases[] = {
        {"billboards", kParticleRenderBillboard, false, true},
        {"stretched", kParticleRenderStretchedBillboard, false, false},
        {"world space", kParticleRenderBillboard, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Declared before the world and so destroyed after it: the renderers are gone by the time
        // the scene is cleaned up.
        RendererSceneScope scene;
        ParticleTestWorld world;
        ParticleSystem& system = world.MakeSystem();
        ParticleSystemRenderer& renderer = AddRenderer(world, system);
        renderer.GetData().renderMode = c.renderMode;
        system.GetReadOnlyState().moveWithTransform = !c.worldSpace;
        system.SetEmissionRate(20.0f);
        // The answer is stored in the state, so it has to be worked out after the simulation space
        // and the emission rate are set.
        system.GetState().supportsProcedural = ParticleSystem::DetermineSupportsProcedural(system);
        system.Play();
        // Half a second at 20 particles a second gives about 10, enough for the count to tell a
        // culled system from one that kept its particles.
        ParticleSystem::Update(system, 0.5f, false, false);
        // Brings the renderer into the scene, a condition the test asserts before it calls the
        // visibility callbacks.
        Renderer::UpdateAllRenderersInternal();
        ASSERT_TRUE(renderer.IsInScene());
        ASSERT_GT(system.GetParticleCount(), 0u);
        renderer.RendererBecameInvisible();
        EXPECT_EQ(c.culls, system.GetState().culled);
        // A culled system gives up its particles, while one that isn't culled must keep them, as
        // they could not be rebuilt.
        EXPECT_EQ(c.culls, system.GetParticleCount() == 0);
        renderer.RendererBecameVisible();
        EXPECT_FALSE(system.GetState().culled);
        EXPECT_GT(system.GetParticleCount(), 0u) << "seen again, it is caught up";
    }
}

TEST(ParticleRenderer, ASmartResetSystemGetsOneRendererWithAnEmptyMaterialSlot)
{
    ParticleTestWorld world;
    ParticleSystem& system = world.MakeSystem();
    system.SmartReset();
    // The repeat is the point of the test: the second reset must find the renderer the first one
    // added and not add another.
    system.SmartReset();
    Orvik::GameObject& go = system.GetGameObject();
    int renderers = 0;
    // Counts by class ID over all components, because a query for one component would not reveal a
    // second renderer.
    for (int i = 0; i < go.GetComponentCount(); ++i)
        renderers += go.GetComponentClassIDAtIndex(i) == CLASS_ParticleSystemRenderer;
    EXPECT_EQ(1, renderers);
    ParticleSystemRenderer* renderer = system.QueryComponent<ParticleSystemRenderer>();
    ASSERT_NE(nullptr, renderer);
    ASSERT_EQ(1, renderer->GetMaterialCount());
    // Instance ID 0 is the empty reference: the slot exists, but no material is assigned to it.
    EXPECT_EQ(0, renderer->GetMaterial(0).GetInstanceID());
}
