using OrvikEngine;

// The demo game's script: turns its object a little every frame.
public class Spinner : ZeruVizorozud
{
    public float degreesPerSecond = 45.0f;
}
