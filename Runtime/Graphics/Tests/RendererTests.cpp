// The renderer base through mesh renderers: entering and leaving the render
// scene, the per-frame update, sorting keys, subsets, lightmap indices,
// material instances and the stored form.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/OrvikScene.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Testing/GLTestSupport.h"
#include "Testing/RecordingGfxDevice.h"
#include "Testing/LogCapture.h"
#include "Testing/NearEquality.h"
#include "Testing/TransferTestSupport.h"
#include "Testing/TransformTestSupport.h"

namespace
{
// A unit-cube mesh centred at the origin.
Mesh& MakeCubeMesh(TestScene& scene)
{
    Mesh& mesh = scene.Produce<Mesh>(CLASS_Mesh);
    const Vector3f corners[8] = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f},
                                 {-0.5f, -0.5f, 0.5f},  {0.5f, -0.5f, 0.5f},  {0.5f, 0.5f, 0.5f},  {-0.5f, 0.5f, 0.5f}};
    mesh.SetVertices(corners, 8);
    const uint16_t indices[6] = {0, 1, 2, 4, 5, 6};
    mesh.SetIndices(indices, 6, 0, kPrimitiveTriangles);
    mesh.AwakeFromLoad(kAwakeCreatedFromCode);
    return mesh;
}

struct EventLog
{
    std::vector<int> codes;
    static void Record(void* user, Object*, int code) { static_cast<EventLog*>(user)->codes.push_back(code); }
};

class RendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Whatever earlier tests left waiting does not disturb the walk.
        Renderer::UpdateAllRenderersInternal();
    }

    // A mesh renderer on an active game object (layer 5, moved to (10, 0, 0)).
    MeshRenderer& MakeRenderer(Mesh* mesh = nullptr)
    {
        Transform& t = scene.Make("r", nullptr, false);
        t.SetLocalPosition(Vector3f(10, 0, 0));
        t.GetGameObject().SetLayer(5);
        t.GetGameObject().Activate();
        MeshRenderer& r = scene.Produce<MeshRenderer>(CLASS_MeshRenderer);
        if (mesh != nullptr)
            r.SetSharedMesh(PPtr<Mesh>(mesh));
        t.GetGameObject().AddComponentInternal(&r);
        return r;
    }

    TestScene scene;
};

TEST_F(RendererTest, ANewRendererEntersTheSceneAtTheNextUpdateWithItsNodeWritten)
{
    Mesh& mesh = MakeCubeMesh(scene);
    MeshRenderer& r = MakeRenderer(&mesh);
    EXPECT_FALSE(r.IsInScene());
    EXPECT_TRUE(r.IsWaitingForUpdate());

    Renderer::UpdateAllRenderersInternal();
    ASSERT_TRUE(r.IsInScene());
    EXPECT_FALSE(r.IsWaitingForUpdate());
    const Orvik::Scene& s = Orvik::GetScene();
    const SceneNode& node = s.GetRendererNode(r.GetSceneHandle());
    EXPECT_EQ(node.renderer, static_cast<BaseRenderer*>(&r));
    EXPECT_EQ(node.layer, 5u);
    EXPECT_EQ(node.lodGroupIndex, 0);
    EXPECT_EQ(node.lodIndexMask, 0u);
    EXPECT_FALSE(node.dirtyAABB);
    EXPECT_VECTOR3_NEAR(s.GetRendererAABB(r.GetSceneHandle()).m_Center, Vector3f(10, 0, 0), 1e-5f);
    EXPECT_VECTOR3_NEAR(s.GetRendererAABB(r.GetSceneHandle()).m_Extent, Vector3f(0.5f, 0.5f, 0.5f), 1e-5f);

    // A layer change reaches the node; a move queues its box once.
    r.GetGameObject().SetLayer(7);
    EXPECT_EQ(s.GetRendererNode(r.GetSceneHandle()).layer, 7u);
    r.GetTransform().SetLocalPosition(Vector3f(0, 3, 0));
    EXPECT_TRUE(s.GetRendererNode(r.GetSceneHandle()).dirtyAABB);
}

