// The legacy emitter that places new particles on a mesh (class 87): at its
// vertices, in order or at random, or at random points of its triangles,
// pushed along the surface normal. Its random values come from
// gMeshEmitterRand. A mesh it cannot read safely counts as no mesh: the
// particles are born at the emitter.
#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/ParticlesLegacy/ParticleEmitter.h"

class Mesh;

// Float triples at a byte stride; null for an absent channel.
struct LegacyStridedVectors
{
    const uint8_t* data;
    size_t stride;
    Vector3f operator[](size_t i) const;
};

class MeshParticleEmitter : public ParticleEmitter
{
public:
    MeshParticleEmitter(MemLabelId label, ObjectCreationMode mode);
    ~MeshParticleEmitter() override;

    int GetClassIDVirtualInternal() const override { return 87; }
    static int GetClassIDStatic() { return 87; }
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    void Reset() override;
    // The emitter's fields, then the two modes, the normal speeds and "m_Mesh".
    DECLARE_OBJECT_SERIALIZE()

    void SetupParticles(ParticleArray& particles, const Vector3f& velocityOffset, const Matrix3x3f& localRotation, int firstIndex) override;
    void SetupParticle(int vertexIndex, Particle& particle, const Vector3f& velocityOffset, const Matrix3x3f& scaleMatrix,
                       const Matrix3x3f& localRotation, const Matrix3x3f& normalMatrix, float deltaTime,
                       const LegacyStridedVectors& vertices, const LegacyStridedVectors& normals);
    void SetupParticleTri(Particle& particle, const Vector3f& velocityOffset, const Matrix3x3f& scaleMatrix,
                          const Matrix3x3f& localRotation, const Matrix3x3f& normalMatrix, float deltaTime,
                          const LegacyStridedVectors& vertices, const LegacyStridedVectors& normals, const uint16_t* indices,
                          int triangleCount);
    void SetupParticleStrip(Particle& particle, const Vector3f& velocityOffset, const Matrix3x3f& scaleMatrix,
                            const Matrix3x3f& localRotation, const Matrix3x3f& normalMatrix, float deltaTime,
                            const LegacyStridedVectors& vertices, const LegacyStridedVectors& normals, const uint16_t* indices,
                            int indexCount);

    bool m_InterpolateTriangles;
    bool m_Systematic; // takes precedence over m_InterpolateTriangles
    float m_MinNormalVelocity;
    float m_MaxNormalVelocity;
    int m_VertexIndex; // the next vertex of systematic emission; not stored
    PPtr<Mesh> m_Mesh;

private:
    // What follows the shape point p and the unit normal n (both already
    // through the scale and normal matrices): position, velocities, rotation,
    // spin, colour and size.
    void FinishParticle(Particle& particle, const Vector3f& p, const Vector3f& n, const Vector3f& velocityOffset,
                        const Matrix3x3f& localRotation, float deltaTime);
};
