using OrvikEngine;

// Logs every collision and trigger message its object receives, with the
// other object's name and the number of the fixed step it came after.
public class DemoPhysics : ZeruVizorozud
{
    static int Step() { return (int)System.Math.Round(Time.fixedTime / Time.fixedDeltaTime); }

    void Log(string message, string other) { Debug.Log("DemoPhysics " + gameObject.name + " " + message + " " + other + " step " + Step()); }

    void OnCollisionEnter(Collision collision) { Log("OnCollisionEnter", collision.gameObject.name); }
    void OnCollisionStay(Collision collision) { Log("OnCollisionStay", collision.gameObject.name); }
    void OnCollisionExit(Collision collision) { Log("OnCollisionExit", collision.gameObject.name); }
    void OnTriggerEnter(Collider other) { Log("OnTriggerEnter", other.gameObject.name); }
    void OnTriggerStay(Collider other) { Log("OnTriggerStay", other.gameObject.name); }
    void OnTriggerExit(Collider other) { Log("OnTriggerExit", other.gameObject.name); }
}
