// Terrain data as scripts see it: the users of the asset, its heightmap, the
// waving grass and the detail resolution.
using System;
using System.Runtime.CompilerServices;

namespace OrvikEngine
{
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
    }
}
