namespace OrvikEngine
{
    // The audio system's settings as scripts see them: here the event that
    // tells scripts the output configuration changed (the internal calls are
    // in AudioBindings.cs).
    public sealed partial class AudioSettings
    {
        public delegate void AudioConfigurationChangeHandler(bool deviceWasChanged);

        // Raised after the audio system was set up again: by a new
        // configuration, or because the output device changed.
        public static event AudioConfigurationChangeHandler OnAudioConfigurationChanged;

        // Called by the engine.
        internal static void InvokeOnAudioConfigurationChanged(bool deviceWasChanged)
        {
            if (OnAudioConfigurationChanged != null)
                OnAudioConfigurationChanged(deviceWasChanged);
        }
    }
}
