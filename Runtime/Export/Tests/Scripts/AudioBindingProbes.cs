using System;
using System.Collections.Generic;
using System.Globalization;
using OrvikEngine;
using OrvikEngine.Audio;

// Scripts driving sound as a game's scripts do: sources, clips, zones,
// filters, the listener, the settings and the microphone.
public static class AudioBindingProbes
{
    static string Outcome(Action action)
    {
        try
        {
            action();
            return "ok";
        }
        catch (NullReferenceException)
        {
            return "null";
        }
        catch (Exception e)
        {
            return e.GetType().Name + ": " + e.Message;
        }
    }

    static string Text(float value) { return value.ToString("R", CultureInfo.InvariantCulture); }

    static AudioSource s_Source;
    static AudioClip s_Clip;

    // Members called on components and a clip destroyed under their wrappers:
    // the calls that did not raise the null-reference exception.
    public static string DeadTargets()
    {
        GameObject go = new GameObject("dead");
        AudioSource source = go.AddComponent<AudioSource>();
        AudioReverbZone zone = go.AddComponent<AudioReverbZone>();
        AudioEchoFilter echo = go.AddComponent<AudioEchoFilter>();
        AudioChorusFilter chorus = go.AddComponent<AudioChorusFilter>();
        AudioReverbFilter reverb = go.AddComponent<AudioReverbFilter>();
        AudioLowPassFilter lowPass = go.AddComponent<AudioLowPassFilter>();
        AudioHighPassFilter highPass = go.AddComponent<AudioHighPassFilter>();
        AudioDistortionFilter distortion = go.AddComponent<AudioDistortionFilter>();
        AudioListener listener = go.AddComponent<AudioListener>();
        AudioClip clip = AudioClip.Create("dead", 100, 1, 8000, false);
        AudioClip live = AudioClip.Create("live", 100, 1, 8000, false);
        DestroyBoth(go, clip);
        float[] data = new float[4];
        float f = 0;
        var calls = new List<KeyValuePair<string, Action>>
        {
            new KeyValuePair<string, Action>("volume", () => f = source.volume),
            new KeyValuePair<string, Action>("set_volume", () => source.volume = 1),
            new KeyValuePair<string, Action>("Play", () => source.Play()),
            new KeyValuePair<string, Action>("PlayDelayed", () => source.PlayDelayed(1)),
            new KeyValuePair<string, Action>("Pause", () => source.Pause()),
            new KeyValuePair<string, Action>("isPlaying", () => f = source.isPlaying ? 1 : 0),
            new KeyValuePair<string, Action>("clip", () => source.clip = live),
            new KeyValuePair<string, Action>("timeSamples", () => f = source.timeSamples),
            new KeyValuePair<string, Action>("GetOutputData", () => source.GetOutputData(data, 0)),
            new KeyValuePair<string, Action>("PlayOneShot(clip)", () => source.PlayOneShot(live)),
            new KeyValuePair<string, Action>("PlayOneShot(null)", () => source.PlayOneShot(null)),
            new KeyValuePair<string, Action>("PlayOneShot(dead)", () => source.PlayOneShot(clip)),
            new KeyValuePair<string, Action>("pitch=2", () => source.pitch = 2),
            new KeyValuePair<string, Action>("pitch=NaN", () => source.pitch = float.NaN),
            new KeyValuePair<string, Action>("minVolume", () => f = source.minVolume),
            new KeyValuePair<string, Action>("set_maxVolume", () => source.maxVolume = 1),
            new KeyValuePair<string, Action>("rolloffFactor", () => f = source.rolloffFactor),
            new KeyValuePair<string, Action>("zone.room", () => zone.room = 1),
            new KeyValuePair<string, Action>("zone.reverbDelay", () => f = zone.reverbDelay),
            new KeyValuePair<string, Action>("echo.delay", () => echo.delay = 1),
            new KeyValuePair<string, Action>("chorus.rate", () => f = chorus.rate),
            new KeyValuePair<string, Action>("chorus.feedback", () => f = chorus.feedback),
            new KeyValuePair<string, Action>("set_chorus.feedback", () => chorus.feedback = 1),
            new KeyValuePair<string, Action>("reverb.reverbPreset", () => reverb.reverbPreset = 3),
            new KeyValuePair<string, Action>("lowPass", () => lowPass.cutoffFrequency = 1),
            new KeyValuePair<string, Action>("highPass", () => f = highPass.highpassResonanceQ),
            new KeyValuePair<string, Action>("distortion", () => distortion.distortionLevel = 1),
            new KeyValuePair<string, Action>("listener", () => listener.velocityUpdateMode = AudioVelocityUpdateMode.Fixed),
            new KeyValuePair<string, Action>("clip.samples", () => f = clip.samples),
            new KeyValuePair<string, Action>("clip.GetData", () => clip.GetData(data, 0)),
            new KeyValuePair<string, Action>("clip.SetData", () => clip.SetData(data, 0)),
            new KeyValuePair<string, Action>("clip.loadState", () => f = (int)clip.loadState),
        };
        var quiet = new List<string>();
        foreach (var call in calls)
        {
            string outcome = Outcome(call.Value);
            if (outcome != "null")
                quiet.Add(call.Key + " " + outcome);
        }
        DestroyBoth(live, null);
        return string.Join("; ", quiet.ToArray());
    }

