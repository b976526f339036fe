// The shape module: every analytic shape against a double-precision oracle
// of its draws, the bounds of start positions and travels, and the edge
// cases of the shapes (the ball's radius, hemispheres, cone angles, a flat
// box, a quarter arc); mesh emission from its caches, which follow the mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"

namespace
{
// Holds the expected values in double, so the error in a comparison comes almost entirely from the
// float results under test.
struct Vec
{
    double x, y, z;
};

Vec operator+(Vec a, Vec b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec operator*(Vec a, double s)
{
    return {a.x * s, a.y * s, a.z * s};
}
double Length(Vec v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
// A vector of length 0.00001 or less becomes zero instead of being divided by a tiny number. For a
// start that close to the centre of a sphere, Next therefore returns a zero direction, and the
// expected velocity is zero as well.
Vec Unit(Vec v)
{
    const double l = Length(v);
    return l > 0.00001 ? v * (1.0 / l) : Vec{0, 0, 0};
}

// The shape's draws repeated in double precision.
class ShapeOracle
{
public:
    explicit ShapeOracle(uint32_t seed) : m_Random(seed) {}

    // Keeps the low 23 bits of a draw and scales them by about 1 / 8388607, so 0 gives 0 and
    // 8388607 gives 1 up to rounding. Each call advances the generator by one draw, which makes
    // the number and order of calls part of the expected result.
    double R() { return static_cast<double>(m_Random.Get() & 0x7FFFFF) * static_cast<double>(1.1920930376163766e-07f); }
    // Runs backwards: a draw of 0 gives the full turn and a draw of 1 gives angle 0. A draw of
    // 0.25 gives 0.75 of a turn, about 4.712.
    double Angle() { return static_cast<double>(6.2831855f) * (1.0 - R()); }
    // A uniform height z with a uniform angle covers the sphere evenly by area. It takes two
    // draws, the height first and then the angle.
    Vec Sphere()
    {
        const double z = 1.0 - 2.0 * R();
        // The clamp keeps the root real when rounding puts z a hair beyond -1 or 1.
        const double rho = std::sqrt(std::max(0.0, 1.0 - z * z));
        const double phi = Angle();
        return {std::cos(phi) * rho, std::sin(phi) * rho, z};
    }

    // Position and unit direction of one particle, before scale.
    void Next(const ShapeModule& s, Vec& position, Vec& direction)
    {
        // Degrees to radians: the 30 degrees of ConfigureShape become about 0.5236, so sa is 0.5
        // and ca about 0.866.
        const double a = s.angle / 360.0 * 2.0 * 3.1415927;
        const double sa = std::sin(a), ca = std::cos(a);
        // A local copy, because the cone base and rim clear it: they answer randomDirection with a
        // second draw inside their own cone, not with a direction from the whole sphere.
        bool randomize = s.randomDirection;
        switch (s.type)
        {
        case ShapeModule::kSphereVolume:
        case ShapeModule::kHemisphereVolume:
        {
            // Drawn in its own statement so that its two draws come before the radius draw; as
            // operands of one overloaded operator their order would be unspecified.
            const Vec u = Sphere();
            // The cube root makes the density even through the volume. A draw of 0.125 gives half
            // the radius, and the inner half of the radius does hold an eighth of the volume.
            position = u * (std::pow(R(), 0.33333334) * s.radius);
            // Folds the lower half upwards without another draw. This has to precede the copy into
            // direction, so that the direction points into the upper half too.
            if (s.type == ShapeModule::kHemisphereVolume)
                position.z = std::fabs(position.z);
            direction = position;
            break;
        }
        case ShapeModule::kSphereSurface:
        case ShapeModule::kHemisphereSurface:
            position = Sphere() * s.radius;
            if (s.type == ShapeModule::kHemisphereSurface)
                position.z = std::fabs(position.z);
            direction = position;
            break;
        case ShapeModule::kConeBase:
        {
            // The root spreads the starts evenly over the disc. The same c scales the sideways
            // part of the direction, so the tilt grows from none at the centre to the full angle
            // at the rim. With radius 1.5, angle 30 and c = 0.5 the start is 0.75 from the axis,
            // and the direction is 0.25 sideways against 0.866 up, about 16 degrees.
            const double phi = Angle(), c = std::sqrt(1.0 - R());
            position = {std::cos(phi) * c * s.radius, std::sin(phi) * c * s.radius, 0};
            direction = {sa * std::cos(phi) * c, sa * std::sin(phi) * c, ca};
            if (s.randomDirection)
            {
                // The direction gets its own angle and tilt, independent of the start position but
                // still within the cone.
                const double phi2 = Angle(), c2 = std::sqrt(1.0 - R());
                direction = {sa * std::cos(phi2) * c2, sa * std::sin(phi2) * c2, ca};
            }
            randomize = false;
            break;
        }
        case ShapeModule::kBoxVolume:
        {
            const double half[3] = {s.boxX / 2.0, s.boxY / 2.0, s.boxZ / 2.0};
            double p[3];
            for (int i = 0; i < 3; ++i)
            {
                const double r = R();
                // A draw of 0 gives the positive face and 1 the negative one. With boxY = 2 the
                // half is 1, and a draw of 0.25 gives 0.75 - 0.25 = 0.5. The axes are drawn in the
                // order x, y, z.
                p[i] = (1 - r) * half[i] - r * half[i];
            }
            position = {p[0], p[1], p[2]};
            direction = {0, 0, 1};
            break;
        }
        case ShapeModule::kConeBaseRim:
        case ShapeModule::kConeSurface:
        {
            // A start on the rim needs no radius draw, so the next draw is either the distance
            // along the surface or the second angle.
            const double phi = Angle(), c = std::cos(phi), sn = std::sin(phi);
            position = {c * s.radius, sn * s.radius, 0};
            direction = {sa * c, sa * sn, ca};
            // The distance is measured along the slanted side, not along z. The position is fixed
            // here with the cone's own direction, even if a random one replaces it afterwards.
            if (s.type == ShapeModule::kConeSurface)
                position = position + Unit(direction) * (R() * s.length);
            else if (s.randomDirection)
            {
                const double phi2 = Angle(), c2 = std::sqrt(1.0 - R());
                direction = {sa * std::cos(phi2) * c2, sa * std::sin(phi2) * c2, ca};
            }
            // Only the rim has already used its random direction; the cone surface still takes one
            // from the whole sphere below.
            randomize = randomize && s.type != ShapeModule::kConeBaseRim;
            break;
        }
        case ShapeModule::kConeVolume:
        {
            // Three draws in a fixed order: angle, distance from the axis, distance along the
            // direction. Declarators in one declaration are evaluated from left to right.
            const double phi = Angle(), c = std::sqrt(1.0 - R()), distance = R() * s.length;
            direction = {sa * std::cos(phi) * c, sa * std::sin(phi) * c, ca};
            // The raw direction is shorter than 1 wherever c is below 1, so it is normalised
            // first; otherwise inner particles would travel less than the drawn distance.
            position = Vec{std::cos(phi) * c * s.radius, std::sin(phi) * c * s.radius, 0} + Unit(direction) * distance;
            break;
        }
        case ShapeModule::kCircleArea:
        case ShapeModule::kCircleRim:
        {
            const double theta = (s.arc / 360.0 * 2.0 * 3.1415927) * (1.0 - R());
            // The radius is linear in the draw, without a root, so starts are denser towards the
            // centre: half of them fall within half the radius, a quarter of the area. The rim
            // skips this draw altogether.
            const double r = s.type == ShapeModule::kCircleArea ? (1.0 - R()) * s.radius : s.radius;
            position = {std::cos(theta) * r, std::sin(theta) * r, 0};
            direction = position;
            break;
        }
        // The remaining case is a segment on the x axis from +radius (draw 0) to -radius (draw 1),
        // with the direction along +y.
        default:
        {
            const double r = R();
            position = {(1 - r) * s.radius - r * s.radius, 0, 0};
            direction = {0, 1, 0};
            break;
        }
        }
        // Comes after the position draws and takes two more. The position is left as it was.
        if (randomize)
            direction = Sphere();
        direction = Unit(direction);
    }

private:
    // Carries on from one particle to the next, so one draw too many or too few for a particle
    // shifts the expected values of those after it.
    Rand m_Random;
};

// particles [0, n) at the origin moving along +z at speed 3.
void MakeNewParticles(ParticleSystemParticles& particles, size_t n)
{
    particles.array_resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        particles.position[i] = Vector3f::zero;
        // The shape is expected to replace the direction and keep the speed, which is why the
        // tests compare with 3 * direction or divide the velocity by 3.
        particles.velocity[i] = Vector3f(0.0f, 0.0f, 3.0f);
    }
}

// The box sides differ from each other, so a mix-up of axes changes the result, and an arc of 200
// degrees reaches past the half circle into negative y.
void ConfigureShape(ShapeModule& shape, int type, bool randomDirection)
{
    shape.type = type;
    shape.radius = 1.5f;
    shape.angle = 30.0f;
    shape.length = 2.0f;
    shape.boxX = 1.0f;
    shape.boxY = 2.0f;
    shape.boxZ = 3.0f;
    shape.arc = 200.0f;
    shape.randomDirection = randomDirection;
}
} // namespace

TEST(ParticleShape, EveryShapeFollowsItsDrawsInDoublePrecision)
{
    const size_t kCount = 10000;
    ParticleSystemReadOnlyState readOnly;
    readOnly.randomSeed = 1234;
    ParticleSystemState state;
    // Differs per axis. The check below applies it to the positions only; the velocity is compared
    // with the unscaled direction.
    state.emitterScale = Vector3f(2.0f, 1.0f, 0.5f);
    for (int type = 0; type < ShapeModule::kShapeTypeCount; ++type)
    {
        if (type == ShapeModule::kMesh)
            continue;
        for (const bool randomDirection : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "type " << type << " random " << randomDirection);
            ShapeModule shape;
            ConfigureShape(shape, type, randomDirection);
            // Must come after the seed is set and before Start, so that the shape and the oracle
            // begin at the same draw for each type and direction mode.
            shape.ResetSeed(readOnly);
            ParticleSystemParticles particles;
            MakeNewParticles(particles, kCount);
            shape.Start(readOnly, state, particles, Matrix4x4f::identity, 0, 0.0f);
            // Has to be the value of readOnly.randomSeed, or the two sequences have nothing in
            // common.
            ShapeOracle oracle(1234);
            int failures = 0;
            // Stops after five failures, because a slip in the draw order tends to make the
            // following particles fail too.
            for (size_t i = 0; i < kCount && failures < 5; ++i)
            {
                Vec p, d;
                oracle.Next(shape, p, d);
                // The factors repeat emitterScale and must change with it.
                const Vec scaled{p.x * 2.0, p.y * 1.0, p.z * 0.5};
                const Vector3f& gp = particles.position[i];
                const Vector3f& gv = particles.velocity[i];
                const bool near = std::fabs(gp.x - scaled.x) < 2e-4 && std::fabs(gp.y - scaled.y) < 2e-4 &&
                                  std::fabs(gp.z - scaled.z) < 2e-4 && std::fabs(gv.x - 3 * d.x) < 2e-4 &&
                                  std::fabs(gv.y - 3 * d.y) < 2e-4 && std::fabs(gv.z - 3 * d.z) < 2e-4;
                if (!near)
                {
                    ++failures;
                    ADD_FAILURE() << "particle " << i << ": (" << gp.x << ", " << gp.y << ", " << gp.z << ") for (" << scaled.x << ", "
                                  << scaled.y << ", " << scaled.z << "), velocity (" << gv.x << ", " << gv.y << ", " << gv.z
                                  << ") for direction (" << d.x << ", " << d.y << ", " << d.z << ")";
                }
            }
        }
    }
}

