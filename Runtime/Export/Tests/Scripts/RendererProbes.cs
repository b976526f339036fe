using System;
using System.Collections.Generic;
using System.Reflection;
using OrvikEngine;
using OrvikEngine.Rendering;

// Renderers, property blocks and the small drawing components as a script
// uses them; each probe reports what it saw as text or hands back the object
// the native test looks at.
public static class RendererProbes
{
    static string Try(Action action)
    {
        try { action(); return "ok"; }
        catch (TargetInvocationException e) { return e.InnerException.GetType().FullName + ":" + e.InnerException.Message; }
        catch (Exception e) { return e.GetType().FullName + ":" + e.Message; }
    }

    static Vector3 V(float x, float y, float z) { Vector3 v; v.x = x; v.y = y; v.z = z; return v; }
    static Vector4 V4(float x, float y, float z, float w) { Vector4 v; v.x = x; v.y = y; v.z = z; v.w = w; return v; }
    static Color C(float r, float g, float b, float a) { Color c; c.r = r; c.g = g; c.b = b; c.a = a; return c; }

    static string Same(object a, object b) { return ReferenceEquals(a, b) ? "same" : "other"; }

    public static LineRenderer NewLine(string name) { return new GameObject(name).AddComponent<LineRenderer>(); }

    public static LineRenderer DestroyedLine()
    {
        LineRenderer line = NewLine("gone line");
        OrvikEngine.Object.DestroyImmediate(line.gameObject);
        return line;
    }

    static Material NewMaterial(string name)
    {
        Material material = new Material(ShaderProbes.kTwoPassShader);
        material.name = name;
        return material;
    }

    // Copies for the renderer's own use against references only.
    public static string MaterialSlots()
    {
        LineRenderer line = NewLine("slots");
        line.sharedMaterials = new Material[0];
        string seen = (line.sharedMaterial == null) + " " + (line.material == null) + " " + line.sharedMaterials.Length + ";";
        Material shared = NewMaterial("shared");
        line.sharedMaterial = shared;
        Material copy = line.material;
        seen += Same(copy, shared) + " " + Same(line.material, copy) + " " + Same(line.sharedMaterial, copy) + " " +
                line.sharedMaterials.Length + ";";

        Material a = NewMaterial("a"), b = NewMaterial("b"), c = NewMaterial("c"), x = NewMaterial("x");
        line.sharedMaterials = new Material[] { a, b, c };
        line.material = x;
        Material[] three = line.sharedMaterials;
        seen += three.Length + " " + Same(three[0], x) + " " + Same(three[1], b) + ";";
        Material[] copies = line.materials;
        seen += copies.Length + " " + Same(copies[1], b) + " " + Same(line.sharedMaterials[1], copies[1]) + ";";
        line.materials = new Material[] { a };
        seen += line.sharedMaterials.Length + ";";

        Material destroyed = NewMaterial("destroyed");
        OrvikEngine.Object.DestroyImmediate(destroyed);
        line.sharedMaterials = new Material[] { a, null, destroyed };
        Material[] holes = line.sharedMaterials;
        seen += holes.Length + " " + Same(holes[0], a) + " " + (holes[1] == null) + " " + (holes[2] == null) + ";";

        LineRenderer gone = DestroyedLine();
        seen += Try(() => gone.materials = null) + ";" + Try(() => gone.sharedMaterials = null) + ";";
        seen += Try(() => gone.materials = new Material[0]).Split(':')[0];
        return seen;
    }

    const BindingFlags kHidden = BindingFlags.NonPublic | BindingFlags.Instance;

    static void SetSubsetIndex(Renderer renderer, int index, int subset)
    {
        typeof(Renderer).GetMethod("SetSubsetIndex", kHidden).Invoke(renderer, new object[] { index, subset });
    }

