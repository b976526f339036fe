// Shadow maps on the OpenGL device: a cube over a ground plane rendered into a
// directional light's map (one, two and four cascades, close and stable fit),
// a spot light's map and a point light's cube map, read back through a depth
// visualising pass and compared with the goldens of the source tree, directly
// and through the threaded device client.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/Shadows.h"
#include "Testing/LightTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderState/ShaderTags.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/SettingsTestSupport.h"

namespace
{
// Side in pixels of the square frame each map is viewed in. The map sizes expected below are
// worked out from it (3.8 x 128 for the directional light, 2 x 128 for the spot light), so a
// change here breaks those checks and the goldens too.
const int kFrame = 128;

// The bias is multiplied by w before it is added, so after the perspective division it shifts
// depth by the same amount at any distance. The LightMode tag is what makes this pass a shadow
// caster pass, and Cull Off lets both sides of a box write depth.
const char* const kCasterSource = R"(Shader "Test/Shadow Caster" {
SubShader { Pass { Tags { "LightMode"="ShadowCaster" } Cull Off
  Program "vp" { SubProgram "opengl " { Bind "vertex" Vertex Vector 0 [orvik_LightShadowBias] "!!GLSL
#ifdef VERTEX
uniform vec4 orvik_LightShadowBias;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  gl_Position.z += orvik_LightShadowBias.x * gl_Position.w;
}
#endif
#ifdef FRAGMENT
void main () { gl_FragData[0] = vec4(1.0); }
#endif
" } }
} } })";

