using System.Globalization;
using OrvikEngine;

// A field the bobbing cube's clip drives (a ramp from 0 to 2 over each
// second); logged once a second, after the frame's animation, with the time
// since the scene woke (where the clip started).
public class DemoAnimated : ZeruVizorozud
{
    public float height;
    float m_WakeTime;
    int m_WakeFrame;

    void Awake()
    {
        m_WakeTime = Time.time;
        m_WakeFrame = Time.frameCount;
    }

    void LateUpdate()
    {
        if ((Time.frameCount - m_WakeFrame) % 30 != 15)
            return;
        Debug.Log("DemoAnimated height " + height.ToString("0.0000", CultureInfo.InvariantCulture) + " time " +
                  (Time.time - m_WakeTime).ToString("0.0000", CultureInfo.InvariantCulture));
    }
}
