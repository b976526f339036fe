using System;
using System.Text;
using OrvikEngine;

// The multiplayer layer driven from a script; each probe answers a line per
// case ("ok" or the exception's type and message) for the native test.
public static class NetworkProbes
{
    static string Try(Action action)
    {
        try { action(); return "ok"; }
        catch (Exception e) { return e.GetType().Name + ":" + e.Message; }
    }

    static string Lines(string[] names, Action[] cases)
    {
        StringBuilder text = new StringBuilder();
        for (int i = 0; i < cases.Length; ++i)
            text.Append(names[i]).Append('=').Append(Try(cases[i])).Append('\n');
        return text.ToString();
    }

    // The address setters change only the address part; the facilitator's
    // getter answers with the port, the others without.
    public static string Addresses()
    {
        Network.natFacilitatorIP = "10.1.2.3";
        Network.natFacilitatorPort = 50005;
        Network.natFacilitatorIP = "10.9.8.7";
        Network.connectionTesterIP = "10.4.5.6";
        Network.connectionTesterPort = 10737;
        Network.connectionTesterIP = "10.4.5.7";
        Network.proxyIP = "10.6.6.6";
        Network.proxyPort = 10746;
        Network.proxyIP = "10.6.6.7";
        MasterServer.ipAddress = "10.7.7.7";
        MasterServer.port = 23467;
        return Network.natFacilitatorIP + " " + Network.natFacilitatorPort + " " + Network.connectionTesterIP + " " +
               Network.connectionTesterPort + " " + Network.proxyIP + " " + Network.proxyPort + " " + MasterServer.ipAddress + " " + MasterServer.port;
    }

    // Every member of a stream without a packer.
    public static string StreamWithoutPacker()
    {
        BitStream s = new BitStream();
        bool b = true;
        char c = 'c';
        short sh = 1;
        int i = 1;
        float f = 1;
        Quaternion q = new Quaternion();
        Vector3 v = new Vector3();
        NetworkViewID id = new NetworkViewID();
        string text = "x";
        bool flag;
        return Lines(new string[] { "b", "c", "s", "i", "f", "q", "v", "n", "isReading", "isWriting", "string" },
                     new Action[] {
                         () => s.Serialize(ref b), () => s.Serialize(ref c), () => s.Serialize(ref sh), () => s.Serialize(ref i),
                         () => s.Serialize(ref f, 0.1f), () => s.Serialize(ref q, 0.1f), () => s.Serialize(ref v, 0.1f),
                         () => s.Serialize(ref id), () => flag = s.isReading, () => flag = s.isWriting, () => s.Serialize(ref text)
                     });
    }

    // Each character through the stream; the answer is the characters after.
    public static string SerializeChars(BitStream stream, string chars)
    {
        char[] values = chars.ToCharArray();
        for (int i = 0; i < values.Length; ++i)
            stream.Serialize(ref values[i]);
        return new string(values);
    }

    // A value of each kind through the stream (written from, or read into,
    // the holder's fields; the string is a field of a heap object).
    public sealed class Holder
    {
        public bool b = true;
        public short s = -3;
        public int i = 123456;
        public float f = 2.5f;
        public Vector3 v = new Vector3(1, 2, 3);
        public string text = "h\u00e9llo";
        public string Text() { return b + " " + s + " " + i + " " + f + " " + v.x + "," + v.y + "," + v.z + " " + text; }
    }
    public static Holder NewHolder(bool cleared)
    {
        Holder h = new Holder();
        if (cleared)
        {
            h.b = false; h.s = 0; h.i = 0; h.f = 0; h.v = new Vector3(); h.text = null;
        }
        return h;
    }
    public static string SerializeValues(BitStream stream, Holder h)
    {
        string direction = (stream.isReading ? "reading" : "") + (stream.isWriting ? "writing" : "");
        stream.Serialize(ref h.b);
        stream.Serialize(ref h.s);
        stream.Serialize(ref h.i);
        stream.Serialize(ref h.f);
        stream.Serialize(ref h.v);
        stream.Serialize(ref h.text);
        GC.Collect();
        return direction + " " + h.Text();
    }

