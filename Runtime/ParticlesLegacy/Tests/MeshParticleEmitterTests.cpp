// The mesh emitter: systematic walks over successive batches, triangle and
// strip emission, the normal speed with the scale and normal matrices, and
// meshes it cannot read safely, which emit at the emitter.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/ParticlesLegacy/MeshParticleEmitter.h"
#include "Runtime/ParticlesLegacy/Tests/LegacyParticleTestSupport.h"

namespace
{
// Makes a mesh with one submesh, owned by the world. Normals and indices are set only when given;
// the case without indices relies on this to get a mesh that has vertices and nothing to index
// them.
Mesh& NewMesh(LegacyParticleWorld& world, const std::vector<Vector3f>& vertices, const std::vector<uint16_t>& indices,
              GfxPrimitiveType topology, const std::vector<Vector3f>& normals = {})
{
    Mesh& mesh = world.Produce<Mesh>(CLASS_Mesh);
    mesh.SetVertices(vertices.data(), vertices.size());
    if (!normals.empty())
        mesh.SetNormals(normals.data(), normals.size());
    if (!indices.empty())
        mesh.SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, topology);
    return mesh;
}

// The mesh is assigned after Add, which resets the component.
MeshParticleEmitter& MakeMeshEmitter(LegacyParticleWorld& world, Mesh* mesh, const Vector3f& position = Vector3f::zero)
{
    Orvik::GameObject& go = world.MakeGameObject("mesh emitter", position);
    MeshParticleEmitter& emitter = world.Add<MeshParticleEmitter>(go, 87);
    emitter.m_Mesh = mesh;
    return emitter;
}

// Each vertex has its own index as x, so a particle's x tells which vertex it came from.
const std::vector<Vector3f> kFour = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(2, 0, 0), Vector3f(3, 0, 0)};
} // namespace

// Three batches of three over four vertices give 0 1 2, then 3 0 1, then 2 3 0. The position in
// the walk must therefore survive from one Emit to the next and wrap after the last vertex. Both
// settings of m_InterpolateTriangles are tried, since systematic emission takes precedence over
// it.
TEST(MeshParticleEmitter, SystematicEmissionWalksTheVerticesAcrossBatches)
{
    for (bool interpolate : {false, true})
    {
        LegacyParticleWorld world;
        Mesh& mesh = NewMesh(world, kFour, {0, 1, 2, 1, 2, 3}, kPrimitiveTriangles);
        MeshParticleEmitter& emitter = MakeMeshEmitter(world, &mesh);
        emitter.m_Systematic = true;
        emitter.m_InterpolateTriangles = interpolate;
        std::vector<float> xs;
        for (int batch = 0; batch < 3; ++batch)
            emitter.Emit(3u, 1.0f);
        for (const Particle& p : emitter.GetParticles())
            xs.push_back(p.position.x);
        EXPECT_EQ((std::vector<float>{0, 1, 2, 3, 0, 1, 2, 3, 0}), xs) << interpolate;
    }
}

// The strip 0 1 1 2 3 4 holds the triangles (0, 1, 1), (1, 1, 2), (1, 2, 3) and (2, 3, 4). The two
// good ones stay within x = 1, while vertex 0 lies at x = 100, so even a small weight on it
// carries a particle past the limit. With 400 particles, an even pick among four triangles would
// hit the first about 100 times.
TEST(MeshParticleEmitter, StripEmissionNeverUsesADegenerateTriangle)
{
    LegacyParticleWorld world;
    std::vector<Vector3f> vertices = {Vector3f(100, 0, 0), Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)};
    // Triangles (0, 1, 1) and (1, 1, 2) are degenerate; only they reach vertex 0.
    Mesh& mesh = NewMesh(world, vertices, {0, 1, 1, 2, 3, 4}, kPrimitiveTriangleStrip);
    MeshParticleEmitter& emitter = MakeMeshEmitter(world, &mesh);
    emitter.m_InterpolateTriangles = true;
    emitter.Emit(400u, 1.0f);
    ASSERT_EQ(400, emitter.GetParticleCount());
    // The small margin above 1 allows for rounding when the corners are blended.
    for (const Particle& p : emitter.GetParticles())
        ASSERT_LE(p.position.x, 1.0001f);
}