// The map's depth in sixteen steps over 0.5 to 1: the number of reference
// depths at or below it.
const char* const kDepthViewSource = R"(Shader "Test/Shadow Map Depth" {
Properties { _ShadowMapTexture ("Map", 2D) = "white" {} }
SubShader { Pass { Cull Off ZTest Always ZWrite Off
  Program "vp" { SubProgram "opengl " { Bind "vertex" Vertex Bind "texcoord" TexCoord0 "!!GLSL
#ifdef VERTEX
varying vec2 uv;
void main () { gl_Position = vec4(gl_Vertex.xy, 0.0, 1.0); uv = gl_MultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform sampler2DShadow _ShadowMapTexture;
varying vec2 uv;
void main () {
  float d = 0.0;
  for (int k = 0; k < 16; ++k) d += shadow2D(_ShadowMapTexture, vec3(uv, 0.5 + (float(k) + 0.5) / 32.0)).r;
  gl_FragData[0] = vec4(vec3(d / 16.0), 1.0);
}
#endif
" } }
  Program "fp" { SubProgram "opengl " { SetTexture 0 [_ShadowMapTexture] 2D 0 "!!GLSL" } }
} } })";

// A box drawn in immediate mode, culled as a caster.
class BoxCaster : public BaseRenderer
{
public:
    BoxCaster() : BaseRenderer(kRendererIntermediate) {}
    // A corner's number holds its position in three bits: bit 0 picks the side in x, bit 1 in y
    // and bit 2 in z. Corner 5 (binary 101) is (0.5, -0.5, 0.5). The caller must have set the pass
    // that gave the channels, and the world matrix, beforehand.
    void Render(int, const ChannelAssigns& channels) override
    {
        // Each row walks around the rim of one face. The split into triangles relies on that
        // order: a row listed crosswise would give overlapping triangles and leave part of the
        // face open.
        static const int kFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        GfxDevice& device = GetGfxDevice();
        device.ImmediateBegin(kPrimitiveTriangles, &channels);
        for (const int* f : kFaces)
        {
            // Two triangles sharing the diagonal from f[0] to f[2]: the row {0, 1, 3, 2} becomes
            // 0, 1, 3 and 0, 3, 2. Six faces make 36 vertices.
            const int order[6] = {f[0], f[1], f[2], f[0], f[2], f[3]};
            for (int i : order)
                device.ImmediateVertex((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
        }
        device.ImmediateEnd();
    }
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 1; }
    PPtr<Material> GetMaterial(int) const override { return material; }
    // Empty because Place writes the transform data by hand and nothing else supplies it.
    void UpdateTransformInfo() override {}
    // Puts the unit box, unrotated, at a centre with a full size. The bounds take half sizes: the
    // ground's size (12, 0.1, 12) at y = -0.05 gives half sizes (6, 0.05, 6) and a top at exactly
    // y = 0. Matrix and bounds must be kept in step, since the bounds decide what the light's map
    // has to cover.
    void Place(const Vector3f& center, const Vector3f& size)
    {
        TransformInfo& info = GetWritableTransformInfo();
        info.worldMatrix.SetTranslate(center);
        info.worldMatrix.Scale(size);
        info.localAABB = AABB(Vector3f::zero, Vector3f(0.5f, 0.5f, 0.5f));
        info.worldAABB = AABB(center, size * 0.5f);
        info.transformType = kTransformNonUniformScale;
        // Marks the values just written as current, so they are used as they stand.
        ClearTransformInfoDirty();
    }
    // Returned for any material index. It must belong to the device in use, so a test that changes
    // the device has to assign it again.
    PPtr<Material> material;
};
} // namespace

// Holds a scene of two boxes, a floating cube and the ground. A test makes a camera and a light,
// sets the quality level, has RenderMap draw the light's map, turns it into grey steps with
// ViewMap, and then gives the map back to the render buffer pool itself.
class ShadowGLTest : public LightGLFixture<kFrame>
{
protected:
    void SetUp() override
    {
        LightGLFixture<kFrame>::SetUp();
        // Without a GL device nothing below is made; TearDown makes the same test before it undoes
        // anything.
        if (m_GL == nullptr)
            return;
        gGraphicsCaps.videoMemoryMB = 1024.0f;
        // The pool may already exist in this process. It is made only when absent, and the flag
        // makes TearDown destroy only a pool that was made here.
        if (GetRenderBufferManagerPtr() == nullptr)
        {
            RenderBufferManager::InitRenderBufferManager();
            m_OwnsPool = true;
        }
        m_Quality.Level().shadowDistance = 20.0f;

        m_Caster = MakeMaterial(kCasterSource);
        // Shows depth as grey. A map depth of 0.75 passes the eight reference depths from 0.516 to
        // 0.734, giving 8/16 or about 128; a depth below 0.516 is black, and the clear value 1
        // passes all sixteen and is white.
        m_DepthView = MakeMaterial(kDepthViewSource);
        m_Cube.material = PPtr<Material>(m_Caster);
        m_Ground.material = PPtr<Material>(m_Caster);
        // The cube spans y = 0.5 to 1.5, so it floats half a unit above the ground, whose top is
        // at 0.
        m_Cube.Place(Vector3f(0.0f, 1.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f));
        m_Ground.Place(Vector3f(0.0f, -0.05f, 0.0f), Vector3f(12.0f, 0.1f, 12.0f));
        m_Nodes[0].renderer = &m_Cube;
        m_Nodes[1].renderer = &m_Ground;
        // Box i belongs to node i, and RenderMap refers to both by that index. These are copies:
        // after another call of Place they have to be taken again.
        m_Boxes[0] = m_Cube.GetTransformInfo().worldAABB;
        m_Boxes[1] = m_Ground.GetTransformInfo().worldAABB;
    }
    void TearDown() override
    {
        if (m_GL == nullptr)
            return;
        // Done even when the pool is not owned, so that no buffer from this test is left in it for
        // the next one.
        GetRenderBufferManager().Cleanup();
        if (m_OwnsPool)
            RenderBufferManager::CleanupRenderBufferManager();
        for (Material* material : m_Materials)
            DestroySingleObject(material);
        Material::ResetAllMaterialsCachedPasses();
        m_GL->InvalidateState();
        RenderTexture::SetActive(nullptr);
        // Comes after the materials are destroyed, because the shaders they were made from were
        // created through the scope, as were the cameras and lights.
        m_Scope.reset();
    }

    // Makes a new shader and material on each call, on the device that is current. Materials stay
    // in m_Materials until TearDown destroys them, so a caller must not destroy the result.
    Material* MakeMaterial(const char* source)
    {
        Shader& shader = m_Scope->objects.Make<Shader>(CLASS_Shader);
        shader.SetScript(source);
        m_Materials.push_back(Material::CreateMaterial(shader, 0));
        return m_Materials.back();
    }

    Camera& MakeViewCamera(const Vector3f& position)
    {
        Camera& camera = m_Scope->MakeCamera(position);
        // Half a radian, about 29 degrees, downwards: from height 3 at z = -7 the middle of the
        // view meets the ground near z = -1.5, a little in front of the cube.
        camera.GetGameObject().GetComponent<Transform>().SetRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.5f));
        // Well beyond the shadow distance of 20, so it is the quality level and not the far plane
        // that ends the shadows.
        camera.SetFar(50.0f);
        return camera;
    }

    // The light's map for the camera, the two boxes its casters.
    RenderTexture* RenderMap(Camera& camera, Light& light, ShadowCameraData& data, Matrix4x4f* matrices)
    {
        SceneCullingParameters parameters;
        // Only pointers to the fixture's arrays are stored here, so nodes and boxes must stay in
        // place while the map is rendered.
        parameters.renderCullData[kDynamicRenderers].nodes = m_Nodes;
        parameters.renderCullData[kDynamicRenderers].bounds = m_Boxes;
        parameters.renderCullData[kDynamicRenderers].rendererCount = 2;
        ShadowCullData cull;
        SetupShadowCullData(camera, camera.GetPosition(), nullptr, -1, parameters, cull);
        data = ShadowCameraData(cull);
        // Replaces the previous call's object. The fixture owns it because the ActiveLight below
        // holds only a bare pointer to it.
        m_Shadowed = std::make_unique<ShadowedLight>();
        m_Shadowed->parameters = parameters;
        // The index lists made here are paired with DestroyCullingOutput below, which has to wait
        // until the maps are rendered.
        CreateCullingOutput(parameters.renderCullData, m_Shadowed->casterOutput);
        IndexList& list = m_Shadowed->casterOutput.visible[kDynamicRenderers];
        // The list is filled by hand instead of by a culling pass, so both boxes are casters
        // whatever the camera or light sees.
        list.indices[0] = 0;
        list.indices[1] = 1;
        list.size = 2;
        ActiveLight active;
        active.light = &light;
        active.lightType = light.GetType();
        active.shadowedLight = m_Shadowed.get();
        active.screenRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
        // The union of both boxes, from (-6, -0.1, -6) to (6, 1.5, 6).
        MinMaxAABB bounds(m_Boxes[0]);
        bounds.Encapsulate(MinMaxAABB(m_Boxes[1]));
        // Matrices must have room for four entries, one per possible cascade. The returned map
        // comes from the pool and is the caller's to release.
        RenderTexture* map = RenderShadowMaps(data, active, bounds, Kromel::GetSharedPassContext(), matrices);
        DestroyCullingOutput(m_Shadowed->casterOutput);
        // The frame drawn next must go to the window and not into the map.
        RenderTexture::SetActive(nullptr);
        return map;
    }

    // The map's depth steps over the frame.
    std::vector<uint8_t> ViewMap(RenderTexture* map)
    {
        GfxDevice& device = GetGfxDevice();
        BeginClipSpaceFrame(device, kFrame);
        // Red is a colour the grey pass cannot write, so a pixel the quad misses stands out in the
        // picture.
        device.Clear(kGfxClearAll, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        static const Kromel::FastPropertyName name("_ShadowMapTexture");
        // Set before SetPass, which applies the material's values to the device.
        m_DepthView->SetTexture(name, map);
        const ChannelAssigns* channels = m_DepthView->SetPass(0, Kromel::GetSharedPassContext(), 0, true);
        EXPECT_NE(nullptr, channels);
        if (channels != nullptr)
        {
            // Texture coordinates that put the first and last frame pixels on
            // the first and last texels of the map.
            const float size[2] = {float(map->GetWidth()), float(map->GetHeight())};
            float a[2], b[2];
            for (int i = 0; i < 2; ++i)
            {
                // Solves a + b * c for each axis so that pixel centres hit texel centres at both
                // ends. With 512 texels b is about 1.00590 and a about -0.00295: the first pixel
                // (c = 0.5/128) lands on 0.5/512 and the last (c = 127.5/128) on 511.5/512. A
                // plain 0 to 1 mapping would start two texels in and miss the one-texel border.
                b[i] = (size[i] - 1.0f) / size[i] * float(kFrame) / float(kFrame - 1);
                a[i] = 0.5f / size[i] - b[i] * 0.5f / float(kFrame);
            }
            static const float kCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            device.ImmediateBegin(kPrimitiveQuads, channels);
            for (const float* c : kCorners)
            {
                // The texture coordinate has to precede its vertex, which takes the coordinate
                // current at that moment.
                device.ImmediateTexCoordAll(a[0] + b[0] * c[0], a[1] + b[1] * c[1], 0.0f);
                device.ImmediateVertex(c[0] * 2.0f - 1.0f, c[1] * 2.0f - 1.0f, 0.0f);
            }
            device.ImmediateEnd();
        }
        // The caller hands the map back to the pool afterwards, so the material must not keep
        // pointing to it.
        m_DepthView->SetTexture(name, nullptr);
        std::vector<uint8_t> pixels(kFrame * kFrame * 4);
        // Read back before EndFrame, while the picture is still in the frame being drawn.
        EXPECT_TRUE(device.CaptureScreenshot(0, 0, kFrame, kFrame, pixels.data()));
        device.EndFrame();
        return pixels;
    }

    Light& MakeDirectionalLight()
    {
        // Down, sideways and a little away from the camera.
        const Quaternionf down = AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.9f) * AxisAngleToQuaternion(Vector3f(1, 0, 0), 1.1f);
        // The right-hand rotation applies first: the light is tipped down by 1.1 radians, about 63
        // degrees, and then turned about the vertical. The position has no influence on a
        // directional light's direction.
        Light& light = m_Scope->MakeLight(kLightDirectional, Vector3f(0, 10, 0), down);
        light.SetShadows(kShadowHard);
        light.GetWritableShadowSettings().m_Resolution = 3;
        return light;
    }

    // One channel is enough, as the view pass writes the same value to red, green and blue. Pixel
    // (2, 2) starts at byte (2 * 128 + 2) * 4 = 1032.
    static int Gray(const std::vector<uint8_t>& frame, int x, int y) { return frame[(y * kFrame + x) * 4]; }

    // True only if SetUp created the pool, and then TearDown must destroy it.
    bool m_OwnsPool = false;
    // Shadow distance 20, stable fit, one cascade unless a test says otherwise.
    ScopedQualityLevel m_Quality;
    std::vector<Material*> m_Materials;
    Material* m_Caster = nullptr;
    Material* m_DepthView = nullptr;
    BoxCaster m_Cube, m_Ground;
    SceneNode m_Nodes[2];
    AABB m_Boxes[2];
    // Outlives RenderMap and stays until the next call replaces it.
    std::unique_ptr<ShadowedLight> m_Shadowed;
};

