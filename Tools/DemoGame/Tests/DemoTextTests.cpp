// The demo scene's text in the running player core: the text mesh built its
// own mesh from the built-in font and handed it to its renderer with the
// font's material; the GUI text resolves the built-in font and material; and
// the first camera's GUI layer draws the GUI text where its transform puts it,
// in the font's glyph shapes (a golden), directly and through a render thread
// (one player start per process: a program of its own, run twice).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/GUIText.h"
#include "Runtime/TextRendering/TextMesh.h"
#include "Runtime/TextRendering/UTF16String.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/TestSupport.h"
#include "Tools/DemoGame/DemoText.h"
#include "Tools/DemoGame/Tests/DemoPlayerCore.h"

using TextRenderingPrivate::Font;
using TextRenderingPrivate::GUIText;
using TextRenderingPrivate::TextMesh;

namespace
{
// Around the GUI text's centre in the camera's image.
const int kGUICropWidth = 128;
const int kGUICropHeight = 32;

template <class T> T* FindByGameObjectName(int classID, const char* name)
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(classID, &objects, false);
    for (Object* object : objects)
    {
        Orvik::Component* component = static_cast<Orvik::Component*>(object);
        if (component->GetGameObjectPtr() != nullptr && component->GetGameObject().GetName() == std::string(name))
            return static_cast<T*>(component);
    }
    return nullptr;
}
} // namespace

TEST(DemoText, TheSceneShowsItsTextMeshAndGUIText)
{
    const std::string root = AppendPathName(GetTestHome(), "demo-text");
    const std::string data = AppendPathName(root, "Data");
    ASSERT_TRUE(WriteDemoGameInChild(data));
    // The built-in resources (the default font) where the player reads them.
    ASSERT_EQ("", PlaceDemoBuiltinResources(root));
    const char* threading = std::getenv("ORVIK_TEST_GFX_THREADING");
    const bool threaded = threading != nullptr && std::string(threading) == "mt";
    g_ForcedGfxThreadingMode = threaded ? kGfxThreadingModeThreaded : kGfxThreadingModeDirect;
    LogCapture log;
    ASSERT_TRUE(StartDemoPlayerCore(data, root));
    ASSERT_NE(nullptr, dynamic_cast<GfxDeviceGL*>(&GetRealGfxDevice()));

    // The text mesh: the built-in font, a quad per character and the end's,
    // its own mesh in its renderer with the font's material.
    TextMesh* textMesh = FindByGameObjectName<TextMesh>(CLASS_TextMesh, kDemoTextMeshObjectName);
    ASSERT_NE(nullptr, textMesh);
    Font* font = textMesh->GetFont();
    ASSERT_NE(nullptr, font);
    EXPECT_EQ(std::string("Arial"), font->GetName());
    EXPECT_TRUE(font->IsDynamic());
    const int length = UTF16String(kDemoTextMeshText).length();
    EXPECT_EQ(uint32_t(4 * (length + 1)), textMesh->GetMesh()->GetVertexCount());
    EXPECT_GT(textMesh->GetMesh()->GetLocalAABB().GetExtent().x, 0.0f);
    MeshRenderer* renderer = textMesh->GetGameObject().QueryComponent<MeshRenderer>();
    ASSERT_NE(nullptr, renderer);
    EXPECT_EQ(PPtr<Mesh>(textMesh->GetMesh()), renderer->GetSharedMesh());
    EXPECT_EQ(font->m_DefaultMaterial, renderer->GetMaterial(0));
    EXPECT_NE(nullptr, static_cast<Material*>(renderer->GetMaterial(0)));

    // The GUI text: the same font and material, found by the GUI layer.
    GUIText* guiText = FindByGameObjectName<GUIText>(CLASS_GUIText, kDemoGUITextObjectName);
    ASSERT_NE(nullptr, guiText);
    EXPECT_EQ(std::make_pair(font, static_cast<Material*>(font->m_DefaultMaterial)), guiText->GetFontAndMaterial());
    // With the demo's bordered GUI texture.
    EXPECT_EQ(2, GUILayer::CountElements());

    // The first demo camera's GUI layer draws it around its viewport position
    // in the camera's rectangle.
    Camera* camera = FindByGameObjectName<Camera>(CLASS_Camera, "Demo Camera 0");
    ASSERT_NE(nullptr, camera);
    const Rectf rect = camera->GetCameraRect(true);
    ASSERT_GT(rect.width, 64.0f);
    GfxDevice& device = GetGfxDevice();
    device.BeginFrame();
    SetUpClipSpace(device, int(rect.width), int(rect.height));
    device.Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    GUILayer::RenderGUILayer(*camera);
    std::vector<uint8_t> frame(size_t(rect.width) * size_t(rect.height) * 4);
    ASSERT_TRUE(device.CaptureScreenshot(0, 0, int(rect.width), int(rect.height), frame.data()));
    device.EndFrame();
    int minX = int(rect.width), maxX = -1, minY = int(rect.height), maxY = -1;
    for (int y = 0; y < int(rect.height); ++y)
        for (int x = 0; x < int(rect.width); ++x)
            if (frame[(size_t(y) * size_t(rect.width) + size_t(x)) * 4] > 128)
            {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxX, 0) << "the GUI text drew nothing";
    EXPECT_NEAR(kDemoGUITextViewportPosition[0] * rect.width, (minX + maxX + 1) * 0.5f, 3.0f);
    EXPECT_NEAR(kDemoGUITextViewportPosition[1] * rect.height, (minY + maxY + 1) * 0.5f, 4.0f);
    EXPECT_LT(maxX - minX, 200);
    // Glyph shapes, not filled cells: the font's material samples the glyph
    // texture the font fills (the same picture with and without the render
    // thread).
    const int cropX = int(kDemoGUITextViewportPosition[0] * rect.width) - kGUICropWidth / 2,
              cropY = int(kDemoGUITextViewportPosition[1] * rect.height) - kGUICropHeight / 2;
    ASSERT_TRUE(cropX >= 0 && cropY >= 0 && cropX + kGUICropWidth <= int(rect.width) && cropY + kGUICropHeight <= int(rect.height));
    std::vector<uint8_t> crop(size_t(kGUICropWidth) * kGUICropHeight * 4);
    for (int y = 0; y < kGUICropHeight; ++y)
        std::copy_n(&frame[(size_t(cropY + y) * size_t(rect.width) + size_t(cropX)) * 4], size_t(kGUICropWidth) * 4,
                    &crop[size_t(y) * kGUICropWidth * 4]);
    EXPECT_MATCHES_GOLDEN("Tools/DemoGame/Tests/Data/DemoGUITextGolden.png", crop.data(), kGUICropWidth, kGUICropHeight, 3, 4);
    // Nothing of the text went wrong (the demo has errors of its own: no
    // cursors here, shaders meant to fail).
    for (const std::string& line : log.Errors())
        for (const char* text : {"font", "Font", "Text", "Arial"})
            EXPECT_EQ(std::string::npos, line.find(text)) << line;
}
