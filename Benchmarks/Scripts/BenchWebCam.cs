using OrvikEngine;

// Managed code of the camera texture benchmark.
public static class BenchWebCam
{
    static Color32[] s_Colors;

    // A playing texture of the named 640 x 480 camera, and the array its
    // pixels are read into.
    public static WebCamTexture MakeTexture()
    {
        WebCamTexture texture = new WebCamTexture("Bench Cam", 640, 480);
        texture.Play();
        s_Colors = new Color32[640 * 480];
        return texture;
    }

    // The engine's WebCamTexture.GetPixels32 of the whole frame, count times.
    public static int GetPixels32(WebCamTexture texture, int count)
    {
        int sum = 0;
        for (int i = 0; i < count; i++)
            sum += texture.GetPixels32(s_Colors)[i & 1023].g;
        return sum;
    }
}
