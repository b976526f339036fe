// Reflection probes and light probe groups as scripts see them: a probe's
// fields and textures, renders requested and polled, the blend of two cube
// maps; a group's probe positions, which the player does not keep.
using System;
using System.Runtime.CompilerServices;

namespace OrvikEngine
{
    public enum ReflectionProbeShape { Cube = 0, Quad = 1 }
    // Where a probe's texture comes from.
    public enum ReflectionProbeSource { Baked = 0, Realtime = 1, Custom = 2 }
    public enum ReflectionProbeRefresh { OnAwake = 0, EveryFrame = 1, ViaScripting = 2 }
    public enum ReflectionProbeSlicing { AllFacesAtOnce = 0, IndividualFaces = 1, NoTimeSlicing = 2 }

    public sealed partial class ReflectionProbe : Behaviour
    {
        public extern ReflectionProbeShape type { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool hdr { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public Vector3 size { get { Vector3 value; INTERNAL_get_size(out value); return value; } set { INTERNAL_set_size(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_size(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_size(ref Vector3 value);
        public Vector3 center { get { Vector3 value; INTERNAL_get_center(out value); return value; } set { INTERNAL_set_center(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_center(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_center(ref Vector3 value);
        public extern float nearClipPlane { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float farClipPlane { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float shadowDistance { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int resolution { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int cullingMask { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        // 1 skybox, 2 solid colour.
        public extern int clearFlags { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public Color backgroundColor { get { Color value; INTERNAL_get_backgroundColor(out value); return value; } set { INTERNAL_set_backgroundColor(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_backgroundColor(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_backgroundColor(ref Color value);
        public extern float intensity { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool boxProjection { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        // The probe's box in world space.
        public Bounds bounds { get { Bounds value; INTERNAL_get_bounds(out value); return value; } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_bounds(out Bounds value);
        public extern ReflectionProbeSource mode { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int importance { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern ReflectionProbeRefresh refreshMode { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern ReflectionProbeSlicing timeSlicingMode { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern Texture bakedTexture { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern Texture customBakedTexture { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        // The texture the probe offers now for its mode.
        public extern Texture texture { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // Schedules a render (a pending one is not scheduled again) and
        // returns its ID for IsFinishedRendering.
        public int RenderProbe() { return RenderProbe(null); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern int RenderProbe(RenderTexture targetTexture);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern bool IsFinishedRendering(int renderId);
        // Blends src and dst by blend into every face and mip of target.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool BlendCubemap(Texture src, Texture dst, float blend, RenderTexture target);
    }

    public sealed partial class LightProbeGroup : Behaviour
    {
        // Always empty on the player.
        public extern Vector3[] probePositions { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }
}