    // A destroyed ping is not done, a second destroy does nothing, and its
    // time and address raise the pointer-field exception.
    public static string DestroyedPing()
    {
        Ping ping = new Ping("127.0.0.1");
        ping.DestroyPing();
        int time = 0;
        string ip = null;
        bool done = true;
        return Lines(new string[] { "isDone", "again", "time", "ip" },
                     new Action[] {
                         () => { done = ping.isDone; if (done) throw new Exception("done"); }, () => ping.DestroyPing(), () => time = ping.time,
                         () => ip = ping.ip
                     });
    }

    public static string Lookups()
    {
        NetworkView found = NetworkView.Find(NetworkViewID.unassigned);
        NetworkView none = new NetworkMessageInfo().networkView;
        NetworkViewID zero = NetworkViewID.unassigned;
        return (found == null ? "null" : "view") + " " + (none == null ? "null" : "view") + " " + zero.levelPrefix + zero.id + (zero.isScene ? 1 : 0) +
               " " + (zero == new NetworkViewID()) + " " + zero.owner.playerIndex + " " + zero.isMine;
    }

    // A destroyed view and a null or destroyed prefab.
    public static string DestroyedObjects()
    {
        GameObject holder = new GameObject("probe view");
        NetworkView view = holder.AddComponent<NetworkView>();
        GameObject prefab = new GameObject("probe prefab");
        OrvikEngine.Object.DestroyImmediate(holder);
        OrvikEngine.Object.DestroyImmediate(prefab);
        int group = 0;
        return Lines(new string[] { "group", "setGroup", "observed", "rpc", "viewID", "scope", "nullPrefab", "destroyedPrefab" },
                     new Action[] {
                         () => group = view.group, () => view.group = 2, () => view.observed = null, () => view.RPC("DemoHello", RPCMode.All),
                         () => group = view.viewID.id, () => view.SetScope(new NetworkPlayer(1), true),
                         () => Network.Instantiate(null, new Vector3(), new Quaternion(0, 0, 0, 1), 0),
                         () => Network.Instantiate(prefab, new Vector3(), new Quaternion(0, 0, 0, 1), 0)
                     });
    }

    // A live view: the observed component (null allowed), the mode and the group.
    public static string LiveView()
    {
        GameObject holder = new GameObject("probe live view");
        NetworkView view = holder.AddComponent<NetworkView>();
        string before = view.observed == holder.transform ? "transform" : "other";
        view.observed = null;
        string cleared = view.observed == null ? "null" : "set";
        view.stateSynchronization = NetworkStateSynchronization.Unreliable;
        view.group = 3;
        string answer = before + " " + cleared + " " + view.stateSynchronization + " " + view.group;
        OrvikEngine.Object.DestroyImmediate(holder);
        return answer;
    }

    public static int StartServer(int connections)
    {
        return (int)Network.InitializeServer(connections, 0, false);
    }
    public static void SetMinimumViewIDs(int count) { Network.minimumAllocatableViewIDs = count; }
    public static string Connections()
    {
        NetworkPlayer[] players = Network.connections;
        string[] parts = new string[players.Length];
        for (int i = 0; i < players.Length; ++i)
            parts[i] = players[i].playerIndex.ToString();
        return "[" + string.Join(",", parts) + "] " + Network.isServer + " " + Network.peerType + " " + Network.player.playerIndex + " " +
               Network.minimumAllocatableViewIDs;
    }
    public static void Disconnect() { Network.Disconnect(0); }

    public static string ConnectTo(string which, int port)
    {
        switch (which)
        {
        case "guid": return Network.Connect("not a guid").ToString();
        case "ips": return Network.Connect(new string[] { null, "127.0.0.1" }, port).ToString();
        }
        return "?";
    }

    public static string RequestHosts(string gameType) { MasterServer.RequestHostList(gameType); return "ok"; }
    public static string ClearHosts() { MasterServer.ClearHostList(); return MasterServer.PollHostList().Length.ToString(); }

    // The host list as a script reads it, after a forced collection.
    public static string HostList()
    {
        HostData[] hosts = MasterServer.PollHostList();
        GC.Collect();
        StringBuilder text = new StringBuilder();
        foreach (HostData h in hosts)
            text.Append(h.useNat).Append('|').Append(h.gameType).Append('|').Append(h.gameName).Append('|').Append(h.connectedPlayers).Append('|')
                .Append(h.playerLimit).Append('|').Append(string.Join(",", h.ip)).Append('|').Append(h.port).Append('|').Append(h.passwordProtected)
                .Append('|').Append(h.comment).Append('|').Append(h.guid).Append('\n');
        return text.ToString();
    }
}
