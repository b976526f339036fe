using System;
using System.Reflection;
using OrvikEngine;

// Styles, states and offsets as scripts use them, and the calls whose native
// pointer or index is wrong.
public static class GUIStyleProbes
{
    public static string NewStyleDefaults()
    {
        GUIStyle s = new GUIStyle();
        return s.richText + " " + s.stretchWidth + " " + (int)s.alignment + " " + s.stretchHeight + " " + s.wordWrap;
    }

    public static string CopyIsIndependent()
    {
        GUIStyle a = new GUIStyle();
        a.name = "box";
        a.fontSize = 12;
        a.padding.left = 4;
        a.normal.textColor = new Color { r = 1, g = 0, b = 0, a = 1 };
        GUIStyle b = new GUIStyle(a);
        b.name = "copy";
        b.fontSize = 20;
        b.padding.left = 9;
        b.normal.textColor = new Color { r = 0, g = 1, b = 0, a = 1 };
        return a.name + " " + a.fontSize + " " + a.padding.left + " " + a.normal.textColor.r + " | " + b.name + " " + b.fontSize + " " + b.padding.left + " " + b.normal.textColor.g;
    }

    public static string OffsetArithmetic()
    {
        RectOffset o = new RectOffset(3, 4, 5, 6);
        Rect r = new Rect { x = 10, y = 20, width = 30, height = 40 };
        Rect added = o.Add(r);
        Rect back = o.Remove(added);
        return o.horizontal + " " + o.vertical + " " + added.x + "," + added.y + "," + added.width + "," + added.height + " " + back.x + "," + back.y + "," + back.width + "," + back.height;
    }

    // A state and offset assigned into a style are copies; the style's own
    // records are reached through it and change the style.
    public static string AssignCopiesAndBorrowedRecordsWriteThrough()
    {
        GUIStyle s = new GUIStyle();
        RectOffset own = new RectOffset(1, 2, 3, 4);
        s.border = own;
        own.left = 99;
        GUIStyleState state = new GUIStyleState();
        state.textColor = new Color { r = 0.5f, g = 0, b = 0, a = 1 };
        s.hover = state;
        state.textColor = new Color { r = 0.25f, g = 0, b = 0, a = 1 };
        s.margin.top = 7;
        return s.border.left + " " + s.border.bottom + " " + s.hover.textColor.r + " " + s.margin.top + " " + s.margin.vertical + " " + (s.font == null);
    }

    static string Raised(Action call)
    {
        try
        {
            call();
            return "none";
        }
        catch (TargetInvocationException e)
        {
            return e.InnerException.GetType().Name + ":" + e.InnerException.Message;
        }
        catch (Exception e)
        {
            return e.GetType().Name + ":" + e.Message;
        }
    }

    static object Call(object target, string name, params object[] args)
    {
        return target.GetType().InvokeMember(name, BindingFlags.InvokeMethod | BindingFlags.Instance | BindingFlags.NonPublic | BindingFlags.Public, null, target, args);
    }

    static void ClearPointer(object target)
    {
        FieldInfo f = target.GetType().GetField("m_Ptr", BindingFlags.Instance | BindingFlags.NonPublic | BindingFlags.Public);
        // Cleanup frees the record and clears the field.
        Call(target, "Cleanup");
        if ((IntPtr)f.GetValue(target) != IntPtr.Zero)
            throw new Exception("Cleanup left the pointer");
    }

    public static string NullPointersRaiseGetRef()
    {
        GUIStyle style = new GUIStyle();
        ClearPointer(style);
        RectOffset offset = new RectOffset();
        ClearPointer(offset);
        GUIStyleState state = new GUIStyleState();
        ClearPointer(state);
        GUIStyle live = new GUIStyle();
        return Raised(() => { string n = style.name; }) + " " + Raised(() => { int l = offset.left; }) + " "
            + Raised(() => { Color c = state.textColor; }) + " " + Raised(() => { new GUIStyle(style); }) + " "
            + Raised(() => style.CalcSize(GUIContent.none)) + " "
            + Raised(() => Call(live, "AssignStyleState", 0, IntPtr.Zero)) + " "
            + Raised(() => Call(live, "AssignRectOffset", 0, IntPtr.Zero)) + " "
            + Raised(() => Call(style, "Cleanup"));
    }

    static string RaisedType(Action call)
    {
        string r = Raised(call);
        int colon = r.IndexOf(':');
        return colon < 0 ? r : r.Substring(0, colon);
    }

    public static string IndexesOutsideTheTablesRaise()
    {
        GUIStyle live = new GUIStyle();
        GUIStyleState state = new GUIStyleState();
        state.textColor = new Color { r = 1, g = 1, b = 1, a = 1 };
        RectOffset offset = new RectOffset(5, 5, 5, 5);
        IntPtr statePtr = (IntPtr)state.GetType().GetField("m_Ptr", BindingFlags.Instance | BindingFlags.NonPublic).GetValue(state);
        string r = RaisedType(() => Call(live, "GetStyleStatePtr", 8)) + " " + RaisedType(() => Call(live, "GetStyleStatePtr", -1)) + " "
            + RaisedType(() => Call(live, "AssignStyleState", 8, statePtr)) + " " + RaisedType(() => Call(live, "GetRectOffsetPtr", 4)) + " "
            + RaisedType(() => Call(live, "AssignRectOffset", -1, (IntPtr)offset.GetType().GetField("m_Ptr", BindingFlags.Instance | BindingFlags.NonPublic).GetValue(offset))) + " "
            + RaisedType(() => Call(live, "AssignRectOffset", 4, IntPtr.Zero)) + " " + RaisedType(() => Call(live, "AssignStyleState", 7, statePtr));
        return r + " " + live.onFocused.textColor.r + " " + live.normal.textColor.r + " " + live.overflow.left + " " + live.border.left;
    }
}
