// What scripts draw outside the cameras' own render loop: queued and
// immediate mesh draws, screen-space textures, blits, render targets from
// render buffers, random-write targets; the pending actions of a render
// buffer; frustum planes; the native half of static batching.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using OrvikEngine.Rendering;

namespace OrvikEngine
{
    public sealed partial class Light : Behaviour {}

    [StructLayout(LayoutKind.Sequential)]
    public partial struct Plane
    {
        Vector3 m_Normal;
        float m_Distance;
        public Vector3 normal { get { return m_Normal; } set { m_Normal = value; } }
        public float distance { get { return m_Distance; } set { m_Distance = value; } }
    }

    [StructLayout(LayoutKind.Sequential)]
    internal struct Internal_DrawMeshTRArguments
    {
        public int layer;
        public int submeshIndex;
        public Quaternion rotation;
        public Vector3 position;
        public int castShadows;
        public int receiveShadows;
        public int reflectionProbeAnchorInstanceID;
    }

    [StructLayout(LayoutKind.Sequential)]
    internal struct Internal_DrawMeshMatrixArguments
    {
        public int layer;
        public int submeshIndex;
        public Matrix4x4 matrix;
        public int castShadows;
        public int receiveShadows;
    }

    [StructLayout(LayoutKind.Sequential)]
    internal struct InternalDrawTextureArguments
    {
        public Rect screenRect;
        public Texture texture;
        public Rect sourceRect;
        public int leftBorder;
        public int rightBorder;
        public int topBorder;
        public int bottomBorder;
        public Color32 color;
        public Material mat;
    }

    public sealed partial class Graphics
    {
        public static void DrawMesh(Mesh mesh, Vector3 position, Quaternion rotation, Material material, int layer, Camera camera = null, int submeshIndex = 0,
                                    MaterialPropertyBlock properties = null, bool castShadows = true, bool receiveShadows = true, Transform probeAnchor = null)
        {
            DrawMesh(mesh, position, rotation, material, layer, camera, submeshIndex, properties, castShadows ? ShadowCastingMode.On : ShadowCastingMode.Off,
                     receiveShadows, probeAnchor);
        }
        public static void DrawMesh(Mesh mesh, Vector3 position, Quaternion rotation, Material material, int layer, Camera camera, int submeshIndex,
                                    MaterialPropertyBlock properties, ShadowCastingMode castShadows, bool receiveShadows = true, Transform probeAnchor = null)
        {
            Internal_DrawMeshTRArguments arguments = new Internal_DrawMeshTRArguments();
            arguments.layer = layer;
            arguments.submeshIndex = submeshIndex;
            arguments.rotation = rotation;
            arguments.position = position;
            arguments.castShadows = (int)castShadows;
            arguments.receiveShadows = receiveShadows ? 1 : 0;
            arguments.reflectionProbeAnchorInstanceID = probeAnchor != null ? probeAnchor.GetInstanceID() : 0;
            Internal_DrawMeshTR(ref arguments, properties, material, mesh, camera);
        }
        public static void DrawMesh(Mesh mesh, Matrix4x4 matrix, Material material, int layer, Camera camera = null, int submeshIndex = 0,
                                    MaterialPropertyBlock properties = null, bool castShadows = true, bool receiveShadows = true)
        {
            DrawMesh(mesh, matrix, material, layer, camera, submeshIndex, properties, castShadows ? ShadowCastingMode.On : ShadowCastingMode.Off, receiveShadows);
        }
        public static void DrawMesh(Mesh mesh, Matrix4x4 matrix, Material material, int layer, Camera camera, int submeshIndex, MaterialPropertyBlock properties,
                                    ShadowCastingMode castShadows, bool receiveShadows = true)
        {
            Internal_DrawMeshMatrixArguments arguments = new Internal_DrawMeshMatrixArguments();
            arguments.layer = layer;
            arguments.submeshIndex = submeshIndex;
            arguments.matrix = matrix;
            arguments.castShadows = (int)castShadows;
            arguments.receiveShadows = receiveShadows ? 1 : 0;
            Internal_DrawMeshMatrix(ref arguments, properties, material, mesh, camera);
        }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_DrawMeshTR(ref Internal_DrawMeshTRArguments arguments, MaterialPropertyBlock properties, Material material, Mesh mesh, Camera camera);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_DrawMeshMatrix(ref Internal_DrawMeshMatrixArguments arguments, MaterialPropertyBlock properties, Material material, Mesh mesh, Camera camera);

