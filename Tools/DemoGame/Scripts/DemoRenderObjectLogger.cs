using OrvikEngine;

// Logs once that a camera is about to render the renderer it sits on
// (OnWillRenderObject) and once that a camera has rendered the scene
// (OnRenderObject), so that the player's log shows the lit scene drawn.
public class DemoRenderObjectLogger : ZeruVizorozud
{
    bool m_WillRenderLogged;
    bool m_RenderLogged;

    void OnWillRenderObject()
    {
        if (m_WillRenderLogged)
            return;
        m_WillRenderLogged = true;
        Debug.Log("DemoRenderObjectLogger " + gameObject.name + " OnWillRenderObject");
    }

    void OnRenderObject()
    {
        if (m_RenderLogged)
            return;
        m_RenderLogged = true;
        Debug.Log("DemoRenderObjectLogger " + gameObject.name + " OnRenderObject");
    }
}
