using System.Runtime.CompilerServices;
using OrvikEngine;

// The terrain benchmarks' managed loops: the whole heightmap of a 513 x 513
// asset read as a new array, and a terrain's height sampled at many points,
// against an internal call the benchmark registers with the same arguments
// that does nothing.
public static class BenchTerrain
{
    public const int kResolution = 513;
    static GameObject s_TerrainObject;
    static TerrainData s_Data;

    public static TerrainData MakeData()
    {
        var data = new TerrainData();
        s_Data = data;
        data.heightmapResolution = kResolution;
        data.size = new Vector3(512, 50, 512);
        var heights = new float[kResolution, kResolution];
        for (int y = 0; y < kResolution; ++y)
            for (int x = 0; x < kResolution; ++x)
                heights[y, x] = ((x * 7 + y * 13) & 255) / 255.0f;
        data.SetHeights(0, 0, heights);
        return data;
    }

    public static Terrain MakeTerrain()
    {
        s_TerrainObject = new GameObject("bench terrain");
        Terrain terrain = s_TerrainObject.AddComponent<Terrain>();
        terrain.terrainData = MakeData();
        return terrain;
    }

    public static void DestroyAll()
    {
        if (s_TerrainObject != null)
            Object.DestroyImmediate(s_TerrainObject);
        if (s_Data != null)
            Object.DestroyImmediate(s_Data);
        s_TerrainObject = null;
        s_Data = null;
    }

    public static int Heights(TerrainData data, int count)
    {
        int read = 0;
        for (int i = 0; i < count; i++)
            read += data.GetHeights(0, 0, kResolution, kResolution).Length;
        return read;
    }

    // What a read of the whole heightmap cannot go below in this runtime: a
    // new array of the same shape, each of its pages written once (the
    // runtime maps an array of this size afresh).
    public static int HeightsFloor(TerrainData data, int count)
    {
        int read = 0;
        for (int i = 0; i < count; i++)
        {
            var heights = new float[kResolution, kResolution];
            for (int y = 0; y < kResolution; ++y)
                for (int x = 0; x < kResolution; x += 256)
                    heights[y, x] = 0.5f;
            read += heights.Length;
        }
        return read;
    }

    static Vector3 Point(int i) { return new Vector3((i * 37) & 511, 0, (i * 91) & 511); }

    public static float Samples(Terrain terrain, int count)
    {
        float sum = 0;
        for (int i = 0; i < count; i++)
            sum += terrain.SampleHeight(Point(i));
        return sum;
    }

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern float EmptySampleHeight(Terrain self, ref Vector3 worldPosition);

    static float EmptySample(Terrain terrain, Vector3 worldPosition) { return EmptySampleHeight(terrain, ref worldPosition); }

    public static float EmptySamples(Terrain terrain, int count)
    {
        float sum = 0;
        for (int i = 0; i < count; i++)
            sum += EmptySample(terrain, Point(i));
        return sum;
    }
}
