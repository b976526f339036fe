using System;
using System.Collections.Generic;
using OrvikEngine;

// Textures and render textures as scripts make and use them: the readable
// rule, the 32-bit pixel checks, the codecs, packing, screen reads and
// creation failures; render-texture options, buffers and the pool.
public static class TextureProbes
{
    // "none", or the exception's class and message.
    static string Raised(Action call)
    {
        try
        {
            call();
            return "none";
        }
        catch (Exception e)
        {
            return e.GetType().Name + ":" + e.Message;
        }
    }

    static Texture2D Filled(int width, int height, TextureFormat format, bool mipmap)
    {
        Texture2D t = new Texture2D(width, height, format, mipmap);
        Color32[] colors = new Color32[width * height];
        for (int i = 0; i < colors.Length; ++i)
            colors[i] = new Color32 { r = (byte)(i * 37), g = (byte)(i * 11 + 5), b = (byte)(255 - i * 3), a = 255 };
        t.SetPixels32(colors);
        t.Apply(false);
        return t;
    }

    // Each pixel accessor of an unreadable 2D texture or cube map, then the
    // members that work regardless: one line per call.
    public static string UnreadableAccessorsRaise()
    {
        Texture2D t = Filled(4, 4, TextureFormat.RGBA32, false);
        byte[] png = t.EncodeToPNG();
        t.name = "locked";
        t.Apply(false, true);
        Cubemap c = new Cubemap(4, TextureFormat.RGBA32, false);
        c.name = "lockedcube";
        c.Apply(false, true);
        Color white = new Color { r = 1, g = 1, b = 1, a = 1 };
        var calls = new List<KeyValuePair<string, Action>>
        {
            new KeyValuePair<string, Action>("SetPixel", () => t.SetPixel(0, 0, white)),
            new KeyValuePair<string, Action>("GetPixel", () => t.GetPixel(0, 0)),
            new KeyValuePair<string, Action>("GetPixelBilinear", () => t.GetPixelBilinear(0.5f, 0.5f)),
            new KeyValuePair<string, Action>("SetPixels", () => t.SetPixels(0, 0, 1, 1, new Color[1], 0)),
            new KeyValuePair<string, Action>("SetPixels32", () => t.SetPixels32(new Color32[16])),
            new KeyValuePair<string, Action>("SetPixels32Block", () => t.SetPixels32(0, 0, 1, 1, new Color32[1])),
            new KeyValuePair<string, Action>("GetPixels", () => t.GetPixels(0, 0, 1, 1, 0)),
            new KeyValuePair<string, Action>("GetPixels32", () => t.GetPixels32(0)),
            new KeyValuePair<string, Action>("LoadRawTextureData", () => t.LoadRawTextureData(new byte[64])),
            new KeyValuePair<string, Action>("Apply", () => t.Apply()),
            new KeyValuePair<string, Action>("ResizeWH", () => t.Resize(2, 2)),
            new KeyValuePair<string, Action>("ReadPixels", () => t.ReadPixels(new Rect { width = 1, height = 1 }, 0, 0)),
            new KeyValuePair<string, Action>("EncodeToPNG", () => t.EncodeToPNG()),
            new KeyValuePair<string, Action>("EncodeToJPG", () => t.EncodeToJPG(50)),
            new KeyValuePair<string, Action>("CubeSetPixel", () => c.SetPixel(CubemapFace.PositiveX, 0, 0, white)),
            new KeyValuePair<string, Action>("CubeGetPixel", () => c.GetPixel(CubemapFace.PositiveX, 0, 0)),
            new KeyValuePair<string, Action>("CubeGetPixels", () => c.GetPixels(CubemapFace.PositiveX, 0)),
            new KeyValuePair<string, Action>("CubeSetPixels", () => c.SetPixels(new Color[16], CubemapFace.PositiveX, 0)),
            new KeyValuePair<string, Action>("CubeApply", () => c.Apply()),
        };
        var lines = new List<string>();
        foreach (var call in calls)
            lines.Add(call.Key + "=" + Raised(call.Value));
        // Not subject to the rule.
        lines.Add("Compress=" + Raised(() => t.Compress(false)));
        lines.Add("ResizeFormat=" + Raised(() => t.Resize(8, 8, TextureFormat.RGBA32, false)) + "," + t.width);
        lines.Add("LoadImage=" + Raised(() => t.LoadImage(png)) + "," + t.width + "x" + t.height);
        return string.Join("\n", lines.ToArray());
    }

