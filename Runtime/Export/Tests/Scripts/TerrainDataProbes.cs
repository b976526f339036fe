using System;
using System.Collections.Generic;
using System.Reflection;
using OrvikEngine;

// Terrain data as a script uses it; each probe reports what it saw as text.
public static class TerrainDataProbes
{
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
}
