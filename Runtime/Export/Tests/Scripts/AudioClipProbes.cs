using OrvikEngine;
using System.Reflection;

// Readers and position handlers of script-made clips, set on a clip's
// wrapper as a script's clip constructor would.
public static class AudioClipProbes
{
    static int s_Next;
    static int s_Calls;
    static int s_LastLength;
    static int s_LastPosition = -1;

    static void Set(AudioClip clip, string field, System.Delegate handler)
    {
        typeof(AudioClip).GetField(field, BindingFlags.NonPublic | BindingFlags.Instance).SetValue(clip, handler);
    }

    // Each sample the next step of a ramp: sample n holds (n % 1000) / 1000.
    public static void SetRamp(AudioClip clip)
    {
        s_Next = 0;
        s_Calls = 0;
        Set(clip, "m_PCMReaderCallback", new AudioClip.PCMReaderCallback(delegate(float[] data)
        {
            s_Calls++;
            s_LastLength = data.Length;
            for (int i = 0; i < data.Length; i++)
                data[i] = (s_Next++ % 1000) / 1000.0f;
        }));
        Set(clip, "m_PCMSetPositionCallback", new AudioClip.PCMSetPositionCallback(delegate(int position) { s_LastPosition = position; }));
    }

    public static void SetThrowing(AudioClip clip)
    {
        s_Calls = 0;
        Set(clip, "m_PCMReaderCallback", new AudioClip.PCMReaderCallback(delegate(float[] data)
        {
            s_Calls++;
            for (int i = 0; i < data.Length; i++)
                data[i] = 0.75f;
            throw new System.InvalidOperationException("probe reader failed");
        }));
    }

    public static int Calls() { return s_Calls; }
    public static int LastLength() { return s_LastLength; }
    public static int LastPosition() { return s_LastPosition; }
}
