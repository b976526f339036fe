using System.Collections;
using OrvikEngine;

// Coroutines that log each resumption.
public class Waits : ZeruVizorozud
{
    public Coroutine inner;

    IEnumerator Start()
    {
        Debug.Log("start");
        yield return null;
        Debug.Log("after null");
        yield return new WaitForSeconds(0.1f);
        Debug.Log("after seconds");
        yield return new WaitForFixedUpdate();
        Debug.Log("after fixed");
        yield return new WaitForEndOfFrame();
        Debug.Log("after end of frame");
        inner = StartCoroutine(Inner());
        yield return inner;
        Debug.Log("after inner");
    }

    IEnumerator Inner()
    {
        Debug.Log("inner");
        yield return null;
        Debug.Log("inner done");
    }
}

public class Stoppable : ZeruVizorozud
{
    IEnumerator Loop(string label)
    {
        while (true)
        {
            Debug.Log(label);
            yield return null;
        }
    }

    public void StartLoops()
    {
        StartCoroutine("Loop", "a");
        StartCoroutine(Loop("b"));
    }

    public void StopByName() { StopCoroutine("Loop"); }
    public void StopAll() { StopAllCoroutines(); }

    IEnumerator Once() { Debug.Log("once"); yield break; }
    public bool StartOnceReturnsNull() { return StartCoroutine(Once()) == null; }
}

public class Invoker : ZeruVizorozud
{
    void Tick() { Debug.Log("Tick"); }
    void Tock() { Debug.Log("Tock"); }

    public void StartTicking()
    {
        InvokeRepeating("Tick", 0.01f, 0.05f);
        Invoke("Tock", 0.01f);
    }

    public void StopTicking() { CancelInvoke("Tick"); }

    public void BadRate()
    {
        try
        {
            InvokeRepeating("Tick", 0.0f, 0.00001f);
        }
        catch (OrvikException e)
        {
            Debug.Log("refused: " + e.Message);
        }
    }
}
