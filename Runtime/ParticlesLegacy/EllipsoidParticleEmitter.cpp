/*
 * Scatters newborn particles through an ellipsoidal shell and gives each a life, velocity, spin,
 * colour and size. SetupParticles walks the array from firstIndex on, hands each entry to
 * SetupParticle and then grows the emitter's bounds by the resulting position. SetupParticle draws
 * from gEllipsoidEmitterRand, which the emitters of this class share, in statement order, so
 * adding, removing or moving a draw alters the particles that follow. InitializeClass hooks the
 * generator's reset function to scene loading and CleanupClass unhooks it.
 */
#include "Runtime/ParticlesLegacy/EllipsoidParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
const float kTwoPi = 2.0f * 3.14159265358979f;

// A length divided by; terms whose length is this small vanish.
Vector3f TermOrZero(const Vector3f& direction, float length, float scale)
{
    return length > 0.00001f ? direction / length * scale : Vector3f::zero;
}
} // namespace

EllipsoidParticleEmitter::EllipsoidParticleEmitter(MemLabelId label, ObjectCreationMode mode)
    : ParticleEmitter(label, mode), m_Ellipsoid(1.0f, 1.0f, 1.0f), m_MinEmitterRange(0.0f)
{
}

EllipsoidParticleEmitter::~EllipsoidParticleEmitter() {}

Object* EllipsoidParticleEmitter::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(EllipsoidParticleEmitter, label)(label, mode);
}

void EllipsoidParticleEmitter::RegisterClass()
{
    // The base must be known before class 15 can name it as parent; the test keeps it from being
    // registered again when it already is.
    if (Object::ClassIDToRTTI(88) == nullptr)
        ParticleEmitter::RegisterClass();
    Object::RegisterClass(15, 88, "EllipsoidParticleEmitter", sizeof(EllipsoidParticleEmitter), PRODUCE, false, false);
}

void EllipsoidParticleEmitter::InitializeClass()
{
    GlobalCallbacks::Get().afterSceneLoaded.Register(ResetEllipsoidEmitterRand);
}

void EllipsoidParticleEmitter::CleanupClass()
{
    GlobalCallbacks::Get().afterSceneLoaded.Unregister(ResetEllipsoidEmitterRand);
}

template <class TransferFunction> void EllipsoidParticleEmitter::Transfer(TransferFunction& transfer)
{
    ParticleEmitter::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_Ellipsoid, "m_Ellipsoid", kMetaReferenceDisplay);
    transfer.Transfer(m_MinEmitterRange, "m_MinEmitterRange");
}

IMPLEMENT_OBJECT_SERIALIZE(EllipsoidParticleEmitter)

void EllipsoidParticleEmitter::SetupParticles(ParticleArray& particles, const Vector3f& velocityOffset, const Matrix3x3f& localRotation,
                                              int firstIndex)
{
    const float deltaTime = FrameDeltaTime();
    for (size_t i = static_cast<size_t>(firstIndex); i < particles.size(); ++i)
    {
        SetupParticle(particles[i], velocityOffset, localRotation, deltaTime);
        m_PrivateInfo.aabb.Encapsulate(particles[i].position);
    }
}

void EllipsoidParticleEmitter::SetupParticle(Particle& particle, const Vector3f& velocityOffset, const Matrix3x3f& localRotation,
                                             float deltaTime)
{
    Rand& rand = gEllipsoidEmitterRand;
    const Matrix3x3f& L = localRotation;
    // 1-4: life, then the spread along the batch velocity and the emitter's path.
    InitParticleEnergy(rand, particle, deltaTime);
    // Two separate draws spread the batch from here: one slides it along velocityOffset by part of
    // deltaTime, the other along the emitter's own move, so a fast emitter leaves a trail instead
    // of clumps.
    particle.position = m_PrevEmitterPos;
    const float t = (1.0f - rand.GetFloat()) * deltaTime;
    particle.position += velocityOffset * t;
    particle.position += (m_EmitterPos - m_PrevEmitterPos) * rand.GetFloat();

    // 5: a point in the shell.
    const float z = 1.0f - 2.0f * rand.GetFloat();
    // With z even over -1..1, an even angle around the axis covers the unit sphere without
    // crowding the poles.
    const float angle = (1.0f - rand.GetFloat()) * kTwoPi;
    const float r = rand.GetFloat();
    // The cube root makes up for volume growing with the radius. At range 0, r = 0.875 leaves
    // 0.125 and a shell of 0.5; at range 1 the shell is 1 whatever r is. A range of 0.5 has its
    // inner edge at about 0.79 of the semi-axes, not at 0.5.
    const float shell = std::pow(r * m_MinEmitterRange + (1.0f - r), 0.33333334f);
    // Rounding could take z * z past 1, and the root of a negative number is NaN, hence the floor
    // at 0.
    const float ring = std::sqrt(std::max(0.0f, 1.0f - z * z));
    const Vector3f local(std::cos(angle) * ring * m_Ellipsoid.x * shell, std::sin(angle) * ring * m_Ellipsoid.y * shell,
                         z * m_Ellipsoid.z * shell);
    particle.position += L.MultiplyVector3(local);

    // 6-7: the batch velocity and a random one inside a sphere.
    particle.velocity = velocityOffset;
    const float z2 = 1.0f - 2.0f * rand.GetFloat();
    const float angle2 = (1.0f - rand.GetFloat()) * kTwoPi;
    const float radius = std::pow(rand.GetFloat(), 0.33333334f);
    const float ring2 = std::sqrt(std::max(0.0f, 1.0f - z2 * z2));
    particle.velocity += L.MultiplyVector3(Vector3f(std::cos(angle2) * ring2 * radius * rndVelocity.x,
                                                    std::sin(angle2) * ring2 * radius * rndVelocity.y, z2 * radius * rndVelocity.z));

    // 8-9: rotation and spin.
    particle.rotation = rndRotation ? (1.0f - rand.GetFloat()) * kTwoPi : 0.0f;
    const float spin = rand.GetFloat();
    // Degrees in, radians out: rndAngularVelocity 90, angularVelocity 30 and spin 0.25 give 67.5 -
    // 22.5 + 30 = 75 degrees, about 1.31 radians per second.
    particle.angularVelocity = ((1.0f - spin) * rndAngularVelocity - spin * rndAngularVelocity + angularVelocity) / 360.0f * kTwoPi;

    // 10: the tangent terms from the unrotated point.
    const float X = local.x, Y = local.y, Z = local.z;
    particle.velocity += L.MultiplyVector3(TermOrZero(Vector3f(Z, 0.0f, -X), std::sqrt(Z * Z + X * X), tangentVelocity.x));
    particle.velocity += L.MultiplyVector3(TermOrZero(Vector3f(X, 0.0f, -Y), std::sqrt(X * X + Y * Y), tangentVelocity.y));
    particle.velocity += L.MultiplyVector3(TermOrZero(local, std::sqrt(X * X + Y * Y + Z * Z), tangentVelocity.z));

    // 11-12: colour and size.
    particle.color = ColorRGBA32(255, 255, 255, 255);
    const float s = rand.GetFloat();
    particle.size = (1.0f - s) * maxSize + s * minSize;
}

void RegisterClass_EllipsoidParticleEmitter()
{
    RegisterInitializeClassCallback(15, EllipsoidParticleEmitter::RegisterClass, EllipsoidParticleEmitter::InitializeClass, nullptr,
                                    EllipsoidParticleEmitter::CleanupClass);
}
