// Terrain data as scripts see it: the users of the asset, its heightmap, the
// waving grass, the detail layers, the trees, the alphamaps and the three
// kinds of prototype.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvikEngine
{
    // What an edit of a terrain asset changed, as "OnTerrainChanged" hands it
    // to the scripts of the asset's users.
    [Flags]
    public enum TerrainChangedFlags
    {
        HeightsChanged = 1,
        TreesChanged = 2,
        HeightsChangedDelayed = 4,
        ReloadAll = 8,
        DetailsDirty = 16,
        DataDestroyed = 256,
    }

    // How a detail layer is drawn.
    public enum DetailRenderMode
    {
        BillboardGrass = 0,
        VertexLit = 1,
        GrassMesh = 2,
    }

    // One detail layer: a prefab's mesh or a textured quad, its size range,
    // its colours and how it is drawn. The fields lie in the order the
    // engine reads them.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class DetailPrototype
    {
        GameObject m_Prototype = null;
        Texture2D m_PrototypeTexture = null;
        Color m_HealthyColor = new Color { r = 67 / 255.0f, g = 249 / 255.0f, b = 42 / 255.0f, a = 1 };
        Color m_DryColor = new Color { r = 205 / 255.0f, g = 188 / 255.0f, b = 26 / 255.0f, a = 1 };
        float m_MinWidth = 1;
        float m_MaxWidth = 2;
        float m_MinHeight = 1;
        float m_MaxHeight = 2;
        float m_NoiseSpread = 10;
        float m_BendFactor = 1;
        int m_RenderMode = (int)DetailRenderMode.GrassMesh;
        int m_UsePrototypeMesh = 0;

        public GameObject prototype { get { return m_Prototype; } set { m_Prototype = value; } }
        public Texture2D prototypeTexture { get { return m_PrototypeTexture; } set { m_PrototypeTexture = value; } }
        public Color healthyColor { get { return m_HealthyColor; } set { m_HealthyColor = value; } }
        public Color dryColor { get { return m_DryColor; } set { m_DryColor = value; } }
        public float minWidth { get { return m_MinWidth; } set { m_MinWidth = value; } }
        public float maxWidth { get { return m_MaxWidth; } set { m_MaxWidth = value; } }
        public float minHeight { get { return m_MinHeight; } set { m_MinHeight = value; } }
        public float maxHeight { get { return m_MaxHeight; } set { m_MaxHeight = value; } }
        public float noiseSpread { get { return m_NoiseSpread; } set { m_NoiseSpread = value; } }
        public float bendFactor { get { return m_BendFactor; } set { m_BendFactor = value; } }
        public DetailRenderMode renderMode { get { return (DetailRenderMode)m_RenderMode; } set { m_RenderMode = (int)value; } }
        public bool usePrototypeMesh { get { return m_UsePrototypeMesh != 0; } set { m_UsePrototypeMesh = value ? 1 : 0; } }
    }

    // One tree kind: its prefab and how far the wind bends it.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class TreePrototype
    {
        GameObject m_Prefab = null;
        float m_BendFactor = 1;

        public GameObject prefab { get { return m_Prefab; } set { m_Prefab = value; } }
        public float bendFactor { get { return m_BendFactor; } set { m_BendFactor = value; } }
    }

    // One texture layer: its colour texture and normal map, how it repeats
    // over the terrain and its specular colour (x, y, z) and metallic value (w).
    [StructLayout(LayoutKind.Sequential)]
    public sealed class SplatPrototype
    {
        Texture2D m_Texture = null;
        Texture2D m_NormalMap = null;
        Vector2 m_TileSize = new Vector2 { x = 15, y = 15 };
        Vector2 m_TileOffset = new Vector2 { x = 0, y = 0 };
        Vector4 m_SpecularMetallic = new Vector4 { x = 0, y = 0, z = 0, w = 0 };

        public Texture2D texture { get { return m_Texture; } set { m_Texture = value; } }
        public Texture2D normalMap { get { return m_NormalMap; } set { m_NormalMap = value; } }
        public Vector2 tileSize { get { return m_TileSize; } set { m_TileSize = value; } }
        public Vector2 tileOffset { get { return m_TileOffset; } set { m_TileOffset = value; } }
        public Vector4 specularMetallic { get { return m_SpecularMetallic; } set { m_SpecularMetallic = value; } }
    }

    public sealed partial class TerrainData
    {
        public TerrainData() { Internal_Create(this); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_Create(TerrainData terrainData);
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern bool HasUser(GameObject user);
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern void AddUser(GameObject user);
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern void RemoveUser(GameObject user);

        public extern int heightmapWidth { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int heightmapHeight { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int heightmapResolution { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern Vector3 heightmapScale { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public Vector3 size { get { Vector3 value; INTERNAL_get_size(out value); return value; } set { INTERNAL_set_size(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_size(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_size(ref Vector3 value);
        public extern float thickness { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern float GetHeight(int x, int y);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern float GetInterpolatedHeight(float x, float y);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern float[,] GetHeights(int xBase, int yBase, int width, int height);
        public void SetHeights(int xBase, int yBase, float[,] heights)
        {
            if (heights == null)
                throw new NullReferenceException();
            Internal_SetHeights(xBase, yBase, heights.GetLength(1), heights.GetLength(0), heights);
        }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_SetHeights(int xBase, int yBase, int width, int height, float[,] heights);
        public void SetHeightsDelayLOD(int xBase, int yBase, float[,] heights)
        {
            if (heights == null)
                throw new NullReferenceException();
            Internal_SetHeightsDelayLOD(xBase, yBase, heights.GetLength(1), heights.GetLength(0), heights);
        }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_SetHeightsDelayLOD(int xBase, int yBase, int width, int height, float[,] heights);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern float GetSteepness(float x, float y);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern Vector3 GetInterpolatedNormal(float x, float y);
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern int GetAdjustedSize(int size);

        public extern float wavingGrassStrength { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float wavingGrassAmount { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float wavingGrassSpeed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public Color wavingGrassTint { get { Color value; INTERNAL_get_wavingGrassTint(out value); return value; } set { INTERNAL_set_wavingGrassTint(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_wavingGrassTint(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_wavingGrassTint(ref Color value);
        public extern int detailWidth { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int detailHeight { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetDetailResolution(int detailResolution, int resolutionPerPatch);
        public extern int detailResolution { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int detailResolutionPerPatch { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern void ResetDirtyDetails();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void RefreshPrototypes();
        public extern DetailPrototype[] detailPrototypes { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern int[] GetSupportedLayers(int xBase, int yBase, int totalWidth, int totalHeight);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern int[,] GetDetailLayer(int xBase, int yBase, int width, int height, int layer);
        public void SetDetailLayer(int xBase, int yBase, int layer, int[,] details)
        {
            if (details == null)
                throw new NullReferenceException();
            Internal_SetDetailLayer(xBase, yBase, details.GetLength(1), details.GetLength(0), layer, details);
        }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_SetDetailLayer(int xBase, int yBase, int totalWidth, int totalHeight, int detailIndex, int[,] data);

        public extern TreeInstance[] treeInstances { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern TreeInstance GetTreeInstance(int index);
        public void SetTreeInstance(int index, TreeInstance instance) { INTERNAL_CALL_SetTreeInstance(this, index, ref instance); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetTreeInstance(TerrainData self, int index, ref TreeInstance instance);
        public extern int treeInstanceCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern TreePrototype[] treePrototypes { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern void RemoveTreePrototype(int index);
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern void RecalculateTreePositions();
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern void RemoveDetailPrototype(int index);

        public extern int alphamapLayers { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern float[,,] GetAlphamaps(int x, int y, int width, int height);
        public extern int alphamapResolution { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int alphamapWidth { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int alphamapHeight { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int baseMapResolution { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public void SetAlphamaps(int x, int y, float[,,] map)
        {
            if (map == null)
                throw new NullReferenceException();
            Internal_SetAlphamaps(x, y, map.GetLength(1), map.GetLength(0), map);
        }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_SetAlphamaps(int x, int y, int width, int height, float[,,] map);
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern void RecalculateBasemapIfDirty();
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern void SetBasemapDirty(bool dirty);
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern Texture2D GetAlphamapTexture(int index);
        public extern int alphamapTextureCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern SplatPrototype[] splatPrototypes { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern void AddTree(ref TreeInstance tree);
        internal int RemoveTrees(Vector2 position, float radius, int prototypeIndex) { return INTERNAL_CALL_RemoveTrees(this, ref position, radius, prototypeIndex); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int INTERNAL_CALL_RemoveTrees(TerrainData self, ref Vector2 position, float radius, int prototypeIndex);
    }
}
