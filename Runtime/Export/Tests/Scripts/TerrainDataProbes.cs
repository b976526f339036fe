using System;
using System.Collections.Generic;
using System.Reflection;
using OrvikEngine;

// Lists the "OnTerrainChanged" flags its game object is told about.
public class TerrainChangeWatcher : ZeruVizorozud
{
    public List<string> seen = new List<string>();
    void OnTerrainChanged(TerrainChangedFlags flags) { seen.Add(flags.ToString()); }
}

// Terrain data as a script uses it; each probe reports what it saw as text.
public static class TerrainDataProbes
{
    const BindingFlags kHidden = BindingFlags.NonPublic | BindingFlags.Instance;
    static object Hidden(TerrainData data, string name, params object[] arguments)
    {
        return typeof(TerrainData).GetMethod(name, kHidden).Invoke(data, arguments);
    }
    static string Name(OrvikEngine.Object o) { return o == null ? "null" : o.name; }
    static string F(Color c) { return c.r + "," + c.g + "," + c.b + "," + c.a; }

    static string Try(Action action)
    {
        try { action(); return "ok"; }
        catch (TargetInvocationException e) { return e.InnerException.GetType().Name + "[" + e.InnerException.Message + "]"; }
        catch (Exception e) { return e.GetType().Name + "[" + e.Message + "]"; }
    }

    public static TerrainData NewData()
    {
        var data = new TerrainData();
        data.heightmapResolution = 33;
        data.size = new Vector3 { x = 64, y = 8, z = 64 };
        return data;
    }

    // A fresh asset and the rectangles GetHeights takes and refuses.
    public static string HeightRectangles()
    {
        var seen = new List<string>();
        var fresh = new TerrainData();
        seen.Add("fresh " + fresh.heightmapWidth);
        TerrainData data = NewData();
        int w = data.heightmapWidth, h = data.heightmapHeight;
        seen.Add("size " + w + "x" + h + " " + data.size.x + "," + data.size.y + "," + data.size.z);
        float[,] all = null;
        seen.Add("whole " + Try(() => all = data.GetHeights(0, 0, w, h)) + " " + all.GetLength(0) + "x" + all.GetLength(1));
        float[,] strip = data.GetHeights(1, 2, 3, 2);
        seen.Add("strip rank " + strip.Rank + " " + strip.GetLength(0) + " " + strip.GetLength(1));
        seen.Add("wider " + Try(() => data.GetHeights(0, 0, w + 1, h)));
        seen.Add("negative " + Try(() => data.GetHeights(10, 0, -5, 1)));
        seen.Add("overflow " + Try(() => data.GetHeights(int.MaxValue, 0, 1, 1)));
        OrvikEngine.Object.DestroyImmediate(fresh);
        OrvikEngine.Object.DestroyImmediate(data);
        return string.Join(";", seen.ToArray());
    }

    // Heights written through SetHeights read back row-major and quantised.
    public static string HeightsRoundTrip()
    {
        TerrainData data = NewData();
        var heights = new float[2, 3];
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                heights[y, x] = (1 + x + 3 * y) / 7.0f;
        data.SetHeights(4, 5, heights);
        float[,] back = data.GetHeights(4, 5, 3, 2);
        string seen = "";
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
            {
                float steps = back[y, x] * 32766;
                bool quantised = Math.Abs(steps - Math.Round(steps)) < 1e-2 && Math.Abs(back[y, x] - heights[y, x]) <= 0.5f / 32766 + 1e-6f;
                bool sameCell = Math.Abs(data.GetHeight(4 + x, 5 + y) / data.size.y - back[y, x]) < 1e-6f;
                seen += (quantised && sameCell ? "q" : "x(" + back[y, x] + ")");
            }
        var delayed = new float[1, 1];
        delayed[0, 0] = 0.5f;
        data.SetHeightsDelayLOD(0, 0, delayed);
        seen += " delayed " + (Math.Abs(data.GetHeight(0, 0) / data.size.y - 0.5f) < 1e-4f);
        OrvikEngine.Object.DestroyImmediate(data);
        return seen;
    }

