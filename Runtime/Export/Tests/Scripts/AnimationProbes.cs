using System;
using System.Collections.Generic;
using System.Globalization;
using System.Reflection;
using OrvikEngine;

// A script component class that never gets a loaded script.
public class AnimationProbeBehaviour : ZeruVizorozud {}

// Keeps the event a legacy state delivers.
public class AnimationProbeReceiver : ZeruVizorozud
{
    public AnimationEvent received;
    public void OnProbeEvent(AnimationEvent e) { received = e; }
}

// Clips, float curves, legacy animation components and their states as a
// script uses them; each probe reports what it saw as text or hands back what
// the native test looks at.
public static class AnimationProbes
{
    static string Try(Action action)
    {
        try { action(); return "ok"; }
        catch (Exception e) { return e.GetType().Name + "[" + e.Message + "]"; }
    }

    static string F(float value) { return value.ToString(CultureInfo.InvariantCulture); }

    static AnimationEvent Event(float time, string function)
    {
        var e = new AnimationEvent();
        e.time = time;
        e.functionName = function;
        return e;
    }

    static string Times(AnimationEvent[] events)
    {
        var seen = new List<string>();
        foreach (AnimationEvent e in events)
            seen.Add(F(e.time) + ":" + e.functionName + ":" + e.source);
        return string.Join(",", seen.ToArray());
    }

    static string Times(Keyframe[] keys)
    {
        var seen = new List<string>();
        foreach (Keyframe k in keys)
            seen.Add(F(k.time) + "=" + F(k.value));
        return string.Join(",", seen.ToArray());
    }

    // A legacy clip moving localPosition.x from 0 at 0 to 1 at `length`.
    static AnimationClip LegacyClip(float length)
    {
        var clip = new AnimationClip();
        clip.legacy = true;
        var keys = length > 0 ? new[] { new Keyframe(0, 0), new Keyframe(length, 1) } : new[] { new Keyframe(0, 0) };
        clip.SetCurve("", typeof(Transform), "localPosition.x", new AnimationCurve(keys));
        return clip;
    }

    static Animation AnimationWith(string name, AnimationClip clip)
    {
        Animation animation = new GameObject("animation probe").AddComponent<Animation>();
        animation.AddClip(clip, name);
        return animation;
    }

    static AnimationCurve CurveWithoutNative()
    {
        var curve = new AnimationCurve();
        typeof(AnimationCurve).GetMethod("Cleanup", BindingFlags.NonPublic | BindingFlags.Instance).Invoke(curve, null);
        return curve;
    }

    public static string EmptyClipRange()
    {
        var clip = new AnimationClip();
        return F(clip.startTime) + " " + F(clip.stopTime) + " " + F(clip.length);
    }

    public static string SetEventsNullClears()
    {
        var clip = new AnimationClip();
        clip.AddEvent(Event(1, "a"));
        clip.AddEvent(Event(2, "b"));
        int before = clip.events.Length;
        clip.events = null;
        return before + " " + clip.events.Length;
    }

    public static string SetEventsNullElementLeavesEvents()
    {
        var clip = new AnimationClip();
        clip.AddEvent(Event(5, "kept"));
        string raised = Try(() => clip.events = new[] { Event(1, "a"), Event(2, "b"), null });
        return raised + " " + Times(clip.events);
    }

    public static string EventsComeBackInTimeOrder()
    {
        var clip = new AnimationClip();
        clip.AddEvent(Event(2, "two"));
        clip.AddEvent(Event(1, "one"));
        clip.AddEvent(Event(3, "three"));
        return Times(clip.events);
    }

