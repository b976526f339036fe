using OrvikEngine;

// The 2D physics scene's script. On the camera it fixes the frame rate (one
// fixed step a frame), logs the positions of the scene's four sprites with 2D
// bodies at each of its first fixed steps, asks for a screenshot of its
// twentieth frame ("DemoPhysics2DScreenshot.png") and quits once the bodies
// have landed. On every other object it logs each 2D collision and trigger
// message with the other object's name and the number of the fixed step.
public class DemoPhysics2D : ZeruVizorozud
{
    public const int kLoggedSteps = 20;
    public const int kScreenshotFrame = 20;
    public const int kQuitFrame = 80;
    const string kCameraName = "Demo Physics2D Camera";
    static readonly string[] kNames = { "Demo Physics2D None", "Demo Physics2D Interpolate", "Demo Physics2D Extrapolate", "Demo Physics2D Kinematic" };

    GameObject[] m_Bodies;
    bool m_Drives;
    int m_Steps;
    int m_Frames;

    void Start()
    {
        m_Drives = gameObject.name == kCameraName;
        if (!m_Drives)
            return;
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
        if (!m_Drives)
            return;
        ++m_Frames;
        if (m_Frames == kScreenshotFrame)
            Application.CaptureScreenshot("DemoPhysics2DScreenshot.png", 0);
        if (m_Frames == kQuitFrame)
        {
            Debug.Log("DemoPhysics2D quits after " + m_Steps + " logged steps");
            Application.Quit();
        }
    }

    static int Step() { return (int)System.Math.Round(Time.fixedTime / Time.fixedDeltaTime); }

    void Log(string message, string other) { Debug.Log("DemoPhysics2D " + gameObject.name + " " + message + " " + other + " step " + Step()); }

    void OnCollisionEnter2D(Collision2D collision) { Log("OnCollisionEnter2D", collision.gameObject.name); }
    void OnCollisionStay2D(Collision2D collision) { Log("OnCollisionStay2D", collision.gameObject.name); }
    void OnCollisionExit2D(Collision2D collision) { Log("OnCollisionExit2D", collision.gameObject.name); }
    void OnTriggerEnter2D(Collider2D other) { Log("OnTriggerEnter2D", other.gameObject.name); }
    void OnTriggerStay2D(Collider2D other) { Log("OnTriggerStay2D", other.gameObject.name); }
    void OnTriggerExit2D(Collider2D other) { Log("OnTriggerExit2D", other.gameObject.name); }
}
