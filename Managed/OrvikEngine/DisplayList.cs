using System;

namespace OrvikEngine
{
    // The displays the player lists: the engine hands over one handle per
    // display at start-up; the first is the main display.
    public sealed partial class Display
    {
        internal IntPtr nativeDisplay;

        internal Display(IntPtr nativeDisplay) { this.nativeDisplay = nativeDisplay; }

        public static Display[] displays = new Display[0];
        static Display _mainDisplay;
        public static Display main { get { return _mainDisplay; } }

        static void RecreateDisplayList(IntPtr[] nativeDisplays)
        {
            int count = nativeDisplays == null ? 0 : nativeDisplays.Length;
            Display[] list = new Display[count];
            for (int i = 0; i < count; ++i)
                list[i] = new Display(nativeDisplays[i]);
            displays = list;
            _mainDisplay = count > 0 ? list[0] : null;
        }
    }
}
