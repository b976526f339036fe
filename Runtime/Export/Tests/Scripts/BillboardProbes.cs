using System;
using System.Globalization;
using System.Reflection;
using OrvikEngine;

// Billboard assets and renderers driven by a script; the native test makes
// the asset, the meshes and the materials, and reads what came of them.
public static class BillboardProbes
{
    static string Try(Func<string> read)
    {
        try { return read(); }
        catch (Exception e) { return e.GetType().FullName + (e.Message.Length > 0 ? ":" + e.Message : ""); }
    }
    static string Try(Action action) { return Try(() => { action(); return "ok"; }); }
    static string F(float v) { return v.ToString(CultureInfo.InvariantCulture); }

    public static string Fields(BillboardAsset asset)
    {
        asset.width = 4;
        asset.height = 5;
        asset.bottom = -1;
        return F(asset.width) + " " + F(asset.height) + " " + F(asset.bottom) + " " + asset.imageCount + " " + asset.vertexCount + " " + asset.indexCount;
    }

    public static string Preview(BillboardAsset asset, Mesh mesh) { return Try(() => asset.MakePreviewMesh(mesh)); }
    public static string Render(BillboardAsset asset, Mesh mesh) { return Try(() => asset.MakeRenderMesh(mesh)); }

    // Set, set again, cleared by null; then a material destroyed while set.
    public static string Materials(BillboardAsset asset, Material first, Material second)
    {
        asset.material = first;
        string seen = (asset.material == first) + " ";
        asset.material = first;
        seen += (asset.material == first) + " ";
        asset.material = null;
        seen += ((object)asset.material == null) + " ";
        asset.material = second;
        OrvikEngine.Object.DestroyImmediate(second);
        asset.material = null;
        return seen + ((object)asset.material == null);
    }

    // The block is checked before the camera; the asset is not resolved.
    public static string MaterialProperties(BillboardAsset asset)
    {
        Camera camera = new GameObject("billboard camera").AddComponent<Camera>();
        MaterialPropertyBlock released = new MaterialPropertyBlock();
        typeof(MaterialPropertyBlock).GetMethod("DestroyBlock", BindingFlags.NonPublic | BindingFlags.Instance).Invoke(released, null);
        string seen = Try(() => asset.MakeMaterialProperties(released, null, 1, 2, 3)) + ";";
        MaterialPropertyBlock block = new MaterialPropertyBlock();
        seen += Try(() => asset.MakeMaterialProperties(block, null, 1, 2, 3)) + ";";
        seen += Try(() => asset.MakeMaterialProperties(block, camera, 0.5f, 0.75f, 0.25f)) + ";";
        Vector4 instance = block.GetVector("_InstanceData");
        seen += string.Format(CultureInfo.InvariantCulture, "{0} {1} {2} {3}", instance.x, instance.y, instance.z, instance.w);
        OrvikEngine.Object.DestroyImmediate(camera.gameObject);
        return seen;
    }

    // A destroyed asset is named by its wrapper (instance ID 0), not resolved:
    // the block is only emptied.
    public static string MaterialPropertiesOfDestroyed(BillboardAsset asset)
    {
        Camera camera = new GameObject("billboard camera").AddComponent<Camera>();
        MaterialPropertyBlock block = new MaterialPropertyBlock();
        block.SetFloat("_Kept", 2.0f);
        OrvikEngine.Object.DestroyImmediate(asset);
        string seen = Try(() => asset.MakeMaterialProperties(block, camera, 1, 1, 1));
        OrvikEngine.Object.DestroyImmediate(camera.gameObject);
        return seen + " " + block.GetFloat("_Kept").ToString(CultureInfo.InvariantCulture);
    }

    public static string Renderer(BillboardAsset asset)
    {
        BillboardRenderer renderer = new GameObject("probe billboard").AddComponent<BillboardRenderer>();
        renderer.billboard = asset;
        string seen = (renderer.billboard == asset) + " ";
        renderer.billboard = null;
        seen += ((object)renderer.billboard == null) + " ";
        OrvikEngine.Object.DestroyImmediate(renderer.gameObject);
        return seen + Try(() => { BillboardAsset read = renderer.billboard; }) + " " + Try(() => renderer.billboard = asset);
    }

    // Every member that resolves the asset raises once it is destroyed.
    public static string DestroyedMembers(BillboardAsset gone, Mesh mesh)
    {
        OrvikEngine.Object.DestroyImmediate(gone);
        Func<string>[] reads = {
            () => F(gone.width), () => { gone.height = 1; return "ok"; }, () => gone.vertexCount.ToString(),
            () => ((object)gone.material == null).ToString(), () => { gone.material = null; return "ok"; },
            () => { gone.MakeRenderMesh(mesh); return "ok"; }, () => { gone.MakePreviewMesh(mesh); return "ok"; },
        };
        string seen = "";
        foreach (Func<string> read in reads)
            seen += Try(read) + ";";
        return seen;
    }
}
