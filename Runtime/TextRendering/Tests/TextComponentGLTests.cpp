// Text meshes and GUI texts drawn by the OpenGL device with the built-in font
// shader: a text mesh anchored lower right with left alignment and one
// anchored middle centre with centre alignment, a GUI text centred in a
// 1024 x 768 camera, and rich text with bold, colour and size tags, against
// PNG goldens; the same frames through the device client with and without a
// render thread; and the device's resource callbacks run as a device reset
// runs them, after which the text is generated again and matches again.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/TextRendering/GUIText.h"
#include "Runtime/TextRendering/Tests/FontTestSupport.h"
#include "Runtime/TextRendering/TextMesh.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "Runtime/Transform/Transform.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"

using namespace FontTests;
using namespace TextRenderingPrivate;

namespace
{
const int kTextMeshFrame = 128;
const int kChannelTolerance = 3;
const int kMaxOffPixels = 16;
// The GUI frames: crops of a 1024 x 768 camera around its centre.
const RectInt kGUICrop(448, 352, 128, 64);
const RectInt kRichCrop(384, 344, 256, 80);

// The scene's font stands in for the built-in default font.
Font* s_SceneFont = nullptr;
Font* SceneFont()
{
    return s_SceneFont;
}

std::string ReadSource(const std::string& relative)
{
    std::ifstream in(SourceTreePath(relative), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

template <class T> T& Produce(int classID, std::vector<Object*>& made)
{
    Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered);
    object->Reset();
    made.push_back(object);
    return *static_cast<T*>(object);
}

// The font, its material over the built-in font shader, two text meshes
// and two GUI texts, made while a device is current and gone with it.
struct TextScene
{
    TextScene()
    {
        shader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
        shader->SetScript(ReadSource("Runtime/Shaders/Kromel/Tests/Data/Corpus/Builtin/Font.shader"));
        font = NewDynamicFont({"DejaVu Sans"}, 16);
        material = &Produce<Material>(CLASS_Material, made);
        material->SetShader(shader);
        material->SetTexture(Kromel::FastPropertyName("_MainTex"), static_cast<Texture*>(static_cast<Object*>(font->m_Texture)));
        font->m_DefaultMaterial = PPtr<Material>(material);
        s_SceneFont = font;
        TextMeshGenerator::SetDefaultFontLoader(&SceneFont);

        lowerRight = &MakeTextMesh(Vector3f(-4, 4, 0), "Orvik\nText", 8, 0, ColorRGBA32(255, 255, 255, 255));
        middle = &MakeTextMesh(Vector3f(0, -32, 0), "centre\nof it", 4, 1, ColorRGBA32(255, 200, 64, 255));
        guiText = &MakeGUIText("GUI text", false);
        richText = &MakeGUIText("<b>Bold</b> <color=#40c0ffff>blue</color> <size=28>big</size>", true);
    }
    ~TextScene()
    {
        for (Orvik::GameObject* go : objects)
        {
            go->Deactivate(Orvik::kDeactivateDestroyHierarchy);
            for (int i = go->GetComponentCount() - 1; i >= 0; --i)
                DestroySingleObject(go->GetComponentPtrAtIndex(i));
            DestroySingleObject(go);
        }
        TextMeshGenerator::Flush();
        for (Object* object : made)
            DestroySingleObject(object);
        TextMeshGenerator::SetDefaultFontLoader(nullptr);
        s_SceneFont = nullptr;
        DestroyFont(font);
        DestroySingleObject(shader);
        GetMeshVertexFormatManager().ReleaseAll();
    }
    Orvik::GameObject& MakeGameObject(const Vector3f& position)
    {
        Orvik::GameObject& go = *static_cast<Orvik::GameObject*>(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered));
        go.Reset();
        Transform& transform = *static_cast<Transform*>(Object::Produce(CLASS_Transform, 0, kMemBaseObject, kCreateRegistered));
        transform.Reset();
        transform.SetLocalPosition(position);
        go.AddComponentInternal(&transform);
        go.Activate();
        objects.push_back(&go);
        return go;
    }
    template <class T> T& Add(Orvik::GameObject& go, int classID)
    {
        Orvik::Component* component = static_cast<Orvik::Component*>(Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered));
        component->Reset();
        go.AddComponentInternal(component);
        return *static_cast<T*>(component);
    }
    TextMesh& MakeTextMesh(const Vector3f& position, const char* text, int anchor, int alignment, ColorRGBA32 color)
    {
        Orvik::GameObject& go = MakeGameObject(position);
        MeshRenderer& renderer = Add<MeshRenderer>(go, CLASS_MeshRenderer);
        renderer.SetMaterialCount(1);
        TextMesh& textMesh = Add<TextMesh>(go, CLASS_TextMesh);
        textMesh.SetFont(font);
        // One layout pixel is one unit: 10 times the font's pixel scale 0.1.
        textMesh.SetCharacterSize(10.0f);
        textMesh.SetAnchor(anchor);
        textMesh.SetAlignment(alignment);
        textMesh.SetColor(color);
        textMesh.SetText(text);
        return textMesh;
    }
    GUIText& MakeGUIText(const char* text, bool richText)
    {
        Orvik::GameObject& go = MakeGameObject(Vector3f(0.5f, 0.5f, 0.0f));
        GUIText& guiText = Add<GUIText>(go, CLASS_GUIText);
        guiText.SetFont(font);
        guiText.SetText(text);
        guiText.SetAnchor(4);
        guiText.SetAlignment(1);
        guiText.SetRichText(richText);
        return guiText;
    }

