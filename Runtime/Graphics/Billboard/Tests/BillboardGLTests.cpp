// Billboards drawn by the OpenGL device with the billboard shader of the
// test data: a grid of 200 billboard renderers over two assets of one atlas
// (one batch) drawn in one call against a PNG golden, the same picture when
// every renderer draws alone, and through the device client with and without
// its render thread. Unregistering the assets right after a submission on the
// render thread waits for its fence before the copies the render thread reads
// are freed (AddressSanitizer sees any read after that).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Billboard/BillboardBatchManager.h"
#include "Runtime/Graphics/Billboard/BillboardRenderer.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/TransformTestSupport.h"

namespace
{
const int kBillboardFrameSize = 128;
const int kBillboardChannelTolerance = 3;
const int kBillboardMaxOffPixels = 40;
const int kGridColumns = 20;
const int kGridRows = 10;

std::string ReadBillboardShader()
{
    std::ifstream in(SourceTreePath("Runtime/Graphics/Billboard/Tests/Data/Billboard.shader"));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Four 32 x 32 images in a 64 x 64 atlas: a tree of a different colour in
// each, seen from four sides (a trunk and a crown, transparent around).
void FillAtlas(Texture2D& atlas)
{
    const ColorRGBA32 crowns[4] = {ColorRGBA32(60, 170, 60, 255), ColorRGBA32(200, 160, 40, 255), ColorRGBA32(50, 120, 200, 255),
                                   ColorRGBA32(190, 70, 160, 255)};
    std::vector<ColorRGBA32> pixels(64 * 64, ColorRGBA32(0, 0, 0, 0));
    for (int image = 0; image < 4; ++image)
    {
        const int ox = (image % 2) * 32, oy = (image / 2) * 32;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
            {
                const int dx = x - 16;
                ColorRGBA32 c(0, 0, 0, 0);
                if (y < 8 && dx >= -2 && dx < 2)
                    c = ColorRGBA32(110, 70, 30, 255);
                else if (y >= 8 && std::abs(dx) * 24 <= (31 - y) * 15)
                    c = crowns[image];
                pixels[size_t(oy + y) * 64 + ox + x] = c;
            }
    }
    atlas.SetPixels32(0, pixels.data(), int(pixels.size()));
    atlas.Apply(false, false);
}

// One frame's objects, made on the device current when it is built: the
// shader, atlas and material, the two assets and the 200 renderers.
struct BillboardGrid
{
    explicit BillboardGrid(TestScene& scene)
    {
        shader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
        shader->SetScript(ReadBillboardShader());
        atlas = static_cast<Texture2D*>(Object::Produce(CLASS_Texture2D, 0, kMemBaseObject, kCreateRegistered));
        atlas->InitTexture(64, 64, kTexFormatRGBA32);
        FillAtlas(*atlas);
        material = Material::CreateMaterial(*shader, 0);
        material->SetTexture(Kromel::FastPropertyName("_MainTex"), atlas);
        material->SetFloat(Kromel::FastPropertyName("_Cutoff"), 0.5f);
        // A tall quad of the four images, and a short five-sided outline
        // (a house-like shape, 9 indices) of the same images.
        const Vector4f rects[4] = {Vector4f(0, 0, 0.5f, 0.5f), Vector4f(0.5f, 0, 0.5f, 0.5f), Vector4f(0, 0.5f, 0.5f, 0.5f),
                                   Vector4f(0.5f, 0.5f, 0.5f, 0.5f)};
        for (int i = 0; i < 2; ++i)
        {
            assets[i] = static_cast<BillboardAsset*>(Object::Produce(CLASS_BillboardAsset, 0, kMemBaseObject, kCreateRegistered));
            Billboard& b = assets[i]->GetDataForEditing();
            b.width = i == 0 ? 0.9f : 1.2f;
            b.height = i == 0 ? 1.6f : 1.0f;
            b.bottom = i == 0 ? 0.0f : 0.1f;
            b.imageTexCoords.assign(rects, rects + 4);
            b.rotated = {0, 0, 0, 0};
            if (i == 0)
            {
                b.vertices = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
                b.indices = {0, 1, 2, 0, 2, 3};
            }
            else
            {
                b.vertices = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 0.6f), Vector2f(0.5f, 1), Vector2f(0, 0.6f)};
                b.indices = {0, 1, 2, 0, 2, 4, 4, 2, 3};
            }
            b.material = material;
        }
        for (int row = 0; row < kGridRows; ++row)
            for (int column = 0; column < kGridColumns; ++column)
            {
                const int i = row * kGridColumns + column;
                Transform& t = scene.Make("billboard", nullptr, false);
                t.SetLocalPosition(Vector3f(-9.5f + column, 0, float(row)));
                t.SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), float(i * 37 % 360) * 3.14159265f / 180.0f));
                const float s = 0.8f + 0.05f * float(i % 5);
                t.SetLocalScale(Vector3f(s, s * (1.0f + 0.1f * float(row % 3)), s));
                t.GetGameObject().Activate();
                BillboardRenderer* r =
                    static_cast<BillboardRenderer*>(Object::Produce(CLASS_BillboardRenderer, 0, kMemBaseObject, kCreateRegistered));
                r->Reset();
                r->SetBillboard(PPtr<BillboardAsset>(assets[(row + column) % 2]));
                t.GetGameObject().AddComponentInternal(r);
                renderers.push_back(r);
            }
        Renderer::UpdateAllRenderersInternal();
        for (BillboardRenderer* r : renderers)
        {
            r->RefreshTransformInfo();
            BatchInstanceData instance{};
            instance.xform = r->GetTransformInfo().worldMatrix;
            instance.xformType = r->GetTransformInfo().transformType;
            instance.renderer = r;
            instances.push_back(instance);
        }
    }
    ~BillboardGrid()
    {
        for (BillboardRenderer* r : renderers)
            DestroySingleObject(r);
        for (BillboardAsset* asset : assets)
            DestroySingleObject(asset);
        for (Object* o : std::initializer_list<Object*>{material, atlas, shader})
            DestroySingleObject(o);
    }
    // Every renderer leaves the scene: the assets' registrations end.
    void LeaveScene()
    {
        for (BillboardRenderer* r : renderers)
            r->SetEnabled(false);
        Renderer::UpdateAllRenderersInternal();
    }

    Shader* shader = nullptr;
    Texture2D* atlas = nullptr;
    Material* material = nullptr;
    BillboardAsset* assets[2] = {};
    std::vector<BillboardRenderer*> renderers;
    std::vector<BatchInstanceData> instances;
};

class BillboardGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Renderer::UpdateAllRenderersInternal();
        Kromel::InitKromel();
        m_Device = SharedTestGLDevice();
        if (m_Device == nullptr)
            GTEST_SKIP() << "no GL device";
        Kromel::ShaderPassContextStaticInitialize();
        // The camera above the front of the grid, looking down at it.
        Transform& t = m_Scene.Make("camera", nullptr, false);
        t.SetLocalPosition(Vector3f(0, 5, -7));
        t.SetLocalRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.5f));
        t.GetGameObject().Activate();
        m_Camera = &m_Scene.Produce<Camera>(CLASS_Camera);
        t.GetGameObject().AddComponentInternal(m_Camera);
    }
    void TearDown() override
    {
        Material::ResetAllMaterialsCachedPasses();
        if (m_Device != nullptr)
        {
            GetMeshVertexFormatManager().ReleaseAll();
            UseSharedTestGLDevice().InvalidateState();
        }
    }

    // The grid as the camera sees it, batched or every renderer alone; `after`
    // runs right after the draw, before the frame is read back.
    std::vector<uint8_t> DrawFrame(GfxDevice& device, BillboardGrid& grid, bool batched, int* calls = nullptr,
                                   const std::function<void()>& after = nullptr)
    {
        SetGfxDevice(&device);
        BeginClipSpaceFrame(device, kBillboardFrameSize);
        device.Clear(kGfxClearAll, ColorRGBAf(0.55f, 0.7f, 0.85f, 1.0f), 1.0f, 0);
        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(m_Camera->GetWorldToCameraMatrix());
        // The manager, then the renderers' per-asset update, as before every camera.
        GlobalCallbacks::Get().beforeCameraRender.Invoke(*m_Camera);
        Material* material = grid.renderers[0]->GetBatchMaterial();
        EXPECT_NE(material, nullptr);
        std::vector<uint8_t> pixels(kBillboardFrameSize * kBillboardFrameSize * 4);
        if (material == nullptr)
            return pixels;
        const ChannelAssigns* channels = material->SetPass(0, Kromel::GetSharedPassContext());
        EXPECT_NE(channels, nullptr);
        if (channels == nullptr)
            return pixels;
        device.GetFrameStats().ResetFrame();
        device.GetFrameStats().BeginFrameStats();
        if (batched)
        {
            RenderMultipleMeshData data;
            data.instances = grid.instances.data();
            data.count = int(grid.instances.size());
            grid.renderers[0]->RenderMultiple(data, *channels);
        }
        else
        {
            for (const BatchInstanceData& instance : grid.instances)
            {
                device.SetWorldMatrixAndType(instance.xform, TransformType(instance.xformType));
                static_cast<BillboardRenderer*>(instance.renderer)->Render(0, *channels);
            }
        }
        if (calls != nullptr)
            *calls = device.GetFrameStats().GetDrawStats().calls;
        if (after)
            after();
        EXPECT_TRUE(device.CaptureScreenshot(0, 0, kBillboardFrameSize, kBillboardFrameSize, pixels.data()));
        device.EndFrame();
        return pixels;
    }

    static BillboardBatchManager* manager() { return GetBillboardBatchManager(); }

    GfxDeviceGL* m_Device = nullptr;
    Camera* m_Camera = nullptr;
    TestScene m_Scene;
};
} // namespace

