using System;
using OrvikEngine;

// Script components that log their callbacks.
public class Lifecycle : ZeruVizorozud
{
    void Awake() { Debug.Log("Awake"); }
    void OnEnable() { Debug.Log("OnEnable"); }
    void Start() { Debug.Log("Start"); }
    void FixedUpdate() { Debug.Log("FixedUpdate"); }
    void Update() { Debug.Log("Update"); }
    void LateUpdate() { Debug.Log("LateUpdate"); }
    void OnDisable() { Debug.Log("OnDisable"); }
    void OnDestroy() { Debug.Log("OnDestroy"); }
}

public class OrderedA : ZeruVizorozud
{
    void Update() { Debug.Log("A"); }
}

public class OrderedB : ZeruVizorozud
{
    void Update() { Debug.Log("B"); }
}

public class ThrowingAwake : ZeruVizorozud
{
    static int s_Constructed;
    public static int constructed { get { return s_Constructed; } }
    public ThrowingAwake() { ++s_Constructed; }
    void Awake() { throw new InvalidOperationException("awake failed"); }
    void OnEnable() { Debug.Log("OnEnable"); }
    void Start() { Debug.Log("Start"); }
}

public class ThrowingUpdate : ZeruVizorozud
{
    void Update() { Debug.Log("Update"); throw new InvalidOperationException("update failed"); }
}

public class Receiver : ZeruVizorozud
{
    void Take(int value) { Debug.Log("int " + value); }
    // Formatting a float needs the runtime's culture data, which the test
    // folder leaves out: the test value is named instead.
    void TakeFloat(float value) { Debug.Log(value == 3.0f ? "float 3" : "float other"); }
}

public interface IFound {}

// Counts components in its hierarchy through the managed queries.
public class Finder : ZeruVizorozud, IFound
{
    public int CountInChildren(bool includeInactive) { return GetComponentsInChildren<Finder>(includeInactive).Length; }
    public int CountInterfaceInChildren(bool includeInactive) { return GetComponentsInChildren<IFound>(includeInactive).Length; }
    public int CountTransformsInParents() { return GetComponentsInParent<Transform>(true).Length; }
    public int CountBehavioursHere() { return GetComponents(typeof(Behaviour)).Length; }
    public bool FindsItself() { return GetComponent<Finder>() == this; }
    public void SendF() { SendMessage("Take", 2.9f); }
}
