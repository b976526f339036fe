using System;
using System.Collections.Generic;
using OrvikEngine;

// The UI scene's script: it gives the scene's canvas elements their quads,
// colours, materials and textures through their canvas renderers (a checker,
// a half-transparent group over it, a mask clipping a bar, a nested canvas
// sorted above an element of its parent, a panel on the camera canvas and
// one on the world canvas), and lays out the label's text with a text
// generator from the canvases' willRenderCanvases event every frame: the
// overlay canvas's size, which a resized window changes. It asks for a
// screenshot of its tenth frame ("DemoUIScreenshot.png"), logs "DemoUI
// ready" a few frames later, and once the overlay canvas has been laid out
// at a new size asks for a second one ("DemoUIResized.png") and quits. In
// batch mode, where nothing is drawn but the camera and world canvases are
// still brought up to date, it quits by itself after kBatchFrames frames.
public class DemoUI : ZeruVizorozud
{
    public const int kScreenshotFrame = 10;
    public const int kReadyFrame = 15;
    public const int kBatchFrames = 30;
    // Frames between the new layout and its screenshot, and from there to the quit.
    const int kSettleFrames = 5;

    int m_Frames;
    int m_TextUpdates;
    bool m_Batch;
    bool m_Quitting;
    int m_ResizedFrame = -1;
    int m_QuitFrame = -1;
    RectTransform m_Overlay;
    Rect m_OverlayRect;
    CanvasRenderer m_Label;
    Font m_Font;
    TextGenerator m_Generator = new TextGenerator();
    List<UIVertex> m_TextVertices = new List<UIVertex>();

    void Start()
    {
        m_Batch = Array.IndexOf(Environment.GetCommandLineArgs(), "-batchmode") >= 0;
        Material plain = Canvas.GetDefaultCanvasMaterial();
        Material text = Canvas.GetDefaultCanvasTextMaterial();
        Texture checker = Find<Texture2D>("DemoUIChecker");
        Texture white = Find<Texture2D>("DemoUIWhite");
        Material clipped = Find<Material>("DemoUIClipped");

        Quad("Checker", C(255, 255, 255, 255), plain, checker);
        Quad("Faded", C(40, 220, 90, 255), plain, white);
        GameObject.Find("Faded").GetComponent<CanvasGroup>().alpha = 0.5f;
        Quad("Mask", C(90, 90, 110, 255), plain, white).isMask = true;
        Quad("Clipped", C(240, 60, 220, 255), clipped, white);
        Quad("On Top", C(250, 220, 40, 255), plain, white);
        // The nested canvas draws above the element of its parent that
        // covers it in the hierarchy.
        Canvas sorted = GameObject.Find("Sorted").GetComponent<Canvas>();
        sorted.overrideSorting = true;
        sorted.sortingOrder = 1;
        Quad("Under", C(120, 120, 130, 255), plain, white);
        Quad("Camera Panel", C(40, 110, 200, 255), plain, white);
        Quad("World Panel", C(240, 150, 40, 255), plain, checker);

        m_Font = Resources.GetBuiltinResource<Font>("Arial.ttf");
        m_Label = GameObject.Find("Label").GetComponent<CanvasRenderer>();
        m_Label.SetMaterial(text, Resources.GetBuiltinResource<Texture2D>("Arial.ttf"));
        m_Overlay = GameObject.Find("UI Overlay").GetComponent<RectTransform>();
        Canvas.willRenderCanvases += UpdateLabel;
        Debug.Log("DemoUI built its elements (materials " + plain.name + ", " + text.name + ", " + clipped.name + ")");
    }

    void OnDestroy()
    {
        Canvas.willRenderCanvases -= UpdateLabel;
        m_Generator.Dispose();
    }

