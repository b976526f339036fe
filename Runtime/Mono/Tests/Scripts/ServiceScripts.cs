using System;
using System.Collections;
using System.Collections.Generic;
using System.Reflection;
using OrvikEngine;

// Scripts of the subsystem callbacks, list queries, waits on operations and
// the liveness walk.
public class ContactScript : ZeruVizorozud
{
    void OnCollisionEnter(object collision) { Debug.Log(collision == null ? "enter null" : "enter " + collision); }
    void OnWillRenderObject() {}
}

public class AnimatedScript : ZeruVizorozud
{
    void OnCollisionStay2D(object collision) {}
    void OnAnimatorIK(int layer) {}
    void OnAnimatorMove() {}
}

public class HitInfo {}
public class OtherInfo {}

public class HitReceiver : ZeruVizorozud
{
    void OnControllerColliderHit(HitInfo hit) { Debug.Log("hit"); }
}

public class Resettable : ZeruVizorozud
{
    void Reset() { Debug.Log("Reset"); }
}

public class GUIScript : ZeruVizorozud
{
    public static bool s_Throw;
    void Start() { Debug.Log("Start"); }
    void OnGUI() { Debug.Log("OnGUI"); if (s_Throw) throw new InvalidOperationException("gui failed"); }
    void OnRenderObject() { Debug.Log("OnRenderObject"); }
    void OnRenderImage(RenderTexture source, RenderTexture destination) { Debug.Log(source == null && destination == null ? "OnRenderImage" : "OnRenderImage with textures"); }
    void OnAudioFilterRead(float[] data, int channels) {}
    public static void SetThrow(bool value) { s_Throw = value; }
}

namespace Tools
{
    public class Named : ZeruVizorozud {}
}

public class ListFinder : ZeruVizorozud
{
    // Fills a list whose backing array is larger than the result, then one
    // too small for it; returns the count and whether the rest was cleared.
    public string FillLists()
    {
        var large = new List<ListFinder>(8);
        for (int i = 0; i < 6; ++i)
            large.Add(this);
        var before = large.GetEnumerator();
        GetComponentsInChildren<ListFinder>(true, large);
        bool versionRaised = false;
        try { before.MoveNext(); } catch (InvalidOperationException) { versionRaised = true; }
        var items = (ListFinder[])typeof(List<ListFinder>).GetField("_items", BindingFlags.NonPublic | BindingFlags.Instance).GetValue(large);
        int cleared = 0;
        for (int i = large.Count; i < items.Length; ++i)
            cleared += items[i] == null ? 1 : 0;
        var small = new List<ListFinder>();
        GetComponentsInChildren<ListFinder>(false, small);
        return large.Count + " " + items.Length + " " + cleared + " " + versionRaised + " " + small.Count + " " + (small[0] == this);
    }

    public string ByName()
    {
        return (GetComponent("Transform") is Transform) + " " + (GetComponent("ListFinder") == this) + " " +
               (GetComponent("Tools.Named") != null) + " " + (GetComponent("") == null) + " " + (GetComponent("Nothing") == null);
    }
}

public class OperationWaiter : ZeruVizorozud
{
    public IEnumerator Wait(AsyncOperation operation)
    {
        Debug.Log("waiting");
        yield return operation;
        Debug.Log("resumed");
    }

    public void StartWait(AsyncOperation operation) { StartCoroutine(Wait(operation)); }
}

// The liveness walk's objects.
public class LiveTarget { public int id; public LiveTarget(int i) { id = i; } }
public struct Pair { public int number; public LiveTarget target; }
public class LiveHolder
{
    public object boxed;
    public LiveTarget[] array;
    public Pair pair;
    public Pair[] pairs;
    public List<LiveTarget> list;
    public LiveHolder self;
    public static LiveTarget s_Static;

    public static LiveHolder Build()
    {
        var holder = new LiveHolder();
        holder.boxed = new LiveTarget(1);
        holder.array = new LiveTarget[] { new LiveTarget(2), null };
        holder.pair.target = new LiveTarget(3);
        holder.pairs = new Pair[] { new Pair { target = new LiveTarget(4) } };
        holder.list = new List<LiveTarget> { new LiveTarget(5) };
        holder.self = holder;
        s_Static = new LiveTarget(6);
        new LiveTarget(7);
        return holder;
    }
}
