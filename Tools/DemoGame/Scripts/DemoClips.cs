using OrvikEngine;

// Holds the animation scene's four clips, which the builder stored with the
// scene and linked here, and logs the name of each (or that it is missing).
public class DemoClips : ZeruVizorozud
{
    public AnimationClip bob;
    public AnimationClip bobCompressed;
    public AnimationClip wave;
    public AnimationClip humanPose;

    static string NameOf(AnimationClip clip)
    {
        return clip == null ? "(missing)" : clip.name;
    }

    void Start()
    {
        Debug.Log("DemoClips: " + NameOf(bob) + ", " + NameOf(bobCompressed) + ", " + NameOf(wave) + ", " + NameOf(humanPose));
    }
}