    public static string SubsetIndices()
    {
        LineRenderer line = NewLine("subsets");
        line.sharedMaterials = new Material[2];
        SetSubsetIndex(line, 4, 0);
        string seen = line.sharedMaterials.Length + ";";
        SetSubsetIndex(line, 1, 0);
        seen += line.sharedMaterials.Length + ";";
        seen += Try(() => SetSubsetIndex(line, int.MaxValue, 0)) + ";" + line.sharedMaterials.Length + ";";
        seen += Try(() => SetSubsetIndex(line, -3, 0)) + " " + line.sharedMaterials.Length;
        return seen;
    }

    public static string ShadowsProbesAndSorting(LineRenderer line)
    {
        string seen = "";
        line.shadowCastingMode = ShadowCastingMode.TwoSided;
        seen += line.castShadows + " ";
        line.castShadows = true;
        seen += (int)line.shadowCastingMode + " ";
        line.shadowCastingMode = ShadowCastingMode.ShadowsOnly;
        seen += line.castShadows + " ";
        line.castShadows = false;
        seen += (int)line.shadowCastingMode + " " + line.castShadows + ";";
        seen += line.useLightProbes + " ";
        line.useLightProbes = false;
        line.sortingOrder = 70000;
        seen += line.sortingOrder + ";";
        line.lightmapScaleOffset = V4(1, 2, 3, 4);
        line.realtimeLightmapScaleOffset = V4(5, 6, 7, 8);
        seen += line.lightmapScaleOffset.z + " " + line.realtimeLightmapScaleOffset.w + ";";
        Transform anchor = new GameObject("anchor").transform;
        line.probeAnchor = anchor;
        PropertyInfo root = typeof(Renderer).GetProperty("staticBatchRootTransform", kHidden);
        root.SetValue(line, anchor, null);
        seen += Same(line.probeAnchor, anchor) + " " + Same(root.GetValue(line, null), anchor) + ";";
        OrvikEngine.Object.DestroyImmediate(anchor.gameObject);
        seen += (line.probeAnchor == null) + " ";
        line.probeAnchor = null;
        seen += (line.probeAnchor == null);
        return seen;
    }

    // World bounds, the transform's matrices and the baked lightmap index.
    public static string Placement()
    {
        LineRenderer line = NewLine("placed line");
        line.transform.position = V(1, 2, 3);
        line.SetVertexCount(2);
        line.SetPosition(0, V(1, 2, 3));
        line.SetPosition(1, V(3, 2, 3));
        Bounds bounds = line.bounds;
        string seen = bounds.center.x + " " + bounds.center.y + " " + bounds.center.z + ";";
        seen += line.localToWorldMatrix.m03 + " " + line.worldToLocalMatrix.m13 + ";";
        line.lightmapIndex = 3;
        seen += line.lightmapIndex + " ";
        line.lightmapIndex = -1;
        seen += line.lightmapIndex;
        OrvikEngine.Object.DestroyImmediate(line.gameObject);
        return seen;
    }

    public static string BlockFallbacks()
    {
        MaterialPropertyBlock block = new MaterialPropertyBlock();
        Matrix4x4 m = block.GetMatrix("_Missing");
        Vector4 v = block.GetVector("_Missing");
        string seen = block.GetFloat("_Missing") + " " + v.x + v.y + v.z + v.w + " " + m.m00 + m.m11 + m.m22 + m.m33 + m.m01 + m.m30 + " " +
                      (block.GetTexture("_Missing") == null) + ";";
        block.SetFloat("_F", 2);
        block.SetFloat("_F", 3);
        block.AddFloat("_G", 4);
        block.AddFloat("_G", 5);
        block.SetVector("_V", V4(1, 2, 3, 4));
        Matrix4x4 scale = m;
        scale.m00 = 7;
        block.SetMatrix("_M", scale);
        seen += block.GetFloat("_F") + " " + block.GetFloat("_G") + " " + block.GetVector("_V").w + " " + block.GetMatrix("_M").m00 + ";";
        Texture2D texture = new Texture2D(2, 2);
        block.SetTexture("_T", texture);
        seen += Same(block.GetTexture("_T"), texture) + ";";
        block.Clear();
        seen += block.GetFloat("_F") + " " + block.GetFloat("_G") + " " + block.GetVector("_V").w + " " + (block.GetTexture("_T") == null);
        return seen;
    }

