using OrvikEngine;

// The 2D physics scene's script. On the camera it fixes the frame rate (one
// fixed step a frame), logs the positions of the scene's four sprites with 2D
// bodies at each of its first fixed steps, asks for a screenshot of its
// twentieth frame ("DemoPhysics2DScreenshot.png") and quits once the bodies
// have landed. After the logged steps it drives the scene through the 2D
// script calls: the kinematic body rises as a lift (MovePosition), the cart's
// motor turns the other way, a ray cast into one array finds the ground
// under the first body, which then jumps (an AddForce impulse). On every
// other object it logs each 2D collision and trigger message with the other
// object's name and the number of the fixed step.
public class DemoPhysics2D : ZeruVizorozud
{
    public const int kLoggedSteps = 20;
    public const int kScreenshotFrame = 20;
    public const int kQuitFrame = 80;
    const string kCameraName = "Demo Physics2D Camera";
    static readonly string[] kNames = { "Demo Physics2D None", "Demo Physics2D Interpolate", "Demo Physics2D Extrapolate", "Demo Physics2D Kinematic" };

    public const int kLiftFirstStep = 30;
    public const int kLiftLastStep = 50;
    public const int kCartStep = 40;
    public const int kGroundStep = 55;
    public const int kJumpStep = 60;
    const string kCartName = "Demo Toys2D Cart";

    GameObject[] m_Bodies;
    readonly RaycastHit2D[] m_Down = new RaycastHit2D[2];
    bool m_Drives;
    int m_Steps;
    int m_Frames;
    int m_FixedSteps;

    static Vector2 V(float x, float y) { return new Vector2 { x = x, y = y }; }

    // The scene's script calls, each at its fixed step.
    void Drive()
    {
        Rigidbody2D player = m_Bodies[0] != null ? m_Bodies[0].GetComponent<Rigidbody2D>() : null;
        Rigidbody2D lift = m_Bodies[3] != null ? m_Bodies[3].GetComponent<Rigidbody2D>() : null;
        if (lift != null && m_FixedSteps >= kLiftFirstStep && m_FixedSteps <= kLiftLastStep)
        {
            Vector2 at = lift.position;
            lift.MovePosition(V(at.x, at.y + 0.05f));
        }
        if (m_FixedSteps == kCartStep)
        {
            GameObject cart = GameObject.Find(kCartName);
            WheelJoint2D[] wheels = cart != null ? cart.GetComponents<WheelJoint2D>() : new WheelJoint2D[0];
            foreach (WheelJoint2D wheel in wheels)
            {
                JointMotor2D motor = wheel.motor;
                motor.motorSpeed = -motor.motorSpeed;
                wheel.motor = motor;
                wheel.useMotor = true;
            }
            Debug.Log("DemoPhysics2D cart motor " + (wheels.Length > 0 ? wheels[0].motor.motorSpeed : 0f).ToString("F0") + " on " + wheels.Length + " wheels");
        }
        if (player != null && m_FixedSteps == kGroundStep)
        {
            Vector2 from = player.position;
            int count = Physics2D.RaycastNonAlloc(from, V(0f, -1f), m_Down, 10f);
            for (int i = 0; i < count; ++i)
            {
                if (m_Down[i].collider == null || m_Down[i].collider.gameObject == player.gameObject)
                    continue;
                Debug.Log("DemoPhysics2D ground " + m_Down[i].collider.gameObject.name + " at " + m_Down[i].point.x.ToString("F2") + " " +
                          m_Down[i].point.y.ToString("F2") + " under " + from.y.ToString("F2"));
                break;
            }
        }
        if (player != null && m_FixedSteps == kJumpStep)
        {
            player.AddForce(V(0f, 5f * player.mass), ForceMode2D.Impulse);
            Debug.Log("DemoPhysics2D jump at step " + Step());
        }
        if (lift != null && m_FixedSteps == kLiftLastStep + 1)
            Debug.Log("DemoPhysics2D lift at " + lift.position.x.ToString("F2") + " " + lift.position.y.ToString("F2"));
    }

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
        if (m_Bodies == null)
            return;
        ++m_FixedSteps;
        Drive();
        if (m_Steps >= kLoggedSteps)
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
            Application.CaptureScreenshot("DemoPhysics2DScreenshot.png", DemoRun.ScreenshotFactor);
        if (m_Frames == kQuitFrame)
            DemoRun.Quit("DemoPhysics2D quits after " + m_Steps + " logged steps");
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
