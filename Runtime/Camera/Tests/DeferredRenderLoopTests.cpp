// The light pre-pass and deferred loops on a recording device: the lighting
// layers, the stencil each object and light pass draws with, the light
// passes' culling and depth tests, the order of the command-buffer events,
// the light materials the graphics settings give, and the object order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Shaders/GpuPrograms/ShaderVariantCollection.h"
#include "Runtime/Camera/RenderLoops/DeferredRenderLoops.h"
#include "Runtime/Camera/RenderLoops/DeferredUtils.h"
#include "Testing/LightTestSupport.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Testing/LitSceneTestSupport.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/TexEnv.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Testing/LogCapture.h"

namespace
{
const char* const kPathShader = "Shader \"Test/DeferredPaths\" { SubShader { "
                                "Pass { Tags { \"LightMode\"=\"PrePassBase\" } Color (1,0,0,1) } "
                                "Pass { Tags { \"LightMode\"=\"PrePassFinal\" } Color (0,1,0,1) } "
                                "Pass { Tags { \"LightMode\"=\"Deferred\" } Color (0,0,1,1) } } }";
const char* const kForwardOnlyShader = "Shader \"Test/ForwardOnly\" { SubShader { "
                                       "Pass { Tags { \"LightMode\"=\"ForwardBase\" } Color (1,1,1,1) } } }";
const char* const kLightShader = "Shader \"Test/LightPasses\" { Properties { _LightTexture0 (\"Cookie\", 2D) = \"white\" {} } SubShader { "
                                 "Pass { Color (1,1,1,1) } Pass { Color (0,0,0,1) } } }";
const char* const kOnePassLightShader = "Shader \"Test/OneLightPass\" { SubShader { Pass { Color (1,1,1,1) } } }";

// What the device was drawing with.
struct DrawState
{
    GfxStencilState stencil;
    int reference = 0;
    int cull = kCullBack;
    int depthFunc = 4;
    int writeMask = 15;
    bool quad = false;
};

// Records the stencil, culling, depth test and colour writes of every draw,
// every stencil set, depth resolves and the draws counted at each clear.
class DeferredTestDevice : public CameraTestDevice
{
public:
    void SetStencilState(const DeviceStencilState* state, int reference) override
    {
        current.stencil = state != nullptr ? state->sourceState : GfxStencilState();
        current.reference = reference;
        stencilSets.push_back(current);
        CameraTestDevice::SetStencilState(state, reference);
    }
    void SetRasterState(const DeviceRasterState* state) override
    {
        current.cull = state != nullptr ? state->sourceState.cullMode : kCullBack;
        CameraTestDevice::SetRasterState(state);
    }
    void SetDepthState(const DeviceDepthState* state) override
    {
        current.depthFunc = state != nullptr ? state->sourceState.depthFunc : 4;
        CameraTestDevice::SetDepthState(state);
    }
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override
    {
        current.writeMask = state != nullptr ? state->sourceState.renderTargetWriteMask : 15;
        CameraTestDevice::SetBlendState(state, alphaRef);
    }
    void ImmediateEnd() override
    {
        DrawState d = current;
        d.quad = true;
        draws.push_back(d);
        CameraTestDevice::ImmediateEnd();
    }
    void DrawBuffers(IndexBuffer* indexBuf, const VertexStreamSource* vertexStreams, int vertexStreamCount,
                     const DrawBuffersRange* drawRanges, int drawRangeCount, VertexDeclaration* vertexDecl,
                     const ChannelAssigns& channels) override
    {
        draws.push_back(current);
        CameraTestDevice::DrawBuffers(indexBuf, vertexStreams, vertexStreamCount, drawRanges, drawRangeCount, vertexDecl, channels);
    }
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil) override
    {
        drawsAtClear.push_back(static_cast<int>(draws.size()));
        CameraTestDevice::Clear(clearFlags, color, depth, stencil);
    }
    void ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth) override
    {
        ++depthResolves;
        CameraTestDevice::ResolveDepthIntoTexture(color, depth);
    }
    void SetRendererKind(GfxDeviceRenderer kind) { m_Renderer = kind; }
    // Surfaces of the sizes asked for, so render textures can be made.
    RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int width, int height, int samples, int depth, TextureDimension dim,
                                                 RenderTextureFormat format, uint32_t createFlags) override
    {
        CameraTestDevice::CreateRenderColorSurface(textureID, width, height, samples, depth, dim, format, createFlags);
        return Make(width, height, samples, true);
    }
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples, TextureDimension dim,
                                                 DepthBufferFormat depthFormat, uint32_t createFlags) override
    {
        CameraTestDevice::CreateRenderDepthSurface(textureID, width, height, samples, dim, depthFormat, createFlags);
        return Make(width, height, samples, false);
    }

    DrawState current;
    std::vector<DrawState> stencilSets;
    std::vector<DrawState> draws;
    std::vector<int> drawsAtClear;
    int depthResolves = 0;

