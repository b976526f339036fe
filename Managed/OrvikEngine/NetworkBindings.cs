// The multiplayer layer as scripts drive it: hosting and joining a game,
// players, view IDs, network views and their calls, the state stream of a
// view's serialization callback, pings and the master server's host list.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvikEngine
{
    // What the connection calls answer.
    public enum NetworkConnectionResult
    {
        Success = 0,
        StartFailed = -2,
        ConnectRefused = -3,
        EmptyHostList = -4,
        NoHostAnswered = -5,
    }

    // What a connection test answers.
    public enum NetworkTestStatus
    {
        Error = -2,
        Undetermined = -1,
        PublicAddressConnectable = 2,
        PublicAddressPortBlocked = 3,
        PublicAddressNoServerStarted = 4,
        LimitedPunchthroughPortRestricted = 5,
        LimitedPunchthroughSymmetric = 6,
        PunchthroughFullCone = 7,
        PunchthroughAddressRestrictedCone = 8,
    }

    public enum NetworkPeerKind
    {
        Disconnected = 0,
        Server = 1,
        Client = 2,
    }

    public enum NetworkLogLevel
    {
        Off = 0,
        Informational = 1,
        Full = 2,
    }

    public enum RPCMode
    {
        Server = 0,
        Others = 1,
        All = 2,
        OthersBuffered = 5,
        AllBuffered = 6,
    }

    public enum NetworkStateSynchronization
    {
        Off = 0,
        ReliableDeltaCompressed = 1,
        Unreliable = 2,
    }

    public partial struct NetworkPlayer
    {
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string Internal_GetIPAddress(int index);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_GetPort(int index);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string Internal_GetExternalIP();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_GetExternalPort();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string Internal_GetLocalIP();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_GetLocalPort();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_GetPlayerIndex();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string Internal_GetGUID(int index);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string Internal_GetLocalGUID();

        public string ipAddress { get { return index == Internal_GetPlayerIndex() ? Internal_GetLocalIP() : Internal_GetIPAddress(index); } }
        public int port { get { return index == Internal_GetPlayerIndex() ? Internal_GetLocalPort() : Internal_GetPort(index); } }
        public string guid { get { return index == Internal_GetPlayerIndex() ? Internal_GetLocalGUID() : Internal_GetGUID(index); } }
        public string externalIP { get { return Internal_GetExternalIP(); } }
        public int externalPort { get { return Internal_GetExternalPort(); } }
        public override string ToString() { return index.ToString(); }
        public override int GetHashCode() { return index.GetHashCode(); }
        public override bool Equals(object other) { return other is NetworkPlayer && ((NetworkPlayer)other).index == index; }
        public static bool operator==(NetworkPlayer a, NetworkPlayer b) { return a.index == b.index; }
        public static bool operator!=(NetworkPlayer a, NetworkPlayer b) { return a.index != b.index; }
    }

    public partial struct NetworkViewID
    {
        public static extern NetworkViewID unassigned { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool INTERNAL_CALL_Internal_IsMine(ref NetworkViewID value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_GetOwner(ref NetworkViewID value, out int player);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string INTERNAL_CALL_Internal_GetString(ref NetworkViewID value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool INTERNAL_CALL_Internal_Compare(ref NetworkViewID lhs, ref NetworkViewID rhs);

        public bool isMine { get { return INTERNAL_CALL_Internal_IsMine(ref this); } }
        public NetworkPlayer owner
        {
            get
            {
                int player;
                INTERNAL_CALL_Internal_GetOwner(ref this, out player);
                return new NetworkPlayer(player);
            }
        }
        public override string ToString() { return INTERNAL_CALL_Internal_GetString(ref this); }
        public override int GetHashCode() { return a ^ b ^ c; }
        public override bool Equals(object other)
        {
            if (!(other is NetworkViewID))
                return false;
            NetworkViewID rhs = (NetworkViewID)other;
            return INTERNAL_CALL_Internal_Compare(ref this, ref rhs);
        }
        public static bool operator==(NetworkViewID lhs, NetworkViewID rhs) { return INTERNAL_CALL_Internal_Compare(ref lhs, ref rhs); }
        public static bool operator!=(NetworkViewID lhs, NetworkViewID rhs) { return !INTERNAL_CALL_Internal_Compare(ref lhs, ref rhs); }
    }

    // An echo measurement to one address, run by the engine's ping thread.
    public sealed class Ping
    {
        internal IntPtr m_Ptr;

        [MethodImpl(MethodImplOptions.InternalCall)] public extern Ping(string address);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void DestroyPing();
        ~Ping() { DestroyPing(); }
        public extern bool isDone { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int time { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern string ip { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }

    public sealed class NetworkView : Behaviour
    {
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_RPC(string name, int mode, object[] args);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_RPC_Target(string name, int target, object[] args);
        public extern Component observed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern NetworkStateSynchronization stateSynchronization { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_GetViewID(out NetworkViewID viewID);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_CALL_Internal_SetViewID(ref NetworkViewID viewID);
        public extern int group { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] extern bool SetScope(int player, bool relevant);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern NetworkView INTERNAL_CALL_Find(ref NetworkViewID viewID);

        public void RPC(string name, RPCMode mode, params object[] args) { Internal_RPC(name, (int)mode, args); }
        public void RPC(string name, NetworkPlayer target, params object[] args) { Internal_RPC_Target(name, target.index, args); }
        public NetworkViewID viewID
        {
            get
            {
                NetworkViewID id;
                Internal_GetViewID(out id);
                return id;
            }
            set { INTERNAL_CALL_Internal_SetViewID(ref value); }
        }
        public bool isMine { get { return viewID.isMine; } }
        public NetworkPlayer owner { get { return viewID.owner; } }
        public bool SetScope(NetworkPlayer player, bool relevant) { return SetScope(player.index, relevant); }
        public static NetworkView Find(NetworkViewID viewID) { return INTERNAL_CALL_Find(ref viewID); }
    }

    public sealed class Network
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern NetworkConnectionResult InitializeServer(int connections, int listenPort, bool useNat);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern NetworkConnectionResult Internal_InitializeServerDeprecated(int connections, int listenPort);
        public static NetworkConnectionResult InitializeServer(int connections, int listenPort) { return Internal_InitializeServerDeprecated(connections, listenPort); }
        public static extern string incomingPassword { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern NetworkLogLevel logLevel { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void InitializeSecurity();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern NetworkConnectionResult Internal_ConnectToSingleIP(string ip, int remotePort, int listenPort, string password);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern NetworkConnectionResult Internal_ConnectToGuid(string guid, string password);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern NetworkConnectionResult Internal_ConnectToIPs(string[] ips, int remotePort, int listenPort, string password);
        public static NetworkConnectionResult Connect(string ip, int remotePort, string password = "") { return Internal_ConnectToSingleIP(ip, remotePort, 0, password); }
        public static NetworkConnectionResult Connect(string[] ips, int remotePort, string password = "") { return Internal_ConnectToIPs(ips, remotePort, 0, password); }
        public static NetworkConnectionResult Connect(string guid, string password = "") { return Internal_ConnectToGuid(guid, password); }
        public static NetworkConnectionResult Connect(HostData host, string password = "")
        {
            if (host == null)
                throw new NullReferenceException();
            if (host.guid != null && host.guid.Length > 0 && host.useNat)
                return Internal_ConnectToGuid(host.guid, password);
            return Internal_ConnectToIPs(host.ip, host.port, 0, password);
        }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Disconnect(int timeout = 200);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void CloseConnection(int player, bool sendDisconnectionNotification);
        public static void CloseConnection(NetworkPlayer target, bool sendDisconnectionNotification) { CloseConnection(target.index, sendDisconnectionNotification); }
        public static extern NetworkPlayer[] connections { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_GetPlayer();
        public static NetworkPlayer player { get { return new NetworkPlayer(Internal_GetPlayer()); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_AllocateViewID(out NetworkViewID viewID);
        public static NetworkViewID AllocateViewID()
        {
            NetworkViewID id;
            Internal_AllocateViewID(out id);
            return id;
        }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Object INTERNAL_CALL_Instantiate(Object prefab, ref Vector3 position, ref Quaternion rotation, int group);
        public static Object Instantiate(Object prefab, Vector3 position, Quaternion rotation, int group) { return INTERNAL_CALL_Instantiate(prefab, ref position, ref rotation, group); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Destroy(ref NetworkViewID viewID);
        public static void Destroy(NetworkViewID viewID) { INTERNAL_CALL_Destroy(ref viewID); }
        public static void Destroy(GameObject gameObject)
        {
            if (gameObject == null)
                return;
            NetworkView view = gameObject.GetComponent<NetworkView>();
            if (view != null)
                Destroy(view.viewID);
            else
                Debug.LogError("Couldn't destroy game object because no network view is attached to it.");
        }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void DestroyPlayerObjects(int player);
        public static void DestroyPlayerObjects(NetworkPlayer player) { DestroyPlayerObjects(player.index); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_RemoveRPCs(int player, ref NetworkViewID viewID, uint channelMask);
        public static void RemoveRPCs(NetworkPlayer player) { NetworkViewID id = NetworkViewID.unassigned; INTERNAL_CALL_Internal_RemoveRPCs(player.index, ref id, 0xFFFFFFFFu); }
        public static void RemoveRPCs(NetworkPlayer player, int group) { NetworkViewID id = NetworkViewID.unassigned; INTERNAL_CALL_Internal_RemoveRPCs(player.index, ref id, 1u << group); }
        public static void RemoveRPCs(NetworkViewID viewID) { INTERNAL_CALL_Internal_RemoveRPCs(-1, ref viewID, 0xFFFFFFFFu); }
        public static void RemoveRPCsInGroup(int group) { NetworkViewID id = NetworkViewID.unassigned; INTERNAL_CALL_Internal_RemoveRPCs(-1, ref id, 1u << group); }
        public static extern bool isClient { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool isServer { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern NetworkPeerKind peerType { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetLevelPrefix(int prefix);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetLastPing(int player);
        public static int GetLastPing(NetworkPlayer player) { return GetLastPing(player.index); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetAveragePing(int player);
        public static int GetAveragePing(NetworkPlayer player) { return GetAveragePing(player.index); }
        public static extern float sendRate { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern bool isMessageQueueRunning { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetReceivingEnabled(int player, int group, bool enabled);
        public static void SetReceivingEnabled(NetworkPlayer player, int group, bool enabled) { SetReceivingEnabled(player.index, group, enabled); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetSendingGlobal(int group, bool enabled);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetSendingSpecific(int player, int group, bool enabled);
        public static void SetSendingEnabled(int group, bool enabled) { Internal_SetSendingGlobal(group, enabled); }
        public static void SetSendingEnabled(NetworkPlayer player, int group, bool enabled) { Internal_SetSendingSpecific(player.index, group, enabled); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_GetTime(out double time);
        public static double time
        {
            get
            {
                double t;
                Internal_GetTime(out t);
                return t;
            }
        }
        public static extern int minimumAllocatableViewIDs { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern bool useNat { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern string natFacilitatorIP { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern int natFacilitatorPort { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern NetworkTestStatus TestConnection(bool forceTest = false);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern NetworkTestStatus TestConnectionNAT(bool forceTest = false);
        public static extern string connectionTesterIP { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern int connectionTesterPort { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool HavePublicAddress();
        public static extern int maxConnections { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern string proxyIP { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern int proxyPort { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern bool useProxy { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern string proxyPassword { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }

    public sealed partial class BitStream
    {
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Serializeb(ref int value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Serializec(ref char value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Serializes(ref short value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Serializei(ref int value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Serializef(ref float value, float maxDelta);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_CALL_Serializeq(ref Quaternion value, float maxDelta);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_CALL_Serializev(ref Vector3 value, float maxDelta);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_CALL_Serializen(ref NetworkViewID value);
        public extern bool isReading { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool isWriting { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void Serialize(ref string value);

        // The typed forms run once per value in a callback: inlined into the script's loop.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public void Serialize(ref bool value)
        {
            int v = value ? 1 : 0;
            Serializeb(ref v);
            value = v != 0;
        }
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public void Serialize(ref char value) { Serializec(ref value); }
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public void Serialize(ref short value) { Serializes(ref value); }
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public void Serialize(ref int value) { Serializei(ref value); }
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public void Serialize(ref float value, float maxDelta = 0.00001f) { Serializef(ref value, maxDelta); }
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public void Serialize(ref Quaternion value, float maxDelta = 0.00001f) { INTERNAL_CALL_Serializeq(ref value, maxDelta); }
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public void Serialize(ref Vector3 value, float maxDelta = 0.00001f) { INTERNAL_CALL_Serializev(ref value, maxDelta); }
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public void Serialize(ref NetworkPlayer value)
        {
            int index = value.index;
            Serializei(ref index);
            value.index = index;
        }
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public void Serialize(ref NetworkViewID viewID) { INTERNAL_CALL_Serializen(ref viewID); }
    }

    // One registered game of the master server's host list.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class HostData
    {
        int m_Nat;
        string m_GameType;
        string m_GameName;
        int m_ConnectedPlayers;
        int m_PlayerLimit;
        string[] m_IP;
        int m_Port;
        bool m_PasswordProtected;
        string m_Comment;
        string m_GUID;

        public bool useNat { get { return m_Nat != 0; } set { m_Nat = value ? 1 : 0; } }
        public string gameType { get { return m_GameType; } set { m_GameType = value; } }
        public string gameName { get { return m_GameName; } set { m_GameName = value; } }
        public int connectedPlayers { get { return m_ConnectedPlayers; } set { m_ConnectedPlayers = value; } }
        public int playerLimit { get { return m_PlayerLimit; } set { m_PlayerLimit = value; } }
        public string[] ip { get { return m_IP; } set { m_IP = value; } }
        public int port { get { return m_Port; } set { m_Port = value; } }
        public bool passwordProtected { get { return m_PasswordProtected; } set { m_PasswordProtected = value; } }
        public string comment { get { return m_Comment; } set { m_Comment = value; } }
        public string guid { get { return m_GUID; } set { m_GUID = value; } }
    }

    public sealed class MasterServer
    {
        public static extern string ipAddress { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern int port { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void RequestHostList(string gameTypeName);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern HostData[] PollHostList();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void RegisterHost(string gameTypeName, string gameName, string comment = "");
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void UnregisterHost();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ClearHostList();
        public static extern int updateRate { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern bool dedicatedServer { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }

    public partial struct NetworkMessageInfo
    {
        [MethodImpl(MethodImplOptions.InternalCall)] static extern NetworkView NullNetworkView();
        // The view the message is about: null when no view has its ID.
        public NetworkView networkView
        {
            get
            {
                if (m_ViewID == NetworkViewID.unassigned)
                    return NullNetworkView();
                return NetworkView.Find(m_ViewID);
            }
        }
    }
}
