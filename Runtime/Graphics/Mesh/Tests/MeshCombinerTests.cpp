// Combining mesh instances: offsets, mirroring, normals under scale,
// lightmap texture coordinates, default colours, refusals, and the 16-bit
// limit of the combined vertices.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Graphics/Mesh/MeshCombiner.h"
#include "Runtime/Graphics/Mesh/Tests/MeshEditingTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
using namespace meshbits;

// Column-major storage puts the translation in elements 12 to 14, the fourth column; the rest
// stays identity, so directions such as normals are not affected.
Matrix4x4f Translation(const Vector3f& t)
{
    Matrix4x4f m = Matrix4x4f::identity;
    m.m_Data[12] = t.x;
    m.m_Data[13] = t.y;
    m.m_Data[14] = t.z;
    return m;
}

// Elements 0, 5 and 10 are the diagonal. A single negative factor makes the determinant negative,
// which the mirroring test relies on.
Matrix4x4f Scale(const Vector3f& s)
{
    Matrix4x4f m = Matrix4x4f::identity;
    m.m_Data[0] = s.x;
    m.m_Data[5] = s.y;
    m.m_Data[10] = s.z;
    return m;
}

// Sets only the mesh and the transform; the submesh index, vertex offset and lightmap scale and
// offset keep the defaults of CombineInstance until a test overwrites them.
CombineInstance Instance(Mesh* mesh, const Matrix4x4f& transform = Matrix4x4f::identity)
{
    CombineInstance instance;
    instance.mesh = mesh;
    instance.transform = transform;
    return instance;
}

TEST_F(MeshEditingTest, CombiningTwoCubesOffsetsTheSecondHalf)
{
    Mesh& cube = Make("Cube");
    BuildCube(cube);
    Mesh& combined = Make("Combined");
    CombineInstances instances;
    instances.push_back(Instance(&cube));
    instances.push_back(Instance(&cube, Translation(Vector3f(2, 0, 0))));
    // The first flag merges the instances into one submesh; with false, as in later tests, each
    // kept instance gets a submesh of its own.
    CombineMeshes(instances, combined, true, true);
    // BuildCube gives 6 faces of 4 vertices and 6 indices, so a cube has 24 and 36; two copies
    // give 48 and 72.
    ASSERT_EQ(48u, combined.GetVertexCount());
    ASSERT_EQ(1u, combined.GetSubMeshCount());
    const std::vector<uint32_t> source = Triangles(cube, 0), all = Triangles(combined, 0);
    ASSERT_EQ(72u, all.size());
    // The first copy keeps its indices; the second's move up by the 24 vertices before it, so
    // source index 3 appears as 27.
    for (size_t i = 0; i < 36; ++i)
    {
        EXPECT_EQ(source[i], all[i]);
        EXPECT_EQ(source[i] + 24, all[36 + i]);
    }
    const std::vector<Vector3f> positions = ReadPositions(combined);
    EXPECT_EQ(positions[0] + Vector3f(2, 0, 0), positions[24]);
    // The box is given as centre and extent. Copies reaching from -0.5 to 0.5 and from 1.5 to 2.5
    // in x span -0.5 to 2.5, hence centre 1 and extent 1.5.
    EXPECT_EQ(AABB(Vector3f(1, 0, 0), Vector3f(1.5f, 0.5f, 0.5f)), combined.GetLocalAABB());
    EXPECT_EQ("Combined", std::string(combined.GetName()));
}

TEST_F(MeshEditingTest, AMirroringMatrixReversesThatInstancesIndices)
{
    Mesh& cube = Make("Cube");
    BuildCube(cube);
    Mesh& combined = Make("Combined");
    CombineInstances instances;
    // Negating one axis turns the triangles inside out, so their winding has to be turned back.
    instances.push_back(Instance(&cube, Scale(Vector3f(-1, 1, 1))));
    CombineMeshes(instances, combined, true, true);
    const std::vector<uint32_t> source = Triangles(cube, 0);
    // The whole list is reversed, not each triangle by itself: 0 1 2 0 2 3 becomes 3 2 0 2 1 0, so
    // the triangles change order too.
    EXPECT_EQ(std::vector<uint32_t>(source.rbegin(), source.rend()), Triangles(combined, 0));
}