private:
    RenderSurfaceHandle Make(int width, int height, int samples, bool color)
    {
        surfaces.emplace_back(new RenderSurfaceBase());
        RenderSurfaceBase& surface = *surfaces.back();
        surface.width = width;
        surface.height = height;
        surface.samples = samples;
        surface.colorSurface = color;
        return RenderSurfaceHandle(&surface);
    }
    std::vector<std::unique_ptr<RenderSurfaceBase>> surfaces;
};

// An object that records the stencil reference it was drawn with.
class StencilLoggingOwner : public LitNodeOwner
{
public:
    StencilLoggingOwner(DeferredTestDevice& device, std::vector<std::pair<int, DrawState>>& log, int id)
        : m_Device(device), m_Log(log), m_Id(id)
    {
    }
    void Render(int, const ChannelAssigns&) override { m_Log.push_back({m_Id, m_Device.current}); }
    void RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns&) override
    {
        for (int i = 0; i < data.count; ++i)
            m_Log.push_back({m_Id, m_Device.current});
    }
    bool AllowsBatching() const override { return true; }

private:
    DeferredTestDevice& m_Device;
    std::vector<std::pair<int, DrawState>>& m_Log;
    int m_Id;
};

struct DeferredLoopScope : LightTestScope
{
    DeferredLoopScope() : camera(MakeCamera())
    {
        SetGfxDevice(&recorder);
        SetRealGfxDevice(&recorder);
        gGraphicsCaps.hasRenderToTexture = true;
        gGraphicsCaps.maxRenderTextureSize = 4096;
        gGraphicsCaps.npotRenderTextures = 2;
        // Shaders keep their passes of the paths the device can draw.
        gGraphicsCaps.hasPrePassRenderLoop = gGraphicsCaps.hasDeferredRenderLoop = true;
        for (bool& supported : gGraphicsCaps.supportsRenderTextureFormat)
            supported = true;
        gGraphicsCaps.hasNativeDepthTexture = false;
        gGraphicsCaps.buggyPackedDepthStencil = false;
        ResetDeferredLightMaterialsForTesting();
        lightmaps = &objects.Make<LightmapSettings>(CLASS_LightmapSettings);
        lightmaps->Reset();
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, lightmaps);
        settings = &objects.Make<GraphicsSettings>(CLASS_GraphicsSettings);
        settings->SmartReset();
        SetManagerPtrInContext(ManagerContext::kGraphicsSettings, settings);
        ownsPool = GetRenderBufferManagerPtr() == nullptr;
        if (ownsPool)
            RenderBufferManager::InitRenderBufferManager();
        GetRenderManager().SetCurrentCamera(&camera);
        target = &objects.Make<RenderTexture>(CLASS_RenderTexture);
        target->SetWidth(64);
        target->SetHeight(64);
        target->Create();
        camera.SetCurrentTargetTexture(target);
        camera.SetClearFlags(Camera::kSolidColor);
        lightMaterial = MakeMaterial(kLightShader);
        pathMaterial = MakeMaterial(kPathShader);
        forwardMaterial = MakeMaterial(kForwardOnlyShader);
        for (int kind = 0; kind < kLightMeshCount; ++kind)
            SetLightMeshForTesting(static_cast<LightMeshKind>(kind), 0);
    }
    ~DeferredLoopScope()
    {
        camera.GetRenderLoop().CleanupAfterRenderLoop();
        camera.GetRenderEventsContext().RemoveAllCommandBuffers();
        camera.SetCurrentTargetTexture(nullptr);
        ResetDeferredLightMaterialsForTesting();
        for (int kind = 0; kind < kLightMeshCount; ++kind)
            SetLightMeshForTesting(static_cast<LightMeshKind>(kind), 0);
        if (mesh != nullptr)
        {
            mesh->UnloadFromGfxDevice();
            DestroySingleObject(mesh);
        }
        // What the recording device made must not reach the next device.
        GetMeshVertexFormatManager().ReleaseAll();
        Material::ResetAllMaterialsCachedPasses();
        RenderTexture::SetActive(nullptr);
        target->Release();
        if (ownsPool)
            RenderBufferManager::CleanupRenderBufferManager();
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
        SetManagerPtrInContext(ManagerContext::kGraphicsSettings, nullptr);
        for (Material* material : made)
        {
            Shader* shader = material->GetShader();
            DestroySingleObject(material);
            if (shader != nullptr)
                DestroySingleObject(shader);
        }
        GetRenderManager().SetCurrentCamera(nullptr);
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
    }
    Material* MakeMaterial(const char* source)
    {
        Material* material = Material::CreateMaterial(source, 0);
        made.push_back(material);
        return material;
    }
    void UseLightShader(bool legacy, Material* material)
    {
        (legacy ? settings->m_LegacyDeferred : settings->m_Deferred).m_Shader = PPtr<Object>(material->GetShader());
    }
    // A cube mesh for every light volume.
    void UseLightMeshes()
    {
        mesh = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
        BuildLitTestCube(*mesh);
        for (int kind = 0; kind < kLightMeshCount; ++kind)
            SetLightMeshForTesting(static_cast<LightMeshKind>(kind), mesh->GetInstanceID());
    }
    StencilLoggingOwner& AddObject(Material* material, const Vector3f& position, int layer = 0, int lightmapIndex = -1)
    {
        owners.push_back(std::make_unique<StencilLoggingOwner>(recorder, log, static_cast<int>(owners.size())));
        StencilLoggingOwner& owner = *owners.back();
        owner.materials = {PPtr<Material>(material)};
        owner.layer = layer;
        if (lightmapIndex >= 0)
            owner.SetLightmapIndexIntNoDirty(lightmapIndex, kStaticLightmap);
        results.nodes.push_back(MakeNode(owner, position, Vector3f(0.5f, 0.5f, 0.5f)));
        return owner;
    }
    ActiveLight& AddLight(Light& light, bool visible = true)
    {
        ActiveLight& active = results.activeLights.lights.emplace_back();
        active.light = &light;
        active.lightType = light.GetType();
        active.isVisible = visible;
        active.cullingMask = light.GetCullingMask();
        active.screenRect = Rectf(0.25f, 0.25f, 0.5f, 0.5f);
        return active;
    }
    // One frame of the path's loop (2 pre-pass, 3 deferred).
    void Draw(int path, bool linear = false)
    {
        RenderLoop& loop = camera.GetRenderLoop();
        loop.PrepareFrame(false, false);
        BuildRenderObjects(loop, results);
        loop.cullResults = &results;
        RenderTexture *depthTexture = nullptr, *depthNormals = nullptr;
        bool copied = false;
        forwardObjects.clear();
        recorder.stencilSets.clear();
        recorder.draws.clear();
        recorder.drawsAtClear.clear();
        recorder.clears.clear();
        log.clear();
        (path == 3 ? DoDeferredRenderLoop : DoPrePassRenderLoop)(loop, loop.opaqueObjects, forwardObjects, depthTexture, depthNormals,
                                                                 results.activeLights, linear, copied);
        loop.cullResults = nullptr;
    }
    // The light passes: draws with colour whose stencil reads the not-background bit.
    std::vector<DrawState> LightDraws() const
    {
        std::vector<DrawState> out;
        for (const DrawState& d : recorder.draws)
            if (d.stencil.stencilEnable && (d.stencil.readMask & kStencilBitNotBackground) != 0 && d.writeMask != 0)
                out.push_back(d);
        return out;
    }
    // Draws that write only the light-volume bit with colour writes off.
    std::vector<DrawState> MarkDraws() const
    {
        std::vector<DrawState> out;
        for (const DrawState& d : recorder.draws)
            if (d.stencil.stencilEnable && d.writeMask == 0)
                out.push_back(d);
        return out;
    }

    DeferredTestDevice recorder;
    Camera& camera;
    LightmapSettings* lightmaps = nullptr;
    GraphicsSettings* settings = nullptr;
    RenderTexture* target = nullptr;
    bool ownsPool = false;
    Mesh* mesh = nullptr;
    Material *lightMaterial = nullptr, *pathMaterial = nullptr, *forwardMaterial = nullptr;
    std::vector<Material*> made;
    std::vector<std::unique_ptr<StencilLoggingOwner>> owners;
    std::vector<std::pair<int, DrawState>> log;
    CullResults results;
    dynamic_array<RenderObjectData> forwardObjects;
};
} // namespace

