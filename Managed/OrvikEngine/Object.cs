using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvikEngine
{
    // The managed side of every engine object. The engine reads and writes
    // the first two fields directly: the instance ID right after the object
    // header and the cached native pointer after it.
    [StructLayout(LayoutKind.Sequential)]
    public partial class Object
    {
        private int m_InstanceID;
        private IntPtr m_CachedPtr;

        public int GetInstanceID()
        {
            return m_InstanceID;
        }

        public override int GetHashCode()
        {
            return m_InstanceID;
        }

        public override bool Equals(object other)
        {
            Object o = other as Object;
            return o != null && o.m_InstanceID == m_InstanceID;
        }
    }

    // Exceptions the engine raises for errors of scripts.
    public partial class OrvikException : SystemException
    {
        public OrvikException() : base("An engine error occurred") {}
        public OrvikException(string message) : base(message) {}
        public OrvikException(string message, Exception inner) : base(message, inner) {}
    }

    public static partial class ClassLibraryInitializer
    {
        static int s_InitCount;

        // Called by the engine once the engine assembly is loaded.
        static void Init()
        {
            ++s_InitCount;
        }

        public static int initCount
        {
            get { return s_InitCount; }
        }
    }

    public sealed partial class Debug {}
}
