using System.Collections;
using System.Globalization;
using System.Runtime.CompilerServices;
using OrvikEngine;

public enum EventMood { Calm = 3, Loud = 7 }

// Receives clip events and notes each call in `calls`.
public class EventReceiver : ZeruVizorozud
{
    public string calls = "";
    public int stepsTaken;

    public string Calls() { return calls; }
    public int Steps() { return stepsTaken; }

    public void Hit(float value) { calls += value.ToString("0.0", CultureInfo.InvariantCulture) + " "; }
    public void Mood(EventMood mood) { calls += "mood" + (int)mood + " "; }
    public void Count(int value) { calls += "int" + value + " "; }
    public void Say(string text) { calls += "say:" + text + " "; }
    public void Point(GameObject target) { calls += (ReferenceEquals(target, null) ? "object:null" : "object:set") + " "; }
    public void Whole(AnimationEvent e) { calls += (ReferenceEquals(e, null) ? "null" : "event") + " "; }
    public void Two(int a, int b) { calls += "two "; }
    public void Bare() { calls += "bare "; }
    public void Clear() { calls += "clear "; ClearClipEvents(); }
    public IEnumerator Walk() { stepsTaken = 1; yield return null; stepsTaken = 2; }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern void ClearClipEvents();
}

public class OtherReceiver : ZeruVizorozud
{
    public string calls = "";
    public string Calls() { return calls; }
    public void Hit(float value) { calls += "other "; }
}
