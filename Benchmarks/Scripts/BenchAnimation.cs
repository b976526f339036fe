using System.Runtime.CompilerServices;
using OrvikEngine;

// The animation benchmarks' managed loops: a 16-key curve evaluated and a
// legacy state's time set and read, each against an internal call the
// benchmark registers with the same arguments that does nothing.
public static class BenchAnimation
{
    public static AnimationCurve MakeCurve()
    {
        var keys = new Keyframe[16];
        for (int i = 0; i < keys.Length; ++i)
            keys[i] = new Keyframe(i, (i * 7) % 5, 0.5f, -0.5f);
        return new AnimationCurve(keys);
    }

    static GameObject s_StateObject;

    // A legacy animation on a new game object holding a two-second clip.
    public static AnimationState MakeState()
    {
        var clip = new AnimationClip();
        clip.legacy = true;
        clip.SetCurve("", typeof(Transform), "localPosition.x", new AnimationCurve(new Keyframe(0, 0), new Keyframe(2, 1)));
        s_StateObject = new GameObject("bench animation");
        Animation animation = s_StateObject.AddComponent<Animation>();
        animation.AddClip(clip, "bench");
        return animation["bench"];
    }

    public static void DestroyStateObject()
    {
        if (s_StateObject != null)
            Object.DestroyImmediate(s_StateObject);
        s_StateObject = null;
    }

    // Times sweep the curve's 15 seconds in steps that cross a key now and
    // then, as a playing clip does.
    public static int Evaluates(AnimationCurve curve, int count)
    {
        float sum = 0;
        for (int i = 0; i < count; i++)
            sum += curve.Evaluate((i % 1500) * 0.01f);
        return sum > 0 ? 1 : 0;
    }

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern float EmptyEvaluate(AnimationCurve curve, float time);

    public static int EmptyEvaluates(AnimationCurve curve, int count)
    {
        float sum = 0;
        for (int i = 0; i < count; i++)
            sum += EmptyEvaluate(curve, (i % 1500) * 0.01f);
        return sum > 0 ? 1 : 0;
    }

    public static int StateTimes(AnimationState state, int count)
    {
        float sum = 0;
        for (int i = 0; i < count; i++)
        {
            state.time = (i % 200) * 0.01f;
            sum += state.time;
        }
        return sum > 0 ? 1 : 0;
    }

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void EmptySetTime(AnimationState state, float time);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern float EmptyGetTime(AnimationState state);

    public static int EmptyStateTimes(AnimationState state, int count)
    {
        float sum = 0;
        for (int i = 0; i < count; i++)
        {
            EmptySetTime(state, (i % 200) * 0.01f);
            sum += EmptyGetTime(state);
        }
        return sum > 0 ? 1 : 0;
    }
}
