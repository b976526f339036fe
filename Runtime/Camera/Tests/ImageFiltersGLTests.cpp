// Image filters on a camera drawing through the forward loop on the OpenGL
// device: a colour-inverting filter at the end of the frame, and the same
// filter after the opaque geometry, under a transparent pane drawn after it.
// The frames match goldens in the source tree and are identical directly and
// through the device client with and without its render thread.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Testing/BlitCopyTestSupport.h"
#include "Runtime/Camera/Tests/CameraGLFixture.h"
#include "Testing/CameraTestSupport.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Testing/LitSceneTestSupport.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// Draws a small fixed scene through a camera that carries one inverting filter, then checks the
// frame against a golden image and a few pixels worked out by hand. A test chooses just the point
// at which the filter runs. DrawEverywhere gives the fixture a lambda that builds a FilterScene,
// attaches the filter and returns the pixels of one frame. While the camera renders, its filter
// chain calls InvertFilter, which blits with the material the living FilterScene has published.
// One scene must therefore be gone before the next is built.
const int kFilterFrameSize = 64;

// One pass: 1 - the source's colour, opaque.
const char* const kInvertShader = R"(Shader "Test/Invert" {
Properties { _MainTex ("Texture", any) = "" {} }
SubShader {
    Pass {
        ZTest Always Cull Off ZWrite Off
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
void main () { gl_FragData[0] = vec4(1.0 - texture2D (_MainTex, xlv_TEXCOORD0).rgb, 1.0); }
#endif
"
            }
        }
        Program "fp" { SubProgram "opengl " { SetTexture 0 [_MainTex] 2D 0 "!!GLSL" } }
    }
}
})";

// A filter callback receives just a component and two textures, so the material has to reach it
// through a file-wide pointer.
Material* s_InvertMaterial = nullptr;

// The textures arrive as Object pointers. The casts check nothing, so this may run only with
// render textures or null; a null destination stays null.
void InvertFilter(Orvik::Component*, Object* source, Object* destination)
{
    // Pass 0 is the shader's single pass. Its ZWrite Off leaves the depth of the opaque geometry
    // as it was, which matters when the pane is still to be drawn.
    ImageFilters::Blit(static_cast<RenderTexture*>(source), static_cast<RenderTexture*>(destination), s_InvertMaterial, 0, true);
}

// A square of side 1 centred on the origin, so a renderer's scale is directly its size in the
// world. The corners run clockwise as seen from the camera at z = -1.
void BuildQuad(Mesh& mesh)
{
    const Vector3f positions[4] = {Vector3f(-0.5f, -0.5f, 0), Vector3f(-0.5f, 0.5f, 0), Vector3f(0.5f, 0.5f, 0), Vector3f(0.5f, -0.5f, 0)};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    mesh.SetVertices(positions, 4);
    mesh.SetIndices(indices, 6, 0, kPrimitiveTriangles);
    mesh.AwakeFromLoad(kAwakeCreatedFromCode);
}

