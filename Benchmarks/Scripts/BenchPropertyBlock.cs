using System.Runtime.CompilerServices;
using OrvikEngine;

// Managed code of the property-block bindings benchmark.
public static class BenchPropertyBlock
{
    // The engine's MaterialPropertyBlock.SetFloat, count times on one name.
    public static void SetFloat(MaterialPropertyBlock block, int count)
    {
        int nameID = Shader.PropertyToID("_BenchValue");
        for (int i = 0; i < count; i++)
            block.SetFloat(nameID, i);
    }

    // An internal call registered by the benchmark with the same arguments
    // (the block, a name, a float) that does nothing.
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void EmptySetFloat(MaterialPropertyBlock block, int nameID, float value);

    public static void EmptySetFloatLoop(MaterialPropertyBlock block, int count)
    {
        int nameID = Shader.PropertyToID("_BenchValue");
        for (int i = 0; i < count; i++)
            EmptySetFloat(block, nameID, i);
    }
}
