/*
 * Places newborn particles on a mesh's first submesh and pushes them along its normals.
 * SetupParticles builds the scale and normal matrices once per batch, has FindUsableMesh vet the
 * mesh, then picks a vertex, a triangle or a strip window for each particle. The three setup
 * methods differ in how they choose the shape point and normal; they all end in FinishParticle,
 * which draws the rest. The element reads do no bounds checks of their own and rely on that
 * vetting. Draws come from the shared gMeshEmitterRand, so their order decides the outcome, and
 * m_VertexIndex carries systematic emission on from one batch to the next.
 */
#include "Runtime/ParticlesLegacy/MeshParticleEmitter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const float kMeshTwoPi = 2.0f * 3.14159265358979f;

// An integer in [lo, hi) from the next raw value.
int DrawMeshInt(int lo, int hi)
{
    // The span must be above zero, or the modulo divides by zero. With lo 2, hi 5 and a raw value
    // of 7 the result is 2 + 7 % 3 = 3.
    return lo + static_cast<int>(gMeshEmitterRand.Get() % static_cast<uint32_t>(hi - lo));
}

bool Distinct(uint16_t a, uint16_t b, uint16_t c)
{
    // All three pairs need testing: 4, 5, 4 passes the first two and is still only a line.
    return a != b && b != c && a != c;
}

// The normal through the normal matrix, of unit length (zero stays zero).
Vector3f BendNormal(const Matrix3x3f& normalMatrix, const Vector3f& n)
{
    const Vector3f bent = normalMatrix.MultiplyVector3(n);
    const float length = Magnitude(bent);
    // Scaling changes a normal's length; dividing it out keeps the normal speeds independent of
    // the object's scale. The test avoids a division by zero.
    return length > 0.0f ? bent / length : Vector3f::zero;
}

// What of a mesh the emitter reads, once it has been found safe to read.
struct UsableMesh
{
    LegacyStridedVectors vertices{nullptr, 0};
    LegacyStridedVectors normals{nullptr, 0};
    // Borrowed from the mesh, like the two vector views: nothing here owns or frees the data, so
    // it is meant to live no longer than one batch.
    const uint16_t* indices = nullptr;
    int indexCount = 0;
    int vertexCount = 0;
    GfxPrimitiveType topology = kPrimitiveTriangles;
};

// Whether the mesh can be emitted from: a first submesh with indices that all
// name vertices, positions of at least three floats, and for triangles at
// least one whole triangle (for strips one that is not degenerate).
bool FindUsableMesh(Mesh* mesh, UsableMesh& out)
{
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0)
        return false;
    const SubMesh& submesh = mesh->GetSubMesh(0);
    if (submesh.indexCount == 0)
        return false;
    const uint16_t* indices = mesh->GetSubMeshIndicesChecked(0, "Mesh particle emitter");
    const VertexData& data = mesh->GetVertexData();
    const ChannelInfo& positions = data.GetChannel(kShaderChannelVertex);
    const uint8_t* positionData = data.GetChannelDataPtr(kShaderChannelVertex);
    // Elements are later copied out as three raw floats, so any other format or fewer components
    // would be misread.
    if (indices == nullptr || positionData == nullptr || positions.format != kFormatFloat32 || positions.dimension < 3)
        return false;
    const int vertexCount = static_cast<int>(data.GetVertexCount());
    const int indexCount = static_cast<int>(submesh.indexCount);
    // Later reads go straight from index to vertex. With 4 vertices an index of 3 passes and 4
    // rejects the whole mesh. As there is at least one index, passing also proves at least one
    // vertex.
    for (int i = 0; i < indexCount; ++i)
        if (indices[i] >= vertexCount)
            return false;
    if (submesh.topology == kPrimitiveTriangles && indexCount < 3)
        return false;
    // Without a window of three different indices the search in SetupParticleStrip would never
    // end. The strip 0, 1, 1, 2, 3 qualifies through its last window 1, 2, 3; the strip 0, 0, 1, 1
    // has none.
    if (submesh.topology == kPrimitiveTriangleStrip)
    {
        bool whole = false;
        for (int k = 2; k < indexCount && !whole; ++k)
            whole = Distinct(indices[k - 2], indices[k - 1], indices[k]);
        if (!whole)
            return false;
    }
    // The result is filled in only after the last rejection, so a refused mesh leaves it at its
    // defaults.
    out.vertices = LegacyStridedVectors{positionData, data.GetChannelStride(kShaderChannelVertex)};
    const ChannelInfo& normals = data.GetChannel(kShaderChannelNormal);
    const uint8_t* normalData = data.GetChannelDataPtr(kShaderChannelNormal);
    // Normals are optional: when they are absent or in another format the view stays null, and
    // particles get no push along the surface.
    if (normalData != nullptr && normals.format == kFormatFloat32 && normals.dimension >= 3)
        out.normals = LegacyStridedVectors{normalData, data.GetChannelStride(kShaderChannelNormal)};
    out.indices = indices;
    out.indexCount = indexCount;
    out.vertexCount = vertexCount;
    out.topology = submesh.topology;
    return true;
}
} // namespace

