using System;
using OrvikEngine;

// Meshes and the mesh components as a script uses them; each probe reports
// what it saw as text, or hands back the mesh the native test looks at.
public static class MeshProbes
{
    static string Try(Action action)
    {
        try { action(); return "ok"; }
        catch (Exception e) { return e.GetType().Name + ":" + e.Message; }
    }

    static Vector2 V2(float x, float y) { Vector2 v; v.x = x; v.y = y; return v; }
    static Vector3 V3(float x, float y, float z) { Vector3 v; v.x = x; v.y = y; v.z = z; return v; }
    static Vector4 V4(float x, float y, float z, float w) { Vector4 v; v.x = x; v.y = y; v.z = z; v.w = w; return v; }
    static Color C(float r, float g, float b, float a) { Color c; c.r = r; c.g = g; c.b = b; c.a = a; return c; }

    static string Join<T>(T[] values)
    {
        if (values == null)
            return "null";
        string[] parts = new string[values.Length];
        for (int i = 0; i < values.Length; ++i)
            parts[i] = values[i].ToString();
        return "[" + string.Join(",", parts) + "]";
    }

    static string V3s(Vector3[] values)
    {
        string seen = "";
        foreach (Vector3 v in values)
            seen += v.x + "," + v.y + "," + v.z + ";";
        return seen;
    }

    static string V2s(Vector2[] values)
    {
        string seen = "";
        foreach (Vector2 v in values)
            seen += v.x + "," + v.y + ";";
        return seen;
    }

    // Four vertices of a unit square at z = 0, two triangles.
    public static Mesh Quad(string name)
    {
        Mesh mesh = new Mesh();
        mesh.name = name;
        mesh.vertices = new Vector3[] { V3(0, 0, 0), V3(1, 0, 0), V3(1, 1, 0), V3(0, 1, 0) };
        mesh.triangles = new int[] { 0, 1, 2, 0, 2, 3 };
        return mesh;
    }

    // A quad with every channel, bone weights and three bind poses.
    public static Mesh FullQuad(string name)
    {
        Mesh mesh = Quad(name);
        mesh.normals = new Vector3[] { V3(0, 0, 1), V3(0, 0, 1), V3(0, 0, 1), V3(0, 0, 1) };
        mesh.tangents = new Vector4[] { V4(1, 0, 0, 1), V4(1, 0, 0, 1), V4(1, 0, 0, 1), V4(1, 0, 0, -1) };
        mesh.uv = new Vector2[] { V2(0, 0), V2(1, 0), V2(1, 1), V2(0, 1) };
        mesh.colors = new Color[] { C(1, 0, 0, 1), C(0, 1, 0, 1), C(0, 0, 1, 1), C(1, 1, 1, 1) };
        BoneWeight[] weights = new BoneWeight[4];
        for (int i = 0; i < 4; ++i)
        {
            weights[i].weight0 = 1;
            weights[i].boneIndex0 = i % 3;
        }
        mesh.boneWeights = weights;
        Matrix4x4[] poses = new Matrix4x4[3];
        for (int i = 0; i < 3; ++i)
        {
            poses[i].m00 = poses[i].m11 = poses[i].m22 = poses[i].m33 = 1;
            poses[i].m03 = i;
        }
        mesh.bindposes = poses;
        return mesh;
    }

    // Every channel written and read back; positions, normals and texture
    // coordinates share one stream, so reads step by its stride.
    public static string ChannelsRoundTrip()
    {
        Mesh mesh = FullQuad("round trip");
        mesh.uv2 = new Vector2[] { V2(2, 0), V2(2, 1), V2(2, 2), V2(2, 3) };
        string seen = mesh.vertexCount + "|" + V3s(mesh.vertices) + "|" + V3s(mesh.normals) + "|";
        Vector4 t = mesh.tangents[3];
        seen += mesh.tangents.Length + " " + t.x + "," + t.w + "|" + V2s(mesh.uv) + "|" + V2s(mesh.uv2) + "|";
        Color c = mesh.colors[2];
        Color32 c32 = mesh.colors32[1];
        seen += c.r + "," + c.g + "," + c.b + " " + c32.r + "," + c32.g + "," + c32.b + "," + c32.a + "|";
        seen += Join(mesh.triangles) + "|";
        Bounds b = mesh.bounds;
        seen += b.center.x + "," + b.center.y + "," + b.extents.x + "," + b.extents.z + "|";
        Bounds set = b;
        set.center = V3(5, 6, 7);
        mesh.bounds = set;
        seen += mesh.bounds.center.z;
        mesh.RecalculateBounds();
        seen += " " + mesh.bounds.center.z;
        mesh.Optimize();
        seen += " " + mesh.vertexCount + Join(mesh.triangles);
        OrvikEngine.Object.DestroyImmediate(mesh);
        return seen;
    }