TEST_F(ShadowGLTest, DirectionalMapsOfOneTwoAndFourCascadesInCloseAndStableFit)
{
    Camera& camera = MakeViewCamera(Vector3f(0.0f, 3.0f, -7.0f));
    Light& light = MakeDirectionalLight();
    for (int projection : {kShadowProjCloseFit, kShadowProjStableFit})
    {
        for (int cascades : {1, 2, 4})
        {
            // The quality level has to be set before RenderMap, which lays out the cascades from
            // it.
            m_Quality.Level().shadowProjection = projection;
            m_Quality.Level().shadowCascades = cascades;
            // Also picks the golden, from Close1 to Stable4, so the six combinations each have a
            // picture of their own.
            const std::string name = std::string(projection == kShadowProjCloseFit ? "Close" : "Stable") + std::to_string(cascades);
            ShadowCameraData data;
            Matrix4x4f matrices[4];
            RenderTexture* map = RenderMap(camera, light, data, matrices);
            ASSERT_NE(nullptr, map) << name;
            EXPECT_EQ(cascades, data.cascadeCount) << name;
            // 128 pixels: 3.8 x 128 = 486 -> 512.
            EXPECT_EQ(512, map->GetWidth()) << name;
            // Two cascades sit side by side, each in a 256 x 256 square, so that map is only half
            // as high as it is wide.
            EXPECT_EQ(cascades == 2 ? 256 : 512, map->GetHeight()) << name;
            if (cascades == 2)
            {
                // Cascade 1 lies in the right half: its matrix adds 0.5 to x.
                const Vector3f p = m_Boxes[0].m_Center;
                Vector3f a = matrices[0].MultiplyPoint3(p), b = matrices[1].MultiplyPoint3(p);
                EXPECT_GE(a.x, 0.0f);
                EXPECT_LE(a.x, 0.5f);
                EXPECT_GE(b.x, 0.5f) << name;
                EXPECT_LE(b.x, 1.0f) << name;
            }
            const std::vector<uint8_t> frame = ViewMap(map);
            // Only a single cascade fills the whole map, so only then do the frame's edge and
            // middle have a known meaning.
            if (cascades == 1)
            {
                // The one-texel border keeps the clear value (1: all steps pass).
                EXPECT_EQ(255, Gray(frame, 0, 0)) << name;
                EXPECT_EQ(255, Gray(frame, kFrame - 1, kFrame / 2)) << name;
                // The ground fills the middle at some depth below 1.
                EXPECT_LT(Gray(frame, kFrame / 2, kFrame / 2), 255) << name;
            }
            EXPECT_MATCHES_GOLDEN("Runtime/Camera/Tests/Data/ShadowMapDirectional" + name + ".png", frame.data(), kFrame, kFrame, 8, 24);
            // Released inside the loop, after the view pass has sampled it, so the pool can reuse
            // the memory for the next combination.
            GetRenderBufferManager().ReleaseTempBuffer(map);
        }
    }
}

