// The billboard renderer: its transform information and bounds, scene-driven
// registration with the batch manager and the per-asset renderer lists, the
// per-camera push of materials and meshes, single and batched drawing with
// runs that stay within 16-bit indices, and its stored form.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Graphics/Billboard/BillboardBatchManager.h"
#include "Runtime/Graphics/Billboard/BillboardRenderer.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/VertexData/GenericDynamicVBO.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Testing/RecordingGfxDevice.h"
#include "Testing/TransferTestSupport.h"
#include "Testing/TransformTestSupport.h"

namespace
{
// Puts billboard renderers on game objects and checks what they leave behind in the batch manager,
// in the per-asset lists and in the calls kept by a recording device. A renderer first stores its
// asset, then registers when the renderer update takes it into the scene; the camera callbacks
// later push changed materials and meshes to it. Drawing tests refresh the transform information
// where they have moved a renderer, build instances from it, and call Render or RenderMultiple.
// The fixture shares one device, material and camera among the objects of a test.
constexpr float kRendererTestPi = 3.14159265f;

// The null device with a real dynamic buffer; it keeps the "_InstanceData"
// of every property block set and the instance floats of every billboard batch.
class BillboardRendererDevice : public RecordingGfxDevice
{
public:
    // Batched drawing gets a real GenericDynamicVBO on this device, so its draws are recorded as
    // "DrawBuffers" calls, just like those of single meshes.
    DynamicVBO* CreateDynamicVBO() override { return ORVIK_NEW(GenericDynamicVBO, kMemGfxDevice)(*this, kGfxBufferModeDynamic, 0, 0); }
    void SetMaterialProperties(const MaterialPropertyBlock& block) override
    {
        // Blocks without the property are passed over, so the size of instanceData counts blocks
        // that describe a billboard. The next check is independent: a block holding both
        // properties is counted in both places.
        if (const Vector4f* v = block.FindVector(Kromel::FastPropertyName("_InstanceData")))
            instanceData.push_back(*v);
        if (block.FindVector(Kromel::FastPropertyName("_BillboardTangent")) != nullptr)
            ++cameraBlocks;
        RecordingGfxDevice::SetMaterialProperties(block);
    }
    void BeginDynamicBatching(const ChannelAssigns& channels, uint32_t channelsInVBO, uint32_t stride, VertexDeclaration* decl,
                              size_t maxVertices, size_t maxIndices, GfxPrimitiveType topology) override
    {
        // Keeps the sizes asked for when the batch begins; the limit test compares them with the
        // vertices and indices of its runs.
        batchVertices.push_back(static_cast<uint32_t>(maxVertices));
        batchIndices.push_back(static_cast<uint32_t>(maxIndices));
        RecordingGfxDevice::BeginDynamicBatching(channels, channelsInVBO, stride, decl, maxVertices, maxIndices, topology);
    }
    void DynamicBatchBillboards(const void* const* billboards, uint32_t count, const float* floats, uint32_t floatCount) override
    {
        // Copies the floats, so the tests can read them after the call has returned. There is one
        // entry per call, which makes the size of records the number of billboard batches.
        records.emplace_back(floats, floats + floatCount);
        RecordingGfxDevice::DynamicBatchBillboards(billboards, count, floats, floatCount);
    }

