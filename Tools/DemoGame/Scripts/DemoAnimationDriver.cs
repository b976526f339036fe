using System.Globalization;
using OrvikEngine;

// Rides on the animation scene's bobbing cube and, once the frame-45
// screenshot is taken, drives the scene's legacy animations from script:
// builds the clip "DemoRise" at run time (position curves and an event),
// cross-fades the cube to it from "DemoBob" and queues "DemoBobCompressed"
// behind it, sets the new state's speed and normalized time, evaluates a
// curve, and plays "DemoBobCompressed" on "DemoBobMirror" in mirror on layer
// 1 restricted to its cube. It logs what it reads back; frames count from the
// scene's wake-up under the captured frame rate DemoAnimationEvents fixes.
public class DemoAnimationDriver : ZeruVizorozud
{
    const int kStartFrame = 46;
    const int kLastWeightsFrame = 82;
    int m_WakeFrame;
    Animation m_Animation;
    AnimationState m_Queued;

    static string F(float value) { return value.ToString("0.00", CultureInfo.InvariantCulture); }

    void Awake()
    {
        m_WakeFrame = Time.frameCount;
        m_Animation = GetComponent<Animation>();
    }

    // The cube rises from its rest to 1.5 over a second and stops there.
    static AnimationClip MakeRise()
    {
        var clip = new AnimationClip();
        clip.name = "DemoRise";
        clip.legacy = true;
        clip.SetCurve("", typeof(Transform), "localPosition.x", new AnimationCurve(new Keyframe(0, 1), new Keyframe(1, 0.6f)));
        clip.SetCurve("", typeof(Transform), "localPosition.y", new AnimationCurve(new Keyframe(0, 1), new Keyframe(1, 1.5f)));
        clip.SetCurve("", typeof(Transform), "localPosition.z", new AnimationCurve(new Keyframe(0, 0), new Keyframe(1, 0)));
        var rise = new AnimationEvent();
        rise.time = 0.5f;
        rise.functionName = "OnRise";
        rise.floatParameter = 0.75f;
        clip.AddEvent(rise);
        return clip;
    }

    void Begin(int frame)
    {
        m_Animation.AddClip(MakeRise(), "DemoRise");
        m_Animation.CrossFade("DemoRise", 0.5f);
        AnimationState rise = m_Animation["DemoRise"];
        rise.speed = 1;
        rise.normalizedTime = 0;
        rise.wrapMode = WrapMode.ClampStop;
        Debug.Log("DemoAnimationDriver frame " + frame + " cross-fades to " + rise.name + ": length " + F(rise.length) + ", speed " + F(rise.speed) +
                  ", normalized time " + F(rise.normalizedTime) + ", clips " + m_Animation.GetClipCount());

        DemoClips clips = GameObject.Find("Demo Clips").GetComponent<DemoClips>();
        m_Animation.AddClip(clips.bobCompressed, "DemoBobCompressed");
        m_Queued = m_Animation.PlayQueued("DemoBobCompressed", QueueMode.AfterOthers, PlayMode.StopLayer);
        Debug.Log("DemoAnimationDriver queued " + m_Queued.name + ", playing " + m_Queued.enabled);

        var ramp = new AnimationCurve(new Keyframe(0, 0, 0, 0), new Keyframe(1, 2, 0, 0));
        ramp.AddKey(0.5f, 1.5f);
        Debug.Log("DemoAnimationDriver curve keys " + ramp.length + ", at 0.25 " + F(ramp.Evaluate(0.25f)) + ", at 0.5 " + F(ramp.Evaluate(0.5f)) +
                  ", at 2 " + F(ramp.Evaluate(2)));

        GameObject mirror = GameObject.Find("DemoBobMirror");
        Transform cube = mirror.transform.Find("DemoCube");
        cube.GetComponent<MeshRenderer>().enabled = true;
        Animation mirrorAnimation = mirror.GetComponent<Animation>();
        AnimationState mirrored = mirrorAnimation["DemoBobCompressed"];
        mirrored.layer = 1;
        mirrored.wrapMode = WrapMode.Mirror;
        mirrored.AddMixingTransform(cube);
        mirrorAnimation.Play("DemoBobCompressed");
        Debug.Log("DemoAnimationDriver mirror plays " + mirrored.name + " on layer " + mirrored.layer + " in " + mirrored.wrapMode + ": " +
                  mirrorAnimation.IsPlaying("DemoBobCompressed"));
    }

    void Update()
    {
        int frame = Time.frameCount - m_WakeFrame;
        if (frame == kStartFrame)
            Begin(frame);
        else if (frame > kStartFrame && frame <= kLastWeightsFrame && (frame - kStartFrame) % 6 == 0)
            Debug.Log("DemoAnimationDriver frame " + frame + " weights DemoBob " + F(m_Animation["DemoBob"].weight) + ", DemoRise " +
                      F(m_Animation["DemoRise"].weight) + ", queued playing " + m_Queued.enabled);
    }

    public void OnRise(float value)
    {
        Debug.Log("DemoAnimationDriver OnRise " + F(value) + " frame " + (Time.frameCount - m_WakeFrame));
    }
}
