// Where the shapes place new particles and which way they send them, the
// bounds of those places and travels.
#include "Runtime/ParticleSystem/Modules/ShapeModule.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/ComputationalGeometry.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/TriStripper.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"

namespace
{
constexpr float kShapeTwoPi = 6.2831855f;
constexpr float kShapePi = 3.1415927f;
// Lengths at or below this count as zero, so nothing is divided by them.
constexpr float kShapeEpsilon = 0.00001f;

// The number and order of draws decide what a given seed produces, so adding, removing or
// reordering a draw in any shape changes the particles that follow.
float ShapeDraw(Rand& random)
{
    return random.GetFloat();
}

// An angle from one draw, counted down from a full turn.
float ShapeDrawAngle(Rand& random)
{
    return kShapeTwoPi * (1.0f - ShapeDraw(random));
}

// A point on the unit sphere: the first draw gives z, the second the angle.
Vector3f ShapeDrawOnUnitSphere(Rand& random)
{
    // Equal steps in z cover equal areas of a sphere, so this spreads points evenly. A draw of
    // 0.25 gives z = 0.5 and a circle of radius 0.866 at that height.
    const float z = 1.0f - 2.0f * ShapeDraw(random);
    // Rounding can push 1 - z * z just below zero near the poles; the max keeps the root from
    // becoming NaN.
    const float rho = std::sqrt(std::max(0.0f, 1.0f - z * z));
    const float phi = ShapeDrawAngle(random);
    return Vector3f(std::cos(phi) * rho, std::sin(phi) * rho, z);
}

Vector3f ShapeNormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    // A NaN length fails the comparison as well and gives the zero vector.
    return length > kShapeEpsilon ? v / length : Vector3f::zero;
}

// The direction on a rim at the cone's full angle, or one drawn inside the cone.
Vector3f ShapeConeDirection(Rand& random, bool randomDirection, float sinA, float cosA, float c, float s)
{
    // The fixed direction uses the rim point c, s and draws nothing; the random one ignores both
    // and draws twice.
    if (!randomDirection)
        return Vector3f(sinA * c, sinA * s, cosA);
    const float phi = ShapeDrawAngle(random);
    // The square root makes the directions even over the cone's cross-section: a draw of 0.75
    // gives half the full spread. The result is shorter than 1 inside the cone, and
    // EmitterStoreData normalizes it.
    const float spread = std::sqrt(1.0f - ShapeDraw(random));
    return Vector3f(sinA * std::cos(phi) * spread, sinA * std::sin(phi) * spread, cosA);
}

// The unit circle's point at an angle drawn once, normalised (0 when degenerate).
void ShapeDrawRimPoint(Rand& random, float& c, float& s)
{
    const float phi = ShapeDrawAngle(random);
    c = std::cos(phi);
    s = std::sin(phi);
    const float length = std::sqrt(c * c + s * s);
    if (length > kShapeEpsilon)
    {
        c /= length;
        s /= length;
    }
    else
        c = s = 0.0f;
}
} // namespace

