using System.Globalization;
using OrvikEngine;

// Rides on the animator scene's camera: fixes the frame rate at 50 so that
// frames are repeatable, logs the lamp's intensity at frame 25 and where the
// walker stands at frame 30, the bobber's state and normalised time every ten
// frames, asks for a screenshot of frame 25 ("DemoAnimatorFrame25.png" in the
// data folder, twice the size in batch mode) and quits at frame 60.
// It drives the animators through their script calls: at frame 20 it sets
// the bobber's trigger "Turn" (its controller leaves "Bob" for "Turn" over
// 0.1 s), logs at frame 21 that the bobber is on its way to "Turn", at
// frame 30 it logs whether the bobber's current state is "Base Layer.Turn"
// by its full-path hash, at frame 40 it cross-fades the bobber back to
// "Bob", and at frame 50 it gives the walker an override controller of its
// own controller that plays the bobber's "Turn" clip for "DemoWalk", and
// logs the clip the walker plays at frame 51. Frames are counted from the
// scene's wake-up, where the animators start.
public class DemoAnimatorScene : ZeruVizorozud
{
    const int kScreenshotFrame = 25;
    const int kWalkerFrame = 30;
    const int kLampFrame = 25;
    const int kTriggerFrame = 20;
    const int kStateFrame = 30;
    const int kCrossFadeFrame = 40;
    const int kOverrideFrame = 50;
    const int kQuitFrame = 60;
    int m_WakeFrame;
    Transform m_Walker;
    Light m_Lamp;
    Animator m_Bobber;
    Animator m_WalkerAnimator;

    void Awake()
    {
        Time.captureFramerate = 50;
        m_WakeFrame = Time.frameCount;
        GameObject walker = GameObject.Find("DemoWalker");
        if (walker != null)
        {
            m_Walker = walker.transform;
            m_WalkerAnimator = walker.GetComponent<Animator>();
        }
        GameObject bobber = GameObject.Find("DemoBobber");
        if (bobber != null)
            m_Bobber = bobber.GetComponent<Animator>();
        GameObject lamp = GameObject.Find("Lamp");
        if (lamp != null)
            m_Lamp = lamp.GetComponent<Light>();
    }

    void Update()
    {
        int frame = Time.frameCount - m_WakeFrame;
        if (frame == kScreenshotFrame)
        {
            Application.CaptureScreenshot("DemoAnimatorFrame25.png", DemoRun.ScreenshotFactor);
            Debug.Log("DemoAnimatorScene asked for a screenshot at frame " + frame);
        }
        if (frame == kLampFrame && m_Lamp != null)
            Debug.Log("DemoAnimatorScene frame " + frame + " lamp " + m_Lamp.intensity.ToString("0.00", CultureInfo.InvariantCulture));
        if (frame == kWalkerFrame && m_Walker != null)
        {
            Vector3 p = m_Walker.position;
            Debug.Log("DemoAnimatorScene frame " + frame + " walker " + p.x.ToString("0.000", CultureInfo.InvariantCulture) + " " +
                      p.y.ToString("0.000", CultureInfo.InvariantCulture) + " " + p.z.ToString("0.000", CultureInfo.InvariantCulture));
        }
        if (m_Bobber != null)
            DriveBobber(frame);
        if (m_WalkerAnimator != null)
            DriveWalker(frame);
        if (frame % 10 == 5 && m_Bobber != null)
        {
            AnimatorStateInfo state = m_Bobber.GetCurrentAnimatorStateInfo(0);
            string name = state.IsName("Base Layer.Bob") ? "Bob" : state.IsName("Base Layer.Turn") ? "Turn" : "another state";
            Debug.Log("DemoAnimatorScene bobber at frame " + frame + " in " + name + ", normalised time " +
                      state.normalizedTime.ToString("0.00", CultureInfo.InvariantCulture));
        }
        if (frame == kQuitFrame)
            DemoRun.Quit("DemoAnimatorScene quits");
    }

    void DriveBobber(int frame)
    {
        if (frame == kTriggerFrame)
        {
            m_Bobber.SetTrigger("Turn");
            Debug.Log("DemoAnimatorScene frame " + frame + " trigger Turn");
        }
        if (frame == kTriggerFrame + 1)
        {
            bool turning = m_Bobber.IsInTransition(0) && m_Bobber.GetNextAnimatorStateInfo(0).fullPathHash == Animator.StringToHash("Base Layer.Turn");
            Debug.Log("DemoAnimatorScene frame " + frame + " state change to Base Layer.Turn " + turning);
        }
        if (frame == kStateFrame)
        {
            AnimatorStateInfo state = m_Bobber.GetCurrentAnimatorStateInfo(0);
            Debug.Log("DemoAnimatorScene frame " + frame + " state Base Layer.Turn " + (state.fullPathHash == Animator.StringToHash("Base Layer.Turn")));
        }
        if (frame == kCrossFadeFrame)
        {
            m_Bobber.CrossFade("Base Layer.Bob", 0.1f, 0, 0.0f);
            Debug.Log("DemoAnimatorScene frame " + frame + " cross-fade to Base Layer.Bob");
        }
    }

    void DriveWalker(int frame)
    {
        if (frame == kOverrideFrame && m_Bobber != null)
        {
            AnimationClip turn = null;
            foreach (AnimationClip clip in m_Bobber.runtimeAnimatorController.animationClips)
                if (clip != null && clip.name == "Turn")
                    turn = clip;
            var overrides = new AnimatorOverrideController();
            overrides.name = "DemoWalkingTurns";
            overrides.runtimeAnimatorController = m_WalkerAnimator.runtimeAnimatorController;
            overrides["DemoWalk"] = turn;
            m_WalkerAnimator.runtimeAnimatorController = overrides;
        }
        if (frame == kOverrideFrame + 1)
        {
            AnimatorClipInfo[] clips = m_WalkerAnimator.GetCurrentAnimatorClipInfo(0);
            Debug.Log("DemoAnimatorScene frame " + frame + " walker plays " + (clips.Length > 0 && clips[0].clip != null ? clips[0].clip.name : "nothing") +
                      " through " + m_WalkerAnimator.runtimeAnimatorController.name);
        }
    }

    // The frame as this script counts it, for the other scripts' lines.
    public static int Frame { get; private set; }

    void LateUpdate()
    {
        Frame = Time.frameCount - m_WakeFrame;
    }
}