    // 3D and sparse textures have no readable rule.
    public static string VolumeAndSparseMembersWork()
    {
        Texture3D v = new Texture3D(4, 2, 2, TextureFormat.RGBA32, false);
        Color[] colors = new Color[16];
        for (int i = 0; i < colors.Length; ++i)
            colors[i] = new Color { r = i / 16.0f, g = 0, b = 0, a = 1 };
        v.SetPixels(colors);
        v.Apply();
        Color[] back = v.GetPixels();
        return v.depth + " " + (int)v.format + " " + back.Length + " " + Math.Round(back[5].r * 16);
    }

    // Where the device has sparse textures.
    public static string SparseMembersWork()
    {
        SparseTexture s = null;
        string made = Raised(() => s = new SparseTexture(256, 256, TextureFormat.RGBA32, 1));
        if (s == null)
            return made;
        return s.isCreated + " " + (s.tileWidth > 0) + " " + Raised(() => s.UpdateTile(0, 0, 0, null)) + "," + Raised(() => s.UnloadTile(0, 0, 0));
    }

    // The rest of the 2D texture: mip tests and sizes of the 32-bit calls,
    // raw data, formats, codecs.
    public static string SetPixels32RefusesBadLevelsAndShortArrays()
    {
        Texture2D t = Filled(4, 4, TextureFormat.RGBA32, true);
        Color32 before = t.GetPixels32(0)[0];
        Color32[] red = new Color32[16];
        for (int i = 0; i < red.Length; ++i)
            red[i] = new Color32 { r = 255, g = 0, b = 0, a = 255 };
        t.SetPixels32(red, t.mipmapCount);
        t.SetPixels32(red, -1);
        t.SetPixels32(0, 0, 4, 4, new Color32[15], 0);
        Color32 after = t.GetPixels32(0)[0];
        bool unchanged = before.r == after.r && before.g == after.g && before.b == after.b;
        t.SetPixels32(0, 0, 4, 4, red, 0);
        return t.mipmapCount + " " + unchanged + " " + t.GetPixels32(0)[15].r + " " + (t.GetPixels32(t.mipmapCount) == null);
    }

    public static string Pixels32OfACompressedLevelCoverABlock()
    {
        Texture2D t = new Texture2D(8, 8, TextureFormat.DXT1, true);
        return t.GetPixels32(2).Length + " " + t.GetPixels32(0).Length;
    }

    public static string GetPixelsRefusesSizesBeforeAllocating()
    {
        Texture2D t = Filled(4, 4, TextureFormat.RGBA32, false);
        var cases = new int[][] { new[] { -1, 4 }, new[] { 4, -1 }, new[] { 65536, 65537 }, new[] { int.MaxValue, 2 }, new[] { 2, 2 }, new[] { 0, 0 } };
        var lines = new List<string>();
        foreach (int[] size in cases)
        {
            Color[] result = null;
            string raised = Raised(() => result = t.GetPixels(0, 0, size[0], size[1], 0));
            lines.Add(raised.Split(':')[0] + (result != null ? "/" + result.Length : ""));
        }
        return string.Join(" ", lines.ToArray());
    }

    public static string JpegQualityIsClamped()
    {
        Texture2D t = Filled(16, 16, TextureFormat.RGBA32, false);
        Func<byte[], byte[], bool> same = (a, b) =>
        {
            if (a.Length != b.Length)
                return false;
            for (int i = 0; i < a.Length; ++i)
                if (a[i] != b[i])
                    return false;
            return true;
        };
        byte[] q100 = t.EncodeToJPG(100), q0 = t.EncodeToJPG(0);
        return same(t.EncodeToJPG(150), q100) + " " + same(t.EncodeToJPG(-5), q0) + " " + same(q100, q0);
    }

