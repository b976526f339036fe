using System;
using System.Collections;
using System.Collections.Generic;
using System.Runtime.Serialization;
using System.Threading;
using OrvikEngine;

// Downloads, the bundle cache, content hashes, the log writer and the player
// preferences as scripts use them; each probe reports what it saw as text.
public static class DownloadProbes
{
    static string Describe(Exception e) { return e.GetType().FullName + ":" + e.Message; }
    static string Shown(string text) { return text == null ? "null" : text.Replace("\r", "\\r").Replace("\n", "\\n"); }

    // isDone polled for at most 20 seconds (a script would yield instead).
    static bool WaitUntilDone(WWW www)
    {
        for (int i = 0; i < 2000 && !www.isDone; ++i)
            Thread.Sleep(10);
        return www.isDone;
    }

    // A finished download as a script reads it.
    public static string Finished(string url)
    {
        using (WWW www = new WWW(url))
        {
            bool done = WaitUntilDone(www);
            byte[] bytes = www.bytes;
            string length;
            www.responseHeaders.TryGetValue("CONTENT-LENGTH", out length);
            return "done=" + done + " bytes=" + (bytes == null ? "null" : bytes.Length.ToString()) + " size=" + www.size +
                   " downloaded=" + www.bytesDownloaded + " error=" + Shown(www.error) + " progress%=" + (int)(www.progress * 100) +
                   " url=" + (www.url == url) + " length=" + Shown(length) + " priority=" + www.threadPriority;
        }
    }

    // A download that cannot be read yet answers at once, and goes when disposed.
    public static string Unfinished(string url)
    {
        WWW www = new WWW(url);
        string seen = "done=" + www.isDone + " bytes=" + www.bytes.Length + " text=[" + www.text + "] size=" + www.size +
                      " downloaded=" + www.bytesDownloaded + " error=" + Shown(www.error);
        www.threadPriority = OrvikEngine.ThreadPriority.High;
        seen += " priority=" + www.threadPriority;
        www.Dispose();
        return seen;
    }

    // The request InitWWW makes from its arguments, as the echo path returns it.
    public static string Request(string url, int variant)
    {
        WWW www = (WWW)FormatterServices.GetUninitializedObject(typeof(WWW));
        switch (variant)
        {
        case 0: www.InitWWW(url, new byte[] { (byte)'a', (byte)'b', (byte)'c' }, new string[] { "X-Probe", "1", "Dangling" }); break;
        case 1: www.InitWWW(url, null, new string[] { "X-Same", "1", "X-Same", "2" }); break;
        case 2: www.InitWWW(url, new byte[0], null); break;
        default: www.InitWWW(url, null, null); break;
        }
        WaitUntilDone(www);
        string seen = www.error != null ? "error=" + Shown(www.error) : www.text;
        www.Dispose();
        return seen;
    }

    static string Try(Func<object> member)
    {
        try { object value = member(); return value == null ? "null" : "value"; }
        catch (Exception e) { return Describe(e); }
    }

    // Every member of a disposed download but the audio clip's raises.
    public static string Disposed(string url)
    {
        WWW www = new WWW(url);
        www.Dispose();
        www.Dispose();
        List<string> seen = new List<string>();
        seen.Add(Try(() => www.bytes));
        seen.Add(Try(() => www.size));
        seen.Add(Try(() => www.error));
        seen.Add(Try(() => www.isDone));
        seen.Add(Try(() => www.progress));
        seen.Add(Try(() => www.uploadProgress));
        seen.Add(Try(() => www.bytesDownloaded));
        seen.Add(Try(() => www.url));
        seen.Add(Try(() => www.responseHeadersString));
        seen.Add(Try(() => www.assetBundle));
        seen.Add(Try(() => www.threadPriority));
        seen.Add(Try(() => { www.threadPriority = OrvikEngine.ThreadPriority.Low; return null; }));
        seen.Add(Try(() => www.texture));
        seen.Add(Try(() => www.movie));
        seen.Add(Try(() => { www.LoadImageIntoTexture(null); return null; }));
        seen.Add(Try(() => www.GetAudioClip(false)));
        return string.Join("|", seen.ToArray());
    }

    // A cached download gives its data only as an asset bundle.
    public static string CachedData(string url)
    {
        WWW www = WWW.LoadFromCacheOrDownload(url, 1);
        bool done = WaitUntilDone(www);
        string seen = "done=" + done + " bytes=" + Try(() => www.bytes) + " texture=" + Try(() => www.texture) + " movie=" + Try(() => www.movie) +
                      " clip=" + Try(() => www.GetAudioClip(false)) + " load=" + Try(() => { www.LoadImageIntoTexture(null); return null; }) +
                      " bundle=" + Try(() => www.assetBundle);
        www.Dispose();
        return seen;
    }

    public static Texture2D Texture(string url)
    {
        using (WWW www = new WWW(url))
        {
            WaitUntilDone(www);
            return www.texture;
        }
    }

    // The texture is required once the download can be read.
    public static string LoadIntoTexture(string url, Texture2D texture)
    {
        using (WWW www = new WWW(url))
        {
            WaitUntilDone(www);
            string seen = Try(() => { www.LoadImageIntoTexture(null); return null; });
            www.LoadImageIntoTexture(texture);
            return seen;
        }
    }

    public static string GetURL(string url) { return "[" + WWW.GetURL(url) + "]"; }

    public static WWW Start(string url) { return new WWW(url); }

