// Command buffers from C#: the target-count check, the released buffer, a
// buffer a camera still holds, and what the recorders are handed.
using System;
using OrvikEngine;
using OrvikEngine.Rendering;

public static class CommandBufferProbes
{
    static string Try(Action action)
    {
        try { action(); return "ok"; }
        catch (Exception e) { return e.GetType().FullName + ":" + e.Message; }
    }

    public static CommandBuffer NewBuffer() { return new CommandBuffer(); }
    public static void DisposeBuffer(CommandBuffer buffer) { buffer.Dispose(); }

    public static void CollectGarbage()
    {
        GC.Collect();
        GC.WaitForPendingFinalizers();
    }

    // Null, 0 and 9 colour targets on a live and on a released buffer, then
    // 8 on the released one.
    public static string TargetCounts()
    {
        CommandBuffer live = new CommandBuffer();
        CommandBuffer released = new CommandBuffer();
        released.Release();
        RenderTargetIdentifier depth = BuiltinRenderTextureType.CameraTarget;
        string seen = "";
        foreach (CommandBuffer buffer in new CommandBuffer[] { live, released })
        {
            CommandBuffer b = buffer;
            seen += Try(() => b.SetRenderTarget((RenderTargetIdentifier[])null, depth)) + ";";
            seen += Try(() => b.SetRenderTarget(new RenderTargetIdentifier[0], depth)) + ";";
            seen += Try(() => b.SetRenderTarget(new RenderTargetIdentifier[9], depth)) + "|";
        }
        seen += live.sizeInBytes + "|" + Try(() => released.SetRenderTarget(new RenderTargetIdentifier[8], depth));
        live.Dispose();
        return seen;
    }

    public static string NameAfterRelease()
    {
        CommandBuffer buffer = new CommandBuffer();
        string seen = buffer.name + "|";
        buffer.name = "Schärfe ✓";
        seen += buffer.name + "|";
        buffer.Release();
        seen += Try(() => { string n = buffer.name; }) + "|";
        seen += Try(() => buffer.name = "again") + "|";
        seen += Try(() => buffer.Clear()) + "|";
        seen += Try(() => buffer.Dispose());
        return seen;
    }

    public static Camera NewCamera() { return new GameObject("command buffer camera").AddComponent<Camera>(); }
    public static void DestroyCamera(Camera camera) { OrvikEngine.Object.DestroyImmediate(camera.gameObject); }
    public static void Attach(Camera camera, CommandBuffer buffer) { camera.AddCommandBuffer(RenderEventType.AfterEverything, buffer); }
    public static void DetachAll(Camera camera) { camera.RemoveCommandBuffers(RenderEventType.AfterEverything); }

    // The name of what the camera holds, read through wrappers of its own
    // list, which are disposed at once.
    public static string NameOfAttached(Camera camera)
    {
        CommandBuffer[] held = camera.GetCommandBuffers(RenderEventType.AfterEverything);
        string seen = held.Length + " " + held[0].name;
        foreach (CommandBuffer buffer in held)
            buffer.Dispose();
        return seen;
    }

    // Clears with each flag pair, then temporary textures with 24, 16 and 0
    // depth bits.
    public static void RecordClearsAndTemporaries(CommandBuffer buffer)
    {
        Color grey = new Color();
        grey.r = grey.g = grey.b = 0.5f;
        grey.a = 1.0f;
        buffer.ClearRenderTarget(true, false, grey, 1.0f);
        buffer.ClearRenderTarget(false, true, grey, 0.25f);
        buffer.ClearRenderTarget(true, true, grey, 0.0f);
        foreach (int bits in new int[] { 24, 16, 0 })
            buffer.GetTemporaryRT(7, 64, 32, bits, FilterMode.Bilinear, RenderTextureFormat.ARGBHalf, RenderTextureReadWrite.Linear, 2);
    }

    // A texture blitted to the camera target, two colour targets of which
    // the first is that texture, and a global texture by property name.
    public static void RecordTargets(CommandBuffer buffer, Texture texture)
    {
        buffer.Blit(texture, BuiltinRenderTextureType.CameraTarget);
        buffer.SetRenderTarget(new RenderTargetIdentifier[] { texture, 42 }, BuiltinRenderTextureType.CurrentActive);
        buffer.SetGlobalTexture(9, 42);
    }

    public static Texture NewTexture() { return new Texture2D(4, 4); }
    public static void DestroyTexture(Texture texture) { OrvikEngine.Object.DestroyImmediate(texture); }
}