TEST_F(MeshEditingTest, NormalsUnderNonUniformAndUniformScale)
{
    Mesh& mesh = Make("Slanted");
    const std::vector<Vector3f> positions = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    BuildMesh(mesh, positions, {0, 1, 2});
    const Vector3f slanted = Normalize(Vector3f(1, 1, 0));
    const std::vector<Vector3f> normals(3, slanted);
    mesh.SetNormals(normals.data(), 3);
    // Unit length in xyz; the w of -1 is the handedness sign, which must come out as it went in.
    const Vector4f tangent(0.6f, 0.8f, 0, -1);
    const std::vector<Vector4f> tangents(3, tangent);
    mesh.SetTangents(tangents.data(), 3);

    Mesh& combined = Make("Combined");
    CombineInstances instances;
    // Vertices 0 to 2 of the result belong to this instance and 3 to 5 to the uniformly scaled
    // one, so elements 0 and 3 stand for the two cases.
    instances.push_back(Instance(&mesh, Scale(Vector3f(1, 3, 1))));
    instances.push_back(Instance(&mesh, Scale(Vector3f(2, 2, 2))));
    CombineMeshes(instances, combined, false, true);
    const std::vector<Vector3f> out = ReadNormals(combined);
    std::vector<Vector4f> outTangents(6);
    combined.ExtractTangentArray(outTangents.data());
    // Non-uniform: the inverse transpose, normalised.
    EXPECT_NEAR(1.0f, Magnitude(out[0]), 1e-5f);
    // For the scale (1, 3, 1) the inverse transpose is (1, 1/3, 1), which tilts the normal to
    // about (0.949, 0.316, 0). Multiplying by the scale itself would tilt it towards y instead.
    EXPECT_NEAR(0.0f, Magnitude(out[0] - Normalize(Vector3f(1, 1.0f / 3.0f, 0))), 1e-5f);
    EXPECT_NEAR(1.0f, Magnitude(Vector3f(outTangents[0].x, outTangents[0].y, outTangents[0].z)), 1e-5f);
    EXPECT_EQ(-1.0f, outTangents[0].w);
    // Uniform: divided by the scale, the length kept.
    EXPECT_NEAR(0.0f, Magnitude(out[3] - slanted), 1e-6f);
    EXPECT_NEAR(0.0f, outTangents[3].x - tangent.x, 1e-6f);
    EXPECT_EQ(2u, combined.GetSubMeshCount());
}

TEST_F(MeshEditingTest, LightmapScaleOffsetFillsTheSecondSetAndMissingColoursAreWhite)
{
    Mesh& plain = Make("Plain");
    BuildCube(plain);
    Mesh& colored = Make("Colored");
    BuildCube(colored, true);
    Mesh& combined = Make("Combined");
    CombineInstances instances;
    CombineInstance lit = Instance(&plain);
    // x and y scale, z and w offset: the corner (1, 1) of set 0 lands at (0.75, 0.5) in set 1.
    lit.lightmapScaleOffset = Vector4f(0.5f, 0.5f, 0.25f, 0.0f);
    instances.push_back(lit);
    // One instance with colours is enough to give the combined mesh a colour channel, so the plain
    // cube's vertices need a value there.
    instances.push_back(Instance(&colored, Translation(Vector3f(0, 3, 0))));
    CombineMeshes(instances, combined, true, true);
    ASSERT_TRUE(combined.GetAvailableChannels() & kUV1);
    // Two floats for each of the 48 vertices; 0 to 23 come from the lit cube, 24 to 47 from the
    // coloured one.
    std::vector<float> uv0(96), uv1(96);
    combined.ExtractUvArray(0, uv0.data(), 2);
    combined.ExtractUvArray(1, uv1.data(), 2);
    for (int v = 0; v < 24; ++v)
    {
        EXPECT_FLOAT_EQ(uv0[v * 2] * 0.5f + 0.25f, uv1[v * 2]);
        EXPECT_FLOAT_EQ(uv0[v * 2 + 1] * 0.5f, uv1[v * 2 + 1]);
        // The second instance has no set 1 of its own: it falls back to set 0.
        EXPECT_EQ(uv0[(24 + v) * 2], uv1[(24 + v) * 2]);
    }
    std::vector<ColorRGBA32> colors(48), source(24);
    combined.ExtractColorArray(colors.data());
    colored.ExtractColorArray(source.data());
    for (int v = 0; v < 24; ++v)
    {
        EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), colors[v]);
        EXPECT_EQ(source[v], colors[24 + v]);
    }
}

