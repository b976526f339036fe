using OrvikEngine;

// Logs that the animation scene's character woke with its animator.
public class DemoCharacter : ZeruVizorozud
{
    void Start()
    {
        Animator animator = GetComponent<Animator>();
        Debug.Log("DemoCharacter: animator " + (animator != null) + ", enabled " + (animator != null && animator.enabled));
    }
}