TEST_F(ShadowGLTest, StableFitMapsMoveByWholeTexelsWithTheCamera)
{
    m_Quality.Level().shadowProjection = kShadowProjStableFit;
    m_Quality.Level().shadowCascades = 1;
    Light& light = MakeDirectionalLight();
    std::vector<uint8_t> frames[2];
    Matrix4x4f first[4];
    for (int step = 0; step < 2; ++step)
    {
        // The second camera stands at (0.37, 3, -6.77). The steps are deliberately uneven: a fit
        // that simply followed the camera would shift the map by a fraction of a texel.
        Camera& camera = MakeViewCamera(Vector3f(0.37f * step, 3.0f, -7.0f + 0.23f * step));
        ShadowCameraData data;
        Matrix4x4f matrices[4];
        RenderTexture* map = RenderMap(camera, light, data, matrices);
        ASSERT_NE(nullptr, map);
        // The light-space centre of the cube's shadow moves by a whole number of texels.
        const Vector3f p = matrices[0].MultiplyPoint3(m_Boxes[0].m_Center);
        if (step == 0)
            std::memcpy(first, matrices, sizeof(first));
        else
        {
            const Vector3f q = first[0].MultiplyPoint3(m_Boxes[0].m_Center);
            // The matrices give positions as fractions of the map, so multiplying by its size
            // gives texels: a difference of 0.0625 in a map 512 wide is 32 texels. A result such
            // as 32.3 would fail the checks below.
            const float dx = (p.x - q.x) * map->GetWidth(), dy = (p.y - q.y) * map->GetHeight();
            EXPECT_NEAR(dx, std::round(dx), 0.02f);
            EXPECT_NEAR(dy, std::round(dy), 0.02f);
            // The texel scale does not change either.
            EXPECT_NEAR(first[0].Get(0, 0), matrices[0].Get(0, 0), 1e-6f);
        }
        GetRenderBufferManager().ReleaseTempBuffer(map);
        // The camera lives until the scope is dropped, so it is switched off to leave only the
        // next step's camera enabled.
        camera.SetEnabled(false);
    }
}