// Picks a triangle with a probability proportional to its area, then a point on it, and blends
// position, normal and color with the same three weights. The caller must pass at least one
// triangle, with indices that lie inside the vertex array.
void GetPositionMesh(Vector3f& position, Vector3f& normal, ColorRGBA32& color, const ParticleSystemEmitterMeshVertex* vertices, int,
                     const MeshTriangleData* triangles, float totalArea, int triangleCount, Rand& random, bool onEdge)
{
    // With areas 1 and 3 the total is 4: a draw of 0.9 gives 0.4 and the first triangle, a draw of
    // 0.5 gives 2 and the second.
    const float target = (1.0f - random.GetFloat()) * totalArea;
    // Stays at the first triangle if rounding leaves the running sum short of the target.
    int chosen = 0;
    float sum = 0.0f;
    for (int i = 0; i < triangleCount; ++i)
    {
        sum += triangles[i].area;
        if (target <= sum)
        {
            chosen = i;
            break;
        }
    }
    const MeshTriangleData& triangle = triangles[chosen];
    float t = random.GetFloat();
    float u = random.GetFloat();
    // Points in the outer half of the parallelogram are mirrored back into the triangle: (0.8,
    // 0.6) becomes (0.2, 0.4). This keeps the spread even and the third weight from going
    // negative.
    if (t + u > 1.0f)
    {
        t = 1.0f - t;
        u = 1.0f - u;
    }
    float w0 = t, w1 = u, w2 = 1.0f - t - u;
    // For an edge, one weight is split equally between the other two, so the sum stays 1. One
    // random bit picks which weight is dropped.
    if (onEdge)
    {
        if (random.Get() & 1u)
        {
            // With t = 0.2 and u = 0.4 the weights become 0.4, 0 and 0.6, a point between the
            // first and third vertex.
            w0 += u * 0.5f;
            w2 += u * 0.5f;
            w1 = 0.0f;
        }
        else
        {
            // The same t and u give 0, 0.5 and 0.5, a point between the second and third vertex.
            w1 = u + t * 0.5f;
            w2 += t * 0.5f;
            w0 = 0.0f;
        }
    }
    const ParticleSystemEmitterMeshVertex& v0 = vertices[triangle.indices[0]];
    const ParticleSystemEmitterMeshVertex& v1 = vertices[triangle.indices[1]];
    const ParticleSystemEmitterMeshVertex& v2 = vertices[triangle.indices[2]];
    position = v0.position * w0 + v1.position * w1 + v2.position * w2;
    // A blend of unit normals is generally shorter than 1; EmitterStoreData normalizes it before
    // use.
    normal = v0.normal * w0 + v1.normal * w1 + v2.normal * w2;
    const auto channel = [&](uint8_t a, uint8_t b, uint8_t c)
    {
        const float value = (w0 * a + w1 * b + w2 * c) / 255.0f;
        return NormalizedToByte(value);
    };
    color = ColorRGBA32(channel(v0.color.r, v1.color.r, v2.color.r), channel(v0.color.g, v1.color.g, v2.color.g),
                        channel(v0.color.b, v1.color.b, v2.color.b), channel(v0.color.a, v1.color.a, v2.color.a));
}

void ShapeModule::AwakeFromLoad(ParticleSystem* system, const ParticleSystemReadOnlyState& readOnlyState)
{
    // The node may still be linked to the users of an earlier mesh, so it is taken out before it
    // is linked again.
    m_MeshNode.RemoveFromList();
    m_System = system;
    m_MeshNode.SetData(system);
    // GetMeshObject returns null for any object that is not a mesh, which makes the cast valid.
    m_CachedMesh = static_cast<Mesh*>(GetMeshObject());
    if (m_CachedMesh != nullptr && system != nullptr)
        m_CachedMesh->AddObjectUser(m_MeshNode);
    // Needs m_CachedMesh to be set, and sets it back to null if the mesh cannot be emitted from.
    RebuildMeshCaches();
    ResetSeed(readOnlyState);
}

void ShapeModule::MainThreadCleanup()
{
    m_MeshNode.RemoveFromList();
}

void ShapeModule::DidDeleteMesh()
{
    // The system's job may be sampling the caches right now.
    ParticleSystem::SyncJobs();
    // The caches keep their contents; StartFromMesh tests this pointer first and so does not read
    // them any more.
    m_CachedMesh = nullptr;
}

void ShapeModule::DidModifyMeshData()
{
    // The rebuild empties and refills arrays that a running job reads, so the jobs have to finish
    // first.
    ParticleSystem::SyncJobs();
    RebuildMeshCaches();
}

void ShapeModule::ClearMeshCaches()
{
    m_VertexCache.resize_uninitialized(0);
    m_TriangleCache.resize_uninitialized(0);
    // RebuildMeshCaches adds to this sum triangle by triangle, so it has to start from zero.
    m_TotalArea = 0.0f;
}

