using System;
using System.Collections;
using System.IO;
using OrvikEngine;

// The content scene's script: loads a prefab of the Resources table, a prefab
// of the bundle among the streaming assets (made from its bytes on the loading thread,
// the coroutine waiting on each request), downloads a text and a picture from
// the address in ORVIK_DEMO_CONTENT_URL, logs what the machine is, counts
// its runs in the player preferences and quits.
public class DemoContent : ZeruVizorozud
{
    void Start()
    {
        StartCoroutine(LoadEverything());
    }

    IEnumerator LoadEverything()
    {
        int runs = PlayerPrefs.GetInt("DemoContentRuns", 0);
        Debug.Log("DemoContent run " + (runs + 1) + ", runs saved before: " + runs);

        GameObject crate = Resources.Load<GameObject>("Prefabs/Crate");
        Debug.Log("DemoContent Resources gave " + (crate != null ? crate.name : "nothing") + " with its transform: " +
                  (crate != null && crate.GetComponent<Transform>() != null));

        byte[] bytes = File.ReadAllBytes(Path.Combine(Application.streamingAssetsPath, "content.orvik"));
        AssetBundleCreateRequest create = AssetBundle.CreateFromMemory(bytes);
        yield return create;
        AssetBundle bundle = create.assetBundle;
        AssetBundleRequest load = bundle != null ? bundle.LoadAssetAsync<GameObject>("gem") : null;
        if (load != null)
            yield return load;
        Debug.Log("DemoContent bundle gave " + (load != null && load.asset != null ? load.asset.name : "nothing") + ", holding " +
                  (bundle != null ? string.Join(",", bundle.GetAllAssetNames()) : "nothing"));
        if (bundle != null)
            bundle.Unload(false);

        string url = Environment.GetEnvironmentVariable("ORVIK_DEMO_CONTENT_URL");
        WWW notes = new WWW(url + "/file/notes.txt");
        yield return notes;
        Debug.Log("DemoContent downloaded the text [" + notes.text + "]" + (notes.error != null ? " error " + notes.error : ""));
        WWW picture = new WWW(url + "/file/picture.png");
        yield return picture;
        Texture2D texture = picture.texture;
        Debug.Log("DemoContent downloaded a picture of " + picture.bytes.Length + " bytes into a texture: " + (texture != null));
        notes.Dispose();
        picture.Dispose();

        Debug.Log("DemoContent system: " + SystemInfo.operatingSystem + "; " + SystemInfo.processorCount + " processors; " +
                  SystemInfo.systemMemorySize + " MB; device type " + SystemInfo.deviceType + "; render textures " +
                  SystemInfo.supportsRenderTextures + "; graphics " + SystemInfo.graphicsDeviceName);

        PlayerPrefs.SetInt("DemoContentRuns", runs + 1);
        PlayerPrefs.Save();
        Debug.Log("DemoContent saved run " + (runs + 1) + " and quits");
        Application.Quit();
    }
}