    static void DestroyBoth(OrvikEngine.Object first, OrvikEngine.Object second)
    {
        OrvikEngine.Object.DestroyImmediate(first);
        if (second != null)
            OrvikEngine.Object.DestroyImmediate(second);
    }

    // A 2D source on a game object of its own playing a clip of constant
    // 0.5 for three seconds at 48,000 Hz, made by the script.
    public static void MakeSource()
    {
        GameObject go = new GameObject("probe source");
        s_Source = go.AddComponent<AudioSource>();
        s_Source.spatialBlend = 0;
        s_Clip = AudioClip.Create("level", 48000 * 3, 1, 48000, false);
        float[] level = new float[48000 * 3];
        for (int i = 0; i < level.Length; i++)
            level[i] = 0.5f;
        s_Clip.SetData(level, 0);
        s_Source.clip = s_Clip;
    }
    public static void DropSource()
    {
        if (s_Source != null)
            OrvikEngine.Object.DestroyImmediate(s_Source.gameObject);
        if (s_Clip != null)
            OrvikEngine.Object.DestroyImmediate(s_Clip);
        s_Source = null;
        s_Clip = null;
    }

    // "play N", "delayed S", "scheduled T": the source's play call; then
    // whether it counts as playing.
    public static string Start(string how, float value)
    {
        if (how == "play")
            s_Source.Play((ulong)value);
        else if (how == "delayed")
            s_Source.PlayDelayed(value);
        else
            s_Source.PlayScheduled(value);
        return s_Source.isPlaying ? "playing" : "stopped";
    }

    // The pitch set to a value on a live source (then read back) or on a destroyed one.
    public static string Pitch(float value, bool destroyed)
    {
        GameObject go = new GameObject("pitch");
        AudioSource source = go.AddComponent<AudioSource>();
        source.pitch = 2;
        if (destroyed)
            OrvikEngine.Object.DestroyImmediate(go);
        string outcome = Outcome(() => source.pitch = value);
        if (destroyed)
            return outcome;
        outcome += " " + Text(source.pitch);
        OrvikEngine.Object.DestroyImmediate(go);
        return outcome;
    }

    // SetData on a stereo clip of 1,000 frames of 9: the outcome, then the
    // first frame still 9 (frames written).
    public static string SetData(int length, int offset)
    {
        AudioClip clip = AudioClip.Create("stereo", 1000, 2, 8000, false);
        float[] nines = new float[2000];
        for (int i = 0; i < nines.Length; i++)
            nines[i] = 9;
        clip.SetData(nines, 0);
        float[] ones = new float[length];
        for (int i = 0; i < ones.Length; i++)
            ones[i] = 1;
        string outcome = Outcome(() => clip.SetData(ones, offset));
        float[] back = new float[2000];
        clip.GetData(back, 0);
        int frames = 0;
        while (frames < 1000 && back[2 * frames] == 1 && back[2 * frames + 1] == 1)
            frames++;
        OrvikEngine.Object.DestroyImmediate(clip);
        return outcome + " " + frames;
    }

    // GetData of a clip made without channels (its sound never made).
    public static string GetDataWithoutChannels(AudioClip clip)
    {
        float[] data = new float[8];
        return clip.GetData(data, 0).ToString();
    }

