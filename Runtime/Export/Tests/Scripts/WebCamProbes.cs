using System;
using System.Globalization;
using OrvikEngine;

// Scripts using camera textures: the device list, a texture made for the
// first camera, the requested capture values and the pixel read-out.
public static class WebCamProbes
{
    static WebCamTexture s_Texture;

    static string Text(float value) { return value.ToString("R", CultureInfo.InvariantCulture); }

    static string Outcome(Func<string> call)
    {
        try
        {
            return call();
        }
        catch (NullReferenceException)
        {
            return "null";
        }
        catch (Exception e)
        {
            return e.GetType().FullName;
        }
    }

    public static string Devices()
    {
        WebCamDevice[] devices = WebCamTexture.devices;
        string[] parts = new string[devices.Length];
        for (int i = 0; i < devices.Length; ++i)
            parts[i] = devices[i].name + (devices[i].isFrontFacing ? " front" : "");
        return string.Join(",", parts);
    }

    // A texture without a device name, played: its name and whether it plays.
    public static string PlayFirst()
    {
        s_Texture = new WebCamTexture(320, 240);
        string text = s_Texture.deviceName;
        s_Texture.Play();
        return text + " " + s_Texture.isPlaying + " " + s_Texture.videoRotationAngle + " " + s_Texture.videoVerticallyMirrored;
    }

    public static string Requested()
    {
        WebCamTexture texture = new WebCamTexture("Door Cam", 640, 480, 15);
        string text = texture.deviceName + " " + texture.requestedWidth + " " + texture.requestedHeight + " " + Text(texture.requestedFPS);
        texture.requestedWidth = 160;
        texture.requestedHeight = 120;
        texture.requestedFPS = 7.5f;
        texture.deviceName = "Desk Cam";
        text += " | " + texture.deviceName + " " + texture.requestedWidth + " " + texture.requestedHeight + " " + Text(texture.requestedFPS);
        text += " " + texture.isPlaying + " " + texture.didUpdateThisFrame;
        OrvikEngine.Object.DestroyImmediate(texture);
        return text;
    }

    public static void StopTexture()
    {
        if (s_Texture != null)
            s_Texture.Stop();
    }

    public static void DropTexture()
    {
        if (s_Texture != null)
            OrvikEngine.Object.DestroyImmediate(s_Texture);
        s_Texture = null;
    }

    // A colour channel as the byte it came from.
    static string Byte(float value) { return ((int)Math.Round(value * 255.0f)).ToString(CultureInfo.InvariantCulture); }

    static string Colors(Color[] colors)
    {
        if (colors == null)
            return "none";
        if (colors.Length == 0)
            return "0";
        Color c = colors[colors.Length - 1];
        return colors.Length + " " + Byte(colors[0].r) + " " + Byte(c.r) + " " + Byte(c.g) + " " + Byte(c.b) + " " + Byte(c.a);
    }

    // One read of the played texture: "pixel", "block", "pixels", "pixels32"
    // (length -1: without an array).
    public static string Read(string what, int x, int y, int width, int height)
    {
        WebCamTexture texture = s_Texture;
        return Outcome(() =>
        {
            switch (what)
            {
                case "pixel":
                    Color c = texture.GetPixel(x, y);
                    return Byte(c.r) + " " + Byte(c.g) + " " + Byte(c.b) + " " + Byte(c.a);
                case "block":
                    return Colors(texture.GetPixels(x, y, width, height));
                case "pixels":
                    return Colors(texture.GetPixels());
                default:
                    Color32[] colors = texture.GetPixels32(width < 0 ? null : new Color32[width]);
                    if (colors == null)
                        return "none";
                    Color32 last = colors[colors.Length - 1];
                    return colors.Length + " " + last.r + " " + last.g + " " + last.b + " " + last.a;
            }
        });
    }

    // Calls on a destroyed texture: each outcome.
    public static string Dead()
    {
        WebCamTexture texture = new WebCamTexture("Desk Cam");
        OrvikEngine.Object.DestroyImmediate(texture);
        return Outcome(() => { texture.Play(); return "ok"; }) + " " + Outcome(() => texture.deviceName) + " " +
               Outcome(() => texture.requestedWidth.ToString()) + " " + Outcome(() => Colors(texture.GetPixels(0, 0, 1, 1))) + " " +
               Outcome(() => texture.GetPixels32().Length.ToString()) + " " + Outcome(() => texture.didUpdateThisFrame.ToString());
    }
}
