using System;
using System.Runtime.CompilerServices;

namespace OrvikEngine
{
    public sealed partial class GL
    {
        public static void Clear(bool clearDepth, bool clearColor, Color backgroundColor) { Clear(clearDepth, clearColor, backgroundColor, 1.0f); }
        public static void Clear(bool clearDepth, bool clearColor, Color backgroundColor, float depth) { Internal_Clear(clearDepth, clearColor, backgroundColor, depth); }
        static void Internal_Clear(bool clearDepth, bool clearColor, Color backgroundColor, float depth) { INTERNAL_CALL_Internal_Clear(clearDepth, clearColor, ref backgroundColor, depth); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_Clear(bool clearDepth, bool clearColor, ref Color backgroundColor, float depth);
    }
}