TEST(ParticleShape, TheProceduralBoundsHoldEveryStartAndItsTravel)
{
    ParticleSystemReadOnlyState readOnly;
    readOnly.randomSeed = 99;
    ParticleSystemState state;
    const Vector3f scale(1.0f, 2.0f, 0.5f);
    state.emitterScale = scale;
    // The two travel distances handed to the bounds; the loop below checks the start itself and
    // both of these points.
    const Vector2f distances(0.5f, 4.0f);
    for (int type = 0; type < ShapeModule::kShapeTypeCount; ++type)
    {
        if (type == ShapeModule::kMesh)
            continue;
        for (const bool randomDirection : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "type " << type << " random " << randomDirection);
            ShapeModule shape;
            ConfigureShape(shape, type, randomDirection);
            shape.ResetSeed(readOnly);
            ParticleSystemParticles particles;
            MakeNewParticles(particles, 2000);
            shape.Start(readOnly, state, particles, Matrix4x4f::identity, 0, 0.0f);
            MinMaxAABB bounds;
            // The call is given the scale and distances but not the particles, so the box has to
            // follow from the shape's settings.
            shape.CalculateProceduralBounds(bounds, scale, distances);
            int outside = 0;
            for (size_t i = 0; i < particles.array_size(); ++i)
            {
                const Vector3f direction = particles.velocity[i] / 3.0f;
                // A box is convex, so a path whose two ends lie inside lies inside as a whole;
                // checking these points covers the travel between them.
                for (const float d : {0.0f, distances.x, distances.y})
                {
                    const Vector3f p = particles.position[i] + direction * d;
                    for (int axis = 0; axis < 3; ++axis)
                    {
                        const bool out = p[axis] < bounds.m_Min[axis] - 1e-4f || p[axis] > bounds.m_Max[axis] + 1e-4f;
                        if (out && outside < 3)
                            ADD_FAILURE() << "particle " << i << " axis " << axis << " at " << p[axis] << " travelled " << d << " outside ["
                                          << bounds.m_Min[axis] << ", " << bounds.m_Max[axis] << "]";
                        // Counts each miss, while only the first three are printed in detail.
                        outside += out;
                    }
                }
            }
            EXPECT_EQ(0, outside);
        }
    }
}

