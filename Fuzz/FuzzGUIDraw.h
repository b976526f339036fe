// The drawing half of the GUI skin fuzz targets: a button, a toggle and a
// label laid out, clicked and repainted with a skin's styles, and the box and
// a window's frame drawn with them, as scripts' OnGUI does with a loaded skin.
#pragma once

#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Testing/RecordingGfxDevice.h"

struct FuzzSkinStyles
{
    GUIStyle* box;
    GUIStyle* button;
    GUIStyle* toggle;
    GUIStyle* label;
    GUIStyle* window;
};

// Runs a layout, a mouse-down and a repaint over the controls, then lets the
// hot control go and forgets the device's recorded calls.
inline void DrawWithFuzzedSkin(const FuzzSkinStyles& skin, RecordingGfxDevice& device)
{
    GUIState& state = GetGUIState();
    static ObjectGUIState script;
    GUIContent text;
    text.m_Text = UTF16String("Quit");
    bool on = false;
    const InputEvent::Type events[3] = {InputEvent::kLayout, InputEvent::kMouseDown, InputEvent::kRepaint};
    for (InputEvent::Type type : events)
    {
        InputEvent e;
        e.Init();
        e.type = type;
        e.mousePosition = Vector2f(20, 20);
        state.SetEvent(e);
        state.BeginOnGUI(script);
        state.m_ClipState.BeginOnGUI(*state.m_CurrentEvent);
        IMGUI::GUIButton(state, RectT<float>(10, 10, 80, 24), text, *skin.button);
        on = IMGUI::GUIToggle(state, RectT<float>(10, 40, 80, 20), on, text, *skin.toggle);
        IMGUI::GUILabel(state, RectT<float>(10, 70, 80, 20), text, *skin.label);
        if (type == InputEvent::kRepaint)
        {
            skin.box->Draw(state, RectT<float>(0, 0, 200, 200), text, false, false, false, false);
            skin.window->Draw(state, RectT<float>(100, 100, 120, 80), text, true, false, true, false);
        }
        state.m_ClipState.EndOnGUI(*state.m_CurrentEvent);
        state.EndOnGUI();
    }
    GetEternalGUIState()->m_HotControl = 0;
    device.ClearCalls();
}
