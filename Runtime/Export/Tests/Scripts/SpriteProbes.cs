using System;
using System.Globalization;
using OrvikEngine;
using OrvikEngine.Sprites;

// Sprites made and read by a script; the native test changes what scripts
// cannot (packing, script access) and reads the engine's side.
public static class SpriteProbes
{
    static string Try(Func<string> read)
    {
        try { return read(); }
        catch (Exception e) { return e.GetType().FullName + (e.Message.Length > 0 ? ":" + e.Message : ""); }
    }
    static string Try(Action action) { return Try(() => { action(); return "ok"; }); }

    static string F(float v) { return v.ToString(CultureInfo.InvariantCulture); }
    static string V(Vector2 v) { return F(v.x) + "," + F(v.y); }
    static string V(Vector3 v) { return F(v.x) + "," + F(v.y) + "," + F(v.z); }
    static string V(Vector4 v) { return F(v.x) + "," + F(v.y) + "," + F(v.z) + "," + F(v.w); }
    static string R(Rect r) { return F(r.x) + "," + F(r.y) + "," + F(r.width) + "," + F(r.height); }
    static Rect NewRect(float x, float y, float w, float h) { Rect r; r.x = x; r.y = y; r.width = w; r.height = h; return r; }
    static Vector2 NewVector2(float x, float y) { Vector2 v; v.x = x; v.y = y; return v; }

    // The 32-pixel square at (16, 16) of a 64-pixel texture, pivot at its
    // bottom-left corner, 32 pixels a unit: it covers the unit square.
    public static Sprite NewSprite(string name)
    {
        Vector4 border; border.x = 1; border.y = 2; border.z = 3; border.w = 4;
        Sprite sprite = Sprite.Create(new Texture2D(64, 64), NewRect(16, 16, 32, 32), NewVector2(0, 0), 32, 0, SpriteMeshType.FullRect, border);
        sprite.name = name;
        return sprite;
    }

    public static string CreateWithoutTexture()
    {
        Sprite none = Sprite.Create(null, NewRect(0, 0, 8, 8), NewVector2(0.5f, 0.5f));
        Texture2D gone = new Texture2D(8, 8);
        OrvikEngine.Object.DestroyImmediate(gone);
        Sprite fromGone = Sprite.Create(gone, NewRect(0, 0, 8, 8), NewVector2(0.5f, 0.5f));
        return (none == null) + " " + ((object)fromGone == null);
    }

    public static string Describe(Sprite sprite)
    {
        string seen = R(sprite.rect) + " " + F(sprite.pixelsPerUnit) + " " + V(sprite.border) + " " + V(sprite.pivot) + " ";
        seen += V(sprite.bounds.center) + " " + V(sprite.bounds.extents) + " " + (sprite.texture != null) + " |";
        foreach (Vector2 v in sprite.vertices)
            seen += " " + V(v);
        seen += " |";
        foreach (ushort t in sprite.triangles)
            seen += " " + t;
        seen += " |";
        foreach (Vector2 v in sprite.uv)
            seen += " " + V(v);
        return seen;
    }

    public static string Packing(Sprite sprite)
    {
        return Try(() => sprite.packed.ToString()) + ";" + Try(() => sprite.packingMode.ToString()) + ";" +
               Try(() => sprite.packingRotation.ToString()) + ";" + Try(() => R(sprite.textureRect)) + ";" + Try(() => V(sprite.textureRectOffset));
    }

    // A triangle inside the sprite's rectangle.
    public static string Override(Sprite sprite)
    {
        return Try(() => sprite.OverrideGeometry(new Vector2[] { NewVector2(0, 0), NewVector2(32, 0), NewVector2(0, 32) }, new ushort[] { 0, 1, 2 }));
    }

    public static string UserInterfaceRectangles(Sprite sprite)
    {
        return V(DataUtility.GetOuterUV(sprite)) + " " + V(DataUtility.GetPadding(sprite)) + " " + V(DataUtility.GetMinSize(sprite)) + " " +
               V(DataUtility.GetInnerUV(sprite));
    }

    public static SpriteRenderer NewRenderer() { return new GameObject("probe sprite renderer").AddComponent<SpriteRenderer>(); }

    // Set, read back, cleared by null and by a destroyed sprite; the tint.
    public static string RendererSprite(SpriteRenderer renderer, Sprite sprite)
    {
        renderer.sprite = sprite;
        string seen = (renderer.sprite == sprite) + " ";
        renderer.sprite = null;
        seen += (renderer.sprite == null) + " ";
        Sprite gone = NewSprite("gone");
        renderer.sprite = sprite;
        OrvikEngine.Object.DestroyImmediate(gone);
        renderer.sprite = gone;
        seen += ((object)renderer.sprite == null) + " ";
        renderer.sprite = sprite;
        Color tint; tint.r = 0.25f; tint.g = 0.5f; tint.b = 2; tint.a = -1;
        renderer.color = tint;
        Color read = renderer.color;
        return seen + F(read.r) + "," + F(read.g) + "," + F(read.b) + "," + F(read.a);
    }

    public static string DestroyedMembers()
    {
        Sprite gone = NewSprite("gone");
        OrvikEngine.Object.DestroyImmediate(gone);
        SpriteRenderer goneRenderer = NewRenderer();
        OrvikEngine.Object.DestroyImmediate(goneRenderer.gameObject);
        Func<string>[] reads = {
            () => R(gone.rect), () => gone.packed.ToString(), () => gone.vertices.Length.ToString(), () => V(gone.pivot),
            () => V(DataUtility.GetOuterUV(gone)), () => V(DataUtility.GetMinSize(null)),
            () => { gone.OverrideGeometry(null, null); return "ok"; },
            () => { goneRenderer.sprite = null; return "ok"; }, () => goneRenderer.color.r.ToString(),
        };
        string seen = "";
        foreach (Func<string> read in reads)
            seen += Try(read) + ";";
        return seen;
    }
}
