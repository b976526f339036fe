using System.Globalization;
using OrvikEngine;

// The audio scene's script, on its camera (which holds the listener). It fixes
// the frame rate at 60, one block of the audio settings' 800 frames at 48 kHz
// a frame, so that a mix into a file holds one second of sound per second of
// game time. Every frame it reads the listener's last output of both
// channels and shows its peak as the height of a bar per channel in front of
// the camera; every 30 frames it logs the mix's level (the peak and the root
// mean square of the two channels). It asks for a screenshot of frame 120,
// in the melody's second tone ("DemoAudioScreenshot.png", twice the size in
// batch mode), and quits at frame 240, once the melody has played (unless
// "-demo-stay").
public class DemoAudioMix : ZeruVizorozud
{
    const int kSamples = 1024;
    const int kLogEvery = 30;
    const int kScreenshotFrame = 120;
    const int kQuitFrame = 240;
    const float kBarHeight = 10.0f;

    readonly float[] m_Samples = new float[kSamples];
    Transform[] m_Bars = new Transform[2];
    int m_Frames;

    void Start()
    {
        Time.captureFramerate = 60;
        Light light = new GameObject("Demo Audio Light").AddComponent<Light>();
        light.type = LightType.Directional;
        light.transform.rotation = Quaternion.Euler(30, 20, 0);
        Shader lit = Shader.Find("Orvik/Lit");
        for (int channel = 0; channel < 2; ++channel)
        {
            GameObject bar = GameObject.CreatePrimitive(PrimitiveType.Cube);
            bar.name = channel == 0 ? "Demo Audio Left Level" : "Demo Audio Right Level";
            if (lit != null)
            {
                var material = new Material(lit);
                material.color = channel == 0 ? new Color { r = 0.2f, g = 0.8f, b = 0.3f, a = 1 } : new Color { r = 0.9f, g = 0.6f, b = 0.1f, a = 1 };
                bar.GetComponent<Renderer>().material = material;
            }
            m_Bars[channel] = bar.transform;
        }
        Show(0.0f, 0.0f);
    }

    void Show(float left, float right)
    {
        float[] levels = {left, right};
        for (int channel = 0; channel < 2; ++channel)
        {
            float height = 0.05f + kBarHeight * levels[channel];
            Vector3 at = transform.position + new Vector3(channel == 0 ? -1.0f : 1.0f, height * 0.5f - 3.5f, 8.0f);
            m_Bars[channel].position = at;
            m_Bars[channel].localScale = new Vector3(1.2f, height, 1.2f);
        }
    }

    // The peak and the sum of squares of one channel's last output.
    void Measure(int channel, out float peak, out double squares)
    {
        AudioListener.GetOutputData(m_Samples, channel);
        peak = 0.0f;
        squares = 0.0;
        foreach (float sample in m_Samples)
        {
            float size = sample < 0 ? -sample : sample;
            if (size > peak)
                peak = size;
            squares += sample * sample;
        }
    }

    void Update()
    {
        ++m_Frames;
        float left, right;
        double leftSquares, rightSquares;
        Measure(0, out left, out leftSquares);
        Measure(1, out right, out rightSquares);
        Show(left, right);
        if (m_Frames % kLogEvery == 0)
        {
            float peak = left > right ? left : right;
            double rms = System.Math.Sqrt((leftSquares + rightSquares) / (2 * kSamples));
            Debug.Log("DemoAudioMix frame " + m_Frames + " level: peak " + peak.ToString("0.000", CultureInfo.InvariantCulture) + ", rms " +
                      rms.ToString("0.000", CultureInfo.InvariantCulture) + " (left " + left.ToString("0.000", CultureInfo.InvariantCulture) +
                      ", right " + right.ToString("0.000", CultureInfo.InvariantCulture) + ")");
        }
        if (m_Frames == kScreenshotFrame)
            Application.CaptureScreenshot("DemoAudioScreenshot.png", DemoRun.ScreenshotFactor);
        if (m_Frames == kQuitFrame)
            DemoRun.Quit("DemoAudioMix quits after " + m_Frames + " frames");
    }
}
