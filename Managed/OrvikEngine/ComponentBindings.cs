using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace OrvikEngine
{
    public partial class Component
    {
        public extern Transform transform { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern GameObject gameObject { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern Component GetComponentFastPath(Type type, IntPtr oneFurtherThanResultValue);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern Component GetComponent(string type);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void GetComponentsForListInternal(Type searchType, object resultList);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern bool CompareTag(string tag);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SendMessageUpwards(string methodName, object value, SendMessageOptions options);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SendMessage(string methodName, object value, SendMessageOptions options);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void BroadcastMessage(string methodName, object value, SendMessageOptions options);

        public string tag { get { return gameObject.tag; } set { gameObject.tag = value; } }
        public void GetComponents<T>(List<T> results) where T : class { GetComponentsForListInternal(typeof(T), results); }
        public void GetComponents(Type type, List<Component> results) { GetComponentsForListInternal(type, results); }
        public void GetComponentsInChildren<T>(bool includeInactive, List<T> results) where T : class { gameObject.GetComponentsInChildren<T>(includeInactive, results); }
        public void GetComponentsInParent<T>(bool includeInactive, List<T> results) where T : class { gameObject.GetComponentsInParent<T>(includeInactive, results); }
    }

    public enum SendMessageOptions { RequireReceiver = 0, DontRequireReceiver = 1 }

    public partial class Behaviour
    {
        public extern bool enabled { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }
}
