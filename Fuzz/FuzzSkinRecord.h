// The record of fuzz_guiskin: a skin's five styles (box, button, toggle,
// label, window) in the GUI's stored form of a style, one after another, as
// the script-field serializer hands each GUIStyle field of a skin to the GUI.
#pragma once

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/TextRendering/Font.h"

struct FuzzSkin
{
    GUIStyle box, button, toggle, label, window;

    static const char* GetTypeString() { return "GUISkinStyles"; }
    static constexpr bool MightContainPPtr() { return true; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(box, "m_box");
        transfer.Transfer(button, "m_button");
        transfer.Transfer(toggle, "m_toggle");
        transfer.Transfer(label, "m_label");
        transfer.Transfer(window, "m_window");
    }
};
