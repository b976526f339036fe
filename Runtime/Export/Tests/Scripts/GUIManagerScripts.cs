using System;
using System.Collections.Generic;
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

// Holds the skin the controls draw with, to see what the GUI's end does to
// it; collects, so that what nothing holds any more is finalized.
public static class GUIStyleWatch
{
    static GUISkin s_Skin;

    // Whose skin it is: "built-in" or "plain" (the GUI's own without a built-in skin).
    public static string Watch()
    {
        s_Skin = GUI.skin;
        return s_Skin.name == "GameSkin" ? "built-in" : "plain";
    }

    // "live" or "destroyed", then "same" or "new" for the skin the GUI
    // hands out now; the held skin is let go.
    public static string Check()
    {
        string seen = (s_Skin == null ? "destroyed" : "live") + " " + (ReferenceEquals(GUI.skin, s_Skin) ? "same" : "new");
        s_Skin = null;
        return seen;
    }

    public static string Collect()
    {
        s_Skin = null;
        for (int i = 0; i < 3; ++i)
        {
            GC.Collect();
            GC.WaitForPendingFinalizers();
        }
        return "";
    }
}
