// Overlay canvases drawn by the OpenGL device with the UI shaders of our
// own: a textured quad, a half-transparent group over it, a stencil mask
// clipping its child, and a nested canvas with override sorting drawn above
// an element of its parent that covers it in the hierarchy; and a text laid
// out by the scripts' text generator drawn with the default text shader and
// the font's texture; and a screen-space camera canvas and a world canvas
// drawn by one camera. Each frame matches a PNG in the source tree, and the
// same frame comes out of the device client with and without its render
// thread.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/OrvikScene.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextGenerator.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/Tests/UITestSupport.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"
#include "Tools/BuiltinResources/BuiltinResourcesWriter.h"

namespace
{
const int kUIFrameSize = 64;
// The face the text is drawn in (fonts-liberation2, installed by the set-up).
const char* const kTextFace = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

class CanvasGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetUpUITests();
        Material::InitializeClass();
        Kromel::InitKromel();
        m_Device = SharedTestGLDevice();
        if (m_Device == nullptr)
            GTEST_SKIP() << "no GL device";
        Kromel::ShaderPassContextStaticInitialize();
        GetRenderManager().SetWindowRect(Rectf(0, 0, kUIFrameSize, kUIFrameSize));
    }
    void TearDown() override
    {
        Material::ResetAllMaterialsCachedPasses();
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            DestroySingleObject(*it);
        if (m_Device != nullptr)
        {
            GetMeshVertexFormatManager().ReleaseAll();
            UseSharedTestGLDevice().InvalidateState();
        }
    }

    Material* MakeMaterial()
    {
        Material* material = Material::CreateMaterial(GetOrvikUIShaderSource(kOrvikUIDefaultShader), 0);
        m_Made.push_back(material);
        return material;
    }
    // 2 x 2 pixels: a red and blue checker, or white (the default sprite's
    // part: the device has no built-in white texture here).
    Texture2D* MakeTexture(bool checker)
    {
        Texture2D* texture = static_cast<Texture2D*>(Object::Produce(CLASS_Texture2D, 0, kMemBaseObject, kCreateRegistered));
        texture->Reset();
        m_Made.push_back(texture);
        EXPECT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32));
        const ColorRGBA32 red(255, 40, 40, 255), blue(40, 40, 255, 255), white(255, 255, 255, 255);
        const ColorRGBA32 pixels[4] = {checker ? red : white, checker ? blue : white, checker ? blue : white, checker ? red : white};
        texture->SetPixels32(0, pixels, 4);
        texture->SetFilterMode(0);
        texture->Apply(false, false);
        return texture;
    }
    // A quad element with its own colour, over [x, x + w] x [y, y + h] in
    // canvas pixels.
    UI::CanvasRenderer& Element(UITest::Scene& scene, Transform& parent, const char* name, float x, float y, float w, float h,
                                ColorRGBA32 color, Material* material, Texture* texture, std::initializer_list<int> more = {})
    {
        std::vector<int> classes = {CLASS_CanvasRenderer};
        classes.insert(classes.end(), more.begin(), more.end());
        Orvik::GameObject& go = scene.Make(name, &parent, {}, true, false);
        for (int c : classes)
            go.AddComponentInternal(&scene.Produce<Orvik::Component>(c));
        go.Activate();
        UI::CanvasRenderer& r = scene.Get<UI::CanvasRenderer>(go, CLASS_CanvasRenderer);
        std::vector<UI::UIVertex> quad = UITest::Quad(x, y, w, h);
        const Vector2f uvs[4] = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)};
        for (int i = 0; i < 4; ++i)
        {
            quad[i].color = color;
            quad[i].uv0 = uvs[i];
        }
        r.SetVertices(quad.data(), 4);
        r.SetMaterial(material, texture);
        return r;
    }

    // A scene (built by `build` under an overlay root canvas), made on the
    // current device and destroyed after its frame.
    // It returns the camera that draws the frame, or null for the overlay pass.
    typedef std::function<Camera*(UITest::Scene&, Transform& root)> BuildScene;
    std::vector<uint8_t> DrawOverlayFrame(GfxDevice& device, const BuildScene& build)
    {
        std::vector<uint8_t> frame = DrawOverlayScene(device, build);
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            DestroySingleObject(*it);
        m_Made.clear();
        return frame;
    }
    std::vector<uint8_t> DrawOverlayScene(GfxDevice& device, const BuildScene& build)
    {
        UITest::Screen screen(kUIFrameSize, kUIFrameSize);
        UITest::Scene scene;

        Orvik::GameObject& rootGO = scene.Make("Root", nullptr, {CLASS_Canvas}, true, false);
        UI::Canvas& root = scene.Get<UI::Canvas>(rootGO, CLASS_Canvas);
        root.SetRenderMode(UI::Canvas::kScreenSpaceOverlay);
        rootGO.Activate();
        Camera* camera = build(scene, rootGO.GetTransform());

        BeginClipSpaceFrame(device, kUIFrameSize);
        device.Clear(kGfxClearAll, ColorRGBAf(0.1f, 0.1f, 0.15f, 1.0f), 1.0f, 0);
        if (camera != nullptr)
        {
            // The frame's early and late UI steps, then the camera's render.
            UI::CanvasManager& manager = *UI::GetCanvasManager();
            manager.UpdateCanvasRectTransform();
            manager.AlignCanvasRectTransformWithCamera();
            manager.EmitWorldGeometry();
            manager.EmitScreenSpaceCamerasGeometry();
            {
                CullResults results;
                camera->Cull(results);
                camera->Render(results, Kromel::GetSharedPassContext(), kRenderFlagSetRenderTarget);
            }
            camera->ClearIntermediateRenderers();
            Orvik::GetScene().ClearIntermediateRenderers();
        }
        else
            UI::GetCanvasManager()->RenderOverlays();
        std::vector<uint8_t> frame(kUIFrameSize * kUIFrameSize * 4);
        EXPECT_TRUE(device.CaptureScreenshot(0, 0, kUIFrameSize, kUIFrameSize, frame.data()));
        device.EndFrame();
        return frame;
    }

    // The canvas's local space has its origin at the screen's centre.
    Camera* BuildShapes(UITest::Scene& scene, Transform& rt)
    {
        const float o = -kUIFrameSize / 2.0f;
        Material* plain = MakeMaterial();
        Texture2D* checker = MakeTexture(true);
        Texture2D* white = MakeTexture(false);
        // A nested canvas first in the hierarchy, sorted above its parent.
        Orvik::GameObject& nestedGO = scene.Make("Nested", &rt, {CLASS_Canvas});
        UI::Canvas& nested = scene.Get<UI::Canvas>(nestedGO, CLASS_Canvas);
        nested.SetOverrideSorting(true);
        nested.SetSortingOrder(1);
        Element(scene, nestedGO.GetTransform(), "OnTop", o + 40, o + 40, 16, 16, ColorRGBA32(255, 255, 0, 255), plain, white);
        // The parent's element that covers it in the hierarchy.
        Element(scene, rt, "Under", o + 34, o + 34, 24, 24, ColorRGBA32(80, 80, 80, 255), plain, white);
        // A textured quad and a half-transparent group over it.
        Element(scene, rt, "Checker", o + 4, o + 4, 24, 24, ColorRGBA32(255, 255, 255, 255), plain, checker);
        UI::CanvasRenderer& faded =
            Element(scene, rt, "Faded", o + 16, o + 16, 20, 20, ColorRGBA32(0, 255, 0, 255), plain, white, {CLASS_CanvasGroup});
        scene.Get<UI::CanvasGroup>(faded.GetGameObject(), CLASS_CanvasGroup).SetAlpha(0.5f);
        // A mask (writing stencil bit 1) and its child, which only draws where
        // the stencil holds it.
        UI::CanvasRenderer& mask = Element(scene, rt, "Mask", o + 40, o + 4, 16, 16, ColorRGBA32(255, 255, 255, 255), plain, white);
        mask.SetIsMask(true);
        Material* clipped = MakeMaterial();
        clipped->SetFloat(Kromel::FastPropertyName("_Stencil"), 1.0f);
        clipped->SetFloat(Kromel::FastPropertyName("_StencilComp"), 3.0f); // equal
        Element(scene, mask.GetGameObject().GetTransform(), "Clipped", o + 32, o + 10, 32, 4, ColorRGBA32(255, 0, 255, 255), clipped,
                white);
        return nullptr;
    }

    // A camera ten units back looking along +z; a camera canvas five units
    // in front of it with a blue panel at its centre; a world canvas farther
    // away (50 canvas units to the world unit), turned about the vertical
    // axis, with a checkered panel reaching to the right. The overlay root
    // stays empty.
    Camera* BuildCameraAndWorld(UITest::Scene& scene, Transform&)
    {
        Orvik::GameObject& cameraGO = scene.Make("Camera", nullptr, {CLASS_Camera}, false);
        Camera& camera = scene.Get<Camera>(cameraGO, CLASS_Camera);
        cameraGO.GetTransform().SetPosition(Vector3f(0.0f, 0.0f, -10.0f));
        camera.SetClearFlags(Camera::kSolidColor);
        camera.SetBackgroundColor(ColorRGBAf(0.1f, 0.1f, 0.15f, 1.0f));
        camera.SetFov(60.0f);
        Material* plain = MakeMaterial();
        Texture2D* checker = MakeTexture(true);
        Texture2D* white = MakeTexture(false);

        Orvik::GameObject& onCameraGO = scene.Make("Camera Canvas", nullptr, {CLASS_Canvas}, true, false);
        UI::Canvas& onCamera = scene.Get<UI::Canvas>(onCameraGO, CLASS_Canvas);
        onCamera.SetRenderMode(UI::Canvas::kScreenSpaceCamera);
        onCamera.SetCamera(PPtr<Camera>(&camera));
        onCameraGO.Activate();
        onCamera.SetPlaneDistance(5.0f);
        Element(scene, onCameraGO.GetTransform(), "Panel", -18, -10, 36, 20, ColorRGBA32(60, 120, 230, 255), plain, white);

        Orvik::GameObject& worldGO = scene.Make("World Canvas", nullptr, {CLASS_Canvas}, true, false);
        UI::Canvas& world = scene.Get<UI::Canvas>(worldGO, CLASS_Canvas);
        world.SetRenderMode(UI::Canvas::kWorldSpace);
        // A root RectTransform's x and y are its anchored position.
        UI::RectTransform& worldTransform = static_cast<UI::RectTransform&>(worldGO.GetTransform());
        worldTransform.SetPosition(Vector3f(1.2f, 0.5f, -3.0f));
        worldTransform.SetAnchoredPosition(Vector2f(1.2f, 0.5f));
        worldTransform.SetLocalEulerAngles(Vector3f(0.0f, 30.0f, 0.0f));
        worldTransform.SetLocalScale(Vector3f(0.02f, 0.02f, 0.02f));
        worldGO.Activate();
        Element(scene, worldTransform, "World Panel", -100, -75, 200, 150, ColorRGBA32(240, 160, 60, 255), plain, checker);
        return &camera;
    }

    // Two lines laid out by the scripts' text generator in the middle of the
    // canvas, in a dynamic font over the face's bytes, drawn with the
    // default text shader and the font's texture; the first line tinted
    // through the vertex colours, the second through the renderer's colour.
    Camera* BuildText(UITest::Scene& scene, Transform& rt)
    {
        static bool s_FontsStarted = false;
        if (!s_FontsStarted)
        {
            TextRenderingPrivate::Font::InitializeClass();
            s_FontsStarted = true;
        }
        using TextRenderingPrivate::Font;
        Font* font = static_cast<Font*>(Object::Produce(CLASS_Font, 0, kMemBaseObject, kCreateRegistered));
        font->Reset();
        Texture2D* texture = static_cast<Texture2D*>(Object::Produce(CLASS_Texture2D, 0, kMemBaseObject, kCreateRegistered));
        texture->Reset();
        std::ifstream in(kTextFace, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string face = bytes.str();
        EXPECT_FALSE(face.empty()) << kTextFace;
        font->m_FontData.assign(face.begin(), face.end());
        font->m_ConvertCase = Font::kDynamicFont;
        font->m_FontNames = {"Embedded"};
        font->m_FontSize = 16;
        font->m_Texture = texture;
        font->AwakeFromLoad(kDefaultAwakeFromLoad);
        m_Made.push_back(texture);
        m_Made.push_back(font);
        Material* material = Material::CreateMaterial(GetOrvikUIShaderSource(kOrvikUIDefaultFontShader), 0);
        m_Made.push_back(material);

        const struct
        {
            const char* text;
            float y;
            ColorRGBA32 vertexColor;
            ColorRGBAf tint;
        } lines[] = {{"Orvik", 10.0f, ColorRGBA32(255, 230, 80, 255), ColorRGBAf(1, 1, 1, 1)},
                     {"UI text", -10.0f, ColorRGBA32(255, 255, 255, 255), ColorRGBAf(0.4f, 0.8f, 1.0f, 1.0f)}};
        for (const auto& line : lines)
        {
            TextRenderingPrivate::ScriptingTextGenerator generator;
            TextRenderingPrivate::ScriptingTextGenerator::GetStringRenderInfo(
                generator, line.text, font, line.vertexColor, 16, 1.0f, 0, false, false, 0, 0,
                TextRenderingPrivate::ScriptingTextGenerator::kVerticalOverflow,
                TextRenderingPrivate::ScriptingTextGenerator::kHorizontalOverflow, false, 4, Vector2f(kUIFrameSize, 20),
                Vector2f(0.5f, 0.5f), false, false);
            EXPECT_TRUE(generator.valid) << line.text;
            EXPECT_GT(generator.vertexCount, 0) << line.text;
            Orvik::GameObject& go = scene.Make(line.text, &rt, {CLASS_CanvasRenderer});
            go.GetTransform().SetLocalPosition(Vector3f(0.0f, line.y, 0.0f));
            UI::CanvasRenderer& r = scene.Get<UI::CanvasRenderer>(go, CLASS_CanvasRenderer);
            r.SetVertices(generator.vertices.data(), generator.vertexCount);
            r.SetColor(line.tint);
            r.SetMaterial(material, texture);
        }
        return nullptr;
    }

    // The same frame through the device client, without and with its render
    // thread: the same pixels.
    void ExpectTheSameThroughTheClient(const std::vector<uint8_t>& frame, const BuildScene& build);

    GfxDeviceGL* m_Device = nullptr;
    std::vector<Object*> m_Made;
};
} // namespace

