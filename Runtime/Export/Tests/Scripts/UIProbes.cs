using System;
using System.Collections.Generic;
using System.Reflection;
using OrvikEngine;

// The UI canvas as a script uses it; each probe reports what it saw as text
// or hands back the object the native test looks at.
public static class UIProbes
{
    public static int willRenderCalls;

    static string Try(Action action)
    {
        try { action(); return "ok"; } catch (Exception e) { return e.GetType().FullName + ":" + e.Message; }
    }

    static Vector2 Point() { Vector2 p; p.x = 3; p.y = 4; return p; }

    static CanvasRenderer NewRenderer() { return new GameObject("ui element").AddComponent<CanvasRenderer>(); }

    // 16-bit sorting orders keep the low bits.
    public static string SortingOrders()
    {
        Canvas canvas = new GameObject("canvas").AddComponent<Canvas>();
        canvas.sortingOrder = 70000;
        int first = canvas.sortingOrder;
        canvas.sortingOrder = 40000;
        int second = canvas.sortingOrder;
        OrvikEngine.Object.DestroyImmediate(canvas.gameObject);
        return first + " " + second;
    }

    public static string AlphaKeepsTheTint()
    {
        CanvasRenderer r = NewRenderer();
        Color tint; tint.r = 0.25f; tint.g = 0.5f; tint.b = 0.75f; tint.a = 1.0f;
        r.SetColor(tint);
        r.SetAlpha(0.125f);
        Color c = r.GetColor();
        string text = c.r + " " + c.g + " " + c.b + " " + c.a + " " + r.GetAlpha();
        OrvikEngine.Object.DestroyImmediate(r.gameObject);
        return text;
    }

    public static CanvasRenderer VerticesFromArray(int length, int size)
    {
        CanvasRenderer r = NewRenderer();
        r.SetVertices(length < 0 ? null : new UIVertex[length], size);
        return r;
    }

    // A list whose raw fields a script has bent: its count set past its
    // array, below zero, or its array dropped.
    public static CanvasRenderer VerticesFromList(int added, int forcedSize, bool dropItems)
    {
        List<UIVertex> list = new List<UIVertex>();
        for (int i = 0; i < added; ++i)
            list.Add(new UIVertex());
        BindingFlags flags = BindingFlags.NonPublic | BindingFlags.Instance;
        if (forcedSize != added)
            typeof(List<UIVertex>).GetField("_size", flags).SetValue(list, forcedSize);
        if (dropItems)
            typeof(List<UIVertex>).GetField("_items", flags).SetValue(list, null);
        CanvasRenderer r = NewRenderer();
        r.SetVertices(list);
        return r;
    }

    public static void DestroyWithObject(Component component) { OrvikEngine.Object.DestroyImmediate(component.gameObject); }

    public static string UnattachedDepths()
    {
        CanvasRenderer r = NewRenderer();
        string text = r.relativeDepth + " " + r.absoluteDepth;
        OrvikEngine.Object.DestroyImmediate(r.gameObject);
        return text;
    }

    // Null and destroyed cameras reach the native test as null.
    public static string NullCameras()
    {
        Camera gone = new GameObject("camera").AddComponent<Camera>();
        OrvikEngine.Object.DestroyImmediate(gone.gameObject);
        bool a = false, b = false;
        string first = Try(() => a = RectTransformUtility.RectangleContainsScreenPoint(null, Point(), null));
        string second = Try(() => b = RectTransformUtility.RectangleContainsScreenPoint(null, Point(), gone));
        return first + " " + a + " " + second + " " + b;
    }

    public static string DestroyedObjects()
    {
        Canvas canvas = new GameObject("canvas").AddComponent<Canvas>();
        CanvasGroup group = canvas.gameObject.AddComponent<CanvasGroup>();
        CanvasRenderer renderer = NewRenderer();
        OrvikEngine.Object.DestroyImmediate(canvas.gameObject);
        OrvikEngine.Object.DestroyImmediate(renderer.gameObject);
        List<string> seen = new List<string>();
        seen.Add(Try(() => { float f = canvas.scaleFactor; }));
        seen.Add(Try(() => canvas.sortingOrder = 3));
        seen.Add(Try(() => { Rect r = canvas.pixelRect; }));
        seen.Add(Try(() => group.alpha = 0.5f));
        seen.Add(Try(() => renderer.SetColor(new Color())));
        seen.Add(Try(() => renderer.SetVertices(new List<UIVertex>())));
        seen.Add(Try(() => renderer.SetVertices(null, 0)));
        return string.Join("|", seen.ToArray());
    }

    public static string WillRenderCallsText() { return willRenderCalls.ToString(); }

    public static void ListenToWillRenderCanvases()
    {
        willRenderCalls = 0;
        Canvas.willRenderCanvases += () => { ++willRenderCalls; };
    }
}