    void Update()
    {
        ++m_Frames;
        Rect rect = m_Overlay.rect;
        if (rect.width != m_OverlayRect.width || rect.height != m_OverlayRect.height)
        {
            bool first = m_OverlayRect.width == 0 && m_OverlayRect.height == 0;
            m_OverlayRect = rect;
            Debug.Log("DemoUI overlay canvas " + (first ? "is " : "re-laid out to ") + Size(rect));
            if (!first && m_Frames > kReadyFrame)
                m_ResizedFrame = m_Frames + kSettleFrames;
        }
        if (m_Frames == kScreenshotFrame && !m_Batch)
            Application.CaptureScreenshot("DemoUIScreenshot.png", 0);
        if (m_Frames == kReadyFrame)
            Debug.Log("DemoUI ready (depths: checker " + DepthOf("Checker") + ", on top " + DepthOf("On Top") + ", under " + DepthOf("Under") + ")");
        if (m_Frames == m_ResizedFrame)
        {
            Application.CaptureScreenshot("DemoUIResized.png", 0);
            Debug.Log("DemoUI asked for the screenshot at " + Size(rect));
            m_QuitFrame = m_Frames + kSettleFrames;
        }
        if (m_Frames == m_QuitFrame)
            Quit("after the resized screenshot");
        if (m_Batch && m_Frames == kBatchFrames)
            Quit("after " + kBatchFrames + " frames in batch mode (label text updates: " + m_TextUpdates + ", label vertices: " +
                 m_TextVertices.Count + ", camera panel depth: " + DepthOf("Camera Panel") + ", world panel depth: " +
                 DepthOf("World Panel") + ")");
    }

    // Every frame, before the canvases are batched: the label's text anew.
    void UpdateLabel()
    {
        ++m_TextUpdates;
        TextGenerationSettings settings = new TextGenerationSettings();
        settings.font = m_Font;
        settings.color = new Color { r = 1, g = 1, b = 1, a = 1 };
        settings.fontSize = 20;
        settings.lineSpacing = 1;
        settings.textAnchor = TextAnchor.UpperRight;
        Rect rect = m_Label.GetComponent<RectTransform>().rect;
        settings.generationExtents = new Vector2 { x = rect.width, y = rect.height };
        settings.pivot = new Vector2 { x = 1, y = 1 };
        settings.horizontalOverflow = HorizontalWrapMode.Overflow;
        settings.verticalOverflow = VerticalWrapMode.Overflow;
        m_Generator.Populate("Orvik UI " + Size(m_Overlay.rect), settings);
        m_Generator.GetVertices(m_TextVertices);
        m_Label.SetVertices(m_TextVertices);
    }

    CanvasRenderer Quad(string name, Color32 colour, Material material, Texture texture)
    {
        GameObject go = GameObject.Find(name);
        CanvasRenderer renderer = go.GetComponent<CanvasRenderer>();
        Rect r = go.GetComponent<RectTransform>().rect;
        UIVertex[] quad = new UIVertex[4];
        float[] xs = { r.x, r.x, r.x + r.width, r.x + r.width };
        float[] ys = { r.y, r.y + r.height, r.y + r.height, r.y };
        for (int i = 0; i < 4; ++i)
        {
            quad[i].position = new Vector3 { x = xs[i], y = ys[i], z = 0 };
            quad[i].normal = new Vector3 { x = 0, y = 0, z = -1 };
            quad[i].color = colour;
            quad[i].uv0 = new Vector2 { x = i < 2 ? 0 : 1, y = i == 0 || i == 3 ? 0 : 1 };
        }
        renderer.SetVertices(quad, 4);
        renderer.SetMaterial(material, texture);
        return renderer;
    }

    static int DepthOf(string name)
    {
        return GameObject.Find(name).GetComponent<CanvasRenderer>().absoluteDepth;
    }

    static T Find<T>(string name) where T : OrvikEngine.Object
    {
        foreach (OrvikEngine.Object candidate in Resources.FindObjectsOfTypeAll(typeof(T)))
            if (candidate.name == name)
                return (T)candidate;
        Debug.Log("DemoUI found no " + typeof(T).Name + " " + name);
        return null;
    }

    static Color32 C(byte r, byte g, byte b, byte a)
    {
        return new Color32 { r = r, g = g, b = b, a = a };
    }

    static string Size(Rect rect)
    {
        return rect.width + " x " + rect.height;
    }

    void Quit(string why)
    {
        if (m_Quitting)
            return;
        m_Quitting = true;
        Debug.Log("DemoUI quits " + why);
        Application.Quit();
    }
}
