// The billboard batch manager: batching by material and image count, slots,
// registration counts, the per-asset meshes and the batch materials.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/Graphics/Billboard/BillboardAsset.h"
#include "Runtime/Graphics/Billboard/BillboardBatchManager.h"
#include "Runtime/Graphics/Mesh/VertexData/GenericDynamicVBO.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/OrvikPropertySheet.h"
#include "Testing/LogCapture.h"
#include "Testing/RecordingGfxDevice.h"
#include "Testing/TransferTestSupport.h"
#include "Testing/SettingsTestSupport.h"

namespace
{
class BillboardBatchManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager = GetBillboardBatchManager();
        ASSERT_NE(manager, nullptr);
        ASSERT_TRUE(manager->GetAssetTable().empty());
        material = MakeMaterial();
    }

    void TearDown() override
    {
        for (BillboardAsset* asset : assets)
        {
            BillboardBatchManager::BillboardAssetData* data = nullptr;
            while (manager->FindData(PPtr<BillboardAsset>(asset), data))
                manager->Unregister(PPtr<BillboardAsset>(asset));
            DestroySingleObject(asset);
        }
        for (Material* m : materials)
            DestroySingleObject(m);
        for (Camera* c : cameras)
            DestroySingleObject(c);
    }

    Material* MakeMaterial()
    {
        Material* m = ORVIK_NEW(Material, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
        Object::AllocateAndAssignInstanceID(m);
        m->Reset();
        m->AwakeFromLoad(kAwakeCreatedFromCode);
        materials.push_back(m);
        return m;
    }

    BillboardAsset* MakeAsset(int images, Material* with = nullptr, const char* name = "Tree")
    {
        BillboardAsset* asset = ProduceObject<BillboardAsset>();
        asset->SetName(name);
        Billboard& b = asset->GetDataForEditing();
        b.width = 2.0f;
        b.bottom = 0.5f;
        b.height = 3.0f;
        for (int i = 0; i < images; ++i)
        {
            b.imageTexCoords.push_back(Vector4f(i * 0.01f, 0.5f, 0.25f, 0.125f));
            b.rotated.push_back(static_cast<UInt8>(i == 1));
        }
        b.vertices = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
        b.indices = {0, 1, 2, 0, 2, 3};
        b.material = with != nullptr ? with : material;
        assets.push_back(asset);
        return asset;
    }

    BillboardBatchManager::BillboardAssetData& Data(BillboardAsset* asset)
    {
        BillboardBatchManager::BillboardAssetData* data = nullptr;
        EXPECT_TRUE(manager->FindData(PPtr<BillboardAsset>(asset), data));
        static BillboardBatchManager::BillboardAssetData none;
        return data != nullptr ? *data : none;
    }

    int SlotOf(BillboardAsset* asset)
    {
        BillboardBatchManager::BillboardAssetData& data = Data(asset);
        if (data.m_Batch == nullptr)
            return -1;
        for (size_t i = 0; i < data.m_Batch->m_Assets.size(); ++i)
            if (data.m_Batch->m_Assets[i] != nullptr && data.m_Batch->m_Assets[i]->first == asset->GetInstanceID())
                return static_cast<int>(i);
        return -1;
    }

    // A camera placed by its camera-to-world matrix's columns.
    Camera& MakeCamera(const Vector3f& right, const Vector3f& up, const Vector3f& forward)
    {
        Camera* camera = ProduceObject<Camera>();
        cameras.push_back(camera);
        Matrix4x4f toWorld;
        toWorld.SetIdentity();
        const Vector3f columns[3] = {right, up, forward};
        for (int c = 0; c < 3; ++c)
        {
            toWorld.Get(0, c) = columns[c].x;
            toWorld.Get(1, c) = columns[c].y;
            toWorld.Get(2, c) = columns[c].z;
        }
        Matrix4x4f toCamera;
        InvertMatrix4x4_Full(toWorld.GetPtr(), toCamera.GetPtr());
        camera->SetWorldToCameraMatrix(toCamera);
        return *camera;
    }

    BillboardBatchManager* manager = nullptr;
    std::vector<Camera*> cameras;
    Material* material = nullptr;
    std::vector<BillboardAsset*> assets;
    std::vector<Material*> materials;
};
} // namespace

TEST_F(BillboardBatchManagerTest, FourAssetsFillABatchAndTheFifthStartsAnother)
{
    std::vector<BillboardAsset*> five;
    for (int i = 0; i < 5; ++i)
    {
        five.push_back(MakeAsset(4));
        manager->Register(PPtr<BillboardAsset>(five.back()));
    }
    ASSERT_EQ(manager->GetBatches().size(), 2u);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(Data(five[i]).m_Batch, Data(five[0]).m_Batch);
        EXPECT_EQ(SlotOf(five[i]), i);
    }
    EXPECT_NE(Data(five[4]).m_Batch, Data(five[0]).m_Batch);
    EXPECT_EQ(SlotOf(five[4]), 0);
}

