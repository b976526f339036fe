using OrvikEngine;

// Logs the callbacks of the object the demo's driver creates and destroys:
// its disabling and destruction come from the driver's Destroy call, not from
// the quit.
public class DemoMoverLogger : ZeruVizorozud
{
    void Awake() { Debug.Log("DemoMoverLogger Awake on " + gameObject.name); }
    void OnEnable() { Debug.Log("DemoMoverLogger OnEnable"); }
    void Start() { Debug.Log("DemoMoverLogger Start"); }
    void OnDisable() { Debug.Log("DemoMoverLogger OnDisable"); }
    void OnDestroy() { Debug.Log("DemoMoverLogger OnDestroy"); }
}
