// The gizmo drawing calls (the player draws no gizmos: colour and matrix
// read white and the identity), and what scripts may ask and set of a display.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvikEngine
{
    public sealed partial class Mesh : Object {}
    public partial class Material : Object {}

    // A colour or depth buffer: the owning render texture (none for a display)
    // and the device surface.
    [StructLayout(LayoutKind.Sequential)]
    public partial struct RenderBuffer
    {
        internal int m_RenderTextureInstanceID;
        internal IntPtr m_BufferPtr;
    }

    public sealed partial class Gizmos
    {
        public static void DrawLine(Vector3 from, Vector3 to) { INTERNAL_CALL_DrawLine(ref from, ref to); }
        public static void DrawWireSphere(Vector3 center, float radius) { INTERNAL_CALL_DrawWireSphere(ref center, radius); }
        public static void DrawSphere(Vector3 center, float radius) { INTERNAL_CALL_DrawSphere(ref center, radius); }
        public static void DrawWireCube(Vector3 center, Vector3 size) { INTERNAL_CALL_DrawWireCube(ref center, ref size); }
        public static void DrawCube(Vector3 center, Vector3 size) { INTERNAL_CALL_DrawCube(ref center, ref size); }
        public static void DrawMesh(Mesh mesh, Vector3 position, Quaternion rotation, Vector3 scale, int submeshIndex) { INTERNAL_CALL_DrawMesh(mesh, ref position, ref rotation, ref scale, submeshIndex); }
        public static void DrawWireMesh(Mesh mesh, Vector3 position, Quaternion rotation, Vector3 scale, int submeshIndex) { INTERNAL_CALL_DrawWireMesh(mesh, ref position, ref rotation, ref scale, submeshIndex); }
        public static void DrawIcon(Vector3 center, string name, bool allowScaling) { INTERNAL_CALL_DrawIcon(ref center, name, allowScaling); }
        public static void DrawGUITexture(Rect screenRect, Texture texture, int leftBorder, int rightBorder, int topBorder, int bottomBorder, Material mat) { INTERNAL_CALL_DrawGUITexture(ref screenRect, texture, leftBorder, rightBorder, topBorder, bottomBorder, mat); }
        public static void DrawFrustum(Vector3 center, float fov, float maxRange, float minRange, float aspect) { INTERNAL_CALL_DrawFrustum(ref center, fov, maxRange, minRange, aspect); }
        public static Color color
        {
            get
            {
                Color value;
                INTERNAL_get_color(out value);
                return value;
            }
            set { INTERNAL_set_color(ref value); }
        }
        public static Matrix4x4 matrix
        {
            get
            {
                Matrix4x4 value;
                INTERNAL_get_matrix(out value);
                return value;
            }
            set { INTERNAL_set_matrix(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_DrawLine(ref Vector3 from, ref Vector3 to);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_DrawWireSphere(ref Vector3 center, float radius);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_DrawSphere(ref Vector3 center, float radius);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_DrawWireCube(ref Vector3 center, ref Vector3 size);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_DrawCube(ref Vector3 center, ref Vector3 size);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_DrawMesh(Mesh mesh, ref Vector3 position, ref Quaternion rotation, ref Vector3 scale, int submeshIndex);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_DrawWireMesh(Mesh mesh, ref Vector3 position, ref Quaternion rotation, ref Vector3 scale, int submeshIndex);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_DrawIcon(ref Vector3 center, string name, bool allowScaling);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_DrawGUITexture(ref Rect screenRect, Texture texture, int leftBorder, int rightBorder, int topBorder, int bottomBorder, Material mat);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_get_color(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_set_color(ref Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_get_matrix(out Matrix4x4 value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_set_matrix(ref Matrix4x4 value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_DrawFrustum(ref Vector3 center, float fov, float maxRange, float minRange, float aspect);
    }

    public sealed partial class Display
    {
        public int systemWidth { get { int w = 0, h = 0; GetSystemExtImpl(nativeDisplay, out w, out h); return w; } }
        public int systemHeight { get { int w = 0, h = 0; GetSystemExtImpl(nativeDisplay, out w, out h); return h; } }
        public int renderingWidth { get { int w = 0, h = 0; GetRenderingExtImpl(nativeDisplay, out w, out h); return w; } }
        public int renderingHeight { get { int w = 0, h = 0; GetRenderingExtImpl(nativeDisplay, out w, out h); return h; } }
        public RenderBuffer colorBuffer { get { RenderBuffer color, depth; GetRenderingBuffersImpl(nativeDisplay, out color, out depth); return color; } }
        public RenderBuffer depthBuffer { get { RenderBuffer color, depth; GetRenderingBuffersImpl(nativeDisplay, out color, out depth); return depth; } }
        public void Activate() { ActivateDisplayImpl(nativeDisplay, 0, 0, 60); }
        public void Activate(int width, int height, int refreshRate) { ActivateDisplayImpl(nativeDisplay, width, height, refreshRate); }
        public void SetParams(int width, int height, int x, int y) { SetParamsImpl(nativeDisplay, width, height, x, y); }
        public void SetRenderingResolution(int w, int h) { SetRenderingResolutionImpl(nativeDisplay, w, h); }

        // The display under a point of the main display and the point in it
        // (x, y), the display's index as z.
        public static Vector3 RelativeMouseAt(Vector3 inputMouseCoordinates)
        {
            int rx = 0, ry = 0;
            int display = RelativeMouseAtImpl((int)inputMouseCoordinates.x, (int)inputMouseCoordinates.y, out rx, out ry);
            return new Vector3 { x = rx, y = ry, z = display };
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void GetSystemExtImpl(IntPtr nativeDisplay, out int w, out int h);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void GetRenderingExtImpl(IntPtr nativeDisplay, out int w, out int h);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void GetRenderingBuffersImpl(IntPtr nativeDisplay, out RenderBuffer color, out RenderBuffer depth);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetRenderingResolutionImpl(IntPtr nativeDisplay, int w, int h);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool ActivateDisplayImpl(IntPtr nativeDisplay, int width, int height, int refreshRate);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool SetParamsImpl(IntPtr nativeDisplay, int width, int height, int x, int y);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int RelativeMouseAtImpl(int x, int y, out int rx, out int ry);
    }
}
