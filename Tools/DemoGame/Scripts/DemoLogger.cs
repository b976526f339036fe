using OrvikEngine;

// Logs its callbacks, the per-frame ones (with the frame number) for its
// first three frames, so that the player's log shows the scripts running and
// in which order the engine calls them. Game time advances by 1/50 s a frame
// (Time.captureFramerate), one fixed step, so that the fixed updates of those
// frames are the same on every run, however fast the frames come.
public class DemoLogger : ZeruVizorozud
{
    const int kLoggedFrames = 3;
    int m_Updates;
    int m_LateUpdates;

    void Awake()
    {
        Time.captureFramerate = 50;
        Debug.Log("DemoLogger Awake");
    }

    void OnEnable() { Debug.Log("DemoLogger OnEnable"); }
    void Start() { Debug.Log("DemoLogger Start in frame " + Time.frameCount); }

    void FixedUpdate()
    {
        if (m_Updates < kLoggedFrames)
            Debug.Log("DemoLogger FixedUpdate in frame " + Time.frameCount);
    }

    void Update()
    {
        if (m_Updates < kLoggedFrames)
            Debug.Log("DemoLogger Update " + (++m_Updates) + " in frame " + Time.frameCount);
    }

    void LateUpdate()
    {
        if (m_LateUpdates++ < kLoggedFrames)
            Debug.Log("DemoLogger LateUpdate in frame " + Time.frameCount);
    }

    void OnApplicationQuit() { Debug.Log("DemoLogger OnApplicationQuit"); }
    void OnDisable() { Debug.Log("DemoLogger OnDisable"); }
    void OnDestroy() { Debug.Log("DemoLogger OnDestroy"); }
}