    Shader* shader = nullptr;
    Font* font = nullptr;
    Material* material = nullptr;
    TextMesh* lowerRight = nullptr;
    TextMesh* middle = nullptr;
    GUIText* guiText = nullptr;
    GUIText* richText = nullptr;
    std::vector<Orvik::GameObject*> objects;
    std::vector<Object*> made;
};

void Clear(GfxDevice& device)
{
    device.Clear(kGfxClearAll, ColorRGBAf(0.1f, 0.1f, 0.15f, 1.0f), 1.0f, 0);
}

std::vector<uint8_t> Capture(GfxDevice& device, const RectInt& rect)
{
    std::vector<uint8_t> pixels(size_t(rect.width) * rect.height * 4);
    EXPECT_TRUE(device.CaptureScreenshot(rect.x, rect.y, rect.width, rect.height, pixels.data()));
    device.EndFrame();
    return pixels;
}

// The two text meshes through their renderers under a pixel-sized
// orthographic camera centred on the origin.
std::vector<uint8_t> DrawTextMeshes(GfxDevice& device, TextScene& scene)
{
    BeginClipSpaceFrame(device, kTextMeshFrame);
    Clear(device);
    Matrix4x4f projection;
    const float half = kTextMeshFrame * 0.5f;
    projection.SetOrtho(-half, half, -half, half, -1.0f, 100.0f);
    device.SetProjectionMatrix(projection);
    for (TextMesh* textMesh : {scene.lowerRight, scene.middle})
    {
        MeshRenderer& renderer = textMesh->GetComponent<MeshRenderer>();
        Material* material = renderer.GetMaterial(0);
        EXPECT_EQ(scene.material, material) << "the font's material fills the renderer's empty slot";
        if (material == nullptr)
            continue;
        device.SetWorldMatrix(textMesh->GetTransform().GetLocalToWorldMatrix());
        for (int pass = 0; pass < material->GetPassCount(); ++pass)
        {
            if (const ChannelAssigns* channels = material->SetPass(pass, Kromel::GetSharedPassContext()))
                renderer.Render(0, *channels);
        }
    }
    return Capture(device, RectInt(0, 0, kTextMeshFrame, kTextMeshFrame));
}

// One GUI text drawn as a camera's GUI layer draws it in a 1024 x 768
// camera; the crop around the centre.
std::vector<uint8_t> DrawGUIText(GfxDevice& device, GUIText& text, const RectInt& crop)
{
    device.BeginFrame();
    SetUpClipSpace(device, 1024, 768);
    Clear(device);
    text.RenderGUIElement(RectT<float>(0, 0, 1024, 768));
    return Capture(device, crop);
}

struct Frames
{
    std::vector<uint8_t> textMeshes, guiText, richText;
};

Frames DrawAll(GfxDevice& device, TextScene& scene)
{
    return Frames{DrawTextMeshes(device, scene), DrawGUIText(device, *scene.guiText, kGUICrop),
                  DrawGUIText(device, *scene.richText, kRichCrop)};
}

void ExpectMatchesGoldens(const Frames& frames, const char* when)
{
    SCOPED_TRACE(when);
    EXPECT_MATCHES_GOLDEN("Runtime/TextRendering/Tests/Data/TextMeshes.png", frames.textMeshes.data(), kTextMeshFrame, kTextMeshFrame,
                          kChannelTolerance, kMaxOffPixels);
    EXPECT_MATCHES_GOLDEN("Runtime/TextRendering/Tests/Data/GUIText.png", frames.guiText.data(), kGUICrop.width, kGUICrop.height,
                          kChannelTolerance, kMaxOffPixels);
    EXPECT_MATCHES_GOLDEN("Runtime/TextRendering/Tests/Data/GUIRichText.png", frames.richText.data(), kRichCrop.width, kRichCrop.height,
                          kChannelTolerance, kMaxOffPixels);
}