TEST_F(ShadowGLTest, SpotAndPointLightMaps)
{
    Camera& camera = MakeViewCamera(Vector3f(0.0f, 3.0f, -7.0f));
    // Straight down from y = 5. With the 60 degree cone the view reaches 5 * tan(30) = 2.9 units
    // to each side on the ground, well inside its 6, so ground fills the corners; the cube's top
    // is only 3.5 units from the light.
    Light& spot = m_Scope->MakeLight(kLightSpot, Vector3f(0.5f, 5.0f, 0.0f), AxisAngleToQuaternion(Vector3f(1, 0, 0), 1.5707964f));
    spot.SetShadows(kShadowHard);
    spot.SetRange(10.0f);
    spot.SetSpotAngle(60.0f);
    spot.GetWritableShadowSettings().m_Resolution = 3;
    ShadowCameraData data;
    Matrix4x4f matrices[4];
    RenderTexture* map = RenderMap(camera, spot, data, matrices);
    ASSERT_NE(nullptr, map);
    // The whole view: 2 x 128 = 256.
    EXPECT_EQ(256, map->GetWidth());
    const std::vector<uint8_t> frame = ViewMap(map);
    // The cube, nearer the light, is darker than the ground around it, which fills the corners.
    int darkest = 255;
    for (int y = 0; y < kFrame; ++y)
        for (int x = 0; x < kFrame; ++x)
            darkest = std::min(darkest, Gray(frame, x, y));
    // One depth step is about 16 grey levels, so a margin of 8 asks for roughly half a step
    // between cube and ground.
    EXPECT_LT(darkest + 8, Gray(frame, 2, 2));
    // The light looks at the ground squarely, so opposite corners have the same depth.
    EXPECT_EQ(Gray(frame, 2, 2), Gray(frame, kFrame - 3, kFrame - 3));
    EXPECT_MATCHES_GOLDEN("Runtime/Camera/Tests/Data/ShadowMapSpot.png", frame.data(), kFrame, kFrame, 8, 24);
    GetRenderBufferManager().ReleaseTempBuffer(map);

    Light& point = m_Scope->MakeLight(kLightPoint, Vector3f(0.0f, 4.0f, 0.0f));
    point.SetShadows(kShadowHard);
    point.SetRange(10.0f);
    RenderTexture* cube = RenderMap(camera, point, data, matrices);
    ASSERT_NE(nullptr, cube);
    // ViewMap samples a 2D depth map and cannot show a cube map, so here only the kind of texture
    // and its format are checked.
    EXPECT_EQ(kTexDimCUBE, cube->GetDimension());
    EXPECT_EQ(kRTFormatRFloat, cube->GetColorFormat());
    GetRenderBufferManager().ReleaseTempBuffer(cube);
}

