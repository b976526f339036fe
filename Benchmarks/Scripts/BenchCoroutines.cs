using System.Collections;

// The script of the coroutine benchmark: coroutines that yield null forever.
public class BenchCoroutines : OrvikEngine.ZeruVizorozud
{
    public void StartMany(int count)
    {
        for (int i = 0; i < count; i++)
            StartCoroutine(Loop());
    }

    IEnumerator Loop()
    {
        while (true)
            yield return null;
    }
}
