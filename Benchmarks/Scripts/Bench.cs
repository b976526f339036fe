using System.Runtime.CompilerServices;

// Managed code of the scripting benchmarks.
public static class Bench
{
    public static int Add(int a, int b)
    {
        return a + b;
    }

    // The engine's internal call behind Object.name, count times.
    public static int Names(OrvikEngine.Object o, int count)
    {
        int total = 0;
        for (int i = 0; i < count; i++)
            total += o.name.Length;
        return total;
    }

    // An internal call with the same signature that does nothing.
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern string EmptyName(OrvikEngine.Object o);

    public static int EmptyNames(OrvikEngine.Object o, int count)
    {
        int total = 0;
        for (int i = 0; i < count; i++)
        {
            string name = EmptyName(o);
            total += name == null ? 1 : name.Length;
        }
        return total;
    }

    // The engine's Transform.position getter, count times.
    public static float Positions(OrvikEngine.Transform t, int count)
    {
        float total = 0.0f;
        for (int i = 0; i < count; i++)
            total += t.position.x;
        return total;
    }

    // An internal call registered by the benchmark with the getter's native
    // signature (the transform, an out vector) that does nothing.
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void EmptyPosition(OrvikEngine.Transform t, out OrvikEngine.Vector3 value);

    public static float EmptyPositions(OrvikEngine.Transform t, int count)
    {
        float total = 0.0f;
        for (int i = 0; i < count; i++)
        {
            OrvikEngine.Vector3 v;
            EmptyPosition(t, out v);
            total += v.x;
        }
        return total;
    }

    // Input.GetKey, count times (the object is not used).
    public static int Keys(OrvikEngine.Object o, int count)
    {
        int held = 0;
        for (int i = 0; i < count; i++)
            held += OrvikEngine.Input.GetKey(OrvikEngine.KeyCode.X) ? 1 : 0;
        return held;
    }

    // An internal call with GetKey's native signature that does nothing.
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool EmptyKey(int key);

    public static int EmptyKeys(OrvikEngine.Object o, int count)
    {
        int held = 0;
        for (int i = 0; i < count; i++)
            held += EmptyKey((int)OrvikEngine.KeyCode.X) ? 1 : 0;
        return held;
    }

    // SystemInfo.graphicsDeviceName, count times.
    public static int DeviceNames(OrvikEngine.Object o, int count)
    {
        int total = 0;
        for (int i = 0; i < count; i++)
            total += OrvikEngine.SystemInfo.graphicsDeviceName.Length;
        return total;
    }

    public static long AllocatedBytes()
    {
        return System.GC.GetAllocatedBytesForCurrentThread();
    }
}