TEST_F(ShadowGLTest, TheSameMapsThroughTheClientWithAndWithoutARenderThread)
{
    m_Quality.Level().shadowProjection = kShadowProjStableFit;
    m_Quality.Level().shadowCascades = 4;
    Camera& camera = MakeViewCamera(Vector3f(0.0f, 3.0f, -7.0f));
    Light& light = MakeDirectionalLight();
    // The spot angle is left at its default, unlike in the test above, so this picture is compared
    // only with the direct run and not with the spot golden.
    Light& spot = m_Scope->MakeLight(kLightSpot, Vector3f(0.5f, 5.0f, 0.0f), AxisAngleToQuaternion(Vector3f(1, 0, 0), 1.5707964f));
    spot.SetShadows(kShadowHard);
    spot.SetRange(10.0f);
    spot.GetWritableShadowSettings().m_Resolution = 3;
    // Results come back through references because ASSERT_NE needs a function returning void; when
    // it fails it leaves only this lambda.
    const auto drawBoth = [&](std::vector<uint8_t>& directional, std::vector<uint8_t>& spotFrame)
    {
        // Made on the current device, so that what they make goes back to it.
        m_Caster = MakeMaterial(kCasterSource);
        m_DepthView = MakeMaterial(kDepthViewSource);
        // The boxes still hold the materials of the previous device until they are given the new
        // ones.
        m_Cube.material = PPtr<Material>(m_Caster);
        m_Ground.material = PPtr<Material>(m_Caster);
        ShadowCameraData data;
        Matrix4x4f matrices[4];
        RenderTexture* map = RenderMap(camera, light, data, matrices);
        ASSERT_NE(nullptr, map);
        directional = ViewMap(map);
        GetRenderBufferManager().ReleaseTempBuffer(map);
        map = RenderMap(camera, spot, data, matrices);
        ASSERT_NE(nullptr, map);
        spotFrame = ViewMap(map);
        GetRenderBufferManager().ReleaseTempBuffer(map);
        // Pooled buffers and cached passes are let go while the device that made them is still
        // current; the client is deleted soon after.
        GetRenderBufferManager().Cleanup();
        Material::ResetAllMaterialsCachedPasses();
    };
    std::vector<uint8_t> directDirectional, directSpot;
    drawBoth(directDirectional, directSpot);
    // Camera, light and quality level are those of the four-cascade stable case above, so its
    // golden serves here too.
    EXPECT_MATCHES_GOLDEN("Runtime/Camera/Tests/Data/ShadowMapDirectionalStable4.png", directDirectional.data(), kFrame, kFrame, 8, 24);
    for (const bool threaded : {false, true})
    {
        // The client creates its real device through this factory, so it has to be installed
        // first.
        InstallGLGfxDeviceFactory();
        GfxDevice* client = nullptr;
        {
            LogCapture console(LogCapture::kConsole);
            client = CreateClientGfxDevice(kGfxRendererOpenGL, threaded ? kGfxCreateThreaded : 0);
        }
        ASSERT_NE(nullptr, client);
        SetGfxDevice(client);
        std::vector<uint8_t> directional, spotFrame;
        drawBoth(directional, spotFrame);
        // Exact equality, with no tolerance: the same commands replayed on the same GL must give
        // the same bytes.
        EXPECT_TRUE(directional == directDirectional)
            << (threaded ? "directional through the render thread" : "directional through the client");
        EXPECT_TRUE(spotFrame == directSpot) << (threaded ? "spot through the render thread" : "spot through the client");
        ORVIK_DELETE(client, kMemGfxDevice);
        // The client is gone, so the direct device and threading mode are restored before the next
        // round or TearDown touches the device.
        SetGfxDevice(m_GL);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
    }
}

