using System;
using System.Reflection;
using OrvikEngine;
using OrvikEngine.Rendering;

// Graphics, GL and their helpers as a script uses them; each probe reports
// what it saw as text, or leaves the device for the native test to read.
public static class GraphicsDrawProbes
{
    const BindingFlags kHidden = BindingFlags.NonPublic | BindingFlags.Static | BindingFlags.Instance;

    const string kVertexColourShader = @"Shader ""Probe/Vertex Colour"" {
SubShader { Pass { Cull Off ZWrite Off ZTest Always
  Program ""vp"" { SubProgram ""opengl "" { Bind ""vertex"" Vertex Bind ""color"" Color ""!!GLSL
varying vec4 shade;
#ifdef VERTEX
void main () { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; shade = gl_Color; }
#endif
#ifdef FRAGMENT
void main () { gl_FragData[0] = shade; }
#endif
"" } }
  Program ""fp"" { SubProgram ""opengl "" { ""!!GLSL"" } }
} } }";

    static string Try(Action action)
    {
        try { action(); return "ok"; }
        catch (TargetInvocationException e) { return e.InnerException.GetType().FullName + ":" + e.InnerException.Message; }
        catch (Exception e) { return e.GetType().FullName + ":" + e.Message; }
    }

    static Vector3 V(float x, float y, float z) { Vector3 v; v.x = x; v.y = y; v.z = z; return v; }
    static Color C(float r, float g, float b) { Color c; c.r = r; c.g = g; c.b = b; c.a = 1.0f; return c; }

    static Matrix4x4 Identity() { Matrix4x4 m = new Matrix4x4(); m.m00 = m.m11 = m.m22 = m.m33 = 1.0f; return m; }
    static Matrix4x4 Translation(float x, float y, float z) { Matrix4x4 m = Identity(); m.m03 = x; m.m13 = y; m.m23 = z; return m; }
    static Matrix4x4 Scale(float s) { Matrix4x4 m = Identity(); m.m00 = m.m11 = m.m22 = s; return m; }

    static bool Same(Matrix4x4 a, Matrix4x4 b)
    {
        return a.m00 == b.m00 && a.m01 == b.m01 && a.m02 == b.m02 && a.m03 == b.m03 && a.m10 == b.m10 && a.m11 == b.m11 && a.m12 == b.m12 &&
               a.m13 == b.m13 && a.m20 == b.m20 && a.m21 == b.m21 && a.m22 == b.m22 && a.m23 == b.m23 && a.m30 == b.m30 && a.m31 == b.m31 &&
               a.m32 == b.m32 && a.m33 == b.m33;
    }

    // ---- GL

    // Modes 1 to 7, each begun and ended.
    public static string BeginModes()
    {
        string seen = "";
        for (int mode = 1; mode <= 7; ++mode)
        {
            int begun = mode;
            seen += begun + ":" + Try(() => { GL.Begin(begun); GL.End(); }) + ";";
        }
        return seen;
    }

    public static void TexCoords()
    {
        GL.Begin(GL.TRIANGLES);
        GL.TexCoord2(0.25f, 0.5f);
        GL.MultiTexCoord2(1, 0.75f, 1.0f);
        GL.TexCoord3(1.0f, 2.0f, 3.0f);
        GL.MultiTexCoord3(2, 4.0f, 5.0f, 6.0f);
        GL.TexCoord(V(7.0f, 8.0f, 9.0f));
        GL.MultiTexCoord(3, V(10.0f, 11.0f, 12.0f));
        GL.End();
    }

    // The device toggles, a plug-in event, and the refused command buffer and
    // blit material.
    public static string TogglesAndRefusals()
    {
        GL.invertCulling = true;
        string seen = GL.invertCulling + " ";
        GL.SetRevertBackfacing(false);
        seen += GL.invertCulling + " ";
        GL.wireframe = true;
        GL.sRGBWrite = true;
        seen += GL.wireframe + " " + GL.sRGBWrite + " ";
        GL.wireframe = false;
        GL.sRGBWrite = false;
        GL.IssuePluginEvent(5);
        seen += Try(() => Graphics.ExecuteCommandBuffer(null)) + " ";
        return seen + Try(() => Graphics.Blit(null, (RenderTexture)null, (Material)null));
    }

    // Two live lights around a null and a destroyed one, then no array.
    public static void VertexLights()
    {
        Light first = new GameObject("first vertex light").AddComponent<Light>();
        Light second = new GameObject("second vertex light").AddComponent<Light>();
        Light gone = new GameObject("gone vertex light").AddComponent<Light>();
        OrvikEngine.Object.DestroyImmediate(gone.gameObject);
        Graphics.SetupVertexLights(new Light[] { first, null, gone, second });
        Graphics.SetupVertexLights(null);
        OrvikEngine.Object.DestroyImmediate(first.gameObject);
        OrvikEngine.Object.DestroyImmediate(second.gameObject);
    }

    public static void Clears()
    {
        Color grey = C(0.5f, 0.5f, 0.5f);
        GL.Clear(true, false, grey);
        GL.Clear(false, true, grey);
        GL.Clear(true, true, grey);
    }

    // View (1, 2, 3), then two world matrices: the second replaces the first.
    public static void MultiplyTwice()
    {
        GL.modelview = Translation(1.0f, 2.0f, 3.0f);
        GL.MultMatrix(Scale(2.0f));
        GL.MultMatrix(Translation(0.0f, 5.0f, 0.0f));
    }

    public static string ModelviewRoundTrip()
    {
        Matrix4x4 m = Translation(4.0f, -3.0f, 2.5f);
        m.m01 = 0.5f;
        m.m20 = -0.25f;
        GL.MultMatrix(Scale(3.0f));
        GL.modelview = m;
        return Same(m, GL.modelview).ToString();
    }

    // Sixteen saves of view (i, 0, 0) and projection scale i + 1, then
    // fifteen restores: the views read back, newest first.
    public static string SixteenSaves()
    {
        for (int i = 0; i < 16; ++i)
        {
            GL.modelview = Translation(i, 0.0f, 0.0f);
            GL.LoadProjectionMatrix(Scale(i + 1));
            GL.PushMatrix();
        }
        GL.modelview = Translation(99.0f, 0.0f, 0.0f);
        string seen = "";
        for (int i = 0; i < 15; ++i)
        {
            GL.PopMatrix();
            seen += GL.modelview.m03 + " ";
        }
        return seen.TrimEnd();
    }

    public static string UnmatchedPop()
    {
        GL.modelview = Translation(5.0f, 0.0f, 0.0f);
        GL.LoadProjectionMatrix(Scale(4.0f));
        GL.PopMatrix();
        return Same(Identity(), GL.modelview).ToString();
    }

    public static void InvalidateWithMatrices()
    {
        GL.modelview = Translation(3.0f, 4.0f, 5.0f);
        GL.MultMatrix(Scale(2.0f));
        GL.LoadProjectionMatrix(Scale(3.0f));
        GL.InvalidateState();
    }

    public static string GPUProjection()
    {
        Matrix4x4 p = Identity();
        p.m11 = 2.0f;
        p.m22 = -1.02f;
        p.m23 = -0.2f;
        p.m32 = -1.0f;
        p.m33 = 0.0f;
        return Same(p, GL.GetGPUProjectionMatrix(p, false)) + " " + Same(p, GL.GetGPUProjectionMatrix(p, true));
    }

    // A frame drawn through the immediate-mode API from script: a red quad
    // and a green triangle in the 0..1 square, with a saved matrix around.
    public static void DrawImmediateFrame()
    {
        Material material = new Material(kVertexColourShader);
        GL.Clear(true, true, C(0.0f, 0.0f, 0.2f));
        material.SetPass(0);
        GL.PushMatrix();
        GL.LoadOrtho();
        GL.Begin(GL.QUADS);
        GL.Color(C(1.0f, 0.0f, 0.0f));
        GL.Vertex3(0.1f, 0.1f, 0.0f);
        GL.Vertex3(0.5f, 0.1f, 0.0f);
        GL.Vertex3(0.5f, 0.5f, 0.0f);
        GL.Vertex3(0.1f, 0.5f, 0.0f);
        GL.End();
        GL.MultMatrix(Translation(0.4f, 0.4f, 0.0f));
        GL.Begin(GL.TRIANGLES);
        GL.Color(C(0.0f, 1.0f, 0.0f));
        GL.Vertex(V(0.1f, 0.1f, 0.0f));
        GL.Vertex(V(0.5f, 0.1f, 0.0f));
        GL.Vertex(V(0.3f, 0.5f, 0.0f));
        GL.End();
        GL.PopMatrix();
        // The shader made from text holds the states of the device it was
        // made on, which the test replaces: both go now.
        Shader shader = material.shader;
        OrvikEngine.Object.DestroyImmediate(material);
        OrvikEngine.Object.DestroyImmediate(shader);
    }

    // ---- Graphics

    public static void DrawSubmesh(Mesh mesh, int submesh)
    {
        Material material = new Material(kVertexColourShader);
        GL.Clear(true, true, C(0.0f, 0.0f, 0.2f));
        material.SetPass(0);
        GL.PushMatrix();
        GL.LoadOrtho();
        Graphics.DrawMeshNow(mesh, Identity(), submesh);
        GL.PopMatrix();
        OrvikEngine.Object.DestroyImmediate(material);
    }

    // A red texture draw over the left half of a 32-pixel frame, with the
    // vertex-colour material.
    public static void DrawTextureLeftHalf()
    {
        Material material = new Material(kVertexColourShader);
        GL.Clear(true, true, C(0.0f, 0.0f, 0.2f));
        GL.PushMatrix();
        GL.LoadPixelMatrix(0.0f, 32.0f, 0.0f, 32.0f);
        Rect screen = new Rect(), source = new Rect();
        screen.width = 16.0f;
        screen.height = 32.0f;
        source.width = source.height = 1.0f;
        Color32 red;
        red.r = 255; red.g = 0; red.b = 0; red.a = 255;
        Graphics.DrawTexture(screen, new RenderTexture(4, 4, 0), source, 0, 0, 0, 0, red, material);
        GL.PopMatrix();
        OrvikEngine.Object.DestroyImmediate(material);
    }

    public static string DrawMeshNowWithoutPass()
    {
        return Try(() => Graphics.DrawMeshNow(null, V(0.0f, 0.0f, 0.0f), Quaternion.identity)) + " " + Try(() => Graphics.DrawMeshNow(null, Identity()));
    }

    // Three queued draws: for every camera without a block or an anchor,
    // for one camera by matrix, and for every camera with the block and an
    // anchor. Hands back the camera and the anchor's instance IDs.
    static Camera s_QueuedCamera;
    static Transform s_QueuedAnchor;

    public static string QueuedDraws(MaterialPropertyBlock block)
    {
        Camera camera = s_QueuedCamera = new GameObject("queued draws camera").AddComponent<Camera>();
        Transform anchor = s_QueuedAnchor = new GameObject("probe anchor").transform;
        Graphics.DrawMesh(null, V(1.0f, 0.0f, 0.0f), Quaternion.identity, null, 3);
        Graphics.DrawMesh(null, Translation(0.0f, 2.0f, 0.0f), null, 4, camera);
        Graphics.DrawMesh(null, V(0.0f, 0.0f, 5.0f), Quaternion.identity, null, 5, null, 0, block, true, true, anchor);
        return camera.GetInstanceID() + " " + anchor.GetInstanceID();
    }

    // The shadow-casting forms pass the mode through; the bool forms map to On and Off.
    public static void ShadowCastingDraws()
    {
        Graphics.DrawMesh(null, V(0.0f, 0.0f, 0.0f), Quaternion.identity, null, 6, null, 0, null, ShadowCastingMode.ShadowsOnly, false);
        Graphics.DrawMesh(null, Translation(0.0f, 1.0f, 0.0f), null, 7, null, 0, null, ShadowCastingMode.TwoSided);
        Graphics.DrawMesh(null, Translation(0.0f, 2.0f, 0.0f), null, 8, null, 0, null, false);
    }

    public static void ProceduralDraws()
    {
        Graphics.DrawProcedural(MeshTopology.Points, 3);
        Graphics.DrawProcedural(MeshTopology.Lines, 4, 1);
    }

    // A camera 100 units along +x looking along +z (far plane 1000): boxes in
    // front of it, behind it, beside it, beyond its far plane, and in front
    // of the origin, which it does not see.
    public static string CameraFrustum()
    {
        Camera camera = new GameObject("frustum camera").AddComponent<Camera>();
        camera.transform.position = V(100.0f, 0.0f, 0.0f);
        Plane[] planes = GeometryUtility.CalculateFrustumPlanes(camera);
        string seen = planes.Length + ":";
        foreach (Vector3 centre in new Vector3[] { V(100.0f, 0.0f, 5.0f), V(100.0f, 0.0f, -5.0f), V(130.0f, 0.0f, 5.0f), V(100.0f, 0.0f, 1200.0f),
                                                   V(0.0f, 0.0f, 5.0f) })
        {
            Bounds box = new Bounds();
            box.center = centre;
            box.extents = V(0.5f, 0.5f, 0.5f);
            seen += " " + GeometryUtility.TestPlanesAABB(planes, box);
        }
        OrvikEngine.Object.DestroyImmediate(camera.gameObject);
        return seen;
    }

    static CommandBuffer s_ExecutedBuffer;

    // A buffer that takes a temporary render texture, run by the script; it
    // stays referenced until ReleaseExecutedBuffer.
    public static void ExecuteWithTemporaryTexture()
    {
        s_ExecutedBuffer = new CommandBuffer();
        s_ExecutedBuffer.GetTemporaryRT(Shader.PropertyToID("_ExecutedTemporary"), 16, 16);
        Graphics.ExecuteCommandBuffer(s_ExecutedBuffer);
    }

    public static void ReleaseExecutedBuffer()
    {
        s_ExecutedBuffer.Release();
        s_ExecutedBuffer = null;
    }

    public static void DestroyQueuedDrawObjects()
    {
        OrvikEngine.Object.DestroyImmediate(s_QueuedCamera.gameObject);
        OrvikEngine.Object.DestroyImmediate(s_QueuedAnchor.gameObject);
    }

    public static string BlitMultiTapWithNothing()
    {
        return Try(() => Graphics.BlitMultiTap(null, null, null, null));
    }

    public static string RandomWriteSlots()
    {
        RenderTexture texture = new RenderTexture(8, 8, 0);
        string seen = "";
        foreach (int slot in new int[] { -1, 0, 7, 8 })
            seen += Try(() => Graphics.SetRandomWriteTarget(slot, texture)) + ";";
        seen += Try(() => Graphics.SetRandomWriteTarget(0, (ComputeBuffer)null));
        return seen;
    }

    // A render texture's colour buffer against the screen's depth buffer and
    // the reverse, with another texture active: the target stays.
    public static string MixedBuffers()
    {
        RenderTexture texture = new RenderTexture(16, 16, 24);
        RenderTexture other = new RenderTexture(16, 16, 24);
        RenderTexture.active = other;
        RenderBuffer screen = new RenderBuffer();
        Graphics.SetRenderTarget(texture.colorBuffer, screen);
        Graphics.SetRenderTarget(screen, texture.depthBuffer);
        string seen = (RenderTexture.active == other) + " ";
        Graphics.SetRenderTarget(screen, screen, 3, 2);
        seen += (RenderTexture.active == null).ToString();
        Graphics.SetRenderTarget(texture.colorBuffer, other.depthBuffer);
        seen += " " + (RenderTexture.active == texture);
        RenderTexture.active = null;
        return seen;
    }

    // A default render buffer names no surface.
    public static string ActionsOfNoSurface()
    {
        RenderBuffer none = new RenderBuffer();
        int read = 0;
        return Try(() => none.loadAction = 2) + ";" + Try(() => read = none.loadAction) + ";" + Try(() => none.storeAction = 1) + ";" +
               Try(() => read = none.storeAction);
    }

    // Pending actions set on a texture's buffers, then taken by the simple
    // form; the screen's buffers still select the back buffer.
    public static string PendingActions()
    {
        RenderTexture texture = new RenderTexture(16, 16, 24);
        RenderBuffer color = texture.colorBuffer, depth = texture.depthBuffer;
        color.loadAction = 2;
        color.storeAction = 1;
        depth.storeAction = 3;
        string seen = color.loadAction + " " + color.storeAction + " " + depth.storeAction + ";";
        Graphics.SetRenderTarget(color, depth);
        seen += (RenderTexture.active == texture) + " " + color.loadAction + " " + color.storeAction + " " + depth.storeAction + ";";
        RenderBuffer screen = new RenderBuffer();
        seen += Try(() => Graphics.SetRenderTarget(screen, screen)) + " " + (RenderTexture.active == null);
        return seen;
    }

    public static string TargetArrays()
    {
        RenderTexture texture = new RenderTexture(16, 16, 24);
        RenderBuffer depth = texture.depthBuffer;
        RenderBuffer[] two = { texture.colorBuffer, texture.colorBuffer };
        return Try(() => Graphics.SetRenderTarget((RenderBuffer[])null, depth)) + ";" + Try(() => Graphics.SetRenderTarget(new RenderBuffer[0], depth)) + ";" +
               Try(() => Graphics.SetRenderTarget(two, depth, 0, -1, new int[1], new int[2], 0, 0)) + ";" +
               Try(() => Graphics.SetRenderTarget(two, depth, 0, -1, new int[2], null, 0, 0)) + ";" + (RenderTexture.active == null);
    }

    public static string NineTargets()
    {
        RenderBuffer[] colors = new RenderBuffer[9];
        RenderTexture first = null;
        for (int i = 0; i < 9; ++i)
        {
            RenderTexture texture = new RenderTexture(16, 16, i == 0 ? 24 : 0);
            if (i == 0)
                first = texture;
            colors[i] = texture.colorBuffer;
        }
        return Try(() => Graphics.SetRenderTarget(colors, first.depthBuffer)) + " " + (RenderTexture.active == first);
    }

    public static string ReleasedTexture()
    {
        RenderTexture texture = new RenderTexture(16, 16, 24);
        RenderTexture other = new RenderTexture(16, 16, 24);
        RenderBuffer color = texture.colorBuffer, depth = texture.depthBuffer;
        texture.Release();
        RenderTexture.active = other;
        string seen = Try(() => Graphics.SetRenderTarget(color, depth)) + " " + (RenderTexture.active == other);
        RenderTexture.active = null;
        return seen;
    }

    // Buffers kept past their texture's release name a surface that is gone:
    // the helper refuses them and the render target takes no action from them.
    public static string ReleasedTextureBuffers()
    {
        RenderTexture texture = new RenderTexture(16, 16, 24);
        texture.Create();
        RenderBuffer color = texture.colorBuffer, depth = texture.depthBuffer;
        texture.Release();
        string seen = Try(() => { int action = color.loadAction; }) + " " + Try(() => depth.storeAction = 1);
        OrvikEngine.Object.DestroyImmediate(texture);
        return seen;
    }

    public static string BackBufferColour()
    {
        RenderTexture.active = null;
        RenderBuffer color = Graphics.activeColorBuffer;
        return color.renderTextureInstanceID + " " + color.bufferPtr.ToInt64();
    }

    // ---- GeometryUtility and StaticBatchingUtility

    public static string FrustumPlanes()
    {
        MethodInfo extract = typeof(GeometryUtility).GetMethod("INTERNAL_CALL_Internal_ExtractPlanes", kHidden);
        string seen = Try(() => extract.Invoke(null, new object[] { new Plane[5], Identity() })) + ";";
        Plane[] planes = GeometryUtility.CalculateFrustumPlanes(Identity());
        seen += planes.Length + " " + planes[0].normal.x + " " + planes[0].distance + ";";
        Bounds inside = new Bounds(), outside = new Bounds();
        inside.center = V(0.0f, 0.0f, 0.0f);
        inside.extents = V(0.5f, 0.5f, 0.5f);
        outside.center = V(3.0f, 0.0f, 0.0f);
        outside.extents = V(0.5f, 0.5f, 0.5f);
        return seen + GeometryUtility.TestPlanesAABB(planes, inside) + " " + GeometryUtility.TestPlanesAABB(planes, outside);
    }

    static object Record(string typeName, params object[] fieldsAndValues)
    {
        Type type = typeof(GL).Assembly.GetType(typeName);
        object record = Activator.CreateInstance(type);
        for (int i = 0; i < fieldsAndValues.Length; i += 2)
            type.GetField((string)fieldsAndValues[i]).SetValue(record, fieldsAndValues[i + 1]);
        return record;
    }

    static Array Records(string typeName, params object[] records)
    {
        Array array = Array.CreateInstance(typeof(GL).Assembly.GetType(typeName), records.Length);
        for (int i = 0; i < records.Length; ++i)
            array.SetValue(records[i], i);
        return array;
    }

    // The mesh moved by (1, 0, 0) into a batch, then its submesh 1 and its
    // submesh 0, in that order, as the batch's two submeshes.
    public static Mesh StaticBatchOf(Mesh mesh)
    {
        Type utility = typeof(GL).Assembly.GetType("OrvikEngine.StaticBatchingUtility");
        Array meshes = Records("OrvikEngine.StaticBatchMeshInstance",
                               Record("OrvikEngine.StaticBatchMeshInstance", "meshInstanceID", mesh.GetInstanceID(), "transform", Translation(1.0f, 0.0f, 0.0f)));
        Mesh combined = (Mesh)utility.GetMethod("InternalCombineVertices", kHidden).Invoke(null, new object[] { meshes, "probe batch" });
        Array submeshes = Records("OrvikEngine.StaticBatchSubMeshInstance",
                                  Record("OrvikEngine.StaticBatchSubMeshInstance", "meshInstanceID", mesh.GetInstanceID(), "subMeshIndex", 1, "transform", Identity()),
                                  Record("OrvikEngine.StaticBatchSubMeshInstance", "meshInstanceID", mesh.GetInstanceID(), "subMeshIndex", 0, "transform", Identity()));
        utility.GetMethod("InternalCombineIndices", kHidden).Invoke(null, new object[] { submeshes, combined });
        return combined;
    }

    public static string StaticBatching()
    {
        Type utility = typeof(GL).Assembly.GetType("OrvikEngine.StaticBatchingUtility");
        Array noMeshes = Array.CreateInstance(typeof(GL).Assembly.GetType("OrvikEngine.StaticBatchMeshInstance"), 0);
        Array noSubMeshes = Array.CreateInstance(typeof(GL).Assembly.GetType("OrvikEngine.StaticBatchSubMeshInstance"), 0);
        object combined = null;
        string seen = Try(() => combined = utility.GetMethod("InternalCombineVertices", kHidden).Invoke(null, new object[] { noMeshes, "batch" })) + " ";
        seen += (combined is Mesh && (Mesh)combined != null) + ";";
        MethodInfo indices = utility.GetMethod("InternalCombineIndices", kHidden);
        seen += Try(() => indices.Invoke(null, new object[] { noSubMeshes, null })) + ";";
        OrvikEngine.Object.DestroyImmediate((Mesh)combined);
        seen += Try(() => indices.Invoke(null, new object[] { noSubMeshes, combined }));
        return seen;
    }
}