    // An array shorter than the rectangle it is said to hold is refused and
    // nothing is written.
    public static string ShortArrays()
    {
        TerrainData data = NewData();
        MethodInfo set = typeof(TerrainData).GetMethod("Internal_SetHeights", BindingFlags.NonPublic | BindingFlags.Instance);
        MethodInfo delay = typeof(TerrainData).GetMethod("Internal_SetHeightsDelayLOD", BindingFlags.NonPublic | BindingFlags.Instance);
        var four = new float[2, 2] { { 1, 1 }, { 1, 1 } };
        string seen = Try(() => set.Invoke(data, new object[] { 0, 0, 3, 3, four })).Split('[')[0] + " " +
                      Try(() => delay.Invoke(data, new object[] { 0, 0, 50000, 50000, four })).Split('[')[0] + " " + data.GetHeight(0, 0);
        OrvikEngine.Object.DestroyImmediate(data);
        return seen;
    }

    public static string DestroyedData()
    {
        TerrainData data = NewData();
        OrvikEngine.Object.DestroyImmediate(data);
        var seen = new List<string>();
        seen.Add(Try(() => data.GetHeight(0, 0)));
        seen.Add(Try(() => data.GetHeights(0, 0, 1, 1)));
        seen.Add(Try(() => data.SetHeights(0, 0, new float[1, 1])));
        // The rectangle is checked before self.
        seen.Add(Try(() => data.GetHeights(-1, 0, 1, 1)).Split('[')[0]);
        return string.Join(";", seen.ToArray());
    }

    // The grass settings as stored, and the three detail sizes, always equal.
    public static string GrassAndDetailSizes()
    {
        TerrainData data = NewData();
        data.wavingGrassStrength = 0.25f;
        data.wavingGrassAmount = 3;
        data.wavingGrassSpeed = -1;
        data.wavingGrassTint = new Color { r = 2, g = 0.5f, b = -1, a = 0 };
        Color tint = data.wavingGrassTint;
        var seen = new List<string>();
        seen.Add("grass " + data.wavingGrassStrength + " " + data.wavingGrassAmount + " " + data.wavingGrassSpeed + " " + tint.r + "," + tint.g + "," +
                 tint.b + "," + tint.a);
        int[][] cases = { new[] { 64, 8 }, new[] { 100, 16 }, new[] { 0, 8 } };
        foreach (int[] c in cases)
        {
            data.SetDetailResolution(c[0], c[1]);
            bool equal = data.detailWidth == data.detailResolution && data.detailHeight == data.detailResolution;
            seen.Add(equal + " " + data.detailResolution + " per " + data.detailResolutionPerPatch);
        }
        OrvikEngine.Object.DestroyImmediate(data);
        return string.Join(";", seen.ToArray());
    }

    static DetailPrototype Detail(GameObject prefab, Texture2D texture, float width)
    {
        var p = new DetailPrototype();
        p.prototype = prefab;
        p.prototypeTexture = texture;
        p.minWidth = width;
        p.maxWidth = width + 1;
        p.minHeight = 0.25f;
        p.maxHeight = 0.75f;
        p.noiseSpread = 3;
        p.bendFactor = 0.5f;
        p.healthyColor = new Color { r = 0.1f, g = 0.2f, b = 0.3f, a = 0.4f };
        p.dryColor = new Color { r = 0.5f, g = 0.6f, b = 0.7f, a = 0.8f };
        p.renderMode = DetailRenderMode.VertexLit;
        p.usePrototypeMesh = prefab != null;
        return p;
    }
    static string Describe(DetailPrototype p)
    {
        return Name(p.prototype) + " " + Name(p.prototypeTexture) + " " + p.minWidth + "-" + p.maxWidth + " " + p.minHeight + "-" + p.maxHeight + " " +
               p.noiseSpread + " " + p.bendFactor + " " + F(p.healthyColor) + " " + F(p.dryColor) + " " + p.renderMode + " " + p.usePrototypeMesh;
    }