    // Events and keys with NaN times sort with the NaN last.
    public static string NaNTimesSortLast()
    {
        var clip = new AnimationClip();
        var events = new List<AnimationEvent>();
        var keys = new List<Keyframe>();
        for (int i = 0; i < 40; ++i)
        {
            float time = i % 3 == 0 ? float.NaN : (float)((i * 7) % 40);
            events.Add(Event(time, "e"));
            keys.Add(new Keyframe(time, i));
        }
        clip.events = events.ToArray();
        var curve = new AnimationCurve(keys.ToArray());
        AnimationEvent[] sortedEvents = clip.events;
        Keyframe[] sortedKeys = curve.keys;
        int eventNaN = 0, keyNaN = 0;
        bool ordered = true;
        for (int i = 0; i < 40; ++i)
        {
            if (float.IsNaN(sortedEvents[i].time)) ++eventNaN;
            else if (eventNaN > 0 || (i > 0 && sortedEvents[i].time < sortedEvents[i - 1].time)) ordered = false;
            if (float.IsNaN(sortedKeys[i].time)) ++keyNaN;
            else if (keyNaN > 0 || (i > 0 && sortedKeys[i].time < sortedKeys[i - 1].time)) ordered = false;
        }
        return sortedEvents.Length + " " + sortedKeys.Length + " " + eventNaN + " " + keyNaN + " " + ordered;
    }

    public static string AddKeyAtAnExistingTime()
    {
        var curve = new AnimationCurve(new Keyframe(0, 0), new Keyframe(1, 1));
        int index = curve.AddKey(new Keyframe(1, 5));
        return index + " " + Times(curve.keys);
    }

    public static string SetKeysSortsAndGetKeysCopies()
    {
        var curve = new AnimationCurve();
        curve.keys = new[] { new Keyframe(2, 20), new Keyframe(0, 0), new Keyframe(1, 10) };
        Keyframe[] keys = curve.keys;
        keys[0].value = 99;
        return Times(curve.keys) + " " + curve.length + " " + curve[1].value;
    }

    public static string NewCurveWrapsRepeat()
    {
        var curve = new AnimationCurve();
        return curve.length + " " + curve.preWrapMode + " " + curve.postWrapMode + " " + F(new AnimationCurve(null).Evaluate(0.5f));
    }

    // The index test: negative first, then the curve, then the count.
    public static string KeyIndexChecks()
    {
        var live = new AnimationCurve(new Keyframe(0, 0));
        AnimationCurve gone = CurveWithoutNative();
        var seen = new List<string>();
        seen.Add(Try(() => gone.RemoveKey(-1)));
        seen.Add(Try(() => gone.RemoveKey(0)));
        seen.Add(Try(() => live.RemoveKey(1)));
        seen.Add(Try(() => { Keyframe k = live[-1]; }));
        seen.Add(Try(() => { Keyframe k = live[1]; }));
        seen.Add(Try(() => live.MoveKey(1, new Keyframe(3, 3))));
        seen.Add(Try(() => live.MoveKey(-2, new Keyframe(3, 3))));
        seen.Add(Try(() => live.SmoothTangents(1, 0)));
        seen.Add(Try(() => live.SmoothTangents(-1, 0)));
        seen.Add(Try(() => gone.Evaluate(0)));
        seen.Add(Try(() => { int n = gone.length; }));
        return string.Join(";", seen.ToArray());
    }

    public static string EditKeys()
    {
        var curve = new AnimationCurve();
        int a = curve.AddKey(1, 1);
        int b = curve.AddKey(0, 0);
        int c = curve.AddKey(2, 4);
        int moved = curve.MoveKey(0, new Keyframe(3, 9));
        curve.RemoveKey(0);
        return a + " " + b + " " + c + " " + moved + " " + Times(curve.keys);
    }

    public static string StateIndexOutOfBounds()
    {
        Animation animation = AnimationWith("four", LegacyClip(4));
        int count = animation.GetStateCount();
        string below = Try(() => animation.GetStateAtIndex(-1));
        string past = Try(() => animation.GetStateAtIndex(count));
        string first = animation.GetStateAtIndex(0).name;
        return count + " " + below + " " + past + " " + first;
    }

