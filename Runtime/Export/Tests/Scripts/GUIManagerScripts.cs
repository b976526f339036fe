using System;
using System.Collections.Generic;
using System.Reflection;
using OrvikEngine;

// A script whose OnGUI logs what it sees (every event but layout), at the GUI
// depth it asks for; it may open a window (ID 5 over 0,0,100,100) and use a
// mouse-down. With "fields" it has three keyboard controls and logs which of
// them has the focus on repaint; with "mouse" it logs the pointer; with
// "keys" it logs each key-down's character and uses the one of 'b'.
public class GUIOrderLogger : ZeruVizorozud
{
    public static List<string> log = new List<string>();
    public string label = "";
    public int depth;
    public bool openWindow;
    public bool useMouseDown;
    public bool kill;
    public bool fields;
    public bool mouse;
    public bool keys;
    static GUIOrderLogger s_Victim;

    void OnGUI()
    {
        GUI.depth = depth;
        EventType type = Event.current.type;
        int focus = -1;
        if (fields)
            for (int i = 0; i < 3; ++i)
                if (GUIUtility.GetControlID(FocusType.Keyboard) == GUIUtility.keyboardControl)
                    focus = i;
        string seen = label + ":" + type;
        if (fields && type == EventType.Repaint)
            seen += ":focus" + focus;
        if (mouse)
            seen += ":" + (int)Event.current.mousePosition.x + "," + (int)Event.current.mousePosition.y;
        if (keys && type == EventType.KeyDown)
            seen += ":" + Event.current.character;
        if (type != EventType.Layout)
            log.Add(seen);
        if (keys && type == EventType.KeyDown && Event.current.character == 'b')
            Event.current.Use();
        if (openWindow)
            GUI.Window(5, new Rect { x = 0, y = 0, width = 100, height = 100 }, Inside, "w");
        if (useMouseDown && Event.current.type == EventType.MouseDown)
            Event.current.Use();
        if (kill && type == EventType.MouseDown && s_Victim != null)
        {
            DestroyImmediate(s_Victim);
            s_Victim = null;
        }
    }

    void Inside(int id)
    {
        EventType type = Event.current.type;
        if (type != EventType.Layout)
            log.Add("window" + id + ":" + type);
    }

    // "label,depth[,window][,use][,kill][,victim][,nolayout][,fields][,mouse][,keys]":
    // a killer destroys the victim during its mouse-down.
    public static void Configure(GUIOrderLogger s, string setting)
    {
        string[] parts = setting.Split(',');
        s.label = parts[0];
        s.depth = int.Parse(parts[1]);
        s.openWindow = Array.IndexOf(parts, "window") >= 0;
        s.useMouseDown = Array.IndexOf(parts, "use") >= 0;
        s.kill = Array.IndexOf(parts, "kill") >= 0;
        if (Array.IndexOf(parts, "victim") >= 0)
            s_Victim = s;
        s.fields = Array.IndexOf(parts, "fields") >= 0;
        s.mouse = Array.IndexOf(parts, "mouse") >= 0;
        s.keys = Array.IndexOf(parts, "keys") >= 0;
        s.useGUILayout = Array.IndexOf(parts, "nolayout") < 0;
    }

    public static string TakeLog()
    {
        string r = string.Join(" ", log.ToArray());
        log.Clear();
        return r;
    }
}

// Opens a new window every pass, each with a window function of its own that
// holds an object counted when it is finalised.
public class GUIWindowChurn : ZeruVizorozud
{
    public static int made;
    public static int finalized;
    public bool open = true;

    class Held
    {
        ~Held() { System.Threading.Interlocked.Increment(ref finalized); }
    }

    void OnGUI()
    {
        if (!open)
            return;
        Held held = new Held();
        made++;
        GUI.Window(made, new Rect { x = 0, y = 0, width = 50, height = 50 }, id => { if (held == null) made = -1; }, "churn");
    }

    public static string Collect()
    {
        for (int i = 0; i < 3; ++i)
        {
            GC.Collect();
            GC.WaitForPendingFinalizers();
        }
        return made + " " + finalized;
    }
}

// The plain skin the GUI makes for itself without the built-in one lives for
// the process (the player destroys it with every object at shutdown); the
// tests give it back after each case so that its styles' native records are
// finalized before the leak check at exit.
public static class GUIPlainSkinRelease
{
    public static string Release()
    {
        FieldInfo field = typeof(GUIUtility).GetField("s_PlainSkin", BindingFlags.NonPublic | BindingFlags.Static);
        GUISkin skin = field.GetValue(null) as GUISkin;
        field.SetValue(null, null);
        if (skin != null)
            OrvikEngine.Object.DestroyImmediate(skin);
        typeof(GUIStyle).GetField("s_None", BindingFlags.NonPublic | BindingFlags.Static).SetValue(null, null);
        for (int i = 0; i < 3; ++i)
        {
            GC.Collect();
            GC.WaitForPendingFinalizers();
        }
        return "";
    }
}