    // The three kinds of prototype read back as set; a null element refuses
    // the whole array; a destroyed reference reads back as none. Hands back
    // the text and the asset.
    public static object[] Prototypes()
    {
        var seen = new List<string>();
        TerrainData data = NewData();
        var prefab = new GameObject("prefab");
        var texture = new Texture2D(4, 4);
        texture.name = "grass";
        data.detailPrototypes = new[] { Detail(null, texture, 1), Detail(prefab, null, 2) };
        DetailPrototype[] back = data.detailPrototypes;
        seen.Add("details " + back.Length + " " + Describe(back[0]) + " | " + Describe(back[1]) + " same " +
                 (ReferenceEquals(back[0].prototypeTexture, texture) && ReferenceEquals(back[1].prototype, prefab)));
        seen.Add("null element " + Try(() => data.detailPrototypes = new[] { Detail(null, texture, 5), null }) + " kept " + data.detailPrototypes.Length + " " +
                 data.detailPrototypes[0].minWidth);

        var tree = new TreePrototype();
        tree.prefab = prefab;
        tree.bendFactor = 0.25f;
        data.treePrototypes = new[] { tree, new TreePrototype() };
        TreePrototype[] trees = data.treePrototypes;
        seen.Add("trees " + trees.Length + " " + Name(trees[0].prefab) + " " + trees[0].bendFactor + " " + Name(trees[1].prefab) + " " + trees[1].bendFactor +
                 " same " + ReferenceEquals(trees[0].prefab, prefab));
        seen.Add("null tree " + Try(() => data.treePrototypes = new TreePrototype[] { null }) + " kept " + data.treePrototypes.Length);

        var splat = new SplatPrototype();
        splat.texture = texture;
        splat.tileSize = new Vector2 { x = 3, y = 4 };
        splat.tileOffset = new Vector2 { x = 1, y = 2 };
        splat.specularMetallic = new Vector4 { x = 0.1f, y = 0.2f, z = 0.3f, w = 0.4f };
        data.splatPrototypes = new[] { splat, new SplatPrototype() };
        SplatPrototype[] splats = data.splatPrototypes;
        SplatPrototype s0 = splats[0], s1 = splats[1];
        seen.Add("splats " + splats.Length + " " + Name(s0.texture) + " " + Name(s0.normalMap) + " " + s0.tileSize.x + "," + s0.tileSize.y + " " + s0.tileOffset.x +
                 "," + s0.tileOffset.y + " " + s0.specularMetallic.x + "," + s0.specularMetallic.y + "," + s0.specularMetallic.z + "," + s0.specularMetallic.w +
                 " default " + s1.tileSize.x + "," + s1.tileSize.y + " layers " + data.alphamapLayers);
        seen.Add("null splat " + Try(() => data.splatPrototypes = new SplatPrototype[] { splat, splat, null }) + " kept " + data.splatPrototypes.Length);

        OrvikEngine.Object.DestroyImmediate(prefab);
        seen.Add("destroyed " + Name(data.treePrototypes[0].prefab));
        data.treePrototypes = new[] { tree };
        seen.Add("stored " + Name(data.treePrototypes[0].prefab));
        data.detailPrototypes = null;
        seen.Add("cleared " + data.detailPrototypes.Length);
        data.detailPrototypes = new[] { Detail(null, texture, 1) };
        return new object[] { string.Join(";", seen.ToArray()), data };
    }

    static TreeInstance Tree(float x, float z)
    {
        return new TreeInstance { position = new Vector3 { x = x, y = 0, z = z }, widthScale = 1, heightScale = 1, color = new Color32 { r = 255, g = 255, b = 255, a = 255 },
                                  lightmapColor = new Color32 { r = 255, g = 255, b = 255, a = 255 }, prototypeIndex = 0 };
    }