        public static void DrawMeshNow(Mesh mesh, Vector3 position, Quaternion rotation) { DrawMeshNow(mesh, position, rotation, -1); }
        public static void DrawMeshNow(Mesh mesh, Vector3 position, Quaternion rotation, int materialIndex) { INTERNAL_CALL_Internal_DrawMeshNow1(mesh, ref position, ref rotation, materialIndex); }
        public static void DrawMeshNow(Mesh mesh, Matrix4x4 matrix) { DrawMeshNow(mesh, matrix, -1); }
        public static void DrawMeshNow(Mesh mesh, Matrix4x4 matrix, int materialIndex) { INTERNAL_CALL_Internal_DrawMeshNow2(mesh, ref matrix, materialIndex); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_DrawMeshNow1(Mesh mesh, ref Vector3 position, ref Quaternion rotation, int materialIndex);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_DrawMeshNow2(Mesh mesh, ref Matrix4x4 matrix, int materialIndex);

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void DrawProcedural(MeshTopology topology, int vertexCount, int instanceCount = 1);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void DrawProceduralIndirect(MeshTopology topology, ComputeBuffer bufferWithArgs, int argsOffset = 0);

        public static void DrawTexture(Rect screenRect, Texture texture, Rect sourceRect, int leftBorder, int rightBorder, int topBorder, int bottomBorder, Color32 color, Material mat = null)
        {
            InternalDrawTextureArguments arguments = new InternalDrawTextureArguments();
            arguments.screenRect = screenRect;
            arguments.texture = texture;
            arguments.sourceRect = sourceRect;
            arguments.leftBorder = leftBorder;
            arguments.rightBorder = rightBorder;
            arguments.topBorder = topBorder;
            arguments.bottomBorder = bottomBorder;
            arguments.color = color;
            arguments.mat = mat;
            DrawTexture(ref arguments);
        }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void DrawTexture(ref InternalDrawTextureArguments arguments);

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ExecuteCommandBuffer(CommandBuffer buffer);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Blit(Texture source, RenderTexture dest);
        public static void Blit(Texture source, RenderTexture dest, Material mat, int pass = -1) { Internal_BlitMaterial(source, dest, mat, pass, true); }
        public static void Blit(Texture source, Material mat, int pass = -1) { Internal_BlitMaterial(source, null, mat, pass, false); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_BlitMaterial(Texture source, RenderTexture dest, Material mat, int pass, bool setRT);
        public static void BlitMultiTap(Texture source, RenderTexture dest, Material mat, params Vector2[] offsets) { Internal_BlitMultiTap(source, dest, mat, offsets); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_BlitMultiTap(Texture source, RenderTexture dest, Material mat, Vector2[] offsets);

        public static void SetRenderTarget(RenderTexture rt) { SetRenderTarget(rt, 0, -1); }
        public static void SetRenderTarget(RenderTexture rt, int mipLevel, int face)
        {
            if (rt == null) { Internal_SetNullRT(); return; }
            RenderBuffer color = rt.colorBuffer, depth = rt.depthBuffer;
            Internal_SetRTSimple(ref color, ref depth, mipLevel, face);
        }
        public static void SetRenderTarget(RenderBuffer colorBuffer, RenderBuffer depthBuffer, int mipLevel = 0, int face = -1) { Internal_SetRTSimple(ref colorBuffer, ref depthBuffer, mipLevel, face); }
        public static void SetRenderTarget(RenderBuffer colorBuffer, RenderBuffer depthBuffer, int mipLevel, int face, int colorLoad, int colorStore, int depthLoad, int depthStore)
        {
            Internal_SetRTFullSetup(ref colorBuffer, ref depthBuffer, mipLevel, face, colorLoad, colorStore, depthLoad, depthStore);
        }
        public static void SetRenderTarget(RenderBuffer[] colorBuffers, RenderBuffer depthBuffer, int mipLevel = 0, int face = -1) { Internal_SetMRTSimple(colorBuffers, ref depthBuffer, mipLevel, face); }
        public static void SetRenderTarget(RenderBuffer[] colorBuffers, RenderBuffer depthBuffer, int mipLevel, int face, int[] colorLoads, int[] colorStores, int depthLoad, int depthStore)
        {
            Internal_SetMRTFullSetup(colorBuffers, ref depthBuffer, mipLevel, face, colorLoads, colorStores, depthLoad, depthStore);
        }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetNullRT();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetRTFullSetup(ref RenderBuffer colorBuffer, ref RenderBuffer depthBuffer, int mip, int face, int colorLoad, int colorStore, int depthLoad, int depthStore);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetRTSimple(ref RenderBuffer colorBuffer, ref RenderBuffer depthBuffer, int mip, int face);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetMRTFullSetup(RenderBuffer[] colorBuffers, ref RenderBuffer depthBuffer, int mip, int face, int[] colorLoads, int[] colorStores, int depthLoad, int depthStore);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetMRTSimple(RenderBuffer[] colorBuffers, ref RenderBuffer depthBuffer, int mip, int face);

        public static RenderBuffer activeColorBuffer { get { RenderBuffer value; GetActiveColorBuffer(out value); return value; } }
        public static RenderBuffer activeDepthBuffer { get { RenderBuffer value; GetActiveDepthBuffer(out value); return value; } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void GetActiveColorBuffer(out RenderBuffer res);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void GetActiveDepthBuffer(out RenderBuffer res);

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ClearRandomWriteTargets();
        public static void SetRandomWriteTarget(int index, RenderTexture uav) { Internal_SetRandomWriteTargetRT(index, uav); }
        public static void SetRandomWriteTarget(int index, ComputeBuffer uav) { Internal_SetRandomWriteTargetBuffer(index, uav); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetRandomWriteTargetRT(int index, RenderTexture uav);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetRandomWriteTargetBuffer(int index, ComputeBuffer uav);

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetupVertexLights(Light[] lights);
    }

    // The pending load and store actions of a render buffer's surface, which
    // the next render-target set-up with the buffer takes.
    internal sealed partial class RenderBufferHelper
    {
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern int GetLoadAction(ref RenderBuffer b);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void SetLoadAction(ref RenderBuffer b, int a);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern int GetStoreAction(ref RenderBuffer b);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void SetStoreAction(ref RenderBuffer b, int a);
    }

    public partial struct RenderBuffer
    {
        public int loadAction { get { return RenderBufferHelper.GetLoadAction(ref this); } set { RenderBufferHelper.SetLoadAction(ref this, value); } }
        public int storeAction { get { return RenderBufferHelper.GetStoreAction(ref this); } set { RenderBufferHelper.SetStoreAction(ref this, value); } }
    }

    public sealed partial class GeometryUtility
    {
        public static Plane[] CalculateFrustumPlanes(Camera camera) { return CalculateFrustumPlanes(camera.projectionMatrix * camera.worldToCameraMatrix); }
        public static Plane[] CalculateFrustumPlanes(Matrix4x4 worldToProjectionMatrix)
        {
            Plane[] planes = new Plane[6];
            Internal_ExtractPlanes(planes, worldToProjectionMatrix);
            return planes;
        }
        static void Internal_ExtractPlanes(Plane[] planes, Matrix4x4 worldToProjectionMatrix) { INTERNAL_CALL_Internal_ExtractPlanes(planes, ref worldToProjectionMatrix); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_ExtractPlanes(Plane[] planes, ref Matrix4x4 worldToProjectionMatrix);
        public static bool TestPlanesAABB(Plane[] planes, Bounds bounds) { return INTERNAL_CALL_TestPlanesAABB(planes, ref bounds); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool INTERNAL_CALL_TestPlanesAABB(Plane[] planes, ref Bounds bounds);
    }

    // One mesh of a static batch: its vertices go into the combined buffer.
    [StructLayout(LayoutKind.Sequential, Pack = 4)]
    internal struct StaticBatchMeshInstance
    {
        public int meshInstanceID;
        public int rendererInstanceID;
        public int additionalVertexStreamsMeshInstanceID;
        public Matrix4x4 transform;
        public Vector4 lightmapScaleOffset;
        public Vector4 realtimeLightmapScaleOffset;
    }

    // One submesh of a static batch: its triangles, shifted by where the
    // mesh's vertices start in the combined buffer.
    [StructLayout(LayoutKind.Sequential, Pack = 4)]
    internal struct StaticBatchSubMeshInstance
    {
        public int meshInstanceID;
        public int vertexOffset;
        public int gameObjectInstanceID;
        public int subMeshIndex;
        public Matrix4x4 transform;
    }

    internal sealed partial class StaticBatchingUtility
    {
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern Mesh InternalCombineVertices(StaticBatchMeshInstance[] meshes, string meshName);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void InternalCombineIndices(StaticBatchSubMeshInstance[] submeshes, Mesh combinedMesh);
    }
}
