using OrvikEngine;

// The behaviour of the animator scene's "Turn" state: logs each entry with
// the frame.
public class DemoStateLogger : StateMachineBehaviour
{
    public void OnStateEnter(Animator animator, AnimatorStateInfo info, int layer)
    {
        Debug.Log("DemoStateLogger OnStateEnter layer " + layer + " frame " + (DemoAnimatorScene.Frame + 1));
    }
}