    public static string RawDataMustCoverThePixels()
    {
        Texture2D t = Filled(4, 4, TextureFormat.RGBA32, false);
        string shortArray = Raised(() => t.LoadRawTextureData(new byte[63]));
        Color32 kept = t.GetPixels32(0)[0];
        byte[] bytes = new byte[70];
        for (int i = 0; i < bytes.Length; ++i)
            bytes[i] = (byte)(i + 1);
        string longArray = Raised(() => t.LoadRawTextureData(bytes));
        Color32[] now = t.GetPixels32(0);
        return shortArray + "|" + kept.g + "|" + longArray + " " + now[0].r + "," + now[15].a;
    }

    public static string FormatWithoutPixelDataIsFive()
    {
        Texture2D t = Filled(4, 4, TextureFormat.RGBA32, false);
        int readable = (int)t.format;
        t.Apply(false, true);
        return readable + " " + (int)t.format;
    }

    public static string PackingSkipsTheUnreadable()
    {
        Texture2D a = Filled(4, 4, TextureFormat.RGBA32, false);
        Texture2D b = Filled(8, 8, TextureFormat.RGBA32, false);
        b.Apply(false, true);
        Texture2D c = Filled(4, 4, TextureFormat.RGBA32, false);
        Texture2D atlas = new Texture2D(2, 2);
        Rect[] rects = atlas.PackTextures(new[] { a, b, c }, 0, 64);
        Rect r = rects[1];
        return rects.Length + " " + (r.width == 0 && r.height == 0) + " " + (rects[0].width > 0) + " " + (rects[2].width > 0);
    }

    public static string ReadPixelsNeedsScreenReadPermission()
    {
        Texture2D t = Filled(4, 4, TextureFormat.RGBA32, false);
        return Raised(() => t.ReadPixels(new Rect { width = 4, height = 4 }, 0, 0));
    }

    public static string AnisotropicLimits(int minimum, int maximum)
    {
        Texture.SetGlobalAnisotropicFilteringLimits(minimum, maximum);
        return "";
    }

    public static string CreationFailuresRaise()
    {
        return Raised(() => new Texture2D(-1, 4)) + "\n" + Raised(() => new Cubemap(3, TextureFormat.RGBA32, false)) + "\n" +
               Raised(() => new Texture3D(2048, 4, 4, TextureFormat.RGBA32, false)) + "\n" +
               Raised(() => new SparseTexture(-5, 4, TextureFormat.RGBA32, 1));
    }

    // Large arrays (backed page by page before the copy) read back whole.
    public static string LargeReadsComeBackWhole()
    {
        Texture2D t = new Texture2D(1024, 1024, TextureFormat.RGBA32, false);
        Color32[] colors = new Color32[1024 * 1024];
        for (int i = 0; i < colors.Length; ++i)
            colors[i] = new Color32 { r = (byte)i, g = (byte)(i >> 8), b = (byte)(i >> 16), a = (byte)(i * 7) };
        t.SetPixels32(colors);
        int wrong = 0;
        for (int round = 0; round < 3; ++round)
        {
            Color32[] back = t.GetPixels32();
            for (int i = 0; i < back.Length; ++i)
                if (back[i].r != colors[i].r || back[i].g != colors[i].g || back[i].b != colors[i].b || back[i].a != colors[i].a)
                    ++wrong;
            wrong += back.Length == colors.Length ? 0 : 1;
        }
        Color[] floats = t.GetPixels(0, 0, 1024, 512, 0);
        return wrong + " " + floats.Length + " " + Math.Round(floats[1023 + 1024 * 511].g * 255);
    }

    // An 8 x 8 gradient (red along x, green along y, from the bottom row),
    // as PNG for a quality below 0 and as JPEG otherwise.
    public static byte[] EncodedGradient(int quality)
    {
        Texture2D t = new Texture2D(8, 8, TextureFormat.RGBA32, false);
        Color32[] colors = new Color32[64];
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                colors[y * 8 + x] = new Color32 { r = (byte)(40 + x * 8), g = (byte)(90 + y * 8), b = 128, a = 255 };
        t.SetPixels32(colors);
        t.Apply();
        return quality < 0 ? t.EncodeToPNG() : t.EncodeToJPG(quality);
    }

    // ---- render textures