TEST_F(MeshEditingTest, CombineRefusalsAndSkippedInstances)
{
    Mesh& cube = Make("Cube");
    BuildCube(cube);
    Mesh& destination = Make("Destination");
    BuildMesh(destination, {Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9)}, {0, 1, 2});
    {
        LogCapture log;
        CombineInstances instances;
        instances.push_back(Instance(&cube));
        // The destination sits second, so looking at the first entry alone would not find it.
        instances.push_back(Instance(&destination));
        CombineMeshes(instances, destination, true, true);
        EXPECT_EQ((std::vector<std::string>{"Cannot combine into a mesh that is also in the CombineInstances input: Destination"}),
                  log.Errors());
        EXPECT_EQ(3u, destination.GetVertexCount());
        EXPECT_EQ((std::vector<uint32_t>{0, 1, 2}), Triangles(destination, 0));
        // Static batching's vertex step refuses the same way (it clears the
        // destination before it reads the sources).
        EXPECT_FALSE(CombineMeshVerticesForStaticBatching(instances, "Batch", destination, true));
        // One capture spans both calls, so a count of 2 means one error from each.
        EXPECT_EQ(2u, log.Errors().size());
        EXPECT_EQ(3u, destination.GetVertexCount());
        // The refusal also comes before the rename: the name Batch was not applied.
        EXPECT_EQ(std::string("Destination"), destination.GetName());
    }
    {
        // Four instances, the second null, not merged: four submeshes.
        LogCapture log;
        CombineInstances instances;
        instances.push_back(Instance(&cube));
        instances.push_back(Instance(nullptr));
        instances.push_back(Instance(&cube, Translation(Vector3f(0, 2, 0))));
        CombineInstance wrong = Instance(&cube);
        wrong.subMeshIndex = 3;
        instances.push_back(wrong);
        instances.push_back(Instance(&cube, Translation(Vector3f(0, 4, 0))));
        Mesh& combined = Make("Four");
        // Takes entries 0 to 2 and then 4, leaving out the one with the bad submesh index at
        // position 3. The result is cube, null, cube, cube.
        CombineInstances four(instances.begin(), instances.begin() + 3);
        four.push_back(instances[4]);
        CombineMeshes(four, combined, false, true);
        // A null entry is reported and skipped without being logged as an error, and the other
        // instances still combine.
        EXPECT_EQ(1, log.Count("Combine mesh instance 1 is null."));
        EXPECT_TRUE(log.Errors().empty());
        EXPECT_EQ(72u, combined.GetVertexCount());
        // The kept list has three entries: submesh i is kept instance i.
        ASSERT_EQ(3u, combined.GetSubMeshCount());
        EXPECT_EQ(36u, combined.GetSubMesh(1).indexCount);
        // Submesh 2 comes from entry 3. The null adds no vertices, so two cubes of 24 precede it,
        // hence 48.
        EXPECT_EQ(Triangles(cube, 0)[0] + 48u, Triangles(combined, 2)[0]);

        // Static batching's two steps keep one submesh per entry: a null
        // entry's stays empty.
        ASSERT_TRUE(CombineMeshVerticesForStaticBatching(four, "Batch", combined, true));
        EXPECT_EQ(std::string("Batch"), combined.GetName());
        CombineMeshIndicesForStaticBatching(four, combined, false, false);
        ASSERT_EQ(4u, combined.GetSubMeshCount());
        EXPECT_EQ(36u, combined.GetSubMesh(0).indexCount);
        EXPECT_EQ(0u, combined.GetSubMesh(1).indexCount);
        EXPECT_EQ(36u, combined.GetSubMesh(2).indexCount);
        // Submesh numbers follow the entries here, but the vertex offsets still pass over the null
        // one: entry 3 starts at 48, not 72.
        EXPECT_EQ(Triangles(cube, 0)[0] + 48u, Triangles(combined, 3)[0]);

        CombineMeshes(instances, combined, true, true);
        EXPECT_EQ(1, log.Count("Submesh index 3 is invalid for mesh Cube."));
    }
}

