using OrvikEngine;

// Managed code of the immediate-mode bindings benchmark.
public static class BenchGL
{
    // count vertices of one triangle list through GL.Begin, GL.Vertex3 and GL.End.
    public static void Immediate(int count)
    {
        GL.Begin(GL.TRIANGLES);
        for (int i = 0; i < count; i++)
            GL.Vertex3(0.25f, 0.25f, (i & 7) * 0.01f);
        GL.End();
    }
}
