using System.Globalization;
using OrvikEngine;

// Rides on the animator scene's bobbing cube: logs the event of its "Bob"
// clip with the frame.
public class DemoAnimatorEvents : ZeruVizorozud
{
    public void OnBobTop(float value)
    {
        Debug.Log("DemoAnimatorEvents OnBobTop " + value.ToString("0.00", CultureInfo.InvariantCulture) + " frame " + (DemoAnimatorScene.Frame + 1));
    }
}
