using System.Runtime.CompilerServices;
using OrvikEngine;

// The network benchmark's managed loops: a view's serialization callback
// writing floats to its stream, against an internal call the benchmark
// registers with the same float by reference that does nothing.
public static class BenchNetwork
{
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void EmptySerialize(BitStream stream, ref float value, float maxDelta);

    public static void OnSerializeNetworkView(BitStream stream, int count)
    {
        float value = 0;
        for (int i = 0; i < count; ++i)
        {
            value = i * 0.5f;
            stream.Serialize(ref value, 0.0f);
        }
    }

    public static void EmptySerializes(BitStream stream, int count)
    {
        float value = 0;
        for (int i = 0; i < count; ++i)
        {
            value = i * 0.5f;
            EmptySerialize(stream, ref value, 0.0f);
        }
    }
}
