using OrvikEngine;

// The navigation scene's script: once its scene runs, it loads the neighbour
// level (baked with the same settings) additively, then, once that is in, the
// level baked with other settings, and quits a frame after the second is in.
// The navigation itself happens in the engine; the log shows the loads and
// the refusal of the second scene's data.
public class DemoNavigation : ZeruVizorozud
{
    int m_NextLevel = 1;
    AsyncOperation m_Load;
    bool m_Quit;

    void Start() { Debug.Log("DemoNavigation Start in level " + Application.loadedLevelName); }

    void Update()
    {
        if (m_Quit)
            return;
        if (m_Load != null)
        {
            if (!m_Load.isDone)
                return;
            Debug.Log("DemoNavigation level loaded additively, " + Application.levelCount + " levels in the build");
            m_Load = null;
            return;
        }
        if (m_NextLevel <= 2)
        {
            Debug.Log("DemoNavigation loads level " + m_NextLevel + " additively");
            m_Load = Application.LoadLevelAdditiveAsync(m_NextLevel);
            ++m_NextLevel;
            return;
        }
        Debug.Log("DemoNavigation quits");
        m_Quit = true;
        Application.Quit();
    }
}