    // Absent channels read empty; positions alone read back in one piece.
    public static string AbsentChannelsAreEmpty()
    {
        Mesh mesh = Quad("plain");
        string seen = mesh.normals.Length + " " + mesh.tangents.Length + " " + mesh.uv.Length + " " + mesh.uv4.Length + " " +
            mesh.colors.Length + " " + mesh.colors32.Length + " " + mesh.boneWeights.Length + " " + mesh.bindposes.Length + "|" +
            V3s(mesh.vertices);
        OrvikEngine.Object.DestroyImmediate(mesh);
        return seen;
    }

    public static Mesh UvSets(string name)
    {
        Mesh mesh = Quad(name);
        mesh.uv3 = new Vector2[] { V2(3, 0), V2(3, 1), V2(3, 2), V2(3, 3) };
        mesh.uv4 = new Vector2[] { V2(4, 0), V2(4, 1), V2(4, 2), V2(4, 3) };
        return mesh;
    }

    public static string ReadUv3(Mesh mesh) { return V2s(mesh.uv3) + "|" + V2s(mesh.uv4) + "|" + mesh.uv2.Length; }

    // Every guarded member on a mesh the native test made unreadable, then
    // the members the flag does not guard.
    public static string UnreadableMeshRefuses(Mesh mesh)
    {
        string seen = mesh.isReadable + " " + mesh.vertices.Length + mesh.normals.Length + mesh.tangents.Length + mesh.uv.Length +
            mesh.uv2.Length + mesh.uv3.Length + mesh.uv4.Length + mesh.colors.Length + mesh.colors32.Length + mesh.triangles.Length +
            mesh.GetTriangles(0).Length + mesh.GetIndices(0).Length + "|";
        mesh.vertices = new Vector3[] { V3(9, 9, 9) };
        mesh.normals = new Vector3[4];
        mesh.tangents = new Vector4[4];
        mesh.uv = new Vector2[4];
        mesh.uv2 = new Vector2[4];
        mesh.uv3 = new Vector2[4];
        mesh.uv4 = new Vector2[4];
        mesh.colors = new Color[4];
        mesh.colors32 = new Color32[4];
        mesh.triangles = new int[] { 0, 1, 2 };
        mesh.SetTriangles(new int[] { 0, 1, 2 }, 0);
        mesh.SetIndices(new int[] { 0, 1 }, MeshTopology.Lines, 0);
        mesh.RecalculateBounds();
        mesh.RecalculateNormals();
        mesh.MarkDynamic();
        mesh.UploadMeshData(false);
        seen += mesh.vertexCount + " " + mesh.subMeshCount + " " + mesh.boneWeights.Length + " " + mesh.bindposes.Length + " " +
            mesh.GetTopology(0) + " " + mesh.bounds.extents.x;
        return seen;
    }

    // Three submeshes, then the whole-mesh and one-submesh index writes.
    public static string SubmeshesAndTopology()
    {
        Mesh mesh = Quad("submeshes");
        mesh.subMeshCount = 3;
        mesh.SetTriangles(new int[] { 0, 1, 2 }, 1);
        string seen = mesh.subMeshCount + " " + Join(mesh.GetTriangles(1)) + " " + Join(mesh.GetTriangles(0)) + "|";
        mesh.SetIndices(new int[] { 0, 1, 2 }, MeshTopology.Lines, 2);
        seen += mesh.GetTopology(2) + " " + Join(mesh.GetIndices(2)) + " " + Join(mesh.GetTriangles(2)) + "|";
        mesh.SetIndices(new int[] { 0, 1, 2, 0, 2, 3, 1 }, MeshTopology.Triangles, 2);
        seen += mesh.GetTopology(2) + " " + Join(mesh.GetIndices(2)) + "|";
        seen += (int)mesh.GetTopology(-1) + " " + (int)mesh.GetTopology(3) + "|";
        seen += Try(() => mesh.SetIndices(new int[] { 0, 1 }, (MeshTopology)6, 2)) + " " +
            Try(() => mesh.SetIndices(new int[] { 0, 1 }, (MeshTopology)(-1), 2)) + " " + mesh.GetTopology(2) + "|";
        mesh.triangles = new int[] { 3, 2, 1 };
        seen += mesh.subMeshCount + " " + Join(mesh.triangles) + " " + Join(mesh.GetIndices(0));
        OrvikEngine.Object.DestroyImmediate(mesh);
        return seen;
    }

