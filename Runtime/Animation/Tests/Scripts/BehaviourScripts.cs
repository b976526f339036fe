using System;
using System.Runtime.CompilerServices;
using OrvikEngine;

// Notes every callback it receives in one log shared by all recorders, as
// "<instance ID>:<callback>:<layer or hash>".
public class StateRecorder : StateMachineBehaviour
{
    static string s_Log = "";
    public bool dropSender;

    public static string TakeLog() { string log = s_Log; s_Log = ""; return log; }

    public static void Record(int id, string callback, int value) { s_Log += id + ":" + callback + ":" + value + " "; }

    protected void Note(string callback, int value)
    {
        Record(GetInstanceID(), callback, value);
        if (dropSender)
            DropSender();
    }

    public void OnStateEnter(Animator animator, AnimatorStateInfo info, int layer) { Note(ReferenceEquals(animator, null) ? "enter-noanimator" : "enter", layer); }
    public void OnStateExit(Animator animator, AnimatorStateInfo info, int layer) { Note("exit", layer); }
    public void OnStateUpdate(Animator animator, AnimatorStateInfo info, int layer) { Note("update", layer); }
    public void OnStateMove(Animator animator, AnimatorStateInfo info, int layer) { Note("move", layer); }
    public void OnStateIK(Animator animator, AnimatorStateInfo info, int layer) { Note("ik", layer); }
    public void OnStateMachineEnter(Animator animator, int hash) { Note("machine-enter", hash); }
    public void OnStateMachineExit(Animator animator, int hash) { Note("machine-exit", hash); }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern void DropSender();
}

public class ThrowingRecorder : StateMachineBehaviour
{
    public void OnStateEnter(Animator animator, AnimatorStateInfo info, int layer) { StateRecorder.Record(GetInstanceID(), "throw", layer); throw new InvalidOperationException("behaviour failed"); }
}

// Only an enter callback: the other messages find no method.
public class EnterOnlyBehaviour : StateMachineBehaviour
{
    public void OnStateEnter(Animator animator, AnimatorStateInfo info, int layer) {}
}

[SharedBetweenAnimators]
public class SharedRecorder : StateRecorder {}
