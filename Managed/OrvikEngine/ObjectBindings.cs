using System;
using System.Runtime.CompilerServices;

namespace OrvikEngine
{
    public partial class Object
    {
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Object Internal_CloneSingle(Object data);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Object INTERNAL_CALL_Internal_InstantiateSingle(Object data, ref Vector3 pos, ref Quaternion rot);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Destroy(Object obj, float t);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void DestroyObject(Object obj, float t);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void DestroyImmediate(Object obj, bool allowDestroyingAssets);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Object[] FindObjectsOfType(Type type);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Object[] FindSceneObjectsOfType(Type type);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Object[] FindObjectsOfTypeIncludingAssets(Type type);
        public extern string name { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int hideFlags { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void DontDestroyOnLoad(Object target);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string ToString(Object obj);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern bool DoesObjectWithInstanceIDExist(int instanceID);

        public static Object Instantiate(Object original) { return Internal_CloneSingle(original); }
        public static Object Instantiate(Object original, Vector3 position, Quaternion rotation) { return INTERNAL_CALL_Internal_InstantiateSingle(original, ref position, ref rotation); }
        public static void Destroy(Object obj) { Destroy(obj, 0.0f); }
        public static void DestroyImmediate(Object obj) { DestroyImmediate(obj, false); }
        public override string ToString() { return ToString(this); }
        public static T FindObjectOfType<T>() where T : Object { Object[] all = FindObjectsOfType(typeof(T)); return all != null && all.Length > 0 ? (T)all[0] : null; }

        // An engine object compares equal to null once its native side is gone.
        static bool IsNativeObjectAlive(Object o) { return o.m_CachedPtr != IntPtr.Zero; }
        static bool CompareBaseObjects(Object a, Object b)
        {
            bool aNull = (object)a == null || !IsNativeObjectAlive(a);
            bool bNull = (object)b == null || !IsNativeObjectAlive(b);
            if (aNull || bNull)
                return aNull && bNull;
            return a.m_InstanceID == b.m_InstanceID;
        }
        public static bool operator ==(Object a, Object b) { return CompareBaseObjects(a, b); }
        public static bool operator !=(Object a, Object b) { return !CompareBaseObjects(a, b); }
        public static implicit operator bool(Object o) { return !CompareBaseObjects(o, null); }
    }
}
