// The legacy GUI layer and projectors drawn by a camera on the OpenGL device:
// a nine-sliced GUI texture over the frame, and a texture projected onto a
// quad. Frames match goldens in the source tree and are identical directly
// and through the device client with and without its render thread.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Camera/Tests/CameraGLFixture.h"
#include "Testing/CameraTestSupport.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace renderlayersgl
{
// Side of the square frame in pixels. The goldens and probe coordinates below assume 64: with an
// orthographic size of 1 the camera shows 2 units across the frame, so one world unit covers 32
// pixels.
const int kFrame = 64;

// Reads the whole file through its stream buffer. A file that cannot be opened yields an empty
// string and no error here.
std::string ReadCorpusShader(const char* name)
{
    std::ifstream in(SourceTreePath(std::string("Runtime/Shaders/Kromel/Tests/Data/Corpus/Builtin/") + name));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The cookie placed by "_Projector", cut to the projector's square.
const char* const kProjectedShader = R"(Shader "Test/Projected" {
Properties { _ShadowTex ("Cookie", 2D) = "" {} }
SubShader { Pass {
  ZWrite Off Blend SrcAlpha OneMinusSrcAlpha
  Program "vp" { SubProgram "opengl " { Bind "vertex" Vertex Matrix 0 [_Projector] "!!GLSL
#ifdef VERTEX
uniform mat4 _Projector;
varying vec4 xlv_PROJ;
void main () { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; xlv_PROJ = _Projector * gl_Vertex; }
#endif
#ifdef FRAGMENT
uniform sampler2D _ShadowTex;
varying vec4 xlv_PROJ;
void main ()
{
  vec2 uv = xlv_PROJ.xy / xlv_PROJ.w;
  float inside = (uv.x >= 0.0 && uv.x <= 1.0 && uv.y >= 0.0 && uv.y <= 1.0) ? 1.0 : 0.0;
  gl_FragData[0] = vec4 (texture2D (_ShadowTex, uv).rgb, inside);
}
#endif
" } }
  Program "fp" { SubProgram "opengl " { SetTexture 0 [_ShadowTex] 2D 0 "!!GLSL" } }
} } })";

// Registers a new shader object and compiles it from the given source. The caller owns the result
// and destroys it with DestroySingleObject once nothing draws with it.
Shader* MakeShader(const std::string& source)
{
    Shader* shader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
    shader->SetScript(source);
    return shader;
}

// A texture of point-sampled colours: colorAt(x, y).
template <class ColorAt> Texture2D* MakeTexture(int size, ColorAt colorAt)
{
    // Like the shader above, the texture belongs to the caller, who destroys it by hand.
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(CLASS_Texture2D, 0, kMemBaseObject, kCreateRegistered));
    texture->InitTexture(size, size, kTexFormatRGBA32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            texture->SetPixel(0, x, y, colorAt(x, y));
    // Point sampling keeps hard edges between texels, so the probes can expect pure colours even
    // where a few texels are stretched over many pixels.
    texture->SetFilterMode(0);
    texture->SetWrapMode(kTexWrapClamp);
    // Applied last, once every texel and the sampling state are set.
    texture->Apply(false, false);
    return texture;
}

// A unit square centred on the origin in the z = 0 plane, made of two triangles that share the
// diagonal from corner 0 to corner 2. Seen from -z, where the camera stands, the corners run
// clockwise.
void BuildQuad(Mesh& mesh)
{
    const Vector3f positions[4] = {Vector3f(-0.5f, -0.5f, 0), Vector3f(-0.5f, 0.5f, 0), Vector3f(0.5f, 0.5f, 0), Vector3f(0.5f, -0.5f, 0)};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    mesh.SetVertices(positions, 4);
    mesh.SetIndices(indices, 6, 0, kPrimitiveTriangles);
    mesh.AwakeFromLoad(kAwakeCreatedFromCode);
}

// Both helpers are called from inside the callback given to DrawEverywhere, so each run builds its
// own camera and returns its own copy of the pixels.
class RenderLayersGLTest : public CameraGLFixture<kFrame>
{
protected:
    // The orthographic size is half the height, so the square frame shows x and y from -1 to 1. A
    // world x lands on pixel (x + 1) * 32: -0.25 falls on 24 and 0.75 on 56.
    Camera& MakeCamera()
    {
        Camera& camera = m_Scope->MakeCamera(Vector3f(0.0f, 0.0f, -1.0f));
        camera.SetClearFlags(Camera::kSolidColor);
        // 0.2 * 255 = 51, the grey that the background probes expect.
        camera.SetBackgroundColor(ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
        camera.SetOrthographic(true);
        camera.SetOrthographicSize(1.0f);
        return camera;
    }
    // Culls, draws and reads back one frame as four bytes per pixel. The read-back has to come
    // after the render and before EndFrame closes the frame.
    std::vector<uint8_t> Frame(Camera& camera)
    {
        GfxDevice& device = GetGfxDevice();
        BeginClipSpaceFrame(device, kFrame);
        {
            // The inner braces end the life of the cull results before the frame is read back.
            CullResults results;
            camera.Cull(results);
            camera.Render(results, Kromel::GetSharedPassContext(), kRenderFlagSetRenderTarget);
        }
        // With no render texture active, the capture below reads the screen rather than a target
        // left bound by the camera.
        RenderTexture::SetActive(nullptr);
        std::vector<uint8_t> pixels(kFrame * kFrame * 4);
        // A failed capture marks the test as failed but does not stop it: EndFrame still closes
        // the frame, and the caller gets a buffer of the full size.
        EXPECT_TRUE(device.CaptureScreenshot(0, 0, kFrame, kFrame, pixels.data()));
        device.EndFrame();
        return pixels;
    }
};

TEST_F(RenderLayersGLTest, ANineSlicedGUITextureKeepsItsBordersAndCorners)
{
    // The callback creates its own shader, texture and scene and undoes the shared state it
    // touched before it returns, so that one device setup does not influence the next.
    const std::vector<uint8_t> frame = DrawEverywhere(
        [&]
        {
            Shader* guiShader = MakeShader(ReadCorpusShader("Internal-GUITexture.shader"));
            // This shader is shared state outside the scene. It is set back to null further down,
            // before the shader object is destroyed.
            SetGUI2DShaderForTests(guiShader);
            // 12 x 12: blue 3 x 3 corners, red 3-texel edges, a green middle.
            Texture2D* texture = MakeTexture(12,
                                             [](int x, int y)
                                             {
                                                 // Texels 0 to 2 and 9 to 11 are border on each axis.
                                                 // Texel (1, 10) is border on both and turns blue,
                                                 // (1, 5) on one and turns red, (5, 5) on neither and
                                                 // turns green.
                                                 const bool edgeX = x < 3 || x >= 9, edgeY = y < 3 || y >= 9;
                                                 if (edgeX && edgeY)
                                                     return ColorRGBAf(0, 0, 1, 1);
                                                 return edgeX || edgeY ? ColorRGBAf(1, 0, 0, 1) : ColorRGBAf(0, 1, 0, 1);
                                             });
            Camera& camera = MakeCamera();
            GUILayer& layer = m_Scope->objects.Make<GUILayer>(CLASS_GUILayer);
            camera.GetGameObject().AddComponentInternal(&layer);
            layer.SetEnabled(true);
            Orvik::GameObject& go = m_Scope->objects.MakeGameObject(false);
            // With a zero scale the element takes its size from the pixel inset alone.
            go.GetComponent<Transform>().SetLocalScale(Vector3f(0, 0, 0));
            GUITexture& element = m_Scope->objects.Make<GUITexture>(CLASS_GUITexture);
            go.AddComponentInternal(&element);
            element.SetTexture(texture);
            element.SetColor(ColorRGBAf(1, 1, 1, 1));
            // The borders match the 3-texel edges of the texture, so each blue corner covers
            // exactly 3 x 3 pixels: the bottom-left one spans x 8 to 10 and y 16 to 18.
            element.SetBorders(3, 3, 3, 3);
            // 48 x 32 pixels from (8, 16): the middle stretches, borders keep 3 pixels.
            element.SetPixelInset(RectT<float>(8, 16, 48, 32));
            // The object is activated only once its component is fully set up.
            go.Activate();
            std::vector<uint8_t> pixels = Frame(camera);
            go.Deactivate(Orvik::kDeactivateNormal);
            GUILayer::ClearElements();
            // Cached passes, vertex formats and the GUI shader setting are shared beyond this
            // scene, so they are dropped before the texture and shader they may refer to are
            // destroyed.
            Material::ResetAllMaterialsCachedPasses();
            GetMeshVertexFormatManager().ReleaseAll();
            SetGUI2DShaderForTests(nullptr);
            DestroySingleObject(texture);
            DestroySingleObject(guiShader);
            return pixels;
        });
    EXPECT_MATCHES_GOLDEN("Runtime/Camera/Tests/Data/GUITextureNineSlice.png", frame.data(), kFrame, kFrame, 2, 0);
    const struct
    {
        // Coordinates count from the bottom-left pixel. The element covers x 8 to 55 and y 16 to
        // 47, so (54, 46) lies in the middle of the top-right corner and row 48 is the first one
        // outside.
        int x, y;
        uint8_t r, g, b;
    } probes[] = {
        {9, 17, 0, 0, 255},   // bottom-left corner
        {54, 46, 0, 0, 255},  // top-right corner
        {30, 17, 255, 0, 0},  // bottom edge
        {9, 30, 255, 0, 0},   // left edge
        {30, 30, 0, 255, 0},  // middle
        {4, 4, 51, 51, 51},   // background
        {30, 48, 51, 51, 51}, // just above the top edge
    };
    for (const auto& p : probes)
    {
        const uint8_t* px = Pixel(frame, p.x, p.y);
        // Two levels out of 255 leave room for rounding in the device. Alpha is not compared.
        EXPECT_NEAR(p.r, px[0], 2) << p.x << ", " << p.y;
        EXPECT_NEAR(p.g, px[1], 2) << p.x << ", " << p.y;
        EXPECT_NEAR(p.b, px[2], 2) << p.x << ", " << p.y;
    }
}

TEST_F(RenderLayersGLTest, AProjectorCastsItsTextureOntoTheReceiversInItsFrustum)
{
    const std::vector<uint8_t> frame = DrawEverywhere(
        [&]
        {
            Shader* unlit = MakeShader(TestUnlitColorShaderSource("Test/UnlitGrey"));
            Shader* projected = MakeShader(kProjectedShader);
            Mesh* quad = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
            BuildQuad(*quad);
            // Four quadrants: red, green (right), blue (top), white.
            Texture2D* cookie = MakeTexture(2,
                                            [](int x, int y)
                                            {
                                                // Indexed by row, with y pointing up: texel (1, 0)
                                                // is entry 1, green at the lower right, and texel
                                                // (0, 1) is entry 2, blue at the upper left.
                                                const ColorRGBAf colors[4] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1),
                                                                              ColorRGBAf(0, 0, 1, 1), ColorRGBAf(1, 1, 1, 1)};
                                                return colors[y * 2 + x];
                                            });
            Material* ground = Material::CreateMaterial(*unlit, 0);
            // 0.5 * 255 = 127.5, which the probe expects as 128 within its tolerance.
            ground->SetColor(Kromel::FastPropertyName("_Color"), ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
            Material* cast = Material::CreateMaterial(*projected, 0);
            cast->SetTexture(Kromel::FastPropertyName("_ShadowTex"), cookie);

            Orvik::GameObject& groundGO = m_Scope->objects.MakeGameObject(false);
            // Scaled by 1.5, the quad spans -0.75 to 0.75 on both axes, which is pixels 8 to 56.
            // At z = 2 it lies 3 units in front of the camera and 5 in front of the projector.
            groundGO.GetComponent<Transform>().SetLocalTRS(Vector3f(0, 0, 2), Quaternionf::identity(), Vector3f(1.5f, 1.5f, 1));
            MeshRenderer& renderer = m_Scope->objects.Make<MeshRenderer>(CLASS_MeshRenderer);
            groundGO.AddComponentInternal(&renderer);
            renderer.SetSharedMesh(PPtr<Mesh>(quad));
            renderer.SetMaterialCount(1);
            renderer.SetMaterial(PPtr<Material>(ground), 0);
            groundGO.Activate();

            // An orthographic projector 1 unit square, off to the right, looking along +z.
            Orvik::GameObject& projectorGO = m_Scope->objects.MakeGameObject(false);
            projectorGO.GetComponent<Transform>().SetPosition(Vector3f(0.25f, 0.0f, -3.0f));
            Projector& projector = m_Scope->objects.Make<Projector>(CLASS_Projector);
            projectorGO.AddComponentInternal(&projector);
            projector.m_Orthographic = true;
            // Half the height, hence the 1-unit square. Centred on x = 0.25 it covers pixels 24 to
            // 56 across and 16 to 48 up, and its quadrants meet at (40, 32).
            projector.m_OrthographicSize = 0.5f;
            // The quad, 5 units away, has to lie within this range to receive the cookie.
            projector.m_FarClipPlane = 10.0f;
            projector.SetMaterial(cast);
            projectorGO.Activate();

            Camera& camera = MakeCamera();
            // Runs after the ground is active and before Frame culls, so that culling works on
            // current renderer data.
            GetRenderManager().UpdateAllRenderers();
            std::vector<uint8_t> pixels = Frame(camera);

            // What draws is switched off first, then the mesh buffers and shared caches are
            // released, and only then are the objects destroyed.
            projectorGO.Deactivate(Orvik::kDeactivateNormal);
            groundGO.Deactivate(Orvik::kDeactivateNormal);
            camera.GetGameObject().Deactivate(Orvik::kDeactivateNormal);
            quad->UnloadFromGfxDevice();
            GetMeshVertexFormatManager().ReleaseAll();
            Material::ResetAllMaterialsCachedPasses();
            // These objects were made directly and not through m_Scope, so they are destroyed
            // here. The materials go before the texture and shaders they use.
            for (Object* object : std::initializer_list<Object*>{ground, cast, cookie, quad, unlit, projected})
                DestroySingleObject(object);
            return pixels;
        });
    EXPECT_MATCHES_GOLDEN("Runtime/Camera/Tests/Data/ProjectorCookie.png", frame.data(), kFrame, kFrame, 2, 0);
    // The camera shows 2 x 2 units over 64 pixels; the cookie covers x from
    // -0.25 to 0.75 and y from -0.5 to 0.5 on the 1.5-unit grey quad.
    const struct
    {
        int x, y;
        uint8_t r, g, b;
    } probes[] = {
        {28, 24, 255, 0, 0},     // lower left of the cookie
        {44, 24, 0, 255, 0},     // lower right
        {28, 40, 0, 0, 255},     // upper left
        {44, 40, 255, 255, 255}, // upper right
        {16, 32, 128, 128, 128}, // the quad left of the cookie
        {2, 2, 51, 51, 51},      // background
    };
    for (const auto& p : probes)
    {
        // The probe at (16, 32) lies between the quad's left edge at 8 and the cookie's at 24, so
        // it shows that the projector leaves the receiver alone outside its square.
        const uint8_t* px = Pixel(frame, p.x, p.y);
        EXPECT_NEAR(p.r, px[0], 2) << p.x << ", " << p.y;
        EXPECT_NEAR(p.g, px[1], 2) << p.x << ", " << p.y;
        EXPECT_NEAR(p.b, px[2], 2) << p.x << ", " << p.y;
    }
}
} // namespace renderlayersgl