    std::vector<Vector4f> instanceData;
    int cameraBlocks = 0;
    std::vector<uint32_t> batchVertices, batchIndices;
    std::vector<std::vector<float>> records;
};

// Makes the recording device both the current and the real device while it lives, then puts the
// earlier two back. The earlier pointers are read by the member initializers, which run before the
// constructor body replaces them; moving those reads after the setters would restore the wrong
// device.
struct RendererDeviceScope
{
    RendererDeviceScope()
    {
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
    }
    ~RendererDeviceScope()
    {
        // Vertex formats cached during the test are released while this device is still current
        // and alive, since the device member is destroyed right after this body. Without a manager
        // there is nothing to release.
        if (MeshVertexFormatManager* formats = GetMeshVertexFormatManagerPtr())
            formats->ReleaseAll();
        SetGfxDevice(main);
        SetRealGfxDevice(real);
    }
    GfxDevice* main = GetUncheckedGfxDevice();
    GfxDevice* real = GetUncheckedRealGfxDevice();
    BillboardRendererDevice device;
};

// Stands in for the channels a material pass would return, so the tests can draw without setting a
// pass: position, colour and two texture coordinates, bound one to one.
ChannelAssigns RendererTestChannels()
{
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    channels.Bind(kShaderChannelTexCoord1, kVertexCompTexCoord1);
    return channels;
}

class BillboardRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Works off renderer changes still pending, so that the later updates deal with this
        // test's own objects.
        Renderer::UpdateAllRenderersInternal();
        manager = GetBillboardBatchManager();
        // A fatal failure in SetUp keeps the test body from running, so the tests use manager and
        // the renderer map without checking them again.
        ASSERT_NE(manager, nullptr);
        ASSERT_NE(BillboardRenderer::GetAssetRenderersMap(), nullptr);
        material = &scene.Produce<Material>(CLASS_Material);
        material->Reset();
        material->AwakeFromLoad(kAwakeCreatedFromCode);
        camera = &scene.Produce<Camera>(CLASS_Camera);
    }

    // An asset of two images over a quad, or over `vertices` vertices and
    // `indices` indices (triangles of the first three vertices).
    BillboardAsset& MakeAsset(uint32_t vertices = 4, uint32_t indices = 6)
    {
        BillboardAsset& asset = scene.Produce<BillboardAsset>(CLASS_BillboardAsset);
        asset.SetName("Tree");
        Billboard& b = asset.GetDataForEditing();
        // These numbers fix the bounds expected below: the centre height is 1 + 2 / 2 = 2, and the
        // extents are 4 / 2 = 2 across, 2 / 2 = 1 up and 1 in depth.
        b.width = 4.0f;
        b.bottom = 1.0f;
        b.height = 2.0f;
        b.imageTexCoords = {Vector4f(0, 0, 0.5f, 1), Vector4f(0.5f, 0, 0.5f, 1)};
        b.rotated = {0, 0};
        if (vertices == 4 && indices == 6)
        {
            b.vertices = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
            b.indices = {0, 1, 2, 0, 2, 3};
        }
        else
        {
            // Here the counts matter, not the shape: the vertices share one point and the indices
            // repeat 0, 1, 2. Pass at least three vertices and a multiple of three indices, or the
            // batching check refuses the asset and its renderers get no mesh.
            b.vertices.resize_initialized(vertices, Vector2f(0.5f, 0.5f));
            for (uint32_t i = 0; i < indices; ++i)
                b.indices.push_back(static_cast<UInt16>(i % 3));
        }
        b.material = material;
        return asset;
    }

    // A renderer of the asset on an active game object; `enter` runs the
    // renderer update so that it joins the scene.
    // With `adopt` false the test destroys the renderer itself.
    BillboardRenderer& MakeRenderer(BillboardAsset* asset, const Vector3f& position = Vector3f::zero, bool enter = true, bool adopt = true)
    {
        Transform& t = scene.Make("billboard", nullptr, false);
        t.SetLocalPosition(position);
        t.GetGameObject().Activate();
        // An adopted renderer belongs to the scene helper; otherwise the caller must destroy it,
        // and adopting it as well would have it destroyed twice.
        BillboardRenderer& r =
            adopt ? scene.Produce<BillboardRenderer>(CLASS_BillboardRenderer)
                  : *static_cast<BillboardRenderer*>(Object::Produce(CLASS_BillboardRenderer, 0, kMemBaseObject, kCreateRegistered));
        r.Reset();
        // Set before the renderer has joined the scene, so the asset is just stored here;
        // registration follows in the renderer update below, or later if `enter` is false.
        r.SetBillboard(PPtr<BillboardAsset>(asset));
        t.GetGameObject().AddComponentInternal(&r);
        if (enter)
            Renderer::UpdateAllRenderersInternal();
        return r;
    }

    // Gives 0 both when the manager has no record of the asset and when the record has no users
    // left.
    int RefCount(BillboardAsset& asset)
    {
        BillboardBatchManager::BillboardAssetData* data = nullptr;
        return manager->FindData(PPtr<BillboardAsset>(&asset), data) ? data->m_RefCount : 0;
    }

    // The renderers listed for the asset, front to back.
    std::vector<BillboardRenderer*> Listed(BillboardAsset& asset)
    {
        std::vector<BillboardRenderer*> listed;
        BillboardRenderer::AssetRenderersMap& map = *BillboardRenderer::GetAssetRenderersMap();
        auto it = map.find(asset.GetInstanceID());
        // An asset without an entry, or with an entry that has no list, gives an empty vector, so
        // callers need not tell the two apart.
        if (it != map.end() && it->second.m_Renderers != nullptr)
            for (ListNode<BillboardRenderer>& node : *it->second.m_Renderers)
                listed.push_back(node.GetData());
        return listed;
    }

    // Stands in for the start of a camera's rendering. Edits to an asset reach the manager's mesh
    // and the renderers' pointers through these callbacks, so a test must run them before it looks
    // for the result.
    void RunCameraCallbacks() { GlobalCallbacks::Get().beforeCameraRender.Invoke(*camera); }

    static BatchInstanceData Instance(BillboardRenderer& r)
    {
        // Fields not set below stay zero. The matrix is copied, so a test that moves a renderer
        // must call RefreshTransformInfo before making the instance.
        BatchInstanceData instance{};
        instance.xform = r.GetTransformInfo().worldMatrix;
        instance.renderer = &r;
        instance.xformType = r.GetTransformInfo().transformType;
        return instance;
    }

    // The device first: the scene's renderers and meshes go while it is current.
    RendererDeviceScope scope;
    BillboardBatchManager* manager = nullptr;
    Material* material = nullptr;
    Camera* camera = nullptr;
    TestScene scene;
};
} // namespace

