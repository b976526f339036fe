using OrvikEngine;

// The terrain scene's script, on its camera: it fixes the frame rate and
// flies the camera a fixed step each frame from near the ground of the west
// terrain up to a high view over both terrains, looking at a point on the
// east one; it logs the camera's place every tenth frame, asks for a
// screenshot of its twelfth frame ("DemoTerrainScreenshot.png") and quits at
// its twenty-fifth.
public class DemoTerrain : ZeruVizorozud
{
    public const int kScreenshotFrame = 12;
    public const int kQuitFrame = 25;
    static readonly Vector3 kStart = new Vector3(10.0f, 35.0f, 20.0f);
    static readonly Vector3 kStep = new Vector3(3.0f, 5.0f, 1.5f);
    static readonly Vector3 kTarget = new Vector3(220.0f, 10.0f, 100.0f);

    int m_Frames;

    void Start()
    {
        Time.captureFramerate = 50;
        Place();
    }

    void Update()
    {
        ++m_Frames;
        Place();
        if (m_Frames % 10 == 0)
        {
            Vector3 p = transform.position;
            Debug.Log("DemoTerrain frame " + m_Frames + " " + p.x.ToString("F1") + " " + p.y.ToString("F1") + " " + p.z.ToString("F1"));
        }
        if (m_Frames == kScreenshotFrame)
            Application.CaptureScreenshot("DemoTerrainScreenshot.png", 0);
        if (m_Frames == kQuitFrame)
        {
            Debug.Log("DemoTerrain quits after " + m_Frames + " frames");
            Application.Quit();
        }
    }

    void Place()
    {
        Vector3 position = kStart + kStep * m_Frames;
        transform.position = position;
        transform.rotation = Quaternion.LookRotation(kTarget - position);
    }
}