TEST_F(BillboardBatchManagerTest, BatchesHoldAtMost32ImagesAndOneMaterialHash)
{
    struct Case
    {
        int first, second;
        bool otherMaterial;
        size_t batches;
    };
    const Case cases[] = {{20, 13, false, 2}, {20, 12, false, 1}, {4, 4, true, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.first) + " + " + std::to_string(c.second));
        Material* other = MakeMaterial();
        other->SetShaderKeywords(std::string(c.otherMaterial ? "OTHER" : ""));
        BillboardAsset* a = MakeAsset(c.first);
        BillboardAsset* b = MakeAsset(c.second, c.otherMaterial ? other : material);
        manager->Register(PPtr<BillboardAsset>(a));
        manager->Register(PPtr<BillboardAsset>(b));
        EXPECT_EQ(manager->GetBatches().size(), c.batches);
        manager->Unregister(PPtr<BillboardAsset>(a));
        manager->Unregister(PPtr<BillboardAsset>(b));
        EXPECT_TRUE(manager->GetBatches().empty());
    }
}

TEST_F(BillboardBatchManagerTest, TooManyImagesLogTheErrorAndGetNothing)
{
    BillboardAsset* big = MakeAsset(33, nullptr, "BigOak");
    LogCapture log;
    manager->Register(PPtr<BillboardAsset>(big));
    const std::vector<std::string> errors = log.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Tree 'BigOak' have too many billboard images (max 32)."), std::string::npos);
    EXPECT_EQ(manager->GetMesh(PPtr<BillboardAsset>(big)), nullptr);
    EXPECT_EQ(manager->GetMaterial(PPtr<BillboardAsset>(big)), nullptr);
    EXPECT_EQ(manager->GetMaterialIntermediate(PPtr<BillboardAsset>(big)), nullptr);
    EXPECT_TRUE(manager->GetBatches().empty());
}

TEST_F(BillboardBatchManagerTest, RegistrationsAreCountedAndTheLastRemovesBatchAndMaterials)
{
    BillboardAsset* asset = MakeAsset(4);
    const PPtr<BillboardAsset> ref(asset);
    manager->Register(ref);
    manager->Register(ref);
    Material* batchMaterial = manager->GetMaterial(ref);
    Material* intermediate = manager->GetMaterialIntermediate(ref);
    ASSERT_NE(batchMaterial, nullptr);
    ASSERT_NE(intermediate, nullptr);
    EXPECT_NE(batchMaterial, intermediate);
    const int materialID = batchMaterial->GetInstanceID();
    const int intermediateID = intermediate->GetInstanceID();
    const int meshID = manager->GetMesh(ref)->GetInstanceID();

    manager->Unregister(ref);
    EXPECT_EQ(manager->GetMaterial(ref), batchMaterial);
    EXPECT_EQ(manager->GetBatches().size(), 1u);

    manager->Unregister(ref);
    BillboardBatchManager::BillboardAssetData* data = nullptr;
    EXPECT_FALSE(manager->FindData(ref, data));
    EXPECT_TRUE(manager->GetBatches().empty());
    EXPECT_EQ(Object::IDToPointer(materialID), nullptr);
    EXPECT_EQ(Object::IDToPointer(intermediateID), nullptr);
    EXPECT_EQ(Object::IDToPointer(meshID), nullptr);
    // A reference to nothing and an unknown asset change nothing.
    manager->Register(PPtr<BillboardAsset>());
    manager->Unregister(ref);
    EXPECT_TRUE(manager->GetAssetTable().empty());
}

TEST_F(BillboardBatchManagerTest, AFreedSlotIsReused)
{
    BillboardAsset* a = MakeAsset(2);
    BillboardAsset* b = MakeAsset(2);
    BillboardAsset* c = MakeAsset(2);
    BillboardAsset* d = MakeAsset(2);
    for (BillboardAsset* asset : {a, b, c})
        manager->Register(PPtr<BillboardAsset>(asset));
    manager->Unregister(PPtr<BillboardAsset>(b));
    manager->Register(PPtr<BillboardAsset>(d));
    EXPECT_EQ(SlotOf(d), 1);
    EXPECT_EQ(Data(d).m_Batch, Data(a).m_Batch);
}

