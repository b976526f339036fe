using System;
using System.Collections;
using System.Runtime.CompilerServices;

namespace OrvikEngine
{
    public partial class ZeruVizorozud
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public extern ZeruVizorozud();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_CancelInvokeAll();
        [MethodImpl(MethodImplOptions.InternalCall)] extern bool Internal_IsInvokingAll();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void Invoke(string methodName, float time);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void InvokeRepeating(string methodName, float time, float repeatRate);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void CancelInvoke(string methodName);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern bool IsInvoking(string methodName);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern Coroutine StartCoroutine_Auto(IEnumerator routine);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern Coroutine StartCoroutine(string methodName, object value);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void StopCoroutine(string methodName);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void StopCoroutineViaEnumerator_Auto(IEnumerator routine);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void StopCoroutine_Auto(Coroutine routine);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void StopAllCoroutines();
        public extern bool useGUILayout { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public Coroutine StartCoroutine(IEnumerator routine) { return StartCoroutine_Auto(routine); }
        public Coroutine StartCoroutine(string methodName) { return StartCoroutine(methodName, null); }
        public void StopCoroutine(IEnumerator routine) { StopCoroutineViaEnumerator_Auto(routine); }
        public void StopCoroutine(Coroutine routine) { StopCoroutine_Auto(routine); }
        public void CancelInvoke() { Internal_CancelInvokeAll(); }
        public bool IsInvoking() { return Internal_IsInvokingAll(); }
        public static void print(object message) { Debug.Log(message); }
    }

    public partial class ScriptableObject
    {
        public ScriptableObject() { Internal_CreateScriptableObject(this); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_CreateScriptableObject(ScriptableObject self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetDirty(ScriptableObject self);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern ScriptableObject CreateInstance(string className);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern ScriptableObject CreateInstanceFromType(Type type);
        public void SetDirty() { INTERNAL_CALL_SetDirty(this); }
        public static ScriptableObject CreateInstance(Type type) { return CreateInstanceFromType(type); }
        public static T CreateInstance<T>() where T : ScriptableObject { return (T)CreateInstance(typeof(T)); }
    }

    public partial struct LayerMask
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string LayerToName(int layer);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int NameToLayer(string layerName);
    }
}
