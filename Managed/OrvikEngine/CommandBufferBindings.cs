// A script's list of rendering commands, which cameras run at their events.
// The object owns one reference to its native buffer: Dispose or the
// finaliser gives it back.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvikEngine
{
    public partial class Renderer : Component {}
    public sealed partial class MaterialPropertyBlock
    {
        internal IntPtr m_Ptr;
    }
}

namespace OrvikEngine.Rendering
{
    // Targets the render loop provides; any other value names a texture.
    public enum BuiltinRenderTextureType
    {
        CurrentActive = 1,
        CameraTarget = 2,
        Depth = 3,
        DepthNormals = 4,
        ResolvedDepth = 5,
        PrepassNormalsSpec = 7,
        PrepassLight = 8,
        PrepassLightSpec = 9,
        GBuffer0 = 10,
        GBuffer1 = 11,
        GBuffer2 = 12,
        GBuffer3 = 13,
        None = 14,
    }

    // A render target: a built-in kind, a temporary texture of the buffer by
    // property name, or a texture object.
    [StructLayout(LayoutKind.Sequential)]
    public struct RenderTargetIdentifier
    {
        int m_Type;
        int m_NameID;
        int m_InstanceID;

        public RenderTargetIdentifier(BuiltinRenderTextureType type) { m_Type = (int)type; m_NameID = -1; m_InstanceID = 0; }
        public RenderTargetIdentifier(int nameID) { m_Type = (int)BuiltinRenderTextureType.None; m_NameID = nameID; m_InstanceID = 0; }
        public RenderTargetIdentifier(Texture tex)
        {
            m_Type = (int)BuiltinRenderTextureType.None;
            m_NameID = -1;
            m_InstanceID = tex != null ? tex.GetInstanceID() : 0;
        }
        public static implicit operator RenderTargetIdentifier(BuiltinRenderTextureType type) { return new RenderTargetIdentifier(type); }
        public static implicit operator RenderTargetIdentifier(int nameID) { return new RenderTargetIdentifier(nameID); }
        public static implicit operator RenderTargetIdentifier(Texture tex) { return new RenderTargetIdentifier(tex); }
    }

    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class CommandBuffer : IDisposable
    {
        internal IntPtr m_Ptr;

        public CommandBuffer() { m_Ptr = IntPtr.Zero; InitBuffer(this); }
        ~CommandBuffer() { Dispose(false); }
        public void Dispose() { Dispose(true); GC.SuppressFinalize(this); }
        void Dispose(bool disposing) { ReleaseBuffer(); }
        public void Release() { Dispose(); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void InitBuffer(CommandBuffer buf);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void ReleaseBuffer();

        public extern string name { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int sizeInBytes { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void Clear();

        public void DrawMesh(Mesh mesh, Matrix4x4 matrix, Material material) { DrawMesh(mesh, matrix, material, 0, -1, null); }
        public void DrawMesh(Mesh mesh, Matrix4x4 matrix, Material material, int submeshIndex, int shaderPass, MaterialPropertyBlock properties)
        {
            INTERNAL_CALL_DrawMesh(this, mesh, ref matrix, material, submeshIndex, shaderPass, properties);
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_DrawMesh(CommandBuffer self, Mesh mesh, ref Matrix4x4 matrix, Material material, int submeshIndex, int shaderPass,
                                                  MaterialPropertyBlock properties);
        public void DrawRenderer(Renderer renderer, Material material) { DrawRenderer(renderer, material, 0, -1); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void DrawRenderer(Renderer renderer, Material material, int submeshIndex, int shaderPass);

        public void SetRenderTarget(RenderTargetIdentifier rt) { SetRenderTarget_Single(ref rt); }
        public void SetRenderTarget(RenderTargetIdentifier color, RenderTargetIdentifier depth) { SetRenderTarget_ColDepth(ref color, ref depth); }
        public void SetRenderTarget(RenderTargetIdentifier[] colors, RenderTargetIdentifier depth) { SetRenderTarget_Multiple(colors, ref depth); }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void SetRenderTarget_Single(ref RenderTargetIdentifier rt);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void SetRenderTarget_ColDepth(ref RenderTargetIdentifier color, ref RenderTargetIdentifier depth);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void SetRenderTarget_Multiple(RenderTargetIdentifier[] colors, ref RenderTargetIdentifier depth);

        public void Blit(Texture source, RenderTargetIdentifier dest) { Blit_Texture(source, ref dest, null, -1); }
        public void Blit(Texture source, RenderTargetIdentifier dest, Material mat, int pass) { Blit_Texture(source, ref dest, mat, pass); }
        public void Blit(RenderTargetIdentifier source, RenderTargetIdentifier dest) { Blit_Identifier(ref source, ref dest, null, -1); }
        public void Blit(RenderTargetIdentifier source, RenderTargetIdentifier dest, Material mat, int pass) { Blit_Identifier(ref source, ref dest, mat, pass); }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Blit_Texture(Texture source, ref RenderTargetIdentifier dest, Material mat, int pass);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Blit_Identifier(ref RenderTargetIdentifier source, ref RenderTargetIdentifier dest, Material mat, int pass);

        public void GetTemporaryRT(int nameID, int width, int height) { GetTemporaryRT(nameID, width, height, 0, FilterMode.Point, RenderTextureFormat.Default, RenderTextureReadWrite.Default, 1); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void GetTemporaryRT(int nameID, int width, int height, int depthBuffer, FilterMode filter, RenderTextureFormat format, RenderTextureReadWrite readWrite,
                                          int antiAliasing);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void ReleaseTemporaryRT(int nameID);

        public void ClearRenderTarget(bool clearDepth, bool clearColor, Color backgroundColor, float depth = 1.0f)
        {
            INTERNAL_CALL_ClearRenderTarget(this, clearDepth, clearColor, ref backgroundColor, depth);
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_ClearRenderTarget(CommandBuffer self, bool clearDepth, bool clearColor, ref Color backgroundColor, float depth);

        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetGlobalFloat(int nameID, float value);
        public void SetGlobalVector(int nameID, Vector4 value) { INTERNAL_CALL_SetGlobalVector(this, nameID, ref value); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetGlobalVector(CommandBuffer self, int nameID, ref Vector4 value);
        public void SetGlobalColor(int nameID, Color value) { INTERNAL_CALL_SetGlobalColor(this, nameID, ref value); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetGlobalColor(CommandBuffer self, int nameID, ref Color value);
        public void SetGlobalMatrix(int nameID, Matrix4x4 value) { INTERNAL_CALL_SetGlobalMatrix(this, nameID, ref value); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetGlobalMatrix(CommandBuffer self, int nameID, ref Matrix4x4 value);
        public void SetGlobalTexture(int nameID, RenderTargetIdentifier value) { SetGlobalTexture_Impl(nameID, ref value); }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void SetGlobalTexture_Impl(int nameID, ref RenderTargetIdentifier rt);
    }
}