TEST_F(BillboardBatchManagerTest, UnfitAssetsStayRegisteredButUnbatched)
{
    BillboardAsset* noImages = MakeAsset(0);
    BillboardAsset* noMaterial = MakeAsset(2);
    noMaterial->SetMaterial(nullptr);
    BillboardAsset* badIndices = MakeAsset(2, nullptr, "Broken");
    badIndices->GetDataForEditing().indices[2] = 9;
    // A material reference (as data may hold) naming an object of another class.
    Camera* notAMaterial = ProduceObject<Camera>();
    cameras.push_back(notAMaterial);
    BillboardAsset* wrongClass = MakeAsset(2);
    wrongClass->GetDataForEditing().material = PPtr<Material>(notAMaterial->GetInstanceID());
    LogCapture log;
    for (BillboardAsset* asset : {noImages, noMaterial, badIndices, wrongClass})
    {
        manager->Register(PPtr<BillboardAsset>(asset));
        EXPECT_EQ(Data(asset).m_RefCount, 1);
        EXPECT_EQ(manager->GetMesh(PPtr<BillboardAsset>(asset)), nullptr);
    }
    EXPECT_TRUE(manager->GetBatches().empty());
    EXPECT_EQ(log.Errors().size(), 1u); // only the broken outline is an error
}

TEST_F(BillboardBatchManagerTest, TheMeshCarriesTheSlotAndTheOutline)
{
    BillboardAsset* first = MakeAsset(2);
    BillboardAsset* second = MakeAsset(2);
    second->GetDataForEditing().vertices = {Vector2f(0.5f, 0), Vector2f(1, 1), Vector2f(0, 1)};
    second->GetDataForEditing().indices = {0, 1, 2};
    manager->Register(PPtr<BillboardAsset>(first));
    manager->Register(PPtr<BillboardAsset>(second));
    Mesh* mesh = manager->GetMesh(PPtr<BillboardAsset>(second));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetVertexCount(), 3u);
    const VertexData& vd = mesh->GetVertexData();
    EXPECT_EQ(vd.GetStreams()[0].bytesPerVertex, 40u);
    EXPECT_EQ(vd.GetChannelMask(), 29u);
    const ChannelInfo* ch = vd.GetChannels();
    EXPECT_EQ(ch[kShaderChannelTexCoord1].dimension, 4u);
    for (uint32_t v = 0; v < 3; ++v)
    {
        const UInt8* vertex = vd.GetDataPtr() + vd.GetStreams()[0].start + v * 40;
        EXPECT_EQ(vertex[ch[kShaderChannelColor].offset + 3], 1) << v; // slot 1 in alpha
        EXPECT_EQ(vertex[ch[kShaderChannelColor].offset], 0) << v;
        Vector2f uv;
        std::memcpy(&uv, vertex + ch[kShaderChannelTexCoord0].offset, sizeof(uv));
        EXPECT_EQ(uv.x, second->GetData().vertices[v].x);
        EXPECT_EQ(uv.y, second->GetData().vertices[v].y);
    }
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    ASSERT_TRUE(mesh->GetIndices(indices, 0));
    EXPECT_EQ(std::vector<uint32_t>(indices.begin(), indices.end()), (std::vector<uint32_t>{0, 1, 2}));
}

TEST_F(BillboardBatchManagerTest, TheBatchMaterialCarriesEverySlotsLayout)
{
    material->GetSavedProperties().m_Colors[Kromel::FastPropertyName("_Tint")] = ColorRGBAf(1, 0.5f, 0.25f, 1);
    BillboardAsset* a = MakeAsset(3);
    BillboardAsset* b = MakeAsset(2);
    b->GetDataForEditing().width = 7.0f;
    manager->Register(PPtr<BillboardAsset>(a));
    manager->Register(PPtr<BillboardAsset>(b));
    Material* batchMaterial = manager->GetMaterial(PPtr<BillboardAsset>(a));
    ASSERT_NE(batchMaterial, nullptr);
    EXPECT_STREQ(batchMaterial->GetName(), "BillboardBatchManager Material");
    const OrvikPropertySheet::ColorMap& colors = batchMaterial->GetSavedProperties().m_Colors;
    auto color = [&](const char* name)
    {
        auto it = colors.find(Kromel::FastPropertyName(name));
        return it != colors.end() ? it->second : ColorRGBAf(-9, -9, -9, -9);
    };
    auto expectColor = [&](const char* name, ColorRGBAf want)
    {
        const ColorRGBAf got = color(name);
        EXPECT_FLOAT_EQ(got.r, want.r) << name;
        EXPECT_FLOAT_EQ(got.g, want.g) << name;
        EXPECT_FLOAT_EQ(got.b, want.b) << name;
        EXPECT_FLOAT_EQ(got.a, want.a) << name;
    };
    expectColor("_Tint", ColorRGBAf(1, 0.5f, 0.25f, 1));
    expectColor("_InstanceData", ColorRGBAf(0, 0, 0, 0));
    expectColor("_TreeInfo0", ColorRGBAf(3, 3 / 6.2831855f, 0, 0));
    expectColor("_TreeInfo1", ColorRGBAf(2, 2 / 6.2831855f, 3, 0));
    expectColor("_TreeSize1", ColorRGBAf(7, 3, 0.5f, 0));
    // Slot 0's second image is rotated: its size is negated.
    expectColor("_ImageTexCoords1", ColorRGBAf(0.01f, 0.5f, -0.25f, -0.125f));
    expectColor("_ImageTexCoords3", ColorRGBAf(0.0f, 0.5f, 0.25f, 0.125f));
    expectColor("_ImageTexCoords4", ColorRGBAf(0.01f, 0.5f, -0.25f, -0.125f));
    EXPECT_FALSE(batchMaterial->IsKeywordEnabled("BILLBOARD_FACE_CAMERA_POS"));
}

