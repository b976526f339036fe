using System;
using OrvikEngine;

// Levels of detail set up from a script; the native test reads the group.
public static class LODProbes
{
    static string Try(Action action)
    {
        try { action(); return "ok"; }
        catch (Exception e) { return e.GetType().FullName + (e.Message.Length > 0 ? ":" + e.Message : ""); }
    }

    static Renderer NewRenderer(string name) { return (Renderer)new GameObject(name).AddComponent("MeshRenderer"); }

    public static LODGroup NewGroup() { return new GameObject("probe lod group").AddComponent<LODGroup>(); }

    public static LODGroup DestroyedGroup()
    {
        LODGroup group = NewGroup();
        OrvikEngine.Object.DestroyImmediate(group.gameObject);
        return group;
    }

    // One level per comma-separated height ("null": no array at all), each
    // with one renderer of its own.
    public static string SetHeights(LODGroup group, string heights)
    {
        LOD[] lods = null;
        if (heights != "null")
        {
            string[] parts = heights.Split(',');
            lods = new LOD[parts.Length];
            for (int i = 0; i < parts.Length; ++i)
                lods[i] = new LOD(float.Parse(parts[i], System.Globalization.CultureInfo.InvariantCulture), new Renderer[] { NewRenderer("level " + i) });
        }
        return Try(() => group.SetLODS(lods));
    }

    // Level 0: a live renderer, a null entry and a destroyed renderer; level
    // 1: no renderer array.
    public static string SetMixedRenderers(LODGroup group)
    {
        Renderer gone = NewRenderer("gone");
        OrvikEngine.Object.DestroyImmediate(gone.gameObject);
        LOD[] lods = { new LOD(0.5f, new Renderer[] { NewRenderer("kept"), null, gone }), new LOD(0.25f, null) };
        return Try(() => group.SetLODS(lods));
    }

    public static string Fields(LODGroup group)
    {
        Vector3 point; point.x = 1; point.y = 2; point.z = 3;
        group.localReferencePoint = point;
        group.size = 7;
        group.enabled = false;
        Vector3 read = group.localReferencePoint;
        return read.x + " " + read.y + " " + read.z + " " + group.size + " " + group.enabled + " " + group.lodCount;
    }

    public static string Force(LODGroup group, int level) { return Try(() => group.ForceLOD(level)); }

    // Every member of a destroyed group raises; SetLODS is checked separately.
    public static string DestroyedMembers()
    {
        LODGroup gone = DestroyedGroup();
        Action[] calls = {
            () => { Vector3 v = gone.localReferencePoint; },
            () => gone.size = 1,
            () => { int n = gone.lodCount; },
            () => gone.RecalculateBounds(),
            () => gone.ForceLOD(0),
        };
        string seen = "";
        foreach (Action call in calls)
            seen += Try(call) + ";";
        return seen;
    }
}

public static class LODDestroyedProbes
{
    // A destroyed group: a valid list raises once checked, a misordered one
    // only logs.
    public static string SetOnDestroyed()
    {
        LODGroup gone = LODProbes.DestroyedGroup();
        return LODProbes.SetHeights(gone, "0.5,0.2") + ";" + LODProbes.SetHeights(gone, "0.2,0.5");
    }
}
