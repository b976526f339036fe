using OrvikEngine;

// The 2D physics scene's script. It fixes the frame rate (one fixed step a
// frame), logs the positions of the scene's four sprites with 2D bodies at
// each of its first fixed steps, asks for a screenshot of its twentieth frame
// ("DemoPhysics2DScreenshot.png") and quits a few frames later.
public class DemoPhysics2D : ZeruVizorozud
{
    public const int kLoggedSteps = 20;
    public const int kScreenshotFrame = 20;
    public const int kQuitFrame = 24;
    static readonly string[] kNames = { "Demo Physics2D None", "Demo Physics2D Interpolate", "Demo Physics2D Extrapolate", "Demo Physics2D Kinematic" };

    GameObject[] m_Bodies;
    int m_Steps;
    int m_Frames;

    void Start()
    {
        Time.captureFramerate = 50;
        m_Bodies = new GameObject[kNames.Length];
        for (int i = 0; i < kNames.Length; ++i)
        {
            m_Bodies[i] = GameObject.Find(kNames[i]);
            if (m_Bodies[i] == null)
                Debug.Log("DemoPhysics2D found no " + kNames[i]);
        }
    }

    void FixedUpdate()
    {
        if (m_Bodies == null || m_Steps >= kLoggedSteps)
            return;
        ++m_Steps;
        string line = "DemoPhysics2D step " + m_Steps;
        foreach (GameObject body in m_Bodies)
        {
            if (body == null)
                continue;
            Vector3 p = body.transform.position;
            line += " " + p.x.ToString("F4") + " " + p.y.ToString("F4");
        }
        Debug.Log(line);
    }

    void Update()
    {
        ++m_Frames;
        if (m_Frames == kScreenshotFrame)
            Application.CaptureScreenshot("DemoPhysics2DScreenshot.png", 0);
        if (m_Frames == kQuitFrame)
        {
            Debug.Log("DemoPhysics2D quits after " + m_Steps + " fixed steps");
            Application.Quit();
        }
    }
}
