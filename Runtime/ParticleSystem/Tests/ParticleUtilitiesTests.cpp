/*
 * Checks the particle helpers for seeds, inverse lerp, curve-space matrices and world-space motion
 * against hand-worked values or a defining property, such as a matrix times its inverse giving the
 * identity. SomeLocalToWorld supplies one lopsided transform, so that a swapped matrix shows up.
 * Results that should be plain copies are compared exactly, computed ones within 1e-5.
 */
#include <gtest/gtest.h>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemUtils.h"

namespace
{
// A rotation, a translation and a scale: nothing about it is symmetric.
Matrix4x4f SomeLocalToWorld()
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(3, -2, 5), AxisAngleToQuaternion(Normalize(Vector3f(1, 2, 3)), 0.7f), Vector3f(2, 1, 0.5f));
    return m;
}

void ExpectIdentity(const Matrix4x4f& m, const char* what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(Matrix4x4f::identity[i], m[i], 1e-5f) << what << " element " << i;
}

void ExpectSame(const Matrix4x4f& a, const Matrix4x4f& b, const char* what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(a[i], b[i]) << what << " element " << i;
}
} // namespace

TEST(ParticleUtilities, TheGlobalSeedCounterCountsOnFrom4919)
{
    // The counter is global, so without this reset the result would depend on the tests run
    // before. The getter steps first and then returns, which makes the first value 4920.
    ResetGlobalRandomSeed();
    EXPECT_EQ(4920u, GetGlobalRandomSeed());
    EXPECT_EQ(4921u, GetGlobalRandomSeed());
    ResetGlobalRandomSeed();
    EXPECT_EQ(4920u, GetGlobalRandomSeed());
}

TEST(ParticleUtilities, InverseLerpMapsTheRangeOntoZeroToOne)
{
    // For the range 2 to 6 the scale is 1 / (6 - 2) = 0.25 and the offset -2 × 0.25 = -0.5. These
    // values are exact in binary, which allows the exact comparisons below.
    const Vector2f scaleOffset = CalculateInverseLerpOffsetScale(Vector2f(2, 6));
    EXPECT_EQ(Vector2f(0.25f, -0.5f), scaleOffset);
    EXPECT_EQ(0.0f, 2 * scaleOffset.x + scaleOffset.y);
    EXPECT_EQ(1.0f, 6 * scaleOffset.x + scaleOffset.y);
}

TEST(ParticleUtilities, TheCurveSpaceMatrixIsTheTransformOrItsInverseWhenTheSpacesDiffer)
{
    const Matrix4x4f localToWorld = SomeLocalToWorld();
    Matrix4x4f out, product;

    // A local system with world-space curves: back into local space.
    EXPECT_TRUE(GetTransformationMatrix(out, false, true, localToWorld));
    // The inverse carries rounding, so it is checked through its product with the original, within
    // a tolerance.
    MultiplyMatrices4x4(&localToWorld, &out, &product);
    ExpectIdentity(product, "local system, world curves");

    EXPECT_TRUE(GetTransformationMatrix(out, true, false, localToWorld));
    ExpectSame(localToWorld, out, "world system, local curves");

    for (bool world : {false, true})
    {
        // Filled with another matrix first, so that a helper which returns false without writing
        // the identity is noticed.
        out = localToWorld;
        EXPECT_FALSE(GetTransformationMatrix(out, world, world, localToWorld));
        ExpectSame(Matrix4x4f::identity, out, "same spaces");
    }

    // When the spaces differ, one of the pair is localToWorld itself and the other its inverse;
    // swapping the flags swaps their roles.
    Matrix4x4f toSystem, toCurve;
    EXPECT_TRUE(GetTransformationMatrices(toSystem, toCurve, true, false, localToWorld));
    ExpectSame(localToWorld, toSystem, "world system: to the system");
    MultiplyMatrices4x4(&toSystem, &toCurve, &product);
    ExpectIdentity(product, "world system: both ways");
    EXPECT_TRUE(GetTransformationMatrices(toSystem, toCurve, false, true, localToWorld));
    ExpectSame(localToWorld, toCurve, "local system: to the curves");
    MultiplyMatrices4x4(&toCurve, &toSystem, &product);
    ExpectIdentity(product, "local system: both ways");
    EXPECT_FALSE(GetTransformationMatrices(toSystem, toCurve, true, true, localToWorld));
    ExpectSame(Matrix4x4f::identity, toSystem, "same spaces: to the system");
    ExpectSame(Matrix4x4f::identity, toCurve, "same spaces: to the curves");
}

TEST(ParticleUtilities, PositionAndVelocityAreInWorldSpaceForBothSimulationSpaces)
{
    ParticleSystemParticles particles;
    particles.array_resize(2);
    // The particle under test sits at index 1, so the index argument has to be honoured.
    particles.position[1] = Vector3f(1, 2, 3);
    particles.velocity[1] = Vector3f(0, 1, 0);
    particles.animatedVelocity[1] = Vector3f(1, 0, 0);
    ParticleSystemReadOnlyState readOnly;
    ParticleSystemState state;
    state.localToWorld = SomeLocalToWorld();

    Vector3f position, velocity;
    readOnly.moveWithTransform = false;
    CalculatePositionAndVelocity(position, velocity, readOnly, state, particles, 1);
    EXPECT_EQ(Vector3f(1, 2, 3), position);
    // The sum of the particle's own velocity (0, 1, 0) and its animated velocity (1, 0, 0).
    EXPECT_EQ(Vector3f(1, 1, 0), velocity);

    readOnly.moveWithTransform = true;
    CalculatePositionAndVelocity(position, velocity, readOnly, state, particles, 1);
    EXPECT_EQ(state.localToWorld.MultiplyPoint3(Vector3f(1, 2, 3)), position);
    // A direction: the translation plays no part.
    const Vector3f direction = state.localToWorld.MultiplyPoint3(Vector3f(1, 1, 0)) - state.localToWorld.GetPosition();
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(direction[i], velocity[i], 1e-5f) << i;
}