// Runs each case in three modes: 0 walks the vertices, 1 blends triangles and 2 uses neither. The
// emitter stands at (1, 2, 3) and the vertices lie near (5, 5, 5), so a particle placed from the
// mesh would land near (6, 7, 8). Finding exactly the emitter's position shows that the mesh was
// left out, and the count of 20 shows that emission went on.
TEST(MeshParticleEmitter, MeshesThatCannotBeReadSafelyEmitAtTheEmitter)
{
    struct Case
    {
        const char* name;
        std::vector<uint16_t> indices;
        GfxPrimitiveType topology;
        bool twoFloatPositions;
    };
    const Case cases[] = {
        {"a triangle list of two indices", {0, 1}, kPrimitiveTriangles, false},
        {"a strip of two indices", {0, 1}, kPrimitiveTriangleStrip, false},
        {"a strip of degenerate triangles only", {0, 0, 1, 1, 2, 2}, kPrimitiveTriangleStrip, false},
        {"positions of two floats", {0, 1, 2}, kPrimitiveTriangles, true},
        {"no indices", {}, kPrimitiveTriangles, false},
    };
    for (const Case& c : cases)
    {
        for (int mode = 0; mode < 3; ++mode)
        {
            SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(mode));
            LegacyParticleWorld world;
            Mesh& mesh = NewMesh(world, {Vector3f(5, 5, 5), Vector3f(6, 5, 5), Vector3f(5, 6, 5)}, c.indices, c.topology);
            // Replaces the position channel after the vertices are set, leaving two floats where a
            // reader of Vector3f expects three.
            if (c.twoFloatPositions)
                mesh.CreateCustomFormatChannel(kShaderChannelVertex, kFormatFloat32, 2);
            MeshParticleEmitter& emitter = MakeMeshEmitter(world, &mesh, Vector3f(1, 2, 3));
            emitter.m_Systematic = mode == 0;
            emitter.m_InterpolateTriangles = mode == 1;
            emitter.Emit(20u, 1.0f);
            ASSERT_EQ(20, emitter.GetParticleCount());
            for (const Particle& p : emitter.GetParticles())
                EXPECT_EQ(Vector3f(1, 2, 3), p.position);
        }
    }
}

TEST(MeshParticleEmitter, NormalSpeedOnAUnitSphereAndBentByANonUniformScale)
{
    LegacyParticleWorld world;
    // On a unit sphere the normal at a point equals the point itself, so the same list serves as
    // positions and normals. The two triangles below use all six vertices between them.
    const std::vector<Vector3f> octahedron = {Vector3f(1, 0, 0),  Vector3f(-1, 0, 0), Vector3f(0, 1, 0),
                                              Vector3f(0, -1, 0), Vector3f(0, 0, 1),  Vector3f(0, 0, -1)};
    Mesh& sphere = NewMesh(world, octahedron, {0, 2, 4, 1, 3, 5}, kPrimitiveTriangles, octahedron);
    MeshParticleEmitter& emitter = MakeMeshEmitter(world, &sphere);
    // Equal bounds take the randomness out of the speed.
    emitter.m_MinNormalVelocity = emitter.m_MaxNormalVelocity = 1.0f;
    emitter.Emit(60u, 1.0f);
    for (const Particle& p : emitter.GetParticles())
    {
        EXPECT_NEAR(1.0f, Magnitude(p.velocity), 1e-5f);
        // With the speed already known to be 1, a dot product of 1 means that the velocity points
        // straight outwards.
        EXPECT_NEAR(1.0f, Dot(p.velocity, p.position), 1e-5f);
    }

    const float h = std::sqrt(0.5f);
    // The only triangle is degenerate, which does no harm here because the systematic walk goes by
    // vertices.
    Mesh& slanted = NewMesh(world, {Vector3f(h, h, 0)}, {0, 0, 0}, kPrimitiveTriangles, {Vector3f(h, h, 0)});
    MeshParticleEmitter& stretched = MakeMeshEmitter(world, &slanted);
    // Doubles x alone, so positions and normals need different matrices: the point (h, h, 0) moves
    // to (2h, h, 0), about (1.414, 0.707, 0).
    stretched.GetTransform().SetLocalScale(Vector3f(2, 1, 1));
    stretched.m_MinNormalVelocity = stretched.m_MaxNormalVelocity = 1.0f;
    stretched.m_Systematic = true;
    stretched.Emit(1u, 1.0f);
    const Particle& p = stretched.GetParticles()[0];
    EXPECT_NEAR(2 * h, p.position.x, 1e-5f);
    EXPECT_NEAR(h, p.position.y, 1e-5f);
    // The inverse transpose halves x: (0.5, 1, 0) normalised.
    const Vector3f expected = Normalize(Vector3f(0.5f, 1.0f, 0.0f));
    // The expected direction is about (0.447, 0.894, 0). Transforming the normal like a position
    // would give (0.894, 0.447, 0) instead, so these two checks tell the matrices apart.
    EXPECT_NEAR(expected.x, p.velocity.x, 1e-5f);
    EXPECT_NEAR(expected.y, p.velocity.y, 1e-5f);
}