TEST_F(RendererTest, DisablingAVisibleRendererRemovesItAtOnceWithBothEvents)
{
    MeshRenderer& r = MakeRenderer();
    Renderer::UpdateAllRenderersInternal();
    ASSERT_TRUE(r.IsInScene());
    EventLog events;
    r.AddEvent(EventLog::Record, &events);
    r.RendererBecameVisible();
    EXPECT_TRUE(r.IsVisibleInScene());

    r.SetEnabled(false);
    EXPECT_FALSE(r.IsInScene());
    EXPECT_FALSE(r.IsVisibleInScene());
    EXPECT_FALSE(r.IsWaitingForUpdate());
    // Became visible (0), then invisible from the removal and from SetVisible.
    EXPECT_EQ(events.codes, (std::vector<int>{0, 1, 1}));

    // Enabled again: back through the update list.
    r.SetEnabled(true);
    EXPECT_FALSE(r.IsInScene());
    Renderer::UpdateAllRenderersInternal();
    EXPECT_TRUE(r.IsInScene());
    r.RemoveEvent(EventLog::Record, &events);

    // Deactivating the game object takes it out as well.
    r.GetGameObject().Deactivate(Orvik::kDeactivateNormal);
    EXPECT_FALSE(r.IsInScene());
}

// Exposes the cached sorting layer value, which comes from the tag manager.
class SortingProbe : public Renderer
{
public:
    using Renderer::Renderer;
    void SetCachedLayerValue(SInt16 value) { m_SortingLayer = value; }
};

TEST_F(RendererTest, SortingKeysOrderByLayerThenOrderAndRecomputeOnlyOnChange)
{
    struct Case
    {
        SInt16 layer;
        SInt16 order;
        UInt32 key;
    };
    const Case cases[] = {{0, 0, 0x80008000u}, {-1, 5, 0x7FFF8005u}, {0, -32768, 0x80000000u}, {2, 32767, 0x8002FFFFu}};
    for (const Case& c : cases)
    {
        SortingProbe r(kMemBaseObject, kCreateRegistered);
        r.SetCachedLayerValue(c.layer);
        r.SetupSortingOverride();
        r.SetSortingOrder(c.order);
        r.SetupSortingOverride();
        EXPECT_EQ(r.GetSortingKey(), c.key) << c.layer << " " << c.order;
    }

    SortingProbe r(kMemBaseObject, kCreateRegistered);
    r.SetCachedLayerValue(3);
    // The same order and layer ID as stored: nothing is recomputed.
    r.SetSortingOrder(0);
    r.SetSortingLayerID(0);
    EXPECT_EQ(r.GetSortingKey(), 0x80008000u);
    r.SetSortingOrder(1);
    EXPECT_EQ(r.GetSortingKey(), 0x80038001u);
}

