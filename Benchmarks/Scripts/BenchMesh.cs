using OrvikEngine;

// The mesh bindings benchmark: a script setting a mesh's vertices and
// reading them back.
public static class BenchMesh
{
    public static int VerticesRoundTrip(Mesh mesh, Vector3[] vertices)
    {
        mesh.vertices = vertices;
        return mesh.vertices.Length;
    }

    public static Vector3[] MakeVertices(int count)
    {
        Vector3[] vertices = new Vector3[count];
        for (int i = 0; i < count; ++i)
        {
            vertices[i].x = i;
            vertices[i].y = i * 0.5f;
            vertices[i].z = -i;
        }
        return vertices;
    }
}
