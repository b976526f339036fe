using System;
using System.Collections.Generic;
using System.Reflection;
using OrvikEngine;
using OrvikEngine.Rendering;

// Terrains and trees as a script uses them; each probe reports what it saw
// as text or hands back what the native test looks at.
public static class TerrainProbes
{
    const BindingFlags kHidden = BindingFlags.NonPublic | BindingFlags.Instance;

    static string Try(Action action)
    {
        try { action(); return "ok"; }
        catch (NullReferenceException e) { return "NullReferenceException[" + e.Message + "]"; }
        catch (Exception e) { return e.GetType().FullName; }
    }

    static string F(Color c) { return c.r + "," + c.g + "," + c.b + "," + c.a; }

    public static Terrain NewTerrain(string name)
    {
        return new GameObject(name).AddComponent<Terrain>();
    }

    // The plain settings and the checked ones, as the terrain reads them back.
    public static string Settings(Terrain terrain)
    {
        var seen = new List<string>();
        seen.Add("lightmap " + terrain.lightmapIndex);
        terrain.lightmapIndex = 3;
        seen.Add("lightmap " + terrain.lightmapIndex);
        terrain.legacySpecular = new Color { r = 1.2f, g = 0.5f, b = -1, a = 1 };
        Color specular = terrain.legacySpecular;
        seen.Add("specular " + (specular.r == 1 && specular.g == 128 / 255.0f && specular.b == 0 && specular.a == 1 ? "clamped" : F(specular)));
        terrain.detailObjectDensity = 3;
        seen.Add("density " + terrain.detailObjectDensity);
        terrain.detailObjectDensity = -2;
        seen.Add("density " + terrain.detailObjectDensity);
        terrain.treeDistance = 123.5f;
        terrain.heightmapMaximumLOD = 2;
        terrain.basemapDistance = 77;
        terrain.castShadows = false;
        terrain.drawTreesAndFoliage = false;
        terrain.editorRenderFlags = TerrainDrawFlags.Heightmap | TerrainDrawFlags.Details;
        terrain.reflectionProbeUsage = ReflectionProbeUsage.Simple;
        terrain.materialType = Terrain.MaterialType.BuiltInLegacySpecular;
        seen.Add("plain " + terrain.treeDistance + " " + terrain.heightmapMaximumLOD + " " + terrain.basemapDistance + " " + terrain.castShadows + " " +
                 terrain.drawTreesAndFoliage + " " + terrain.editorRenderFlags + " " + terrain.reflectionProbeUsage + " " + terrain.materialType);
        return string.Join(";", seen.ToArray());
    }

    public static void SetDensity(Terrain terrain, float value) { terrain.detailObjectDensity = value; }

    public static void SetData(Terrain terrain, TerrainData data) { terrain.terrainData = data; }
    public static TerrainData GetData(Terrain terrain) { return terrain.terrainData; }

    public static void Neighbors(Terrain terrain, Terrain left, Terrain top) { terrain.SetNeighbors(left, top, null, null); }

    public static float Sample(Terrain terrain, float x, float z) { return terrain.SampleHeight(new Vector3 { x = x, y = 0, z = z }); }

    public static void AddTree(Terrain terrain, float x, float z)
    {
        terrain.AddTreeInstance(new TreeInstance { position = new Vector3 { x = x, y = 0, z = z }, widthScale = 1, heightScale = 1,
                                                   color = new Color32 { r = 255, g = 255, b = 255, a = 255 }, prototypeIndex = 0 });
    }

    public static int ActiveTerrainCount() { return Terrain.activeTerrains.Length; }
    public static Terrain[] ActiveTerrains() { return Terrain.activeTerrains; }
    public static Terrain ActiveTerrain() { return Terrain.activeTerrain; }

    public static GameObject CreateTerrainGameObject(TerrainData data) { return Terrain.CreateTerrainGameObject(data); }

    public static string TreeData()
    {
        GameObject go = new GameObject("script tree");
        Tree tree = go.AddComponent<Tree>();
        string seen = (tree.data == null ? "null" : "data") + " " + tree.hasSpeedTreeWind;
        tree.data = null;
        seen += " " + (tree.data == null ? "null" : "data");
        OrvikEngine.Object.DestroyImmediate(go);
        return seen;
    }

    // Two probes at the terrain, the result filled into a list of capacity 8.
    public static string ClosestProbes(Terrain terrain)
    {
        var result = new List<ReflectionProbeBlendInfo>(8);
        terrain.reflectionProbeUsage = ReflectionProbeUsage.BlendProbes;
        GameObject first = new GameObject("first terrain probe");
        first.AddComponent<ReflectionProbe>();
        GameObject second = new GameObject("second terrain probe");
        second.transform.position = new Vector3 { x = 2, y = 0, z = 0 };
        second.AddComponent<ReflectionProbe>();
        object before = typeof(List<ReflectionProbeBlendInfo>).GetField("_items", kHidden).GetValue(result);
        terrain.GetClosestReflectionProbes(result);
        object after = typeof(List<ReflectionProbeBlendInfo>).GetField("_items", kHidden).GetValue(result);
        string seen = result.Count + " " + ReferenceEquals(before, after) + " " + (result[0].probe != null && result[1].probe != null);
        OrvikEngine.Object.DestroyImmediate(first);
        OrvikEngine.Object.DestroyImmediate(second);
        return seen;
    }

    // Null and destroyed terrains and trees raise, the destroyed ones with the
    // calls' empty message.
    public static string NullAndDestroyed()
    {
        var seen = new List<string>();
        Terrain none = null;
        seen.Add(Try(() => none.Flush()).Split('[')[0]);
        Terrain terrain = NewTerrain("doomed terrain");
        Tree tree = new GameObject("doomed tree").AddComponent<Tree>();
        OrvikEngine.Object.DestroyImmediate(terrain.gameObject);
        OrvikEngine.Object.DestroyImmediate(tree.gameObject);
        float value = 0;
        seen.Add(Try(() => value = terrain.treeDistance));
        seen.Add(Try(() => terrain.legacySpecular = new Color()));
        seen.Add(Try(() => value = terrain.SampleHeight(new Vector3())));
        seen.Add(Try(() => terrain.SetNeighbors(null, null, null, null)));
        seen.Add(Try(() => terrain.GetClosestReflectionProbes(new List<ReflectionProbeBlendInfo>())));
        seen.Add(Try(() => value = tree.hasSpeedTreeWind ? 1 : 0));
        return string.Join(";", seen.ToArray());
    }
}
