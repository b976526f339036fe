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
}
