using System;

namespace OrvikEngine
{
    public partial class GUIUtility
    {
        // Whether an exception that left OnGUI was the GUI's own way out. The
        // GUI raises none of its own yet.
        static bool EndGUIFromException(Exception exception) { return false; }
    }
}