TEST_F(BillboardRendererTest, AFreshRendererCastsNoShadowsAndUsesNoProbes)
{
    BillboardRenderer& r = scene.Produce<BillboardRenderer>(CLASS_BillboardRenderer);
    EXPECT_EQ(r.GetRendererType(), kRendererBillboard);
    EXPECT_EQ(r.GetShadowCastingMode(), kShadowCastingOff);
    EXPECT_FALSE(r.GetReceiveShadows());
    EXPECT_EQ(r.GetLightProbeUsage(), 0);
    EXPECT_EQ(r.GetReflectionProbeUsage(), 0);
    EXPECT_EQ(r.GetMaterialCount(), 1);
    EXPECT_EQ(r.GetMaterial(0).GetInstanceID(), 0);
    // Batching is refused while the renderer is unregistered; the test of shared records sees it
    // allowed after registration.
    EXPECT_FALSE(r.AllowsBatching());
    const Object::RTTI* rtti = Object::ClassIDToRTTI(CLASS_BillboardRenderer);
    ASSERT_NE(rtti, nullptr);
    EXPECT_TRUE(rtti->isSealed);
    EXPECT_EQ(rtti->base, Object::ClassIDToRTTI(CLASS_Renderer));
}

TEST_F(BillboardRendererTest, TheWorldMatrixKeepsScaleAndTheTurnAboutYGoesToTheShader)
{
    BillboardAsset& asset = MakeAsset();
    struct Case
    {
        float degrees;
        float rotation;
    };
    // A negative turn comes back as its positive equal: -90 degrees is -pi/2, and adding 2 pi
    // gives the expected 3 pi/2.
    for (const Case& c : {Case{90.0f, kRendererTestPi / 2}, Case{-90.0f, 3 * kRendererTestPi / 2}, Case{0.0f, 0.0f}})
    {
        SCOPED_TRACE(c.degrees);
        BillboardRenderer& r = MakeRenderer(&asset, Vector3f(5, 6, 7));
        Transform& t = r.GetGameObject().GetTransform();
        t.SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), c.degrees * kRendererTestPi / 180.0f));
        t.SetLocalScale(Vector3f(2, 3, 4));
        // Brings the rotation and scale just set into the transform information read below.
        r.RefreshTransformInfo();
        const Matrix4x4f& m = r.GetTransformInfo().worldMatrix;
        Matrix4x4f expected;
        // The x scale serves both horizontal axes, so a scale of (2, 3, 4) becomes (2, 3, 2) and
        // the z scale of 4 is dropped. The rotation is left out of the matrix and checked
        // separately through GetRotation.
        expected.SetTRS(Vector3f(5, 6, 7), Quaternionf::identity(), Vector3f(2, 3, 2));
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(m.m_Data[i], expected.m_Data[i], 1e-4f) << i;
        EXPECT_NEAR(r.GetRotation(), c.rotation, 1e-4f);
        EXPECT_NEAR(r.GetWidthScale(), 2.0f, 1e-4f);
        EXPECT_NEAR(r.GetHeightScale(), 3.0f, 1e-4f);
        // World bounds: the local box (centre (0, 2, 0), extents (2, 1, 1))
        // through that matrix.
        AABB world;
        r.GetWorldAABB(world);
        // The local centre height 2 times the height scale 3, plus the position 6, gives 12. In
        // depth the extent 1 times 2 gives 2; the unused z scale would have given 4.
        EXPECT_NEAR(world.m_Center.y, 6 + 2 * 3, 1e-4f);
        EXPECT_NEAR(world.m_Extent.z, 2.0f, 1e-4f);

        ASSERT_NE(r.GetBatchMaterial(), nullptr);
        ASSERT_NE(r.GetBatchMesh(), nullptr);
        // The device outlives the rounds of this loop, so the recorded lists are emptied here,
        // while draws are compared with the count taken just before Render.
        scope.device.instanceData.clear();
        scope.device.cameraBlocks = 0;
        const int draws = scope.device.CountCalls("DrawBuffers");
        r.Render(0, RendererTestChannels());
        ASSERT_EQ(scope.device.instanceData.size(), 1u);
        const Vector4f& v = scope.device.instanceData[0];
        // A single draw passes scales of 1 because the world matrix already holds 2 and 3; passing
        // them here too would scale the billboard twice. The turn is not in the matrix, so it has
        // to travel in z.
        EXPECT_EQ(v.x, 1.0f);
        EXPECT_EQ(v.y, 1.0f);
        EXPECT_NEAR(v.z, c.rotation, 1e-4f);
        EXPECT_EQ(v.w, 0.0f);
        EXPECT_EQ(scope.device.cameraBlocks, 1);
        EXPECT_EQ(scope.device.CountCalls("DrawBuffers"), draws + 1);
    }
}

