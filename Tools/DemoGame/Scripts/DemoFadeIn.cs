using OrvikEngine;

// Fades the music in over its first second: each frame of a block is scaled
// by the time played so far (at the demo's 48 kHz), linearly from 0 to 1.
public class DemoFadeIn : ZeruVizorozud
{
    const int kFadeFrames = 48000;
    int m_Frames;

    void OnAudioFilterRead(float[] data, int channels)
    {
        for (int i = 0; i + channels <= data.Length; i += channels)
        {
            float gain = m_Frames >= kFadeFrames ? 1.0f : (float)m_Frames / kFadeFrames;
            for (int c = 0; c < channels; ++c)
                data[i + c] *= gain;
            if (m_Frames < kFadeFrames)
                m_Frames++;
        }
    }
}
