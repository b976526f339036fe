using System;
using System.Reflection;
using OrvikEngine;
using OrvikEngine.Rendering;

// The camera as a script uses it; each probe reports what it saw as text or
// hands back the object the native test looks at.
public static class CameraProbes
{
    const BindingFlags kHidden = BindingFlags.NonPublic | BindingFlags.Static | BindingFlags.Instance;

    static string Try(Action action)
    {
        try { action(); return "ok"; }
        catch (TargetInvocationException e) { return e.InnerException.GetType().FullName + ":" + e.InnerException.Message; }
        catch (Exception e) { return e.GetType().FullName + ":" + e.Message; }
    }

    static Vector3 V(float x, float y, float z) { Vector3 v; v.x = x; v.y = y; v.z = z; return v; }

    static Camera NewCamera(string name) { return new GameObject(name).AddComponent<Camera>(); }

    public static Camera LiveCamera() { return NewCamera("probe camera"); }

    public static Camera DestroyedCamera()
    {
        Camera camera = NewCamera("gone camera");
        OrvikEngine.Object.DestroyImmediate(camera.gameObject);
        return camera;
    }

    public static void DestroyWithObject(Camera camera) { OrvikEngine.Object.DestroyImmediate(camera.gameObject); }

    // Members that touch no camera.
    public static string StaticsAndFilter()
    {
        object layer = typeof(Camera).GetProperty("PreviewCullingLayer", kHidden).GetValue(null, null);
        object filtered = typeof(Camera).GetMethod("IsFiltered", kHidden).Invoke(DestroyedCamera(), new object[] { null });
        return layer + " " + filtered;
    }

    // An empty, missing or oversized colour list, on a destroyed camera.
    public static string TargetBufferCounts()
    {
        Camera gone = DestroyedCamera();
        RenderBuffer depth = new RenderBuffer();
        RenderBuffer[][] lists = { new RenderBuffer[0], null, new RenderBuffer[9] };
        string seen = "";
        foreach (RenderBuffer[] list in lists)
            seen += Try(() => gone.SetTargetBuffers(list, depth)) + ";";
        return seen;
    }

    public static string LayerCullDistances()
    {
        Camera camera = NewCamera("culling camera");
        string seen = Try(() => camera.layerCullDistances = new float[31]) + ";";
        seen += Try(() => camera.layerCullDistances = new float[33]) + ";";
        seen += Try(() => camera.layerCullDistances = null) + ";";
        float[] distances = new float[32];
        for (int i = 0; i < 32; ++i)
            distances[i] = i * 2;
        camera.layerCullDistances = distances;
        distances[5] = -1;
        float[] read = camera.layerCullDistances;
        seen += read.Length + " " + read[5] + " " + read[31] + ";";
        DestroyWithObject(camera);
        Camera gone = DestroyedCamera();
        seen += Try(() => gone.layerCullDistances = new float[32]).Split(':')[0];
        return seen;
    }

    public static string AllCameras()
    {
        Camera camera = NewCamera("listed camera");
        int count = Camera.allCamerasCount;
        Camera[] all = Camera.allCameras;
        string seen = count + " " + all.Length + " " + (Array.IndexOf(all, camera) >= 0) + ";";
        seen += Try(() => Camera.GetAllCameras(new Camera[count - 1])) + ";";
        seen += Try(() => Camera.GetAllCameras(null)).Split(':')[0] + ";";
        Camera[] longer = new Camera[count + 2];
        for (int i = 0; i < longer.Length; ++i)
            longer[i] = camera;
        int filled = Camera.GetAllCameras(longer);
        seen += (filled == count) + " " + (longer[count] == null) + " " + (longer[count + 1] == null) + " " + (Array.IndexOf(longer, camera) < count);
        DestroyWithObject(camera);
        return seen;
    }

    // The pick as the mouse events call it; what it hit, or what it raised.
    public static object Pick(Camera camera, float distance, float dx, float dy, float dz)
    {
        Ray ray = new Ray(V(1, 2, 3), V(dx, dy, dz));
        MethodInfo pick = typeof(Camera).GetMethod("INTERNAL_CALL_RaycastTry", kHidden);
        try { return pick.Invoke(null, new object[] { camera, ray, distance, 0 }); }
        catch (TargetInvocationException e) { return e.InnerException.GetType().FullName; }
    }

    public static string NullTargetsAndSources()
    {
        Camera gone = DestroyedCamera();
        string seen = gone.RenderToCubemap((RenderTexture)null) + " " + gone.RenderToCubemap((Cubemap)null, 1) + ";";
        Camera camera = NewCamera("copy target");
        camera.fieldOfView = 33;
        camera.CopyFrom(null);
        camera.CopyFrom(gone);
        seen += camera.fieldOfView;
        DestroyWithObject(camera);
        return seen;
    }

