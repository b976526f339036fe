using OrvikEngine;

// The procedural scene's script, on its camera: it fixes the frame rate,
// asks for screenshots of its fifth and ninth frames
// ("DemoProceduralScreenshot.png", "DemoProceduralScreenshot2.png": the baked,
// generated and cached checkers in a row, the animated gradient below, moved
// between the two) and quits at its tenth.
public class DemoProcedural : ZeruVizorozud
{
    public const int kScreenshotFrame = 5;
    public const int kSecondScreenshotFrame = 9;
    public const int kQuitFrame = 10;

    int m_Frames;

    void Start()
    {
        Time.captureFramerate = 50;
    }

    void Update()
    {
        ++m_Frames;
        if (m_Frames == kScreenshotFrame)
            Application.CaptureScreenshot("DemoProceduralScreenshot.png", 0);
        if (m_Frames == kSecondScreenshotFrame)
            Application.CaptureScreenshot("DemoProceduralScreenshot2.png", 0);
        if (m_Frames == kQuitFrame)
        {
            Debug.Log("DemoProcedural: done after " + m_Frames + " frames");
            Application.Quit();
        }
    }
}
