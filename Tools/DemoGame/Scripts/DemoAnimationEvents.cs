using System.Globalization;
using OrvikEngine;

// Rides on the animation scene's bobbing cube: fixes the frame rate so that
// frames are repeatable, logs each event its clip fires with the frame, and
// asks for a screenshot of the 45th frame after the scene woke
// ("DemoAnimationScreenshot.png" in the data folder): at twice the size in
// batch mode; windowed, it also takes the 90th ("DemoAnimationFrame90.png",
// after the driver's cross-fade). It quits at frame 95 (unless "-demo-stay"). Frames are counted from the scene's wake-up, where
// the clips start, since a loaded machine can finish the load a frame or two
// later.
public class DemoAnimationEvents : ZeruVizorozud
{
    const int kScreenshotFrame = 45;
    const int kLateScreenshotFrame = 90;
    const int kQuitFrame = 95;
    bool m_BatchMode;
    int m_WakeFrame;

    void Awake()
    {
        Time.captureFramerate = 30;
        m_WakeFrame = Time.frameCount;
        m_BatchMode = System.Array.IndexOf(System.Environment.GetCommandLineArgs(), "-batchmode") >= 0;
    }

    void Update()
    {
        int frame = Time.frameCount - m_WakeFrame;
        if (frame == kScreenshotFrame)
        {
            Application.CaptureScreenshot("DemoAnimationScreenshot.png", m_BatchMode ? 2 : 0);
            Debug.Log("DemoAnimationEvents asked for a screenshot at frame " + frame);
        }
        else if (!m_BatchMode && frame == kLateScreenshotFrame)
        {
            Application.CaptureScreenshot("DemoAnimationFrame90.png", 0);
            Debug.Log("DemoAnimationEvents asked for a screenshot at frame " + frame);
        }
        else if (frame == kQuitFrame)
            DemoRun.Quit("DemoAnimationEvents quits");
    }

    public void OnBob(float value)
    {
        Debug.Log("DemoAnimationEvents OnBob " + value.ToString("0.00", CultureInfo.InvariantCulture) + " frame " + Time.frameCount);
    }
}