TEST_F(BillboardRendererTest, LocalBoundsAreHalfTheHeightDeep)
{
    BillboardAsset& asset = MakeAsset();
    BillboardRenderer& r = MakeRenderer(&asset);
    AABB local;
    r.GetLocalAABB(local);
    EXPECT_EQ(local.m_Center, Vector3f(0, 2, 0));
    EXPECT_EQ(local.m_Extent, Vector3f(2, 1, 1));
    // Without an asset the box is empty.
    BillboardRenderer& none = MakeRenderer(nullptr);
    none.GetLocalAABB(local);
    EXPECT_EQ(local.m_Center, Vector3f::zero);
    EXPECT_EQ(local.m_Extent, Vector3f::zero);
}

TEST_F(BillboardRendererTest, RenderersOfOneAssetShareOneRecordTheLaterFirst)
{
    BillboardAsset& asset = MakeAsset();
    BillboardRenderer& first = MakeRenderer(&asset);
    // Not adopted by the scene, because this test destroys it by hand further down.
    BillboardRenderer& second = MakeRenderer(&asset, Vector3f::zero, true, false);
    EXPECT_TRUE(first.IsRegistered());
    EXPECT_TRUE(second.IsRegistered());
    EXPECT_EQ(RefCount(asset), 2);
    // A newly registered renderer goes to the front of the list, so the order is the reverse of
    // joining.
    EXPECT_EQ(Listed(asset), (std::vector<BillboardRenderer*>{&second, &first}));
    // Both draw with the batch's material and the asset's mesh.
    EXPECT_EQ(first.GetBatchMaterial(), manager->GetMaterial(PPtr<BillboardAsset>(&asset)));
    EXPECT_EQ(second.GetBatchMesh(), manager->GetMesh(PPtr<BillboardAsset>(&asset)));
    EXPECT_TRUE(second.AllowsBatching());
    // Material slot 0 reports the batch's material once the renderer is registered, where a fresh
    // renderer reports none.
    EXPECT_EQ(second.GetMaterial(0).GetInstanceID(), second.GetBatchMaterial()->GetInstanceID());

    // Leaving the scene gives the registration back.
    first.SetEnabled(false);
    // Disabling takes effect in this update, which gives up the batch material along with the
    // registration.
    Renderer::UpdateAllRenderersInternal();
    EXPECT_FALSE(first.IsRegistered());
    EXPECT_EQ(first.GetBatchMaterial(), nullptr);
    EXPECT_EQ(RefCount(asset), 1);
    EXPECT_EQ(Listed(asset), std::vector<BillboardRenderer*>{&second});
    // A destroyed renderer leaves too; the next camera drops the empty record.
    DestroySingleObject(&second);
    // No renderer update has run since the destruction, so destroying the renderer must itself
    // give the registration back.
    EXPECT_EQ(RefCount(asset), 0);
    RunCameraCallbacks();
    EXPECT_EQ(BillboardRenderer::GetAssetRenderersMap()->count(asset.GetInstanceID()), 0u);
}

