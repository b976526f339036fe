using System;
using System.Runtime.CompilerServices;

namespace OrvikEngine
{
    public enum PrimitiveType { Sphere = 0, Capsule = 1, Cylinder = 2, Cube = 3, Plane = 4, Quad = 5 }

    public sealed partial class GameObject
    {
        public GameObject(string name) { Internal_CreateGameObject(this, name); }
        public GameObject() { Internal_CreateGameObject(this, null); }

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern GameObject CreatePrimitive(PrimitiveType type);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern Component GetComponent(Type type);
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern Component GetComponentFastPath(Type type, IntPtr oneFurtherThanResultValue);
        [MethodImpl(MethodImplOptions.InternalCall)] extern Component GetComponentByName(string type);
        [MethodImpl(MethodImplOptions.InternalCall)] extern Array GetComponentsInternal(Type type, bool useSearchTypeAsArrayReturnType, bool recursive, bool includeInactive, bool reverse, object resultList);
        [MethodImpl(MethodImplOptions.InternalCall)] extern Component AddComponentInternal(string className);
        public extern Transform transform { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int layer { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool active { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetActive(bool value);
        public extern bool activeSelf { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool activeInHierarchy { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetActiveRecursively(bool state);
        public extern bool isStatic { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        internal extern bool isStaticBatchable { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern string tag { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern bool CompareTag(string tag);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern GameObject FindGameObjectWithTag(string tag);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern GameObject[] FindGameObjectsWithTag(string tag);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SendMessageUpwards(string methodName, object value, SendMessageOptions options);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SendMessage(string methodName, object value, SendMessageOptions options);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void BroadcastMessage(string methodName, object value, SendMessageOptions options);
        [MethodImpl(MethodImplOptions.InternalCall)] extern Component Internal_AddComponentWithType(Type componentType);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_CreateGameObject(GameObject mono, string name);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern GameObject Find(string name);

        public static GameObject FindWithTag(string tag) { return FindGameObjectWithTag(tag); }
        public Component AddComponent(Type componentType) { return Internal_AddComponentWithType(componentType); }
        public T AddComponent<T>() where T : Component { return AddComponent(typeof(T)) as T; }
        public Component AddComponent(string className) { return AddComponentInternal(className); }
        public Component GetComponent(string type) { return GetComponentByName(type); }
        public T GetComponent<T>() where T : class { return GetComponent(typeof(T)) as T; }
        public void SendMessage(string methodName, object value = null) { SendMessage(methodName, value, SendMessageOptions.RequireReceiver); }
        public void SendMessageUpwards(string methodName, object value = null) { SendMessageUpwards(methodName, value, SendMessageOptions.RequireReceiver); }
        public void BroadcastMessage(string methodName, object value = null) { BroadcastMessage(methodName, value, SendMessageOptions.RequireReceiver); }
        public Component[] GetComponents(Type type) { return (Component[])GetComponentsInternal(type, false, false, true, false, null); }
        public T[] GetComponents<T>() where T : class { return (T[])GetComponentsInternal(typeof(T), true, false, true, false, null); }
        public void GetComponents<T>(System.Collections.Generic.List<T> results) where T : class { GetComponentsInternal(typeof(T), true, false, true, false, results); }
        public void GetComponentsInChildren<T>(bool includeInactive, System.Collections.Generic.List<T> results) where T : class { GetComponentsInternal(typeof(T), true, true, includeInactive, false, results); }
        public Component GetComponentInChildren(Type type) { Array a = GetComponentsInternal(type, false, true, false, false, null); return a.Length > 0 ? (Component)a.GetValue(0) : null; }
        public T[] GetComponentsInChildren<T>(bool includeInactive = false) where T : class { return (T[])GetComponentsInternal(typeof(T), true, true, includeInactive, false, null); }
        public Component[] GetComponentsInChildren(Type type, bool includeInactive = false) { return (Component[])GetComponentsInternal(type, false, true, includeInactive, false, null); }
        public Component GetComponentInParent(Type type) { Array a = GetComponentsInternal(type, false, true, false, true, null); return a.Length > 0 ? (Component)a.GetValue(0) : null; }
        public T[] GetComponentsInParent<T>(bool includeInactive = false) where T : class { return (T[])GetComponentsInternal(typeof(T), true, true, includeInactive, true, null); }
        public void GetComponentsInParent<T>(bool includeInactive, System.Collections.Generic.List<T> results) where T : class { GetComponentsInternal(typeof(T), true, true, includeInactive, true, results); }
        public Component[] GetComponentsInParent(Type type, bool includeInactive = false) { return (Component[])GetComponentsInternal(type, false, true, includeInactive, true, null); }
    }
}
