using System;
using System.Reflection;
using OrvikEngine;
using OrvikEngine.Rendering;

// The render, quality, screen and lightmap settings as a script uses them;
// each probe reports what it saw as text.
public static class RenderSettingsProbes
{
    const BindingFlags kHiddenStatic = BindingFlags.NonPublic | BindingFlags.Static;

    static string Try(Action action)
    {
        try { action(); return "ok"; }
        catch (TargetInvocationException e) { return e.InnerException.GetType().FullName + ":" + e.InnerException.Message; }
        catch (Exception e) { return e.GetType().FullName + ":" + e.Message; }
    }

    static Color C(float r, float g, float b, float a) { Color c; c.r = r; c.g = g; c.b = b; c.a = a; return c; }
    static string S(Color c) { return c.r + "," + c.g + "," + c.b + "," + c.a; }

    static Texture2D DestroyedTexture()
    {
        Texture2D texture = new Texture2D(2, 2);
        OrvikEngine.Object.DestroyImmediate(texture);
        return texture;
    }

    // ---- render settings

    // The ambient light is the sky colour alone; the skybox amount is the intensity.
    public static string AmbientAliases()
    {
        RenderSettings.ambientSkyColor = C(0.1f, 0.1f, 0.1f, 1);
        RenderSettings.ambientEquatorColor = C(0.2f, 0.3f, 0.4f, 1);
        RenderSettings.ambientGroundColor = C(0.5f, 0.6f, 0.7f, 1);
        RenderSettings.ambientLight = C(0.25f, 0.5f, 0.75f, 1);
        string seen = S(RenderSettings.ambientSkyColor) + ";" + S(RenderSettings.ambientLight) + ";" + S(RenderSettings.ambientEquatorColor) + ";" +
                      S(RenderSettings.ambientGroundColor) + ";";
        RenderSettings.ambientSkyboxAmount = 0.25f;
        seen += RenderSettings.ambientIntensity + "," + RenderSettings.ambientSkyboxAmount + ";";
        RenderSettings.ambientIntensity = 0.75f;
        seen += RenderSettings.ambientIntensity + "," + RenderSettings.ambientSkyboxAmount;
        return seen;
    }

    public static void SetAmbientProbe(int first)
    {
        SphericalHarmonicsL2 probe = new SphericalHarmonicsL2();
        probe.Clear();
        probe.AddAmbientLight(C(first, first, first, 1));
        RenderSettings.ambientProbe = probe;
    }

    public static string FogAndReset()
    {
        RenderSettings.fog = true;
        RenderSettings.fogMode = 2;
        RenderSettings.fogDensity = 0.5f;
        RenderSettings.fogColor = C(1, 0, 0, 1);
        RenderSettings.fogStartDistance = 3;
        RenderSettings.fogEndDistance = 30;
        string seen = RenderSettings.fog + " " + RenderSettings.fogMode + " " + RenderSettings.fogDensity + " " + S(RenderSettings.fogColor) + " " +
                      RenderSettings.fogStartDistance + " " + RenderSettings.fogEndDistance + ";";
        typeof(RenderSettings).GetMethod("Reset", kHiddenStatic).Invoke(null, null);
        seen += RenderSettings.fog + " " + RenderSettings.fogMode + " " + RenderSettings.fogDensity + ";";
        OrvikEngine.Object settings = (OrvikEngine.Object)typeof(RenderSettings).GetMethod("GetRenderSettings", kHiddenStatic).Invoke(null, null);
        seen += (settings is RenderSettings) + " " + settings.GetInstanceID();
        return seen;
    }

    // A destroyed material or cube map stores null.
    public static string DestroyedSkyboxAndReflection()
    {
        // The shader made from text holds the recording device's states: it
        // goes with the material, before the test's device does.
        Material material = new Material(ShaderProbes.kTwoPassShader);
        Shader shader = material.shader;
        RenderSettings.skybox = material;
        string seen = (RenderSettings.skybox == material) + " ";
        OrvikEngine.Object.DestroyImmediate(material);
        OrvikEngine.Object.DestroyImmediate(shader);
        RenderSettings.skybox = material;
        seen += (RenderSettings.skybox == null) + " ";
        Cubemap cube = new Cubemap(4, TextureFormat.ARGB32, false);
        RenderSettings.customReflection = cube;
        seen += (RenderSettings.customReflection == cube) + " ";
        OrvikEngine.Object.DestroyImmediate(cube);
        RenderSettings.customReflection = cube;
        seen += (RenderSettings.customReflection == null);
        return seen;
    }

    // ---- quality settings

    public static string SetQualityLevel(int index, int apply)
    {
        QualitySettings.SetQualityLevel(index, apply != 0);
        return QualitySettings.GetQualityLevel() + " " + QualitySettings.currentLevel;
    }

    public static string StepLevels()
    {
        QualitySettings.SetQualityLevel(5, false);
        QualitySettings.IncreaseLevel();
        string seen = QualitySettings.currentLevel + " ";
        QualitySettings.currentLevel = 0;
        QualitySettings.DecreaseLevel(true);
        seen += QualitySettings.currentLevel + " ";
        QualitySettings.IncreaseLevel(false);
        seen += QualitySettings.currentLevel + " " + QualitySettings.names.Length + " " + QualitySettings.names[0] + " " + QualitySettings.names[5];
        return seen;
    }