    // Tree instances: added, read back as stored, changed only in what does
    // not move them, and placed on the heights written under them.
    public static string Trees()
    {
        TerrainData data = NewData();
        var seen = new List<string>();
        var prefab = new GameObject("tree");
        data.treePrototypes = new[] { new TreePrototype { prefab = prefab }, new TreePrototype { prefab = prefab } };
        TreeInstance first = Tree(0.25f, 0.5f), second = Tree(0.75f, 0.5f);
        Hidden(data, "AddTree", first);
        Hidden(data, "AddTree", second);
        seen.Add("count " + data.treeInstanceCount + " " + data.treeInstances.Length + " x " + data.GetTreeInstance(1).position.x);
        seen.Add("index " + Try(() => data.GetTreeInstance(-1)) + " " + Try(() => data.GetTreeInstance(2)) + " " +
                 Try(() => data.SetTreeInstance(2, first)));
        TreeInstance recoloured = data.GetTreeInstance(0);
        recoloured.color = new Color32 { r = 10, g = 20, b = 30, a = 40 };
        recoloured.heightScale = 2;
        seen.Add("recolour " + Try(() => data.SetTreeInstance(0, recoloured)) + " " + data.GetTreeInstance(0).color.g + " " + data.GetTreeInstance(0).heightScale);
        TreeInstance moved = recoloured;
        moved.position.x += 0.01f;
        TreeInstance notANumber = recoloured;
        notANumber.position.y = float.NaN;
        TreeInstance otherKind = recoloured;
        otherKind.prototypeIndex = 1;
        seen.Add("moved " + Try(() => data.SetTreeInstance(0, moved)) + " " + Try(() => data.SetTreeInstance(0, notANumber)) + " " +
                 Try(() => data.SetTreeInstance(0, otherKind)));

        // A hill under the first tree: the tree stands on it.
        var hill = new float[5, 5];
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
                hill[y, x] = 0.75f;
        data.SetHeights(6, 14, hill);
        float expected = data.GetInterpolatedHeight(0.25f, 0.5f) / data.size.y;
        seen.Add("on hill " + (Math.Abs(data.GetTreeInstance(0).position.y - expected) < 1e-4f) + " " + (expected > 0.7f) + " flat " + data.GetTreeInstance(1).position.y);

        TreeInstance[] all = data.treeInstances;
        all[1].position.x = 0.5f;
        data.treeInstances = all;
        seen.Add("assigned " + data.GetTreeInstance(1).position.x + " " + data.treeInstanceCount);
        int removed = (int)Hidden(data, "RemoveTrees", new Vector2 { x = 0.5f, y = 0.5f }, 0.1f, -1);
        seen.Add("removed " + removed + " left " + data.treeInstanceCount);
        OrvikEngine.Object.DestroyImmediate(data);
        seen.Add("null array first " + Try(() => data.treeInstances = null) + " " + Try(() => data.treeInstances = new TreeInstance[0]).Split('[')[0]);
        OrvikEngine.Object.DestroyImmediate(prefab);
        return string.Join(";", seen.ToArray());
    }

    // Alphamaps: read as [height, width, layers], written back, and their
    // rectangles and arrays checked.
    public static string Alphamaps()
    {
        TerrainData data = NewData();
        var seen = new List<string>();
        data.alphamapResolution = 16;
        data.splatPrototypes = new[] { new SplatPrototype(), new SplatPrototype() };
        float[,,] weights = data.GetAlphamaps(2, 3, 3, 2);
        seen.Add("shape " + weights.Rank + " " + weights.GetLength(0) + "x" + weights.GetLength(1) + "x" + weights.GetLength(2) + " fresh " + weights[0, 0, 0] + "," +
                 weights[0, 0, 1] + " size " + data.alphamapWidth + "x" + data.alphamapHeight + " textures " + data.alphamapTextureCount);
        var road = new float[2, 3, 2];
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
            {
                road[y, x, 0] = x == 1 ? 0 : 1;
                road[y, x, 1] = x == 1 ? 1 : 0;
            }
        data.SetAlphamaps(2, 3, road);
        float[,,] back = data.GetAlphamaps(2, 3, 3, 2);
        string cells = "";
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                cells += back[y, x, 1] == 1 && back[y, x, 0] == 0 ? "r" : (back[y, x, 0] == 1 && back[y, x, 1] == 0 ? "g" : "?");
        seen.Add("road " + cells);
        MethodInfo set = typeof(TerrainData).GetMethod("Internal_SetAlphamaps", kHidden);
        seen.Add("short " + Try(() => set.Invoke(data, new object[] { 0, 0, 2, 2, new float[2, 2, 1] })).Split('[')[0]);
        seen.Add("textures " + Name((Texture2D)Hidden(data, "GetAlphamapTexture", 0)) + " " + ((Texture2D)Hidden(data, "GetAlphamapTexture", -1) == null) + " " +
                 ((Texture2D)Hidden(data, "GetAlphamapTexture", data.alphamapTextureCount) == null));
        data.baseMapResolution = 5000;
        seen.Add("resolutions " + data.alphamapResolution + " " + data.baseMapResolution);
        seen.Add("negative " + Try(() => data.GetAlphamaps(0, 0, -1, 1)));
        OrvikEngine.Object.DestroyImmediate(data);
        seen.Add("before self " + Try(() => data.GetAlphamaps(0, 0, -1, 1)) + " " + Try(() => data.GetAlphamaps(0, 0, 1, 1)));
        return string.Join(";", seen.ToArray());
    }

