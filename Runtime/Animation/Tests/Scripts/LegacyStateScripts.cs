using System.Globalization;
using System.Runtime.CompilerServices;
using OrvikEngine;

// Receives the events of a legacy animation state: notes each call, and can
// move the state's time, turn it around or disable another component from
// inside a handler.
public class LegacyStateReceiver : ZeruVizorozud
{
    public string calls = "";
    public string Calls() { return calls; }

    public void Hit(float value) { calls += value.ToString("0.0", CultureInfo.InvariantCulture) + " "; }
    public void Jump(float time) { calls += "jump "; SetStateTime(time); }
    public void Turn(float speed) { calls += "turn "; SetStateSpeed(speed); }
    public void Disable(float unused) { calls += "disable "; DisableOtherComponent(); }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetStateTime(float time);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetStateSpeed(float speed);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void DisableOtherComponent();
}