TEST_F(BillboardRendererTest, AChangedOutlineReachesEveryRendererBeforeTheCameraRenders)
{
    BillboardAsset& asset = MakeAsset();
    BillboardRenderer& a = MakeRenderer(&asset);
    BillboardRenderer& b = MakeRenderer(&asset);
    RunCameraCallbacks();
    ASSERT_NE(a.GetBatchMesh(), nullptr);
    // Keeps the instance ID and not the pointer: the old mesh may be gone after the rebuild, and a
    // new one could even lie at the same address.
    const int old = a.GetBatchMesh()->GetInstanceID();
    // Editing the data is the whole change; no call announces it. The next camera callbacks have
    // to notice the moved vertex and replace the mesh.
    asset.GetDataForEditing().vertices[2] = Vector2f(0.5f, 1.0f);
    RunCameraCallbacks();
    Mesh* rebuilt = manager->GetMesh(PPtr<BillboardAsset>(&asset));
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_NE(rebuilt->GetInstanceID(), old);
    EXPECT_EQ(a.GetBatchMesh(), rebuilt);
    EXPECT_EQ(b.GetBatchMesh(), rebuilt);
    // An asset that can no longer be batched leaves them nothing to draw.
    asset.GetDataForEditing().imageTexCoords.clear();
    // The flags go together with the images so that their counts still agree at 0. The asset is
    // then refused for having no images, the case that logs no error, and not for a mismatch.
    asset.GetDataForEditing().rotated.clear();
    RunCameraCallbacks();
    EXPECT_EQ(a.GetBatchMaterial(), nullptr);
    EXPECT_EQ(b.GetBatchMesh(), nullptr);
}

TEST_F(BillboardRendererTest, TheBillboardIsOnlyStoredUntilTheRendererIsInTheScene)
{
    BillboardAsset& one = MakeAsset();
    BillboardAsset& two = MakeAsset();
    // Joining is held back so that the next SetBillboard happens outside the scene, where it must
    // touch neither the reference count nor the list.
    BillboardRenderer& r = MakeRenderer(nullptr, Vector3f::zero, false);
    r.SetBillboard(PPtr<BillboardAsset>(&one));
    EXPECT_EQ(r.GetBillboard().GetInstanceID(), one.GetInstanceID());
    EXPECT_FALSE(r.IsRegistered());
    EXPECT_EQ(RefCount(one), 0);
    EXPECT_TRUE(Listed(one).empty());

    Renderer::UpdateAllRenderersInternal();
    ASSERT_TRUE(r.IsRegistered());
    EXPECT_EQ(RefCount(one), 1);
    // While registered a new billboard moves the registration at once.
    r.SetBillboard(PPtr<BillboardAsset>(&two));
    EXPECT_TRUE(r.IsRegistered());
    EXPECT_EQ(RefCount(one), 0);
    EXPECT_EQ(RefCount(two), 1);
    EXPECT_TRUE(Listed(one).empty());
    EXPECT_EQ(Listed(two), std::vector<BillboardRenderer*>{&r});
    AABB local;
    r.GetLocalAABB(local);
    EXPECT_EQ(local.m_Extent, Vector3f(2, 1, 1));
}

