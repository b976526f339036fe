// Sprites as scripts see them: a rectangle of a texture with a pivot and a
// small mesh over its pixels, the renderer that draws one with a tint, and
// the rectangles user-interface drawing reads off a sprite.
using System;
using System.Runtime.CompilerServices;

namespace OrvikEngine
{
    public enum SpriteMeshType
    {
        FullRect = 0,
        Tight = 1,
    }

    public enum SpritePackingMode
    {
        Tight = 0,
        Rectangle = 1,
    }

    public enum SpritePackingRotation
    {
        None = 0,
        Any = 15,
    }

    public sealed partial class Sprite : Object
    {
        public static Sprite Create(Texture2D texture, Rect rect, Vector2 pivot, float pixelsPerUnit = 100.0f, uint extrude = 0,
                                    SpriteMeshType meshType = SpriteMeshType.Tight)
        {
            return Create(texture, rect, pivot, pixelsPerUnit, extrude, meshType, new Vector4());
        }
        public static Sprite Create(Texture2D texture, Rect rect, Vector2 pivot, float pixelsPerUnit, uint extrude, SpriteMeshType meshType,
                                    Vector4 border)
        {
            return INTERNAL_CALL_Create(texture, ref rect, ref pivot, pixelsPerUnit, extrude, meshType, ref border);
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Sprite INTERNAL_CALL_Create(Texture2D texture, ref Rect rect, ref Vector2 pivot, float pixelsPerUnit, uint extrude,
                                                  SpriteMeshType meshType, ref Vector4 border);

        public extern Bounds bounds { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Rect rect { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float pixelsPerUnit { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Texture2D texture { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Rect textureRect { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public Vector2 textureRectOffset
        {
            get { Vector2 value; Internal_GetTextureRectOffset(this, out value); return value; }
        }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_GetTextureRectOffset(Sprite sprite, out Vector2 output);
        public extern bool packed { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern SpritePackingMode packingMode { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern SpritePackingRotation packingRotation { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public Vector2 pivot
        {
            get { Vector2 value; Internal_GetPivot(this, out value); return value; }
        }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_GetPivot(Sprite sprite, out Vector2 output);
        public extern Vector4 border { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Vector2[] vertices { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern ushort[] triangles { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Vector2[] uv { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        // Only for sprites whose mesh scripts may change; others log an error.
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void OverrideGeometry(Vector2[] vertices, ushort[] triangles);
    }

    public sealed partial class SpriteRenderer : Renderer
    {
        public Sprite sprite
        {
            get { return GetSprite_INTERNAL(); }
            set { SetSprite_INTERNAL(value); }
        }
        [MethodImpl(MethodImplOptions.InternalCall)] extern Sprite GetSprite_INTERNAL();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void SetSprite_INTERNAL(Sprite sprite);

        public Color color
        {
            get { Color value; INTERNAL_get_color(out value); return value; }
            set { INTERNAL_set_color(ref value); }
        }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_color(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_color(ref Color value);
    }
}

namespace OrvikEngine.Sprites
{
    public sealed partial class DataUtility
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Vector4 GetInnerUV(Sprite sprite);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Vector4 GetOuterUV(Sprite sprite);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Vector4 GetPadding(Sprite sprite);
        public static Vector2 GetMinSize(Sprite sprite)
        {
            Vector2 value;
            Internal_GetMinSize(sprite, out value);
            return value;
        }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_GetMinSize(Sprite sprite, out Vector2 output);
    }
}
