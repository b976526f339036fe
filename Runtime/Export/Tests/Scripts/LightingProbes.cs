using System;
using System.Collections.Generic;
using OrvikEngine;

// Lights, reflection probes and light probe groups as a script uses them;
// each probe reports what it saw as text or hands back the object the native
// test looks at.
public static class LightingProbes
{
    static string Try(Action action)
    {
        try { action(); return "ok"; }
        catch (Exception e) { return e.GetType().FullName + ":" + e.Message; }
    }

    static Light NewLight(string name, LightType type, int mask)
    {
        Light light = new GameObject(name).AddComponent<Light>();
        light.type = type;
        light.cullingMask = mask;
        return light;
    }

    static Light DestroyedLight()
    {
        Light light = new GameObject("gone light").AddComponent<Light>();
        OrvikEngine.Object.DestroyImmediate(light.gameObject);
        return light;
    }

    // Each setter with the value a script gives, and what the light reads back.
    public static string Clamps()
    {
        Light light = NewLight("clamped light", LightType.Spot, -1);
        var seen = new List<string>();
        Action<string, Action, Func<float>> row = (name, set, get) => { set(); seen.Add(name + "=" + get()); };
        row("intensity 9", () => light.intensity = 9, () => light.intensity);
        row("intensity -1", () => light.intensity = -1, () => light.intensity);
        row("intensity NaN", () => light.intensity = float.NaN, () => light.intensity);
        row("range -5", () => light.range = -5, () => light.range);
        row("range NaN", () => light.range = float.NaN, () => light.range);
        row("range 12.5", () => light.range = 12.5f, () => light.range);
        row("spotAngle 200", () => light.spotAngle = 200, () => light.spotAngle);
        row("spotAngle 0.5", () => light.spotAngle = 0.5f, () => light.spotAngle);
        row("cookieSize -3", () => light.cookieSize = -3, () => light.cookieSize);
        row("bounceIntensity -2", () => light.bounceIntensity = -2, () => light.bounceIntensity);
        row("shadowBias 20", () => light.shadowBias = 20, () => light.shadowBias);
        row("shadowStrength -1", () => light.shadowStrength = -1, () => light.shadowStrength);
        OrvikEngine.Object.DestroyImmediate(light.gameObject);
        return string.Join(";", seen.ToArray());
    }

    // Struct, enum and flag members carry their values both ways.
    public static string RoundTrips()
    {
        Light light = NewLight("round trip light", LightType.Point, 0x0F0);
        Color c; c.r = 0.25f; c.g = 0.5f; c.b = 0.75f; c.a = 1;
        light.color = c;
        light.shadows = LightShadowType.Soft;
        light.shadowNormalBias = 7;
        light.renderMode = LightImportance.NotImportant;
        light.alreadyLightmapped = true;
        light.type = LightType.Directional;
        Color back = light.color;
        string seen = back.r + "," + back.g + "," + back.b + " " + light.shadows + " " + light.shadowNormalBias + " " + light.renderMode + " " +
            light.alreadyLightmapped + " " + light.type + " " + light.cullingMask + " " + (light.cookie == null) + " " + (light.flare == null);
        OrvikEngine.Object.DestroyImmediate(light.gameObject);
        return seen;
    }

    // The soft-shadow members never look at the light; everything else raises.
    public static string DestroyedLightMembers()
    {
        Light gone = DestroyedLight();
        string seen = gone.shadowSoftness + " " + gone.shadowSoftnessFade + " ";
        seen += Try(() => gone.shadowSoftness = 1) + " " + Try(() => gone.shadowSoftnessFade = 2) + " ";
        seen += Try(() => { float x = gone.intensity; }) + " " + Try(() => gone.range = 1);
        return seen;
    }

    // The value is checked first: the argument exception also on a destroyed light.
    public static string RenderModes()
    {
        Light light = NewLight("mode light", LightType.Point, -1);
        Light gone = DestroyedLight();
        string seen = Try(() => light.renderMode = (LightImportance)3) + ";" + Try(() => light.renderMode = (LightImportance)(-1)) + ";" +
            light.renderMode + ";" + Try(() => gone.renderMode = (LightImportance)3) + ";" + Try(() => gone.renderMode = LightImportance.Important) +
            ";" + Try(() => light.renderMode = LightImportance.Important) + ";" + light.renderMode;
        OrvikEngine.Object.DestroyImmediate(light.gameObject);
        return seen;
    }

    static string Names(Light[] lights)
    {
        var names = new List<string>();
        foreach (Light light in lights)
            if (light.name.StartsWith("listed "))
                names.Add(light.name.Substring(7));
        return string.Join(",", names.ToArray());
    }

    // Point and spot lights on layers 0, 1 and 31 (and all): the result for
    // each layer a script might pass, in the light manager's order.
    public static string ListsByTypeAndLayer()
    {
        var made = new List<Light>();
        made.Add(NewLight("listed p1", LightType.Point, 1 << 1));
        made.Add(NewLight("listed p0", LightType.Point, 1 << 0));
        made.Add(NewLight("listed s1", LightType.Spot, 1 << 1));
        made.Add(NewLight("listed pAll", LightType.Point, -1));
        made.Add(NewLight("listed p31", LightType.Point, 1 << 31));
        Light off = NewLight("listed off", LightType.Point, -1);
        off.enabled = false;
        made.Add(off);
        var seen = new List<string>();
        foreach (int layer in new int[] { 1, 33, -31, 0, 31, -1, int.MinValue + 1 })
            seen.Add(layer + ":" + Names(Light.GetLights(LightType.Point, layer)));
        seen.Add("spot 1:" + Names(Light.GetLights(LightType.Spot, 1)));
        seen.Add("area:" + Light.GetLights(LightType.Area, 1).Length);
        foreach (Light light in made)
            OrvikEngine.Object.DestroyImmediate(light.gameObject);
        return string.Join(";", seen.ToArray());
    }

