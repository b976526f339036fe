using System.Runtime.CompilerServices;
using OrvikEngine;

// Managed code of the light bindings benchmarks.
public static class BenchLights
{
    // The engine's Light.GetLights, count times; the lengths summed.
    public static int GetLights(int count)
    {
        int total = 0;
        for (int i = 0; i < count; i++)
            total += Light.GetLights(LightType.Point, 1).Length;
        return total;
    }

    // The engine's Light.intensity set count times over changing values.
    public static float SetIntensity(Light light, int count)
    {
        float value = 0.5f;
        for (int i = 0; i < count; i++)
        {
            value += 0.0001f;
            light.intensity = value;
        }
        return value;
    }

    // An internal call registered by the benchmark with the same arguments
    // (the light and a float) that does nothing.
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void EmptySetIntensity(Light light, float value);

    public static float EmptyIntensity(Light light, int count)
    {
        float value = 0.5f;
        for (int i = 0; i < count; i++)
        {
            value += 0.0001f;
            EmptySetIntensity(light, value);
        }
        return value;
    }
}
