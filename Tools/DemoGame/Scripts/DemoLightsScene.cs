using System;
using OrvikEngine;

// The scene of lights and sprites' script, on the main camera. When it starts
// it makes a dim directional light, a warm point light (colour and intensity
// set here, range 12) and a second point light far behind the camera that
// lights only layer 9; a lit cube (a primitive over "Orvik/Lit"); a LOD group
// of three cubes (red, green, blue) whose third level it forces; a sprite over
// a 4 x 4 checker texture made here, on a sprite renderer with a cyan tint; a
// GUI texture near the top of the screen, white (the texture's own colours)
// over an 8 x 8 texture with a one-texel frame, given a two-pixel border, and
// the camera's GUI layer; a realtime reflection probe rendered from the
// script. It logs the
// light counts of Light.GetLights, the LOD group's level count, the sprite's
// size, the GUI texture's border and what the GUI layer finds at its centre.
// Every frame it polls the probe's render and logs the frame it finished on;
// on frame 10 it asks for a screenshot ("DemoLightsScreenshot.png") and
// quits on frame 15.
public class DemoLightsScene : ZeruVizorozud
{
    public const int kShotFrame = 10;
    public const int kQuitFrame = 15;

    int m_Frames;
    int m_ProbeRender = -1;
    bool m_ProbeLogged;
    ReflectionProbe m_Probe;
    GUITexture m_GUITexture;

    void Start()
    {
        Camera main = Camera.main;
        if (main == null)
        {
            Debug.Log("DemoLightsScene found no main camera");
            return;
        }

        Light fill = new GameObject("Demo Fill Light").AddComponent<Light>();
        fill.type = LightType.Directional;
        fill.transform.rotation = Quaternion.Euler(30.0f, -20.0f, 0.0f);
        fill.intensity = 0.35f;

        Light point = new GameObject("Demo Point Light").AddComponent<Light>();
        point.type = LightType.Point;
        point.transform.position = new Vector3(0.0f, 2.0f, -2.5f);
        point.range = 12.0f;
        point.color = new Color { r = 1.0f, g = 0.85f, b = 0.6f, a = 1.0f };
        point.intensity = 1.6f;

        Light far = new GameObject("Demo Far Light").AddComponent<Light>();
        far.type = LightType.Point;
        far.transform.position = new Vector3(0.0f, 0.0f, -40.0f);
        far.range = 1.0f;
        far.cullingMask = 1 << 9;

        Debug.Log("DemoLightsScene point light " + C(point.color) + " intensity " + point.intensity.ToString("F2"));
        Debug.Log("DemoLightsScene GetLights point/0 " + Light.GetLights(LightType.Point, 0).Length + ", point/9 " +
                  Light.GetLights(LightType.Point, 9).Length + ", directional/0 " + Light.GetLights(LightType.Directional, 0).Length +
                  ", spot/0 " + Light.GetLights(LightType.Spot, 0).Length);

        Shader lit = Shader.Find("Orvik/Lit");
        GameObject cube = MakeCube("Demo Lit Cube", lit, new Color { r = 0.6f, g = 0.6f, b = 0.6f, a = 1.0f });
        cube.transform.position = new Vector3(-1.8f, 0.7f, 0.0f);
        cube.transform.rotation = Quaternion.Euler(20.0f, 35.0f, 0.0f);

        GameObject group = new GameObject("Demo LOD Group");
        group.transform.position = new Vector3(1.8f, 0.7f, 0.0f);
        LODGroup lods = group.AddComponent<LODGroup>();
        Color[] levelColours = {new Color { r = 1.0f, g = 0.2f, b = 0.2f, a = 1.0f }, new Color { r = 0.2f, g = 1.0f, b = 0.2f, a = 1.0f },
                                new Color { r = 0.2f, g = 0.4f, b = 1.0f, a = 1.0f }};
        LOD[] levels = new LOD[3];
        float[] heights = {0.6f, 0.3f, 0.1f};
        for (int i = 0; i < 3; ++i)
        {
            GameObject level = MakeCube("Demo LOD " + i, lit, levelColours[i]);
            level.transform.SetParent(group.transform, false);
            level.transform.rotation = Quaternion.Euler(20.0f, -35.0f, 0.0f);
            levels[i] = new LOD(heights[i], new Renderer[] {level.GetComponent<Renderer>()});
        }
        lods.SetLODS(levels);
        lods.RecalculateBounds();
        lods.ForceLOD(2);
        Debug.Log("DemoLightsScene LOD group has " + lods.lodCount + " levels, level 2 forced");

        Texture2D checker = new Texture2D(4, 4, TextureFormat.RGBA32, false);
        checker.filterMode = FilterMode.Point;
        Color32[] cells = new Color32[16];
        for (int i = 0; i < cells.Length; ++i)
            cells[i] = ((i % 4) + (i / 4)) % 2 == 0 ? C32(255, 255, 255) : C32(128, 128, 128);
        checker.SetPixels32(cells);
        checker.Apply();
        Sprite sprite = Sprite.Create(checker, new Rect { x = 0, y = 0, width = 4, height = 4 }, new Vector2 { x = 0.5f, y = 0.5f }, 4.0f);
        GameObject spriteObject = new GameObject("Demo Sprite");
        spriteObject.transform.position = new Vector3(0.0f, -1.4f, 0.0f);
        spriteObject.transform.localScale = new Vector3(1.5f, 1.5f, 1.0f);
        SpriteRenderer spriteRenderer = spriteObject.AddComponent<SpriteRenderer>();
        spriteRenderer.sprite = sprite;
        spriteRenderer.color = new Color { r = 0.3f, g = 0.9f, b = 1.0f, a = 1.0f };
        Debug.Log("DemoLightsScene sprite " + sprite.rect.width + " x " + sprite.rect.height + " pixels, " +
                  (sprite.bounds.extents.x * 2.0f).ToString("F2") + " units wide, tint " + C(spriteRenderer.color));

        Texture2D plate = new Texture2D(8, 8, TextureFormat.RGBA32, false);
        plate.filterMode = FilterMode.Point;
        Color32[] plateCells = new Color32[64];
        for (int i = 0; i < plateCells.Length; ++i)
        {
            int x = i % 8, y = i / 8;
            plateCells[i] = x == 0 || y == 0 || x == 7 || y == 7 ? C32(250, 220, 40) : C32(160, 40, 160);
        }
        plate.SetPixels32(plateCells);
        plate.Apply();
        GameObject guiObject = new GameObject("Demo GUI Texture");
        guiObject.transform.position = new Vector3(0.5f, 0.85f, 0.0f);
        guiObject.transform.localScale = new Vector3(0.0f, 0.0f, 1.0f);
        m_GUITexture = guiObject.AddComponent<GUITexture>();
        m_GUITexture.texture = plate;
        m_GUITexture.color = new Color { r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f };
        m_GUITexture.pixelInset = new Rect { x = -48, y = -32, width = 96, height = 64 };
        RectOffset border = m_GUITexture.border;
        border.left = 2;
        border.right = 2;
        border.top = 2;
        border.bottom = 2;
        m_GUITexture.border = border;
        main.gameObject.AddComponent<GUILayer>();
        Debug.Log("DemoLightsScene GUI texture border " + m_GUITexture.border);

        GameObject probeObject = new GameObject("Demo Probe");
        m_Probe = probeObject.AddComponent<ReflectionProbe>();
        m_Probe.mode = ReflectionProbeSource.Realtime;
        m_Probe.refreshMode = ReflectionProbeRefresh.ViaScripting;
        m_Probe.timeSlicingMode = ReflectionProbeSlicing.NoTimeSlicing;
        m_Probe.resolution = 16;
        m_Probe.size = new Vector3(10.0f, 10.0f, 10.0f);
        m_ProbeRender = m_Probe.RenderProbe();
        Debug.Log("DemoLightsScene probe render scheduled, again the same: " + (m_Probe.RenderProbe() == m_ProbeRender) +
                  ", finished now: " + m_Probe.IsFinishedRendering(m_ProbeRender));
    }