TEST_F(MeshEditingTest, CombiningMoreThan65535VerticesIsRefusedBeforeAnythingChanges)
{
    Mesh& big = Make("Big");
    // A grid 200 wide and 200 high. Two copies make 80000 vertices, past the limit, while one
    // stays below it.
    std::vector<Vector3f> positions(40000);
    for (size_t i = 0; i < positions.size(); ++i)
        positions[i] = Vector3f(float(i % 200), float(i / 200), 0.0f);
    // The second triangle uses the last three vertices, so the final comparison shows that large
    // indices survive when one copy fits.
    BuildMesh(big, positions, {0, 1, 2, 39997, 39998, 39999});
    Mesh& destination = Make("Destination");
    BuildMesh(destination, {Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9)}, {0, 1, 2});
    CombineInstances instances;
    instances.push_back(Instance(&big));
    instances.push_back(Instance(&big, Translation(Vector3f(0, 0, 1))));
    LogCapture log;
    CombineMeshes(instances, destination, true, true);
    ASSERT_EQ(1u, log.Errors().size());
    EXPECT_NE(std::string::npos, log.Errors()[0].find("Destination"));
    EXPECT_EQ(3u, destination.GetVertexCount());
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2}), Triangles(destination, 0));
    EXPECT_FALSE(CombineMeshVerticesForStaticBatching(instances, "Batch", destination, true));
    EXPECT_EQ(3u, destination.GetVertexCount());
    EXPECT_EQ(std::string("Destination"), destination.GetName());
    // One copy fits.
    instances.resize_uninitialized(1);
    CombineMeshes(instances, destination, true, true);
    EXPECT_EQ(40000u, destination.GetVertexCount());
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 39997, 39998, 39999}), Triangles(destination, 0));
}

TEST_F(MeshEditingTest, IndicesPastSixteenBitsAreRefusedNotWrapped)
{
    Mesh& cube = Make("Cube");
    BuildCube(cube);
    Mesh& batch = Make("Batch");
    CombineInstances instances;
    instances.push_back(Instance(&cube));
    // The index step checks against the vertices already in the batch, so these 24 have to be in
    // place first.
    ASSERT_TRUE(CombineMeshVerticesForStaticBatching(instances, "Batch", batch, true));
    // A caller's vertex offset that would carry an index past 65535: wrapped
    // to 16 bits it would land inside the 24 vertices.
    instances[0].vertexOffset = 65536;
    LogCapture log;
    // Index 23 would become 65559, which cut to 16 bits is 23 again; the bounds check has to see
    // the full sum.
    CombineMeshIndicesForStaticBatching(instances, batch, true, true);
    EXPECT_EQ(1, log.Count("Failed setting triangles. Some indices are referencing out of bounds vertices."));
    EXPECT_EQ(0u, batch.GetSubMesh(0).indexCount);
}

TEST_F(MeshEditingTest, ExtractMeshIndicesConvertsQuadsAndUsesTheGivenOffset)
{
    Mesh& quads = Make("Quads");
    const std::vector<Vector3f> positions = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0)};
    quads.SetVertices(positions.data(), 4);
    const std::vector<uint32_t> quad = {0, 1, 2, 3};
    ASSERT_TRUE(quads.SetIndices(quad.data(), 4, 0, kPrimitiveQuads));
    CombineInstance instance = Instance(&quads);
    instance.vertexOffset = 10;
    dynamic_array<uint32_t> scratch, dest;
    // The running base differs from the instance's offset of 10, so the result shows which of the
    // two was added.
    uint32_t base = 5;
    // Six indices from a four-index submesh.
    EXPECT_EQ(6u, ExtractMeshIndices(scratch, instance, true, base, dest));
    // The quad 0 1 2 3 splits into 0 1 2 and 0 2 3, and each index gains 10 rather than 5.
    EXPECT_EQ((std::vector<uint32_t>{10, 11, 12, 10, 12, 13}), std::vector<uint32_t>(dest.begin(), dest.end()));
    // The base still advances, by 4 and not by the 6 indices written.
    EXPECT_EQ(9u, base);
    // The mesh has only submesh 0. A bad index yields nothing and must leave the base alone, or
    // later instances would be shifted.
    instance.subMeshIndex = 1;
    EXPECT_EQ(0u, ExtractMeshIndices(scratch, instance, false, base, dest));
    EXPECT_EQ(9u, base);
}
} // namespace
