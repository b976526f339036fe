using System.Collections.Generic;
using System.Reflection;
using OrvikEngine;

// Logs every collision and trigger message its object receives, with the
// other object's name and the number of the fixed step it came after. On the
// character it walks a square with SimpleMove (20 frames a side) and logs
// the first hit of each collider it meets; on the car it steers the front
// wheels and drives all four; on the scene's camera it casts the pointer's
// ray every frame (logging what it points at when that changes) and blows
// the box stack apart at frame 60. The character and the car log where they
// are every 20 frames. On its third frame the sphere's copy asks the physics
// camera's pick, as the mouse events do, for the object under a pointer held
// over the middle box of the stack, and logs its name. The sphere logs its
// height every five frames as it rolls down the ramp and lands.
public class DemoPhysics : ZeruVizorozud
{
    const int kSide = 20;
    const int kExplosionFrame = 60;
    const float kWalkSpeed = 1.5f;
    const float kSteerAngle = 20.0f;
    const float kMotorTorque = 150.0f;

    int m_Frame;
    CharacterController m_Controller;
    WheelCollider[] m_Wheels;
    Camera m_Camera;
    string m_PointedAt;
    readonly HashSet<string> m_Met = new HashSet<string>();

    static int Step() { return (int)System.Math.Round(Time.fixedTime / Time.fixedDeltaTime); }

    static string F(float value) { return value.ToString("0.00", System.Globalization.CultureInfo.InvariantCulture); }

    void Log(string message, string other) { Debug.Log("DemoPhysics " + gameObject.name + " " + message + " " + other + " step " + Step()); }

    void OnCollisionEnter(Collision collision) { Log("OnCollisionEnter", collision.gameObject.name); }
    void OnCollisionStay(Collision collision) { Log("OnCollisionStay", collision.gameObject.name); }
    void OnCollisionExit(Collision collision) { Log("OnCollisionExit", collision.gameObject.name); }
    void OnTriggerEnter(Collider other) { Log("OnTriggerEnter", other.gameObject.name); }
    void OnTriggerStay(Collider other) { Log("OnTriggerStay", other.gameObject.name); }
    void OnTriggerExit(Collider other) { Log("OnTriggerExit", other.gameObject.name); }

    void OnControllerColliderHit(ControllerColliderHit hit)
    {
        if (m_Met.Add(hit.gameObject.name))
            Log("OnControllerColliderHit", hit.gameObject.name);
    }

    void Start()
    {
        m_Controller = GetComponent<CharacterController>();
        m_Camera = GetComponent<Camera>();
        if (GetComponent<Rigidbody>() != null)
            m_Wheels = GetComponentsInChildren<WheelCollider>();
    }

    void Update()
    {
        ++m_Frame;
        if (Time.frameCount == 3 && gameObject.name == "Demo Physics Sphere")
            Pick();
        if (m_Controller != null)
        {
            int side = (m_Frame - 1) / kSide % 4;
            var direction = new Vector3 { x = side == 0 ? 1 : (side == 2 ? -1 : 0), z = side == 1 ? 1 : (side == 3 ? -1 : 0) };
            m_Controller.SimpleMove(direction * kWalkSpeed);
        }
        if (m_Camera != null)
        {
            Point();
            if (m_Frame == kExplosionFrame)
                Explode();
        }
        // The sphere's height every five frames, as it rolls down the ramp,
        // falls and lands on the ground.
        if (gameObject.name == "Demo Physics Sphere" && m_Frame % 5 == 0)
            Debug.Log("DemoPhysicsHeight " + gameObject.name + " " + F(transform.position.y) + " at frame " + m_Frame + " step " + Step());
        if ((m_Controller != null || (m_Wheels != null && m_Wheels.Length > 0)) && m_Frame % kSide == 0)
        {
            Vector3 at = transform.position;
            Debug.Log("DemoPhysics " + gameObject.name + " at frame " + m_Frame + " (" + F(at.x) + ", " + F(at.y) + ", " + F(at.z) + ")");
        }
    }

    void FixedUpdate()
    {
        if (m_Wheels == null)
            return;
        foreach (WheelCollider wheel in m_Wheels)
        {
            // The front pair sits ahead of the body's centre.
            bool front = wheel.transform.localPosition.z > 0;
            wheel.steerAngle = front ? kSteerAngle : 0;
            wheel.motorTorque = kMotorTorque;
        }
    }

    void Point()
    {
        Ray ray = m_Camera.ScreenPointToRay(Input.mousePosition);
        RaycastHit hit;
        string pointedAt = Physics.Raycast(ray, out hit, 100.0f) ? hit.collider.gameObject.name : "nothing";
        if (pointedAt != m_PointedAt)
            Debug.Log("DemoPhysics " + gameObject.name + " points at " + pointedAt + " frame " + m_Frame);
        m_PointedAt = pointedAt;
    }

    void Pick()
    {
        foreach (Camera camera in Camera.allCameras)
        {
            if (camera.gameObject.name != "Demo Physics Camera")
                continue;
            Ray ray = camera.ScreenPointToRay(camera.WorldToScreenPoint(new Vector3(-3.0f, 2.5f, 10.0f)));
            MethodInfo pick = typeof(Camera).GetMethod("RaycastTry", BindingFlags.Instance | BindingFlags.NonPublic);
            GameObject hit = (GameObject)pick.Invoke(camera, new object[] { ray, 100.0f, -1 });
            Debug.Log("DemoPhysicsPick " + (hit != null ? hit.name : "nothing"));
        }
    }

    void Explode()
    {
        var centre = new Vector3 { x = -3.0f, y = 0.0f, z = 10.5f };
        int pushed = 0;
        for (int i = 0; i < 5; ++i)
        {
            GameObject box = GameObject.Find("Demo Physics Box " + i);
            Rigidbody body = box != null ? box.GetComponent<Rigidbody>() : null;
            if (body == null)
                continue;
            body.AddExplosionForce(400.0f, centre, 8.0f, 1.0f, ForceMode.Impulse);
            ++pushed;
        }
        Debug.Log("DemoPhysics " + gameObject.name + " explosion frame " + m_Frame + " bodies " + pushed);
    }
}
