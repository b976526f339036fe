// Reflection probes on the OpenGL device: a realtime probe in a room of six
// coloured walls captured over its time-sliced jobs, and a partial capture
// that keeps the faces it does not render. The pictures match a golden and
// are the same directly and through the device client with and without its
// render thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Camera/ProbeRenderer.h"
#include "Runtime/Camera/ReflectionProbe.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Camera/Tests/CameraGLFixture.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace reflectionprobegl
{
const int kFace = 16;

const char* const kWallShader = R"(Shader "Test/ProbeRoomWall" {
Properties { _Color ("Color", Color) = (1, 1, 1, 1) }
SubShader {
  Tags { "RenderType"="Opaque" }
  Cull Off
  Pass {
    Program "vp" {
      SubProgram "opengl " {
        Bind "vertex" Vertex
        Vector 0 [_Color]
        "!!GLSL
#ifdef VERTEX
void main () { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
void main () { gl_FragData[0] = _Color; }
#endif
"
      }
    }
    Program "fp" { SubProgram "opengl " { "!!GLSL" } }
  }
}
})";

// Six walls three units out, each a colour of its own with a white marker
// off its centre, around a realtime probe at the origin.
struct ProbeRoom
{
    explicit ProbeRoom(CameraTestScope& scope) : scope(scope)
    {
        ReflectionProbes::CleanupClass();
        TestBlitCopyShader(true);
        shader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
        shader->SetScript(kWallShader);
        quad = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
        const Vector3f positions[4] = {Vector3f(-0.5f, -0.5f, 0), Vector3f(-0.5f, 0.5f, 0), Vector3f(0.5f, 0.5f, 0),
                                       Vector3f(0.5f, -0.5f, 0)};
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        quad->SetVertices(positions, 4);
        quad->SetIndices(indices, 6, 0, kPrimitiveTriangles);
        quad->AwakeFromLoad(kAwakeCreatedFromCode);
        const float half = 1.5707964f;
        const struct
        {
            Vector3f direction, markerOffset;
            Quaternionf rotation;
            ColorRGBAf colour;
        } walls[6] = {
            {Vector3f(3, 0, 0), Vector3f(0, 0.9f, 0.45f), AxisAngleToQuaternion(Vector3f(0, 1, 0), half), ColorRGBAf(1, 0.25f, 0, 1)},
            {Vector3f(-3, 0, 0), Vector3f(0, 0.9f, 0.45f), AxisAngleToQuaternion(Vector3f(0, 1, 0), half), ColorRGBAf(0, 0.75f, 0.25f, 1)},
            {Vector3f(0, 3, 0), Vector3f(0.45f, 0, 0.9f), AxisAngleToQuaternion(Vector3f(1, 0, 0), half), ColorRGBAf(0.25f, 0, 1, 1)},
            {Vector3f(0, -3, 0), Vector3f(0.45f, 0, 0.9f), AxisAngleToQuaternion(Vector3f(1, 0, 0), half), ColorRGBAf(0.75f, 0.75f, 0, 1)},
            {Vector3f(0, 0, 3), Vector3f(0.9f, 0.45f, 0), Quaternionf::identity(), ColorRGBAf(0.75f, 0, 0.75f, 1)},
            {Vector3f(0, 0, -3), Vector3f(0.9f, 0.45f, 0), Quaternionf::identity(), ColorRGBAf(0, 0.5f, 0.75f, 1)},
        };
        for (const auto& wall : walls)
        {
            colours.push_back(wall.colour);
            Add(wall.colour, wall.direction, wall.rotation, 3.0f);
            Add(ColorRGBAf(1, 1, 1, 1), wall.direction * 0.95f + wall.markerOffset, wall.rotation, 0.6f);
        }
        Orvik::GameObject& go = scope.objects.MakeGameObject(false);
        probe = &scope.objects.Make<ReflectionProbe>(CLASS_ReflectionProbe);
        probe->SetMode(ReflectionProbe::kModeRealtime);
        probe->SetRefreshMode(ReflectionProbe::kRefreshViaScripting);
        probe->SetTimeSlicingMode(ReflectionProbe::kTimeSliceIndividualFaces);
        probe->SetResolution(kFace);
        probe->SetHDR(false);
        probe->SetClearFlags(Camera::kSolidColor);
        probe->SetBackgroundColor(ColorRGBAf(0.1f, 0.1f, 0.1f, 1.0f));
        probe->SetNearClip(0.1f);
        probe->SetFarClip(20.0f);
        go.AddComponentInternal(probe);
        go.Activate();
    }
    ~ProbeRoom()
    {
        // The pool's textures and the capture camera belong to this device.
        ReflectionProbes::CleanupClass();
        quad->UnloadFromGfxDevice();
        GetMeshVertexFormatManager().ReleaseAll();
        Material::ResetAllMaterialsCachedPasses();
        for (MeshRenderer* renderer : renderers)
            renderer->GetGameObject().Deactivate(Orvik::kDeactivateNormal);
        probe->GetGameObject().Deactivate(Orvik::kDeactivateNormal);
        for (Material* material : materials)
            DestroySingleObject(material);
        DestroySingleObject(shader);
        DestroySingleObject(quad);
    }
    void Add(const ColorRGBAf& colour, const Vector3f& position, const Quaternionf& rotation, float scale)
    {
        Material* material = Material::CreateMaterial(*shader, 0);
        material->SetColor(Kromel::FastPropertyName("_Color"), colour);
        materials.push_back(material);
        Orvik::GameObject& go = scope.objects.MakeGameObject(false);
        go.GetComponent<Transform>().SetLocalTRS(position, rotation, Vector3f(scale, scale, 1.0f));
        MeshRenderer& renderer = scope.objects.Make<MeshRenderer>(CLASS_MeshRenderer);
        go.AddComponentInternal(&renderer);
        renderer.SetSharedMesh(PPtr<Mesh>(quad));
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(PPtr<Material>(material), 0);
        go.Activate();
        renderers.push_back(&renderer);
    }