void ShapeModule::RebuildMeshCaches()
{
    // Clearing first means that every early return below leaves empty caches, which StartFromMesh
    // takes as nothing to emit from.
    ClearMeshCaches();
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
        return;
    // A mesh without a first submesh with indices, or without three-float
    // positions, or of another topology than triangles, emits nothing.
    const VertexData& data = mesh->GetVertexData();
    const ChannelInfo& positions = data.GetChannel(kShaderChannelVertex);
    const uint8_t* positionData = data.GetChannelDataPtr(kShaderChannelVertex);
    const uint16_t* indices = mesh->GetSubMeshCount() > 0 ? mesh->GetSubMeshIndicesChecked(0, "Particle shape") : nullptr;
    const uint32_t vertexCount = data.GetVertexCount();
    if (indices == nullptr || positionData == nullptr || positions.format != kFormatFloat32 || positions.dimension < 3 || vertexCount == 0)
    {
        // With the pointer cleared, GetMeshLocalBounds also reports an empty box for such a mesh.
        m_CachedMesh = nullptr;
        return;
    }
    const SubMesh& submesh = mesh->GetSubMesh(0);
    // Declared at this level because "triangles" may point into it until the triangle loop is
    // done.
    dynamic_array<uint16_t> strip;
    const uint16_t* triangles = indices;
    uint32_t indexCount = submesh.indexCount;
    if (submesh.topology == kPrimitiveTriangleStrip)
    {
        Destripify(indices, static_cast<int>(indexCount), strip);
        triangles = strip.data();
        indexCount = static_cast<uint32_t>(strip.size());
    }
    else if (submesh.topology != kPrimitiveTriangles)
    {
        m_CachedMesh = nullptr;
        return;
    }

    const uint32_t positionStride = data.GetChannelStride(kShaderChannelVertex);
    // Positions are interleaved with other channels, so each is found by stride and copied
    // bytewise, without assuming any alignment. The size_t product cannot wrap at 32 bits on a
    // 64-bit machine.
    const auto positionAt = [&](uint32_t v)
    {
        Vector3f p;
        std::memcpy(&p, positionData + size_t(v) * positionStride, sizeof(p));
        return p;
    };
    // Leftover indices that form no whole triangle are ignored: 7 indices give two triangles.
    for (uint32_t i = 0; i + 3 <= indexCount; i += 3)
    {
        MeshTriangleData triangle;
        bool inside = true;
        for (int k = 0; k < 3; ++k)
        {
            triangle.indices[k] = triangles[i + k];
            inside = inside && triangle.indices[k] < vertexCount;
        }
        // A triangle naming no vertex of the mesh is left out.
        if (!inside)
            continue;
        triangle.area = TriangleArea3D(positionAt(triangle.indices[0]), positionAt(triangle.indices[1]), positionAt(triangle.indices[2]));
        m_TotalArea += triangle.area;
        m_TriangleCache.push_back(triangle);
    }
    // The stable sort keeps equal triangles in mesh order, so the same mesh and seed pick the same
    // triangles.
    std::stable_sort(m_TriangleCache.begin(), m_TriangleCache.end(), CompareMeshTriangleData);

    // Normals in any other format than three floats are treated as missing. The zero normal then
    // gives a zero direction, so those particles lose their velocity unless randomDirection
    // replaces it.
    const ChannelInfo& normals = data.GetChannel(kShaderChannelNormal);
    const uint8_t* normalData =
        normals.format == kFormatFloat32 && normals.dimension >= 3 ? data.GetChannelDataPtr(kShaderChannelNormal) : nullptr;
    const uint32_t normalStride = data.GetChannelStride(kShaderChannelNormal);
    const ChannelInfo& colors = data.GetChannel(kShaderChannelColor);
    const uint8_t* colorData =
        colors.format == kFormatColor8 && colors.dimension == 4 ? data.GetChannelDataPtr(kShaderChannelColor) : nullptr;
    const uint32_t colorStride = data.GetChannelStride(kShaderChannelColor);
    // All vertices of the mesh are cached, not just those the first submesh uses, so the triangle
    // indices stay valid without renumbering.
    m_VertexCache.resize_uninitialized(vertexCount);
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        ParticleSystemEmitterMeshVertex& vertex = m_VertexCache[v];
        vertex.position = positionAt(v);
        vertex.normal = Vector3f::zero;
        if (normalData != nullptr)
            std::memcpy(&vertex.normal, normalData + size_t(v) * normalStride, sizeof(Vector3f));
        // White is the neutral tint: StartFromMesh's multiplication by 255 returns the particle's
        // color unchanged.
        vertex.color = ColorRGBA32(255, 255, 255, 255);
        if (colorData != nullptr)
            std::memcpy(&vertex.color, colorData + size_t(v) * colorStride, sizeof(ColorRGBA32));
    }
}

