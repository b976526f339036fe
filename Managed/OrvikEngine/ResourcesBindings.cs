// Content scripts load: assets of the Resources folders, asset bundles and
// their manifests, the text of text assets, and the handles of operations
// that finish later; the undo calls do nothing in the player.
using System;
using System.Runtime.CompilerServices;

namespace OrvikEngine
{
    public partial class AsyncOperation : YieldInstruction
    {
        // A handle that never held an operation has nothing to release.
        ~AsyncOperation()
        {
            if (m_Ptr != IntPtr.Zero)
                InternalDestroy();
        }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void InternalDestroy();
        public extern bool isDone { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float progress { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int priority { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool allowSceneActivation { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }

    public sealed partial class AssetBundleCreateRequest : AsyncOperation
    {
        public extern AssetBundle assetBundle { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void DisableCompatibilityChecks();
    }

    // A load from a bundle; once done, its asset is read from the bundle.
    public sealed partial class AssetBundleRequest : AsyncOperation
    {
        internal AssetBundle m_AssetBundle;
        internal string m_Path;
        internal Type m_Type;

        public Object asset { get { return m_AssetBundle.LoadAsset(m_Path, m_Type); } }
        public Object[] allAssets { get { return m_AssetBundle.LoadAssetWithSubAssets_Internal(m_Path, m_Type); } }
    }

    // A load from the Resources folders; once done, its asset is read from them.
    public sealed partial class ResourceRequest : AsyncOperation
    {
        internal string m_Path;
        internal Type m_Type;

        public Object asset { get { return Resources.Load(m_Path, m_Type); } }
    }

    public sealed partial class AssetBundle : Object
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern AssetBundleCreateRequest CreateFromMemory(byte[] binary);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern AssetBundle CreateFromMemoryImmediate(byte[] binary);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern AssetBundle CreateFromFile(string path);
        public extern Object mainAsset { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern bool Contains(string name);

        // The loads of older scripts: they answer null.
        public Object Load(string name) { return Load(name, typeof(Object)); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern Object Load(string name, Type type);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern AssetBundleRequest LoadAsync(string name, Type type);
        public Object[] LoadAll() { return LoadAll(typeof(Object)); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern Object[] LoadAll(Type type);

        public Object LoadAsset(string name) { return LoadAsset(name, typeof(Object)); }
        public T LoadAsset<T>(string name) where T : Object { return (T)LoadAsset(name, typeof(T)); }
        public Object LoadAsset(string name, Type type)
        {
            CheckNameAndType(name, type);
            return LoadAsset_Internal(name, type);
        }
        [MethodImpl(MethodImplOptions.InternalCall)] extern Object LoadAsset_Internal(string name, Type type);

        public AssetBundleRequest LoadAssetAsync(string name) { return LoadAssetAsync(name, typeof(Object)); }
        public AssetBundleRequest LoadAssetAsync<T>(string name) { return LoadAssetAsync(name, typeof(T)); }
        public AssetBundleRequest LoadAssetAsync(string name, Type type)
        {
            CheckNameAndType(name, type);
            return LoadAssetAsync_Internal(name, type);
        }
        [MethodImpl(MethodImplOptions.InternalCall)] extern AssetBundleRequest LoadAssetAsync_Internal(string name, Type type);

        public Object[] LoadAssetWithSubAssets(string name) { return LoadAssetWithSubAssets(name, typeof(Object)); }
        public Object[] LoadAssetWithSubAssets(string name, Type type)
        {
            CheckNameAndType(name, type);
            return LoadAssetWithSubAssets_Internal(name, type);
        }
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern Object[] LoadAssetWithSubAssets_Internal(string name, Type type);

        public AssetBundleRequest LoadAssetWithSubAssetsAsync(string name, Type type)
        {
            CheckNameAndType(name, type);
            return LoadAssetWithSubAssetsAsync_Internal(name, type);
        }
        [MethodImpl(MethodImplOptions.InternalCall)] extern AssetBundleRequest LoadAssetWithSubAssetsAsync_Internal(string name, Type type);

        // Every asset of the bundle (of the type).
        public Object[] LoadAllAssets() { return LoadAllAssets(typeof(Object)); }
        public Object[] LoadAllAssets(Type type)
        {
            if (type == null)
                throw new NullReferenceException("The input type cannot be null.");
            return LoadAssetWithSubAssets_Internal("", type);
        }
        public AssetBundleRequest LoadAllAssetsAsync(Type type)
        {
            if (type == null)
                throw new NullReferenceException("The input type cannot be null.");
            return LoadAssetWithSubAssetsAsync_Internal("", type);
        }

        [MethodImpl(MethodImplOptions.InternalCall)] public extern void Unload(bool unloadAllLoadedObjects);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern string[] GetAllAssetNames();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern string[] GetAllScenePaths();

        static void CheckNameAndType(string name, Type type)
        {
            if (name == null)
                throw new NullReferenceException("The input asset name cannot be null.");
            if (name.Length == 0)
                throw new ArgumentException("The input asset name cannot be empty.");
            if (type == null)
                throw new NullReferenceException("The input type cannot be null.");
        }
    }

    public sealed partial class AssetBundleManifest : Object
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public extern string[] GetAllAssetBundles();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern string[] GetAllAssetBundlesWithVariant();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern Hash128 GetAssetBundleHash(string assetBundleName);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern string[] GetDirectDependencies(string assetBundleName);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern string[] GetAllDependencies(string assetBundleName);
    }

    public sealed partial class Resources
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Object[] FindObjectsOfTypeAll(Type type);
        public static Object Load(string path) { return Load(path, typeof(Object)); }
        public static T Load<T>(string path) where T : Object { return (T)Load(path, typeof(T)); }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Object Load(string path, Type systemTypeInstance);
        public static ResourceRequest LoadAsync(string path) { return LoadAsync(path, typeof(Object)); }
        public static ResourceRequest LoadAsync<T>(string path) where T : Object { return LoadAsync(path, typeof(T)); }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern ResourceRequest LoadAsync(string path, Type type);
        public static Object[] LoadAll(string path) { return LoadAll(path, typeof(Object)); }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Object[] LoadAll(string path, Type systemTypeInstance);
        public static T GetBuiltinResource<T>(string path) where T : Object { return (T)GetBuiltinResource(typeof(T), path); }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Object GetBuiltinResource(Type type, string path);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void UnloadAsset(Object assetToUnload);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern AsyncOperation UnloadUnusedAssets();
    }

    // The text of a text asset (up to its first zero byte) and all its bytes.
    public partial class TextAsset : Object
    {
        public extern string text { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern byte[] bytes { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public override string ToString() { return text; }
    }

    public sealed partial class RuntimeUndo
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetTransformParent(Transform transform, Transform newParent, string name);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void RecordObject(Object objectToUndo, string name);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void RecordObjects(Object[] objectsToUndo, string name);
    }
}