    public static string PointsAndRays()
    {
        Camera camera = NewCamera("point camera");
        Ray a = camera.ScreenPointToRay(V(10, 20, 5));
        Ray b = camera.ScreenPointToRay(V(10, 20, 0));
        Ray c = camera.ViewportPointToRay(V(0.25f, 0.75f, 9));
        Ray d = camera.ViewportPointToRay(V(0.25f, 0.75f, 0));
        string seen = (a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.origin.z == b.origin.z && a.direction.x == b.direction.x &&
                       a.direction.y == b.direction.y && a.direction.z == b.direction.z) + " " +
                      (c.direction.x == d.direction.x && c.direction.y == d.direction.y && c.direction.z == d.direction.z) + ";";
        // A point 10 in front of the camera lies at the middle of its pixels.
        Vector3 screen = camera.WorldToScreenPoint(V(0, 0, 10));
        seen += camera.pixelWidth + "x" + camera.pixelHeight + " " + screen.x + " " + screen.y + " " + screen.z + ";";
        Vector3 back = camera.ScreenToWorldPoint(screen);
        seen += Math.Round(back.x, 3) + " " + Math.Round(back.y, 3) + " " + Math.Round(back.z, 3);
        DestroyWithObject(camera);
        return seen;
    }

    public static Camera ObliqueCamera()
    {
        Camera camera = NewCamera("oblique camera");
        camera.fieldOfView = 60;
        camera.aspect = 1.5f;
        camera.nearClipPlane = 0.5f;
        camera.farClipPlane = 100;
        return camera;
    }

    // The oblique projection of a plane, row by row, and whether the camera's
    // own projection stayed as it was.
    public static string Oblique(Camera camera, float a, float b, float c, float d)
    {
        Matrix4x4 before = camera.projectionMatrix;
        Vector4 plane; plane.x = a; plane.y = b; plane.z = c; plane.w = d;
        Matrix4x4 m = camera.CalculateObliqueMatrix(plane);
        Matrix4x4 after = camera.projectionMatrix;
        return m.m00 + " " + m.m01 + " " + m.m02 + " " + m.m03 + "|" + m.m10 + " " + m.m11 + " " + m.m12 + " " + m.m13 + "|" + m.m20 + " " + m.m21 +
               " " + m.m22 + " " + m.m23 + "|" + m.m30 + " " + m.m31 + " " + m.m32 + " " + m.m33 + "|" + before.Equals(after);
    }

    public static string CommandBuffers(CommandBuffer buffer)
    {
        Camera camera = NewCamera("buffer camera");
        camera.AddCommandBuffer(RenderEventType.BeforeSkybox, buffer);
        camera.AddCommandBuffer(RenderEventType.AfterEverything, buffer);
        CommandBuffer[] first = camera.GetCommandBuffers(RenderEventType.BeforeSkybox);
        CommandBuffer[] second = camera.GetCommandBuffers(RenderEventType.BeforeSkybox);
        string seen = first.Length + " " + second.Length + " " + camera.commandBufferCount + " " + ReferenceEquals(first[0], second[0]) + " " +
                      ReferenceEquals(first[0], buffer) + " " + camera.GetCommandBuffers(RenderEventType.AfterSkybox).Length;
        DestroyWithObject(camera);
        // The handed-out wrappers give their references back only once the
        // test has counted them.
        GC.KeepAlive(first);
        GC.KeepAlive(second);
        return seen;
    }

    public static void Detach(Camera camera, CommandBuffer buffer)
    {
        camera.RemoveCommandBuffer(RenderEventType.BeforeSkybox, buffer);
    }

    // A null buffer and events outside the camera's list, each on a live and
    // a destroyed camera.
    public static string CommandBufferArguments(CommandBuffer buffer)
    {
        Camera live = NewCamera("checked camera");
        Camera gone = DestroyedCamera();
        string seen = "";
        foreach (Camera camera in new Camera[] { live, gone })
        {
            Camera cam = camera;
            seen += Try(() => cam.AddCommandBuffer(RenderEventType.BeforeSkybox, null)) + ";";
            seen += Try(() => cam.RemoveCommandBuffer(RenderEventType.BeforeSkybox, null)) + ";";
            seen += Try(() => cam.AddCommandBuffer((RenderEventType)21, buffer)).Split(':')[0] + ";";
            seen += Try(() => cam.AddCommandBuffer((RenderEventType)(-1), buffer)).Split(':')[0] + ";";
            seen += Try(() => cam.RemoveCommandBuffer((RenderEventType)21, buffer)).Split(':')[0] + ";";
            seen += Try(() => cam.RemoveCommandBuffers((RenderEventType)21)).Split(':')[0] + ";";
            seen += Try(() => cam.GetCommandBuffers((RenderEventType)(-1))).Split(':')[0] + "|";
        }
        seen += live.commandBufferCount;
        DestroyWithObject(live);
        return seen;
    }
}
