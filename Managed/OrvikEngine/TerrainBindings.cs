// Terrains as scripts see them: the drawing settings, lightmap placement,
// height and tree edits of the terrain component, the terrain manager's
// answers, and the tree component.
using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using OrvikEngine.Rendering;

namespace OrvikEngine
{
    // What the terrain draws (the editor's switches).
    [Flags]
    public enum TerrainDrawFlags
    {
        Heightmap = 1,
        Trees = 2,
        Details = 4,
        All = Heightmap | Trees | Details,
    }

    // One placed tree: normalised position over the terrain, scales, rotation
    // in radians, colours and the prototype's index (40 bytes, as stored).
    [StructLayout(LayoutKind.Sequential)]
    public struct TreeInstance
    {
        public Vector3 position;
        public float widthScale;
        public float heightScale;
        public float rotation;
        public Color32 color;
        public Color32 lightmapColor;
        public int prototypeIndex;
        internal float temporaryDistance;
    }

    public sealed partial class Terrain : Behaviour
    {
        public enum MaterialType
        {
            BuiltInStandard = 0,
            BuiltInLegacyDiffuse = 1,
            BuiltInLegacySpecular = 2,
            Custom = 3,
        }

        public extern TerrainDrawFlags editorRenderFlags { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern TerrainData terrainData { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float treeDistance { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float treeBillboardDistance { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float treeCrossFadeLength { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int treeMaximumFullLODCount { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float detailObjectDistance { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float detailObjectDensity { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool collectDetailPatches { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float heightmapPixelError { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int heightmapMaximumLOD { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float basemapDistance { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int lightmapIndex { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern void ShiftLightmapIndex(int offset);
        public extern bool castShadows { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern ReflectionProbeUsage reflectionProbeUsage { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public void GetClosestReflectionProbes(List<ReflectionProbeBlendInfo> result) { GetClosestReflectionProbesInternal(result); }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void GetClosestReflectionProbesInternal(object result);
        public extern MaterialType materialType { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern Material materialTemplate { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public Color legacySpecular { get { Color value; INTERNAL_get_legacySpecular(out value); return value; } set { INTERNAL_set_legacySpecular(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_legacySpecular(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_legacySpecular(ref Color value);
        public extern float legacyShininess { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool useDefaultSmoothness { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float defaultSmoothness { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool drawHeightmap { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool drawTreesAndFoliage { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public float SampleHeight(Vector3 worldPosition) { return INTERNAL_CALL_SampleHeight(this, ref worldPosition); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float INTERNAL_CALL_SampleHeight(Terrain self, ref Vector3 worldPosition);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void ApplyDelayedHeightmapModification();
        public void AddTreeInstance(TreeInstance instance) { INTERNAL_CALL_AddTreeInstance(this, ref instance); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_AddTreeInstance(Terrain self, ref TreeInstance instance);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetNeighbors(Terrain left, Terrain top, Terrain right, Terrain bottom);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern Vector3 GetPosition();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void Flush();
        internal void RemoveTrees(Vector2 position, float radius, int prototypeIndex) { INTERNAL_CALL_RemoveTrees(this, ref position, radius, prototypeIndex); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_RemoveTrees(Terrain self, ref Vector2 position, float radius, int prototypeIndex);

        public static extern Terrain activeTerrain { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern Terrain[] activeTerrains { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern GameObject CreateTerrainGameObject(TerrainData assignTerrain);
    }

    public sealed partial class Tree : Component
    {
        public extern ZeruVizorozud data { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool hasSpeedTreeWind { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
