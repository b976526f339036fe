using System;
using OrvikEngine;

// The GUI event as scripts use it: raw and filtered types, the command name,
// the queue, the master event, and events without a record.
public static class EventProbes
{
    public static string UseMarksTheEventUsed()
    {
        Event e = new Event();
        e.type = EventType.MouseDown;
        e.Use();
        return (int)e.rawType + "";
    }

    // The caller disables the GUI first.
    public static string TypesOfAMouseDown()
    {
        Event e = new Event();
        e.type = EventType.MouseDown;
        return (int)e.type + "/" + (int)e.rawType;
    }

    public static string CommandNames()
    {
        Event e = new Event();
        string unset = e.commandName;
        e.commandName = "Copy";
        string copy = e.commandName;
        e.commandName = null;
        Event c = new Event(e);
        e.commandName = "Paste";
        return "[" + unset + "][" + copy + "][" + c.commandName + "][" + e.commandName + "]";
    }

    public static string FieldsRoundTrip()
    {
        Event e = new Event();
        e.mousePosition = new Vector2 { x = 3, y = 4 };
        e.delta = new Vector2 { x = -1, y = 2 };
        e.button = 2;
        e.modifiers = EventModifiers.Shift | EventModifiers.Alt;
        e.pressure = 0.5f;
        e.clickCount = 2;
        e.character = 'q';
        e.keyCode = KeyCode.Space;
        Event c = new Event(e);
        return c.mousePosition.x + "," + c.mousePosition.y + " " + c.delta.x + "," + c.delta.y + " " + c.button + " " + (int)c.modifiers + " "
            + c.pressure + " " + c.clickCount + " " + c.character + " " + (int)c.keyCode + " " + c.shift;
    }

    public static string PopFromTheQueue()
    {
        Event e = new Event();
        e.type = EventType.KeyUp;
        bool popped = Event.PopEvent(e);
        return popped + " " + (int)e.rawType + " " + Event.GetEventCount();
    }

    public static int EventCount() { return Event.GetEventCount(); }

    // The type of the GUI's current event (the master event).
    public static string CurrentRawType() { return Event.current != null ? ((int)Event.current.rawType).ToString() : "none"; }

    public static string NullRecordRaises()
    {
        Event e = (Event)Activator.CreateInstance(typeof(Event), System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance,
                                                   null, new object[] { IntPtr.Zero }, null);
        string text = "";
        try { EventType t = e.rawType; text += "no exception " + t; }
        catch (NullReferenceException ex) { text += ex.Message; }
        try { Event.PopEvent(null); text += " no exception"; }
        catch (NullReferenceException ex) { text += " " + ex.Message; }
        try { new Event((Event)null); text += " no exception"; }
        catch (NullReferenceException ex) { text += " " + ex.Message; }
        return text;
    }

    // Wraps a native record and releases the wrapper twice: the record is
    // not the wrapper's to delete.
    public static string WrappedRecordSurvivesCleanup(long record)
    {
        Event e = (Event)Activator.CreateInstance(typeof(Event), System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance,
                                                   null, new object[] { new IntPtr(record) }, null);
        int before = (int)e.rawType;
        typeof(Event).GetMethod("Cleanup", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance).Invoke(e, null);
        typeof(Event).GetMethod("Cleanup", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance).Invoke(e, null);
        string text = before + "";
        try { EventType t = e.rawType; text += " still " + t; }
        catch (NullReferenceException ex) { text += " " + ex.Message; }
        return text;
    }

    public static string OwnedRecordsAreReleasedOnce()
    {
        Event e = new Event();
        var cleanup = typeof(Event).GetMethod("Cleanup", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance);
        cleanup.Invoke(e, null);
        cleanup.Invoke(e, null);
        GC.SuppressFinalize(e);
        string text = "";
        try { EventType t = e.rawType; text += "still " + t; }
        catch (NullReferenceException ex) { text += ex.Message; }
        return text;
    }
}

// Script-side contents for the native conversion.
public static class GUIContentProbes
{
    public static GUIContent MakeContent() { return new GUIContent("Näme " + DateTime.Now.Ticks % 1, null, "a tip"); }

    // Moves what can move: a full collection after plenty of garbage.
    public static void Churn()
    {
        for (int i = 0; i < 2000; ++i)
        {
            string s = new string('x', 64);
            GC.KeepAlive(s);
        }
        GC.Collect();
    }
}