TEST_F(BillboardRendererTest, BatchedInstancesCarryTheirScaleAndTurnAndCombiningOffDrawsEachAlone)
{
    BillboardAsset& asset = MakeAsset();
    std::vector<BatchInstanceData> instances;
    for (int i = 0; i < 3; ++i)
    {
        BillboardRenderer& r = MakeRenderer(&asset, Vector3f(float(i), 0, 0));
        Transform& t = r.GetGameObject().GetTransform();
        t.SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), kRendererTestPi / 2));
        t.SetLocalScale(Vector3f(2, 3, 4));
        r.RefreshTransformInfo();
        instances.push_back(Instance(r));
    }
    RenderMultipleMeshData data;
    data.instances = instances.data();
    data.count = 3;
    const ChannelAssigns channels = RendererTestChannels();
    static_cast<BillboardRenderer*>(instances[0].renderer)->RenderMultiple(data, channels);
    ASSERT_EQ(scope.device.records.size(), 1u);
    const std::vector<float>& f = scope.device.records[0];
    // Eight floats per instance make 3 * 8 = 24, so the second instance starts at 8. Its x
    // position is 1; its width scale, height scale, turn and a final 0 stand at 12 to 15. Unlike a
    // single draw, a batch carries the scales here.
    ASSERT_EQ(f.size(), 24u);
    EXPECT_EQ(f[8], 1.0f); // the second instance's position
    EXPECT_NEAR(f[12], 2.0f, 1e-4f);
    EXPECT_NEAR(f[13], 3.0f, 1e-4f);
    EXPECT_NEAR(f[14], kRendererTestPi / 2, 1e-4f);
    EXPECT_EQ(f[15], 0.0f);
    // One draw: the batch's.
    EXPECT_EQ(scope.device.CountCalls("DrawBuffers"), 1);

    // With combining off the three instances go out one by one and no billboard batch is begun.
    // The recorded calls are cleared first because the count checked below is a total.
    data.allowDynamicBatching = false;
    scope.device.ClearCalls();
    scope.device.records.clear();
    static_cast<BillboardRenderer*>(instances[0].renderer)->RenderMultiple(data, channels);
    EXPECT_TRUE(scope.device.records.empty());
    EXPECT_EQ(scope.device.CountCalls("DrawBuffers"), 3);
}