TEST(DeferredUtils, LightingLayersIndexTheFirstFourExcludedLayers)
{
    LightTestScope scope;
    EXPECT_EQ(0u, CalculateLightingLayers()) << "no lights";
    const LightingLayers none(0);
    for (int layer = 0; layer < 32; ++layer)
        EXPECT_EQ(-1, none.layerToIndex[layer]);
    EXPECT_EQ(0, none.layerCount);

    // One light leaves out layers 1, 3, 4, 8, 9 and 20; another lights all.
    const uint32_t excluded = (1u << 1) | (1u << 3) | (1u << 4) | (1u << 8) | (1u << 9) | (1u << 20);
    Light& partial = scope.MakeLight(kLightPoint);
    partial.SetCullingMask(~excluded);
    Light& everything = scope.MakeLight(kLightPoint);
    everything.SetCullingMask(0);
    EXPECT_EQ(excluded, CalculateLightingLayers()) << "a culling mask of 0 lights every layer";
    const LightingLayers layers(CalculateLightingLayers());
    EXPECT_EQ(6, layers.layerCount);
    const int expected[][2] = {{1, 3}, {3, 2}, {4, 1}, {8, 0}, {9, -1}, {20, -1}, {0, -1}, {2, -1}};
    for (const auto& e : expected)
        EXPECT_EQ(e[1], layers.layerToIndex[e[0]]) << "layer " << e[0];

    EXPECT_EQ(0u, LightMask(partial, none)) << "no layer has an index";
    EXPECT_EQ(0xFu, LightMask(partial, layers)) << "the four indexed layers it leaves out";
    EXPECT_EQ(0xFu, LightMask(everything, layers)) << "a culling mask of 0 leaves out every indexed layer";
    Light& all = scope.MakeLight(kLightPoint);
    all.SetCullingMask(0xFFFFFFFFu);
    EXPECT_EQ(0u, LightMask(all, layers));
    partial.SetCullingMask(~(1u << 4));
    EXPECT_EQ(1u << 1, LightMask(partial, layers)) << "layer 4 has index 1";
}