// The box of the pixels brighter than the background, in frame pixels.
RectT<float> LitBox(const std::vector<uint8_t>& frame, int width, int height)
{
    int minX = width, minY = height, maxX = -1, maxY = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint8_t* p = frame.data() + (size_t(y) * width + x) * 4;
            if (p[0] > 100)
            {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    return RectT<float>(float(minX), float(minY), float(maxX + 1 - minX), float(maxY + 1 - minY));
}

class TextComponentGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetUpFontTests();
        Kromel::InitKromel();
        if (SharedTestGLDevice() == nullptr)
            GTEST_SKIP() << "no GL device";
        Kromel::ShaderPassContextStaticInitialize();
        m_Caps = gGraphicsCaps;
        SetDeviceCanUpdateTextureRect(true);
        InitializeTextRenderingModule();
        // As the text mesh's class initialisation sets it (other tests of
        // the program put their own hook in).
        SetApplyToMeshesHook(&TextMesh::ApplyToAllTextMeshes);
    }
    void TearDown() override
    {
        if (SharedTestGLDevice() == nullptr)
            return;
        CleanupTextRenderingModule();
        gGraphicsCaps = m_Caps;
        UseSharedTestGLDevice().InvalidateState();
    }
    GraphicsCaps m_Caps;
};

TEST_F(TextComponentGLTest, TextMeshesAndGUITextsMatchTheirPicturesDirectThroughTheClientAndAfterAReset)
{
    KeepGfxDevices keep;
    GfxDeviceGL& device = UseSharedTestGLDevice();
    Frames direct;
    {
        TextScene scene;
        direct = DrawAll(device, scene);
        ExpectMatchesGoldens(direct, "direct");

        // The GUI text sits centred on the camera's centre pixel (512, 384).
        const RectT<float> box = LitBox(direct.guiText, kGUICrop.width, kGUICrop.height);
        EXPECT_NEAR(512.0f, kGUICrop.x + box.x + box.width * 0.5f, 2.0f);
        EXPECT_NEAR(384.0f, kGUICrop.y + box.y + box.height * 0.5f, 3.0f);
        // The lower-right anchored text ends left of and above its origin
        // (-4, 4); the middle one is centred on its origin (0, -32).
        const int rowBytes = kTextMeshFrame * 4;
        const std::vector<uint8_t> upperHalf(direct.textMeshes.begin() + 64 * rowBytes, direct.textMeshes.end());
        const RectT<float> upper = LitBox(upperHalf, kTextMeshFrame, 64);
        EXPECT_NEAR(64.0f - 4.0f, upper.x + upper.width, 2.0f);
        EXPECT_NEAR(4.0f, upper.y, 3.0f);
        const std::vector<uint8_t> lowerHalf(direct.textMeshes.begin(), direct.textMeshes.begin() + 64 * rowBytes);
        const RectT<float> lower = LitBox(lowerHalf, kTextMeshFrame, 64);
        EXPECT_NEAR(64.0f, lower.x + lower.width * 0.5f, 2.0f);
        EXPECT_NEAR(32.0f, lower.y + lower.height * 0.5f, 3.0f);

        // A device reset: the clean-up callbacks, then the initialisation
        // ones; the fonts drop their glyphs and the text is generated again.
        const int before = scene.lowerRight->GetMesh()->GetInstanceID();
        for (GfxDevice::CleanupResourcesCallback* callback : GfxDevice::CleanupGfxDeviceResourcesCallbacks)
            if (callback != nullptr)
                callback();
        EXPECT_EQ(0, TextMeshGenerator::GetCacheSize());
        for (GfxDevice::CleanupResourcesCallback* callback : GfxDevice::InitializeGfxDeviceResourcesCallbacks)
            if (callback != nullptr)
                callback();
        EXPECT_EQ(before, scene.lowerRight->GetMesh()->GetInstanceID());
        EXPECT_GE(TextMeshGenerator::GetCacheSize(), 2) << "both text meshes generated again";
        ExpectMatchesGoldens(DrawAll(device, scene), "after the device's resource callbacks");
    }

    for (const bool threaded : {false, true})
    {
        InstallGLGfxDeviceFactory();
        GfxDevice* client = nullptr;
        {
            LogCapture console(LogCapture::kConsole);
            client = CreateClientGfxDevice(kGfxRendererOpenGL, threaded ? kGfxCreateThreaded : 0);
        }
        ASSERT_NE(nullptr, client);
        SetGfxDevice(client);
        {
            TextScene scene;
            const Frames through = DrawAll(*client, scene);
            const char* how = threaded ? "through the render thread" : "through the client without a render thread";
            EXPECT_TRUE(through.textMeshes == direct.textMeshes) << how;
            EXPECT_TRUE(through.guiText == direct.guiText) << how;
            EXPECT_TRUE(through.richText == direct.richText) << how;
        }
        ORVIK_DELETE(client, kMemGfxDevice);
        SetGfxDevice(nullptr);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
    }
    UseSharedTestGLDevice();
}
} // namespace
