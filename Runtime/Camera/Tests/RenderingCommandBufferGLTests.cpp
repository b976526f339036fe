// Command buffers at a camera's render events on the OpenGL device: a buffer
// after the opaque objects draws a mesh into a temporary texture and blends
// it over the frame through a blit material, before the transparent pane is
// drawn. The frame matches a golden in the source tree and is the same
// directly and through the device client with and without its render thread.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/CullResults.h"
#include "Testing/BlitCopyTestSupport.h"
#include "Runtime/Camera/Tests/CameraGLFixture.h"
#include "Testing/CameraTestSupport.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"

namespace commandbuffergl
{
const int kSize = 64;

// The source at half strength over what is there.
const char* const kHalfBlendShader = R"(Shader "Test/HalfBlend" {
Properties { _MainTex ("Texture", any) = "" {} }
SubShader {
    Pass {
        ZTest Always Cull Off ZWrite Off
        Blend SrcAlpha OneMinusSrcAlpha
        Program "vp" {
            SubProgram "opengl " {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                "!!GLSL
#ifdef VERTEX
varying vec2 xlv_TEXCOORD0;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_TEXCOORD0 = gl_MultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
varying vec2 xlv_TEXCOORD0;
uniform sampler2D _MainTex;
void main () { gl_FragData[0] = vec4(texture2D (_MainTex, xlv_TEXCOORD0).rgb, 0.5); }
#endif
"
            }
        }
        Program "fp" { SubProgram "opengl " { SetTexture 0 [_MainTex] 2D 0 "!!GLSL" } }
    }
}
})";

void BuildQuad(Mesh& mesh)
{
    const Vector3f positions[4] = {Vector3f(-0.5f, -0.5f, 0), Vector3f(-0.5f, 0.5f, 0), Vector3f(0.5f, 0.5f, 0), Vector3f(0.5f, -0.5f, 0)};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    mesh.SetVertices(positions, 4);
    mesh.SetIndices(indices, 6, 0, kPrimitiveTriangles);
    mesh.AwakeFromLoad(kAwakeCreatedFromCode);
}