    public static string NegativeSubmeshCount()
    {
        Mesh live = Quad("live");
        live.subMeshCount = -1;
        string seen = live.subMeshCount + " ";
        Mesh gone = Quad("gone");
        OrvikEngine.Object.DestroyImmediate(gone);
        seen += Try(() => gone.subMeshCount = -1) + " " + Try(() => gone.subMeshCount = 2).Split(':')[0];
        OrvikEngine.Object.DestroyImmediate(live);
        return seen;
    }

    public static string BlendShapeNames()
    {
        Mesh live = Quad("shapes");
        Mesh gone = Quad("gone shapes");
        OrvikEngine.Object.DestroyImmediate(gone);
        string seen = live.blendShapeCount + " " + live.GetBlendShapeIndex("missing") + " " + live.GetBlendShapeIndex(null) + "|";
        seen += Try(() => live.GetBlendShapeName(0)) + "|" + Try(() => gone.GetBlendShapeName(-1)) + "|" +
            Try(() => gone.GetBlendShapeName(0)).Split(':')[0];
        OrvikEngine.Object.DestroyImmediate(live);
        return seen;
    }

    // A mesh with the channels "smile" and "blink", on a skinned renderer.
    public static string NamedBlendShapes(Mesh mesh)
    {
        string seen = mesh.blendShapeCount + " " + mesh.GetBlendShapeName(1) + " " + mesh.GetBlendShapeIndex("smile") + " " +
            mesh.GetBlendShapeIndex("blink") + " " + Try(() => mesh.GetBlendShapeName(2)).Split(':')[0] + "|";
        GameObject go = new GameObject("shaped");
        SkinnedMeshRenderer skinned = go.AddComponent<SkinnedMeshRenderer>();
        skinned.sharedMesh = mesh;
        skinned.SetBlendShapeWeight(1, 50);
        skinned.SetBlendShapeWeight(2, 70);
        skinned.SetBlendShapeWeight(-1, 80);
        seen += skinned.GetBlendShapeWeight(0) + " " + skinned.GetBlendShapeWeight(1) + " " + skinned.GetBlendShapeWeight(2);
        OrvikEngine.Object.DestroyImmediate(go);
        return seen;
    }

    // Combining two quads, one record naming no mesh, into a fresh mesh.
    public static string Combine()
    {
        Mesh a = Quad("a");
        Mesh b = Quad("b");
        Mesh target = new Mesh();
        CombineInstance[] records = new CombineInstance[3];
        records[0].mesh = a;
        records[2].mesh = b;
        Matrix4x4 shift = new Matrix4x4();
        shift.m00 = shift.m11 = shift.m22 = shift.m33 = 1;
        shift.m03 = 10;
        records[0].transform = shift;
        records[2].transform = shift;
        records[2].subMeshIndex = 0;
        target.CombineMeshes(records, true, true);
        string seen = target.vertexCount + " " + target.subMeshCount + " " + target.triangles.Length + " " + target.vertices[0].x + "|";
        seen += (records[1].mesh == null) + " " + (records[0].mesh == a) + "|";
        Mesh gone = new Mesh();
        OrvikEngine.Object.DestroyImmediate(gone);
        seen += Try(() => gone.CombineMeshes(records)).Split(':')[0];
        OrvikEngine.Object.DestroyImmediate(a);
        OrvikEngine.Object.DestroyImmediate(b);
        OrvikEngine.Object.DestroyImmediate(target);
        return seen;
    }

    public static string SkinAndBindPoses(Mesh mesh)
    {
        BoneWeight[] weights = mesh.boneWeights;
        string seen = weights.Length + " " + mesh.bindposes.Length + " ";
        foreach (BoneWeight w in weights)
            seen += w.boneIndex0 + "," + w.weight0 + ";";
        return seen;
    }

