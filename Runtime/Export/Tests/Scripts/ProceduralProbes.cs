using System;
using System.Collections.Generic;
using OrvikEngine;

// Procedural materials and textures as a script uses them; each probe
// reports what it saw as text, and the native test compares it with the
// engine's own values.
public static class ProceduralProbes
{
    static string Try(Action action)
    {
        try { action(); return "ok"; }
        catch (Exception e) { return e.GetType().FullName; }
    }

    static string Floats(params float[] values)
    {
        var texts = new List<string>();
        foreach (float value in values)
            texts.Add(value.ToString(System.Globalization.CultureInfo.InvariantCulture));
        return string.Join(" ", texts.ToArray());
    }

    // Every description: its fields in order, the two lists as counts and texts.
    public static string Descriptions(ProceduralMaterial material)
    {
        ProceduralPropertyDescription[] all = material.GetProceduralPropertyDescriptions();
        var seen = new List<string>();
        seen.Add("count " + all.Length);
        foreach (ProceduralPropertyDescription d in all)
            seen.Add(d.name + "|" + d.label + "|" + d.group + "|" + d.type + "|" + d.hasRange + "|" + Floats(d.minimum, d.maximum, d.step) + "|" +
                     d.enumOptions.Length + ":" + string.Join(",", d.enumOptions) + "|" + d.componentLabels.Length + ":" + string.Join(",", d.componentLabels));
        return string.Join(";", seen.ToArray());
    }

    public static string Getters(ProceduralMaterial m)
    {
        Vector4 v = m.GetProceduralVector("tint");
        Color c = m.GetProceduralColor("tint");
        Texture[] textures = m.GetGeneratedTextures();
        var kinds = new List<string>();
        foreach (Texture t in textures)
            kinds.Add(t == null ? "null" : t.GetType().Name + ":" + ((ProceduralTexture)t).GetProceduralOutputType());
        return string.Join(";", new string[] {
            "has " + m.HasProceduralProperty("tint") + " " + m.HasProceduralProperty("nothing"),
            "bool " + m.GetProceduralBoolean("flag") + " " + m.GetProceduralBoolean("nothing"),
            "float " + Floats(m.GetProceduralFloat("scale"), m.GetProceduralFloat("nothing")),
            "vector " + Floats(v.x, v.y, v.z, v.w),
            "color " + Floats(c.r, c.g, c.b, c.a),
            "enum " + m.GetProceduralEnum("mode"),
            "cached " + m.IsProceduralPropertyCached("tint") + " " + m.IsProceduralPropertyCached("scale"),
            "cacheSize " + (int)m.cacheSize,
            "rate " + m.animationUpdateRate,
            "processing " + m.isProcessing,
            "cachedData " + m.isCachedDataAvailable,
            "behavior " + m.loadingBehavior,
            "readable " + m.isReadable,
            "supported " + ProceduralMaterial.isSupported,
            "usage " + (int)ProceduralMaterial.substanceProcessorUsage,
            "textures " + string.Join(",", kinds.ToArray()),
            "byName " + (m.GetGeneratedTexture("second") == textures[1]) + " " + (m.GetGeneratedTexture("nothing") == null),
            "owner " + (((ProceduralTexture)textures[0]).GetProceduralMaterial() == m),
        });
    }

    public static string Preset(ProceduralMaterial m) { return m.preset; }
    public static void SetPreset(ProceduralMaterial m, string text) { m.preset = text; }

    // Queued values, applied by the generation the rebuild asks for.
    public static void SetInputs(ProceduralMaterial m, int round)
    {
        if (round == 0)
        {
            m.SetProceduralBoolean("flag", true);
            m.SetProceduralColor("tint", new Color { r = 0.125f, g = 0.25f, b = 0.375f, a = 0.5f });
            m.SetProceduralEnum("mode", 2);
            m.SetProceduralFloat("scale", 5);
        }
        else
            m.SetProceduralVector("tint", new Vector4 { x = 0.5f, y = 0.625f, z = 0.75f, w = 0.875f });
        m.RebuildTextures();
    }

    // One input by name, set then read back.
    public static float SetNamedFloat(ProceduralMaterial m, string input, int value)
    {
        m.SetProceduralFloat(input, value);
        return m.GetProceduralFloat(input);
    }

    public static void SetCached(ProceduralMaterial m, string input, bool cached) { m.CacheProceduralProperty(input, cached); }
    public static void ClearCache(ProceduralMaterial m) { m.ClearCache(); }

