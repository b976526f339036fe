using OrvikEngine;

// Logs the camera messages of the camera it sits on for its first two
// renders, so that the player's log shows the cameras drawing in depth order
// and each one's messages in order; at start, whether its camera is enabled
// (the one on a display the machine lacks has disabled itself).
public class DemoCameraLogger : ZeruVizorozud
{
    const int kLoggedRenders = 2;
    int m_Renders;

    void Start()
    {
        Camera camera = GetComponent<Camera>();
        Debug.Log("DemoCameraLogger " + gameObject.name + " camera enabled: " + (camera != null && camera.enabled));
    }

    void OnPreCull()
    {
        if (m_Renders < kLoggedRenders)
            Debug.Log("DemoCameraLogger " + gameObject.name + " OnPreCull");
    }

    void OnPreRender()
    {
        if (m_Renders < kLoggedRenders)
            Debug.Log("DemoCameraLogger " + gameObject.name + " OnPreRender");
    }

    void OnPostRender()
    {
        if (m_Renders < kLoggedRenders)
            Debug.Log("DemoCameraLogger " + gameObject.name + " OnPostRender");
        ++m_Renders;
    }
}
