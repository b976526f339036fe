using OrvikEngine;

// The texture bindings benchmark: a script reading a texture's pixels.
public static class BenchTextures
{
    public static int Pixels32(Texture2D texture)
    {
        return texture.GetPixels32().Length;
    }
}