TEST(ParticleShape, TheShapesEdgeCasesKeepTheirParticlesWhereTheyBelong)
{
    ParticleSystemReadOnlyState readOnly;
    readOnly.randomSeed = 7;
    ParticleSystemState state;
    // Holds just the settings these cases vary; the other fields of the shape keep their defaults.
    struct Case
    {
        const char* name;
        int type;
        float radius, angle, boxY, arc;
    };
    const Case cases[] = {
        {"sphere volume of radius 2", ShapeModule::kSphereVolume, 2.0f, 25.0f, 1.0f, 360.0f},
        {"hemisphere volume", ShapeModule::kHemisphereVolume, 1.0f, 25.0f, 1.0f, 360.0f},
        {"hemisphere surface", ShapeModule::kHemisphereSurface, 1.0f, 25.0f, 1.0f, 360.0f},
        {"cone of angle 0", ShapeModule::kConeBase, 1.0f, 0.0f, 1.0f, 360.0f},
        {"cone rim of angle 90", ShapeModule::kConeBaseRim, 1.0f, 90.0f, 1.0f, 360.0f},
        {"flat box", ShapeModule::kBoxVolume, 1.0f, 25.0f, 0.0f, 360.0f},
        {"quarter arc", ShapeModule::kCircleRim, 1.0f, 25.0f, 1.0f, 90.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ShapeModule shape;
        shape.type = c.type;
        shape.radius = c.radius;
        shape.angle = c.angle;
        shape.boxY = c.boxY;
        shape.arc = c.arc;
        shape.ResetSeed(readOnly);
        ParticleSystemParticles particles;
        MakeNewParticles(particles, 500);
        shape.Start(readOnly, state, particles, Matrix4x4f::identity, 0, 0.0f);
        for (size_t i = 0; i < particles.array_size(); ++i)
        {
            const Vector3f p = particles.position[i];
            const Vector3f v = particles.velocity[i] / 3.0f;
            switch (c.type)
            {
            case ShapeModule::kSphereVolume:
                // With radius 2 this also fails if the radius is left out of the scaling or
                // applied twice.
                ASSERT_LE(Magnitude(p), 2.0f + 1e-5f);
                // The velocity points along the position, so the product is the distance from the
                // centre; the tolerance covers starts very near it.
                ASSERT_GT(Dot(p, v), -1e-5f) << "outward";
                break;
            case ShapeModule::kHemisphereVolume:
            case ShapeModule::kHemisphereSurface:
                ASSERT_GE(p.z, 0.0f);
                break;
            case ShapeModule::kConeBase:
                // The sine of 0 removes the sideways part, so particles start all over the disc
                // but move in parallel.
                ASSERT_NEAR(1.0f, v.z, 1e-6f) << "along +z";
                break;
            case ShapeModule::kConeBaseRim:
                ASSERT_NEAR(0.0f, v.z, 1e-6f) << "sideways";
                // The rim has radius 1 and the direction is a unit vector, so the product is 1
                // only if both point the same way.
                ASSERT_NEAR(1.0f, Dot(v, p), 1e-5f) << "away from the axis";
                break;
            case ShapeModule::kBoxVolume:
                // An exact comparison holds, because a half extent of 0 gives 0 for any draw.
                ASSERT_EQ(0.0f, p.y);
                ASSERT_EQ(Vector3f(0.0f, 0.0f, 1.0f), v);
                break;
            // Reached by the quarter arc alone: angles from 0 to 90 degrees keep x and y from
            // going negative, apart from rounding at the ends.
            default:
                ASSERT_GE(p.x, -1e-6f);
                ASSERT_GE(p.y, -1e-6f);
                break;
            }
        }
    }
}

TEST(ParticleShape, TheAxisOfRotationFallsBackToThePositionThenToY)
{
    ParticleSystemParticles particles;
    particles.SetUsesAxisOfRotation();
    MakeNewParticles(particles, 3);
    Rand random(1);
    const Matrix4x4f& m = Matrix4x4f::identity;
    const Vector3f one = Vector3f::one;
    // The direction wins here: (0, 0, 1) x (0, 1, 0) is (-1, 0, 0), whereas the position (5, 0, 0)
    // would have given (0, 1, 0).
    ShapeModule::EmitterStoreData(m, one, particles, 0, Vector3f(5, 0, 0), Vector3f(0, 1, 0), random, false);
    // The direction is parallel to z, so its cross product vanishes and the position is used: (0,
    // 0, 1) x (0, 2, 0) is (-2, 0, 0), normalised to (-1, 0, 0).
    ShapeModule::EmitterStoreData(m, one, particles, 1, Vector3f(0, 2, 0), Vector3f(0, 0, 1), random, false);
    // Both direction and position lie on z, so neither gives an axis and +y is left.
    ShapeModule::EmitterStoreData(m, one, particles, 2, Vector3f(0, 0, 1), Vector3f(0, 0, 1), random, false);
    EXPECT_EQ(Vector3f(-1, 0, 0), particles.axisOfRotation[0]) << "(0, 0, 1) x the direction";
    EXPECT_EQ(Vector3f(-1, 0, 0), particles.axisOfRotation[1]) << "from the position";
    EXPECT_EQ(Vector3f(0, 1, 0), particles.axisOfRotation[2]);
    EXPECT_EQ(Vector3f(0, 0, 3), particles.velocity[2]) << "the speed is kept";
}

namespace
{
Mesh& NewShapeMesh(const std::vector<Vector3f>& vertices, const std::vector<uint16_t>& indices, GfxPrimitiveType topology)
{
    Mesh& mesh = *static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
    mesh.SetVertices(vertices.data(), vertices.size());
    // With no indices the call is skipped and the topology goes unused, which lets a test set up
    // the submesh itself.
    if (!indices.empty())
        mesh.SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, topology);
    return mesh;
}

// A system emitting from the mesh in the placement mode, its transform at the origin.
ParticleSystem& MakeMeshSystem(ParticleTestWorld& world, Mesh& mesh, int placement)
{
    ParticleSystem& system = world.MakeSystem();
    system.SetRandomSeed(5);
    ShapeModule& shape = system.GetShapeModule();
    shape.type = ShapeModule::kMesh;
    shape.placementMode = placement;
    shape.mesh = PPtr<Object>(&mesh);
    // Comes after the shape's fields are written, so the system wakes with its mesh and placement
    // in place. The strip test reads the triangle cache right after this, without emitting.
    system.AwakeFromLoad(kDefaultAwakeFromLoad);
    return system;
}

// One vertex on each axis, so each edge lies in its own coordinate plane and a particle's edge can
// be read from the coordinate that is zero.
const std::vector<Vector3f> kTriangle = {Vector3f(1, 0, 0), Vector3f(0, 2, 0), Vector3f(0, 0, 3)};
} // namespace