TEST_F(CanvasGLTest, OverlayCanvasWithGroupMaskAndOverrideSortingMatchesThePicture)
{
    KeepGfxDevices keep;
    GfxDeviceGL& device = UseSharedTestGLDevice();
    const BuildScene shapes = [this](UITest::Scene& scene, Transform& root) { return BuildShapes(scene, root); };
    const std::vector<uint8_t> frame = DrawOverlayFrame(device, shapes);
    EXPECT_MATCHES_GOLDEN("Runtime/UI/Tests/Data/UIOverlay.png", frame.data(), kUIFrameSize, kUIFrameSize, 3, 8);
    ExpectTheSameThroughTheClient(frame, shapes);
}

TEST_F(CanvasGLTest, TextFromTheTextGeneratorWithTheDefaultTextShaderMatchesThePicture)
{
    KeepGfxDevices keep;
    GfxDeviceGL& device = UseSharedTestGLDevice();
    const BuildScene text = [this](UITest::Scene& scene, Transform& root) { return BuildText(scene, root); };
    const std::vector<uint8_t> frame = DrawOverlayFrame(device, text);
    EXPECT_MATCHES_GOLDEN("Runtime/UI/Tests/Data/UIText.png", frame.data(), kUIFrameSize, kUIFrameSize, 3, 8);
    ExpectTheSameThroughTheClient(frame, text);
}

