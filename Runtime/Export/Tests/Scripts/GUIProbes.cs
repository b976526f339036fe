using System;
using System.Reflection;
using OrvikEngine;

// The GUI, GUI-utility and layout-utility calls as scripts reach them.
public static class GUIProbes
{
    static object CallStatic(Type type, string name, params object[] args)
    {
        return type.InvokeMember(name, BindingFlags.InvokeMethod | BindingFlags.Static | BindingFlags.NonPublic | BindingFlags.Public, null, null, args);
    }

    public static string Tooltips()
    {
        GUI.tooltip = "hint";
        string set = GUI.tooltip;
        string mouse = (string)typeof(GUI).GetProperty("mouseTooltip", BindingFlags.Static | BindingFlags.NonPublic).GetValue(null, null);
        GUI.tooltip = "";
        string cleared = GUI.tooltip;
        return set + " " + mouse + " " + (cleared == null ? "null" : "[" + cleared + "]");
    }

    public static string PermanentIDsCount()
    {
        int n = GUIUtility.GetPermanentControlID();
        int m = GUIUtility.GetPermanentControlID();
        return (m - n) + "";
    }

    public static string BuiltinSkins()
    {
        string r = "";
        foreach (int i in new int[] { 1, 2, 3, -1 })
            r += (CallStatic(typeof(GUIUtility), "Internal_GetBuiltinSkin", i) == null ? "null" : "skin") + " ";
        return r.Trim();
    }

    public static string StateRoundTrips()
    {
        GUI.color = new Color { r = 0.5f, g = 0.25f, b = 1, a = 1 };
        GUI.changed = true;
        GUI.depth = 3;
        GUIUtility.keyboardControl = 42;
        GUIUtility.hotControl = 7;
        Color c = GUI.color;
        string r = c.r + "," + c.g + " " + GUI.changed + " " + GUI.depth + " " + GUIUtility.keyboardControl + " " + GUIUtility.hotControl
            + " " + GUIUtility.hasModalWindow;
        GUI.color = new Color { r = 1, g = 1, b = 1, a = 1 };
        GUI.changed = false;
        GUI.depth = 0;
        GUIUtility.keyboardControl = 0;
        GUIUtility.hotControl = 0;
        return r;
    }

    public static string NullStylePointerRaises()
    {
        try
        {
            CallStatic(typeof(GUI), "INTERNAL_CALL_DoButton", new Rect { x = 0, y = 0, width = 10, height = 10 }, GUIContent.none, IntPtr.Zero);
            return "none";
        }
        catch (TargetInvocationException e)
        {
            return e.InnerException.GetType().Name + ":" + e.InnerException.Message;
        }
    }

    // The caller placed window 1 at (-200, -200, 50, 50).
    public static string WindowRectangles()
    {
        // Through the managed members: reflection straight into an internal
        // call that returns a structure is not how scripts reach it.
        Rect b = (Rect)typeof(GUILayoutUtility).GetProperty("windowsBounds", BindingFlags.Static | BindingFlags.NonPublic).GetValue(null, null);
        Rect w = (Rect)CallStatic(typeof(GUILayoutUtility), "GetWindowRect", 1);
        Rect none = (Rect)CallStatic(typeof(GUILayoutUtility), "GetWindowRect", 9);
        return b.x + "," + b.y + "," + b.width + "," + b.height + " " + w.x + "," + w.y + "," + w.width + "," + w.height + " " + none.x + "," + none.width;
    }

    public static string UsePageScrollbars()
    {
        return typeof(GUI).GetProperty("usePageScrollbars", BindingFlags.Static | BindingFlags.NonPublic).GetValue(null, null) + " " + GUISettings.cursorFlashSpeed;
    }
}