TEST(DeferredUtils, PointLightsUseTheFineSphereAboveAQuarterOfTheViewport)
{
    EXPECT_EQ(kLightMeshIcosahedron, PointLightMeshKind(0.25f));
    EXPECT_EQ(kLightMeshIcosphere, PointLightMeshKind(0.2501f));
    EXPECT_EQ(kLightMeshIcosahedron, PointLightMeshKind(0.0f));
}

TEST(DeferredUtils, SpotLightsWithoutCookieGetTheDefaultSpotCookieAndPointLightsKeepTheirs)
{
    LightTestScope scope;
    Texture2D& spotDefault = scope.objects.Make<Texture2D>(CLASS_Texture2D);
    ASSERT_TRUE(spotDefault.InitTexture(8, 8, kTexFormatRGBA32));
    Texture2D& own = scope.objects.Make<Texture2D>(CLASS_Texture2D);
    ASSERT_TRUE(own.InitTexture(8, 8, kTexFormatRGBA32));
    Texture2D& previous = scope.objects.Make<Texture2D>(CLASS_Texture2D);
    ASSERT_TRUE(previous.InitTexture(8, 8, kTexFormatRGBA32));
    scope.UseRenderSettings().m_SpotCookie = PPtr<Object>(spotDefault.GetInstanceID());
    Material* material = Material::CreateMaterial(
        "Shader \"Test/Cookie\" { Properties { _LightTexture0 (\"Cookie\", 2D) = \"white\" {} } SubShader { Pass { Color (1,1,1,1) } } }",
        0);
    const Kromel::FastPropertyName name("_LightTexture0");

    Light& point = scope.MakeLight(kLightPoint);
    material->SetTexture(name, &previous);
    AssignCookieToMaterial(point, material);
    EXPECT_EQ(&previous, material->GetTexture(name)) << "a point light without cookie keeps the previous texture";
    Light& spot = scope.MakeLight(kLightSpot);
    AssignCookieToMaterial(spot, material);
    EXPECT_EQ(&spotDefault, material->GetTexture(name));
    spot.SetCookie(&own);
    AssignCookieToMaterial(spot, material);
    EXPECT_EQ(&own, material->GetTexture(name));
    Shader* shader = material->GetShader();
    DestroySingleObject(material);
    DestroySingleObject(shader);
}

TEST(DeferredUtils, OnlyTheOpenGLDeviceResolvesDepthIntoATexture)
{
    DeferredLoopScope scope;
    RenderTexture* marker = scope.target;
    for (const GfxDeviceRenderer kind : {kGfxRendererNull, kGfxRendererOpenGL})
    {
        scope.recorder.SetRendererKind(kind);
        RenderTexture* depth = marker;
        TextureID id(12345);
        bool copied = false;
        ResolveDepthIntoTextureIfNeeded(scope.recorder, scope.camera.GetRenderLoop(), kDepthFormat24, depth, &id, &copied);
        if (kind != kGfxRendererOpenGL)
        {
            EXPECT_EQ(marker, depth);
            EXPECT_EQ(TextureID(12345), id);
            EXPECT_FALSE(copied);
            EXPECT_EQ(0, scope.recorder.depthResolves);
            continue;
        }
        ASSERT_NE(marker, depth);
        ASSERT_NE(nullptr, depth);
        EXPECT_EQ(kRTFormatDepth, depth->GetColorFormat());
        EXPECT_EQ(depth->GetTextureID(), id);
        EXPECT_TRUE(copied);
        EXPECT_EQ(1, scope.recorder.depthResolves);
        EXPECT_EQ(depth, GetRenderLoopTempBuffer(&scope.camera.GetRenderLoop(), kDeferredSlotResolvedDepth));
    }
}

