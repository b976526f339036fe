using System.Runtime.CompilerServices;
using OrvikEngine;

// Managed code of the procedural material bindings benchmark.
public static class BenchProcedural
{
    // The engine's SetProceduralFloat count times over changing values.
    public static float SetFloat(ProceduralMaterial material, int count)
    {
        float value = 0.5f;
        for (int i = 0; i < count; i++)
        {
            value += 0.0001f;
            material.SetProceduralFloat("roughness", value);
        }
        return value;
    }

    // An internal call registered by the benchmark with the same arguments
    // (the material, the input's name and a float) that does nothing.
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void EmptySetFloat(ProceduralMaterial material, string inputName, float value);

    public static float EmptyFloat(ProceduralMaterial material, int count)
    {
        float value = 0.5f;
        for (int i = 0; i < count; i++)
        {
            value += 0.0001f;
            EmptySetFloat(material, "roughness", value);
        }
        return value;
    }
}