    void Update()
    {
        ++m_Frames;
        if (m_Probe == null)
            return;
        if (!m_ProbeLogged && m_Probe.IsFinishedRendering(m_ProbeRender))
        {
            m_ProbeLogged = true;
            Debug.Log("DemoLightsScene probe render finished by frame " + m_Frames);
        }
        if (m_Frames == kShotFrame)
        {
            Rect box = m_GUITexture.GetScreenRect();
            Vector3 centre = new Vector3(box.x + box.width * 0.5f, box.y + box.height * 0.5f, 0.0f);
            GUIElement hit = Camera.main.GetComponent<GUILayer>().HitTest(centre);
            GUIElement miss = Camera.main.GetComponent<GUILayer>().HitTest(new Vector3(5.0f, 5.0f, 0.0f));
            Debug.Log("DemoLightsScene GUI texture at " + R(box) + ", hit at its centre: " + (hit == null ? "nothing" : hit.name) +
                      ", in a corner: " + (miss == null ? "nothing" : miss.name));
            Application.CaptureScreenshot("DemoLightsScreenshot.png", 0);
        }
        if (m_Frames == kQuitFrame)
        {
            Debug.Log("DemoLightsScene quits");
            Application.Quit();
        }
    }

    static GameObject MakeCube(string name, Shader shader, Color colour)
    {
        GameObject cube = GameObject.CreatePrimitive(PrimitiveType.Cube);
        cube.name = name;
        Material material = new Material(shader);
        material.color = colour;
        cube.GetComponent<Renderer>().material = material;
        return cube;
    }

    static Color32 C32(byte r, byte g, byte b)
    {
        return new Color32 { r = r, g = g, b = b, a = 255 };
    }

    static string C(Color c)
    {
        return "(" + c.r.ToString("F2") + ", " + c.g.ToString("F2") + ", " + c.b.ToString("F2") + ", " + c.a.ToString("F2") + ")";
    }

    static string R(Rect r)
    {
        return "(" + r.x.ToString("F0") + ", " + r.y.ToString("F0") + ", " + r.width.ToString("F0") + ", " + r.height.ToString("F0") + ")";
    }
}