    // The six faces of mip 0 side by side (+X, -X, +Y, -Y, +Z, -Z).
    static std::vector<uint8_t> ReadFaces(RenderTexture& rt)
    {
        GfxDevice& device = GetGfxDevice();
        device.BeginFrame();
        std::vector<uint8_t> strip(6 * kFace * kFace * 4);
        std::vector<uint8_t> face(kFace * kFace * 4);
        for (int f = 0; f < 6; ++f)
        {
            RenderTexture::SetActive(&rt, 0, static_cast<CubemapFace>(f));
            EXPECT_TRUE(device.CaptureScreenshot(0, 0, kFace, kFace, face.data()));
            for (int y = 0; y < kFace; ++y)
                std::copy_n(&face[y * kFace * 4], kFace * 4, &strip[(y * 6 * kFace + f * kFace) * 4]);
        }
        RenderTexture::SetActive(nullptr);
        device.EndFrame();
        return strip;
    }

    CameraTestScope& scope;
    Shader* shader = nullptr;
    Mesh* quad = nullptr;
    ReflectionProbe* probe = nullptr;
    std::vector<ColorRGBAf> colours;
    std::vector<Material*> materials;
    std::vector<MeshRenderer*> renderers;
};

class ReflectionProbeGLTest : public CameraGLFixture<kFace>
{
protected:
    void TearDown() override
    {
        SetReflectionProbeSettingsHooks(ReflectionProbeSettingsHooks());
        CameraGLFixture::TearDown();
    }
    static const uint8_t* StripPixel(const std::vector<uint8_t>& strip, int face, int x, int y)
    {
        return &strip[(y * 6 * kFace + face * kFace + x) * 4];
    }
    static void ExpectFaceColour(const std::vector<uint8_t>& strip, int face, const ColorRGBAf& colour)
    {
        const uint8_t* p = StripPixel(strip, face, kFace / 2 - 3, kFace / 2 - 3);
        const float expected[3] = {colour.r, colour.g, colour.b};
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(expected[c] * 255.0f, float(p[c]), 3.0f) << "face " << face << " channel " << c;
    }
};

TEST_F(ReflectionProbeGLTest, ARealtimeProbeCapturesTheRoomOverItsTimeSlicedJobs)
{
    std::vector<ColorRGBAf> colours;
    const std::vector<uint8_t> strip = DrawEverywhere(
        [&]
        {
            ProbeRoom room(*m_Scope);
            colours = room.colours;
            ReflectionProbes& manager = GetReflectionProbes();
            room.probe->ScheduleRender(ReflectionProbe::kTimeSliceIndividualFaces, PPtr<RenderTexture>(), false);
            // Six faces, the blur and the present, one per frame; the
            // renderer is back in the pool with the capture in its texture.
            for (int frame = 0; frame < 8; ++frame)
                manager.Update();
            EXPECT_FALSE(room.probe->IsRenderPending());
            EXPECT_EQ(1u, manager.GetRenderers().size());
            RenderTexture* capture = manager.GetRenderers()[0]->GetCaptureTexture();
            EXPECT_NE(nullptr, capture);
            if (capture == nullptr)
                return std::vector<uint8_t>();
            EXPECT_TRUE(capture->GetMipMap());
            return ProbeRoom::ReadFaces(*capture);
        });
    ASSERT_EQ(size_t(6 * kFace * kFace * 4), strip.size());
    EXPECT_MATCHES_GOLDEN("Runtime/Camera/Tests/Data/RealtimeProbeRoomFaces.png", strip.data(), 6 * kFace, kFace, 2, 0);
    for (int f = 0; f < 6; ++f)
        ExpectFaceColour(strip, f, colours[size_t(f)]);
}

TEST_F(ReflectionProbeGLTest, RenderingTwoFacesKeepsTheOtherFour)
{
    std::vector<ColorRGBAf> colours;
    const std::vector<uint8_t> strip = DrawEverywhere(
        [&]
        {
            ProbeRoom room(*m_Scope);
            colours = room.colours;
            RenderTexture& target = m_Scope->objects.Make<RenderTexture>(CLASS_RenderTexture);
            target.SetWidth(kFace);
            target.SetHeight(kFace);
            target.SetDimension(kTexDimCUBE);
            target.SetColorFormat(kRTFormatARGB32);
            EXPECT_TRUE(target.Create());
            ProbeRenderer::RenderCube(room.probe, &target, 63, false);
            // The walls go; faces +X and -X see only the background now.
            for (MeshRenderer* renderer : room.renderers)
                renderer->GetGameObject().Deactivate(Orvik::kDeactivateNormal);
            ProbeRenderer::RenderCube(room.probe, &target, 1 | 2, false);
            std::vector<uint8_t> faces = ProbeRoom::ReadFaces(target);
            target.Release();
            return faces;
        });
    ASSERT_EQ(size_t(6 * kFace * kFace * 4), strip.size());
    const ColorRGBAf background(0.1f, 0.1f, 0.1f, 1.0f);
    ExpectFaceColour(strip, 0, background);
    ExpectFaceColour(strip, 1, background);
    for (int f = 2; f < 6; ++f)
        ExpectFaceColour(strip, f, colours[size_t(f)]);
}
} // namespace reflectionprobegl