TEST_F(BillboardBatchManagerTest, TheMaterialHashIgnoresTheBatchPropertiesAndClearsThem)
{
    Material* a = MakeMaterial();
    Material* b = MakeMaterial();
    const Kromel::FastPropertyName tree("_TreeInfo2");
    a->GetSavedProperties().m_Colors[tree] = ColorRGBAf(1, 2, 3, 4);
    b->GetSavedProperties().m_Colors[tree] = ColorRGBAf(5, 6, 7, 8);
    EXPECT_EQ(BillboardBatchManager::ComputeBillboardMaterialHash(a), BillboardBatchManager::ComputeBillboardMaterialHash(b));
    EXPECT_EQ(a->GetSavedProperties().m_Colors[tree].r, 0.0f);
    EXPECT_EQ(BillboardBatchManager::ComputeBillboardMaterialHash(nullptr), 0);
    b->GetSavedProperties().m_Colors[Kromel::FastPropertyName("_Tint")] = ColorRGBAf(1, 1, 1, 1);
    EXPECT_NE(BillboardBatchManager::ComputeBillboardMaterialHash(a), BillboardBatchManager::ComputeBillboardMaterialHash(b));
}

namespace
{
Vector4f CameraVector(const BillboardBatchManager& manager, const char* name)
{
    const Vector4f* v = manager.GetCameraProperties().FindVector(Kromel::FastPropertyName(name));
    return v != nullptr ? *v : Vector4f(-9, -9, -9, -9);
}
} // namespace

TEST_F(BillboardBatchManagerTest, TheCameraPropertiesFaceTheBillboardsToTheCamera)
{
    // View axis -x: tangent cross(f, up) = (0, 0, -1), normal cross(up, t) = (-1, 0, 0), heading atan2(0, -1) = pi.
    Camera& side = MakeCamera(Vector3f(0, 0, -1), Vector3f(0, 1, 0), Vector3f(-1, 0, 0));
    manager->BeforeRenderInternal(side);
    const Vector4f t = CameraVector(*manager, "_BillboardTangent");
    const Vector4f n = CameraVector(*manager, "_BillboardNormal");
    EXPECT_NEAR(t.x, 0.0f, 1e-6f);
    EXPECT_NEAR(t.z, -1.0f, 1e-6f);
    EXPECT_NEAR(n.x, -1.0f, 1e-6f);
    EXPECT_NEAR(n.z, 0.0f, 1e-6f);
    const float* angle = manager->GetCameraProperties().FindFloat(Kromel::FastPropertyName("_CameraXZAngle"));
    ASSERT_NE(angle, nullptr);
    EXPECT_NEAR(*angle, 3.14159265f, 1e-5f);

    // Looking straight down: the first column, not normalised.
    Camera& down = MakeCamera(Vector3f(2, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0));
    manager->BeforeRenderInternal(down);
    const Vector4f vertical = CameraVector(*manager, "_BillboardTangent");
    EXPECT_NEAR(vertical.x, 2.0f, 1e-5f);
    EXPECT_NEAR(vertical.y, 0.0f, 1e-5f);
    EXPECT_NEAR(vertical.z, 0.0f, 1e-5f);
    EXPECT_EQ(vertical.w, 0.0f);
}

