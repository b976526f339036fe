using System.Runtime.CompilerServices;
using OrvikEngine;

// Managed code of the 3D physics bindings benchmarks.
public static class BenchPhysics
{
    // Ray i of the ray cast benchmark: from a point of a 40 x 25 grid over the
    // boxes, down and a little aside. The native peer builds the same rays.
    public static int Raycasts(int count)
    {
        int hits = 0;
        RaycastHit hit;
        for (int i = 0; i < count; i++)
        {
            var origin = new Vector3(i % 40 * 0.5f - 10.0f, 20.0f, i / 40 % 25 * 0.8f - 10.0f);
            var direction = new Vector3((i % 7 - 3) * 0.1f, -1.0f, (i % 5 - 2) * 0.1f);
            if (Physics.Raycast(origin, direction, out hit, 100.0f))
                ++hits;
        }
        return hits;
    }

    // The engine's Rigidbody.AddForce, count times.
    public static float AddForces(Rigidbody body, int count)
    {
        var force = new Vector3(0.0f, 0.001f, 0.0f);
        for (int i = 0; i < count; i++)
            body.AddForce(force, ForceMode.Force);
        return force.y;
    }

    // An internal call registered by the benchmark with the same arguments
    // (the body, the force by reference and the mode) that does nothing.
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void EmptyAddForce(Rigidbody body, ref Vector3 force, ForceMode mode);

    public static float EmptyAddForces(Rigidbody body, int count)
    {
        var force = new Vector3(0.0f, 0.001f, 0.0f);
        for (int i = 0; i < count; i++)
            EmptyAddForce(body, ref force, ForceMode.Force);
        return force.y;
    }
}
