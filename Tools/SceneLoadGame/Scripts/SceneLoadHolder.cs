using System.Collections;
using OrvikEngine;

// Stands in for the driver when the game holds its load: loads the second
// scene asynchronously with the scene's activation held, says so once the
// loading thread has read the whole scene (the load waits at 90%), and keeps
// it held for up to 30 seconds before it lets the scene in and quits, so that
// a quit asked for meanwhile finds the scene read and not yet integrated.
public class SceneLoadHolder : ZeruVizorozud
{
    const float kReadProgress = 0.9f;
    const float kMaxHoldSeconds = 30.0f;

    IEnumerator Start()
    {
        AsyncOperation operation = Application.LoadLevelAsync(1);
        operation.allowSceneActivation = false;
        Debug.Log("SceneLoadHolder starts the held load");
        float start = Time.realtimeSinceStartup;
        while (operation.progress < kReadProgress && Time.realtimeSinceStartup - start < kMaxHoldSeconds)
            yield return null;
        Debug.Log("SceneLoadHolder holds the read scene: " + (operation.progress >= kReadProgress));
        start = Time.realtimeSinceStartup;
        while (Time.realtimeSinceStartup - start < kMaxHoldSeconds)
            yield return null;
        operation.allowSceneActivation = true;
        yield return operation;
        Debug.Log("SceneLoadHolder quits");
        Application.Quit();
    }
}
