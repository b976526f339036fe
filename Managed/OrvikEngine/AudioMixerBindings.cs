// The scripts' mixer classes: the mixer asset, its snapshots and its groups.
using System.Runtime.CompilerServices;

namespace OrvikEngine.Audio
{
    public sealed partial class AudioMixer : Object
    {
        // The group of another mixer this one plays into; null for the output.
        public extern AudioMixerGroup outputAudioMixerGroup { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        // The groups whose path holds the text, parents before children.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AudioMixerGroup[] FindMatchingGroups(string subPath);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AudioMixerSnapshot FindSnapshot(string name);
        // A weighted blend of this mixer's snapshots, one weight each.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void TransitionToSnapshots(AudioMixerSnapshot[] snapshots, float[] weights, float timeToReach);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool SetFloat(string name, float value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool ClearFloat(string name);
        // The value is left as it was when false is returned.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool GetFloat(string name, out float value);
    }

    public sealed partial class AudioMixerSnapshot : Object
    {
        public extern AudioMixer audioMixer { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void TransitionTo(float timeToReach);
    }

    public partial class AudioMixerGroup : Object
    {
        public extern AudioMixer audioMixer { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
