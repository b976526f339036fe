using System;
using OrvikEngine;

// What a skin loaded from data holds, as scripts see it.
public static class GUISkinProbes
{
    static string Texture(GUIStyleState state)
    {
        Texture2D t = state.background;
        return t == null ? "-" : "#" + t.GetInstanceID();
    }

    static string Offset(RectOffset o)
    {
        return o.left + "," + o.right + "," + o.top + "," + o.bottom;
    }

    static string Style(GUIStyle s)
    {
        return s.name + " b" + Offset(s.border) + " p" + Offset(s.padding) + " a" + (int)s.alignment + " w" + s.wordWrap +
               " " + Texture(s.normal) + "/" + Texture(s.hover) + "/" + Texture(s.onNormal) + " c" + s.normal.textColor.r +
               " y" + s.contentOffset.y;
    }

    public static string Describe(GUISkin skin)
    {
        if (skin == null)
            return "null";
        return Style(skin.box) + " | " + Style(skin.button) + " | " + Style(skin.toggle) + " | " + Style(skin.label) +
               " | " + Style(skin.window);
    }
}
