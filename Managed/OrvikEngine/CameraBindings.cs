// The camera as scripts see it: its fields and matrices, point conversions,
// renders on request, command buffers per camera event, the scene's cameras
// and the pick under the mouse.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using OrvikEngine.Rendering;

namespace OrvikEngine
{
    public sealed partial class Shader : Object {}
    public sealed partial class Cubemap : Texture {}

    public sealed partial class Camera : Behaviour
    {
        public extern float fieldOfView { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float nearClipPlane { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float farClipPlane { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        // -1 from the player settings, 0 vertex lit, 1 forward, 2 light pre-pass, 3 deferred.
        public extern int renderingPath { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int actualRenderingPath { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool hdr { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float orthographicSize { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool orthographic { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int transparencySortMode { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float depth { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float aspect { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int cullingMask { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        internal static extern int PreviewCullingLayer { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int eventMask { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public Color backgroundColor { get { Color value; INTERNAL_get_backgroundColor(out value); return value; } set { INTERNAL_set_backgroundColor(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_backgroundColor(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_backgroundColor(ref Color value);
        public Rect rect { get { Rect value; INTERNAL_get_rect(out value); return value; } set { INTERNAL_set_rect(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_rect(out Rect value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_rect(ref Rect value);
        public Rect pixelRect { get { Rect value; INTERNAL_get_pixelRect(out value); return value; } set { INTERNAL_set_pixelRect(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_pixelRect(out Rect value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_pixelRect(ref Rect value);

        public extern RenderTexture targetTexture { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public void SetTargetBuffers(RenderBuffer colorBuffer, RenderBuffer depthBuffer) { SetTargetBuffersImpl(ref colorBuffer, ref depthBuffer); }
        public void SetTargetBuffers(RenderBuffer[] colorBuffer, RenderBuffer depthBuffer) { SetTargetBuffersMRTImpl(colorBuffer, ref depthBuffer); }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void SetTargetBuffersImpl(ref RenderBuffer color, ref RenderBuffer depth);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void SetTargetBuffersMRTImpl(RenderBuffer[] color, ref RenderBuffer depth);
        public extern int pixelWidth { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int pixelHeight { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public Matrix4x4 cameraToWorldMatrix { get { Matrix4x4 value; INTERNAL_get_cameraToWorldMatrix(out value); return value; } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_cameraToWorldMatrix(out Matrix4x4 value);
        public Matrix4x4 worldToCameraMatrix { get { Matrix4x4 value; INTERNAL_get_worldToCameraMatrix(out value); return value; } set { INTERNAL_set_worldToCameraMatrix(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_worldToCameraMatrix(out Matrix4x4 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_worldToCameraMatrix(ref Matrix4x4 value);
        public void ResetWorldToCameraMatrix() { INTERNAL_CALL_ResetWorldToCameraMatrix(this); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_ResetWorldToCameraMatrix(Camera self);
        public Matrix4x4 projectionMatrix { get { Matrix4x4 value; INTERNAL_get_projectionMatrix(out value); return value; } set { INTERNAL_set_projectionMatrix(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_projectionMatrix(out Matrix4x4 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_projectionMatrix(ref Matrix4x4 value);
        public void ResetProjectionMatrix() { INTERNAL_CALL_ResetProjectionMatrix(this); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_ResetProjectionMatrix(Camera self);
        public void ResetAspect() { INTERNAL_CALL_ResetAspect(this); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_ResetAspect(Camera self);
        public Vector3 velocity { get { Vector3 value; INTERNAL_get_velocity(out value); return value; } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_velocity(out Vector3 value);

        // 1 skybox, 2 solid colour, 3 depth only, 4 nothing.
        public extern int clearFlags { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool stereoEnabled { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float stereoSeparation { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float stereoConvergence { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int targetDisplay { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        // Inlined into the caller, so a script's call per point reaches the engine directly.
        [MethodImpl(MethodImplOptions.AggressiveInlining)] public Vector3 WorldToScreenPoint(Vector3 position) { return INTERNAL_CALL_WorldToScreenPoint(this, ref position); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 INTERNAL_CALL_WorldToScreenPoint(Camera self, ref Vector3 position);
        public Vector3 WorldToViewportPoint(Vector3 position) { return INTERNAL_CALL_WorldToViewportPoint(this, ref position); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 INTERNAL_CALL_WorldToViewportPoint(Camera self, ref Vector3 position);
        public Vector3 ViewportToWorldPoint(Vector3 position) { return INTERNAL_CALL_ViewportToWorldPoint(this, ref position); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 INTERNAL_CALL_ViewportToWorldPoint(Camera self, ref Vector3 position);
        public Vector3 ScreenToWorldPoint(Vector3 position) { return INTERNAL_CALL_ScreenToWorldPoint(this, ref position); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 INTERNAL_CALL_ScreenToWorldPoint(Camera self, ref Vector3 position);
        public Vector3 ScreenToViewportPoint(Vector3 position) { return INTERNAL_CALL_ScreenToViewportPoint(this, ref position); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 INTERNAL_CALL_ScreenToViewportPoint(Camera self, ref Vector3 position);
        public Vector3 ViewportToScreenPoint(Vector3 position) { return INTERNAL_CALL_ViewportToScreenPoint(this, ref position); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 INTERNAL_CALL_ViewportToScreenPoint(Camera self, ref Vector3 position);
        public Ray ViewportPointToRay(Vector3 position) { return INTERNAL_CALL_ViewportPointToRay(this, ref position); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Ray INTERNAL_CALL_ViewportPointToRay(Camera self, ref Vector3 position);
        public Ray ScreenPointToRay(Vector3 position) { return INTERNAL_CALL_ScreenPointToRay(this, ref position); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Ray INTERNAL_CALL_ScreenPointToRay(Camera self, ref Vector3 position);

        public static extern Camera main { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern Camera current { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern Camera[] allCameras { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int allCamerasCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int GetAllCameras(Camera[] cameras);

        [MethodImpl(MethodImplOptions.InternalCall)] public extern void Render();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void RenderWithShader(Shader shader, string replacementTag);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetReplacementShader(Shader shader, string replacementTag);
        public void ResetReplacementShader() { INTERNAL_CALL_ResetReplacementShader(this); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_ResetReplacementShader(Camera self);
        public extern bool useOcclusionCulling { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void RenderDontRestore();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetupCurrent(Camera cur);

        public bool RenderToCubemap(Cubemap cubemap) { return Internal_RenderToCubemapTexture(cubemap, 63); }
        public bool RenderToCubemap(Cubemap cubemap, int faceMask) { return Internal_RenderToCubemapTexture(cubemap, faceMask); }
        public bool RenderToCubemap(RenderTexture cubemap) { return Internal_RenderToCubemapRT(cubemap, 63); }
        public bool RenderToCubemap(RenderTexture cubemap, int faceMask) { return Internal_RenderToCubemapRT(cubemap, faceMask); }
        [MethodImpl(MethodImplOptions.InternalCall)] extern bool Internal_RenderToCubemapRT(RenderTexture cubemap, int faceMask);
        [MethodImpl(MethodImplOptions.InternalCall)] extern bool Internal_RenderToCubemapTexture(Cubemap cubemap, int faceMask);

        public extern float[] layerCullDistances { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool layerCullSpherical { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void CopyFrom(Camera other);
        // Flags: 1 depth, 2 depth and normals.
        public extern int depthTextureMode { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool clearStencilAfterLightingPass { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern bool IsFiltered(GameObject go);

        [MethodImpl(MethodImplOptions.InternalCall)] public extern void AddCommandBuffer(RenderEventType evt, CommandBuffer buffer);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void RemoveCommandBuffer(RenderEventType evt, CommandBuffer buffer);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void RemoveCommandBuffers(RenderEventType evt);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void RemoveAllCommandBuffers();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern CommandBuffer[] GetCommandBuffers(RenderEventType evt);
        public extern int commandBufferCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        internal GameObject RaycastTry(Ray ray, float distance, int layerMask) { return INTERNAL_CALL_RaycastTry(this, ref ray, distance, layerMask); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern GameObject INTERNAL_CALL_RaycastTry(Camera self, ref Ray ray, float distance, int layerMask);
        internal GameObject RaycastTry2D(Ray ray, float distance, int layerMask) { return INTERNAL_CALL_RaycastTry2D(this, ref ray, distance, layerMask); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern GameObject INTERNAL_CALL_RaycastTry2D(Camera self, ref Ray ray, float distance, int layerMask);
        public Matrix4x4 CalculateObliqueMatrix(Vector4 clipPlane) { return INTERNAL_CALL_CalculateObliqueMatrix(this, ref clipPlane); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Matrix4x4 INTERNAL_CALL_CalculateObliqueMatrix(Camera self, ref Vector4 clipPlane);
    }
}

namespace OrvikEngine.Rendering
{
    // The points of a camera's render where its command buffers run.
    public enum RenderEventType
    {
        BeforeDepthTexture = 0,
        AfterDepthTexture = 1,
        BeforeDepthNormalsTexture = 2,
        AfterDepthNormalsTexture = 3,
        BeforeGBuffer = 4,
        AfterGBuffer = 5,
        BeforeLighting = 6,
        AfterLighting = 7,
        BeforeFinalPass = 8,
        AfterFinalPass = 9,
        BeforeForwardOpaque = 10,
        AfterForwardOpaque = 11,
        BeforeImageEffectsOpaque = 12,
        AfterImageEffectsOpaque = 13,
        BeforeSkybox = 14,
        AfterSkybox = 15,
        BeforeForwardAlpha = 16,
        AfterForwardAlpha = 17,
        BeforeImageEffects = 18,
        AfterImageEffects = 19,
        AfterEverything = 20,
    }
}