Vector3f LegacyStridedVectors::operator[](size_t i) const
{
    Vector3f v;
    // Copying bytes puts no alignment demand on the vertex data. A stride of 0 yields the same
    // element for every index, which the fallback point in SetupParticles relies on.
    std::memcpy(&v, data + i * stride, sizeof(v));
    return v;
}

MeshParticleEmitter::MeshParticleEmitter(MemLabelId label, ObjectCreationMode mode)
    : ParticleEmitter(label, mode), m_InterpolateTriangles(false), m_Systematic(false), m_MinNormalVelocity(0.0f),
      m_MaxNormalVelocity(0.0f), m_VertexIndex(0)
{
}

MeshParticleEmitter::~MeshParticleEmitter() {}

Object* MeshParticleEmitter::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(MeshParticleEmitter, label)(label, mode);
}

void MeshParticleEmitter::RegisterClass()
{
    // The base class has to exist before 87 can be registered under it, and another emitter class
    // may have registered it already.
    if (Object::ClassIDToRTTI(88) == nullptr)
        ParticleEmitter::RegisterClass();
    Object::RegisterClass(87, 88, "MeshParticleEmitter", sizeof(MeshParticleEmitter), PRODUCE, false, false);
}

void MeshParticleEmitter::InitializeClass()
{
    GlobalCallbacks::Get().afterSceneLoaded.Register(ResetRandSeedForMeshParticleEmitter);
}

void MeshParticleEmitter::CleanupClass()
{
    GlobalCallbacks::Get().afterSceneLoaded.Unregister(ResetRandSeedForMeshParticleEmitter);
}

void MeshParticleEmitter::Reset()
{
    // The base resets its own fields first. m_Mesh and m_VertexIndex keep their values here;
    // SetupParticles brings an index that no longer fits back to 0.
    ParticleEmitter::Reset();
    m_InterpolateTriangles = false;
    m_Systematic = false;
    m_MinNormalVelocity = 0.0f;
    m_MaxNormalVelocity = 0.0f;
}

template <class TransferFunction> void MeshParticleEmitter::Transfer(TransferFunction& transfer)
{
    ParticleEmitter::Transfer(transfer);
    transfer.Transfer(m_InterpolateTriangles, "m_InterpolateTriangles");
    transfer.Transfer(m_Systematic, "m_Systematic");
    // Pads after the two one-byte flags so that the floats start aligned; the call's place is part
    // of the stored layout.
    transfer.Align();
    transfer.Transfer(m_MinNormalVelocity, "m_MinNormalVelocity");
    transfer.Transfer(m_MaxNormalVelocity, "m_MaxNormalVelocity");
    transfer.Transfer(m_Mesh, "m_Mesh");
}

IMPLEMENT_OBJECT_SERIALIZE(MeshParticleEmitter)

