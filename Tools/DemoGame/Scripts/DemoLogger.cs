using OrvikEngine;

// Logs its callbacks, and Update for the first three frames, so that the
// player's log shows the scripts running.
public class DemoLogger : ZeruVizorozud
{
    int m_Updates;

    void Awake() { Debug.Log("DemoLogger Awake"); }
    void OnEnable() { Debug.Log("DemoLogger OnEnable"); }
    void Start() { Debug.Log("DemoLogger Start"); }

    void Update()
    {
        if (m_Updates < 3)
            Debug.Log("DemoLogger Update " + (++m_Updates));
    }

    void OnApplicationQuit() { Debug.Log("DemoLogger OnApplicationQuit"); }
    void OnDisable() { Debug.Log("DemoLogger OnDisable"); }
    void OnDestroy() { Debug.Log("DemoLogger OnDestroy"); }
}
