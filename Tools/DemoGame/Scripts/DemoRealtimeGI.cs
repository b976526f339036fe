using OrvikEngine;
using OrvikEngineInternal;

// The real-time GI scene's script, on its camera. It fixes the frame rate and,
// for its first frames, moves the point light a fixed angle along its circle
// around the cubes every frame (so that the GI scene manager sees one light
// change a frame) and pulses the left cube's emission; then the scene holds
// still and its lighting converges. At the start it raises the ambient
// intensity once and has the environment lighting worked out again, has the
// glowing cube's materials rendered into GI again; from frame 22 it shows the
// irradiance of the first GI instance in the debug overlay, held there.
// Every ten frames it logs the light probes' lit value half a unit above the
// ground's middle (the constant band of red, green and blue). Windowed, it asks for
// screenshots of frames 10 and 20 (the light a quarter circle apart, the glow
// at its dimmest and brightest) and 24 (the overlay); in batch mode for frame
// 20 at twice the size. It quits at frame 40 (unless "-demo-stay").
public class DemoRealtimeGI : ZeruVizorozud
{
    const float kRadius = 3.0f;
    const float kHeight = 2.0f;
    const float kDegreesPerFrame = 6.0f;
    const int kMovingFrames = 30;
    const int kPulseFrames = 20;
    const int kQuitFrame = 40;

    Transform m_Light;
    Renderer m_Glowing;
    int m_Frames;
    int m_Tick;
    bool m_BatchMode;

    void Start()
    {
        Time.captureFramerate = 50;
        m_BatchMode = System.Array.IndexOf(System.Environment.GetCommandLineArgs(), "-batchmode") >= 0;
        GameObject light = GameObject.Find("Demo GI Point Light");
        if (light != null)
            m_Light = light.transform;
        GameObject cube = GameObject.Find("Demo GI Cube Left");
        if (cube != null)
            m_Glowing = cube.GetComponent<Renderer>();

        RenderSettings.ambientIntensity = 1.25f;
        DynamicGI.UpdateEnvironment();
        if (m_Glowing != null)
            DynamicGI.UpdateMaterialsForRenderer(m_Glowing);
    }

    // The overlay fills the window but for a margin: it shows the first GI
    // instance's irradiance from frame 22, held there.
    static void ShowIrradiance()
    {
        GIDebugVisualisation.texType = GITextureType.Irradiance;
        GIDebugVisualisation.PlayCycleMode();
        GIDebugVisualisation.PauseCycleMode();
    }

    // The probes' constant band: coefficient 0 of each colour's nine.
    static float Band(OrvikEngine.Rendering.SphericalHarmonicsL2 probe, int colour)
    {
        System.Reflection.FieldInfo field = typeof(OrvikEngine.Rendering.SphericalHarmonicsL2).GetField(
            "c" + (colour * 9), System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance);
        return field != null ? (float)field.GetValue(probe) : float.NaN;
    }

    void LogLitValue()
    {
        OrvikEngine.Rendering.SphericalHarmonicsL2 probe;
        LightProbes.GetInterpolatedProbe(new Vector3(0, 0.5f, 0), null, out probe);
        System.Globalization.CultureInfo invariant = System.Globalization.CultureInfo.InvariantCulture;
        Debug.Log("DemoRealtimeGI frame " + m_Tick + " lit " + Band(probe, 0).ToString("0.000", invariant) + " " +
                  Band(probe, 1).ToString("0.000", invariant) + " " + Band(probe, 2).ToString("0.000", invariant));
    }

    void Update()
    {
        ++m_Tick;
        if (m_Tick == 22)
            ShowIrradiance();
        if (m_Tick % 10 == 0)
            LogLitValue();
        if (!m_BatchMode && (m_Tick == 10 || m_Tick == 20 || m_Tick == 24))
            Application.CaptureScreenshot("DemoRealtimeGIFrame" + m_Tick + ".png", 0);
        else if (m_BatchMode && m_Tick == 20)
            Application.CaptureScreenshot("DemoRealtimeGIFrame20.png", 2);
        else if (m_Tick == kQuitFrame)
            DemoRun.Quit("DemoRealtimeGI quits");
        if (m_Frames >= kMovingFrames)
            return;
        ++m_Frames;
        if (m_Light != null)
        {
            double angle = m_Frames * kDegreesPerFrame * System.Math.PI / 180.0;
            m_Light.position = new Vector3(kRadius * (float)System.Math.Cos(angle), kHeight, kRadius * (float)System.Math.Sin(angle));
        }
        if (m_Glowing != null)
        {
            // Bright and dark by turns, one pulse every kPulseFrames frames,
            // ending at its dimmest on the last moving frame.
            float phase = (float)System.Math.Cos(m_Frames * 2.0 * System.Math.PI / kPulseFrames);
            float glow = 0.35f + 0.3f * phase;
            Color colour; colour.r = glow; colour.g = glow * 0.45f; colour.b = glow * 0.1f; colour.a = 1;
            DynamicGI.SetEmissive(m_Glowing, colour);
        }
    }
}
