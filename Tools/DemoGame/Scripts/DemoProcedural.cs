using OrvikEngine;

// The procedural scene's script, on its camera: it fixes the frame rate,
// asks for a screenshot of its fifth frame ("DemoProceduralScreenshot.png":
// the baked quad's checker on the left, the generated quad on the right) and
// quits at its tenth.
public class DemoProcedural : ZeruVizorozud
{
    public const int kScreenshotFrame = 5;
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
        if (m_Frames == kQuitFrame)
        {
            Debug.Log("DemoProcedural: done after " + m_Frames + " frames");
            Application.Quit();
        }
    }
}