    public static string DepthBitsMapToFormats()
    {
        RenderTexture rt = new RenderTexture(16, 16, 0);
        var lines = new List<string>();
        foreach (int bits in new[] { 8, 16, 24, 32, 0, -3 })
        {
            rt.depth = bits;
            lines.Add(bits + ">" + rt.depth);
        }
        return string.Join(" ", lines.ToArray());
    }

    public static string PowerOfTwoAndDimension()
    {
        RenderTexture rt = new RenderTexture(0, 256, 0);
        bool zero = rt.isPowerOfTwo;
        rt.width = 300;
        bool three = rt.isPowerOfTwo;
        rt.isPowerOfTwo = true;
        bool still = rt.isPowerOfTwo;
        rt.width = 256;
        rt.isCubemap = true;
        bool cube = rt.isCubemap;
        rt.isVolume = false;
        string afterVolume = rt.isCubemap + "," + rt.isVolume;
        rt.isVolume = true;
        bool volume = rt.isVolume && !rt.isCubemap;
        rt.isCubemap = false;
        RenderTexture gone = new RenderTexture(16, 16, 0);
        OrvikEngine.Object.DestroyImmediate(gone);
        string destroyed = Raised(() => gone.isPowerOfTwo = false);
        return zero + " " + three + " " + still + " " + cube + " " + afterVolume + " " + volume + " " + rt.isVolume + " " + destroyed;
    }

    public static string BuffersOfLiveAndDestroyedTextures()
    {
        RenderTexture rt = new RenderTexture(32, 32, 24);
        bool createdBefore = rt.IsCreated();
        RenderBuffer color = rt.colorBuffer;
        RenderBuffer depth = rt.depthBuffer;
        string live = createdBefore + " " + rt.IsCreated() + " " + (color.renderTextureInstanceID == rt.GetInstanceID()) + " " +
                      (color.bufferPtr != IntPtr.Zero) + " " + (depth.bufferPtr != IntPtr.Zero) + " " + (color.bufferPtr != depth.bufferPtr);
        OrvikEngine.Object.DestroyImmediate(rt);
        RenderBuffer dead = default(RenderBuffer);
        string raised = Raised(() => dead = rt.colorBuffer);
        Vector2 offset = new Vector2 { x = 1, y = 1 };
        string offsetRaised = Raised(() => offset = rt.GetTexelOffset());
        return live + " | " + raised + " " + dead.renderTextureInstanceID + " " + (dead.bufferPtr == IntPtr.Zero) + " | " + offsetRaised + " " +
               offset.x + "," + offset.y + " " + Raised(() => RenderTexture.SupportsStencil(rt));
    }

    public static string ActiveTargetAndPool()
    {
        RenderTexture rt = new RenderTexture(16, 16, 0);
        rt.Create();
        RenderTexture.active = rt;
        bool isRt = RenderTexture.active == rt;
        RenderTexture.active = null;
        bool screen = (object)RenderTexture.active == null;
        RenderTexture three = RenderTexture.GetTemporary(256, 256, 24, RenderTextureFormat.ARGB32, RenderTextureReadWrite.Default, 3);
        RenderTexture two = RenderTexture.GetTemporary(256, 256, 24, RenderTextureFormat.ARGB32, RenderTextureReadWrite.Default, 2);
        string pooled = (two != null) + "," + (two != null ? two.depth + "," + two.antiAliasing : "");
        RenderTexture.ReleaseTemporary(two);
        string releaseNull = Raised(() => RenderTexture.ReleaseTemporary(null));
        return isRt + " " + screen + " " + ((object)three == null) + " " + pooled + " " + releaseNull;
    }

    public static string SettersOfACreatedTextureKeepTheirValues()
    {
        RenderTexture rt = new RenderTexture(16, 16, 0);
        rt.antiAliasing = 2;
        rt.useMipMap = true;
        string before = rt.antiAliasing + "," + rt.useMipMap;
        rt.antiAliasing = 1;
        rt.useMipMap = false;
        rt.Create();
        rt.width = 64;
        rt.format = RenderTextureFormat.RFloat;
        string after = rt.width + "," + (int)rt.format;
        rt.Release();
        rt.width = 64;
        return before + " " + after + " " + rt.IsCreated() + " " + rt.width;
    }
}
