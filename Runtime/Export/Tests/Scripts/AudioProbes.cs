using System.Collections.Generic;
using System.Runtime.CompilerServices;
using OrvikEngine;

// A handler of the audio configuration event, as a script writes one; it
// notes each call with its argument and the native callback depth, and may
// set a new configuration from inside the callback.
public static class AudioProbes
{
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool ApplyConfiguration();
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int NativeState();

    static List<string> s_Seen = new List<string>();
    static bool s_Reconfigure;

    static void OnChanged(bool deviceWasChanged)
    {
        s_Seen.Add(deviceWasChanged + " " + NativeState());
        if (s_Reconfigure)
            ApplyConfiguration();
    }

    public static void Listen(bool reconfigure)
    {
        s_Seen.Clear();
        s_Reconfigure = reconfigure;
        AudioSettings.OnAudioConfigurationChanged -= OnChanged;
        AudioSettings.OnAudioConfigurationChanged += OnChanged;
    }

    public static string StopListening()
    {
        AudioSettings.OnAudioConfigurationChanged -= OnChanged;
        return string.Join(";", s_Seen.ToArray());
    }
}