TEST(ParticleShapeMesh, OneTrianglesVerticesAndItsTwoEdgesAreSampled)
{
    ParticleTestWorld world;
    Mesh& mesh = NewShapeMesh(kTriangle, {0, 1, 2}, kPrimitiveTriangles);
    {
        ParticleSystem& system = MakeMeshSystem(world, mesh, kMeshPlaceVertex);
        system.Emit(300);
        int seen[3] = {0, 0, 0};
        for (size_t i = 0; i < system.GetParticleCount(); ++i)
            for (int v = 0; v < 3; ++v)
                seen[v] += system.GetParticles().position[i] == kTriangle[v];
        // The vertices are distinct, so a particle matches at most one of them; the sum shows that
        // 300 particles sit exactly on a vertex.
        EXPECT_EQ(300, seen[0] + seen[1] + seen[2]);
        // An even choice gives about 100 each, so 50 leaves wide room for chance.
        for (int v = 0; v < 3; ++v)
            EXPECT_GT(seen[v], 50) << "vertex " << v;
    }
    {
        ParticleSystem& system = MakeMeshSystem(world, mesh, kMeshPlaceEdge);
        system.Emit(300);
        int onEdge02 = 0, onEdge12 = 0;
        for (size_t i = 0; i < system.GetParticleCount(); ++i)
        {
            const Vector3f p = system.GetParticles().position[i];
            // Edge 0-1 is z = 0; edge 0-2 is y = 0; edge 1-2 is x = 0.
            EXPECT_GT(p.z, 1e-6f) << "between the first two indices";
            onEdge02 += std::fabs(p.y) < 1e-6f;
            onEdge12 += std::fabs(p.x) < 1e-6f;
        }
        // A particle at vertex 2 would count for both edges and one off the edges for neither, so
        // this sum expects each to lie on one.
        EXPECT_EQ(300, onEdge02 + onEdge12);
        EXPECT_GT(onEdge02, 50);
        EXPECT_GT(onEdge12, 50);
    }
}

