// What the GUI's drawing tests share: the built-in resource file with the
// GUI shaders (our Kromel sources from the parser's corpus) mapped onto the
// resource file's name, a screen of the frame's size, and a GUI frame drawn
// on the shared GL device.
#pragma once

#include <vector>

#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/Tests/IMGUITestSupport.h"
#include "Testing/GLTestSupport.h"

namespace IMGUITests
{
// Writes the resource file and builds the built-in table (once per
// process); false when it cannot be made.
bool SetUpGUIBuiltinResources();

// A screen manager of the given size as the instance while it lives.
class TestScreen : public ScreenManager
{
public:
    TestScreen(int width, int height);
    ~TestScreen() override;

private:
    ScreenManager* m_Saved;
};

// GUI tests that draw: a size x size frame on the shared GL device.
class GUIDrawTest : public GUIStateTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Clears the frame, starts a repaint call with the mouse there.
    void BeginFrame(Vector2f mouse = Vector2f(-100, -100));
    // Ends the call and reads the frame back (RGBA, bottom row first).
    std::vector<uint8_t> EndFrame();
    // The pixel at GUI coordinates (y down).
    const uint8_t* PixelAt(const std::vector<uint8_t>& frame, int x, int y) const
    {
        return frame.data() + (size_t(m_Size - 1 - y) * m_Size + x) * 4;
    }

    GfxDevice* m_Device = nullptr;
    int m_Size = 128;
    TestScreen* m_Screen = nullptr;
    KeepGfxDevices* m_KeepDevices = nullptr;
};
} // namespace IMGUITests
