using OrvikEngine;

// The GUI scene's script: its OnGUI draws, with the built-in skin and font, a
// box, a label, a toggle, a "Quit" button and a window with a button inside
// that is dragged by its title bar. It logs the toggle's new value, the
// window's new rectangle, a click on the window's button and the quit. It
// asks for a screenshot of its tenth frame ("DemoGUIBefore.png"), logs
// "DemoGUI ready" a few frames later and one after the window's button was
// clicked ("DemoGUIAfter.png"). Once ready it logs where the pointer moved
// to and each press and release of the left button a frame takes (window
// coordinates), which tell a test driving it that its last action has
// reached a frame. In batch mode,
// where nobody clicks, it quits by itself after kBatchFrames frames.
public class DemoGUI : ZeruVizorozud
{
    public const int kBeforeFrame = 10;
    public const int kReadyFrame = 15;
    public const int kBatchFrames = 30;
    public const int kWindowID = 7;

    public static readonly Rect kBox = R(20, 20, 260, 220);
    public static readonly Rect kLabel = R(40, 50, 220, 24);
    public static readonly Rect kToggle = R(40, 90, 200, 24);
    public static readonly Rect kQuit = R(40, 180, 100, 32);
    public static readonly Rect kWindowButton = R(20, 60, 180, 32);

    Rect m_Window = R(320, 60, 220, 140);
    bool m_Toggle;
    int m_Frames;
    int m_AfterFrame = -1;
    bool m_Quitting;
    Vector3 m_Pointer;

    void Update()
    {
        ++m_Frames;
        if (m_Frames == kBeforeFrame)
            Application.CaptureScreenshot("DemoGUIBefore.png", 0);
        if (m_Frames == kReadyFrame)
            Debug.Log("DemoGUI ready");
        Vector3 pointer = Input.mousePosition;
        string at = "(" + (int)pointer.x + ", " + (int)(Screen.height - pointer.y) + ")";
        if (m_Frames >= kReadyFrame && (pointer.x != m_Pointer.x || pointer.y != m_Pointer.y))
            Debug.Log("DemoGUI pointer at " + at);
        if (m_Frames >= kReadyFrame && Input.GetMouseButtonDown(0))
            Debug.Log("DemoGUI mouse down at " + at);
        if (m_Frames >= kReadyFrame && Input.GetMouseButtonUp(0))
            Debug.Log("DemoGUI mouse up at " + at);
        m_Pointer = pointer;
        if (m_Frames == m_AfterFrame)
        {
            Application.CaptureScreenshot("DemoGUIAfter.png", 0);
            Debug.Log("DemoGUI asked for the screenshot after the drag");
        }
        if (m_Frames == kBatchFrames && System.Array.IndexOf(System.Environment.GetCommandLineArgs(), "-batchmode") >= 0)
            Quit("after " + kBatchFrames + " frames in batch mode");
    }

    void OnGUI()
    {
        GUI.Box(kBox, "Orvik GUI");
        GUI.Label(kLabel, "A label in the built-in skin");
        bool toggle = GUI.Toggle(kToggle, m_Toggle, "Toggle me");
        if (toggle != m_Toggle)
        {
            m_Toggle = toggle;
            Debug.Log("DemoGUI toggle is now " + m_Toggle);
        }
        if (GUI.Button(kQuit, "Quit"))
            Quit("from its button");
        Rect window = GUI.Window(kWindowID, m_Window, DoWindow, "Drag me");
        if (window.x != m_Window.x || window.y != m_Window.y)
        {
            m_Window = window;
            Debug.Log("DemoGUI window moved to " + Describe(m_Window));
        }
    }

    void DoWindow(int id)
    {
        if (GUI.Button(kWindowButton, "Inside"))
        {
            Debug.Log("DemoGUI window " + id + " button clicked");
            m_AfterFrame = m_Frames + 3;
        }
        GUI.DragWindow(R(0, 0, 10000, 20));
    }

    void Quit(string why)
    {
        if (m_Quitting)
            return;
        m_Quitting = true;
        Debug.Log("DemoGUI quits " + why);
        Application.Quit();
    }

    static Rect R(float x, float y, float width, float height)
    {
        return new Rect { x = x, y = y, width = width, height = height };
    }

    static string Describe(Rect r)
    {
        return "(" + r.x + ", " + r.y + ", " + r.width + ", " + r.height + ")";
    }
}