    // The null and destroyed instance and argument cases of every class.
    public static string NullObjectsRaise()
    {
        Mesh gone = Quad("gone");
        OrvikEngine.Object.DestroyImmediate(gone);
        GameObject holder = new GameObject("null holder");
        SkinnedMeshRenderer skinned = holder.AddComponent<SkinnedMeshRenderer>();
        string seen = Try(() => { int n = gone.vertices.Length; }).Split(':')[0] + " " +
            Try(() => gone.vertices = new Vector3[0]).Split(':')[0] + " " + Try(() => gone.GetTopology(0)).Split(':')[0] + " " +
            Try(() => skinned.BakeMesh(null)).Split(':')[0] + " " + Try(() => skinned.BakeMesh(gone)).Split(':')[0];
        OrvikEngine.Object.DestroyImmediate(holder);
        return seen;
    }

    public static string FilterAndRenderer()
    {
        GameObject go = new GameObject("filtered");
        MeshFilter filter = go.AddComponent<MeshFilter>();
        MeshRenderer renderer = go.AddComponent<MeshRenderer>();
        Mesh shared = Quad("shared quad");
        string seen = (filter.sharedMesh == null) + " ";
        filter.sharedMesh = shared;
        seen += (filter.sharedMesh == shared) + " ";
        Mesh own = filter.mesh;
        seen += (own != shared) + " " + (filter.sharedMesh == own) + " " + (filter.mesh == own) + " " + own.vertexCount + " " +
            shared.name + "|";
        filter.mesh = shared;
        seen += (filter.sharedMesh == shared) + " ";
        filter.mesh = null;
        seen += (filter.sharedMesh == null) + "|";
        Mesh streams = Quad("streams");
        seen += (renderer.additionalVertexStreams == null) + " ";
        renderer.additionalVertexStreams = streams;
        seen += (renderer.additionalVertexStreams == streams) + " ";
        OrvikEngine.Object.DestroyImmediate(streams);
        renderer.additionalVertexStreams = streams;
        seen += (renderer.additionalVertexStreams == null);
        OrvikEngine.Object.DestroyImmediate(go);
        OrvikEngine.Object.DestroyImmediate(own);
        OrvikEngine.Object.DestroyImmediate(shared);
        return seen;
    }

    public static string SkinnedRenderer()
    {
        GameObject go = new GameObject("skinned");
        SkinnedMeshRenderer skinned = go.AddComponent<SkinnedMeshRenderer>();
        Transform a = new GameObject("bone a").transform;
        Transform b = new GameObject("bone b").transform;
        skinned.bones = new Transform[] { a, null, b };
        Transform[] bones = skinned.bones;
        string seen = bones.Length + " " + (bones[0] == a) + " " + (bones[1] == null) + " " + (bones[2] == b) + "|";
        skinned.bones = null;
        seen += skinned.bones.Length + "|";
        skinned.rootBone = b;
        seen += (skinned.rootBone == b) + " ";
        skinned.rootBone = null;
        seen += (skinned.rootBone == null) + "|";
        skinned.quality = SkinQuality.Bone2;
        skinned.updateWhenOffscreen = true;
        seen += skinned.quality + " " + skinned.updateWhenOffscreen + "|";
        Mesh mesh = FullQuad("skinned quad");
        skinned.sharedMesh = mesh;
        seen += (skinned.sharedMesh == mesh) + " ";
        OrvikEngine.Object.DestroyImmediate(mesh);
        skinned.sharedMesh = mesh;
        seen += (skinned.sharedMesh == null) + "|";
        Bounds box = new Bounds();
        box.center = V3(1, 2, 3);
        box.extents = V3(4, 5, 6);
        skinned.localBounds = box;
        Bounds read = skinned.localBounds;
        seen += read.center.y + "," + read.extents.z + "|";
        seen += skinned.GetBlendShapeWeight(-1) + " " + skinned.GetBlendShapeWeight(5);
        OrvikEngine.Object.DestroyImmediate(go);
        OrvikEngine.Object.DestroyImmediate(a.gameObject);
        OrvikEngine.Object.DestroyImmediate(b.gameObject);
        return seen;
    }
}