TEST_F(CanvasGLTest, ACameraCanvasAndAWorldCanvasDrawnByOneCameraMatchThePicture)
{
    KeepGfxDevices keep;
    GfxDeviceGL& device = UseSharedTestGLDevice();
    // Culling runs on the job queue.
    const bool ownsJobs = !HasJobSystem();
    if (ownsJobs)
        CreateJobSystem(1);
    const BuildScene both = [this](UITest::Scene& scene, Transform& root) { return BuildCameraAndWorld(scene, root); };
    const std::vector<uint8_t> frame = DrawOverlayFrame(device, both);
    EXPECT_MATCHES_GOLDEN("Runtime/UI/Tests/Data/UICameraAndWorld.png", frame.data(), kUIFrameSize, kUIFrameSize, 3, 8);
    ExpectTheSameThroughTheClient(frame, both);
    if (ownsJobs)
        DestroyJobSystem();
}

void CanvasGLTest::ExpectTheSameThroughTheClient(const std::vector<uint8_t>& frame, const BuildScene& build)
{
    for (const bool threaded : {false, true})
    {
        Material::ResetAllMaterialsCachedPasses();
        GetMeshVertexFormatManager().ReleaseAll();
        InstallGLGfxDeviceFactory();
        GfxDevice* client = nullptr;
        {
            LogCapture console(LogCapture::kConsole);
            client = CreateClientGfxDevice(kGfxRendererOpenGL, threaded ? kGfxCreateThreaded : 0);
        }
        ASSERT_NE(nullptr, client);
        SetGfxDevice(client);
        const std::vector<uint8_t> through = DrawOverlayFrame(*client, build);
        EXPECT_TRUE(through == frame) << (threaded ? "through the render thread" : "through the client without a render thread");
        Material::ResetAllMaterialsCachedPasses();
        GetMeshVertexFormatManager().ReleaseAll();
        ORVIK_DELETE(client, kMemGfxDevice);
        SetGfxDevice(nullptr);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
    }
    UseSharedTestGLDevice();
}
