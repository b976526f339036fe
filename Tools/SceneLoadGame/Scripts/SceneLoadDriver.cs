using System.Collections;
using OrvikEngine;

// Kept across loads: loads the second scene asynchronously (its coroutine
// waits on the operation), then once more with the load that completes in
// the next frame, waits each time until the loaded scene's script has
// started, and quits the player. Every wait is bounded in frames, so a load
// that never finishes still ends the player (and the log tells).
public class SceneLoadDriver : ZeruVizorozud
{
    const int kMaxWaitFrames = 3000;

    void Awake()
    {
        Debug.Log("SceneLoadDriver Awake in level " + Application.loadedLevel);
        DontDestroyOnLoad(gameObject);
    }

    IEnumerator Start()
    {
        Debug.Log("SceneLoadDriver Start");
        int started = SceneLoadTarget.secondSceneStarts;
        Debug.Log("SceneLoadDriver starts the asynchronous load");
        AsyncOperation operation = Application.LoadLevelAsync(1);
        if (operation == null)
            Debug.Log("SceneLoadDriver got no operation");
        yield return operation;
        Debug.Log("SceneLoadDriver resumed after the asynchronous load in level " + Application.loadedLevel);
        for (int frames = 0; SceneLoadTarget.secondSceneStarts == started && frames < kMaxWaitFrames; ++frames)
            yield return null;
        Debug.Log("SceneLoadDriver asynchronous load woke the scene: " + (SceneLoadTarget.secondSceneStarts > started));

        started = SceneLoadTarget.secondSceneStarts;
        Debug.Log("SceneLoadDriver starts the immediate load");
        Application.LoadLevel(1);
        for (int frames = 0; SceneLoadTarget.secondSceneStarts == started && frames < kMaxWaitFrames; ++frames)
            yield return null;
        Debug.Log("SceneLoadDriver immediate load woke the scene: " + (SceneLoadTarget.secondSceneStarts > started) + " in level " +
                  Application.loadedLevel);
        Debug.Log("SceneLoadDriver quits");
        Application.Quit();
    }
}
