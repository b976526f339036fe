using System;
using System.Collections.Generic;
using OrvikEngine;

// The legacy screen GUI as a script uses it, in a 200 x 100 window: a GUI
// texture over the window's middle quarter, (75, 37.5) to (125, 62.5) in
// pixels.
public static class GUIElementProbes
{
    static string Try(Action action)
    {
        try { action(); return "ok"; }
        catch (Exception e) { return e.GetType().FullName + ":" + e.Message; }
    }

    static Vector3 V(float x, float y, float z) { Vector3 v; v.x = x; v.y = y; v.z = z; return v; }
    static string R(Rect r) { return r.x + "," + r.y + "," + r.width + "," + r.height; }

    static GUITexture NewElement(string name)
    {
        GUITexture element = new GameObject(name).AddComponent<GUITexture>();
        element.transform.position = V(0.5f, 0.5f, 0);
        element.transform.localScale = V(0.25f, 0.25f, 1);
        return element;
    }

    static Camera NewCamera(string name, float viewportSize)
    {
        Camera camera = new GameObject(name).AddComponent<Camera>();
        Rect rect; rect.x = 0; rect.y = 0; rect.width = viewportSize; rect.height = viewportSize;
        camera.rect = rect;
        return camera;
    }

    // The element's rectangle against the window (no camera, or a destroyed
    // one) and against a camera on the window's lower-left quarter.
    public static string HitTests()
    {
        GUITexture element = NewElement("hit element");
        Camera quarter = NewCamera("quarter camera", 0.5f);
        Camera gone = NewCamera("gone camera", 0.5f);
        OrvikEngine.Object.DestroyImmediate(gone.gameObject);
        var seen = new List<string>();
        seen.Add(R(element.GetScreenRect()) + " " + R(element.GetScreenRect(quarter)));
        foreach (float z in new float[] { 0, 100, -5 })
            seen.Add(z + ":" + element.HitTest(V(100, 50, z)) + "," + element.HitTest(V(100, 50, z), quarter) + "," +
                element.HitTest(V(50, 25, z)) + "," + element.HitTest(V(50, 25, z), quarter) + "," + element.HitTest(V(100, 50, z), gone));
        // Left and bottom edges hit, right and top edges do not.
        seen.Add(element.HitTest(V(75, 37.5f, 0)) + "," + element.HitTest(V(125, 50, 0)) + "," + element.HitTest(V(100, 62.5f, 0)));
        OrvikEngine.Object.DestroyImmediate(quarter.gameObject);
        OrvikEngine.Object.DestroyImmediate(element.gameObject);
        seen.Add(Try(() => element.HitTest(V(100, 50, 0))) + "," + Try(() => element.GetScreenRect()));
        return string.Join(";", seen.ToArray());
    }

    public static string TextureSettings()
    {
        GUITexture element = NewElement("settings element");
        Color c; c.r = 0.25f; c.g = 0.5f; c.b = 1; c.a = 0.75f;
        element.color = c;
        Rect inset; inset.x = -4; inset.y = 2; inset.width = 8; inset.height = -6;
        element.pixelInset = inset;
        Texture2D image = new Texture2D(4, 4);
        element.texture = image;
        Color back = element.color;
        string seen = back.r + "," + back.g + "," + back.b + "," + back.a + " " + R(element.pixelInset) + " " + (element.texture == image) + " ";
        OrvikEngine.Object.DestroyImmediate(image);
        element.texture = image;
        seen += ((object)element.texture == null);
        OrvikEngine.Object.DestroyImmediate(element.gameObject);
        return seen;
    }

    // Every read is a new copy the script owns; only set_border writes back.
    public static string Borders()
    {
        GUITexture element = NewElement("border element");
        element.border = new RectOffset(1, 2, 3, 4);
        RectOffset first = element.border;
        RectOffset second = element.border;
        string seen = first.left + "," + first.right + "," + first.top + "," + first.bottom + " " + ReferenceEquals(first, second) + " ";
        first.left = 9;
        first.bottom = -1;
        seen += element.border.left + " ";
        element.border = first;
        RectOffset third = element.border;
        seen += third.left + "," + third.bottom + " " + Try(() => element.border = null);
        OrvikEngine.Object.DestroyImmediate(element.gameObject);
        // On a destroyed texture the offset is looked at first.
        seen += ";" + Try(() => element.border = null) + ";" + Try(() => element.border = new RectOffset()) + ";" +
            Try(() => { RectOffset b = element.border; });
        return seen;
    }

    static List<RectOffset> s_Held;
    static GUITexture s_BorderSource;

    // One copy, for the native test to find where the records live.
    public static RectOffset SampleBorder()
    {
        if (s_BorderSource == null)
        {
            s_BorderSource = NewElement("border source");
            s_BorderSource.border = new RectOffset(2, 0, 0, 0);
        }
        return s_BorderSource.border;
    }

    // Reads the border count times and keeps the copies.
    public static int HoldBorders(int count)
    {
        s_Held = new List<RectOffset>();
        int sum = 0;
        for (int i = 0; i < count; ++i)
        {
            RectOffset border = s_BorderSource.border;
            sum += border.left;
            s_Held.Add(border);
        }
        return sum;
    }

    // Collects what is garbage now, finalizers included.
    public static void Collect()
    {
        for (int i = 0; i < 2; ++i)
        {
            GC.Collect();
            GC.WaitForPendingFinalizers();
        }
    }

    // Lets go of the copies and collects them.
    public static void ReleaseBorders()
    {
        s_Held = null;
        Collect();
        OrvikEngine.Object.DestroyImmediate(s_BorderSource.gameObject);
        s_BorderSource = null;
    }

    // ---- the GUI layer of a full-window camera

    static GUILayer s_Layer;
    static GUITexture s_LayerElement;

    public static void MakeLayerScene()
    {
        Camera camera = NewCamera("layer camera", 1);
        s_Layer = camera.gameObject.AddComponent<GUILayer>();
        s_LayerElement = NewElement("layer element");
    }

    static string Hit(Vector3 position)
    {
        GUIElement hit = s_Layer.HitTest(position);
        return hit == null ? "null" : hit.name;
    }

    public static string LayerHits()
    {
        string seen = Hit(V(100, 50, 0)) + "," + Hit(V(100, 50, 50)) + "," + Hit(V(10, 10, 0)) + "," + Hit(V(500, 50, 0));
        GUILayer layer = s_Layer;
        OrvikEngine.Object.DestroyImmediate(s_LayerElement.gameObject);
        OrvikEngine.Object.DestroyImmediate(layer.gameObject);
        return seen + "," + Try(() => layer.HitTest(V(100, 50, 0)));
    }
}