    // The listener's output of one channel into 512 floats: the outcome
    // and whether any value is not 0.
    public static string ListenerOutput(int channel, bool spectrum)
    {
        float[] samples = new float[512];
        string outcome =
            Outcome(() => { if (spectrum) AudioListener.GetSpectrumData(samples, channel, FFTWindow.Hanning); else AudioListener.GetOutputData(samples, channel); });
        bool any = false;
        foreach (float s in samples)
            any |= s != 0;
        return outcome + " " + (any ? "filled" : "empty");
    }

    // Each parameter set, then read back: "set read".
    public static string ZoneAndFilters()
    {
        GameObject go = new GameObject("zone");
        go.AddComponent<AudioSource>();
        AudioReverbZone zone = go.AddComponent<AudioReverbZone>();
        AudioEchoFilter echo = go.AddComponent<AudioEchoFilter>();
        AudioChorusFilter chorus = go.AddComponent<AudioChorusFilter>();
        zone.reverbPreset = 27;
        zone.reflectionsDelay = 0.75f;
        zone.reverbDelay = 0.75f;
        echo.delay = 500.9f;
        chorus.feedback = 0.7f;
        chorus.rate = 1.25f;
        string text = Text(zone.reflectionsDelay) + " " + Text(zone.reverbDelay) + " " + Text(echo.delay) + " " + Text(chorus.feedback) + " " +
                      Text(chorus.rate);
        s_Zone = zone;
        return text;
    }
    static AudioReverbZone s_Zone;
    public static AudioReverbZone LastZone() { return s_Zone; }
    // The reverb delay set, then read back.
    public static string SetZoneReverbDelay(float value)
    {
        s_Zone.reverbDelay = value;
        return Text(s_Zone.reverbDelay);
    }
    public static void DropZone()
    {
        if (s_Zone != null)
            OrvikEngine.Object.DestroyImmediate(s_Zone.gameObject);
        s_Zone = null;
    }

    // The configuration as scripts read it.
    public static string Configuration()
    {
        AudioConfiguration config = AudioSettings.GetConfiguration();
        return config.speakerMode + " " + config.dspBufferSize + " " + config.sampleRate + " " + config.numRealVoices + " " + config.numVirtualVoices;
    }
    // The configuration with another buffer length applied: Reset's answer,
    // then the buffer length the kit reports.
    public static string ResetBuffer(int length)
    {
        AudioConfiguration config = AudioSettings.GetConfiguration();
        config.dspBufferSize = length;
        bool applied = AudioSettings.Reset(config);
        int bufferLength, numBuffers;
        AudioSettings.GetDSPBufferSize(out bufferLength, out numBuffers);
        return applied + " " + bufferLength;
    }

    // Recording from the first device for a second: the clip's name, its
    // channels and whether the device counts as recording.
    public static string Record()
    {
        string[] devices = Microphone.devices;
        AudioClip clip = Microphone.Start(null, false, 1, 48000);
        if (clip == null)
            return string.Join(",", devices) + ": none";
        string text = string.Join(",", devices) + ": " + clip.name + " " + clip.channels + " " + Microphone.IsRecording(devices[0]);
        Microphone.End(devices[0]);
        text += " " + Microphone.IsRecording(devices[0]);
        OrvikEngine.Object.DestroyImmediate(clip);
        return text;
    }

    static AudioClip s_Recording;

    // A looping recording whose clip is kept past the call.
    public static string KeepRecording()
    {
        s_Recording = Microphone.Start(null, true, 1, 48000);
        return s_Recording == null ? "none" : s_Recording.name + " " + s_Recording.channels + " " + s_Recording.samples;
    }

    // The kept clip read, played and destroyed.
    public static string UseRecording()
    {
        if (s_Recording == null)
            return "none";
        float[] data = new float[16];
        string text = s_Recording.samples + " " + s_Recording.GetData(data, 0);
        AudioSource source = new GameObject("recording").AddComponent<AudioSource>();
        source.clip = s_Recording;
        source.Play();
        OrvikEngine.Object.DestroyImmediate(source.gameObject);
        OrvikEngine.Object.DestroyImmediate(s_Recording);
        s_Recording = null;
        return text;
    }
}