void ShapeModule::GetMeshLocalBounds(Vector3f& pmin, Vector3f& pmax) const
{
    pmin = pmax = Vector3f::zero;
    if (m_CachedMesh == nullptr || m_CachedMesh->GetSubMeshCount() == 0)
        return;
    // The box of the first submesh, the same one the triangles come from.
    const AABB& box = m_CachedMesh->GetSubMesh(0).localAABB;
    pmin = box.GetMin();
    pmax = box.GetMax();
}

void ShapeModule::StartFromMesh(const ParticleSystemState& state, ParticleSystemParticles& particles, const Matrix4x4f& emitMatrix,
                                size_t fromIndex)
{
    // Without usable caches the new particles keep the position, velocity and color they came
    // with. The check also guards the modulo by the vertex count and the access to the first
    // triangle below.
    if (m_CachedMesh == nullptr || m_VertexCache.empty() || m_TriangleCache.empty())
        return;
    const size_t count = particles.array_size();
    const int vertexCount = static_cast<int>(m_VertexCache.size());
    for (size_t i = fromIndex; i < count; ++i)
    {
        Vector3f position, normal;
        ColorRGBA32 color;
        if (placementMode == kMeshPlaceVertex)
        {
            // Every vertex has the same chance, whatever the size of the triangles around it.
            const ParticleSystemEmitterMeshVertex& vertex = m_VertexCache[m_Random.Get() % static_cast<uint32_t>(vertexCount)];
            position = vertex.position;
            normal = vertex.normal;
            color = vertex.color;
        }
        else
            GetPositionMesh(position, normal, color, m_VertexCache.data(), vertexCount, m_TriangleCache.data(), m_TotalArea,
                            static_cast<int>(m_TriangleCache.size()), m_Random, placementMode == kMeshPlaceEdge);
        EmitterStoreData(emitMatrix, state.emitterScale, particles, i, position, normal, m_Random, randomDirection);
        ColorRGBA32& c = particles.color[i];
        // Adding 1 lets a shift replace the division by 255: a tint of 255 keeps c, 0 gives 0, and
        // 127 on 200 gives 128 * 200 >> 8 = 100.
        c = ColorRGBA32(static_cast<uint8_t>(((color.r + 1) * c.r) >> 8), static_cast<uint8_t>(((color.g + 1) * c.g) >> 8),
                        static_cast<uint8_t>(((color.b + 1) * c.b) >> 8), static_cast<uint8_t>(((color.a + 1) * c.a) >> 8));
    }
}

float ShapeModule::GetConeAngleRadians() const
{
    // Degrees to radians: 90 gives a quarter turn, about 1.5708.
    return angle / 360.0f * 2.0f * kShapePi;
}