TEST(ParticleShapeMesh, AStripBecomesTrianglesAndUnusableMeshesEmitFromTheOrigin)
{
    ParticleTestWorld world;
    const std::vector<Vector3f> quad = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)};
    {
        Mesh& strip = NewShapeMesh(quad, {0, 1, 2, 3}, kPrimitiveTriangleStrip);
        ParticleSystem& system = MakeMeshSystem(world, strip, kMeshPlaceTriangle);
        // Four strip indices give the triangles 0-1-2 and 1-2-3, each of area 0.5, so the total is
        // 1.
        EXPECT_EQ(2u, system.GetShapeModule().GetTriangleCache().size());
        EXPECT_NEAR(1.0f, system.GetShapeModule().GetTotalArea(), 1e-6f);
    }
    // What is done to the mesh after it is built; the line list needs nothing, since its topology
    // alone makes it unusable.
    enum Damage
    {
        kIntact,
        kNoSubmeshes,
        kNoIndexData,
        kTwoFloatPositions
    };
    struct Case
    {
        const char* name;
        std::vector<uint16_t> indices;
        GfxPrimitiveType topology;
        Damage damage;
    };
    const Case cases[] = {
        {"a line list", {0, 1, 2, 3}, kPrimitiveLines, kIntact},
        {"no submeshes", {}, kPrimitiveTriangles, kNoSubmeshes},
        {"a submesh without indices", {}, kPrimitiveTriangles, kNoIndexData},
        {"positions of two floats", {0, 1, 2}, kPrimitiveTriangles, kTwoFloatPositions},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh& mesh = NewShapeMesh(quad, c.indices, c.topology);
        if (c.damage == kNoIndexData)
            mesh.SetIndices(static_cast<const uint16_t*>(nullptr), 0, 0, kPrimitiveTriangles);
        if (c.damage == kTwoFloatPositions)
            mesh.CreateCustomFormatChannel(kShaderChannelVertex, kFormatFloat32, 2);
        if (c.damage == kNoSubmeshes)
            mesh.GetWritableSubMeshes().resize_uninitialized(0);
        // Confirms that the damage took hold before the emission is judged: a submesh without
        // indices still counts as one, unlike no submesh at all.
        ASSERT_EQ(c.damage == kNoSubmeshes ? 0u : 1u, mesh.GetSubMeshCount());
        ASSERT_EQ(c.damage == kTwoFloatPositions ? 2 : 3, mesh.GetVertexData().GetChannel(kShaderChannelVertex).dimension);
        ParticleSystem& system = MakeMeshSystem(world, mesh, kMeshPlaceTriangle);
        system.Emit(20);
        // An unusable mesh is not kept in the cache, and emission then falls back to the origin.
        EXPECT_EQ(nullptr, system.GetShapeModule().GetCachedMesh());
        for (size_t i = 0; i < system.GetParticleCount(); ++i)
            ASSERT_EQ(Vector3f::zero, system.GetParticles().position[i]);
    }
}