// Scripts driving mixers: searches, snapshot blends, exposed values and routing.
public static class AudioMixerProbes
{
    static string Names(OrvikEngine.Object[] objects)
    {
        var names = new List<string>();
        foreach (OrvikEngine.Object o in objects)
            names.Add(o == null ? "null" : o.name);
        return string.Join(",", names.ToArray());
    }

    static string Outcome(Action action)
    {
        try
        {
            action();
            return "ok";
        }
        catch (NullReferenceException)
        {
            return "null";
        }
        catch (Exception e)
        {
            return e.GetType().Name + ": " + e.Message;
        }
    }

    // One call on `mixer` (snapshots "Normal" and "Quiet"); `other` is a
    // second mixer with a snapshot of its own.
    public static string Run(string what, AudioMixer mixer, AudioMixer other)
    {
        AudioMixerSnapshot normal = mixer.FindSnapshot("Normal");
        AudioMixerSnapshot quiet = mixer.FindSnapshot("Quiet");
        switch (what)
        {
            case "groups":
                return Names(mixer.FindMatchingGroups("")) + "|" + Names(mixer.FindMatchingGroups("Mus")) + "|" + mixer.FindMatchingGroups("Zzz").Length;
            case "snapshots":
                return (normal != null ? normal.name : "none") + " " + (mixer.FindSnapshot("quiet") == null ? "none" : "found") + " " + normal.audioMixer.name +
                       " " + mixer.FindMatchingGroups("Drums")[0].audioMixer.name;
            case "foreign":
                return Outcome(() => mixer.TransitionToSnapshots(new[] { normal, other.FindSnapshot("Elsewhere") }, new[] { 0.5f, 0.5f }, 1));
            case "weights":
                return Outcome(() => mixer.TransitionToSnapshots(new[] { normal, quiet, normal }, new[] { 0.5f, 0.5f }, 1));
            case "blend":
                return Outcome(() => mixer.TransitionToSnapshots(new[] { normal, quiet }, new[] { 0.0f, 1.0f }, 0));
            case "nullElement":
                return Outcome(() => mixer.TransitionToSnapshots(new[] { normal, null }, new[] { 0.5f, 0.5f }, 1));
            case "getFloat":
            {
                float value = 7;
                bool found = mixer.GetFloat("NotExposed", out value);
                float music = 7;
                bool musicFound = mixer.GetFloat("MusicVolume", out music);
                return found + " " + value + " " + musicFound + " " + music;
            }
            case "setFloat":
                return mixer.SetFloat("MusicVolume", -20) + " " + mixer.SetFloat("NotExposed", 1);
            case "clearFloat":
                return mixer.ClearFloat("MusicVolume") + " " + mixer.ClearFloat("NotExposed");
            case "route":
            {
                AudioMixerGroup target = other.FindMatchingGroups("")[0];
                mixer.outputAudioMixerGroup = target;
                string routed = mixer.outputAudioMixerGroup == null ? "null" : mixer.outputAudioMixerGroup.name;
                mixer.outputAudioMixerGroup = null;
                return routed + " " + (mixer.outputAudioMixerGroup == null ? "null" : "group");
            }
            default:
                return "unknown " + what;
        }
    }

    // TransitionTo on a snapshot (its mixer possibly gone).
    public static string TransitionTo(AudioMixerSnapshot snapshot)
    {
        return Outcome(() => snapshot.TransitionTo(1));
    }
}

// Scripts driving movie textures.
public static class MovieProbes
{
    static string Text(float value) { return value.ToString("R", CultureInfo.InvariantCulture); }

    // Readiness (which may load the movie), the duration and the state of
    // the movie's clip.
    public static string Ready(MovieTexture movie)
    {
        bool ready = movie.isReadyToPlay;
        AudioClip clip = movie.audioClip;
        return ready + " " + Text(movie.duration) + " " + (clip == null ? "none" : ((int)clip.loadState).ToString());
    }

    // Looping play, pause, play again and stop: the playing flags on the way.
    public static string Play(MovieTexture movie)
    {
        movie.loop = true;
        movie.Play();
        string text = movie.isPlaying + " " + movie.loop;
        movie.Pause();
        text += " " + movie.isPlaying;
        movie.Play();
        movie.Stop();
        return text + " " + movie.isPlaying;
    }

    public static int LoadState(AudioClip clip) { return (int)clip.loadState; }
}