TEST_F(RendererTest, SubsetIndicesFollowTheMaterialSlots)
{
    MeshRenderer& r = MakeRenderer();
    r.SetMaterialCount(3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(r.GetSubsetIndex(i), i);
    r.SetSubsetIndex(1, 7);
    EXPECT_EQ(std::vector<UInt32>(r.GetSubsetIndices().begin(), r.GetSubsetIndices().end()), (std::vector<UInt32>{0, 7, 2}));

    MeshRenderer& batched = MakeRenderer();
    batched.SetMaterialCount(3);
    for (int i = 0; i < 3; ++i)
        batched.SetSubsetIndex(i, 4 + i);
    batched.SetMaterialCount(2);
    EXPECT_EQ(std::vector<UInt32>(batched.GetSubsetIndices().begin(), batched.GetSubsetIndices().end()), (std::vector<UInt32>{4, 5}));
    batched.SetMaterialCount(4);
    EXPECT_EQ(std::vector<UInt32>(batched.GetSubsetIndices().begin(), batched.GetSubsetIndices().end()), (std::vector<UInt32>{4, 5, 2, 3}));

    // A reset keeps one slot.
    batched.SmartReset();
    EXPECT_EQ(batched.GetMaterialCount(), 1);
    EXPECT_EQ(batched.GetSubsetIndices().size(), 1u);
}

TEST_F(RendererTest, LightmapIndicesOutsideTheRangeAreRefused)
{
    MeshRenderer& r = MakeRenderer();
    struct Case
    {
        int index;
        int stored;
        bool logged;
    };
    const Case cases[] = {{65536, 0xFFFF, true}, {-2, 0xFFFF, true}, {-1, 0xFFFF, false}, {65535, 0xFFFF, false}, {3, 3, false}};
    for (const Case& c : cases)
    {
        LogCapture log;
        r.SetLightmapIndexInt(c.index, kStaticLightmap);
        EXPECT_EQ(r.GetLightmapIndex(kStaticLightmap), c.stored) << c.index;
        EXPECT_EQ(log.Count("Lightmap index must be less than 65535"), c.logged ? 1 : 0) << c.index;
    }
}

TEST_F(RendererTest, GetAndAssignInstantiatedMaterialGrowsTheSlotsAndReusesTheInstance)
{
    KeepGfxDevices keep;
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    SetRealGfxDevice(&device);
    Material::InitializeClass();
    Kromel::InitKromel();
    // The default shader the default diffuse material is made with.
    Shader* fallback = ProduceObject<Shader>();
    fallback->SetScript("Shader \"T/Fallback\" { SubShader { Pass { } } }");
    fallback->AwakeFromLoad(kAwakeCreatedFromCode);
    Shader::SetBuiltinShadersForTesting(fallback, nullptr);

    MeshRenderer& r = MakeRenderer();
    Material* source = Material::CreateMaterial(*fallback, 0);
    ASSERT_NE(source, nullptr);
    scene.Adopt(source);
    r.SetMaterialCount(1);
    r.SetMaterial(PPtr<Material>(source), 0);

    // Slot 3 does not exist: the copy of the default diffuse material lands
    // there, the list grown to four slots.
    Material* instance = r.GetAndAssignInstantiatedMaterial(3, true);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(r.GetMaterialCount(), 4);
    EXPECT_EQ(r.GetMaterial(0), PPtr<Material>(source));
    EXPECT_EQ(r.GetMaterial(1), PPtr<Material>());
    EXPECT_EQ(r.GetMaterial(2), PPtr<Material>());
    EXPECT_EQ(r.GetMaterial(3), PPtr<Material>(instance));
    EXPECT_NE(std::string(instance->GetName()).find(" (Instance)"), std::string::npos);
    // The second call finds the renderer's own copy.
    EXPECT_EQ(r.GetAndAssignInstantiatedMaterial(3, true), instance);
    EXPECT_EQ(r.GetMaterialCount(), 4);

    Material* first = r.GetAndAssignInstantiatedMaterial(0, true);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, source);
    EXPECT_EQ(std::string(first->GetName()), std::string(source->GetName()) + " (Instance)");
    EXPECT_EQ(r.GetAndAssignInstantiatedMaterial(0, true), first);
    scene.Adopt(first);
    scene.Adopt(instance);
    Material::ResetAllMaterialsCachedPasses();
    Shader::SetBuiltinShadersForTesting(nullptr, nullptr);
    DestroySingleObject(fallback);
}

