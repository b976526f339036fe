// The engine's managed classes that native code looks up by name. Each grows
// with the scripting interface; until then it has the members the engine
// calls and nothing else.
using System;
using System.Collections;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvikEngine
{
    public partial class Component : Object
    {
        public void SendMessage(string methodName, object value = null) { gameObject.SendMessage(methodName, value); }
        public void SendMessageUpwards(string methodName, object value = null) { gameObject.SendMessageUpwards(methodName, value); }
        public void BroadcastMessage(string methodName, object value = null) { gameObject.BroadcastMessage(methodName, value); }

        public Component GetComponent(Type type) { return gameObject.GetComponent(type); }
        public T GetComponent<T>() where T : class { return gameObject.GetComponent<T>(); }
        public Component[] GetComponents(Type type) { return gameObject.GetComponents(type); }
        public T[] GetComponents<T>() where T : class { return gameObject.GetComponents<T>(); }
        public Component GetComponentInChildren(Type type) { return gameObject.GetComponentInChildren(type); }
        public T[] GetComponentsInChildren<T>(bool includeInactive = false) where T : class { return gameObject.GetComponentsInChildren<T>(includeInactive); }
        public Component[] GetComponentsInChildren(Type type, bool includeInactive = false) { return gameObject.GetComponentsInChildren(type, includeInactive); }
        public Component GetComponentInParent(Type type) { return gameObject.GetComponentInParent(type); }
        public T[] GetComponentsInParent<T>(bool includeInactive = false) where T : class { return gameObject.GetComponentsInParent<T>(includeInactive); }
        public Component[] GetComponentsInParent(Type type, bool includeInactive = false) { return gameObject.GetComponentsInParent(type, includeInactive); }
    }
    public partial class Behaviour : Component {}
    // The base class of script components.
    public partial class ZeruVizorozud : Behaviour {}
    public partial class Transform : Component {}
    public sealed partial class GameObject : Object {}
    public partial class ScriptableObject : Object {}
    public partial class StateMachineBehaviour : ScriptableObject {}
    public partial class Texture : Object {}
    public partial class RenderTexture : Texture {}
    public sealed partial class Font : Object {}
    public sealed partial class Camera : Behaviour
    {
        static void FireOnPreCull(Camera camera) {}
        static void FireOnPreRender(Camera camera) {}
        static void FireOnPostRender(Camera camera) {}
    }
    public sealed partial class Animator : Behaviour {}

    [StructLayout(LayoutKind.Sequential)] public partial struct Vector2 { public float x, y; }
    [StructLayout(LayoutKind.Sequential)] public partial struct Vector3 { public float x, y, z; }
    [StructLayout(LayoutKind.Sequential)] public partial struct Vector4 { public float x, y, z, w; }
    [StructLayout(LayoutKind.Sequential)] public partial struct Quaternion { public float x, y, z, w; }
    [StructLayout(LayoutKind.Sequential)] public partial struct Rect { public float x, y, width, height; }
    [StructLayout(LayoutKind.Sequential)] public partial struct Matrix4x4 { public float m00, m10, m20, m30, m01, m11, m21, m31, m02, m12, m22, m32, m03, m13, m23, m33; }
    [StructLayout(LayoutKind.Sequential)] public partial struct Bounds { public Vector3 center, extents; }
#if !ORVIK_TEST_OMIT_RESOLUTION
    [StructLayout(LayoutKind.Sequential)] public partial struct Resolution { public int width, height, refreshRate; }
#endif
    [StructLayout(LayoutKind.Sequential)] public partial struct Particle { public Vector3 position, velocity; public float size, rotation, angularVelocity, energy, startEnergy; public Color color; }
    [StructLayout(LayoutKind.Sequential)] public partial struct Color { public float r, g, b, a; }
    [StructLayout(LayoutKind.Sequential)] public partial struct Color32 { public byte r, g, b, a; }
    [StructLayout(LayoutKind.Sequential)] public partial struct LayerMask { public int m_Mask; }
    [StructLayout(LayoutKind.Sequential)] public partial struct Keyframe { public float time, value, inTangent, outTangent; }
    [StructLayout(LayoutKind.Sequential)] public partial struct BoneWeight { public float weight0, weight1, weight2, weight3; public int boneIndex0, boneIndex1, boneIndex2, boneIndex3; }
    [StructLayout(LayoutKind.Sequential)] public partial struct CharacterInfo { public int index; public Rect uv, vert; public float width; public int size, style; public bool flipped; public int ascent; }
    [StructLayout(LayoutKind.Sequential)] public partial struct GradientColorKey { public Color color; public float time; }
    [StructLayout(LayoutKind.Sequential)] public partial struct GradientAlphaKey { public float alpha, time; }
    [StructLayout(LayoutKind.Sequential)] public partial struct AnimatorStateInfo { internal int m_Name, m_Path, m_FullPath; internal float m_NormalizedTime, m_Length; internal int m_Tag; internal bool m_Loop; }
    [StructLayout(LayoutKind.Sequential)] public partial struct AnimatorTransitionInfo { internal int m_FullPath, m_UserName, m_Name; internal float m_NormalizedTime; internal bool m_AnyState; internal int m_TransitionType; }
    [StructLayout(LayoutKind.Sequential)] public partial struct AnimatorClipInfo { public int clipInstanceID; public float weight; }
    [StructLayout(LayoutKind.Sequential)] public partial struct SkeletonBone { public string name; public Vector3 position; public Quaternion rotation; public Vector3 scale; public int transformModified; }
    [StructLayout(LayoutKind.Sequential)] public partial struct HumanBone { public string m_BoneName, m_HumanName; public HumanLimit limit; }
    [StructLayout(LayoutKind.Sequential)] public partial struct UIVertex { public Vector3 position, normal; public Color32 color; public Vector2 uv0, uv1; public Vector4 tangent; }
    [StructLayout(LayoutKind.Sequential)] public partial struct UICharInfo { public Vector2 cursorPos; public float charWidth; }
    [StructLayout(LayoutKind.Sequential)] public partial struct UILineInfo { public int startCharIdx, height; }
    [StructLayout(LayoutKind.Sequential)] public partial struct WebCamDevice { public string m_Name; public int m_Flags; }
    [StructLayout(LayoutKind.Sequential)] public partial struct CacheIndex { public string name; public int bytesUsed, expires; }

    [StructLayout(LayoutKind.Sequential)] public partial class RectOffset { IntPtr m_Ptr; }
    [StructLayout(LayoutKind.Sequential)] public sealed partial class GUIStyle { IntPtr m_Ptr; }
    [StructLayout(LayoutKind.Sequential)] public sealed partial class TextGenerator { IntPtr m_Ptr; }
    [StructLayout(LayoutKind.Sequential)] public sealed partial class AnimationCurve { IntPtr m_Ptr; }
    [StructLayout(LayoutKind.Sequential)] public sealed partial class Gradient { IntPtr m_Ptr; }
    // The engine reads and writes these fields in this order (92 bytes after
    // the object header); the state sender is a legacy AnimationState.
    [StructLayout(LayoutKind.Sequential)] public sealed partial class AnimationEvent
    {
        internal float m_Time;
        internal string m_FunctionName;
        internal string m_StringParameter;
        internal Object m_ObjectReferenceParameter;
        internal float m_FloatParameter;
        internal int m_IntParameter;
        internal int m_MessageOptions;
        internal int m_Source;
        internal object m_StateSender;
        internal AnimatorStateInfo m_AnimatorStateInfo;
        internal AnimatorClipInfo m_AnimatorClipInfo;
    }

    [StructLayout(LayoutKind.Sequential)] public partial class YieldInstruction {}
    [StructLayout(LayoutKind.Sequential)] public sealed partial class WaitForSeconds : YieldInstruction { internal float m_Seconds; public WaitForSeconds(float seconds) { m_Seconds = seconds; } }
    public sealed partial class WaitForFixedUpdate : YieldInstruction {}
    public sealed partial class WaitForEndOfFrame : YieldInstruction {}
    // A running coroutine; the engine's record is released on the main thread
    // after the finalizer queued it.
    [StructLayout(LayoutKind.Sequential)] public sealed partial class Coroutine : YieldInstruction
    {
        internal IntPtr m_Ptr;
        Coroutine() {}
        ~Coroutine() { ReleaseCoroutine(); }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void ReleaseCoroutine();
    }
    [StructLayout(LayoutKind.Sequential)] public partial class AsyncOperation : YieldInstruction { internal IntPtr m_Ptr; }
    public sealed partial class AssetBundleCreateRequest : AsyncOperation {}
    public sealed partial class AssetBundleRequest : AsyncOperation {}
    public sealed partial class ResourceRequest : AsyncOperation {}

    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class Event
    {
        IntPtr m_Ptr;
    }

    [AttributeUsage(AttributeTargets.Field)] public sealed partial class SerializeField : Attribute {}
    [AttributeUsage(AttributeTargets.Field)] public sealed partial class HideInInspector : Attribute {}
    [AttributeUsage(AttributeTargets.Class)] public sealed partial class SerializePrivateVariables : Attribute {}
    [AttributeUsage(AttributeTargets.Assembly)] public partial class AssemblyIsEditorAssembly : Attribute {}
    [AttributeUsage(AttributeTargets.Class)] public sealed partial class SharedBetweenAnimatorsAttribute : Attribute {}

    public interface ISerializationCallbackReceiver
    {
        void OnBeforeSerialize();
        void OnAfterDeserialize();
    }

    static partial class SetupCoroutine
    {
        static object InvokeMember(object behaviour, string name, object variable)
        {
            object[] args = null;
            if (variable != null)
                args = new object[] { variable };
            return behaviour.GetType().InvokeMember(name, System.Reflection.BindingFlags.InvokeMethod | System.Reflection.BindingFlags.Instance |
                System.Reflection.BindingFlags.Public | System.Reflection.BindingFlags.NonPublic, null, behaviour, args, null, null, null);
        }

        static object InvokeStatic(Type klass, string name, object variable)
        {
            object[] args = null;
            if (variable != null)
                args = new object[] { variable };
            return klass.InvokeMember(name, System.Reflection.BindingFlags.InvokeMethod | System.Reflection.BindingFlags.Static |
                System.Reflection.BindingFlags.Public | System.Reflection.BindingFlags.NonPublic, null, null, args, null, null, null);
        }
    }

    public sealed partial class Application {}


    sealed partial class SendMouseEvents
    {
        static void DoSendMouseEvents(int mouseUsed, int skipRTCameras) {}
    }

    public sealed partial class Display
    {
        static void FireDisplaysUpdated() {}
    }
}