TEST(DeferredRenderLoop, ObjectsAreSortedInATotalOrderWithNaNDistancesFarthest)
{
    std::vector<RenderObjectData> objects(600);
    std::mt19937 random(7);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (size_t i = 0; i < objects.size(); ++i)
    {
        RenderObjectData& o = objects[i];
        o = RenderObjectData();
        o.material = nullptr;
        o.globalLayeringData = 0;
        o.queueIndex = 2000;
        o.staticBatchIndex = 0;
        o.sortPriority = static_cast<UInt16>(random() % 3);
        o.distance = (random() % 4 == 0) ? nan : static_cast<float>(random() % 50);
    }
    std::vector<RenderObjectData> deferred = objects;
    std::sort(objects.begin(), objects.end(), RenderPrePassObjectSorter());
    std::sort(deferred.begin(), deferred.end(), RenderDeferredObjectSorter());
    for (const std::vector<RenderObjectData>* list : {&objects, &deferred})
    {
        bool seenNaN = false;
        for (size_t i = 0; i < list->size(); ++i)
        {
            const float d = (*list)[i].distance;
            if (std::isnan(d))
            {
                seenNaN = true;
            }
            else
            {
                EXPECT_FALSE(seenNaN) << "a number after a NaN at " << i;
            }
            if (i > 0 && !std::isnan(d) && !std::isnan((*list)[i - 1].distance))
            {
                EXPECT_GE((*list)[i - 1].distance, d) << "nearer (larger) first at " << i;
            }
        }
        EXPECT_TRUE(seenNaN);
    }
    // Keys before the distance: layering, queue, lightmaps, static batches (larger first).
    RenderObjectData a = objects[0], b = objects[0];
    a.distance = b.distance = 1.0f;
    a.sortPriority = b.sortPriority = 0;
    b.staticBatchIndex = 3;
    EXPECT_TRUE(RenderDeferredObjectSorter()(b, a));
    b.queueIndex = 2001;
    EXPECT_TRUE(RenderDeferredObjectSorter()(a, b));
    b = a;
    b.sortPriority = 5;
    EXPECT_TRUE(RenderPrePassObjectSorter()(b, a)) << "the pre-pass order breaks ties by the larger sort priority";
    EXPECT_FALSE(RenderDeferredObjectSorter()(b, a)) << "the deferred order does not";
}

TEST(DeferredRenderLoop, TheObjectPassWritesTheStencilLayoutAndForwardOnlyObjectsAreHandedBack)
{
    for (const int path : {2, 3})
    {
        DeferredLoopScope scope;
        scope.UseLightShader(path == 2, scope.lightMaterial);
        // Layer 5 is left out by a light: it gets lighting-layer index 3.
        Light& light = scope.MakeLight(kLightDirectional);
        light.SetCullingMask(~(1u << 5));
        scope.AddObject(scope.pathMaterial, Vector3f(0, 0, 5));       // 0: not lightmapped
        scope.AddObject(scope.pathMaterial, Vector3f(0, 0, 6), 0, 0); // 1: lightmapped
        scope.AddObject(scope.pathMaterial, Vector3f(0, 0, 7), 5);    // 2: lighting layer 3
        scope.AddObject(scope.forwardMaterial, Vector3f(0, 0, 8));    // 3: forward only
        scope.AddObject(scope.pathMaterial, Vector3f(0, 0, 300));     // 4: beyond the shadow distance
        ShadowCullData shadows;
        shadows.shadowDistance = 50.0f;
        RenderLoop& loop = scope.camera.GetRenderLoop();
        loop.PrepareFrame(false, false);
        BuildRenderObjects(loop, scope.results);
        loop.shadowCullData = &shadows;
        RenderTexture *depth = nullptr, *depthNormals = nullptr;
        bool copied = false;
        (path == 3 ? DoDeferredRenderLoop : DoPrePassRenderLoop)(loop, loop.opaqueObjects, scope.forwardObjects, depth, depthNormals,
                                                                 scope.results.activeLights, false, copied);
        loop.shadowCullData = nullptr;
        ASSERT_EQ(1u, scope.forwardObjects.size()) << path;
        EXPECT_EQ(scope.forwardMaterial, scope.forwardObjects[0].material);
        const int expected[] = {192, 128, 192 | 8, -1, 192 | 32};
        std::vector<int> seen(5, -1);
        for (const auto& entry : scope.log)
        {
            if (entry.second.stencil.writeMask != kStencilMaskObjectPass)
                continue; // the pre-pass final pass
            EXPECT_TRUE(entry.second.stencil.stencilEnable);
            EXPECT_EQ(8, entry.second.stencil.stencilFuncFront);
            EXPECT_EQ(2, entry.second.stencil.stencilPassOpFront) << "replace";
            seen[entry.first] = entry.second.reference;
        }
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(expected[i], seen[i]) << "path " << path << " object " << i;
    }
}

