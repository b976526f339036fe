using OrvikEngine;

// Managed code of the 2D physics bindings benchmark.
public static class BenchPhysics2D
{
    static readonly RaycastHit2D[] s_Hits = new RaycastHit2D[4];

    // Physics2D.RaycastNonAlloc count times into one array along the x axis;
    // the managed bytes the loop allocated.
    public static long RaycastNonAlloc(int count)
    {
        var origin = new Vector2 { x = -1f, y = 0f };
        var direction = new Vector2 { x = 1f, y = 0f };
        int hits = 0;
        long before = System.GC.GetAllocatedBytesForCurrentThread();
        for (int i = 0; i < count; i++)
            hits += Physics2D.RaycastNonAlloc(origin, direction, s_Hits, 100f);
        long allocated = System.GC.GetAllocatedBytesForCurrentThread() - before;
        return hits == count * s_Hits.Length ? allocated : -1;
    }
}