    public static AssetBundle BundleOf(WWW www)
    {
        AssetBundle bundle = www.assetBundle;
        www.Dispose();
        return bundle;
    }

    // Downloads dropped without Dispose go with their finalizers.
    public static void CollectDownloads()
    {
        GC.Collect();
        GC.WaitForPendingFinalizers();
    }

    // Read at once: the wait goes through the restore, the download into the
    // cache and the restore from it.
    public static AssetBundle CachedBundle(string url, int version)
    {
        using (WWW www = WWW.LoadFromCacheOrDownload(url, version))
            return www.assetBundle;
    }

    public static string CacheState(string url, int version)
    {
        CacheIndex[] index = Caching.index;
        string names = "";
        foreach (CacheIndex cache in index)
            names += "[" + cache.name + " " + (cache.bytesUsed > 0) + " " + cache.expires + "]";
        return "cached=" + Caching.IsVersionCached(url, version) + " other=" + Caching.IsVersionCached(url, version + 1) +
               " used=" + Caching.MarkAsUsed(url, version) + " occupied=" + (Caching.spaceOccupied > 0) + " " + (Caching.spaceUsed == Caching.spaceOccupied) +
               " free=" + (Caching.spaceFree == Caching.maximumAvailableDiskSpace - Caching.spaceUsed) + " " + (Caching.spaceAvailable == Caching.spaceFree) +
               " index=" + names;
    }

    public static string CacheSettings()
    {
        List<string> seen = new List<string>();
        Caching.expirationDelay = 20000000;
        seen.Add(Caching.expirationDelay.ToString());
        Caching.expirationDelay = 3600;
        seen.Add(Caching.expirationDelay.ToString());
        long maximum = Caching.maximumAvailableDiskSpace;
        Caching.maximumAvailableDiskSpace = 123456789012L;
        seen.Add(Caching.maximumAvailableDiskSpace.ToString());
        Caching.maximumAvailableDiskSpace = maximum;
        bool enabled = Caching.enabled;
        Caching.enabled = !enabled;
        seen.Add((Caching.enabled != enabled).ToString());
        Caching.enabled = enabled;
        seen.Add(Caching.ready.ToString());
        seen.Add(Caching.DeleteFromCache("http://any/where.orvik").ToString());
        seen.Add(Caching.GetVersionFromCache("http://any/where.orvik").ToString());
        seen.Add(Caching.CleanNamedCache("no-such-cache").ToString());
        return string.Join(" ", seen.ToArray());
    }

    public static string CleanCache(string url, int version)
    {
        return Caching.CleanCache() + " " + Caching.IsVersionCached(url, version);
    }

    public static string Hashes()
    {
        Hash128 hash = new Hash128(1, 2, 0xA0B0C0D0u, 4);
        string text = hash.ToString();
        return text + " " + (Hash128.Parse(text).ToString() == text) + " " + Hash128.Parse("zz").ToString() + " " + hash.isValid + " " +
               new Hash128().isValid;
    }

    public static string LogWriterAndEventQueue()
    {
        OrvikLogWriter.WriteStringToOrvikLog(null);
        OrvikLogWriter.WriteStringToOrvikLog("probe log text without an end");
        return (OrvikEventQueueSystem.GetGlobalEventQueue() == IntPtr.Zero).ToString();
    }

    public static string Preferences()
    {
        List<string> seen = new List<string>();
        PlayerPrefs.DeleteAll();
        PlayerPrefs.SetInt("count", 5);
        PlayerPrefs.SetFloat("ratio", 0.25f);
        PlayerPrefs.SetString("name", "h\u00e9llo \u2603");
        PlayerPrefs.SetInt(null, 7);
        seen.Add(PlayerPrefs.GetInt("count").ToString());
        seen.Add(((int)(PlayerPrefs.GetFloat("ratio") * 100)).ToString());
        seen.Add(PlayerPrefs.GetString("name") == "h\u00e9llo \u2603" ? "same" : "changed");
        seen.Add(PlayerPrefs.GetInt(null, -2).ToString());
        seen.Add(PlayerPrefs.GetInt("name", -1).ToString());
        seen.Add(PlayerPrefs.GetString("missing", "fallback"));
        seen.Add(((int)PlayerPrefs.GetFloat("missing", 1.5f)).ToString());
        seen.Add(PlayerPrefs.HasKey("count").ToString());
        PlayerPrefs.DeleteKey("count");
        seen.Add(PlayerPrefs.HasKey("count").ToString());
        PlayerPrefs.Save();
        PlayerPrefs.DeleteAll();
        seen.Add(PlayerPrefs.HasKey("name").ToString());
        return string.Join(" ", seen.ToArray());
    }

    public static DownloadWaiter StartWaiting(string url, bool dispose)
    {
        DownloadWaiter waiter = new GameObject("waiter").AddComponent<DownloadWaiter>();
        DownloadWaiter.s_Result = "";
        waiter.StartCoroutine(waiter.Wait(url, dispose));
        return waiter;
    }

    public static string WaitResult() { return DownloadWaiter.s_Result; }
}

// Waits for a download in a coroutine.
public class DownloadWaiter : ZeruVizorozud
{
    public static string s_Result = "";

    public IEnumerator Wait(string url, bool dispose)
    {
        WWW www = new WWW(url);
        if (dispose)
            www.Dispose();
        yield return www;
        s_Result = "resumed done=" + www.isDone + " bytes=" + www.bytes.Length;
    }
}