TEST_F(BillboardBatchManagerTest, ChangesAreFoundBeforeTheCameraRenders)
{
    Camera& camera = MakeCamera(Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1));
    BillboardAsset* a = MakeAsset(2);
    BillboardAsset* b = MakeAsset(2);
    const PPtr<BillboardAsset> ra(a), rb(b);
    manager->Register(ra);
    manager->Register(rb);
    Material* batchMaterial = manager->GetMaterial(rb);
    const int meshA = manager->GetMesh(ra)->GetInstanceID();
    Mesh* meshB = manager->GetMesh(rb);
    const Kromel::FastPropertyName size1("_TreeSize1");

    // A camera of layer 31 alone rearranges nothing but still gets its properties.
    b->SetWidth(9.0f);
    camera.SetCullingMask(0x80000000u);
    manager->BeforeRenderInternal(camera);
    EXPECT_FALSE(Data(b).m_Batch->m_MaterialDirty);
    EXPECT_EQ(Data(b).m_BillboardCopy.width, 2.0f);
    EXPECT_NE(manager->GetCameraProperties().FindFloat(Kromel::FastPropertyName("_CameraXZAngle")), nullptr);

    // A changed width rebuilds the batch materials and keeps the meshes.
    camera.SetCullingMask(0xFFFFFFFFu);
    manager->BeforeRenderInternal(camera);
    EXPECT_TRUE(Data(b).m_Batch->m_MaterialDirty);
    EXPECT_EQ(manager->GetMaterial(rb), batchMaterial);
    EXPECT_EQ(batchMaterial->GetSavedProperties().m_Colors[size1].r, 9.0f);
    EXPECT_EQ(manager->GetMesh(rb), meshB);
    EXPECT_EQ(Data(b).m_BillboardCopy.width, 9.0f);

    // A changed outline rebuilds the mesh in the same slot.
    a->GetDataForEditing().vertices[2] = Vector2f(0.5f, 1.0f);
    manager->BeforeRenderInternal(camera);
    Mesh* rebuilt = manager->GetMesh(ra);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_NE(rebuilt->GetInstanceID(), meshA);
    EXPECT_EQ(Object::IDToPointer(meshA), nullptr);
    EXPECT_EQ(SlotOf(a), 0);
    EXPECT_EQ(Data(a).m_BillboardCopy.vertices[2].x, 0.5f);
    EXPECT_FALSE(Data(a).m_Batch->m_MaterialDirty); // the images did not change

    // Toggling the quality flag re-batches the shared assets and flips the keyword.
    ScopedQualityLevel quality;
    quality.Level().billboardsFaceCameraPosition = true;
    manager->BeforeRenderInternal(camera);
    ASSERT_NE(manager->GetMaterial(ra), nullptr);
    EXPECT_TRUE(manager->GetMaterial(ra)->IsKeywordEnabled("BILLBOARD_FACE_CAMERA_POS"));
    EXPECT_TRUE(manager->GetMaterialIntermediate(rb)->IsKeywordEnabled("BILLBOARD_FACE_CAMERA_POS"));
    quality.Level().billboardsFaceCameraPosition = false;
    manager->BeforeRenderInternal(camera);
    EXPECT_FALSE(manager->GetMaterial(ra)->IsKeywordEnabled("BILLBOARD_FACE_CAMERA_POS"));
    EXPECT_FALSE(manager->GetMaterial(rb)->IsKeywordEnabled("BILLBOARD_FACE_CAMERA_POS"));
    EXPECT_EQ(Data(a).m_Batch, Data(b).m_Batch);
}

TEST_F(BillboardBatchManagerTest, TemporaryPropertiesDescribeOneBillboard)
{
    Camera& camera = MakeCamera(Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1));
    BillboardAsset* asset = MakeAsset(3);
    MaterialPropertyBlock block;
    manager->MakeTempProperties(block, camera, PPtr<BillboardAsset>(asset), 1, 2, 3, 4);
    const Vector4f* instance = block.FindVector(Kromel::FastPropertyName("_InstanceData"));
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->w, 4.0f);
    ASSERT_NE(block.FindVector(Kromel::FastPropertyName("_ImageTexCoords2")), nullptr);
    EXPECT_NE(block.FindFloat(Kromel::FastPropertyName("_CameraXZAngle")), nullptr);

    // Too many images, or no asset: an error or nothing, and an empty block.
    BillboardAsset* big = MakeAsset(40, nullptr, "Giant");
    LogCapture log;
    manager->MakeTempProperties(block, camera, PPtr<BillboardAsset>(big), 1, 2, 3, 4);
    EXPECT_EQ(block.FindVector(Kromel::FastPropertyName("_InstanceData")), nullptr);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("Tree 'Giant' have too many billboard images (max 32)."), std::string::npos);
    manager->MakeTempProperties(block, camera, PPtr<BillboardAsset>(123456789), 1, 2, 3, 4);
    EXPECT_EQ(block.FindVector(Kromel::FastPropertyName("_InstanceData")), nullptr);
    // A reference that names an object of another class resolves to nothing.
    manager->MakeTempProperties(block, camera, PPtr<BillboardAsset>(material->GetInstanceID()), 1, 2, 3, 4);
    EXPECT_EQ(block.FindVector(Kromel::FastPropertyName("_InstanceData")), nullptr);
}

