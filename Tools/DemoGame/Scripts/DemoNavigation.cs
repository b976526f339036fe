using OrvikEngine;

// The navigation scene's script. Once its scene runs, it loads the neighbour
// level (baked with the same settings) additively, then, once that is in, the
// level baked with other settings. Meanwhile it drives the scene: the twenty
// agents walk to the mirror images of their places across the ground's
// middle (x = 4), the path from the first agent to the island is drawn as a
// line through its corners, the jump area costs twice as much, and at frame
// 120 the door in the north wall opens (its obstacle moves north out of the
// gap). Each arrival is logged; once every agent has arrived (or the frame
// budget is spent) and both levels are in, it quits. Frames advance by 1/30 s;
// the camera looks down at the ground, and frame 200 is saved as
// "DemoNavigationScreenshot.png".
public class DemoNavigation : ZeruVizorozud
{
    const int kAgentCount = 20;
    const int kDoorFrame = 120;
    const int kFrameBudget = 900;
    public const int kScreenshotFrame = 200;
    const int kJumpArea = 2;
    const float kArrivalDistance = 0.5f;

    int m_NextLevel = 1;
    AsyncOperation m_Load;
    bool m_LevelsDone;
    bool m_Quit;
    int m_Frame;
    NavMeshAgent[] m_Agents = new NavMeshAgent[kAgentCount];
    Vector3[] m_Destinations = new Vector3[kAgentCount];
    bool[] m_Arrived = new bool[kAgentCount];
    int m_ArrivedCount;
    bool m_DestinationsGiven;
    Transform m_Door;

    void Start()
    {
        Debug.Log("DemoNavigation Start in level " + Application.loadedLevelName);
        Time.captureFramerate = 30;
        // The camera looks down at the ground's middle.
        transform.rotation = Quaternion.LookRotation(new Vector3(4, 0, 6) - transform.position);
        for (int i = 0; i < kAgentCount; ++i)
        {
            GameObject agent = GameObject.Find("Demo Navigation Agent " + i);
            if (agent != null)
                m_Agents[i] = agent.GetComponent<NavMeshAgent>();
        }
        GameObject door = GameObject.Find("Demo Navigation Door");
        if (door != null)
            m_Door = door.transform;

        NavMesh.SetAreaCost(kJumpArea, 2 * NavMesh.GetAreaCost(kJumpArea));
        Debug.Log("DemoNavigation area " + kJumpArea + " costs " + NavMesh.GetAreaCost(kJumpArea));
        DrawPathToIsland();
    }

    // The first agent's path onto the island, drawn just above the ground.
    void DrawPathToIsland()
    {
        if (m_Agents[0] == null)
            return;
        var path = new NavMeshPath();
        bool found = NavMesh.CalculatePath(m_Agents[0].transform.position, new Vector3(14, 2, 6), -1, path);
        Vector3[] corners = path.corners;
        Debug.Log("DemoNavigation path to the island: " + found + ", status " + (int)path.status + ", " + corners.Length + " corners");
        var line = new GameObject("Demo Navigation Path").AddComponent<LineRenderer>();
        line.sharedMaterial = m_Agents[0].GetComponent<Renderer>().sharedMaterial;
        line.useWorldSpace = true;
        line.SetWidth(0.15f, 0.15f);
        line.SetColors(Rgb(1, 0.85f, 0.1f), Rgb(1, 0.3f, 0.1f));
        line.SetVertexCount(corners.Length);
        for (int i = 0; i < corners.Length; ++i)
            line.SetPosition(i, corners[i] + new Vector3(0, 0.05f, 0));
    }

    static Color Rgb(float r, float g, float b)
    {
        Color c;
        c.r = r;
        c.g = g;
        c.b = b;
        c.a = 1;
        return c;
    }

    void GiveDestinations()
    {
        for (int i = 0; i < kAgentCount; ++i)
        {
            NavMeshAgent agent = m_Agents[i];
            if (agent == null)
                continue;
            Vector3 place = agent.transform.position;
            m_Destinations[i] = new Vector3(8 - place.x, 0, place.z);
            if (!agent.SetDestination(m_Destinations[i]))
                Debug.Log("DemoNavigation agent " + i + " takes no destination");
        }
        m_DestinationsGiven = true;
    }

    void WatchArrivals()
    {
        for (int i = 0; i < kAgentCount; ++i)
        {
            NavMeshAgent agent = m_Agents[i];
            if (agent == null || m_Arrived[i] || agent.pathPending)
                continue;
            Vector3 offset = agent.nextPosition - m_Destinations[i];
            if (offset.x * offset.x + offset.z * offset.z > kArrivalDistance * kArrivalDistance)
                continue;
            m_Arrived[i] = true;
            ++m_ArrivedCount;
            Debug.Log("DemoNavigation agent " + i + " arrived at frame " + m_Frame);
        }
    }

    void UpdateLevels()
    {
        if (m_LevelsDone)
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
        m_LevelsDone = true;
    }

    void Update()
    {
        if (m_Quit)
            return;
        ++m_Frame;
        if (!m_DestinationsGiven)
            GiveDestinations();
        if (m_Frame == kDoorFrame && m_Door != null)
        {
            m_Door.position = m_Door.position + new Vector3(0, 0, 1.5f);
            Debug.Log("DemoNavigation opens the door at frame " + m_Frame);
        }
        if (m_Frame == kScreenshotFrame)
            Application.CaptureScreenshot("DemoNavigationScreenshot.png", DemoRun.ScreenshotFactor);
        if (m_Frame % 60 == 0 && m_Agents[0] != null && !m_Arrived[0])
        {
            Vector3 offset = m_Agents[0].nextPosition - m_Destinations[0];
            float distance = (float)System.Math.Sqrt(offset.x * offset.x + offset.z * offset.z);
            Debug.Log("DemoNavigation agent 0 is " + distance.ToString("F2", System.Globalization.CultureInfo.InvariantCulture) + " from its goal at frame " + m_Frame);
        }
        WatchArrivals();
        UpdateLevels();
        bool walked = m_ArrivedCount == kAgentCount || m_Frame >= kFrameBudget;
        if (!m_LevelsDone || !walked)
            return;
        Debug.Log("DemoNavigation " + m_ArrivedCount + " of " + kAgentCount + " agents arrived by frame " + m_Frame);
        m_Quit = true;
        DemoRun.Quit("DemoNavigation quits");
    }
}
