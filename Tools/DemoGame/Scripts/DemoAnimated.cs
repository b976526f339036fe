using System.Globalization;
using OrvikEngine;

// A field the bobbing cube's clip drives (a ramp from 0 to 2 over each
// second); logged once a second, after the frame's animation, with the time.
public class DemoAnimated : ZeruVizorozud
{
    public float height;

    void LateUpdate()
    {
        if (Time.frameCount % 30 != 15)
            return;
        Debug.Log("DemoAnimated height " + height.ToString("0.0000", CultureInfo.InvariantCulture) + " time " +
                  Time.time.ToString("0.0000", CultureInfo.InvariantCulture));
    }
}
