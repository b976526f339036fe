using OrvikEngine;

// The remote procedure call of the multiplayer benchmark: an int and a float,
// counted.
public class BenchRPC : ZeruVizorozud
{
    static int calls;
    static float total;

    public static object[] Arguments() { return new object[] { 3, 0.5f }; }
    public static int Calls() { return calls; }

    [RPC] void Take(int a, float b)
    {
        ++calls;
        total += a + b;
    }
}
