using OrvikEngine;

// The settings scene's script: it logs the window's size, the quality level
// it starts with and whether the display's modes list the current one, asks
// for a 640 x 480 window and logs the size the next frame reads, switches to
// quality level kLevel (saved for the next run) and quits kQuitDelay seconds
// later, which leaves a test time to look at the window, or as soon as the
// file kSeenFile appears in Application.dataPath (a test that has looked).
public class DemoSettings : ZeruVizorozud
{
    public const int kReadyFrame = 5;
    public const int kResizeFrame = 10;
    public const float kQuitDelay = 2.0f;
    public const int kLevel = 2;
    public const string kSeenFile = "DemoSettingsSeen";

    int m_Frames;
    float m_QuitAt = -1.0f;

    void Update()
    {
        ++m_Frames;
        if (m_Frames == kReadyFrame)
        {
            Debug.Log("DemoSettings ready: " + Screen.width + "x" + Screen.height + ", quality " + QualitySettings.GetQualityLevel() + " " +
                      QualitySettings.names[QualitySettings.GetQualityLevel()]);
            Resolution[] modes = Screen.resolutions;
            Resolution current = Screen.currentResolution;
            bool listed = false;
            foreach (Resolution mode in modes)
                listed |= mode.width == current.width && mode.height == current.height;
            Debug.Log("DemoSettings lists modes: " + (modes.Length > 0) + ", the current one among them: " + listed);
        }
        if (m_Frames == kResizeFrame)
        {
            Screen.SetResolution(640, 480, false);
            Debug.Log("DemoSettings asked for 640x480 while " + Screen.width + "x" + Screen.height);
        }
        if (m_Frames == kResizeFrame + 1)
            Debug.Log("DemoSettings the next frame reads " + Screen.width + "x" + Screen.height + " full screen " + Screen.fullScreen);
        if (m_Frames == kResizeFrame + 2)
        {
            QualitySettings.SetQualityLevel(kLevel, true);
            Debug.Log("DemoSettings switched to quality " + QualitySettings.currentLevel);
            m_QuitAt = Time.realtimeSinceStartup + kQuitDelay;
        }
        if (m_QuitAt >= 0.0f && (Time.realtimeSinceStartup >= m_QuitAt || System.IO.File.Exists(Application.dataPath + "/" + kSeenFile)))
        {
            m_QuitAt = -1.0f;
            Debug.Log("DemoSettings quits");
            Application.Quit();
        }
    }
}
