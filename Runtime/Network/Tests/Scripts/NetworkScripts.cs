// Scripts of the multiplayer tests: remote procedure calls of every
// parameter type that travels, and a view's own state. Each call writes one
// line to a log the test takes.
using System;
using System.Globalization;
using System.Text;
using OrvikEngine;

public class RPCReceiver : ZeruVizorozud
{
    static StringBuilder log = new StringBuilder();
    public static BitStream kept;

    public static void Log(string line) { log.Append(line).Append('\n'); }
    public static string Take() { string s = log.ToString(); log.Length = 0; return s; }
    public static BitStream Kept() { return kept; }

    static string F(float f) { return f.ToString("R", CultureInfo.InvariantCulture); }
    static string V(Vector3 v) { return F(v.x) + " " + F(v.y) + " " + F(v.z); }
    static string Q(Quaternion q) { return F(q.x) + " " + F(q.y) + " " + F(q.z) + " " + F(q.w); }
    static string I(NetworkViewID id) { return id.levelPrefix + " " + id.id + " " + (id.isScene ? "scene" : "allocated"); }
    static string Join<T>(T[] values, Func<T, string> text)
    {
        string[] parts = new string[values.Length];
        for (int i = 0; i < values.Length; ++i)
            parts[i] = text(values[i]);
        return "[" + string.Join(",", parts) + "]";
    }

    // The arguments of each case, as a script would pass them.
    public static object[] Args(string which)
    {
        switch (which)
        {
        case "bool": return new object[] { true };
        case "int": return new object[] { -7 };
        case "float": return new object[] { 2.5f };
        case "string": return new object[] { "h\u00e9llo" };
        case "player": return new object[] { new NetworkPlayer(3) };
        case "vector": return new object[] { new Vector3(1, 2, 3) };
        case "rotation": return new object[] { new Quaternion(0, 0, 0.6f, 0.8f) };
        case "ints": return new object[] { new int[] { 1, -2, 3 } };
        case "noints": return new object[] { new int[0] };
        case "bytes": return new object[] { new byte[] { 0, 255 } };
        case "bools": return new object[] { new bool[] { true, false, true } };
        case "floats": return new object[] { new float[] { 0.5f, -1 } };
        case "strings": return new object[] { new string[] { "a", "", "\u00fc" } };
        case "vectors": return new object[] { new Vector3[] { new Vector3(1, 2, 3), new Vector3(-4, 5, 6) } };
        case "rotations": return new object[] { new Quaternion[] { new Quaternion(0, 0, 0, 1) } };
        case "players": return new object[] { new NetworkPlayer[] { new NetworkPlayer(1), new NetworkPlayer(2) } };
        case "intandfloat": return new object[] { 4, 0.25f };
        case "nullstring": return new object[] { null };
        case "nullelement": return new object[] { new string[] { "a", null } };
        case "three": return new object[] { 1, 2, 3 };
        case "longstring": return new object[] { new string('x', 5000) };
        case "info": return new object[] { 5, new NetworkMessageInfo() };
        case "doubles": return new object[] { new double[] { 1 } };
        case "none": return new object[0];
        }
        return null;
    }

    [RPC] void TakeBool(bool v) { Log("TakeBool " + v); }
    [RPC] void TakeInt(int v) { Log("TakeInt " + v); }
    [RPC] void TakeFloat(float v) { Log("TakeFloat " + F(v)); }
    [RPC] void TakeString(string v) { Log("TakeString " + (v.Length > 20 ? "length " + v.Length : v)); }
    [RPC] void TakePlayer(NetworkPlayer v) { Log("TakePlayer " + v.playerIndex); }
    [RPC] void TakeViewID(NetworkViewID v) { Log("TakeViewID " + I(v)); }
    [RPC] void TakeVector(Vector3 v) { Log("TakeVector " + V(v)); }
    [RPC] void TakeRotation(Quaternion v) { Log("TakeRotation " + Q(v)); }
    [RPC] void TakeInts(int[] v) { Log("TakeInts " + Join(v, x => x.ToString())); }
    [RPC] void TakeBytes(byte[] v) { Log("TakeBytes " + Join(v, x => x.ToString())); }
    // The stored bytes, not what a comparison makes of them.
    [RPC] void TakeBools(bool[] v)
    {
        string[] parts = new string[v.Length];
        for (int i = 0; i < v.Length; ++i)
            parts[i] = Buffer.GetByte(v, i).ToString();
        Log("TakeBools [" + string.Join(",", parts) + "]");
    }
    [RPC] void TakeFloats(float[] v) { Log("TakeFloats " + Join(v, F)); }
    [RPC] void TakeStrings(string[] v) { Log("TakeStrings " + Join(v, x => "'" + x + "'")); }
    [RPC] void TakeVectors(Vector3[] v) { Log("TakeVectors " + Join(v, V)); }
    [RPC] void TakeRotations(Quaternion[] v) { Log("TakeRotations " + Join(v, Q)); }
    [RPC] void TakePlayers(NetworkPlayer[] v) { Log("TakePlayers " + Join(v, x => x.playerIndex.ToString())); }
    [RPC] void TakeViewIDs(NetworkViewID[] v) { Log("TakeViewIDs " + Join(v, I)); }
    [RPC] void TakeDoubles(double[] v) { Log("TakeDoubles"); }
    [RPC] void IntAndFloat(int a, float b) { Log("IntAndFloat " + a + " " + F(b)); }
    [RPC] void TakeInfo(int v, NetworkMessageInfo info)
    {
        Log("TakeInfo " + v + " sender " + info.sender.playerIndex + " view " + I(info.viewID) + " stamped " + (info.timestamp > 0));
    }
    void NotCallable(int v) { Log("NotCallable"); }

    void OnSerializeNetworkView(BitStream stream, NetworkMessageInfo info)
    {
        kept = stream;
        Log("OnSerializeNetworkView sender " + info.sender.playerIndex + " view " + I(info.viewID) + " time " + info.timestamp);
    }
}

// A second script with one of the same calls.
public class SecondReceiver : ZeruVizorozud
{
    [RPC] void TakeInt(int v) { RPCReceiver.Log("SecondReceiver.TakeInt " + v); }
}

// A script whose call throws.
public class ThrowingReceiver : ZeruVizorozud
{
    [RPC] void TakeInt(int v) { RPCReceiver.Log("ThrowingReceiver.TakeInt " + v); throw new InvalidOperationException("refused"); }
}

// The script of the instantiated prefab.
public class Spawned : ZeruVizorozud
{
    void OnNetworkInstantiate(NetworkMessageInfo info)
    {
        RPCReceiver.Log("OnNetworkInstantiate sender " + info.sender.playerIndex + " view " + info.viewID.id);
    }
}

// What another process's scripts received, sent back by that process.
public class EchoReceiver : ZeruVizorozud
{
    [RPC] void EchoLog(string log) { RPCReceiver.Log("echo " + log.Replace('\n', '|')); }
}