    // SetFloat over a vector of the name, and over two added floats.
    public static string SetFloatOverOtherRecords()
    {
        MaterialPropertyBlock block = new MaterialPropertyBlock();
        block.SetVector("_Shape", V4(1, 2, 3, 4));
        block.SetFloat("_Shape", 5);
        block.AddFloat("_Twice", 1);
        block.AddFloat("_Twice", 2);
        block.SetFloat("_Twice", 7);
        return block.GetFloat("_Shape") + " " + block.GetVector("_Shape").x + " " + block.GetFloat("_Twice");
    }

    public static MaterialPropertyBlock NewBlock() { return new MaterialPropertyBlock(); }

    public static void AddTwiceSetTwice(MaterialPropertyBlock block)
    {
        block.AddFloat("_Added", 1);
        block.AddFloat("_Added", 2);
        block.SetFloat("_Set", 1);
        block.SetFloat("_Set", 2);
    }

    public static void Release(MaterialPropertyBlock block)
    {
        typeof(MaterialPropertyBlock).GetMethod("DestroyBlock", kHidden).Invoke(block, null);
    }

    // A released block: the texture members check the texture first and
    // only log; every other member raises.
    public static string ReleasedBlock()
    {
        MaterialPropertyBlock block = new MaterialPropertyBlock();
        Release(block);
        Release(block);
        string seen = Try(() => block.SetTexture("_T", null)) + ";" + Try(() => block.AddTexture("_T", null)) + ";";
        seen += Try(() => block.SetFloat("_F", 1)) + ";" + Try(() => block.GetFloat("_F")) + ";";
        LineRenderer line = NewLine("released block");
        seen += Try(() => line.SetPropertyBlock(block)) + ";" + Try(() => line.GetPropertyBlock(block)) + ";";
        LineRenderer gone = DestroyedLine();
        seen += Try(() => gone.GetPropertyBlock(null)) + ";" + Try(() => gone.SetPropertyBlock(null)).Split(':')[0];
        return seen;
    }

    public static string RendererBlocks(LineRenderer line)
    {
        MaterialPropertyBlock block = new MaterialPropertyBlock();
        block.SetFloat("_Tint", 0.25f);
        line.SetPropertyBlock(block);
        block.SetFloat("_Tint", 0.75f);
        MaterialPropertyBlock dest = new MaterialPropertyBlock();
        dest.SetFloat("_Other", 9);
        line.GetPropertyBlock(dest);
        string seen = dest.GetFloat("_Tint") + " " + dest.GetFloat("_Other") + ";";
        line.SetPropertyBlock(null);
        dest.SetFloat("_Other", 9);
        line.GetPropertyBlock(dest);
        seen += dest.GetFloat("_Tint") + " " + dest.GetFloat("_Other") + ";";
        MaterialPropertyBlock released = new MaterialPropertyBlock();
        released.SetFloat("_Tint", 0.5f);
        line.SetPropertyBlock(released);
        Release(released);
        line.GetPropertyBlock(dest);
        line.SetPropertyBlock(null);
        seen += dest.GetFloat("_Tint");
        return seen;
    }

    public static void SetLineColors(LineRenderer line) { line.SetColors(C(1.5f, -0.2f, 0.5f, 1), C(0, 0.25f, 1, 0.002f)); }

