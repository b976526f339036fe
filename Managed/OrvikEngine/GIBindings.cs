// Real-time GI as scripts see it: the scene's GI output scales, emission,
// material and environment refreshes asked of the runtime GI manager, and the
// GI debug overlay. Without the manager a member needs, it does nothing and
// answers false or 0.
using System.Runtime.CompilerServices;

namespace OrvikEngine
{
    public static class DynamicGI
    {
        // Stored as given: no clamp, and the GI runtime reads it on its own update.
        public static extern float indirectScale { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern float updateThreshold { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        // The renderer's part of its GI system emits the colour from the next GI update.
        public static void SetEmissive(Renderer renderer, Color color) { INTERNAL_CALL_SetEmissive(renderer, ref color); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetEmissive(Renderer renderer, ref Color color);
        // The renderer's GI system renders its albedo and emission again.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void UpdateMaterialsForRenderer(Renderer renderer);
        // The GI systems of the terrain under the rectangle (terrain space, 0 to 1).
        public static void UpdateMaterialsForTerrain(Terrain terrain, Rect uvBounds) { INTERNAL_CALL_UpdateMaterialsForTerrain(terrain, ref uvBounds); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_UpdateMaterialsForTerrain(Terrain terrain, ref Rect uvBounds);
        // The ambient probe from the sky now, and the GI environment at the next update.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void UpdateEnvironment();
        public static extern bool synchronousMode { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }
}

namespace OrvikEngineInternal
{
    // The debug texture of a GI system the overlay shows.
    public enum GITextureType
    {
        Charting = 0,
        Albedo = 1,
        Emissive = 2,
        Irradiance = 3,
        Directionality = 4,
        Baked = 5,
        BakedDirectional = 6,
        Systems = 7
    }

    public static class GIDebugVisualisation
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ResetRuntimeInputTextures();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void PlayCycleMode();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void PauseCycleMode();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void StopCycleMode();
        public static extern bool cycleMode { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool pauseCycleMode { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        // Any value is kept; one the overlay does not know shows nothing.
        public static extern GITextureType texType { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void CycleSkipInstances(int skip);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void CycleSkipSystems(int skip);
    }
}