TEST_F(BillboardGLTest, TwoHundredBillboardsOfTwoAssetsDrawInOneCallAndMatchThePicture)
{
    KeepGfxDevices keep;
    GfxDeviceGL& device = UseSharedTestGLDevice();
    std::vector<uint8_t> batched;
    {
        BillboardGrid grid(m_Scene);
        ASSERT_EQ(manager()->GetBatches().size(), 1u) << "both assets share one batch";
        int batchedCalls = 0, singleCalls = 0;
        batched = DrawFrame(device, grid, true, &batchedCalls);
        const std::vector<uint8_t> single = DrawFrame(device, grid, false, &singleCalls);
        EXPECT_EQ(batchedCalls, 1);
        EXPECT_EQ(singleCalls, kGridColumns * kGridRows);
        EXPECT_MATCHES_GOLDEN("Runtime/Graphics/Billboard/Tests/Data/BillboardGrid.png", batched.data(), kBillboardFrameSize,
                              kBillboardFrameSize, kBillboardChannelTolerance, kBillboardMaxOffPixels);
        // The shader places single and batched billboards alike.
        RGBAPicture singlePicture{kBillboardFrameSize, kBillboardFrameSize, single};
        EXPECT_LE(CountPixelsOff(singlePicture, batched.data(), kBillboardFrameSize, kBillboardFrameSize, kBillboardChannelTolerance),
                  kBillboardMaxOffPixels);
    }

    // Through the client without and with a render thread: the same pixels.
    // With the render thread the assets are unregistered right after the
    // submission: the copies it reads are freed only after its fence.
    for (const bool threaded : {false, true})
    {
        SCOPED_TRACE(threaded ? "through the render thread" : "through the client without a render thread");
        GetMeshVertexFormatManager().ReleaseAll();
        InstallGLGfxDeviceFactory();
        GfxDevice* client = nullptr;
        {
            LogCapture console(LogCapture::kConsole);
            client = CreateClientGfxDevice(kGfxRendererOpenGL, threaded ? kGfxCreateThreaded : 0);
        }
        ASSERT_NE(nullptr, client);
        SetGfxDevice(client);
        {
            BillboardGrid grid(m_Scene);
            uint32_t fence = 0;
            const std::vector<uint8_t> through = DrawFrame(*client, grid, true, nullptr,
                                                           [&]
                                                           {
                                                               if (!threaded)
                                                                   return;
                                                               BillboardBatchManager::BillboardAssetData* data = nullptr;
                                                               if (manager()->FindData(PPtr<BillboardAsset>(grid.assets[0]), data))
                                                                   fence = data->m_Fence;
                                                               grid.LeaveScene();
                                                           });
            EXPECT_TRUE(through == batched);
            if (threaded)
            {
                EXPECT_NE(fence, 0u);
                EXPECT_TRUE(manager()->GetAssetTable().empty());
            }
        }
        GetMeshVertexFormatManager().ReleaseAll();
        Material::ResetAllMaterialsCachedPasses();
        ORVIK_DELETE(client, kMemGfxDevice);
        SetGfxDevice(nullptr);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
    }
    UseSharedTestGLDevice();
}
