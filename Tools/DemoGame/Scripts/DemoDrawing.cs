using System;
using OrvikEngine;

// The drawing scene's script. It builds a mesh of four coloured corners
// (vertices, triangles, colours, uvs and normals, its bounds recalculated)
// for "Drawing Built", and a white quad that "Drawing Block" shows tinted
// green through a property block (over the GLSL material "DemoDrawingTint")
// and "Drawing Material" magenta through its own copy of the material
// (renderer.material). Every frame it queues the quad once more through
// Graphics.DrawMesh, far behind the others in an orange copy of the fixed
// function material, which the fog mostly covers; after the camera has rendered it draws an
// immediate-mode cyan quad in the lower right corner with the material's
// pass. It turns linear fog on with a warm grey colour and lays out the line
// renderer "Drawing Line" (yellow to cyan). It asks for a screenshot of its
// tenth frame ("DemoDrawingScreenshot.png") and quits a few frames later.
public class DemoDrawing : ZeruVizorozud
{
    public const int kScreenshotFrame = 10;
    public const int kQuitFrame = 16;

    int m_Frames;
    int m_PostRenders;
    Material m_Colour;
    Mesh m_Quad;
    Material m_Queued;

    void Start()
    {
        m_Colour = Find("DemoDrawingColour");
        Material tintable = Find("DemoDrawingTint");
        if (m_Colour == null || tintable == null)
        {
            m_Colour = null;
            return;
        }

        Mesh built = new Mesh();
        built.name = "DemoDrawingBuilt";
        built.vertices = new Vector3[] { new Vector3(-1, -1, 0), new Vector3(1, -1, 0), new Vector3(1, 1, 0), new Vector3(-1, 1, 0) };
        built.triangles = new int[] { 0, 2, 1, 0, 3, 2 };
        built.colors = new Color[] { C(1, 0.1f, 0.1f), C(0.1f, 1, 0.1f), C(0.1f, 0.2f, 1), C(1, 0.9f, 0.1f) };
        built.uv = new Vector2[] { V2(0, 0), V2(1, 0), V2(1, 1), V2(0, 1) };
        built.normals = new Vector3[] { new Vector3(0, 0, -1), new Vector3(0, 0, -1), new Vector3(0, 0, -1), new Vector3(0, 0, -1) };
        built.RecalculateBounds();
        Use("Drawing Built", built).sharedMaterial = m_Colour;

        m_Quad = new Mesh();
        m_Quad.name = "DemoDrawingQuad";
        m_Quad.vertices = new Vector3[] { new Vector3(-0.8f, -0.8f, 0), new Vector3(0.8f, -0.8f, 0), new Vector3(0.8f, 0.8f, 0), new Vector3(-0.8f, 0.8f, 0) };
        m_Quad.triangles = new int[] { 0, 2, 1, 0, 3, 2 };
        m_Quad.colors = new Color[] { C(1, 1, 1), C(1, 1, 1), C(1, 1, 1), C(1, 1, 1) };
        m_Quad.RecalculateBounds();

        Renderer block = Use("Drawing Block", m_Quad);
        block.sharedMaterial = tintable;
        MaterialPropertyBlock tint = new MaterialPropertyBlock();
        tint.SetColor("_Color", C(0.2f, 0.9f, 0.3f));
        block.SetPropertyBlock(tint);

        Renderer own = Use("Drawing Material", m_Quad);
        own.sharedMaterial = m_Colour;
        own.material.color = C(0.9f, 0.2f, 0.8f);

        m_Queued = new Material(m_Colour);
        m_Queued.color = C(1, 0.55f, 0.1f);

        RenderSettings.fog = true;
        RenderSettings.fogMode = 1; // linear
        RenderSettings.fogColor = C(0.75f, 0.7f, 0.6f);
        RenderSettings.fogStartDistance = 5;
        RenderSettings.fogEndDistance = 40;

        LineRenderer line = GameObject.Find("Drawing Line").GetComponent<LineRenderer>();
        line.sharedMaterial = m_Colour;
        line.useWorldSpace = true;
        line.SetVertexCount(4);
        line.SetPosition(0, new Vector3(-1.5f, -3.2f, 0));
        line.SetPosition(1, new Vector3(0.2f, -2.0f, 0));
        line.SetPosition(2, new Vector3(1.8f, -3.2f, 0));
        line.SetPosition(3, new Vector3(3.4f, -2.0f, 0));
        line.SetWidth(0.3f, 0.3f);
        line.SetColors(C(1, 0.9f, 0.1f), C(0.1f, 0.9f, 0.9f));

        Bounds bounds = built.bounds;
        Debug.Log("DemoDrawing built its meshes (built mesh: " + built.vertexCount + " vertices, bounds centre " + bounds.center.x + " " +
                  bounds.center.y + " " + bounds.center.z + " extents " + bounds.extents.x + " " + bounds.extents.y + " " + bounds.extents.z +
                  "; own material " + (own.sharedMaterial != m_Colour) + "; fog " + RenderSettings.fog + ")");
    }

    void Update()
    {
        ++m_Frames;
        if (m_Colour == null)
            return;
        Graphics.DrawMesh(m_Quad, Matrix4x4.TRS(new Vector3(-4.5f, -3.5f, 10), Quaternion.identity, new Vector3(3, 3, 3)), m_Queued, 0);
        if (m_Frames == kScreenshotFrame)
            Application.CaptureScreenshot("DemoDrawingScreenshot.png", 0);
        if (m_Frames == kQuitFrame)
        {
            Debug.Log("DemoDrawing quits after " + m_PostRenders + " immediate-mode quads");
            Application.Quit();
        }
    }

    // After the camera has rendered: a quad in the lower right corner.
    void OnPostRender()
    {
        if (m_Colour == null || !m_Colour.SetPass(0))
            return;
        ++m_PostRenders;
        GL.PushMatrix();
        GL.LoadOrtho();
        GL.Begin(GL.QUADS);
        GL.Color(C(0.2f, 0.9f, 0.95f));
        GL.Vertex3(0.78f, 0.06f, 0);
        GL.Vertex3(0.95f, 0.06f, 0);
        GL.Vertex3(0.95f, 0.28f, 0);
        GL.Vertex3(0.78f, 0.28f, 0);
        GL.End();
        GL.PopMatrix();
    }

    static Material Find(string name)
    {
        foreach (OrvikEngine.Object candidate in Resources.FindObjectsOfTypeAll(typeof(Material)))
            if (candidate.name == name)
                return (Material)candidate;
        Debug.Log("DemoDrawing found no material " + name);
        return null;
    }

    static Renderer Use(string name, Mesh mesh)
    {
        GameObject go = GameObject.Find(name);
        go.GetComponent<MeshFilter>().sharedMesh = mesh;
        return go.GetComponent<Renderer>();
    }

    static Color C(float r, float g, float b)
    {
        return new Color { r = r, g = g, b = b, a = 1 };
    }

    static Vector2 V2(float x, float y)
    {
        return new Vector2 { x = x, y = y };
    }
}