void MeshParticleEmitter::SetupParticles(ParticleArray& particles, const Vector3f& velocityOffset, const Matrix3x3f& localRotation,
                                         int firstIndex)
{
    Mesh* mesh = m_Mesh;
    Matrix4x4f scale4;
    // Stays the identity when there is no transform, so the mesh is then used at its own size.
    scale4.SetIdentity();
    if (Transform* transform = QueryTransform())
        transform->CalculateTransformMatrixScaleDelta(scale4);
    const Matrix3x3f S(scale4);
    Matrix3x3f N = localRotation * S;
    // The inverse transpose keeps normals perpendicular under uneven scale. With scale (2, 1, 1)
    // and no rotation, normal (1, 1, 0) becomes (0.5, 1, 0), still at right angles to the surface
    // direction (1, -1, 0), now (2, -1, 0). The rotation is included, so bent normals need no
    // further turning.
    N.InvertTranspose();
    const float deltaTime = FrameDeltaTime();
    const size_t end = particles.size();
    const size_t first = static_cast<size_t>(std::max(firstIndex, 0));

    UsableMesh usable;
    if (!FindUsableMesh(mesh, usable))
    {
        // Born at the emitter as a point.
        const Vector3f origin = Vector3f::zero;
        // A single zero vector at stride 0 lets the ordinary vertex path serve here, so these
        // particles still get their random life, velocity, spin and size.
        const LegacyStridedVectors point{reinterpret_cast<const uint8_t*>(&origin), 0};
        const LegacyStridedVectors none{nullptr, 0};
        for (size_t i = first; i < end; ++i)
        {
            SetupParticle(0, particles[i], velocityOffset, S, localRotation, N, deltaTime, point, none);
            m_PrivateInfo.aabb.Encapsulate(particles[i].position);
        }
        return;
    }
    for (size_t i = first; i < end; ++i)
    {
        Particle& particle = particles[i];
        if (m_Systematic)
        {
            if (usable.vertexCount == 0)
                return;
            // The index outlives the batch and the mesh may have changed since: 10 on a mesh of 4
            // vertices starts over at 0.
            if (m_VertexIndex >= usable.vertexCount || m_VertexIndex < 0)
                m_VertexIndex = 0;
            SetupParticle(m_VertexIndex, particle, velocityOffset, S, localRotation, N, deltaTime, usable.vertices, usable.normals);
            // With 3 vertices and a start at 2, four particles take vertices 2, 0, 1, 2 and the
            // next batch begins at 0.
            if (++m_VertexIndex >= usable.vertexCount)
                m_VertexIndex = 0;
        }
        else if (m_InterpolateTriangles)
        {
            if (usable.topology == kPrimitiveTriangles)
                SetupParticleTri(particle, velocityOffset, S, localRotation, N, deltaTime, usable.vertices, usable.normals, usable.indices,
                                 usable.indexCount / 3);
            else if (usable.topology == kPrimitiveTriangleStrip)
                SetupParticleStrip(particle, velocityOffset, S, localRotation, N, deltaTime, usable.vertices, usable.normals,
                                   usable.indices, usable.indexCount);
            else
                continue;
        }
        else
        {
            if (usable.vertexCount == 0)
                return;
            // Here the vertex is drawn before the particle's life, whereas the triangle and strip
            // paths set the life first; swapping the order would change the sequence.
            const int vertex = DrawMeshInt(0, usable.vertexCount);
            SetupParticle(vertex, particle, velocityOffset, S, localRotation, N, deltaTime, usable.vertices, usable.normals);
        }
        m_PrivateInfo.aabb.Encapsulate(particle.position);
    }
}

void MeshParticleEmitter::FinishParticle(Particle& particle, const Vector3f& p, const Vector3f& n, const Vector3f& velocityOffset,
                                         const Matrix3x3f& localRotation, float deltaTime)
{
    Rand& rand = gMeshEmitterRand;
    const Matrix3x3f& L = localRotation;
    particle.position = m_PrevEmitterPos;
    const float t = (1.0f - rand.GetFloat()) * deltaTime;
    particle.position += velocityOffset * t;
    particle.position += (m_EmitterPos - m_PrevEmitterPos) * rand.GetFloat();
    // The point is scaled but not yet rotated, unlike n, which the normal matrix has already
    // turned.
    particle.position += L.MultiplyVector3(p);

    const float r = rand.GetFloat();
    // A draw of 0 gives the maximum and 1 the minimum: speeds 1 to 5 with r = 0.25 give 0.25 +
    // 3.75 = 4. With a zero normal the speed has no effect, but its draw is still taken.
    const float speed = r * m_MinNormalVelocity + (1.0f - r) * m_MaxNormalVelocity;
    particle.velocity = velocityOffset + n * speed;

    const float z2 = 1.0f - 2.0f * rand.GetFloat();
    const float angle2 = (1.0f - rand.GetFloat()) * kMeshTwoPi;
    // The cube root fills the ball evenly instead of crowding its centre: a draw of 0.125 gives
    // radius 0.5. Scaling by rndVelocity then stretches the ball along the emitter's axes.
    const float radius = std::pow(rand.GetFloat(), 0.33333334f);
    const float ring = std::sqrt(std::max(0.0f, 1.0f - z2 * z2));
    particle.velocity += L.MultiplyVector3(Vector3f(std::cos(angle2) * ring * radius * rndVelocity.x,
                                                    std::sin(angle2) * ring * radius * rndVelocity.y, z2 * radius * rndVelocity.z));

    // No value is drawn when rndRotation is off, so switching it shifts every later draw in the
    // sequence.
    particle.rotation = rndRotation ? (1.0f - rand.GetFloat()) * kMeshTwoPi : 0.0f;
    const float spin = rand.GetFloat();
    particle.angularVelocity = ((1.0f - spin) * rndAngularVelocity - spin * rndAngularVelocity + angularVelocity) / 360.0f * kMeshTwoPi;
    particle.color = ColorRGBA32(255, 255, 255, 255);
    const float s = rand.GetFloat();
    // Runs from maxSize at 0 down to minSize at 1: sizes 1 to 3 with s = 0.25 give 2.5.
    particle.size = (1.0f - s) * maxSize + s * minSize;
}