    // A square cookie on a spot light stays; a flat one on a point light is
    // dropped by the light's check; null and a destroyed texture clear.
    public static string Cookies()
    {
        Light spot = NewLight("cookie spot", LightType.Spot, -1);
        Light point = NewLight("cookie point", LightType.Point, -1);
        Texture2D square = new Texture2D(4, 4);
        spot.cookie = square;
        point.cookie = square;
        string seen = (spot.cookie == square) + " " + ((object)point.cookie == null) + " ";
        spot.cookie = null;
        seen += ((object)spot.cookie == null) + " ";
        spot.cookie = square;
        OrvikEngine.Object.DestroyImmediate(square);
        spot.cookie = square;
        seen += ((object)spot.cookie == null);
        OrvikEngine.Object.DestroyImmediate(spot.gameObject);
        OrvikEngine.Object.DestroyImmediate(point.gameObject);
        return seen;
    }

    public static int SetAndReadPixelLightCount(int count)
    {
        Light.pixelLightCount = count;
        return Light.pixelLightCount;
    }

    // ---- reflection probes

    public static ReflectionProbe NewProbe(int mode)
    {
        ReflectionProbe probe = new GameObject("script probe").AddComponent<ReflectionProbe>();
        probe.mode = (ReflectionProbeSource)mode;
        return probe;
    }

    public static void DestroyProbe(ReflectionProbe probe) { OrvikEngine.Object.DestroyImmediate(probe.gameObject); }

    static string V(Vector3 v) { return v.x + "," + v.y + "," + v.z; }
    static Vector3 V(float x, float y, float z) { Vector3 v; v.x = x; v.y = y; v.z = z; return v; }

    // Values go to the fields unchecked.
    public static string ProbeFields()
    {
        ReflectionProbe probe = NewProbe(0);
        probe.transform.position = V(10, 0, 0);
        probe.resolution = -1;
        probe.size = V(2, 4, 6);
        probe.center = V(1, 0, 0);
        probe.nearClipPlane = -3;
        probe.importance = -7;
        probe.intensity = 2.5f;
        probe.hdr = false;
        probe.boxProjection = true;
        probe.refreshMode = (ReflectionProbeRefresh)9;
        probe.timeSlicingMode = ReflectionProbeSlicing.NoTimeSlicing;
        probe.clearFlags = 2;
        probe.cullingMask = -2;
        Color c; c.r = 0.5f; c.g = 0; c.b = 1; c.a = 0.25f;
        probe.backgroundColor = c;
        Bounds b = probe.bounds;
        Color back = probe.backgroundColor;
        string seen = probe.resolution + " " + V(probe.size) + " " + V(probe.center) + " " + probe.nearClipPlane + " " + probe.importance + " " +
            probe.intensity + " " + probe.hdr + " " + probe.boxProjection + " " + (int)probe.refreshMode + " " + probe.timeSlicingMode + " " +
            probe.clearFlags + " " + probe.cullingMask + " " + back.r + "," + back.a + " | " + V(b.center) + " " + V(b.extents);
        DestroyProbe(probe);
        return seen;
    }

    public static string DestroyedProbe()
    {
        ReflectionProbe probe = NewProbe(0);
        DestroyProbe(probe);
        return Try(() => probe.resolution = 1) + ";" + Try(() => probe.RenderProbe()) + ";" + Try(() => probe.IsFinishedRendering(0));
    }

    // A baked texture set, read back, then cleared by null and by a destroyed texture.
    public static string BakedTextures()
    {
        ReflectionProbe probe = NewProbe(0);
        Cubemap cube = new Cubemap(4, TextureFormat.RGBA32, false);
        probe.bakedTexture = cube;
        string seen = (probe.bakedTexture == cube) + " " + (probe.texture == cube) + " ";
        probe.bakedTexture = null;
        seen += (probe.bakedTexture == null) + " ";
        probe.customBakedTexture = cube;
        probe.mode = ReflectionProbeSource.Custom;
        seen += (probe.customBakedTexture == cube) + " " + (probe.texture == cube) + " ";
        OrvikEngine.Object.DestroyImmediate(cube);
        probe.customBakedTexture = cube;
        seen += ((object)probe.customBakedTexture == null);
        DestroyProbe(probe);
        return seen;
    }

    public static int RenderProbe(ReflectionProbe probe) { return probe.RenderProbe(); }
    public static bool IsFinishedRendering(ReflectionProbe probe, int id) { return probe.IsFinishedRendering(id); }

    // Null and destroyed textures pass as null; the blend's answer comes back.
    public static string BlendWithoutTextures()
    {
        Cubemap gone = new Cubemap(4, TextureFormat.RGBA32, false);
        OrvikEngine.Object.DestroyImmediate(gone);
        bool result = false;
        string seen = Try(() => result = ReflectionProbe.BlendCubemap(null, gone, 0.5f, null));
        return seen + " " + result;
    }

    // ---- light probe groups

    public static string ProbePositions()
    {
        LightProbeGroup group = new GameObject("script group").AddComponent<LightProbeGroup>();
        Vector3[] live = group.probePositions;
        group.probePositions = new Vector3[] { V(1, 2, 3) };
        Vector3[] after = group.probePositions;
        OrvikEngine.Object.DestroyImmediate(group.gameObject);
        Vector3[] gone = null;
        string raised = Try(() => { gone = group.probePositions; group.probePositions = null; });
        return live.GetType().Name + " " + live.Length + " " + after.Length + " " + (live != after) + " " + raised + " " + gone.Length;
    }
}
