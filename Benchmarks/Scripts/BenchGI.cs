using System.Runtime.CompilerServices;
using OrvikEngine;

// Managed code of the real-time GI bindings benchmark.
public static class BenchGI
{
    // The engine's DynamicGI.SetEmissive count times over changing colours.
    public static float SetEmissive(Renderer renderer, int count)
    {
        Color colour; colour.r = 0.5f; colour.g = 0.25f; colour.b = 0.1f; colour.a = 1;
        for (int i = 0; i < count; i++)
        {
            colour.r += 0.0001f;
            DynamicGI.SetEmissive(renderer, colour);
        }
        return colour.r;
    }

    // An internal call registered by the benchmark with the same arguments
    // (the renderer and the colour by reference) that does nothing.
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void EmptySetEmissive(Renderer renderer, ref Color colour);

    public static float EmptyEmissive(Renderer renderer, int count)
    {
        Color colour; colour.r = 0.5f; colour.g = 0.25f; colour.b = 0.1f; colour.a = 1;
        for (int i = 0; i < count; i++)
        {
            colour.r += 0.0001f;
            EmptySetEmissive(renderer, ref colour);
        }
        return colour.r;
    }
}