namespace
{
struct Expanded
{
    std::vector<UInt8> vertices;
    std::vector<uint16_t> indices;
    uint32_t vertexCount = 0, indexCount = 0;
};

Expanded Expand(const BillboardBatchManager& manager, uint32_t baseVertex = 0)
{
    const Billboard* pointers[4] = {};
    for (size_t i = 0; i < manager.GetCurrentBatch()->m_Assets.size(); ++i)
        if (manager.GetCurrentBatch()->m_Assets[i] != nullptr)
            pointers[i] = &manager.GetCurrentBatch()->m_Assets[i]->second.m_BillboardCopy;
    Expanded out;
    out.vertices.assign(manager.GetBatchVertexCount() * kBillboardVertexStride + 1, 0xEE);
    out.indices.assign(manager.GetBatchIndexCount() + 1, 0xEEEE);
    TransformBillboards(out.vertices.data(), out.indices.data(), baseVertex, pointers, 4, manager.GetInstanceData().data(),
                        static_cast<uint32_t>(manager.GetInstanceData().size()), out.vertexCount, out.indexCount);
    return out;
}

template <class T> T At(const Expanded& e, uint32_t vertex, uint32_t offset)
{
    T value;
    std::memcpy(&value, &e.vertices[vertex * kBillboardVertexStride + offset], sizeof(T));
    return value;
}
} // namespace

TEST_F(BillboardBatchManagerTest, InstancesExpandIntoTheirOutlinesRebasedPerInstance)
{
    BillboardAsset* asset = MakeAsset(2);
    const PPtr<BillboardAsset> ref(asset);
    manager->Register(ref);
    ASSERT_TRUE(manager->BeginBatch(manager->GetMaterial(ref), nullptr));
    for (int i = 0; i < 3; ++i)
        manager->AddBatchInstance(asset->GetInstanceID(), Vector3f(float(i), 1, 2), 1.5f, 2.5f, 0.25f, 0);
    manager->AddBatchInstance(asset->GetInstanceID(), Vector3f(9, 9, 9), 1.0f, 0.0f, 0, 0); // b = 0: nothing
    EXPECT_EQ(manager->GetBatchVertexCount(), 12u);
    EXPECT_EQ(manager->GetBatchIndexCount(), 18u);
    const Expanded e = Expand(*manager);
    EXPECT_EQ(e.vertexCount, 12u);
    EXPECT_EQ(e.indexCount, 18u);
    const std::vector<uint16_t> expected = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 8, 9, 10, 8, 10, 11, 0xEEEE};
    EXPECT_EQ(e.indices, expected);
    EXPECT_EQ(e.vertices.back(), 0xEE); // nothing past the reserved range
    // Vertex 5: the second instance's second outline vertex.
    EXPECT_EQ(At<float>(e, 5, 0), 1.0f);
    EXPECT_EQ(At<float>(e, 5, 8), 2.0f);
    EXPECT_EQ(At<float>(e, 5, 16), 1.0f); // outline (1, 0)
    EXPECT_EQ(At<float>(e, 5, 24), 1.5f);
    EXPECT_EQ(At<float>(e, 5, 32), 0.25f);
    // With a base vertex the indices start there.
    EXPECT_EQ(Expand(*manager, 100).indices[6], 104);
    manager->ResetBatch();
}

TEST_F(BillboardBatchManagerTest, EachSlotCarriesItsAlphaAndItsOwnOutline)
{
    BillboardAsset* a = MakeAsset(2);
    BillboardAsset* b = MakeAsset(2);
    BillboardAsset* c = MakeAsset(2);
    // c: a five-sided outline of 9 indices.
    c->GetDataForEditing().vertices = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 0.5f), Vector2f(0.5f, 1), Vector2f(0, 0.5f)};
    c->GetDataForEditing().indices = {0, 1, 2, 0, 2, 3, 0, 3, 4};
    for (BillboardAsset* asset : {a, b, c})
        manager->Register(PPtr<BillboardAsset>(asset));
    ASSERT_EQ(SlotOf(c), 2);
    // The intermediate material opens the same batch.
    ASSERT_TRUE(manager->BeginBatch(manager->GetMaterialIntermediate(PPtr<BillboardAsset>(a)), nullptr));
    EXPECT_EQ(manager->GetCurrentBatch(), Data(a).m_Batch);
    manager->AddBatchInstance(a->GetInstanceID(), Vector3f(0, 0, 0), 1, 1, 0, 0);
    manager->AddBatchInstance(c->GetInstanceID(), Vector3f(0, 0, 0), 1, 1, 0, 0);
    manager->AddBatchInstance(c->GetInstanceID(), Vector3f(0, 0, 0), 1, 1, 0, 0);
    // An asset of no batch here adds nothing.
    BillboardAsset* stranger = MakeAsset(2);
    manager->AddBatchInstance(stranger->GetInstanceID(), Vector3f(0, 0, 0), 1, 1, 0, 0);
    EXPECT_EQ(manager->GetBatchVertexCount(), 14u);
    EXPECT_EQ(manager->GetBatchIndexCount(), 24u);
    const Expanded e = Expand(*manager);
    EXPECT_EQ(e.vertexCount, 14u);
    EXPECT_EQ(e.indexCount, 24u);
    EXPECT_EQ(e.vertices[3 * 40 + 12 + 3], 0);
    EXPECT_EQ(e.vertices[4 * 40 + 12 + 3], 2);
    EXPECT_EQ(At<float>(e, 7, 16), 0.5f); // c's outline vertex 3
    EXPECT_EQ(e.indices[6 + 8], 4 + 4);   // c's last index rebased past a
    EXPECT_EQ(e.indices[15 + 8], 9 + 4);

    // A slot without billboard (its entry gone) and a slot past the four are skipped.
    const Billboard* pointers[4] = {&Data(a).m_BillboardCopy, nullptr, nullptr, nullptr};
    std::vector<float> records(manager->GetInstanceData().begin(), manager->GetInstanceData().end());
    const uint32_t badSlot = 255u << 24;
    std::memcpy(&records[3], &badSlot, 4);
    std::vector<UInt8> vertices(14 * 40);
    std::vector<uint16_t> indices(24);
    uint32_t vertexCount = 1, indexCount = 1;
    TransformBillboards(vertices.data(), indices.data(), 0, pointers, 4, records.data(), static_cast<uint32_t>(records.size()), vertexCount,
                        indexCount);
    EXPECT_EQ(vertexCount, 0u);
    EXPECT_EQ(indexCount, 0u);
    manager->ResetBatch();

    Material* stray = MakeMaterial();
    EXPECT_FALSE(manager->BeginBatch(stray, nullptr));
    EXPECT_EQ(manager->GetCurrentBatch(), nullptr);
}