TEST(ParticleShapeMesh, MeshColoursModulateAndAnEditOrDeletionIsSeen)
{
    ParticleTestWorld world;
    Mesh& mesh = NewShapeMesh(kTriangle, {0, 1, 2}, kPrimitiveTriangles);
    // The three vertices share one colour, so the result does not depend on which is drawn. With
    // white, 127 gives (128 x 255) >> 8 = 127, 0 gives 255 >> 8 = 0 and 255 stays 255.
    const ColorRGBA32 colors[3] = {ColorRGBA32(255, 0, 127, 255), ColorRGBA32(255, 0, 127, 255), ColorRGBA32(255, 0, 127, 255)};
    mesh.SetColors(colors, 3);
    ParticleSystem& system = MakeMeshSystem(world, mesh, kMeshPlaceVertex);
    system.Emit(1);
    EXPECT_EQ(ColorRGBA32(255, 0, 127, 255), system.GetParticles().color[0]) << "((mesh + 1) x white) >> 8";

    // The edit reaches the caches through the mesh's user list.
    const std::vector<Vector3f> moved = {Vector3f(5, 0, 0), Vector3f(5, 0, 0), Vector3f(5, 0, 0)};
    // The vertices collapse to one point, so whichever is drawn the particle must start at (5, 0,
    // 0).
    mesh.SetVertices(moved.data(), moved.size());
    // Removes the particle emitted from the old vertices, which would fail the check below.
    system.Clear();
    system.Emit(10);
    for (size_t i = 0; i < system.GetParticleCount(); ++i)
        ASSERT_EQ(Vector3f(5, 0, 0), system.GetParticles().position[i]);

    DestroySingleObject(&mesh);
    // The cached pointer has to be dropped by the deletion itself, before another emission could
    // read through it.
    EXPECT_EQ(nullptr, system.GetShapeModule().GetCachedMesh());
    system.Clear();
    system.Emit(10);
    for (size_t i = 0; i < system.GetParticleCount(); ++i)
        ASSERT_EQ(Vector3f::zero, system.GetParticles().position[i]);
}

