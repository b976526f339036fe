// GUI styles. Fonts do not exist yet: the default font is only remembered.
#pragma once

class Font;

// The native object behind the managed RectOffset: four widths, stored as
// "m_Left", "m_Right", "m_Top", "m_Bottom".
struct RectOffset
{
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;

    static const char* GetTypeString() { return "RectOffset"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return true; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(left, "m_Left");
        transfer.Transfer(right, "m_Right");
        transfer.Transfer(top, "m_Top");
        transfer.Transfer(bottom, "m_Bottom");
    }
};

class GUIStyle
{
public:
    // Null selects the built-in default font.
    static void SetDefaultFont(Font* font) { DefaultFont() = font; }
    static Font* GetDefaultFont() { return DefaultFont(); }

private:
    static Font*& DefaultFont()
    {
        static Font* s_DefaultFont = nullptr;
        return s_DefaultFont;
    }
};
