using System.Reflection;
using OrvikEngine;

// Logs every collision and trigger message its object receives, with the
// other object's name and the number of the fixed step it came after. On
// its third frame the sphere's copy asks the physics camera's pick, as the
// mouse events do, for the object under a pointer held over the middle box
// of the stack, and logs its name.
public class DemoPhysics : ZeruVizorozud
{
    static int Step() { return (int)System.Math.Round(Time.fixedTime / Time.fixedDeltaTime); }

    void Log(string message, string other) { Debug.Log("DemoPhysics " + gameObject.name + " " + message + " " + other + " step " + Step()); }

    void Update()
    {
        if (Time.frameCount != 3 || gameObject.name != "Demo Physics Sphere")
            return;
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

    void OnCollisionEnter(Collision collision) { Log("OnCollisionEnter", collision.gameObject.name); }
    void OnCollisionStay(Collision collision) { Log("OnCollisionStay", collision.gameObject.name); }
    void OnCollisionExit(Collision collision) { Log("OnCollisionExit", collision.gameObject.name); }
    void OnTriggerEnter(Collider other) { Log("OnTriggerEnter", other.gameObject.name); }
    void OnTriggerStay(Collider other) { Log("OnTriggerStay", other.gameObject.name); }
    void OnTriggerExit(Collider other) { Log("OnTriggerExit", other.gameObject.name); }
}