namespace
{
// The null device with a real dynamic buffer; it keeps what the billboard
// transform wrote into the chunk and numbers its fences from 7.
class BillboardBatchDevice : public RecordingGfxDevice
{
public:
    DynamicVBO* CreateDynamicVBO() override { return ORVIK_NEW(GenericDynamicVBO, kMemGfxDevice)(*this, kGfxBufferModeDynamic, 0, 0); }
    void BeginDynamicBatching(const ChannelAssigns& channels, uint32_t channelsInVBO, uint32_t stride, VertexDeclaration* decl,
                              size_t maxVertices, size_t maxIndices, GfxPrimitiveType topology) override
    {
        begin = {channelsInVBO, stride, static_cast<uint32_t>(maxVertices), static_cast<uint32_t>(maxIndices)};
        reserved.push_back(static_cast<uint32_t>(maxVertices));
        RecordingGfxDevice::BeginDynamicBatching(channels, channelsInVBO, stride, decl, maxVertices, maxIndices, topology);
    }
    void DynamicBatchBillboards(const void* const* billboards, uint32_t count, const float* instanceData, uint32_t floatCount) override
    {
        pointers.assign(billboards, billboards + count);
        RecordingGfxDevice::DynamicBatchBillboards(billboards, count, instanceData, floatCount);
        const DynamicBatchState& state = GetDynamicBatchState();
        vertices.assign(state.vertexWrite, state.vertexWrite + size_t(state.writtenVertices) * state.stride);
        indices.assign(state.indexWrite, state.indexWrite + state.writtenIndices);
        written.push_back(state.writtenVertices);
    }
    uint32_t GetNextCPUFence() override { return nextFence; }
    uint32_t InsertCPUFence() override
    {
        RecordingGfxDevice::InsertCPUFence();
        return nextFence++;
    }
    void WaitOnCPUFence(uint32_t fence) override
    {
        waited.push_back(fence);
        RecordingGfxDevice::WaitOnCPUFence(fence);
    }

    std::vector<uint32_t> begin;
    std::vector<uint32_t> reserved, written;
    std::vector<const void*> pointers;
    std::vector<UInt8> vertices;
    std::vector<uint16_t> indices;
    std::vector<uint32_t> waited;
    uint32_t nextFence = 7;
};

struct BillboardDeviceScope
{
    BillboardDeviceScope()
    {
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
    }
    ~BillboardDeviceScope()
    {
        if (MeshVertexFormatManager* formats = GetMeshVertexFormatManagerPtr())
            formats->ReleaseAll();
        SetGfxDevice(main);
        SetRealGfxDevice(real);
    }
    GfxDevice* main = GetUncheckedGfxDevice();
    GfxDevice* real = GetUncheckedRealGfxDevice();
    BillboardBatchDevice device;
};

ChannelAssigns BillboardChannels()
{
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    channels.Bind(kShaderChannelTexCoord1, kVertexCompTexCoord1);
    return channels;
}
} // namespace