    // The per-level properties read the current level's values.
    public static string PerLevelValues()
    {
        QualitySettings.SetQualityLevel(1, false);
        QualitySettings.pixelLightCount = 7;
        QualitySettings.softVegetation = true;
        QualitySettings.lodBias = 2.5f;
        string seen = QualitySettings.pixelLightCount + " " + QualitySettings.softVegetation + " " + QualitySettings.lodBias + ";";
        QualitySettings.SetQualityLevel(2, false);
        seen += (QualitySettings.pixelLightCount != 7) + " " + QualitySettings.lodBias + ";";
        QualitySettings.SetQualityLevel(1, false);
        seen += QualitySettings.pixelLightCount + " " + QualitySettings.softVegetation + " " + QualitySettings.lodBias;
        return seen;
    }

    public static int SetQueuedFrames(int frames)
    {
        QualitySettings.maxQueuedFrames = frames;
        return QualitySettings.maxQueuedFrames;
    }

    public static string ColorSpaces()
    {
        return QualitySettings.desiredColorSpace + " " + QualitySettings.activeColorSpace;
    }

    // ---- screen

    public static void SetFullScreen(int value) { Screen.fullScreen = value != 0; }

    public static string ScreenState()
    {
        string seen = Screen.width + "x" + Screen.height + " " + Screen.fullScreen + " " + Screen.dpi + ";";
        Resolution current = Screen.currentResolution;
        seen += current.width + "x" + current.height + "@" + current.refreshRate + ";";
        foreach (Resolution mode in Screen.resolutions)
            seen += mode.width + "x" + mode.height + "@" + mode.refreshRate + " ";
        Screen.SetResolution(640, 480, false);
        Screen.sleepTimeout = 30;
        Screen.orientation = 3;
        seen += ";" + Screen.sleepTimeout + " " + Screen.orientation;
        return seen;
    }

    public static string Autorotation()
    {
        Screen.autorotateToLandscapeLeft = true;
        Screen.autorotateToPortraitUpsideDown = true;
        Screen.autorotateToPortraitUpsideDown = false;
        return Screen.autorotateToPortrait + " " + Screen.autorotateToPortraitUpsideDown + " " + Screen.autorotateToLandscapeLeft + " " +
               Screen.autorotateToLandscapeRight;
    }

    // ---- lightmap settings

    public static string LightmapModes()
    {
        string seen = Try(() => LightmapSettings.lightmapsModeLegacy = 3) + ";";
        seen += Try(() => LightmapSettings.lightmapsModeLegacy = 4) + ";";
        seen += Try(() => LightmapSettings.lightmapsModeLegacy = -1) + ";";
        seen += Try(() => LightmapSettings.lightmapsMode = 2) + ";";
        seen += Try(() => LightmapSettings.lightmapsMode = 3) + ";";
        seen += Try(() => LightmapSettings.lightmapsMode = -1) + ";";
        return seen + LightmapSettings.lightmapsMode;
    }

    static LightmapData Entry(Texture2D lightmap, Texture2D indirect)
    {
        LightmapData data = new LightmapData();
        data.lightmap = lightmap;
        data.indirectLightmap = indirect;
        return data;
    }

    // Three entries in, read back; the native side checks the list.
    public static string SetAndReadLightmaps(Texture2D a, Texture2D b)
    {
        LightmapSettings.lightmaps = new LightmapData[] { Entry(a, b), Entry(null, a), Entry(DestroyedTexture(), b) };
        LightmapData[] read = LightmapSettings.lightmaps;
        string seen = read.Length + ";";
        foreach (LightmapData data in read)
            seen += (data.lightmap == null ? "null" : data.lightmap == a ? "a" : "b") + "/" +
                    (data.indirectLightmap == null ? "null" : data.indirectLightmap == a ? "a" : "b") + " ";
        return seen;
    }

    public static string NullElementAtTwo(Texture2D a)
    {
        return Try(() => LightmapSettings.lightmaps = new LightmapData[] { Entry(a, a), Entry(a, null), null, Entry(null, a) });
    }

    public static void ClearLightmaps() { LightmapSettings.lightmaps = null; }

    public static string ResetLightmapSettings()
    {
        LightmapSettings.lightmapsMode = 0;
        typeof(LightmapSettings).GetMethod("Reset", kHiddenStatic).Invoke(null, null);
        return LightmapSettings.lightmapsMode.ToString();
    }

    // ---- light probes

    // The out-probe is pre-filled with 7: what the call leaves there.
    public static string InterpolatedProbe()
    {
        SphericalHarmonicsL2 probe = new SphericalHarmonicsL2();
        probe.Clear();
        probe.AddAmbientLight(C(7, 7, 7, 1));
        SphericalHarmonicsL2 before = probe;
        LightProbes.GetInterpolatedProbe(new Vector3(), null, out probe);
        return probe.Equals(before) ? "untouched" : "written";
    }

    public static string ProbeAsset()
    {
        LightProbes probes = LightmapSettings.lightProbes;
        if (probes == null)
            return "none";
        string seen = probes.count + " " + probes.cellCount + " " + probes.positions.Length + " " + probes.positions[1].x + " " + probes.bakedProbes.Length + ";";
        seen += Try(() => probes.bakedProbes = new SphericalHarmonicsL2[probes.count - 1]) + ";";
        SphericalHarmonicsL2[] baked = new SphericalHarmonicsL2[probes.count];
        baked[2].AddAmbientLight(C(1, 1, 1, 1));
        seen += Try(() => probes.bakedProbes = baked) + ";";
        seen += probes.bakedProbes[2].Equals(baked[2]) + " " + probes.bakedProbes[0].Equals(baked[2]);
        return seen;
    }

    public static string DestroyedProbeAsset(LightProbes probes)
    {
        LightmapSettings.lightProbes = probes;
        return Try(() => { int n = probes.count; }).Split(':')[0] + " " + (LightmapSettings.lightProbes == null);
    }
}