// An opaque orange quad on the left, a half-transparent blue pane over the
// right half, a dark background; a buffer after the opaque objects stamps a
// green picture with a white square over the frame at half strength.
struct BufferScene
{
    explicit BufferScene(CameraTestScope& scope) : scope(scope)
    {
        TestBlitCopyShader(true);
        opaqueShader = MakeShader(TestUnlitColorShaderSource("Test/BufferOpaque", "Tags { \"RenderType\"=\"Opaque\" }\nCull Off"));
        glassShader = MakeShader(TestUnlitColorShaderSource(
            "Test/BufferGlass", "Tags { \"Queue\"=\"Transparent\" }\nBlend SrcAlpha OneMinusSrcAlpha ZWrite Off Cull Off"));
        blendShader = MakeShader(kHalfBlendShader);
        quad = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
        BuildQuad(*quad);
        Add(MakeMaterial(*opaqueShader, ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f)), Vector3f(-0.5f, 0.0f, 2.0f), Vector3f(0.8f, 0.8f, 1));
        Add(MakeMaterial(*glassShader, ColorRGBAf(0.0f, 0.0f, 1.0f, 0.5f)), Vector3f(0.5f, 0.0f, 1.5f), Vector3f(1.0f, 2.0f, 1));
        white = MakeMaterial(*opaqueShader, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
        blend = MakeMaterial(*blendShader, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
        camera = &scope.MakeCamera(Vector3f(0.0f, 0.0f, -1.0f));
        camera->SetClearFlags(Camera::kSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(1.0f);
        GetRenderManager().UpdateAllRenderers();

        buffer = new RenderingCommandBuffer();
        buffer->SetName("Stamp");
        const int stamp = Kromel::FastPropertyName("_Stamp").index;
        RenderTextureParam temp;
        temp.nameID = stamp;
        RenderTextureParam current;
        current.type = 2;
        buffer->AddGetTempRT(stamp, 32, 32, kRTFormatARGB32, kDepthFormatNone, 0, 0, 1);
        buffer->AddSetRenderTarget(temp);
        buffer->AddClearRenderTarget(kGfxClearColor, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
        Matrix4x4f square;
        square.SetTRS(Vector3f(0.0f, 0.5f, 2.0f), Quaternionf::identity(), Vector3f(0.5f, 0.5f, 1.0f));
        buffer->AddDrawMesh(square, quad->GetInstanceID(), white->GetInstanceID(), 0, -1, nullptr);
        buffer->AddBlitRenderTarget(temp, current, blend->GetInstanceID(), 0);
        camera->GetRenderEventsContext().AddCommandBuffer(11, buffer);
    }
    ~BufferScene()
    {
        camera->GetRenderEventsContext().RemoveAllCommandBuffers();
        buffer->Release();
        quad->UnloadFromGfxDevice();
        GetMeshVertexFormatManager().ReleaseAll();
        Material::ResetAllMaterialsCachedPasses();
        for (MeshRenderer* renderer : renderers)
            renderer->GetGameObject().Deactivate(Orvik::kDeactivateNormal);
        camera->GetGameObject().Deactivate(Orvik::kDeactivateNormal);
        for (Material* material : materials)
            DestroySingleObject(material);
        for (Shader* shader : {opaqueShader, glassShader, blendShader})
            DestroySingleObject(shader);
        DestroySingleObject(quad);
    }
    Shader* MakeShader(const std::string& source)
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
        shader->SetScript(source);
        return shader;
    }
    Material* MakeMaterial(Shader& shader, const ColorRGBAf& colour)
    {
        Material* material = Material::CreateMaterial(shader, 0);
        material->SetColor(Kromel::FastPropertyName("_Color"), colour);
        materials.push_back(material);
        return material;
    }
    void Add(Material* material, const Vector3f& position, const Vector3f& scale)
    {
        MeshRenderer& renderer = MakeInactiveMeshRenderer(scope.objects, *quad, material, position, Quaternionf::identity(), scale);
        renderer.GetGameObject().Activate();
        renderers.push_back(&renderer);
    }
    std::vector<uint8_t> Draw()
    {
        GfxDevice& device = GetGfxDevice();
        BeginClipSpaceFrame(device, kSize);
        {
            CullResults results;
            camera->Cull(results);
            camera->Render(results, Kromel::GetSharedPassContext(), kRenderFlagSetRenderTarget);
        }
        // The buffer's temporary went back to the pool with the render.
        EXPECT_EQ(0u, buffer->GetTempRTCount());
        RenderTexture::SetActive(nullptr);
        std::vector<uint8_t> pixels(kSize * kSize * 4);
        EXPECT_TRUE(device.CaptureScreenshot(0, 0, kSize, kSize, pixels.data()));
        device.EndFrame();
        return pixels;
    }

    CameraTestScope& scope;
    Shader* opaqueShader = nullptr;
    Shader* glassShader = nullptr;
    Shader* blendShader = nullptr;
    Material* white = nullptr;
    Material* blend = nullptr;
    std::vector<Material*> materials;
    std::vector<MeshRenderer*> renderers;
    Mesh* quad = nullptr;
    Camera* camera = nullptr;
    RenderingCommandBuffer* buffer = nullptr;
};

class CommandBufferEventsGLTest : public CameraGLFixture<kSize>
{
protected:
};

TEST_F(CommandBufferEventsGLTest, ABufferAfterTheOpaqueObjectsDrawsAndBlendsBeforeTheTransparentPane)
{
    const std::vector<uint8_t> direct = DrawEverywhere(
        [this]
        {
            BufferScene scene(*m_Scope);
            return scene.Draw();
        });
    EXPECT_MATCHES_GOLDEN("Runtime/Camera/Tests/Data/CommandBufferAfterOpaque.png", direct.data(), kSize, kSize, 2, 0);
    // The background: half its 0.2 grey, half the stamp's green.
    const uint8_t* background = Pixel(direct, 2, 2);
    EXPECT_NEAR(25, background[0], 3);
    EXPECT_NEAR(153, background[1], 3);
    // The orange quad under the stamp: (1, 0.5, 0) and green, halved.
    const uint8_t* orange = Pixel(direct, kSize / 4, kSize / 2 - 4);
    EXPECT_NEAR(127, orange[0], 3);
    EXPECT_NEAR(191, orange[1], 3);
    // The pane is drawn after the buffer, over the stamped frame: half its
    // blue over the stamped background's (25), not stamped itself.
    const uint8_t* pane = Pixel(direct, 3 * kSize / 4, kSize / 2 - 4);
    EXPECT_NEAR(140, pane[2], 3);
    EXPECT_NEAR(76, pane[1], 3);
}
} // namespace commandbuffergl
