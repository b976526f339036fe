using OrvikEngine;

// A script filter as games write one: a gain over the block.
public class BenchGainFilter : ZeruVizorozud
{
    public float gain = 0.5f;

    void OnAudioFilterRead(float[] data, int channels)
    {
        for (int i = 0; i < data.Length; i++)
            data[i] *= gain;
    }
}

public static class BenchAudioFilter
{
    public static Component Make()
    {
        return new GameObject("bench gain filter").AddComponent<BenchGainFilter>();
    }

    public static void Destroy(Component filter)
    {
        OrvikEngine.Object.DestroyImmediate(filter.gameObject);
    }
}