    // Detail layers: written and read back by rectangle, the layers present,
    // and the rectangles and arrays checked.
    public static string DetailLayers()
    {
        TerrainData data = NewData();
        var seen = new List<string>();
        data.SetDetailResolution(32, 8);
        data.detailPrototypes = new[] { Detail(null, null, 1), Detail(null, null, 1) };
        var counts = new int[2, 3] { { 1, 2, 3 }, { 4, 5, 300 } };
        data.SetDetailLayer(6, 7, 1, counts);
        int[,] back = data.GetDetailLayer(6, 7, 3, 2, 1);
        int[,] other = data.GetDetailLayer(6, 7, 3, 2, 0);
        seen.Add("layer " + back.GetLength(0) + "x" + back.GetLength(1) + " " + back[0, 0] + "," + back[0, 1] + "," + back[0, 2] + "," + back[1, 0] + "," +
                 back[1, 1] + "," + back[1, 2] + " other " + other[1, 1]);
        seen.Add("supported " + string.Join(",", Array.ConvertAll(data.GetSupportedLayers(0, 0, 32, 32), i => i.ToString())) + " far " +
                 data.GetSupportedLayers(24, 24, 8, 8).Length);
        MethodInfo set = typeof(TerrainData).GetMethod("Internal_SetDetailLayer", kHidden);
        seen.Add("short " + Try(() => set.Invoke(data, new object[] { 0, 0, 4, 4, 1, new int[2, 2] })).Split('[')[0] + " " + data.GetDetailLayer(0, 0, 1, 1, 1)[0, 0]);
        seen.Add("negative " + Try(() => data.GetDetailLayer(0, 0, -1, 2, 0)).Split('[')[0] + " " + Try(() => data.SetDetailLayer(0, 0, 0, new int[0, 0])));
        OrvikEngine.Object.DestroyImmediate(data);
        seen.Add("before self " + Try(() => data.GetDetailLayer(0, 0, 2, -1, 0)).Split('[')[0] + " " + Try(() => data.GetDetailLayer(0, 0, 1, 1, 0)));
        return string.Join(";", seen.ToArray());
    }

    // Each edit reaches the scripts of the asset's users with its flags.
    public static string ChangeFlags()
    {
        TerrainData data = NewData();
        var user = new GameObject("user");
        var watcher = user.AddComponent<TerrainChangeWatcher>();
        Hidden(data, "AddUser", user);
        var prefab = new GameObject("tree");
        data.treePrototypes = new[] { new TreePrototype { prefab = prefab } };
        watcher.seen.Clear();
        data.SetHeights(0, 0, new float[1, 1] { { 0.5f } });
        data.SetHeightsDelayLOD(0, 0, new float[1, 1] { { 0.25f } });
        Hidden(data, "AddTree", Tree(0.5f, 0.5f));
        data.SetDetailResolution(16, 8);
        data.detailPrototypes = new[] { Detail(null, null, 1) };
        data.SetDetailLayer(0, 0, 0, new int[1, 1] { { 3 } });
        string seen = string.Join(",", watcher.seen.ToArray());
        OrvikEngine.Object.DestroyImmediate(data);
        seen += " destroyed " + (watcher.seen.Count > 0 ? watcher.seen[watcher.seen.Count - 1] : "none");
        OrvikEngine.Object.DestroyImmediate(user);
        OrvikEngine.Object.DestroyImmediate(prefab);
        return seen;
    }
}
