using System;
using System.Collections.Generic;
using System.Reflection;
using OrvikEngine;
using Object = OrvikEngine.Object;

// Resources, asset bundles, text assets and operation handles as scripts use
// them; each probe reports what it saw as text.
public static class ContentProbes
{
    static string Try(Func<object> member)
    {
        try
        {
            object value = member();
            return value == null ? "null" : value.ToString();
        }
        catch (Exception e)
        {
            return e.GetType().FullName + ":" + e.Message;
        }
    }

    static string Describe(Object found)
    {
        if (found == null)
            return "null";
        Component component = found as Component;
        return (component != null ? component.gameObject.name : found.name) + "/" + found.GetType().Name;
    }

    static string Describe(Object[] found)
    {
        if (found == null)
            return "null";
        List<string> names = new List<string>();
        foreach (Object one in found)
            names.Add(Describe(one));
        return found.GetType().GetElementType().Name + "[" + string.Join(",", names.ToArray()) + "]";
    }

    static Type TypeNamed(string name)
    {
        return typeof(Object).Assembly.GetType("OrvikEngine." + name);
    }

    public static string Load(string path, string type) { return Try(() => Describe(Resources.Load(path, TypeNamed(type)))); }

    public static string LoadAll(string path, string type) { return Try(() => Describe(Resources.LoadAll(path, TypeNamed(type)))); }

    public static string NullTypes()
    {
        return Try(() => Resources.Load("prefabs/hero", null)) + "|" + Try(() => Resources.LoadAll("", null)) + "|" +
               Try(() => Resources.GetBuiltinResource(null, "x")) + "|" + Try(() => Resources.GetBuiltinResource(typeof(Mesh), "")) + "|" +
               Try(() => { Resources.UnloadAsset(null); return "unloaded"; });
    }

    public static string Text(string path)
    {
        TextAsset asset = Resources.Load<TextAsset>(path);
        return asset.text + "|" + asset.bytes.Length + "|" + asset.bytes[asset.bytes.Length - 1];
    }

    static void Release(AsyncOperation operation)
    {
        typeof(AsyncOperation).GetMethod("InternalDestroy", BindingFlags.NonPublic | BindingFlags.Instance).Invoke(operation, null);
    }

    // A bundle made from bytes that hold none: a request done at once.
    public static string Operations()
    {
        List<string> seen = new List<string>();
        seen.Add(Try(() => AssetBundle.CreateFromMemory(null)));
        AssetBundleCreateRequest request = AssetBundle.CreateFromMemory(new byte[] { 1, 2, 3 });
        seen.Add(request.isDone + " " + request.progress + " " + Try(() => request.assetBundle));
        request.priority = -5;
        seen.Add(request.priority.ToString());
        request.priority = 3;
        seen.Add(request.priority.ToString() + " " + request.allowSceneActivation);
        Release(request);
        Release(request);
        seen.Add(Try(() => request.isDone));
        seen.Add(Try(() => { request.priority = -1; return null; }));
        seen.Add(Try(() => AssetBundle.CreateFromMemoryImmediate(null)));
        return string.Join("|", seen.ToArray());
    }

    public static AssetBundle Immediate(byte[] bytes) { return AssetBundle.CreateFromMemoryImmediate(bytes); }

    public static string Bundle(AssetBundle bundle)
    {
        List<string> seen = new List<string>();
        seen.Add(bundle.Contains("ASSETS/HERO.PREFAB") + " " + bundle.Contains("Hero.Prefab") + " " + bundle.Contains("villain"));
        seen.Add(Try(() => bundle.Load("hero", typeof(GameObject))) + " " + Try(() => bundle.LoadAsync("hero", typeof(GameObject))) + " " +
                 Try(() => bundle.LoadAll(typeof(GameObject))));
        seen.Add(Describe(bundle.LoadAsset("hero", typeof(Transform))) + " " + Describe(bundle.LoadAsset<GameObject>("item")) + " " +
                 Describe(bundle.mainAsset));
        seen.Add(Describe(bundle.LoadAssetWithSubAssets("hero", typeof(Object))));
        seen.Add(string.Join(",", bundle.GetAllAssetNames()) + " [" + string.Join(",", bundle.GetAllScenePaths()) + "]");
        return string.Join("|", seen.ToArray());
    }

    public static AssetBundleRequest StartLoad(AssetBundle bundle, string name) { return bundle.LoadAssetAsync(name, typeof(GameObject)); }

    public static string Finished(AssetBundleRequest request, string name)
    {
        FieldInfo path = typeof(AssetBundleRequest).GetField("m_Path", BindingFlags.NonPublic | BindingFlags.Instance);
        return request.isDone + " " + Describe(request.asset) + " " + object.ReferenceEquals(path.GetValue(request), name) + " " +
               Describe(request.allAssets);
    }

    public static AssetBundleCreateRequest StartCreate(byte[] bytes) { return AssetBundle.CreateFromMemory(bytes); }

    public static AssetBundle Created(AssetBundleCreateRequest request) { return request.isDone ? request.assetBundle : null; }

    public static ResourceRequest StartResourceLoad(string path) { return Resources.LoadAsync<GameObject>(path); }

    public static string ResourceLoaded(ResourceRequest request) { return request.isDone + " " + Describe(request.asset); }

    public static string Manifest(AssetBundleManifest manifest)
    {
        return string.Join(",", manifest.GetAllAssetBundles()) + " [" + string.Join(",", manifest.GetAllAssetBundlesWithVariant()) + "] " +
               string.Join(",", manifest.GetDirectDependencies("c")) + " " + string.Join(",", manifest.GetAllDependencies("c")) + " " +
               manifest.GetAssetBundleHash("b").ToString() + " " + manifest.GetAssetBundleHash("none").isValid;
    }

    public static string Undo()
    {
        RuntimeUndo.RecordObject(null, "probe");
        RuntimeUndo.RecordObjects(null, "probe");
        RuntimeUndo.SetTransformParent(null, null, "probe");
        return "done";
    }
}