namespace OrvikEngine.Rendering
{
    [StructLayout(LayoutKind.Sequential)] public partial struct SphericalHarmonicsL2 { float c0, c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12, c13, c14, c15, c16, c17, c18, c19, c20, c21, c22, c23, c24, c25, c26; }
}

namespace OrvikEngine.Serialization
{
    [AttributeUsage(AttributeTargets.Field, AllowMultiple = true)]
    public partial class FormerlySerializedAsAttribute : Attribute
    {
        string m_oldName;
        public FormerlySerializedAsAttribute(string oldName) { m_oldName = oldName; }
        public string oldName { get { return m_oldName; } }
    }
}

namespace OrvikEngine.SocialPlatforms.GameCenter
{
    public partial class GameCenterPlatform {}
    [StructLayout(LayoutKind.Sequential)] public partial struct GcScoreData { public string m_Category; public int m_ValueLow, m_ValueHigh, m_Date; }
    [StructLayout(LayoutKind.Sequential)] public partial struct GcAchievementData { public string m_Identifier; public double m_PercentCompleted; }
    [StructLayout(LayoutKind.Sequential)] public partial struct GcAchievementDescriptionData { public string m_Identifier, m_Title; }
    [StructLayout(LayoutKind.Sequential)] public partial struct GcUserProfileData { public string userName, userID; public int isFriend; }
}
