// The UI canvas as scripts see it: canvases, canvas groups, canvas renderers
// and the rectangle helpers. Every frame, before UI geometry is emitted, the
// engine calls Canvas.SendWillRenderCanvases, which raises the
// willRenderCanvases event.
using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace OrvikEngine
{
    public enum RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 }

    public sealed partial class Canvas : Behaviour
    {
        public delegate void WillRenderCanvases();
        public static event WillRenderCanvases willRenderCanvases;

        public extern RenderMode renderMode { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool isRootCanvas { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Camera worldCamera { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public Rect pixelRect { get { Rect rect; INTERNAL_get_pixelRect(out rect); return rect; } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_pixelRect(out Rect value);
        public extern float scaleFactor { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float referencePixelsPerUnit { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool overridePixelPerfect { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool pixelPerfect { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float planeDistance { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int renderOrder { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool overrideSorting { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int sortingOrder { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int sortingLayerID { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern string sortingLayerName { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Material GetDefaultCanvasMaterial();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Material GetDefaultCanvasTextMaterial();

        // The engine's hook before UI geometry is emitted and drawn.
        static void SendWillRenderCanvases()
        {
            if (willRenderCanvases != null)
                willRenderCanvases();
        }

        public static void ForceUpdateCanvases() { SendWillRenderCanvases(); }
    }

    public sealed partial class CanvasGroup : Behaviour
    {
        public extern float alpha { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool interactable { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool blocksRaycasts { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool ignoreParentGroups { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }

    public sealed partial class CanvasRenderer : Component
    {
        public void SetColor(Color color) { INTERNAL_CALL_SetColor(this, ref color); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetColor(CanvasRenderer self, ref Color color);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern Color GetColor();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern float GetAlpha();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetAlpha(float alpha);
        public extern bool isMask { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetMaterial(Material material, Texture texture);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern Material GetMaterial();
        public void SetVertices(List<UIVertex> vertices) { SetVerticesInternal(vertices); }
        public void SetVertices(UIVertex[] vertices, int size) { SetVerticesInternalArray(vertices, size); }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void SetVerticesInternal(object vertices);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void SetVerticesInternalArray(UIVertex[] vertices, int size);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void Clear();
        public extern int relativeDepth { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int absoluteDepth { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }

    public sealed class RectTransformUtility
    {
        RectTransformUtility() {}

        public static bool RectangleContainsScreenPoint(RectTransform rect, Vector2 screenPoint, Camera cam)
        {
            return INTERNAL_CALL_RectangleContainsScreenPoint(rect, ref screenPoint, cam);
        }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool INTERNAL_CALL_RectangleContainsScreenPoint(RectTransform rect, ref Vector2 screenPoint, Camera cam);

        public static Vector2 PixelAdjustPoint(Vector2 point, Transform elementTransform, Canvas canvas)
        {
            Vector2 output;
            INTERNAL_CALL_PixelAdjustPoint(ref point, elementTransform, canvas, out output);
            return output;
        }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_PixelAdjustPoint(ref Vector2 point, Transform elementTransform, Canvas canvas, out Vector2 output);

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Rect PixelAdjustRect(RectTransform rectTransform, Canvas canvas);
    }
}
