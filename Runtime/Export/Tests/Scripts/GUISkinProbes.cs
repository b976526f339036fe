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

    public static string Backgrounds(GUIStyle s)
    {
        return Texture(s.normal) + "/" + Texture(s.hover) + "/" + Texture(s.onNormal);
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

public static class GUISkinBuiltinProbes
{
    static object Builtin(int i)
    {
        return typeof(GUIUtility).GetMethod("Internal_GetBuiltinSkin", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Static)
            .Invoke(null, new object[] { i });
    }

    // The backgrounds of the skin in slot 0, then what slots 1 and 2 hold.
    public static string DescribeBuiltin()
    {
        GUISkin skin = Builtin(0) as GUISkin;
        if (skin == null)
            return "no skin";
        string r = "";
        foreach (GUIStyle s in new GUIStyle[] { skin.box, skin.button, skin.toggle, skin.window })
            r += GUISkinProbes.Backgrounds(s) + " ";
        return r + (Builtin(1) == null ? "null" : "skin") + " " + (Builtin(2) == null ? "null" : "skin");
    }
}
