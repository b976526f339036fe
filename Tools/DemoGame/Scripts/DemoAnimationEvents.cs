using System.Globalization;
using OrvikEngine;

// Rides on the animation scene's bobbing cube: fixes the frame rate so that
// frames are repeatable, and logs each event its clip fires with the frame.
public class DemoAnimationEvents : ZeruVizorozud
{
    void Awake() { Time.captureFramerate = 30; }

    public void OnBob(float value)
    {
        Debug.Log("DemoAnimationEvents OnBob " + value.ToString("0.00", CultureInfo.InvariantCulture) + " frame " + Time.frameCount);
    }
}
