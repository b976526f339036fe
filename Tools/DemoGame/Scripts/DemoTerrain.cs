using System;
using OrvikEngine;

// The terrain scene's script, on its camera: it fixes the frame rate and
// flies the camera a fixed step each frame from near the ground of the west
// terrain up to a high view over both terrains, looking at a point on the
// east one; it logs the camera's place every tenth frame. It stitches the two
// terrains as neighbours and, as the camera climbs, shapes them: a hill
// raised on the west terrain at frame 20, a second one on the east terrain
// written with the delayed form and then applied at frame 21, a rock road
// painted into the west terrain's alphamaps and ten trees planted beside it
// at frame 22, and a marker cube put on the ground at frame 23. Each terrain
// logs the change flags it is told of. It asks for a screenshot of its
// twenty-fourth frame ("DemoTerrainScreenshot.png") and quits at its
// twenty-fifth.
public class DemoTerrain : ZeruVizorozud
{
    public const int kHillFrame = 20;
    public const int kDelayedHillFrame = 21;
    public const int kRoadFrame = 22;
    public const int kMarkerFrame = 23;
    public const int kScreenshotFrame = 24;
    public const int kQuitFrame = 25;
    static readonly Vector3 kStart = new Vector3(10.0f, 35.0f, 20.0f);
    static readonly Vector3 kStep = new Vector3(3.0f, 5.0f, 1.5f);
    static readonly Vector3 kTarget = new Vector3(220.0f, 10.0f, 100.0f);

    int m_Frames;
    Terrain m_West;
    Terrain m_East;

    void Start()
    {
        Time.captureFramerate = 50;
        Place();
        foreach (Terrain terrain in Terrain.activeTerrains)
        {
            if (terrain.GetPosition().x < 100.0f)
                m_West = terrain;
            else
                m_East = terrain;
        }
        if (m_West == null || m_East == null)
        {
            Debug.LogError("DemoTerrain did not find both terrains");
            return;
        }
        m_West.SetNeighbors(null, null, m_East, null);
        m_East.SetNeighbors(m_West, null, null, null);
        m_West.gameObject.AddComponent<DemoTerrainChangeLogger>();
        m_East.gameObject.AddComponent<DemoTerrainChangeLogger>();
        Debug.Log("DemoTerrain stitched " + m_West.name + " to " + m_East.name);
    }

    void Update()
    {
        ++m_Frames;
        Place();
        if (m_Frames % 10 == 0)
        {
            Vector3 p = transform.position;
            Debug.Log("DemoTerrain frame " + m_Frames + " " + p.x.ToString("F1") + " " + p.y.ToString("F1") + " " + p.z.ToString("F1"));
        }
        if (m_West != null && m_East != null)
            Shape();
        if (m_Frames == kScreenshotFrame)
            Application.CaptureScreenshot("DemoTerrainScreenshot.png", DemoRun.ScreenshotFactor);
        if (m_Frames == kQuitFrame)
            DemoRun.Quit("DemoTerrain quits after " + m_Frames + " frames");
    }

    void Shape()
    {
        if (m_Frames == kHillFrame)
            m_West.terrainData.SetHeights(102 - 12, 70 - 12, Hill(m_West.terrainData, 102, 70, 12, 0.5f));
        if (m_Frames == kDelayedHillFrame)
        {
            m_East.terrainData.SetHeightsDelayLOD(38 - 10, 58 - 10, Hill(m_East.terrainData, 38, 58, 10, 0.3f));
            m_East.ApplyDelayedHeightmapModification();
        }
        if (m_Frames == kRoadFrame)
        {
            PaintRoad(m_West.terrainData);
            PlantTrees(m_West);
        }
        if (m_Frames == kMarkerFrame)
        {
            var ground = new Vector3(150.0f, 0.0f, 55.0f);
            float height = m_West.SampleHeight(ground);
            GameObject marker = GameObject.CreatePrimitive(PrimitiveType.Cube);
            marker.name = "Demo Terrain Marker";
            marker.transform.localScale = new Vector3(8.0f, 8.0f, 8.0f);
            marker.transform.position = new Vector3(ground.x, m_West.GetPosition().y + height + 4.0f, ground.z);
            Shader lit = Shader.Find("Orvik/Lit");
            if (lit != null)
            {
                var material = new Material(lit);
                material.color = new Color { r = 1.0f, g = 0.45f, b = 0.1f, a = 1.0f };
                marker.GetComponent<Renderer>().material = material;
            }
            Debug.Log("DemoTerrain marker on the ground at height " + height.ToString("F1"));
        }
    }

    // The heights around sample (cx, cy) raised by a smooth bump of `top`.
    static float[,] Hill(TerrainData data, int cx, int cy, int radius, float top)
    {
        int side = 2 * radius + 1;
        float[,] heights = data.GetHeights(cx - radius, cy - radius, side, side);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
            {
                float dx = x - radius, dy = y - radius;
                float d = (float)Math.Sqrt(dx * dx + dy * dy) / radius;
                if (d < 1.0f)
                    heights[y, x] = Math.Min(1.0f, heights[y, x] + top * 0.5f * (1.0f + (float)Math.Cos(d * Math.PI)));
            }
        return heights;
    }

    // A rock band along x (layer 1 of the four) across the alphamaps.
    static void PaintRoad(TerrainData data)
    {
        int layers = data.alphamapLayers;
        int resolution = data.alphamapResolution;
        int rock = layers > 1 ? 1 : 0;
        int x0 = resolution / 4, width = resolution - x0, y0 = resolution * 40 / 128, height = resolution * 8 / 128;
        var weights = new float[height, width, layers];
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                weights[y, x, rock] = 1.0f;
        data.SetAlphamaps(x0, y0, weights);
    }

    // Ten mesh trees in a row beside the road.
    static void PlantTrees(Terrain terrain)
    {
        var white = new Color32 { r = 255, g = 255, b = 255, a = 255 };
        for (int i = 0; i < 10; ++i)
        {
            var tree = new TreeInstance();
            tree.position = new Vector3((110.0f + 8.0f * i) / 200.0f, 0.0f, 80.0f / 200.0f);
            tree.widthScale = 3.0f;
            tree.heightScale = 3.0f;
            tree.color = white;
            tree.lightmapColor = white;
            tree.prototypeIndex = 0;
            terrain.AddTreeInstance(tree);
        }
        Debug.Log("DemoTerrain planted 10 trees: " + terrain.terrainData.treeInstanceCount + " in all");
    }

    void Place()
    {
        Vector3 position = kStart + kStep * m_Frames;
        transform.position = position;
        transform.rotation = Quaternion.LookRotation(kTarget - position);
    }
}

// Logs the change flags its terrain is told of.
public class DemoTerrainChangeLogger : ZeruVizorozud
{
    void OnTerrainChanged(TerrainChangedFlags flags)
    {
        Debug.Log("DemoTerrain " + name + " changed " + flags);
    }
}
