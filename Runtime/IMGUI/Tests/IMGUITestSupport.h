// What the GUI tests share: the classes registered once, a fresh global GUI
// state per test, an OnGUI call in progress for a given event, and small
// textures for style states.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIState.h"

namespace IMGUITests
{
// Registers the engine classes the GUI reaches (once per process).
void RegisterIMGUITestClasses();

// A texture of the size, filled with one colour; destroyed by the caller.
Texture2D* MakeSolidTexture(int width, int height, ColorRGBA32 color);

// A fresh global GUI state for each test (the eternal state lives on).
class GUIStateTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts an OnGUI call of m_Object for an event of this type at the
    // mouse position (clip stack and per-call state as the manager sets
    // them).
    void BeginCall(InputEvent::Type type, Vector2f mouse = Vector2f(0, 0));
    void EndCall();

    GUIState& State() { return GetGUIState(); }
    InputEvent& Event() { return *GetGUIState().m_CurrentEvent; }

    ObjectGUIState m_Object;
    std::vector<Object*> m_Made;
    int m_SavedHot = 0;
};
} // namespace IMGUITests