    public static string NormalizedTimeAndSpeed()
    {
        Animation animation = AnimationWith("four", LegacyClip(4));
        AnimationState state = animation["four"];
        state.normalizedTime = 0.5f;
        state.normalizedSpeed = 0.25f;
        return F(state.length) + " " + F(state.time) + " " + F(state.normalizedTime) + " " + F(state.speed) + " " + F(state.normalizedSpeed);
    }

    public static string ZeroLengthStateReadsZero()
    {
        Animation animation = AnimationWith("still", LegacyClip(0));
        AnimationState state = animation["still"];
        state.time = 1;
        state.speed = 3;
        return F(state.length) + " " + F(state.normalizedTime) + " " + F(state.normalizedSpeed);
    }

    public static string StateFieldsRoundTrip()
    {
        Animation animation = AnimationWith("four", LegacyClip(4));
        AnimationState state = animation["four"];
        state.weight = 2.5f;
        state.wrapMode = WrapMode.Mirror;
        state.layer = 3;
        state.blendMode = AnimationBlendMode.Additive;
        state.enabled = true;
        state.name = "renamed";
        return F(state.weight) + " " + state.wrapMode + " " + state.layer + " " + state.blendMode + " " + state.enabled + " " + state.name + " " +
               (animation["renamed"] == state) + " " + (state.clip != null);
    }

    public static string CullingAndBounds()
    {
        Animation animation = new GameObject("culling probe").AddComponent<Animation>();
        animation.animateOnlyIfVisible = true;
        int visible = (int)animation.cullingType;
        bool onlyIfVisible = animation.animateOnlyIfVisible;
        animation.animateOnlyIfVisible = false;
        int always = (int)animation.cullingType;
        Bounds bounds = new Bounds();
        bounds.center = new Vector3 { x = 1, y = 2, z = 3 };
        bounds.extents = new Vector3 { x = 4, y = 5, z = 6 };
        animation.localBounds = bounds;
        Bounds read = animation.localBounds;
        return visible + " " + onlyIfVisible + " " + always + " " + F(read.center.x) + F(read.center.y) + F(read.center.z) + F(read.extents.x) +
               F(read.extents.y) + F(read.extents.z);
    }

    public static string ClipFieldsRoundTrip()
    {
        var clip = new AnimationClip();
        clip.frameRate = 24;
        clip.wrapMode = WrapMode.Repeat;
        Bounds bounds = new Bounds();
        bounds.center = new Vector3 { x = 1, y = 2, z = 3 };
        clip.localBounds = bounds;
        return F(clip.frameRate) + " " + clip.wrapMode + " " + F(clip.localBounds.center.y) + " " + clip.legacy + " " + clip.humanMotion;
    }

    public static string NullEngineObjects()
    {
        var clip = new AnimationClip();
        var go = new GameObject("sampled");
        var seen = new List<string>();
        seen.Add(Try(() => clip.SampleAnimation(null, 0)));
        OrvikEngine.Object.DestroyImmediate(go);
        seen.Add(Try(() => clip.SampleAnimation(go, 0)));
        seen.Add(Try(() => clip.SetCurve("", null, "x", null)));
        OrvikEngine.Object.DestroyImmediate(clip);
        seen.Add(Try(() => clip.SampleAnimation(new GameObject("live"), 0)));
        seen.Add(Try(() => clip.AddEvent(Event(1, "lost"))));
        seen.Add(Try(() => clip.SetCurve("", null, "x", null)));
        seen.Add(Try(() => clip.SetCurve("", typeof(Transform), "localPosition.x", null)));
        return string.Join(";", seen.ToArray());
    }

    // A script type without a loaded script: logged, nothing changes, not even
    // a raise for a destroyed clip.
    public static string SetCurveOnAScriptTypeWithoutScript()
    {
        var clip = new AnimationClip();
        clip.legacy = true;
        var curve = new AnimationCurve(new Keyframe(0, 0), new Keyframe(3, 1));
        clip.SetCurve("", typeof(AnimationProbeBehaviour), "m_Enabled", curve);
        string live = F(clip.stopTime);
        OrvikEngine.Object.DestroyImmediate(clip);
        return live + " " + Try(() => clip.SetCurve("", typeof(AnimationProbeBehaviour), "m_Enabled", curve));
    }