TEST_F(BillboardRendererTest, RunsStayWithinSixteenBitIndices)
{
    // Per instance (vertices, indices): what runs the instances are cut into.
    struct Case
    {
        const char* what;
        std::vector<std::pair<uint32_t, uint32_t>> shapes;
        // Exclusive end positions, one per run: {2, 3} means that instances 0 and 1 form the first
        // run and instance 2 the second.
        std::vector<int> ends;
    };
    // Worked through the rows: 30,000 + 30,000 = 60,000 vertices fit, and a third 30,000 would
    // make 90,000. 30,000 + 35,535 is exactly 65,535, so the next 4 vertices open a new run. Two
    // times 12,000 indices is 24,000, and a third would make 36,000. The 33,000 indices exceed the
    // limit alone, so that instance ends the run before it and shares its own with nobody.
    const std::vector<Case> cases = {
        {"small outlines share one run", {{4, 6}, {4, 6}, {4, 6}}, {3}},
        {"the instance passing 65,535 vertices starts the next run", {{30000, 3}, {30000, 3}, {30000, 3}}, {2, 3}},
        {"exactly 65,535 vertices still fit", {{30000, 3}, {35535, 3}, {4, 6}}, {2, 3}},
        {"the instance passing 32,000 indices starts the next run", {{4, 12000}, {4, 12000}, {4, 12000}}, {2, 3}},
        {"one instance above the limit is a run of its own", {{4, 6}, {4, 33000}, {4, 6}}, {1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<BatchInstanceData> instances;
        // A new asset is made per shape, so the instances have meshes of their own even where the
        // counts are equal.
        for (const auto& shape : c.shapes)
            instances.push_back(Instance(MakeRenderer(&MakeAsset(shape.first, shape.second))));
        // The cuts are computed from mesh sizes, so an asset refused by the batching check would
        // spoil the expected numbers; the test stops here in that case.
        for (const BatchInstanceData& instance : instances)
            ASSERT_NE(static_cast<BillboardRenderer*>(instance.renderer)->GetBatchMesh(), nullptr);
        dynamic_array<int> ends(kMemTempAlloc);
        BillboardRenderer::CutIntoRuns(instances.data(), int(instances.size()), true, ends);
        EXPECT_EQ(std::vector<int>(ends.begin(), ends.end()), c.ends);
        // The same meshes listed directly (a tree's billboards) are cut alike.
        std::vector<const Mesh*> meshes;
        for (const BatchInstanceData& instance : instances)
            meshes.push_back(static_cast<BillboardRenderer*>(instance.renderer)->GetBatchMesh());
        // `ends` still holds the result of the first call. The whole array is compared, so
        // CutIntoRuns must replace the old content and not append to it.
        BillboardRenderer::CutIntoRuns(meshes.data(), int(meshes.size()), true, ends);
        EXPECT_EQ(std::vector<int>(ends.begin(), ends.end()), c.ends);
    }
}

TEST_F(BillboardRendererTest, AnInstanceAboveTheLimitsIsDrawnAloneAndTheOthersBatched)
{
    BillboardAsset& small = MakeAsset();
    // 33,000 indices are above the run limit of 32,000, yet form whole triangles over valid
    // vertices, so the asset is still accepted and gets a mesh.
    BillboardAsset& large = MakeAsset(4, 33000);
    std::vector<BatchInstanceData> instances;
    // The large asset in the middle cuts the five instances into runs ending at 2, 3 and 5, which
    // keeps the small ones on either side from sharing a batch.
    for (BillboardAsset* asset : {&small, &small, &large, &small, &small})
        instances.push_back(Instance(MakeRenderer(asset)));
    RenderMultipleMeshData data;
    data.instances = instances.data();
    data.count = int(instances.size());
    static_cast<BillboardRenderer*>(instances[0].renderer)->RenderMultiple(data, RendererTestChannels());
    // Two batches of two small instances; the large one through its mesh.
    EXPECT_EQ(scope.device.batchVertices, (std::vector<uint32_t>{8, 8}));
    EXPECT_EQ(scope.device.CountCalls("DrawBuffers"), 3);
    for (uint32_t indices : scope.device.batchIndices)
        EXPECT_LE(indices, BillboardRenderer::kMaxRunIndices);
}

TEST_F(BillboardRendererTest, TheStoredFormEndsWithTheBillboardReference)
{
    BillboardAsset& asset = MakeAsset();
    BillboardRenderer& r = MakeRenderer(&asset, Vector3f::zero, false);
    TypeTree typeTree;
    GenerateObjectTree(r, typeTree);
    std::string tree;
    typeTree.Root().DebugPrint(tree);
    const size_t billboard = tree.find("m_Billboard");
    ASSERT_NE(billboard, std::string::npos) << tree;
    EXPECT_NE(tree.find("PPtr<BillboardAsset>", billboard), std::string::npos) << tree;
    // A missing m_SortingOrder fails here as well, since npos is greater than any position found.
    EXPECT_LT(tree.find("m_SortingOrder"), billboard) << tree;

    const dynamic_array<UInt8> bytes = WriteObjectToBytes(r);
    BillboardRenderer& copy = scene.Produce<BillboardRenderer>(CLASS_BillboardRenderer);
    // Reading must use up exactly the bytes written, which shows that both directions agree on the
    // layout to its end.
    EXPECT_EQ(ReadObjectFromBytes(copy, bytes), bytes.size());
    EXPECT_EQ(copy.GetBillboard().GetInstanceID(), asset.GetInstanceID());
}