TEST_F(BillboardBatchManagerTest, SubmissionIsOneDeviceBatchStampedWithTheNextFence)
{
    BillboardDeviceScope scope;
    BillboardAsset* a = MakeAsset(2);
    BillboardAsset* b = MakeAsset(2);
    for (BillboardAsset* asset : {a, b})
        manager->Register(PPtr<BillboardAsset>(asset));
    ASSERT_EQ(Data(a).m_Batch, Data(b).m_Batch);
    const ChannelAssigns channels = BillboardChannels();
    ASSERT_TRUE(manager->BeginBatch(manager->GetMaterial(PPtr<BillboardAsset>(a)), &channels));
    for (int i = 0; i < 3; ++i)
        manager->AddBatchInstance(b->GetInstanceID(), Vector3f(float(i), 0, 0), 1, 1, 0, 0);
    manager->EndBatchAndSubmit();

    const std::vector<const char*> calls = scope.device.GetCalls();
    const std::vector<std::string> names(calls.begin(), calls.end());
    const std::vector<std::string> expectedCalls = {"BeginDynamicBatching", "DynamicBatchBillboards", "EndDynamicBatching",
                                                    "InsertCPUFence"};
    std::vector<std::string> batching;
    for (const std::string& name : names)
        if (name.find("Dynamic") != std::string::npos || name == "InsertCPUFence")
            batching.push_back(name);
    EXPECT_EQ(batching, expectedCalls);
    const std::vector<uint32_t> begin = {29, 40, 12, 18};
    EXPECT_EQ(scope.device.begin, begin);
    // The four slots: both entries by their copies, the others null.
    ASSERT_EQ(scope.device.pointers.size(), 4u);
    EXPECT_EQ(scope.device.pointers[SlotOf(b)], &Data(b).m_BillboardCopy);
    EXPECT_EQ(scope.device.pointers[SlotOf(a)], &Data(a).m_BillboardCopy);
    EXPECT_EQ(scope.device.pointers[2], nullptr);
    // The chunk holds the expansion, rebased per instance, slot in the alpha.
    ASSERT_EQ(scope.device.indices.size(), 18u);
    EXPECT_EQ(scope.device.indices[17], 11);
    ASSERT_EQ(scope.device.vertices.size(), 12u * 40u);
    EXPECT_EQ(scope.device.vertices[11 * 40 + 15], SlotOf(b));
    float x;
    std::memcpy(&x, &scope.device.vertices[8 * 40], 4);
    EXPECT_EQ(x, 2.0f);
    // Both entries carry the submission's fence; the state is closed.
    EXPECT_EQ(Data(a).m_Fence, 7u);
    EXPECT_EQ(Data(b).m_Fence, 7u);
    EXPECT_EQ(manager->GetCurrentBatch(), nullptr);
    EXPECT_TRUE(manager->GetInstanceData().empty());

    // An empty submission reaches no device and only closes.
    scope.device.ClearCalls();
    ASSERT_TRUE(manager->BeginBatch(manager->GetMaterial(PPtr<BillboardAsset>(a)), &channels));
    manager->AddBatchInstance(a->GetInstanceID(), Vector3f(0, 0, 0), 0, 1, 0, 0);
    manager->EndBatchAndSubmit();
    EXPECT_EQ(scope.device.CountCalls("BeginDynamicBatching"), 0);
    EXPECT_EQ(manager->GetCurrentBatch(), nullptr);

    // Freeing an entry read by the submission waits for its fence first.
    manager->Unregister(PPtr<BillboardAsset>(b));
    EXPECT_EQ(scope.device.waited, std::vector<uint32_t>{7u});
    manager->Unregister(PPtr<BillboardAsset>(a));
}

TEST_F(BillboardBatchManagerTest, ASubmissionPastSixteenBitIndicesGoesAsSeveralWholeBatches)
{
    BillboardDeviceScope scope;
    BillboardAsset* asset = MakeAsset(2);
    manager->Register(PPtr<BillboardAsset>(asset));
    const ChannelAssigns channels = BillboardChannels();
    ASSERT_TRUE(manager->BeginBatch(manager->GetMaterial(PPtr<BillboardAsset>(asset)), &channels));
    // 16,385 instances of 4 vertices: 65,540 vertices in all.
    for (int i = 0; i < 16385; ++i)
        manager->AddBatchInstance(asset->GetInstanceID(), Vector3f(0, 0, 0), 1, 1, 0, 0);
    manager->EndBatchAndSubmit();
    const std::vector<uint32_t> reserved = {65532, 8};
    EXPECT_EQ(scope.device.reserved, reserved);
    EXPECT_EQ(scope.device.written, reserved);
    EXPECT_EQ(scope.device.CountCalls("InsertCPUFence"), 1);
    // The last batch starts again from vertex 0.
    ASSERT_EQ(scope.device.indices.size(), 12u);
    EXPECT_EQ(scope.device.indices[11], 7);
    manager->Unregister(PPtr<BillboardAsset>(asset));
}
