// The GUI through the device client, with and without its render thread:
// the frame of the nine-slice test matches the same golden. Runs only in a
// program of its own (ORVIK_GUI_CLIENT set: the imgui_client tests), as the
// GUI's shaders and materials must be made on the client from the start; the
// whole program run without it (by hand) starts those two programs itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/Tests/IMGUIGLTestSupport.h"
#include "Testing/ChildProcess.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"

using namespace IMGUITests;

TEST(GUIClientGL, ANineSliceFrameThroughTheClientMatchesTheDirectGolden)
{
    const char* mode = std::getenv("ORVIK_GUI_CLIENT");
    if (mode == nullptr)
    {
        bool skipped = false;
        for (const char* each : {"direct", "threaded"})
        {
            const std::string output = ScratchFolder("gui-client") + "/output.txt";
            setenv("ORVIK_GUI_CLIENT", each, 1);
            const int status = RunProgram({"/proc/self/exe", "--gtest_filter=GUIClientGL.*"}, output);
            unsetenv("ORVIK_GUI_CLIENT");
            skipped = skipped || status == kTestsSkippedExitCode;
            EXPECT_TRUE(status == 0 || status == kTestsSkippedExitCode) << each << ": " << ReadFileContent(output);
        }
        if (skipped)
            GTEST_SKIP() << "no GL device or no GUI shaders";
        return;
    }
    const bool threaded = std::strcmp(mode, "threaded") == 0;
    // The resource file and table only; shaders load when first drawn.
    if (!SetUpGUIBuiltinResources())
        GTEST_SKIP() << "no GL device or no GUI shaders";
    KeepGfxDevices keep;
    InstallGLGfxDeviceFactory();
    GfxDevice* client = nullptr;
    {
        LogCapture console(LogCapture::kConsole);
        client = CreateClientGfxDevice(kGfxRendererOpenGL, threaded ? kGfxCreateThreaded : 0);
    }
    ASSERT_NE(nullptr, client);
    SetGfxDevice(client);
    {
        CleanupGUIState();
        InitGUIState();
        GUIState& state = GetGUIState();
        const int size = 128;
        TestScreen screen(size, size);
        // The nine-slice texture of the direct test.
        const ColorRGBA32 left(0, 0, 255, 255), right(255, 255, 0, 255), top(255, 0, 255, 255), bottom(0, 255, 255, 255),
            centre(0, 160, 0, 255);
        Texture2D* texture = MakeSolidTexture(12, 12, centre);
        std::vector<ColorRGBA32> pixels(144, centre);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
            {
                ColorRGBA32& p = pixels[y * 12 + x];
                p = y < 3 ? bottom : y >= 9 ? top : p;
                p = x < 3 ? left : x >= 9 ? right : p;
            }
        texture->SetPixels32(0, pixels.data(), 144);
        texture->SetFilterMode(kTexFilterNearest);
        texture->Apply(false, false);
        GUIStyle style;
        style.SetStyleState(0, ColorRGBAf(0, 0, 0, 1), texture);
        style.m_Border.left = style.m_Border.right = style.m_Border.top = style.m_Border.bottom = 3;

        BeginClipSpaceFrame(*client, size);
        client->Clear(kGfxClearAll, ColorRGBAf(0.1f, 0.1f, 0.15f, 1.0f), 1.0f, 0);
        ObjectGUIState object;
        InputEvent e;
        e.type = InputEvent::kRepaint;
        e.mousePosition = Vector2f(-100, -100);
        state.SetEvent(e);
        state.BeginOnGUI(object);
        state.m_ClipState.BeginOnGUI(*state.m_CurrentEvent);
        GUIContent empty;
        for (const RectT<float>& r : {RectT<float>(10, 10, 30, 20), RectT<float>(10, 40, 100, 70)})
            style.Draw(state, r, empty, false, false, false, false);
        state.m_ClipState.EndOnGUI(*state.m_CurrentEvent);
        state.EndOnGUI();
        std::vector<uint8_t> frame(size_t(size) * size * 4);
        EXPECT_TRUE(client->CaptureScreenshot(0, 0, size, size, frame.data()));
        client->EndFrame();
        EXPECT_MATCHES_GOLDEN("Runtime/IMGUI/Tests/Data/NineSlice.png", frame.data(), size, size, 3, 16)
            << (threaded ? "through the render thread" : "through the client");
        DestroySingleObject(texture);
        CleanupGUIState();
    }
    GetMeshVertexFormatManager().ReleaseAll();
}
