// The scripts' movie textures: an Ogg movie playing into a texture, its sound
// through its own clip; and camera textures: a capture device's frames in a
// texture, the devices listed, the pixels read into arrays.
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

    public partial struct WebCamDevice
    {
        public string name { get { return m_Name; } }
        public bool isFrontFacing { get { return (m_Flags & 1) == 1; } }
    }

    public sealed partial class WebCamTexture : Texture
    {
        public WebCamTexture(string deviceName, int requestedWidth, int requestedHeight, int requestedFPS) { Internal_CreateWebCamTexture(this, deviceName, requestedWidth, requestedHeight, requestedFPS); }
        public WebCamTexture(string deviceName, int requestedWidth, int requestedHeight) { Internal_CreateWebCamTexture(this, deviceName, requestedWidth, requestedHeight, 0); }
        public WebCamTexture(string deviceName) { Internal_CreateWebCamTexture(this, deviceName, 0, 0, 0); }
        public WebCamTexture(int requestedWidth, int requestedHeight, int requestedFPS) { Internal_CreateWebCamTexture(this, "", requestedWidth, requestedHeight, requestedFPS); }
        public WebCamTexture(int requestedWidth, int requestedHeight) { Internal_CreateWebCamTexture(this, "", requestedWidth, requestedHeight, 0); }
        public WebCamTexture() { Internal_CreateWebCamTexture(this, "", 0, 0, 0); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CreateWebCamTexture(WebCamTexture self, string device, int requestedWidth, int requestedHeight, int requestedFPS);

        public void Play() { INTERNAL_CALL_Play(this); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Play(WebCamTexture self);
        public void Pause() { INTERNAL_CALL_Pause(this); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Pause(WebCamTexture self);
        public void Stop() { INTERNAL_CALL_Stop(this); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Stop(WebCamTexture self);

        public extern bool isPlaying { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        // Changing it does not restart a running capture.
        public extern string deviceName { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        // The requested values apply when the capture is next set up.
        public extern float requestedFPS { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int requestedWidth { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int requestedHeight { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        // The machine's cameras, then the registered devices.
        public static extern WebCamDevice[] devices { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)] public extern Color GetPixel(int x, int y);
        public Color[] GetPixels() { return GetPixels(0, 0, width, height); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern Color[] GetPixels(int x, int y, int blockWidth, int blockHeight);
        public Color32[] GetPixels32() { return GetPixels32(null); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern Color32[] GetPixels32(Color32[] colors);

        public extern int videoRotationAngle { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool videoVerticallyMirrored { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool didUpdateThisFrame { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
