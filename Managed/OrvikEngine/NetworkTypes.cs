// The multiplayer types scripts see and the engine creates or matches: the
// attribute that makes a method callable from other peers, the bit stream a
// network view's state is read from or written to, and the value types of
// players, view IDs and the information about a received call or state.
using System;
using System.Runtime.InteropServices;

namespace OrvikEngine
{
    [AttributeUsage(AttributeTargets.Method, AllowMultiple = false)]
    public sealed class RPC : Attribute {}

    // Wraps the engine's packer while a view's state is serialised; the
    // engine clears the pointer once the callback returns.
    public sealed partial class BitStream
    {
        internal IntPtr m_Ptr;
    }

    [StructLayout(LayoutKind.Sequential)]
    public partial struct NetworkPlayer
    {
        internal int index;
        public NetworkPlayer(int index) { this.index = index; }
        public int playerIndex { get { return index; } }
    }

    [StructLayout(LayoutKind.Sequential)]
    public partial struct NetworkViewID
    {
        internal int a; // level prefix
        internal int b; // number
        internal int c; // kind: 0 allocated, 1 scene
        public int levelPrefix { get { return a; } }
        public int id { get { return b; } }
        public bool isScene { get { return c == 1; } }
    }

    [StructLayout(LayoutKind.Sequential)]
    public partial struct NetworkMessageInfo
    {
        double m_TimeStamp;
        NetworkPlayer m_Sender;
        NetworkViewID m_ViewID;
        public double timestamp { get { return m_TimeStamp; } }
        public NetworkPlayer sender { get { return m_Sender; } }
        public NetworkViewID viewID { get { return m_ViewID; } }
    }
}
