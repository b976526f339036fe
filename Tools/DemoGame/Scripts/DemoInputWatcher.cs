using OrvikEngine;

// Counts what scripts see of the key X and the right mouse button frame by
// frame, collects the typed text and keeps the last mouse position; the
// windowed player's tests attach it and read its summary.
public class DemoInputWatcher : ZeruVizorozud
{
    static DemoInputWatcher s_Watcher;
    int m_KeyDowns, m_KeyHeldFrames, m_KeyUps, m_ButtonDowns, m_ButtonHeldFrames, m_ButtonUps;
    string m_Typed = "";
    Vector3 m_Mouse;

    public static void Attach()
    {
        s_Watcher = new GameObject("Demo Input Watcher").AddComponent<DemoInputWatcher>();
    }

    void Update()
    {
        if (Input.GetKeyDown(KeyCode.X))
            ++m_KeyDowns;
        if (Input.GetKey(KeyCode.X))
            ++m_KeyHeldFrames;
        if (Input.GetKeyUp("x"))
            ++m_KeyUps;
        if (Input.GetMouseButtonDown(1))
            ++m_ButtonDowns;
        if (Input.GetMouseButton(1))
            ++m_ButtonHeldFrames;
        if (Input.GetMouseButtonUp(1))
            ++m_ButtonUps;
        m_Typed += Input.inputString;
        m_Mouse = Input.mousePosition;
    }

    // "key <downs>/<held frames>/<ups> button <downs>/<held frames>/<ups> mouse <x>,<y> typed [<text>]"
    public static string Summary()
    {
        DemoInputWatcher w = s_Watcher;
        return "key " + w.m_KeyDowns + "/" + w.m_KeyHeldFrames + "/" + w.m_KeyUps + " button " + w.m_ButtonDowns + "/" + w.m_ButtonHeldFrames +
               "/" + w.m_ButtonUps + " mouse " + w.m_Mouse.x + "," + w.m_Mouse.y + " typed [" + w.m_Typed + "]";
    }

    public static void SetCursorState(int lockState, bool visible)
    {
        Cursor.lockState = (CursorLockMode)lockState;
        Cursor.visible = visible;
    }

    public static string CursorState() { return Cursor.lockState + " " + Cursor.visible; }

    // The cursor made from a picture the script loads; the same texture again,
    // or none (the game's default cursor).
    static Texture2D s_CursorPicture;

    public static string SetCursorFromPicture(string url)
    {
        s_CursorPicture = new WWW(url).texture;
        Cursor.SetCursor(s_CursorPicture, new Vector2(), CursorMode.Auto);
        return s_CursorPicture == null ? "no texture" : "cursor set";
    }

    public static void SetPictureCursorAgain() { Cursor.SetCursor(s_CursorPicture, new Vector2(), CursorMode.Auto); }

    public static void SetDefaultCursor() { Cursor.SetCursor(null, new Vector2(), CursorMode.Auto); }
}
