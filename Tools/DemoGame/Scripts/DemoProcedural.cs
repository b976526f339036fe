using OrvikEngine;

// The procedural scene's script, on its camera: it fixes the frame rate,
// asks for screenshots of its fifth and ninth frames
// ("DemoProceduralScreenshot.png", "DemoProceduralScreenshot2.png": the baked,
// generated and cached checkers in a row, the animated gradient below, moved
// between the two) and quits at its sixty-first. Meanwhile it drives the
// generated checker from script: it logs the names of its inputs once, makes
// it readable (generated again at once) and logs the first pixel of its
// output, changes its seed and rebuilds it every 30 frames, and rebuilds the
// quad's own clone (taken with `renderer.material`, generated at once), which
// then has textures of its own.
public class DemoProcedural : ZeruVizorozud
{
    public const int kScreenshotFrame = 5;
    public const int kSecondScreenshotFrame = 9;
    public const int kPixelFrame = 20;
    public const int kRebuildPeriod = 30;
    public const int kCloneCheckFrame = 45;
    public const int kQuitFrame = 61;

    int m_Frames;
    ProceduralMaterial m_Generated;
    ProceduralMaterial m_Clone;

    void Start()
    {
        Time.captureFramerate = 50;
        Renderer quad = GameObject.Find("Demo Generated Quad").GetComponent<Renderer>();
        m_Generated = quad.sharedMaterial as ProceduralMaterial;
        if (m_Generated == null)
        {
            Debug.Log("DemoProcedural: the generated quad has no procedural material");
            return;
        }
        var names = new System.Collections.Generic.List<string>();
        foreach (ProceduralPropertyDescription description in m_Generated.GetProceduralPropertyDescriptions())
            names.Add(description.name);
        Debug.Log("DemoProcedural: inputs " + string.Join(",", names.ToArray()));
        // The readable copy of the pixels is kept from the next generation
        // on: generated before the first frame.
        m_Generated.isReadable = true;
        m_Generated.RebuildTexturesImmediately();
    }

    void Update()
    {
        ++m_Frames;
        if (m_Frames == kScreenshotFrame)
            Application.CaptureScreenshot("DemoProceduralScreenshot.png", DemoRun.ScreenshotFactor);
        if (m_Frames == kSecondScreenshotFrame)
            Application.CaptureScreenshot("DemoProceduralScreenshot2.png", 0);
        if (m_Generated != null)
            DriveGenerated();
        if (m_Frames == kQuitFrame)
            DemoRun.Quit("DemoProcedural: done after " + m_Frames + " frames");
    }

    void DriveGenerated()
    {
        if (m_Frames == kPixelFrame)
        {
            ProceduralTexture output = (ProceduralTexture)m_Generated.GetGeneratedTextures()[0];
            Color32[] pixels = output.GetPixels32(0, 0, output.width, output.height);
            Color32 first = pixels[0];
            Debug.Log("DemoProcedural: pixel " + first.r + " " + first.g + " " + first.b + " " + first.a + " of " + pixels.Length);
        }
        if (m_Frames % kRebuildPeriod == 0)
        {
            m_Generated.SetProceduralFloat("$randomseed", m_Frames);
            m_Generated.RebuildTextures();
            Debug.Log("DemoProcedural: rebuilt at frame " + m_Frames + " with seed " + m_Frames);
        }
        if (m_Frames == kRebuildPeriod)
        {
            m_Clone = GameObject.Find("Demo Generated Quad").GetComponent<Renderer>().material as ProceduralMaterial;
            if (m_Clone != null)
                m_Clone.RebuildTexturesImmediately();
        }
        if (m_Frames == kCloneCheckFrame && m_Clone != null)
        {
            Texture own = m_Clone.GetGeneratedTextures()[0];
            Texture shared = m_Generated.GetGeneratedTextures()[0];
            Debug.Log("DemoProcedural: clone " + (m_Clone != m_Generated) + " with textures of its own " + (own != shared) +
                      " generated " + ((ProceduralTexture)own).HasBeenGenerated());
        }
    }
}
