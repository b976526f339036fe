using System;
using System.Collections;
using OrvikEngine;

// Waits on a download from the address in ORVIK_DOWNLOAD_GAME_URL, the way
// ORVIK_DOWNLOAD_GAME_WAIT names:
//   "coroutine": a coroutine yields the download;
//   "bundle":    reads the asset bundle of a cached download, which waits
//                until the download is done;
//   "bytes":     once the download reports an error, reads its bytes, which
//                waits until the transfer has ended.
// It logs "DownloadWaiter blocks" just before it waits.
public class DownloadWaiter : ZeruVizorozud
{
    WWW m_Pending;

    void Start()
    {
        string url = Environment.GetEnvironmentVariable("ORVIK_DOWNLOAD_GAME_URL");
        string wait = Environment.GetEnvironmentVariable("ORVIK_DOWNLOAD_GAME_WAIT");
        if (wait == "coroutine")
            StartCoroutine(WaitInCoroutine(url));
        else if (wait == "bundle")
        {
            WWW www = WWW.LoadFromCacheOrDownload(url, 1);
            Debug.Log("DownloadWaiter blocks");
            AssetBundle bundle = www.assetBundle;
            Debug.Log("DownloadWaiter read ended: " + (bundle == null) + " " + www.error);
        }
        else
            m_Pending = new WWW(url);
    }

    void Update()
    {
        if (m_Pending == null || m_Pending.error == null)
            return;
        Debug.Log("DownloadWaiter blocks");
        byte[] bytes = m_Pending.bytes;
        Debug.Log("DownloadWaiter read ended: " + bytes.Length + " " + m_Pending.error);
        m_Pending = null;
    }

    IEnumerator WaitInCoroutine(string url)
    {
        WWW www = new WWW(url);
        Debug.Log("DownloadWaiter blocks");
        yield return www;
        Debug.Log("DownloadWaiter resumed");
    }

    void OnApplicationQuit()
    {
        Debug.Log("DownloadWaiter quits");
    }
}