    public static void SetFields(ProceduralMaterial m, int rate, int cacheSize, int usage)
    {
        m.animationUpdateRate = rate;
        m.cacheSize = (ProceduralCacheSize)cacheSize;
        ProceduralMaterial.substanceProcessorUsage = (ProceduralProcessorUsage)usage;
    }

    public static bool SetLoadTimeGenerated(ProceduralMaterial m, bool value)
    {
        m.isLoadTimeGenerated = value;
        return m.isLoadTimeGenerated;
    }

    public static bool SetReadable(ProceduralMaterial m, bool value)
    {
        m.isReadable = value;
        return m.isReadable;
    }

    // A rebuild waits in the queue until the stop drops it.
    public static string RebuildAndStop(ProceduralMaterial m)
    {
        m.RebuildTextures();
        bool before = m.isProcessing;
        ProceduralMaterial.StopRebuilds();
        return before + " " + m.isProcessing;
    }

    // The texture's answers and its pixels (ignoring the block asked for)
    // as their count and the sum of every channel.
    public static string TextureState(ProceduralTexture t)
    {
        Color32[] pixels = t.GetPixels32(1, 1, 1, 1);
        long sum = 0;
        foreach (Color32 p in pixels)
            sum += p.r + p.g + p.b + p.a;
        return "alpha " + t.hasAlpha + ";generated " + t.HasBeenGenerated() + ";format " + (int)t.format + ";pixels " + pixels.Length + " " + sum;
    }

    // Every member of a destroyed material (and of a destroyed texture) raises.
    public static string Destroyed(ProceduralMaterial m, ProceduralTexture t)
    {
        OrvikEngine.Object.DestroyImmediate(t);
        OrvikEngine.Object.DestroyImmediate(m);
        var seen = new List<string>();
        object o = null;
        seen.Add(Try(() => o = m.GetProceduralPropertyDescriptions()));
        seen.Add(Try(() => o = m.HasProceduralProperty("tint")));
        seen.Add(Try(() => o = m.GetProceduralBoolean("flag")));
        seen.Add(Try(() => m.SetProceduralBoolean("flag", true)));
        seen.Add(Try(() => o = m.GetProceduralFloat("scale")));
        seen.Add(Try(() => m.SetProceduralFloat("scale", 1)));
        seen.Add(Try(() => o = m.GetProceduralVector("tint")));
        seen.Add(Try(() => m.SetProceduralVector("tint", new Vector4())));
        seen.Add(Try(() => o = m.GetProceduralColor("tint")));
        seen.Add(Try(() => m.SetProceduralColor("tint", new Color())));
        seen.Add(Try(() => o = m.GetProceduralEnum("mode")));
        seen.Add(Try(() => m.SetProceduralEnum("mode", 0)));
        seen.Add(Try(() => o = m.GetProceduralTexture("picture")));
        seen.Add(Try(() => m.SetProceduralTexture("picture", null)));
        seen.Add(Try(() => o = m.IsProceduralPropertyCached("tint")));
        seen.Add(Try(() => m.CacheProceduralProperty("tint", true)));
        seen.Add(Try(() => m.ClearCache()));
        seen.Add(Try(() => o = m.cacheSize));
        seen.Add(Try(() => m.cacheSize = ProceduralCacheSize.Unlimited));
        seen.Add(Try(() => o = m.animationUpdateRate));
        seen.Add(Try(() => m.animationUpdateRate = 1));
        seen.Add(Try(() => m.RebuildTextures()));
        seen.Add(Try(() => m.RebuildTexturesImmediately()));
        seen.Add(Try(() => o = m.isProcessing));
        seen.Add(Try(() => o = m.isCachedDataAvailable));
        seen.Add(Try(() => o = m.isLoadTimeGenerated));
        seen.Add(Try(() => m.isLoadTimeGenerated = true));
        seen.Add(Try(() => o = m.loadingBehavior));
        seen.Add(Try(() => o = m.preset));
        seen.Add(Try(() => m.preset = ""));
        seen.Add(Try(() => o = m.GetGeneratedTextures()));
        seen.Add(Try(() => o = m.GetGeneratedTexture("second")));
        seen.Add(Try(() => o = m.isReadable));
        seen.Add(Try(() => m.isReadable = true));
        seen.Add(Try(() => o = t.GetProceduralOutputType()));
        seen.Add(Try(() => o = t.GetProceduralMaterial()));
        seen.Add(Try(() => o = t.hasAlpha));
        seen.Add(Try(() => o = t.HasBeenGenerated()));
        seen.Add(Try(() => o = t.format));
        seen.Add(Try(() => o = t.GetPixels32(0, 0, 1, 1)));
        return string.Join(";", seen.ToArray());
    }
}