// Moves one particle to its place and turns its velocity. It expects the position and the speed to
// be set already: the place is added to the position, and just the velocity's direction is
// replaced.
void ShapeModule::EmitterStoreData(const Matrix4x4f& emitMatrix, const Vector3f& scale, ParticleSystemParticles& particles, size_t index,
                                   const Vector3f& position, Vector3f direction, Rand& random, bool randomDirection)
{
    if (randomDirection)
        direction = ShapeDrawOnUnitSphere(random);
    direction = ShapeNormalizeOrZero(direction);
    // The scale applies to the place alone; the direction is left unscaled.
    const Vector3f placed = emitMatrix.MultiplyVector3(Scale(position, scale));
    particles.position[index] += placed;
    // Read before the next line overwrites the velocity it comes from.
    const float speed = Magnitude(particles.velocity[index]);
    particles.velocity[index] = emitMatrix.MultiplyVector3(direction * speed);
    if (particles.usesAxisOfRotation)
    {
        // Perpendicular to the direction and lying in the xy plane. Its squared length is at most
        // 0.01 when the direction is within about 6 degrees of the z axis, or zero; then the
        // placed position supplies the axis, and failing that, the y axis.
        Vector3f axis(-direction.y, direction.x, 0.0f);
        if (SqrMagnitude(axis) <= 0.01f)
            axis = Vector3f(-placed.y, placed.x, 0.0f);
        if (SqrMagnitude(axis) <= 0.01f)
            axis = Vector3f(0.0f, 1.0f, 0.0f);
        particles.axisOfRotation[index] = Normalize(axis);
    }
}