// An opaque orange quad on the left, a half-transparent blue pane over the
// right half, in front of a dark background.
struct FilterScene
{
    explicit FilterScene(CameraTestScope& scope) : scope(scope)
    {
        // The order matters: materials are created from finished shaders, and Add needs the quad
        // to be built already.
        opaqueShader = MakeShader(TestUnlitColorShaderSource("Test/UnlitOpaque", "Tags { \"RenderType\"=\"Opaque\" }"));
        glassShader = MakeShader(TestUnlitColorShaderSource(
            "Test/UnlitGlass", "Tags { \"Queue\"=\"Transparent\" }\nBlend SrcAlpha OneMinusSrcAlpha ZWrite Off Cull Off"));
        invertShader = MakeShader(kInvertShader);
        TestBlitCopyShader(true);
        s_InvertMaterial = Material::CreateMaterial(*invertShader, 0);
        quad = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
        BuildQuad(*quad);
        // Covers x from -0.9 to -0.1 and y from -0.4 to 0.4, since 0.8 / 2 = 0.4 either side of
        // the centre.
        Add(*opaqueShader, ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f), Vector3f(-0.5f, 0.0f, 2.0f), Vector3f(0.8f, 0.8f, 1));
        // Covers x from 0 to 1 and the full height, so it never overlaps the orange quad and
        // blends with the background alone.
        Add(*glassShader, ColorRGBAf(0.0f, 0.0f, 1.0f, 0.5f), Vector3f(0.5f, 0.0f, 1.5f), Vector3f(1.0f, 2.0f, 1));
        camera = &scope.MakeCamera(Vector3f(0.0f, 0.0f, -1.0f));
        camera->SetClearFlags(Camera::kSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
        camera->SetOrthographic(true);
        // Half the view height: a square frame shows -1 to 1 both ways, so one world unit is 32
        // pixels.
        camera->SetOrthographicSize(1.0f);
        GetRenderManager().UpdateAllRenderers();
    }
    // Takes the scene down from its users to what they use: GPU data and cached passes first, then
    // the renderers and camera go inactive, then materials, the shaders they were made from, and
    // last the mesh. The invert material's pointer is cleared so that no later filter can reach a
    // destroyed object.
    ~FilterScene()
    {
        quad->UnloadFromGfxDevice();
        GetMeshVertexFormatManager().ReleaseAll();
        Material::ResetAllMaterialsCachedPasses();
        for (MeshRenderer* renderer : renderers)
            renderer->GetGameObject().Deactivate(Orvik::kDeactivateNormal);
        camera->GetGameObject().Deactivate(Orvik::kDeactivateNormal);
        for (Material* material : materials)
            DestroySingleObject(material);
        DestroySingleObject(s_InvertMaterial);
        s_InvertMaterial = nullptr;
        for (Shader* shader : {opaqueShader, glassShader, invertShader})
            DestroySingleObject(shader);
        DestroySingleObject(quad);
    }
    Shader* MakeShader(const std::string& source)
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
        shader->SetScript(source);
        return shader;
    }
    // The object is made inactive and activated at the end, so the renderer already has its mesh,
    // material and transform when it wakes.
    void Add(Shader& shader, const ColorRGBAf& colour, const Vector3f& position, const Vector3f& scale)
    {
        Material* material = Material::CreateMaterial(shader, 0);
        material->SetColor(Kromel::FastPropertyName("_Color"), colour);
        materials.push_back(material);
        Orvik::GameObject& go = scope.objects.MakeGameObject(false);
        go.GetComponent<Transform>().SetLocalTRS(position, Quaternionf::identity(), scale);
        MeshRenderer& renderer = scope.objects.Make<MeshRenderer>(CLASS_MeshRenderer);
        go.AddComponentInternal(&renderer);
        renderer.SetSharedMesh(PPtr<Mesh>(quad));
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(PPtr<Material>(material), 0);
        go.Activate();
        renderers.push_back(&renderer);
    }
    std::vector<uint8_t> Draw()
    {
        GfxDevice& device = GetGfxDevice();
        BeginClipSpaceFrame(device, kFilterFrameSize);
        {
            // The cull results live in their own block and are gone before the pixels are read.
            CullResults results;
            camera->Cull(results);
            camera->Render(results, Kromel::GetSharedPassContext(), kRenderFlagSetRenderTarget);
        }
        // The chain may leave a texture active; the capture has to read the frame itself, and must
        // do so before EndFrame.
        RenderTexture::SetActive(nullptr);
        std::vector<uint8_t> pixels(kFilterFrameSize * kFilterFrameSize * 4);
        EXPECT_TRUE(device.CaptureScreenshot(0, 0, kFilterFrameSize, kFilterFrameSize, pixels.data()));
        device.EndFrame();
        return pixels;
    }

    CameraTestScope& scope;
    Shader* opaqueShader = nullptr;
    Shader* glassShader = nullptr;
    Shader* invertShader = nullptr;
    // Created by Add and destroyed by the destructor. The renderers below belong to the test scope
    // and are just deactivated here.
    std::vector<Material*> materials;
    std::vector<MeshRenderer*> renderers;
    Mesh* quad = nullptr;
    Camera* camera = nullptr;
};