    // Two probes around the line, the result filled into the given list.
    public static string ClosestProbes(List<ReflectionProbeBlendInfo> result)
    {
        LineRenderer line = NewLine("probed line");
        line.SetVertexCount(2);
        line.SetPosition(0, V(-1, -1, -1));
        line.SetPosition(1, V(1, 1, 1));
        line.reflectionProbeUsage = ReflectionProbeUsage.BlendProbes;
        GameObject first = new GameObject("first probe");
        ReflectionProbe near = first.AddComponent<ReflectionProbe>();
        GameObject second = new GameObject("second probe");
        second.transform.position = V(3, 0, 0);
        second.AddComponent<ReflectionProbe>();
        ReflectionProbeBlendInfo[] before = (ReflectionProbeBlendInfo[])typeof(List<ReflectionProbeBlendInfo>)
                                                .GetField("_items", kHidden).GetValue(result);
        line.GetClosestReflectionProbes(result);
        ReflectionProbeBlendInfo[] after = (ReflectionProbeBlendInfo[])typeof(List<ReflectionProbeBlendInfo>)
                                               .GetField("_items", kHidden).GetValue(result);
        string seen = result.Count + " " + Same(before, after) + " " + Same(result[0].probe, near) + " " + (result[1].probe != null) + " " +
                      (result[0].weight + result[1].weight) + ";";
        for (int i = result.Count; i < after.Length; ++i)
            seen += after[i].weight + " ";
        line.reflectionProbeUsage = ReflectionProbeUsage.Off;
        line.GetClosestReflectionProbes(result);
        seen += ";" + result.Count;
        OrvikEngine.Object.DestroyImmediate(first);
        OrvikEngine.Object.DestroyImmediate(second);
        OrvikEngine.Object.DestroyImmediate(line.gameObject);
        return seen;
    }

    public static string ClosestProbesIntoLongList()
    {
        List<ReflectionProbeBlendInfo> list = new List<ReflectionProbeBlendInfo>(5);
        ReflectionProbeBlendInfo old;
        old.probe = null;
        old.weight = 9;
        for (int i = 0; i < 5; ++i)
            list.Add(old);
        return ClosestProbes(list);
    }

    public static string ClosestProbesIntoShortList() { return ClosestProbes(new List<ReflectionProbeBlendInfo>()); }

    // The small components keep what they are given, unchecked.
    public static string SmallComponents()
    {
        GameObject go = new GameObject("components");
        Projector projector = go.AddComponent<Projector>();
        projector.nearClipPlane = 5;
        projector.farClipPlane = 1;
        projector.orthographic = true;
        projector.ignoreLayers = -1;
        Material material = NewMaterial("projected");
        projector.material = material;
        string seen = projector.nearClipPlane + " " + projector.farClipPlane + " " + projector.orthographic + " " + projector.ignoreLayers + " " +
                      Same(projector.material, material) + ";";

        TrailRenderer trail = new GameObject("trail").AddComponent<TrailRenderer>();
        trail.time = -2;
        trail.autodestruct = true;
        trail.startWidth = 3;
        seen += trail.time + " " + trail.autodestruct + " " + trail.startWidth + ";";

        LensFlare flare = go.AddComponent<LensFlare>();
        flare.brightness = 4;
        flare.color = C(0.5f, 0.25f, 1, 1);
        seen += flare.brightness + " " + flare.color.g + " " + (flare.flare == null) + ";";

        OcclusionArea area = go.AddComponent<OcclusionArea>();
        area.center = V(1, 2, 3);
        area.size = V(-4, 5, 6);
        seen += area.center.z + " " + area.size.x + ";";

        OcclusionPortal portal = go.AddComponent<OcclusionPortal>();
        portal.open = false;
        seen += portal.open + " ";
        portal.open = true;
        seen += portal.open + ";";

        Skybox sky = go.AddComponent<Skybox>();
        sky.material = material;
        seen += Same(sky.material, material) + " ";
        OrvikEngine.Object.DestroyImmediate(material);
        seen += (projector.material == null) + " " + (sky.material == null) + ";";

        LineRenderer line = NewLine("world line");
        line.useWorldSpace = false;
        seen += line.useWorldSpace;
        OrvikEngine.Object.DestroyImmediate(go);
        OrvikEngine.Object.DestroyImmediate(trail.gameObject);
        OrvikEngine.Object.DestroyImmediate(line.gameObject);
        return seen;
    }

    // The benchmark's loop: SetFloat on one block.
    public static void SetFloatLoop(MaterialPropertyBlock block, int nameID, int count)
    {
        for (int i = 0; i < count; ++i)
            block.SetFloat(nameID, i);
    }
}
