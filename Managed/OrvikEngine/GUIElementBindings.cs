// The legacy screen GUI as scripts see it: elements hit-tested in pixels, the
// GUI texture's settings and the GUI layer's element under a point; and the
// camera's flare layer, which has nothing to call.
using System;
using System.Runtime.CompilerServices;

namespace OrvikEngine
{
    public partial class GUIElement : Behaviour
    {
        // Only x and y of the position count; without a camera the window
        // is the reference rectangle.
        public bool HitTest(Vector3 screenPosition) { return INTERNAL_CALL_HitTest(this, ref screenPosition, null); }
        public bool HitTest(Vector3 screenPosition, Camera camera) { return INTERNAL_CALL_HitTest(this, ref screenPosition, camera); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool INTERNAL_CALL_HitTest(GUIElement self, ref Vector3 screenPosition, Camera camera);
        public Rect GetScreenRect() { return GetScreenRect(null); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern Rect GetScreenRect(Camera camera);
    }

    public sealed partial class GUITexture : GUIElement
    {
        public Color color { get { Color value; INTERNAL_get_color(out value); return value; } set { INTERNAL_set_color(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_color(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_color(ref Color value);
        public extern Texture texture { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public Rect pixelInset { get { Rect value; INTERNAL_get_pixelInset(out value); return value; } set { INTERNAL_set_pixelInset(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_pixelInset(out Rect value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_pixelInset(ref Rect value);
        // A new copy on every read: change it, then set it back.
        public extern RectOffset border { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }

    public sealed partial class GUILayer : Behaviour
    {
        // The element under the screen position, or null.
        public GUIElement HitTest(Vector3 screenPosition) { return INTERNAL_CALL_HitTest(this, ref screenPosition); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern GUIElement INTERNAL_CALL_HitTest(GUILayer self, ref Vector3 screenPosition);
    }

    public sealed partial class FlareLayer : Behaviour {}
}
