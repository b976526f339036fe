using System.Runtime.CompilerServices;
using OrvikEngine;

// Managed code of the camera bindings benchmark.
public static class BenchCamera
{
    // The engine's Camera.WorldToScreenPoint, count times over moving points.
    public static float WorldToScreen(Camera camera, int count)
    {
        float total = 0.0f;
        Vector3 p;
        p.x = 0.5f; p.y = -0.25f; p.z = 10.0f;
        for (int i = 0; i < count; i++)
        {
            p.x += 0.001f;
            total += camera.WorldToScreenPoint(p).x;
        }
        return total;
    }

    // An internal call registered by the benchmark with the same arguments
    // (the camera, a vector by reference, a vector returned) that does nothing.
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern Vector3 EmptyWorldToScreenPoint(Camera camera, ref Vector3 position);

    public static float EmptyWorldToScreen(Camera camera, int count)
    {
        float total = 0.0f;
        Vector3 p;
        p.x = 0.5f; p.y = -0.25f; p.z = 10.0f;
        for (int i = 0; i < count; i++)
        {
            p.x += 0.001f;
            total += EmptyWorldToScreenPoint(camera, ref p).x;
        }
        return total;
    }
}
