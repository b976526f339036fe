// The scripts' movie textures: an Ogg movie playing into a texture, its sound
// through its own clip.
using System.Runtime.CompilerServices;

namespace OrvikEngine
{
    public sealed partial class MovieTexture : Texture
    {
        public void Play() { INTERNAL_CALL_Play(this); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Play(MovieTexture self);
        public void Stop() { INTERNAL_CALL_Stop(this); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Stop(MovieTexture self);
        public void Pause() { INTERNAL_CALL_Pause(this); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Pause(MovieTexture self);

        public extern AudioClip audioClip { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool loop { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool isPlaying { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        // A movie from a download loads on the first call that has enough of it.
        public extern bool isReadyToPlay { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        // Seconds; -1 while not known.
        public extern float duration { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
