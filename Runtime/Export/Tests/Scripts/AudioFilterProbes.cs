using OrvikEngine;

// Script filters as scripts write them: a gain that notes the blocks it sees,
// and one that throws after overwriting its block.
public class ProbeGainFilter : ZeruVizorozud
{
    public float gain = 0.5f;
    public int blocks;
    public int lastLength;
    public int lastChannels;

    void OnAudioFilterRead(float[] data, int channels)
    {
        blocks++;
        lastLength = data.Length;
        lastChannels = channels;
        for (int i = 0; i < data.Length; i++)
            data[i] *= gain;
    }
}

public class ProbeThrowingFilter : ZeruVizorozud
{
    public int blocks;

    void OnAudioFilterRead(float[] data, int channels)
    {
        blocks++;
        for (int i = 0; i < data.Length; i++)
            data[i] = 0.0f;
        throw new System.InvalidOperationException("probe filter failed");
    }
}

// A generator: writes a sine of 1000 Hz at half scale into every block.
public class ProbeSineGenerator : ZeruVizorozud
{
    double m_Phase;

    void OnAudioFilterRead(float[] data, int channels)
    {
        for (int i = 0; i + channels <= data.Length; i += channels)
        {
            float value = 0.5f * (float)System.Math.Sin(m_Phase);
            m_Phase += 2.0 * System.Math.PI * 1000.0 / 48000.0;
            for (int c = 0; c < channels; ++c)
                data[i + c] = value;
        }
    }
}

// A generator that notes whether another filter's block was running when its
// own began.
public class ProbeOverlapFilter : ZeruVizorozud
{
    static int s_Inside;
    static int s_Overlaps;
    public int blocks;

    void OnAudioFilterRead(float[] data, int channels)
    {
        if (System.Threading.Interlocked.Increment(ref s_Inside) > 1)
            System.Threading.Interlocked.Increment(ref s_Overlaps);
        blocks++;
        for (int i = 0; i < data.Length; i++)
            data[i] = 0.25f * (float)System.Math.Sin(i * 0.05);
        System.Threading.Interlocked.Decrement(ref s_Inside);
    }

    public static int Overlaps { get { return s_Overlaps; } }
}

// A gain that sleeps inside its block, noting when it went in and whether it
// is still there.
public class ProbeSleepingFilter : ZeruVizorozud
{
    static int s_Entered;
    static int s_Inside;
    public float gain = 0.5f;

    void OnAudioFilterRead(float[] data, int channels)
    {
        System.Threading.Interlocked.Increment(ref s_Inside);
        System.Threading.Interlocked.Exchange(ref s_Entered, 1);
        System.Threading.Thread.Sleep(100);
        for (int i = 0; i < data.Length; i++)
            data[i] *= gain;
        System.Threading.Interlocked.Decrement(ref s_Inside);
    }

    // "entered inside": whether a block began since the last look, and how
    // many blocks are running now.
    public static string Take()
    {
        return System.Threading.Interlocked.Exchange(ref s_Entered, 0) + " " + System.Threading.Interlocked.CompareExchange(ref s_Inside, 0, 0);
    }
}

public static class AudioFilterProbes
{
    public static Component Make(string kind)
    {
        GameObject go = new GameObject("probe filter " + kind);
        if (kind == "gain")
            return go.AddComponent<ProbeGainFilter>();
        return go.AddComponent<ProbeThrowingFilter>();
    }

    // A gain added to an existing game object (a listener's, say).
    public static Component AddGain(GameObject go)
    {
        return go.AddComponent<ProbeGainFilter>();
    }

    public static Component AddGenerator(GameObject go)
    {
        return go.AddComponent<ProbeSineGenerator>();
    }

    public static Component AddSleeping(GameObject go)
    {
        return go.AddComponent<ProbeSleepingFilter>();
    }

    public static string SleepingSeen()
    {
        return ProbeSleepingFilter.Take();
    }

    public static Component AddOverlap(GameObject go)
    {
        return go.AddComponent<ProbeOverlapFilter>();
    }

    // "blocks length channels" of the gain, "blocks overlaps" of the overlap
    // probe, "blocks" of the thrower.
    public static string Seen(Component filter)
    {
        ProbeGainFilter gain = filter as ProbeGainFilter;
        if (gain != null)
            return gain.blocks + " " + gain.lastLength + " " + gain.lastChannels;
        ProbeOverlapFilter overlap = filter as ProbeOverlapFilter;
        if (overlap != null)
            return overlap.blocks + " " + ProbeOverlapFilter.Overlaps;
        return ((ProbeThrowingFilter)filter).blocks.ToString();
    }

    public static void Destroy(Component filter)
    {
        OrvikEngine.Object.DestroyImmediate(filter.gameObject);
    }
}