void MeshParticleEmitter::SetupParticle(int vertexIndex, Particle& particle, const Vector3f& velocityOffset, const Matrix3x3f& scaleMatrix,
                                        const Matrix3x3f& localRotation, const Matrix3x3f& normalMatrix, float deltaTime,
                                        const LegacyStridedVectors& vertices, const LegacyStridedVectors& normals)
{
    // The life comes first, ahead of the draws in FinishParticle.
    InitParticleEnergy(gMeshEmitterRand, particle, deltaTime);
    const Vector3f p = scaleMatrix.MultiplyVector3(vertices[vertexIndex]);
    const Vector3f n = normals.data != nullptr ? BendNormal(normalMatrix, normals[vertexIndex]) : Vector3f::zero;
    FinishParticle(particle, p, n, velocityOffset, localRotation, deltaTime);
}

namespace
{
// A random point of the triangle and its interpolated normal.
void PointOnTriangle(uint16_t i0, uint16_t i1, uint16_t i2, const LegacyStridedVectors& vertices, const LegacyStridedVectors& normals,
                     Vector3f& point, Vector3f& normal)
{
    float a = gMeshEmitterRand.GetFloat();
    float b = gMeshEmitterRand.GetFloat();
    // Folds the far half of the unit square back onto the triangle, keeping the spread even. Draws
    // 0.75 and 0.5 become 0.25 and 0.5, leaving c = 0.25; unfolded, c would be -0.25 and the point
    // would lie outside.
    if (a + b > 1.0f)
    {
        a = 1.0f - a;
        b = 1.0f - b;
    }
    const float c = 1.0f - a - b;
    point = vertices[i0] * a + vertices[i1] * b + vertices[i2] * c;
    // The blend of unit normals is generally shorter than 1; the callers pass it through
    // BendNormal, which restores the length.
    normal = normals.data != nullptr ? normals[i0] * a + normals[i1] * b + normals[i2] * c : Vector3f::zero;
}
} // namespace

void MeshParticleEmitter::SetupParticleTri(Particle& particle, const Vector3f& velocityOffset, const Matrix3x3f& scaleMatrix,
                                           const Matrix3x3f& localRotation, const Matrix3x3f& normalMatrix, float deltaTime,
                                           const LegacyStridedVectors& vertices, const LegacyStridedVectors& normals,
                                           const uint16_t* indices, int triangleCount)
{
    InitParticleEnergy(gMeshEmitterRand, particle, deltaTime);
    // Triangles are chosen by number, not by area, so a small one receives as many particles on
    // average as a large one.
    const int t = triangleCount > 0 ? DrawMeshInt(0, triangleCount) : 0;
    Vector3f point, normal;
    PointOnTriangle(indices[3 * t], indices[3 * t + 1], indices[3 * t + 2], vertices, normals, point, normal);
    const Vector3f n = normals.data != nullptr ? BendNormal(normalMatrix, normal) : Vector3f::zero;
    FinishParticle(particle, scaleMatrix.MultiplyVector3(point), n, velocityOffset, localRotation, deltaTime);
}

void MeshParticleEmitter::SetupParticleStrip(Particle& particle, const Vector3f& velocityOffset, const Matrix3x3f& scaleMatrix,
                                             const Matrix3x3f& localRotation, const Matrix3x3f& normalMatrix, float deltaTime,
                                             const LegacyStridedVectors& vertices, const LegacyStridedVectors& normals,
                                             const uint16_t* indices, int indexCount)
{
    InitParticleEnergy(gMeshEmitterRand, particle, deltaTime);
    // The caller made sure the strip has a whole triangle, so the scans end.
    int k = DrawMeshInt(2, indexCount);
    while (!Distinct(indices[k - 2], indices[k - 1], indices[k]))
    {
        // Scan on from a new start; past the strip's end, draw again.
        int m = DrawMeshInt(0, indexCount - 2);
        while (m + 2 < indexCount && !Distinct(indices[m], indices[m + 1], indices[m + 2]))
            ++m;
        // A scan that ran off the end leaves k on its degenerate window, so the outer loop goes
        // round again; the number of draws per particle therefore varies.
        if (m + 2 < indexCount)
            k = m + 2;
    }
    Vector3f point, normal;
    PointOnTriangle(indices[k - 2], indices[k - 1], indices[k], vertices, normals, point, normal);
    const Vector3f n = normals.data != nullptr ? BendNormal(normalMatrix, normal) : Vector3f::zero;
    FinishParticle(particle, scaleMatrix.MultiplyVector3(point), n, velocityOffset, localRotation, deltaTime);
}

void RegisterClass_MeshParticleEmitter()
{
    RegisterInitializeClassCallback(87, MeshParticleEmitter::RegisterClass, MeshParticleEmitter::InitializeClass, nullptr,
                                    MeshParticleEmitter::CleanupClass);
}
