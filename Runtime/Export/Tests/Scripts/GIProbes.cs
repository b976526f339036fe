using System;
using System.Collections.Generic;
using OrvikEngine;
using OrvikEngineInternal;

// Real-time GI and its debug overlay as a script uses them; each probe
// reports what it saw as text, the native test looks at the managers.
public static class GIProbes
{
    static string Try(Action action)
    {
        try { action(); return "ok"; }
        catch (Exception e) { return e.GetType().Name; }
    }

    static Color Red() { Color c; c.r = 1; c.g = 0.5f; c.b = 0; c.a = 1; return c; }
    static Rect R(float x, float y, float w, float h) { Rect r; r.x = x; r.y = y; r.width = w; r.height = h; return r; }

    public static Renderer NewRenderer(string name) { return new GameObject(name).AddComponent<MeshRenderer>(); }
    public static Terrain NewTerrain(string name) { return new GameObject(name).AddComponent<Terrain>(); }
    public static void DestroyWithGameObject(Component component) { OrvikEngine.Object.DestroyImmediate(component.gameObject); }

    static Renderer DestroyedRenderer()
    {
        Renderer renderer = NewRenderer("gone renderer");
        OrvikEngine.Object.DestroyImmediate(renderer.gameObject);
        return renderer;
    }

    static Terrain DestroyedTerrain()
    {
        Terrain terrain = NewTerrain("gone terrain");
        OrvikEngine.Object.DestroyImmediate(terrain.gameObject);
        return terrain;
    }

    // Every member once, with null and destroyed arguments where it takes
    // one, each row what it raised or read.
    public static string EveryMember()
    {
        var seen = new List<string>();
        Renderer gone = DestroyedRenderer();
        Terrain goneTerrain = DestroyedTerrain();
        seen.Add("materials null " + Try(() => DynamicGI.UpdateMaterialsForRenderer(null)));
        seen.Add("materials gone " + Try(() => DynamicGI.UpdateMaterialsForRenderer(gone)));
        seen.Add("terrain null " + Try(() => DynamicGI.UpdateMaterialsForTerrain(null, R(0, 0, 1, 1))));
        seen.Add("terrain gone " + Try(() => DynamicGI.UpdateMaterialsForTerrain(goneTerrain, R(0, 0, 1, 1))));
        seen.Add("emissive null " + Try(() => DynamicGI.SetEmissive(null, Red())));
        seen.Add("emissive gone " + Try(() => DynamicGI.SetEmissive(gone, Red())));
        seen.Add("environment " + Try(() => DynamicGI.UpdateEnvironment()));
        DynamicGI.synchronousMode = true;
        seen.Add("sync " + DynamicGI.synchronousMode);
        DynamicGI.synchronousMode = false;
        seen.Add("sync " + DynamicGI.synchronousMode);
        seen.Add("reset " + Try(() => GIDebugVisualisation.ResetRuntimeInputTextures()));
        GIDebugVisualisation.PlayCycleMode();
        GIDebugVisualisation.PauseCycleMode();
        seen.Add("paused " + GIDebugVisualisation.cycleMode + " " + GIDebugVisualisation.pauseCycleMode);
        GIDebugVisualisation.texType = GITextureType.Albedo;
        seen.Add("type " + (int)GIDebugVisualisation.texType);
        seen.Add("skip " + Try(() => { GIDebugVisualisation.CycleSkipInstances(-3); GIDebugVisualisation.CycleSkipSystems(-2); }));
        GIDebugVisualisation.StopCycleMode();
        return string.Join(";", seen.ToArray());
    }

    // The two scales as stored and read back: no clamp.
    public static string Scales()
    {
        var seen = new List<string>();
        foreach (float value in new float[] { -1, 0, 1e30f, float.NaN })
        {
            DynamicGI.indirectScale = value;
            seen.Add(DynamicGI.indirectScale.ToString());
        }
        foreach (float value in new float[] { -5, 0.25f })
        {
            DynamicGI.updateThreshold = value;
            seen.Add(DynamicGI.updateThreshold.ToString());
        }
        return string.Join(" ", seen.ToArray());
    }

    // Both scales after a set of each.
    public static string SetAndReadScales()
    {
        DynamicGI.indirectScale = 5;
        DynamicGI.updateThreshold = 7;
        return DynamicGI.indirectScale + " " + DynamicGI.updateThreshold;
    }

    // The cycle flags after each step of a table.
    public static string CycleSteps()
    {
        var seen = new List<string>();
        Action<string, Action> row = (name, step) => { step(); seen.Add(name + "=" + GIDebugVisualisation.cycleMode + "," + GIDebugVisualisation.pauseCycleMode); };
        row("pause", GIDebugVisualisation.PauseCycleMode);
        row("play", GIDebugVisualisation.PlayCycleMode);
        row("pause", GIDebugVisualisation.PauseCycleMode);
        row("pause", GIDebugVisualisation.PauseCycleMode);
        row("stop", GIDebugVisualisation.StopCycleMode);
        row("pause", GIDebugVisualisation.PauseCycleMode);
        row("play", GIDebugVisualisation.PlayCycleMode);
        row("play", GIDebugVisualisation.PlayCycleMode);
        return string.Join(";", seen.ToArray());
    }

    public static int SetTexType(int type)
    {
        GIDebugVisualisation.texType = (GITextureType)type;
        return (int)GIDebugVisualisation.texType;
    }

    public static void SkipInstances(int count) { GIDebugVisualisation.CycleSkipInstances(count); }
    public static void SkipSystems(int count) { GIDebugVisualisation.CycleSkipSystems(count); }
    public static void Play() { GIDebugVisualisation.PlayCycleMode(); }
    public static void Stop() { GIDebugVisualisation.StopCycleMode(); }
    public static void UpdateEnvironment() { DynamicGI.UpdateEnvironment(); }
    public static void ResetInputTextures() { GIDebugVisualisation.ResetRuntimeInputTextures(); }
    public static void UpdateMaterials(Renderer renderer) { DynamicGI.UpdateMaterialsForRenderer(renderer); }
    public static void UpdateTerrain(Terrain terrain, float x, float y, float w, float h) { DynamicGI.UpdateMaterialsForTerrain(terrain, R(x, y, w, h)); }
    public static void SetEmissive(Renderer renderer, float r, float g, float b)
    {
        Color c; c.r = r; c.g = g; c.b = b; c.a = 1;
        DynamicGI.SetEmissive(renderer, c);
    }
}