namespace
{
// A file that cannot be opened gives an empty string and no error, which is why the caller checks
// for empty text.
std::string ReadSourceFile(const std::string& relative)
{
    std::ifstream file(SourceTreePath(relative));
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}
} // namespace

// The built-in collector turns a directional map and the camera's depth into
// the screen-space shadow texture, hard and soft (its 5 x 5 filter), with the
// receivers' keywords. Its shading is not compared with a golden yet.
TEST_F(ShadowGLTest, TheCollectorGathersADirectionalMapIntoScreenSpace)
{
    const std::string source = ReadSourceFile("Tools/BuiltinResources/Internal-PrePassCollectShadows.shader");
    ASSERT_FALSE(source.empty());
    Shader& collector = m_Scope->objects.Make<Shader>(CLASS_Shader);
    collector.SetScript(source);
    collector.NamedObject::SetName("Hidden/Internal-PrePassCollectShadows");
    // The second subshader, index 1, must carry the 5 x 5 filter tag; without it there would be no
    // separate soft variant to test.
    ASSERT_EQ(1, collector.GetSubShaderWithTagValue(Kromel::GetShaderTagID("ShadowmapFilter"), Kromel::GetShaderTagID("PCF_5x5")));
    ScriptMapper& mapper = m_Scope->objects.Make<ScriptMapper>(CLASS_ScriptMapper);
    SetManagerPtrInContext(ManagerContext::kScriptMapper, &mapper);
    mapper.AddBuiltinShader("Hidden/Internal-PrePassCollectShadows", PPtr<Shader>(&collector));

    // Level 2 together with the cleared caps flag permits soft shadows; otherwise the second pass
    // of the loop would not see the soft keyword.
    m_Quality.Level().shadows = 2;
    gGraphicsCaps.disableSoftShadows = false;
    m_Quality.Level().shadowProjection = kShadowProjStableFit;
    // With one cascade the first matrix alone describes the map.
    m_Quality.Level().shadowCascades = 1;
    Camera& camera = MakeViewCamera(Vector3f(0.0f, 3.0f, -7.0f));
    GetRenderManager().SetCurrentCamera(&camera);
    Light& light = MakeDirectionalLight();
    Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();

    // The camera's depth: the two boxes drawn with the caster pass.
    RenderTexture* depth = GetRenderBufferManager().GetTempBuffer(kFrame, kFrame, kDepthFormat24, kRTFormatDepth, 0);
    ASSERT_NE(nullptr, depth);
    std::vector<uint8_t> frames[2];
    for (int soft = 0; soft < 2; ++soft)
    {
        light.SetShadows(soft ? kShadowSoft : kShadowHard);
        ShadowCameraData data;
        Matrix4x4f matrices[4];
        RenderTexture* map = RenderMap(camera, light, data, matrices);
        ASSERT_NE(nullptr, map);

        GfxDevice& device = GetGfxDevice();
        // RenderMap has drawn from the light's point of view, so the camera's matrices must be set
        // again before its depth is drawn.
        camera.SetupRender(context, 0);
        RenderTexture::SetActive(depth);
        device.SetViewport(RectInt(0, 0, kFrame, kFrame));
        device.Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
        for (BoxCaster* box : {&m_Cube, &m_Ground})
        {
            // Set anew for each box, and before the world matrix, so that the draw uses this
            // pass's channels with the box's own placement.
            const ChannelAssigns* channels = m_Caster->SetShadowCasterPass(0, context);
            ASSERT_NE(nullptr, channels);
            device.SetWorldMatrix(box->GetTransformInfo().worldMatrix);
            box->Render(0, *channels);
        }
        static const Kromel::FastPropertyName depthName("_CameraDepthTexture");
        // The collector finds the depth by this name in the shared context. The entry is cleared
        // at the end of each round because the texture goes back to the pool.
        context.properties.SetTexture(depthName.index, depth);

        GfxDevice& values = device;
        values.GetBuiltinParamValues().SetMatrixParam(kShaderMatWorldToShadow, matrices[0]);
        values.GetBuiltinParamValues().SetVectorParam(static_cast<BuiltinShaderVectorParam>(47), Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        SetCascadedShadowShaderParams(matrices, data, context);
        RenderTexture* screen = ComputeScreenSpaceShadowMap(camera, map, light.GetShadows(), context);
        ASSERT_NE(nullptr, screen);
        EXPECT_EQ(kFrame, screen->GetWidth());
        // The receivers read the screen-space texture.
        EXPECT_TRUE(context.keywords.IsEnabled(kShadowKeywordScreen));
        // Checked in both directions: the hard round must leave the soft keyword off.
        EXPECT_EQ(soft == 1, context.keywords.IsEnabled(kShadowKeywordSoft));
        // The screenshot reads the active target, so the shadow texture has to be made active
        // first.
        RenderTexture::SetActive(screen);
        frames[soft].resize(kFrame * kFrame * 4);
        EXPECT_TRUE(device.CaptureScreenshot(0, 0, kFrame, kFrame, frames[soft].data()));
        RenderTexture::SetActive(nullptr);
        context.properties.SetTexture(depthName.index, nullptr);
        GetRenderBufferManager().ReleaseTempBuffer(screen);
    }
    GetRenderBufferManager().ReleaseTempBuffer(depth);
    // The collector covered the whole target (cleared to magenta, it writes grey).
    for (int soft = 0; soft < 2; ++soft)
    {
        int uncovered = 0;
        // Red and green are equal in a grey pixel but 255 and 0 in magenta, so each pixel where
        // they differ was not written.
        for (int i = 0; i < kFrame * kFrame; ++i)
            uncovered += frames[soft][i * 4] != frames[soft][i * 4 + 1];
        EXPECT_EQ(0, uncovered) << (soft ? "soft" : "hard");
    }
    // The context and render manager keep bare pointers, so both are cleared before the scope that
    // made the mapper and camera is dropped.
    SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
    GetRenderManager().SetCurrentCamera(nullptr);
}
