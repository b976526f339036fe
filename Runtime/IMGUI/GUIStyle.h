// GUI styles. Fonts do not exist yet: the default font is only remembered.
#pragma once

class Font;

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
