using System;
using System.Collections.Generic;
using OrvikEngine;

// Terrain colliders as a script uses them; each probe reports what it saw as
// text or hands back what the native test looks at.
public static class TerrainPhysicsProbes
{
    static string Try(Action action)
    {
        try { action(); return "ok"; }
        catch (NullReferenceException e) { return "NullReferenceException[" + e.Message + "]"; }
        catch (Exception e) { return e.GetType().FullName; }
    }

    public static TerrainCollider NewCollider()
    {
        return new GameObject("script terrain").AddComponent<TerrainCollider>();
    }

    public static void SetData(TerrainCollider collider, TerrainData data)
    {
        collider.terrainData = data;
    }

    public static TerrainData GetData(TerrainCollider collider)
    {
        return collider.terrainData;
    }

    // A fresh collider reads null; null and destroyed colliders raise, the
    // destroyed one with the calls' empty message.
    public static string NullAndDestroyed()
    {
        var seen = new List<string>();
        TerrainCollider fresh = NewCollider();
        seen.Add(fresh.terrainData == null ? "null" : "data");
        TerrainCollider none = null;
        TerrainData data = null;
        // A null reference never reaches the calls: the runtime raises first.
        seen.Add(Try(() => data = none.terrainData).Split('[')[0]);
        seen.Add(Try(() => none.terrainData = null).Split('[')[0]);
        OrvikEngine.Object.DestroyImmediate(fresh.gameObject);
        seen.Add(Try(() => data = fresh.terrainData));
        seen.Add(Try(() => fresh.terrainData = null));
        return string.Join(";", seen.ToArray());
    }
}
