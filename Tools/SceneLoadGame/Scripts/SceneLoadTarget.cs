using OrvikEngine;

// Sits on a scene's own game object: logs its wake-up and its end with the
// object's name and the loaded level, and counts its starts in the second
// scene for the driver.
public class SceneLoadTarget : ZeruVizorozud
{
    public static int secondSceneStarts;

    void Awake() { Debug.Log("SceneLoadTarget Awake " + name + " in level " + Application.loadedLevel); }

    void Start()
    {
        if (Application.loadedLevel == 1)
            ++secondSceneStarts;
        Debug.Log("SceneLoadTarget Start " + name + " in level " + Application.loadedLevel);
    }

    void OnDestroy() { Debug.Log("SceneLoadTarget OnDestroy " + name); }
}