void ShapeModule::Start(const ParticleSystemReadOnlyState&, const ParticleSystemState& state, ParticleSystemParticles& particles,
                        const Matrix4x4f& emitMatrix, size_t fromIndex, float)
{
    // Particles from fromIndex to the end are the new ones; those before it are not touched.
    const size_t count = particles.array_size();
    if (type == kMesh)
    {
        StartFromMesh(state, particles, emitMatrix, fromIndex);
        return;
    }
    const float a = GetConeAngleRadians();
    const float sinA = std::sin(a);
    const float cosA = std::cos(a);
    const float arcRadians = arc / 360.0f * 2.0f * kShapePi;
    Rand& random = m_Random;
    for (size_t i = fromIndex; i < count; ++i)
    {
        Vector3f position = Vector3f::zero;
        Vector3f direction = Vector3f::zero;
        // A per-particle copy, because the two cone base shapes draw their own random direction
        // and switch off the one in EmitterStoreData.
        bool storeRandomDirection = randomDirection;
        switch (type)
        {
        case kSphereVolume:
        case kHemisphereVolume:
        {
            const Vector3f u = ShapeDrawOnUnitSphere(random);
            // The cube root makes the density even through the volume: a draw of 0.125 lands at
            // half the radius, which encloses an eighth of the volume.
            position = u * (std::pow(ShapeDraw(random), 0.33333334f) * radius);
            // The lower half is mirrored up, which keeps the spread even and costs no extra draw.
            if (type == kHemisphereVolume)
                position.z = std::fabs(position.z);
            direction = position;
            break;
        }
        case kSphereSurface:
        case kHemisphereSurface:
            position = ShapeDrawOnUnitSphere(random) * radius;
            if (type == kHemisphereSurface)
                position.z = std::fabs(position.z);
            direction = position;
            break;
        case kConeBase:
        {
            const float phi = ShapeDrawAngle(random);
            // The same factor scales place and direction, so a particle at the centre goes
            // straight along z and one at the rim leans by the full angle.
            const float c = std::sqrt(1.0f - ShapeDraw(random));
            position = Vector3f(std::cos(phi) * c * radius, std::sin(phi) * c * radius, 0.0f);
            direction = randomDirection ? ShapeConeDirection(random, true, sinA, cosA, 0.0f, 0.0f)
                                        : Vector3f(sinA * std::cos(phi) * c, sinA * std::sin(phi) * c, cosA);
            // The direction drawn above stays inside the cone; another draw in EmitterStoreData
            // would spread it over the whole sphere.
            storeRandomDirection = false;
            break;
        }
        case kBoxVolume:
        {
            const float half[3] = {boxX * 0.5f, boxY * 0.5f, boxZ * 0.5f};
            for (int axis = 0; axis < 3; ++axis)
            {
                const float r = ShapeDraw(random);
                // A draw of 0 gives the positive face and a draw of 1 the negative one.
                position[axis] = (1.0f - r) * half[axis] + r * -half[axis];
            }
            direction = Vector3f(0.0f, 0.0f, 1.0f);
            break;
        }
        case kConeBaseRim:
        {
            float c, s;
            ShapeDrawRimPoint(random, c, s);
            position = Vector3f(c * radius, s * radius, 0.0f);
            direction = ShapeConeDirection(random, randomDirection, sinA, cosA, c, s);
            storeRandomDirection = false;
            break;
        }
        case kConeVolume:
        {
            const float phi = ShapeDrawAngle(random);
            const float c = std::sqrt(1.0f - ShapeDraw(random));
            const float distance = ShapeDraw(random) * length;
            direction = Vector3f(sinA * std::cos(phi) * c, sinA * std::sin(phi) * c, cosA);
            // The direction is normalized here so that "distance" is a true length along the
            // slanted line. With randomDirection the place still follows the cone, and just the
            // velocity is redrawn afterwards.
            position = Vector3f(std::cos(phi) * c * radius, std::sin(phi) * c * radius, 0.0f) + ShapeNormalizeOrZero(direction) * distance;
            break;
        }
        case kConeSurface:
        {
            float c, s;
            ShapeDrawRimPoint(random, c, s);
            direction = Vector3f(sinA * c, sinA * s, cosA);
            const float distance = ShapeDraw(random) * length;
            // Starts on the rim and moves up the cone's side by up to the whole length.
            position = Vector3f(c * radius, s * radius, 0.0f) + ShapeNormalizeOrZero(direction) * distance;
            break;
        }
        case kCircleArea:
        case kCircleRim:
        {
            // The arc is counted down from its end: with 180 degrees a draw of 0.25 gives 135
            // degrees.
            const float theta = arcRadians * (1.0f - ShapeDraw(random));
            // The rim takes no second draw, so the two circle shapes use up the random sequence at
            // different rates.
            const float r = type == kCircleArea ? (1.0f - ShapeDraw(random)) * radius : radius;
            position = Vector3f(std::cos(theta) * r, std::sin(theta) * r, 0.0f);
            direction = position;
            break;
        }
        default: // the line
        {
            const float r = ShapeDraw(random);
            // Runs along x from +radius to -radius, and the particles leave along y.
            position = Vector3f((1.0f - r) * radius + r * -radius, 0.0f, 0.0f);
            direction = Vector3f(0.0f, 1.0f, 0.0f);
            break;
        }
        }
        EmitterStoreData(emitMatrix, state.emitterScale, particles, i, position, direction, random, storeRandomDirection);
    }
}

