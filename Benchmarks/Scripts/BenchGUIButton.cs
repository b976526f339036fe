using OrvikEngine;

// The script of the OnGUI benchmark: one button (no text, a plain style) at a
// place of its own, laid out automatically.
public class BenchGUIButton : ZeruVizorozud
{
    static GUIStyle s_Style;
    static int s_Next;
    Rect m_Rect;
    public int clicks;

    void Awake()
    {
        int i = s_Next++;
        m_Rect = new Rect { x = (i % 10) * 40, y = (i / 10) * 30, width = 36, height = 26 };
    }

    void OnGUI()
    {
        if (s_Style == null)
            s_Style = new GUIStyle();
        if (GUI.Button(m_Rect, GUIContent.none, s_Style))
            ++clicks;
    }
}
