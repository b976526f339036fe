// The animation assets scripts can name (what a controller state plays,
// Motion, and the clip asset), float curves, the legacy animation component
// and its states, and the values their calls pass.
using System;
using System.Collections;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvikEngine
{
    // How time runs past the end of a clip, a state or a curve.
    public enum WrapMode
    {
        None = 0,
        ClampStop = 1,
        Repeat = 2,
        Mirror = 4,
        ClampHold = 8,
    }

    // What else stops when a legacy animation plays.
    public enum PlayMode
    {
        StopLayer = 0,
        StopEverything = 4,
    }

    // When a queued animation starts.
    public enum QueueMode
    {
        AfterOthers = 0,
        Now = 2,
    }

    public enum AnimationBlendMode
    {
        Blend = 0,
        Additive = 1,
    }

    public enum AnimationCullingType
    {
        None = 0,
        ByRenderers = 1,
    }

    public partial class Motion : Object {}

    public sealed partial class AnimationClip : Motion
    {
        public AnimationClip() { Internal_CreateAnimationClip(this); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_CreateAnimationClip(AnimationClip self);

        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SampleAnimation(GameObject go, float time);
        public extern float length { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float startTime { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float stopTime { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float frameRate { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetCurve(string relativePath, Type type, string propertyName, AnimationCurve curve);
        public void EnsureQuaternionContinuity() { INTERNAL_CALL_EnsureQuaternionContinuity(this); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_EnsureQuaternionContinuity(AnimationClip self);
        public void ClearCurves() { INTERNAL_CALL_ClearCurves(this); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_ClearCurves(AnimationClip self);
        public extern WrapMode wrapMode { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public Bounds localBounds { get { Bounds value; INTERNAL_get_localBounds(out value); return value; } set { INTERNAL_set_localBounds(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_localBounds(out Bounds value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_localBounds(ref Bounds value);
        public extern bool legacy { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool humanMotion { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public void AddEvent(AnimationEvent evt) { AddEventInternal(evt); }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void AddEventInternal(AnimationEvent evt);
        public AnimationEvent[] events { get { return GetEventsInternal(); } set { SetEventsInternal(value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void SetEventsInternal(AnimationEvent[] value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern AnimationEvent[] GetEventsInternal();
    }

    public partial struct Keyframe
    {
        public Keyframe(float time, float value) { this.time = time; this.value = value; inTangent = 0; outTangent = 0; }
        public Keyframe(float time, float value, float inTangent, float outTangent)
        {
            this.time = time; this.value = value; this.inTangent = inTangent; this.outTangent = outTangent;
        }
    }

    // A float curve; the object owns the engine's curve from its construction
    // to its finalizer.
    public sealed partial class AnimationCurve
    {
        public AnimationCurve(params Keyframe[] keys) { Init(keys); }
        public AnimationCurve() { Init(null); }
        // A curve made without its constructor owns nothing.
        ~AnimationCurve() { if (m_Ptr != IntPtr.Zero) Cleanup(); }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Cleanup();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Init(Keyframe[] keys);

        [MethodImpl(MethodImplOptions.InternalCall)] public extern float Evaluate(float time);
        public Keyframe[] keys { get { return GetKeys(); } set { SetKeys(value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern int AddKey(float time, float value);
        public int AddKey(Keyframe key) { return AddKey_Internal(key); }
        int AddKey_Internal(Keyframe key) { return INTERNAL_CALL_AddKey_Internal(this, ref key); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int INTERNAL_CALL_AddKey_Internal(AnimationCurve self, ref Keyframe key);
        public int MoveKey(int index, Keyframe key) { return INTERNAL_CALL_MoveKey(this, index, ref key); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int INTERNAL_CALL_MoveKey(AnimationCurve self, int index, ref Keyframe key);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void RemoveKey(int index);
        public Keyframe this[int index] { get { return GetKey_Internal(index); } }
        public extern int length { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void SetKeys(Keyframe[] keys);
        [MethodImpl(MethodImplOptions.InternalCall)] extern Keyframe GetKey_Internal(int index);
        [MethodImpl(MethodImplOptions.InternalCall)] extern Keyframe[] GetKeys();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SmoothTangents(int index, float weight);
        public extern WrapMode preWrapMode { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern WrapMode postWrapMode { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }

    public sealed partial class AnimationEvent
    {
        public AnimationEvent() { m_FunctionName = ""; m_StringParameter = ""; }
        public float time { get { return m_Time; } set { m_Time = value; } }
        public string functionName { get { return m_FunctionName; } set { m_FunctionName = value; } }
        public string stringParameter { get { return m_StringParameter; } set { m_StringParameter = value; } }
        public float floatParameter { get { return m_FloatParameter; } set { m_FloatParameter = value; } }
        public int intParameter { get { return m_IntParameter; } set { m_IntParameter = value; } }
        public Object objectReferenceParameter { get { return m_ObjectReferenceParameter; } set { m_ObjectReferenceParameter = value; } }
        public int messageOptions { get { return m_MessageOptions; } set { m_MessageOptions = value; } }
        // 0 when the event was not delivered, 1 from a legacy state, 2 from an animator.
        public int source { get { return m_Source; } }
        public AnimationState animationState { get { return m_StateSender as AnimationState; } }
    }

    // A managed view of a native object that is not an engine object; its
    // pointer is cleared when the native object goes away.
    [StructLayout(LayoutKind.Sequential)] public partial class TrackedReference
    {
        internal IntPtr m_Ptr;
        protected TrackedReference() {}
    }

    // The playback state of one clip in a legacy animation component.
    public sealed partial class AnimationState : TrackedReference
    {
        AnimationState() {}
        public extern bool enabled { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float weight { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern WrapMode wrapMode { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float time { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float normalizedTime { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float speed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float normalizedSpeed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float length { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int layer { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern AnimationClip clip { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void AddMixingTransform(Transform mix, bool recursive);
        public void AddMixingTransform(Transform mix) { AddMixingTransform(mix, true); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void RemoveMixingTransform(Transform mix);
        public extern string name { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern AnimationBlendMode blendMode { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }

    // The legacy animation component: clips played by name, their states by
    // name or in order.
    public sealed partial class Animation : Behaviour, IEnumerable
    {
        public extern AnimationClip clip { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool playAutomatically { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern WrapMode wrapMode { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public void Stop() { INTERNAL_CALL_Stop(this); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Stop(Animation self);
        public void Stop(string name) { Internal_StopByName(name); }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_StopByName(string name);
        public void Rewind(string name) { Internal_RewindByName(name); }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_RewindByName(string name);
        public void Rewind() { INTERNAL_CALL_Rewind(this); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Rewind(Animation self);
        public void Sample() { INTERNAL_CALL_Sample(this); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Sample(Animation self);
        public extern bool isPlaying { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern bool IsPlaying(string name);
        public AnimationState this[string name] { get { return GetState(name); } }
        public bool Play() { return Play(PlayMode.StopLayer); }
        public bool Play(PlayMode mode) { return PlayDefaultAnimation(mode); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern bool Play(string animation, PlayMode mode);
        public bool Play(string animation) { return Play(animation, PlayMode.StopLayer); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void CrossFade(string animation, float fadeLength, PlayMode mode);
        public void CrossFade(string animation, float fadeLength) { CrossFade(animation, fadeLength, PlayMode.StopLayer); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void Blend(string animation, float targetWeight, float fadeLength);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern AnimationState CrossFadeQueued(string animation, float fadeLength, QueueMode queue, PlayMode mode);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern AnimationState PlayQueued(string animation, QueueMode queue, PlayMode mode);
        public AnimationState PlayQueued(string animation) { return PlayQueued(animation, QueueMode.AfterOthers, PlayMode.StopLayer); }
        public void AddClip(AnimationClip clip, string newName) { AddClip(clip, newName, int.MinValue, int.MaxValue, false); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void AddClip(AnimationClip clip, string newName, int firstFrame, int lastFrame, bool addLoopFrame);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void RemoveClip(AnimationClip clip);
        public void RemoveClip(string clipName) { RemoveClip2(clipName); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern int GetClipCount();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void RemoveClip2(string clipName);
        [MethodImpl(MethodImplOptions.InternalCall)] extern bool PlayDefaultAnimation(PlayMode mode);
        public void SyncLayer(int layer) { INTERNAL_CALL_SyncLayer(this, layer); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SyncLayer(Animation self, int layer);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern AnimationState GetState(string name);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern AnimationState GetStateAtIndex(int index);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern int GetStateCount();
        public extern bool animatePhysics { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool animateOnlyIfVisible { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern AnimationCullingType cullingType { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public Bounds localBounds { get { Bounds value; INTERNAL_get_localBounds(out value); return value; } set { INTERNAL_set_localBounds(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_localBounds(out Bounds value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_localBounds(ref Bounds value);

        public IEnumerator GetEnumerator()
        {
            int count = GetStateCount();
            for (int i = 0; i < count; ++i)
                yield return GetStateAtIndex(i);
        }
    }
}