// Builds the box of starting places and the range of direction components per shape, then combines
// both with the distance travelled. The cases have to match the places and directions that Start
// produces, so a change to a shape there needs one here.
void ShapeModule::CalculateProceduralBounds(MinMaxAABB& bounds, const Vector3f& scale, Vector2f distanceRange) const
{
    const float r = radius;
    const float a = GetConeAngleRadians();
    const float sinA = std::sin(a);
    Vector3f pmin, pmax;
    switch (type)
    {
    case kSphereVolume:
    case kSphereSurface:
        pmin = Vector3f(-r, -r, -r);
        pmax = Vector3f(r, r, r);
        break;
    case kHemisphereVolume:
    case kHemisphereSurface:
        pmin = Vector3f(-r, -r, 0.0f);
        pmax = Vector3f(r, r, r);
        break;
    case kConeBase:
    case kConeBaseRim:
        pmin = Vector3f(-r, -r, 0.0f);
        pmax = Vector3f(r, r, 0.0f);
        break;
    case kBoxVolume:
        pmax = Vector3f(boxX, boxY, boxZ) * 0.5f;
        pmin = -pmax;
        break;
    case kMesh:
        GetMeshLocalBounds(pmin, pmax);
        break;
    case kConeVolume:
    case kConeSurface:
    {
        // Widest at the far end: an angle of 30 degrees, a length of 4 and a radius of 1 give 0.5
        // * 4 + 1 = 3.
        const float m = sinA * length + r;
        pmin = Vector3f(-m, -m, 0.0f);
        // Inside the volume a point near the axis moves along a direction
        // steeper than the cone's side, up to the whole length along z.
        pmax = Vector3f(m, m, type == kConeVolume ? length : std::cos(a) * length);
        break;
    }
    case kCircleArea:
    case kCircleRim:
        // The circle is flat; 0.1 to each side gives its box some thickness in z, and the line
        // gets the same in y and z.
        pmin = Vector3f(-r, -r, -0.1f);
        pmax = Vector3f(r, r, 0.1f);
        break;
    default:
        pmin = Vector3f(-r, -0.1f, -0.1f);
        pmax = Vector3f(r, 0.1f, 0.1f);
        break;
    }
    // The same scale that EmitterStoreData applies to places, so it is applied before any travel
    // is added.
    pmin = Scale(pmin, scale);
    pmax = Scale(pmax, scale);

    const bool cone = type == kConeBase || type == kConeBaseRim || type == kConeVolume || type == kConeSurface;
    // Any direction at all: this stays in force for spheres, circles and meshes, and for random
    // directions outside the cone bases.
    Vector3f dmin(-1.0f, -1.0f, -1.0f), dmax(1.0f, 1.0f, 1.0f);
    if (randomDirection)
    {
        // Random directions of these two shapes stay inside the cone, as Start draws them there.
        if (type == kConeBase || type == kConeBaseRim)
        {
            dmin = Vector3f(-sinA, -sinA, 0.0f);
            dmax = Vector3f(sinA, sinA, 1.0f);
        }
        else
        {
            // With directions possible both ways, travelling -3 reaches the same places as
            // travelling 3, so the size of the distance is enough.
            distanceRange.x = std::fabs(distanceRange.x);
            distanceRange.y = std::fabs(distanceRange.y);
        }
    }
    else if (type == kHemisphereVolume || type == kHemisphereSurface)
        dmin.z = 0.0f;
    else if (cone)
    {
        // After normalizing, no sideways component exceeds the sine of the full angle, while z
        // reaches 1 on the axis.
        dmin = Vector3f(-sinA, -sinA, 0.0f);
        dmax = Vector3f(sinA, sinA, 1.0f);
    }
    else if (type == kBoxVolume)
    {
        dmin = Vector3f::zero;
        dmax = Vector3f(0.0f, 0.0f, 1.0f);
    }
    else if (type == kLine)
    {
        dmin = Vector3f::zero;
        dmax = Vector3f(0.0f, 1.0f, 0.0f);
    }

    const float d0 = distanceRange.x, d1 = distanceRange.y;
    for (int axis = 0; axis < 3; ++axis)
    {
        // Takes the outermost of the starting box, that box moved by the far distance, and the
        // near distance alone. For a box 2 deep along z and distances 0 to 5, z runs from -1 to 1
        // + 5 = 6.
        bounds.m_Min[axis] = std::min({dmax[axis] * d0, dmin[axis] * d0, pmin[axis] + dmin[axis] * d1, pmin[axis]});
        bounds.m_Max[axis] = std::max({dmax[axis] * d0, dmin[axis] * d0, pmax[axis] + dmax[axis] * d1, pmax[axis]});
    }
}
