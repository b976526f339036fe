using System;
using System.Reflection;
using OrvikEngine;

// What scripts see of the display list: the count, each display's handle and
// whether the main display is the first.
public static class DisplayProbes
{
    public static string DescribeDisplays()
    {
        FieldInfo handle = typeof(Display).GetField("nativeDisplay", BindingFlags.NonPublic | BindingFlags.Instance);
        string text = Display.displays.Length + ":";
        foreach (Display display in Display.displays)
            text += " " + ((IntPtr)handle.GetValue(display)).ToInt64();
        return text + (Display.displays.Length > 0 && Display.main == Display.displays[0] ? ", main first" : ", no main");
    }
}