TEST(ParticleShapeMesh, AMeshEditedThenDestroyedWhileTheUpdateGroupRunsWaitsForTheJobs)
{
    // Declared before the world and therefore destroyed after it.
    ParticleWorkerScope workers(7);
    ParticleTestWorld world;
    Mesh& mesh = NewShapeMesh(kTriangle, {0, 1, 2}, kPrimitiveTriangles);
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < 6; ++i)
    {
        ParticleSystem& system = MakeMeshSystem(world, mesh, kMeshPlaceTriangle);
        // A high rate on six systems sharing one mesh gives the jobs plenty of reads from the
        // caches; the particle limit is raised to leave room for it.
        system.SetEmissionRate(20000.0f);
        system.SetMaxNumParticles(100000);
        system.Play();
        systems.push_back(&system);
    }
    // From here until EndUpdateAll the jobs may be reading the mesh caches, and both the edit and
    // the deletion fall in that span.
    ParticleSystem::BeginUpdateAll();
    const std::vector<Vector3f> moved = {Vector3f(7, 0, 0), Vector3f(7, 1, 0), Vector3f(7, 0, 1)};
    mesh.SetVertices(moved.data(), moved.size());
    EXPECT_FALSE(ParticleSystem::GetNeedSync()) << "the edit waited for the jobs";
    // The cache already holds the new vertices before EndUpdateAll, so the edit rebuilt it once
    // the jobs were done.
    EXPECT_EQ(Vector3f(7, 0, 0), systems[0]->GetShapeModule().GetVertexCache()[0].position);
    DestroySingleObject(&mesh);
    // Has to finish the update although the mesh is gone by now.
    ParticleSystem::EndUpdateAll();
    for (ParticleSystem* system : systems)
    {
        EXPECT_EQ(nullptr, system->GetShapeModule().GetCachedMesh());
        // The deletion did not cost the systems the particles of this update.
        EXPECT_GT(system->GetParticleCount(), 0u);
    }
}
