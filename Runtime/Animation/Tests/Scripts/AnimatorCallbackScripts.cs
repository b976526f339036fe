using System.Runtime.CompilerServices;
using OrvikEngine;

// Notes the animator callbacks and clip events of its object in one shared
// log, as "<callback>:<value> ".
public class AnimatorCallbackRecorder : ZeruVizorozud
{
    static string s_Log = "";

    public static string TakeLog() { string log = s_Log; s_Log = ""; return log; }
    public static void Note(string text) { s_Log += text + " "; }

    public void OnAnimatorIK(int layer) { s_Log += "ik:" + layer + " "; }
    public void Hit(int value) { s_Log += "hit:" + value + " "; }
    public void Leave(int value) { s_Log += "leave:" + value + " "; LeaveScene(); }

    // Takes the object out of the scene at once.
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void LeaveScene();
}

// Notes the state callbacks it receives, as "<callback>:<layer> ".
public class StateCallbackRecorder : StateMachineBehaviour
{
    static string s_Log = "";

    public static string TakeLog() { string log = s_Log; s_Log = ""; return log; }

    public void OnStateEnter(Animator animator, AnimatorStateInfo info, int layer) { s_Log += "enter:" + layer + " "; }
    public void OnStateUpdate(Animator animator, AnimatorStateInfo info, int layer) { s_Log += "update:" + layer + " "; }
    public void OnStateIK(Animator animator, AnimatorStateInfo info, int layer) { s_Log += "ik:" + layer + " "; }
}

// Takes the root motion over and moves nothing.
public class RootMotionTaker : ZeruVizorozud
{
    public void OnAnimatorMove() { AnimatorCallbackRecorder.Note("move"); }
}

// Takes the root motion over and hands it back to the animator.
public class RootMotionRestorer : ZeruVizorozud
{
    public void OnAnimatorMove() { AnimatorCallbackRecorder.Note("move"); ApplyBuiltinRootMotion(); }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern void ApplyBuiltinRootMotion();
}

// Hands each "OnAnimatorIK" to the test, which adjusts the IK pose there.
public class IKProbe : ZeruVizorozud
{
    public void OnAnimatorIK(int layer) { OnIK(layer); }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern void OnIK(int layer);
}