class ImageFiltersGLTest : public CameraGLFixture<kFilterFrameSize>
{
protected:
    // The frame with one inverting filter, directly and through the client
    // with and without a render thread (all three must agree).
    std::vector<uint8_t> DrawEverywhere(bool afterOpaque)
    {
        return CameraGLFixture::DrawEverywhere(
            [&]
            {
                // The scene is built and destroyed inside the lambda, so its GPU resources belong
                // to the device of that run.
                FilterScene scene(*m_Scope);
                scene.camera->AddImageFilter(Filter(*scene.camera, afterOpaque));
                return scene.Draw();
            });
    }
    static ImageFilter Filter(Camera& camera, bool afterOpaque)
    {
        ImageFilter filter;
        // The camera stands in as the filter's component; InvertFilter ignores it.
        filter.component = &camera;
        filter.renderFunc = &InvertFilter;
        filter.afterOpaque = afterOpaque;
        return filter;
    }
};

TEST_F(ImageFiltersGLTest, AnInvertingFilterInvertsTheWholeFrame)
{
    const std::vector<uint8_t> frame = DrawEverywhere(false);
    EXPECT_MATCHES_GOLDEN("Runtime/Camera/Tests/Data/ImageFilterInverted.png", frame.data(), kFilterFrameSize, kFilterFrameSize, 2, 0);
    // The background 0.2 grey comes out 0.8; the orange quad blue-ish; the
    // pane's blend is inverted too.
    EXPECT_NEAR(204, Pixel(frame, 2, 2)[0], 2);
    // Pixel (16, 32) is about x = -0.5, y = 0, the middle of the orange quad. Its colour (1, 0.5,
    // 0) inverts to (0, 0.5, 1), or 0, 127, 255.
    const uint8_t* orange = Pixel(frame, kFilterFrameSize / 4, kFilterFrameSize / 2);
    EXPECT_NEAR(0, orange[0], 2);
    EXPECT_NEAR(127, orange[1], 2);
    EXPECT_NEAR(255, orange[2], 2);
    const uint8_t* pane = Pixel(frame, 3 * kFilterFrameSize / 4, kFilterFrameSize / 2);
    // Half blue over 0.2 grey gives red 0.1 and blue 0.5 + 0.1 = 0.6; inverted these are 0.9 and
    // 0.4, or about 229 and 102.
    EXPECT_NEAR(229, pane[0], 3);
    EXPECT_NEAR(102, pane[2], 3);
}

TEST_F(ImageFiltersGLTest, AnAfterOpaqueFilterRunsBeforeTheTransparentPane)
{
    const std::vector<uint8_t> frame = DrawEverywhere(true);
    EXPECT_MATCHES_GOLDEN("Runtime/Camera/Tests/Data/ImageFilterAfterOpaque.png", frame.data(), kFilterFrameSize, kFilterFrameSize, 2, 0);
    // Background and opaque quad inverted; the pane blends, uninverted, over
    // the inverted background: half blue over 0.8 grey.
    EXPECT_NEAR(204, Pixel(frame, 2, 2)[0], 2);
    EXPECT_NEAR(255, Pixel(frame, kFilterFrameSize / 4, kFilterFrameSize / 2)[2], 2);
    const uint8_t* pane = Pixel(frame, 3 * kFilterFrameSize / 4, kFilterFrameSize / 2);
    // Red is 0.5 * 0.8 = 0.4 and blue 0.5 + 0.4 = 0.9, so 102 and about 229: the two values of the
    // whole-frame test change places, which tells the two orders apart.
    EXPECT_NEAR(102, pane[0], 3);
    EXPECT_NEAR(229, pane[2], 3);
}
} // namespace
