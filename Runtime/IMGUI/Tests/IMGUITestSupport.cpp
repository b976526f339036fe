/*
 * Prepares and dismantles the global GUI state around a test. The fixture builds a new state
 * before the test body and destroys it afterwards, while the hot control of the longer-lived
 * eternal state is saved and put back. BeginCall and EndCall bracket the GUI code of one event and
 * have to be paired.
 */
#include "Runtime/IMGUI/Tests/IMGUITestSupport.h"

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Testing/EngineClasses.h"

namespace IMGUITests
{
namespace
{
void RegisterClasses()
{
    RegisterObjectModelClasses();
    RegisterClass_TimeManager();
    RegisterClass_Texture();
    RegisterClass_Texture2D();
    RegisterClass_Shader();
    RegisterClass_Material();
    RegisterClass_Font();
    RegisterClass_Mesh();
    RegisterClass_InputManager();
}
} // namespace

void RegisterIMGUITestClasses()
{
    RegisterEngineClassesOnce(RegisterClasses);
}

Texture2D* MakeSolidTexture(int width, int height, ColorRGBA32 color)
{
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(CLASS_Texture2D, 0, kMemBaseObject, kCreateRegistered));
    EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32));
    // One factor is widened first so that the product is not computed in int.
    std::vector<ColorRGBA32> pixels(size_t(width) * height, color);
    texture->SetPixels32(0, pixels.data(), int(pixels.size()));
    return texture;
}

void GUIStateTest::SetUp()
{
    RegisterIMGUITestClasses();
    CleanupGUIState();
    InitGUIState();
    m_SavedHot = GetEternalGUIState()->m_HotControl;
    GetEternalGUIState()->m_HotControl = 0;
    GetEternalGUIState()->m_AllowHover = true;
}

void GUIStateTest::TearDown()
{
    GetEternalGUIState()->m_HotControl = m_SavedHot;
    CleanupGUIState();
    for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
        DestroySingleObject(*it);
}

void GUIStateTest::BeginCall(InputEvent::Type type, Vector2f mouse)
{
    InputEvent e;
    e.type = type;
    e.mousePosition = mouse;
    // The event goes in first, because Event() below dereferences m_CurrentEvent.
    State().SetEvent(e);
    State().BeginOnGUI(m_Object);
    State().m_ClipState.BeginOnGUI(Event());
}

void GUIStateTest::EndCall()
{
    // Closes in the reverse order of BeginCall, clip state before GUI state.
    State().m_ClipState.EndOnGUI(Event());
    State().EndOnGUI();
}
} // namespace IMGUITests
