// What a GUI control shows: a text, an image and a tooltip.
#pragma once

#include "Runtime/TextRendering/UTF16String.h"

struct GUIContent
{
    UTF16String m_Text;
    UTF16String m_Tooltip;
    // Instance ID of a Texture; 0 for none.
    int m_Image = 0;
};
