using System;
using OrvikEngine;
using OrvikEngine.Rendering;

// The render-to-texture scene's script, on the main camera. When it starts it
// makes an 8 x 8 checker texture, a temporary 256 x 192 render texture, a
// cube (a primitive, turned), a material of the game's unlit colour shader
// found by name and given the cube's colour, and a second camera "Demo RT
// Camera" with the main camera's pose rendering into the render texture
// before the main camera: its command buffer copies the checker over its
// target and draws the cube with the material. A command buffer on the main
// camera copies the render texture onto the screen at the end of its render.
// On its tenth frame it logs where the cube's centre lands on the screen and
// in the render texture, reads the render texture back there and on the
// checker and logs the colours, and asks for a screenshot
// ("DemoRenderTextureScreenshot.png"); it quits a few frames later.
public class DemoRenderTexture : ZeruVizorozud
{
    public const int kReadFrame = 10;
    public const int kQuitFrame = 15;
    public const int kTargetWidth = 256;
    public const int kTargetHeight = 192;

    int m_Frames;
    Texture2D m_Checker;
    RenderTexture m_Target;
    Material m_Material;
    GameObject m_Cube;
    Camera m_Camera;
    CommandBuffer m_Draw;
    CommandBuffer m_Blit;

    void Start()
    {
        Camera main = Camera.main;
        if (main == null)
        {
            Debug.Log("DemoRenderTexture found no main camera");
            return;
        }

        m_Checker = new Texture2D(8, 8, TextureFormat.RGBA32, false);
        m_Checker.filterMode = FilterMode.Point;
        Color32[] cells = new Color32[64];
        for (int i = 0; i < cells.Length; ++i)
            cells[i] = ((i % 8) + (i / 8)) % 2 == 0 ? C(200, 200, 200) : C(30, 90, 110);
        m_Checker.SetPixels32(cells);
        m_Checker.Apply();

        m_Target = RenderTexture.GetTemporary(kTargetWidth, kTargetHeight, 16);

        m_Cube = GameObject.CreatePrimitive(PrimitiveType.Cube);
        m_Cube.transform.position = new Vector3(1.0f, 0.5f, 0.0f);
        m_Cube.transform.rotation = Quaternion.Euler(20.0f, 35.0f, 0.0f);

        m_Material = new Material(Shader.Find("Demo/Unlit Colour"));
        m_Material.color = new Color { r = 1.0f, g = 0.6f, b = 0.2f, a = 1.0f };

        GameObject second = new GameObject("Demo RT Camera");
        second.transform.position = main.transform.position;
        second.transform.rotation = main.transform.rotation;
        m_Camera = second.AddComponent<Camera>();
        m_Camera.fieldOfView = main.fieldOfView;
        m_Camera.depth = main.depth - 1.0f;
        m_Camera.cullingMask = 0;
        m_Camera.targetTexture = m_Target;

        m_Draw = new CommandBuffer();
        m_Draw.name = "Demo RT Draw";
        m_Draw.Blit(m_Checker, BuiltinRenderTextureType.CurrentActive);
        m_Draw.DrawRenderer(m_Cube.GetComponent<Renderer>(), m_Material);
        m_Camera.AddCommandBuffer(RenderEventType.BeforeForwardOpaque, m_Draw);

        m_Blit = new CommandBuffer();
        m_Blit.name = "Demo RT Blit";
        m_Blit.Blit(m_Target, BuiltinRenderTextureType.CameraTarget);
        main.AddCommandBuffer(RenderEventType.AfterEverything, m_Blit);

        Debug.Log("DemoRenderTexture made a " + m_Target.width + " x " + m_Target.height + " render texture, the material " +
                  m_Material.shader.name + " and " + main.commandBufferCount + " command buffer on " + main.name);
    }

    void Update()
    {
        ++m_Frames;
        if (m_Camera == null)
            return;
        if (m_Frames == kReadFrame)
        {
            Vector3 centre = m_Cube.transform.position;
            Vector3 onScreen = Camera.main.WorldToScreenPoint(centre);
            Vector3 inTarget = m_Camera.WorldToScreenPoint(centre);
            Debug.Log("DemoRenderTexture cube centre at screen " + P(onScreen) + ", render texture " + P(inTarget));

            Texture2D read = new Texture2D(2, 1, TextureFormat.ARGB32, false);
            RenderTexture.active = m_Target;
            read.ReadPixels(new Rect { x = (int)inTarget.x, y = (int)inTarget.y, width = 1, height = 1 }, 0, 0);
            read.ReadPixels(new Rect { x = 2, y = 2, width = 1, height = 1 }, 1, 0);
            RenderTexture.active = null;
            read.Apply();
            Color32[] got = read.GetPixels32();
            Debug.Log("DemoRenderTexture read " + S(got[0]) + " at the cube centre and " + S(got[1]) + " on the checker");
            Destroy(read);
            Application.CaptureScreenshot("DemoRenderTextureScreenshot.png", 0);
        }
        if (m_Frames == kQuitFrame)
        {
            Debug.Log("DemoRenderTexture quits");
            Application.Quit();
        }
    }

    void OnDestroy()
    {
        if (m_Camera != null)
            m_Camera.RemoveAllCommandBuffers();
        if (Camera.main != null)
            Camera.main.RemoveAllCommandBuffers();
        if (m_Draw != null)
            m_Draw.Release();
        if (m_Blit != null)
            m_Blit.Release();
        if (m_Target != null)
            RenderTexture.ReleaseTemporary(m_Target);
    }

    static Color32 C(byte r, byte g, byte b)
    {
        return new Color32 { r = r, g = g, b = b, a = 255 };
    }

    static string S(Color32 c)
    {
        return "RGBA(" + c.r + ", " + c.g + ", " + c.b + ", " + c.a + ")";
    }

    static string P(Vector3 p)
    {
        return "(" + p.x.ToString("F1") + ", " + p.y.ToString("F1") + ", " + p.z.ToString("F1") + ")";
    }
}