TEST(DeferredRenderLoop, LightPassesReadTheStencilByKindAndMarkTheLightVolume)
{
    DeferredLoopScope scope;
    scope.UseLightShader(true, scope.lightMaterial);
    scope.UseLightMeshes();
    scope.AddObject(scope.pathMaterial, Vector3f(0, 0, 5));
    // A mixed light in legacy dual-lightmap mode: two passes, 64 then 0.
    scope.lightmaps->SetGIWorkflowMode(LightmapSettings::kGIWorkflowLegacy);
    scope.lightmaps->m_LightmapsModeLegacy = LightmapSettings::kDualLightmapsMode;
    Light& mixed = scope.MakeLight(kLightPoint, Vector3f(0, 0, 5));
    ActiveLight& mixedActive = scope.AddLight(mixed);
    mixedActive.lightmappingForRender = 1;
    scope.Draw(2);
    std::vector<DrawState> passes = scope.LightDraws();
    ASSERT_EQ(2u, passes.size());
    EXPECT_EQ(128 + 64, passes[0].reference);
    EXPECT_EQ(192, passes[0].stencil.readMask);
    EXPECT_EQ(128, passes[1].reference);
    EXPECT_EQ(192 | 32, passes[1].stencil.readMask);
    EXPECT_TRUE(scope.MarkDraws().empty()) << "only realtime lights are marked";

    // A realtime point light leaving out a lighting layer: marked, then lit
    // where the mark set bit 4.
    scope.results.activeLights.lights.clear();
    scope.lightmaps->m_LightmapsModeLegacy = LightmapSettings::kSingleLightmapsMode;
    Light& point = scope.MakeLight(kLightPoint, Vector3f(0, 0, 5));
    point.SetCullingMask(~(1u << 5));
    scope.AddLight(point);
    scope.Draw(2);
    const std::vector<DrawState> marks = scope.MarkDraws();
    ASSERT_EQ(1u, marks.size());
    EXPECT_EQ(kStencilBitLightVolume, marks[0].stencil.writeMask);
    EXPECT_EQ(8 | 192, marks[0].reference) << "L | 192, L = the bit of lighting layer 3";
    EXPECT_EQ(6, marks[0].stencil.stencilFuncFront) << "not equal: the light has a mask";
    EXPECT_EQ(5, marks[0].stencil.stencilZFailOpFront) << "invert on depth fail";
    EXPECT_EQ(kCullOff, marks[0].cull);
    EXPECT_FALSE(marks[0].quad);
    passes = scope.LightDraws();
    ASSERT_EQ(1u, passes.size());
    EXPECT_EQ(128 | 16, passes[0].reference);
    EXPECT_EQ(128 | 16 | 8, passes[0].stencil.readMask);
    EXPECT_EQ(16, passes[0].stencil.writeMask);
    EXPECT_EQ(1, passes[0].stencil.stencilPassOpFront) << "the mark is cleared again";
}

TEST(DeferredRenderLoop, SpotVolumesCrossingTheNearPlaneDrawBackFacesAndMainDirectionalLightLast)
{
    struct Case
    {
        const char* name;
        bool nearPlane, farPlane;
        int cull, depthFunc;
        bool quad;
    };
    const Case cases[] = {
        {"inside", false, false, kCullBack, 4, false},
        {"crossing the near plane", true, false, kCullFront, 5, false},
        {"crossing both planes", true, true, kCullBack, 4, true},
    };
    for (const Case& c : cases)
    {
        DeferredLoopScope scope;
        scope.UseLightShader(false, scope.lightMaterial);
        scope.UseLightMeshes();
        scope.AddObject(scope.pathMaterial, Vector3f(0, 0, 5));
        Light& sun = scope.MakeLight(kLightDirectional);
        Light& spot = scope.MakeLight(kLightSpot, Vector3f(0, 0, 1));
        scope.AddLight(sun, false);
        scope.results.activeLights.hasMainLight = true;
        ActiveLight& active = scope.AddLight(spot);
        active.intersectsNear = c.nearPlane;
        active.intersectsFar = c.farPlane;
        scope.Draw(3);
        const std::vector<DrawState> passes = scope.LightDraws();
        ASSERT_EQ(2u, passes.size()) << c.name;
        EXPECT_EQ(c.cull, passes[0].cull) << c.name;
        EXPECT_EQ(c.depthFunc, passes[0].depthFunc) << c.name;
        EXPECT_EQ(c.quad, passes[0].quad) << c.name;
        EXPECT_EQ(!c.nearPlane && !c.farPlane, !scope.MarkDraws().empty()) << c.name << ": only a volume touching no plane is marked";
        EXPECT_TRUE(passes[1].quad) << c.name << ": the main directional light, drawn last though not visible";
        EXPECT_EQ(kCullBack, passes[1].cull);
    }
}

TEST(DeferredRenderLoop, ALightVolumeMeshMissingDrawsTheLightAsAQuadWithoutAMark)
{
    DeferredLoopScope scope;
    scope.UseLightShader(false, scope.lightMaterial);
    scope.AddObject(scope.pathMaterial, Vector3f(0, 0, 5));
    Light& point = scope.MakeLight(kLightPoint, Vector3f(0, 0, 5));
    scope.AddLight(point);
    LogCapture log;
    scope.Draw(3);
    scope.Draw(3);
    const std::vector<DrawState> passes = scope.LightDraws();
    ASSERT_EQ(1u, passes.size());
    EXPECT_TRUE(passes[0].quad);
    EXPECT_EQ(128, passes[0].reference) << "no volume bit without a mark";
    EXPECT_TRUE(scope.MarkDraws().empty());
    EXPECT_EQ(1, log.Count("icosphere.fbx")) << "the light covers half the view: the fine sphere, logged once";
}

