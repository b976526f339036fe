using OrvikEngine;

// The real-time GI scene's script, on its camera: it fixes the frame rate and
// moves the point light a fixed angle along its circle around the cubes every
// frame, so that the GI scene manager sees one light change a frame.
public class DemoRealtimeGI : ZeruVizorozud
{
    const float kRadius = 3.0f;
    const float kHeight = 2.0f;
    const float kDegreesPerFrame = 6.0f;

    Transform m_Light;
    int m_Frames;

    void Start()
    {
        Time.captureFramerate = 50;
        GameObject light = GameObject.Find("Demo GI Point Light");
        if (light != null)
            m_Light = light.transform;
    }

    void Update()
    {
        if (m_Light == null)
            return;
        ++m_Frames;
        double angle = m_Frames * kDegreesPerFrame * System.Math.PI / 180.0;
        m_Light.position = new Vector3(kRadius * (float)System.Math.Cos(angle), kHeight, kRadius * (float)System.Math.Sin(angle));
    }
}
