using System.Runtime.CompilerServices;
using OrvikEngine;

// Managed code of the audio bindings benchmarks.
public static class BenchAudio
{
    static float[] s_Samples;

    public static AudioSource MakeSource()
    {
        GameObject go = new GameObject("bench source");
        AudioSource source = go.AddComponent<AudioSource>();
        source.spatialBlend = 0;
        return source;
    }

    // A clip of 44,100 stereo frames made by the script (a ramp), and the
    // array GetData fills.
    public static AudioClip MakeClip()
    {
        AudioClip clip = AudioClip.Create("bench", 44100, 2, 44100, false);
        float[] ramp = new float[44100 * 2];
        for (int i = 0; i < ramp.Length; i++)
            ramp[i] = (i % 1000) / 1000.0f;
        clip.SetData(ramp, 0);
        s_Samples = new float[44100 * 2];
        return clip;
    }

    // The engine's AudioSource.volume set and read count times.
    public static float Volume(AudioSource source, int count)
    {
        float sum = 0;
        for (int i = 0; i < count; i++)
        {
            source.volume = (i & 1023) / 1024.0f;
            sum += source.volume;
        }
        return sum;
    }

    // Internal calls registered by the benchmark with the same arguments that do nothing.
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void EmptySetVolume(AudioSource source, float value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern float EmptyGetVolume(AudioSource source);

    public static float EmptyVolume(AudioSource source, int count)
    {
        float sum = 0;
        for (int i = 0; i < count; i++)
        {
            EmptySetVolume(source, (i & 1023) / 1024.0f);
            sum += EmptyGetVolume(source);
        }
        return sum;
    }

    // The engine's AudioClip.GetData of the whole clip, count times.
    public static float GetData(AudioClip clip, int count)
    {
        float last = 0;
        for (int i = 0; i < count; i++)
        {
            clip.GetData(s_Samples, 0);
            last += s_Samples[s_Samples.Length - 1];
        }
        return last;
    }
}
