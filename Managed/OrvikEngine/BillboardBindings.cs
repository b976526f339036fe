// Billboards as scripts see them: a flat picture of an object with its
// outline mesh and image atlas, the meshes to draw or preview it with, and the
// renderer that draws one at its game object.
using System;
using System.Runtime.CompilerServices;

namespace OrvikEngine
{
    public sealed partial class BillboardAsset : Object
    {
        public extern float width { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float height { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float bottom { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int imageCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int vertexCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int indexCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Material material { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        // The outline for the billboard shader: zero positions, the outline
        // as the first texture coordinates.
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void MakeRenderMesh(Mesh mesh);
        // What drawing one billboard of this asset with the shader needs.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void MakeMaterialProperties(MaterialPropertyBlock properties, Camera camera, float widthScale, float heightScale,
                                                  float rotation);
        // The billboard in its object's space, seen from both sides.
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void MakePreviewMesh(Mesh mesh);
    }

    public sealed partial class BillboardRenderer : Renderer
    {
        public extern BillboardAsset billboard { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }
}