TEST(DeferredRenderLoop, EventsFourToNineFireInOrderAndBackToBackInTheHDRDeferredPath)
{
    struct Case
    {
        int path;
        bool hdr;
    };
    for (const Case c : {Case{2, false}, Case{3, false}, Case{3, true}})
    {
        DeferredLoopScope scope;
        scope.UseLightShader(c.path == 2, scope.lightMaterial);
        scope.AddObject(scope.pathMaterial, Vector3f(0, 0, 5));
        Light& sun = scope.MakeLight(kLightDirectional);
        scope.AddLight(sun);
        scope.camera.SetUsingHDRForTesting(c.hdr);
        for (int event = 4; event <= 9; ++event)
        {
            RenderingCommandBuffer* buffer = new RenderingCommandBuffer();
            buffer->AddClearRenderTarget(kGfxClearColor, ColorRGBAf(event / 100.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
            scope.camera.GetRenderEventsContext().AddCommandBuffer(event, buffer);
            buffer->Release();
        }
        scope.Draw(c.path);
        std::vector<int> events, drawsAt;
        for (size_t i = 0; i < scope.recorder.clears.size(); ++i)
        {
            const int event = static_cast<int>(std::lround(scope.recorder.clears[i].color.r * 100.0f));
            if (event >= 4 && event <= 9 && scope.recorder.clears[i].color.g == 0.0f && scope.recorder.clears[i].color.a == 1.0f)
            {
                events.push_back(event);
                drawsAt.push_back(scope.recorder.drawsAtClear[i]);
            }
        }
        ASSERT_EQ(std::vector<int>({4, 5, 6, 7, 8, 9}), events) << "path " << c.path << " hdr " << c.hdr;
        EXPECT_GT(drawsAt[3], drawsAt[2]) << "the light is drawn between 6 and 7";
        if (c.path == 3 && c.hdr)
        {
            EXPECT_EQ(drawsAt[4], drawsAt[5]) << "nothing drawn between 8 and 9";
        }
        else if (c.path == 3)
        {
            EXPECT_GT(drawsAt[5], drawsAt[4]) << "the final pass between 8 and 9";
        }
    }
}

TEST(DeferredRenderLoop, WithoutLightShadersTheDeferredPathDrawsNothingAndThePrePassNoLighting)
{
    DeferredLoopScope scope;
    builtintex::GenerateBuiltinTextures();
    scope.AddObject(scope.pathMaterial, Vector3f(0, 0, 5));
    Light& sun = scope.MakeLight(kLightDirectional);
    scope.AddLight(sun);
    scope.Draw(3);
    EXPECT_TRUE(scope.recorder.draws.empty());
    EXPECT_TRUE(scope.log.empty());
    EXPECT_TRUE(scope.forwardObjects.empty());
    EXPECT_EQ(nullptr, GetDeferredLightMaterial());

    for (const bool hdr : {false, true})
    {
        scope.camera.SetUsingHDRForTesting(hdr);
        scope.Draw(2);
        EXPECT_TRUE(scope.LightDraws().empty());
        EXPECT_FALSE(scope.log.empty()) << "the objects are still drawn";
        // No light buffer was made: the final pass reads the built-in texture.
        EXPECT_EQ(nullptr, GetRenderLoopTempBuffer(&scope.camera.GetRenderLoop(), kDeferredSlotLightBuffer));
        const Kromel::TexEnv* lightBuffer =
            Kromel::GetSharedPassContext().properties.FindTexEnv(Kromel::FastPropertyName("_LightBuffer").index);
        ASSERT_NE(nullptr, lightBuffer);
        const Texture2D* expected = hdr ? builtintex::GetBlackTexture() : builtintex::GetWhiteTexture();
        EXPECT_EQ(expected->GetTextureID(), lightBuffer->GetTextureID()) << (hdr ? "black in HDR" : "white in LDR");
    }
}

TEST(DeferredRenderLoop, WithNoVisibleLightThePrePassUsesTheSixteenPixelFakeLightBuffer)
{
    DeferredLoopScope scope;
    scope.UseLightShader(true, scope.lightMaterial);
    scope.AddObject(scope.pathMaterial, Vector3f(0, 0, 5));
    for (const bool hdr : {false, true})
    {
        scope.camera.SetUsingHDRForTesting(hdr);
        scope.Draw(2);
        RenderTexture* buffer = GetRenderLoopTempBuffer(&scope.camera.GetRenderLoop(), kDeferredSlotLightBuffer);
        ASSERT_NE(nullptr, buffer);
        EXPECT_EQ(16, buffer->GetWidth());
        EXPECT_EQ(16, buffer->GetHeight());
        bool cleared = false;
        for (const CameraTestDevice::ClearCall& clear : scope.recorder.clears)
            cleared =
                cleared || (clear.flags == kGfxClearColor && clear.color.r == (hdr ? 0.0f : 1.0f) && clear.color.a == (hdr ? 0.0f : 1.0f));
        EXPECT_TRUE(cleared) << (hdr ? "black in HDR" : "white in LDR");
        scope.camera.GetRenderLoop().CleanupAfterRenderLoop();
    }
}

TEST(DeferredRenderLoop, ClearFlagsFourKeepDepthAndStencilBeforeTheObjectPass)
{
    for (const int path : {2, 3})
    {
        DeferredLoopScope scope;
        scope.UseLightShader(path == 2, scope.lightMaterial);
        scope.AddObject(scope.pathMaterial, Vector3f(0, 0, 5));
        for (const int flags : {static_cast<int>(Camera::kSolidColor), 4})
        {
            scope.camera.SetClearFlags(flags);
            scope.Draw(path);
            ASSERT_FALSE(scope.recorder.clears.empty());
            EXPECT_EQ(flags == 4 ? kGfxClearColor : kGfxClearAll, scope.recorder.clears[0].flags) << "path " << path;
            scope.camera.GetRenderLoop().CleanupAfterRenderLoop();
        }
    }
}

TEST(DeferredRenderLoop, TheSRGBGBufferWorkaroundMakesAllFourTargetsLinear)
{
    for (const bool workaround : {false, true})
    {
        DeferredLoopScope scope;
        scope.colorSpace.Set(kLinearColorSpace);
        gGraphicsCaps.hasSRGBReadWrite = true;
        gGraphicsCaps.buggyDeferredGBuffer = workaround;
        scope.UseLightShader(false, scope.lightMaterial);
        scope.AddObject(scope.pathMaterial, Vector3f(0, 0, 5));
        scope.Draw(3, true);
        for (int i = 0; i < 4; ++i)
        {
            RenderTexture* rt = GetRenderLoopTempBuffer(&scope.camera.GetRenderLoop(), kDeferredSlotGBuffer0 + i);
            ASSERT_NE(nullptr, rt) << i;
            EXPECT_EQ(!workaround && i < 2, rt->GetSRGBReadWrite()) << "target " << i << (workaround ? " with" : " without");
        }
    }
}

TEST(GraphicsSettingsMaterials, AShaderWithTooFewPassesIsLoggedAndTheMaterialKeepsItsShader)
{
    DeferredLoopScope scope;
    Material* onePass = scope.MakeMaterial(kOnePassLightShader);
    BuiltinShaderSettings slot;
    Material* material = nullptr;
    slot.CreateMaterialIfNeeded(&material, 2);
    EXPECT_EQ(nullptr, material) << "an empty reference does nothing";
    slot.m_Shader = PPtr<Object>(scope.lightMaterial->GetShader());
    slot.CreateMaterialIfNeeded(&material, 2);
    ASSERT_NE(nullptr, material);
    EXPECT_EQ(scope.lightMaterial->GetShader(), material->GetShader());
    Material* const first = material;
    slot.CreateMaterialIfNeeded(&material, 2);
    EXPECT_EQ(first, material) << "a material already on the shader is kept";
    slot.m_Shader = PPtr<Object>(onePass->GetShader());
    {
        LogCapture log;
        slot.CreateMaterialIfNeeded(&material, 2);
        EXPECT_EQ(1, log.Count("This custom render path shader needs to have at least 2 passes."));
    }
    EXPECT_EQ(first, material);
    EXPECT_EQ(scope.lightMaterial->GetShader(), material->GetShader());
    DestroySingleObject(material);
}

TEST(GraphicsSettingsMaterials, PreloadedEntriesOfZeroOrUnresolvedAreSkippedAndAlwaysIncludedShadersAreFound)
{
    DeferredLoopScope scope;
    ShaderVariantCollection* collection = CreateShaderVariantCollection();
    ASSERT_TRUE(collection->AddVariant(scope.lightMaterial->GetShader(), 0, ShaderKeywordSet()));
    GraphicsSettings::ShaderVariantCollectionReference zero, missing, otherClass, present;
    missing.reference.SetInstanceID(999999);
    otherClass.reference.SetInstanceID(scope.lightMaterial->GetInstanceID());
    present.reference.SetInstanceID(collection->GetInstanceID());
    scope.settings->m_PreloadedShaders = {zero, missing, otherClass, present};
    scope.settings->WarmupPreloadedShaders();
    EXPECT_TRUE(collection->IsWarmedUp());
    DestroySingleObject(collection);

    GraphicsSettings::ShaderReference included;
    included.reference = PPtr<Object>(scope.lightMaterial->GetShader());
    scope.settings->m_AlwaysIncludedShaders = {included};
    EXPECT_TRUE(scope.settings->IsAlwaysIncludedShader(PPtr<Object>(scope.lightMaterial->GetShader())));
    EXPECT_FALSE(scope.settings->IsAlwaysIncludedShader(PPtr<Object>(scope.pathMaterial->GetShader())));
}