TEST_F(RendererTest, TheStoredFormReadsBackThroughEveryReader)
{
    MeshRenderer& r = MakeRenderer();
    Transform& root = scene.Make("root", nullptr, false);
    r.SetMaterialCount(2);
    r.SetMaterial(PPtr<Material>(1234), 1);
    r.SetSubsetIndex(0, 9);
    r.SetStaticBatchRoot(PPtr<Transform>(&root));
    r.SetShadowCastingMode(0);
    r.SetLightmapIndexInt(7, kDynamicLightmap);
    r.SetLightmapST(Vector4f(2, 3, 4, 5), kStaticLightmap);
    r.SetSortingOrder(-12);
    r.SetReflectionProbeUsage(3);
    r.SetLightProbeUsage(2);

    auto expectCopy = [&](MeshRenderer& copy)
    {
        EXPECT_EQ(copy.GetMaterialCount(), 2);
        EXPECT_EQ(copy.GetMaterial(1).GetInstanceID(), 1234);
        EXPECT_EQ(std::vector<UInt32>(copy.GetSubsetIndices().begin(), copy.GetSubsetIndices().end()), (std::vector<UInt32>{9, 1}));
        EXPECT_EQ(copy.GetStaticBatchRoot(), PPtr<Transform>(&root));
        EXPECT_EQ(copy.GetShadowCastingMode(), 0);
        EXPECT_EQ(copy.GetLightmapIndex(kDynamicLightmap), 7);
        EXPECT_EQ(copy.GetLightmapIndex(kStaticLightmap), 0xFFFF);
        EXPECT_EQ(copy.GetLightmapST(kStaticLightmap).z, 4.0f);
        EXPECT_EQ(copy.GetSortingOrder(), -12);
        EXPECT_EQ(copy.GetReflectionProbeUsage(), 3);
        // Mode 2 cannot be stored: it was written as false.
        EXPECT_EQ(copy.GetLightProbeUsage(), 0);
    };

    const dynamic_array<UInt8> bytes = WriteObjectToBytes(r);
    EXPECT_EQ(r.GetLightProbeUsage(), 0);
    MeshRenderer* copy = ProduceObject<MeshRenderer>();
    scene.Adopt(copy);
    EXPECT_EQ(ReadObjectFromBytes(*copy, bytes), bytes.size());
    expectCopy(*copy);

    const dynamic_array<UInt8> swapped = WriteObjectToBytes<true>(r);
    MeshRenderer* swappedCopy = ProduceObject<MeshRenderer>();
    scene.Adopt(swappedCopy);
    EXPECT_EQ(ReadObjectFromBytes<true>(*swappedCopy, swapped), swapped.size());
    expectCopy(*swappedCopy);

    TypeTree tree;
    GenerateObjectTree(r, tree);
    MeshRenderer* safeCopy = ProduceObject<MeshRenderer>();
    scene.Adopt(safeCopy);
    SafeReadObjectFromBytes(*safeCopy, tree, bytes);
    expectCopy(*safeCopy);
}

TEST_F(RendererTest, AStaticBatchRootThatIsNoTransformCountsAsNone)
{
    MeshRenderer& r = MakeRenderer();
    Mesh& notATransform = MakeCubeMesh(scene);
    r.SetMaterialCount(1);
    r.SetSubsetIndex(0, 0);
    r.SetStaticBatchRoot(PPtr<Transform>(notATransform.GetInstanceID()));
    EXPECT_EQ(&r.GetTransform(), Renderer::GetIdentityTransform());
    Transform& root = scene.Make("root", nullptr, false);
    r.SetStaticBatchRoot(PPtr<Transform>(&root));
    EXPECT_EQ(&r.GetTransform(), &root);
    // Without subsets the game object's own transform.
    r.ClearSubsetIndices();
    EXPECT_EQ(&r.GetTransform(), r.QueryTransform());
}

TEST_F(RendererTest, TheIdentityTransformIsRegisteredOnceAndGoesWithItsGameObject)
{
    // The transform, then its game object, as a clean-up destroys them.
    auto destroy = [](Transform* transform)
    {
        Orvik::GameObject* go = transform->GetGameObjectPtr();
        DestroySingleObject(transform);
        DestroySingleObject(go);
    };
    // Another test may have made it already: start without one.
    destroy(Renderer::GetIdentityTransform());
    const int before = Object::FindAllDerivedObjects(CLASS_Object, nullptr, false);
    Transform* identity = Renderer::GetIdentityTransform();
    ASSERT_NE(nullptr, identity);
    EXPECT_EQ(identity, Renderer::GetIdentityTransform());
    EXPECT_TRUE(identity->GetLocalToWorldMatrix().IsIdentity());
    // A game object and its transform, each under one ID.
    EXPECT_EQ(before + 2, Object::FindAllDerivedObjects(CLASS_Object, nullptr, false));
    EXPECT_EQ(identity, Object::IDToPointer(identity->GetInstanceID()));
    // Destroyed, it leaves nothing behind, and the next use makes a new one.
    const int id = identity->GetInstanceID();
    destroy(identity);
    EXPECT_EQ(before, Object::FindAllDerivedObjects(CLASS_Object, nullptr, false));
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
    Transform* again = Renderer::GetIdentityTransform();
    ASSERT_NE(nullptr, again);
    EXPECT_NE(id, again->GetInstanceID());
    destroy(again);
}
} // namespace
