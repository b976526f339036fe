// Downloads, the disk cache of downloaded asset bundles, content hashes as
// text, the raw log writer, the global event queue and the player
// preferences.
using System;
using System.Collections.Generic;
using System.IO;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using System.Text;

namespace OrvikEngine
{
    public sealed partial class AssetBundle : Object {}

    // A 128-bit content hash; its text is the 16 bytes in order as 32
    // lowercase hexadecimal digits.
    [StructLayout(LayoutKind.Sequential)]
    public partial struct Hash128
    {
        uint m_u32_0, m_u32_1, m_u32_2, m_u32_3;

        public Hash128(uint u32_0, uint u32_1, uint u32_2, uint u32_3)
        {
            m_u32_0 = u32_0;
            m_u32_1 = u32_1;
            m_u32_2 = u32_2;
            m_u32_3 = u32_3;
        }

        public bool isValid { get { return m_u32_0 != 0 || m_u32_1 != 0 || m_u32_2 != 0 || m_u32_3 != 0; } }
        public override string ToString() { return ToString(this); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern string ToString(Hash128 hash);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Hash128 Parse(string hashString);
    }

    // One download: an HTTP(S) request, or a "file://" read, whose response
    // collects while the transfer runs. A coroutine may yield it to resume
    // once it is done.
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class WWW : IDisposable
    {
        internal IntPtr m_Ptr;

        public WWW(string url) { InitWWW(url, null, null); }
        public WWW(string url, byte[] postData) { InitWWW(url, postData, null); }
        public WWW(string url, byte[] postData, Dictionary<string, string> headers) { InitWWW(url, postData, FlattenedHeadersFrom(headers)); }
        internal WWW(string url, Hash128 hash, uint crc) { INTERNAL_CALL_WWW(this, url, ref hash, crc); }

        public void Dispose() { DestroyWWW(true); }
        ~WWW() { DestroyWWW(false); }

        // Restored from the bundle cache when there, else downloaded (into the
        // cache when caching is enabled); the data only as an asset bundle.
        public static WWW LoadFromCacheOrDownload(string url, int version) { return LoadFromCacheOrDownload(url, version, 0); }
        public static WWW LoadFromCacheOrDownload(string url, int version, uint crc) { return new WWW(url, new Hash128(0, 0, 0, (uint)version), crc); }
        public static WWW LoadFromCacheOrDownload(string url, Hash128 hash) { return LoadFromCacheOrDownload(url, hash, 0); }
        public static WWW LoadFromCacheOrDownload(string url, Hash128 hash, uint crc) { return new WWW(url, hash, crc); }

        // The body as UTF-8 text ("" while it cannot be read).
        public string text
        {
            get
            {
                byte[] data = bytes;
                return data == null ? "" : Encoding.UTF8.GetString(data, 0, data.Length);
            }
        }

        // The response's header lines by name (the status line under "STATUS").
        public Dictionary<string, string> responseHeaders
        {
            get
            {
                Dictionary<string, string> headers = new Dictionary<string, string>();
                foreach (string line in responseHeadersString.Split('\n'))
                {
                    string trimmed = line.TrimEnd('\r');
                    int colon = trimmed.IndexOf(':');
                    if (trimmed.StartsWith("HTTP/"))
                        headers["STATUS"] = trimmed;
                    else if (colon > 0)
                        headers[trimmed.Substring(0, colon).Trim().ToUpperInvariant()] = trimmed.Substring(colon + 1).Trim();
                }
                return headers;
            }
        }

        public Texture2D texture { get { return GetTexture(false); } }
        public Texture2D textureNonReadable { get { return GetTexture(true); } }
        public AudioClip audioClip { get { return GetAudioClip(true); } }
        public AudioClip GetAudioClip(bool threeD) { return GetAudioClip(threeD, false); }
        public AudioClip GetAudioClip(bool threeD, bool stream) { return GetAudioClipInternal(threeD, stream, 0); }

        static string[] FlattenedHeadersFrom(Dictionary<string, string> headers)
        {
            if (headers == null)
                return null;
            string[] flattened = new string[headers.Count * 2];
            int i = 0;
            foreach (KeyValuePair<string, string> header in headers)
            {
                flattened[i++] = header.Key;
                flattened[i++] = header.Value;
            }
            return flattened;
        }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void DestroyWWW(bool cancel);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void InitWWW(string url, byte[] postData, string[] iHeaders);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern bool enforceWebSecurityRestrictions();
        public extern string responseHeadersString { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern byte[] bytes { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int size { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern string error { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] extern Texture2D GetTexture(bool markNonReadable);
        [MethodImpl(MethodImplOptions.InternalCall)] extern AudioClip GetAudioClipInternal(bool threeD, bool stream, int audioType);
        public extern MovieTexture movie { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void LoadImageIntoTexture(Texture2D tex);
        public extern bool isDone { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string GetURL(string url);
        public extern float progress { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float uploadProgress { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int bytesDownloaded { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern string url { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern AssetBundle assetBundle { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern ThreadPriority threadPriority { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_WWW(WWW self, string url, ref Hash128 hash, uint crc);
    }

    // The disk cache of downloaded asset bundles.
    public sealed partial class Caching
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool CleanCache();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool CleanNamedCache(string name);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool DeleteFromCache(string url);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int GetVersionFromCache(string url);
        public static bool IsVersionCached(string url, int version) { return IsVersionCached(url, new Hash128(0, 0, 0, (uint)version)); }
        public static bool IsVersionCached(string url, Hash128 hash) { return INTERNAL_CALL_IsVersionCached(url, ref hash); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool INTERNAL_CALL_IsVersionCached(string url, ref Hash128 hash);
        public static bool MarkAsUsed(string url, int version) { return MarkAsUsed(url, new Hash128(0, 0, 0, (uint)version)); }
        public static bool MarkAsUsed(string url, Hash128 hash) { return INTERNAL_CALL_MarkAsUsed(url, ref hash); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool INTERNAL_CALL_MarkAsUsed(string url, ref Hash128 hash);
        public static extern CacheIndex[] index { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern long spaceFree { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern long spaceAvailable { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern long spaceOccupied { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern long spaceUsed { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern long maximumAvailableDiskSpace { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern int expirationDelay { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern bool enabled { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern bool ready { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }

    // Writes text to the console and the player log as it is (no line end added).
    public sealed partial class OrvikLogWriter : TextWriter
    {
        public override Encoding Encoding { get { return Encoding.UTF8; } }
        public override void Write(char value) { WriteStringToOrvikLog(value.ToString()); }
        public override void Write(string value) { WriteStringToOrvikLog(value); }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void WriteStringToOrvikLog(string s);
    }

    public sealed partial class OrvikEventQueueSystem
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern IntPtr GetGlobalEventQueue();
    }

    public sealed class PlayerPrefsException : Exception
    {
        public PlayerPrefsException(string error) : base(error) {}
    }

    // Values kept between runs of the game, by key.
    public sealed partial class PlayerPrefs
    {
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool TrySetInt(string key, int value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool TrySetFloat(string key, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool TrySetSetString(string key, string value);
        public static void SetInt(string key, int value) { if (!TrySetInt(key, value)) throw new PlayerPrefsException("Could not store preference value"); }
        public static void SetFloat(string key, float value) { if (!TrySetFloat(key, value)) throw new PlayerPrefsException("Could not store preference value"); }
        public static void SetString(string key, string value) { if (!TrySetSetString(key, value)) throw new PlayerPrefsException("Could not store preference value"); }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int GetInt(string key, int defaultValue);
        public static int GetInt(string key) { return GetInt(key, 0); }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern float GetFloat(string key, float defaultValue);
        public static float GetFloat(string key) { return GetFloat(key, 0.0f); }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string GetString(string key, string defaultValue);
        public static string GetString(string key) { return GetString(key, ""); }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool HasKey(string key);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void DeleteKey(string key);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void DeleteAll();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Save();
    }
}