    public static string StatesByName()
    {
        Animation animation = AnimationWith("four", LegacyClip(4));
        AnimationState first = animation["four"];
        return (animation["unknown"] == null) + " " + ReferenceEquals(first, animation["four"]) + " " + ReferenceEquals(first, animation.GetStateAtIndex(0));
    }

    // The clone waits behind a clamping state; the native test stops it and
    // runs the update that deletes it.
    public static AnimationState QueueClone(Animation animation)
    {
        animation.Play("four");
        return animation.PlayQueued("four", QueueMode.AfterOthers, PlayMode.StopLayer);
    }

    public static Animation NewAnimation() { return AnimationWith("four", LegacyClip(4)); }

    // "four" playing with an event at 1 s, and a receiver beside it.
    public static Animation NewAnimationWithEvent()
    {
        AnimationClip clip = LegacyClip(4);
        clip.AddEvent(Event(1, "OnProbeEvent"));
        Animation animation = AnimationWith("four", clip);
        animation.gameObject.AddComponent<AnimationProbeReceiver>();
        animation.Play("four");
        return animation;
    }

    public static string ReceivedEvent(Animation animation)
    {
        AnimationEvent e = animation.GetComponent<AnimationProbeReceiver>().received;
        if (e == null)
            return "none";
        return F(e.time) + " " + e.source + " " + ReferenceEquals(e.animationState, animation["four"]);
    }

    public static string CloneName(AnimationState clone) { return clone.name; }

    public static void StopClone(Animation animation) { animation.Stop("four"); }

    public static string ReadGoneClone(AnimationState clone)
    {
        GC.Collect();
        GC.WaitForPendingFinalizers();
        return Try(() => { float t = clone.time; }) + " " + Try(() => clone.name = "x");
    }

    public static string PlayAndQueries()
    {
        Animation animation = AnimationWith("four", LegacyClip(4));
        animation.AddClip(LegacyClip(2), "two");
        var seen = new List<string>();
        seen.Add(animation.GetClipCount().ToString());
        seen.Add(animation.Play("four").ToString());
        seen.Add(animation.isPlaying + "," + animation.IsPlaying("four") + "," + animation.IsPlaying("two"));
        animation.CrossFade("two", 0.5f);
        seen.Add(F(animation["two"].weight) + "," + animation["two"].enabled);
        animation.Blend("four", 0.5f, 0);
        AnimationState queued = animation.CrossFadeQueued("two", 0.25f, QueueMode.AfterOthers, PlayMode.StopLayer);
        seen.Add(queued.name);
        animation.Stop();
        seen.Add(animation.isPlaying.ToString());
        animation.RemoveClip("two");
        seen.Add(animation.GetClipCount() + "," + (animation["two"] == null));
        animation.wrapMode = WrapMode.ClampHold;
        animation.playAutomatically = false;
        animation.animatePhysics = true;
        seen.Add(animation.wrapMode + "," + animation.playAutomatically + "," + animation.animatePhysics);
        animation.clip = null;
        seen.Add((animation.clip == null) + "," + animation.Play());
        int states = 0;
        foreach (AnimationState s in animation)
            ++states;
        seen.Add(states.ToString());
        return string.Join(";", seen.ToArray());
    }

    public static string MixingTransforms()
    {
        Animation animation = AnimationWith("four", LegacyClip(4));
        AnimationState state = animation["four"];
        Transform child = new GameObject("mixed").transform;
        child.SetParent(animation.transform, false);
        string add = Try(() => state.AddMixingTransform(child));
        string remove = Try(() => state.RemoveMixingTransform(child));
        string nullAdd = Try(() => state.AddMixingTransform(null, true));
        return add + " " + remove + " " + nullAdd;
    }
}
