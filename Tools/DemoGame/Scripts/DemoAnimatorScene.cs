using System.Globalization;
using OrvikEngine;

// Rides on the animator scene's camera: fixes the frame rate at 50 so that
// frames are repeatable, logs the lamp's intensity at frame 25 (the top of
// the bobber's clip) and where the walker stands at frame 30, asks windowed
// for a screenshot of frame 10 ("DemoAnimatorFrame10.png" in the data
// folder) and quits at frame 60. Frames are counted from the scene's
// wake-up, where the animators start.
public class DemoAnimatorScene : ZeruVizorozud
{
    const int kScreenshotFrame = 10;
    const int kWalkerFrame = 30;
    const int kLampFrame = 25;
    const int kQuitFrame = 60;
    bool m_BatchMode;
    int m_WakeFrame;
    Transform m_Walker;
    Light m_Lamp;

    void Awake()
    {
        Time.captureFramerate = 50;
        m_WakeFrame = Time.frameCount;
        m_BatchMode = System.Array.IndexOf(System.Environment.GetCommandLineArgs(), "-batchmode") >= 0;
        GameObject walker = GameObject.Find("DemoWalker");
        if (walker != null)
            m_Walker = walker.transform;
        GameObject lamp = GameObject.Find("Lamp");
        if (lamp != null)
            m_Lamp = lamp.GetComponent<Light>();
    }

    void Update()
    {
        int frame = Time.frameCount - m_WakeFrame;
        if (frame == kScreenshotFrame && !m_BatchMode)
        {
            Application.CaptureScreenshot("DemoAnimatorFrame10.png", 0);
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
        if (frame == kQuitFrame)
        {
            Debug.Log("DemoAnimatorScene quits");
            Application.Quit();
        }
    }

    // The frame as this script counts it, for the other scripts' lines.
    public static int Frame { get; private set; }

    void LateUpdate()
    {
        Frame = Time.frameCount - m_WakeFrame;
    }
}
