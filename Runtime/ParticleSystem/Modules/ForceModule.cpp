/*
 * Pushes particles with a force vector read from three curves at their normalized age, either one
 * step at a time or in closed form. Update is the stepped path: it chooses between fresh random
 * draws, one constant step shared by the whole range, and ForceUpdateTpl with a single evaluation
 * mode for the three axes. UpdateProcedural is the closed form: it integrates copies of the curves
 * once and twice and passes them to UpdateProceduralTpl, so no earlier frame is needed. Both ask
 * GetTransformationMatrix whether the force must be converted. CalculateProceduralBounds bounds
 * the displacement with the same double integral.
 */
#include "Runtime/ParticleSystem/Modules/ForceModule.h"

#include "Runtime/Geometry/AABB.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemUtils.h"

namespace
{
// Combined with the particle's own seed in both the stepped and the closed-form path, so a
// particle that draws gets the same three blend values from frame to frame and in either path.
// Changing it in one place only would make the two paths disagree.
const uint32_t kForceRandomOffset = 0x12460F3Bu;

bool IsForceRandomState(short state)
{
    return state == kMinMaxTwoCurves || state == kMinMaxTwoScalars;
}

// One kMode evaluates x, y and z alike, so the caller must pick a mode that suits all three
// curves.
template <ParticleSystemCurveEvalMode kMode>
void ForceUpdateTpl(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z, ParticleSystemParticles& particles, size_t fromIndex,
                    size_t toIndex, bool transform, const Matrix4x4f& matrix, float dt)
{
    for (size_t i = fromIndex; i < toIndex; ++i)
    {
        const float t = NormalizedAge(particles.lifetime[i], particles.startLifetime[i]);
        Vector3f r(0.0f, 0.0f, 0.0f);
        if constexpr (kMode != kCurveEvalOptimized)
            r = Random3FromSeed(particles.randomSeed[i], kForceRandomOffset);
        Vector3f f(EvaluateCurveInMode<kMode>(x, t, r.x), EvaluateCurveInMode<kMode>(y, t, r.y), EvaluateCurveInMode<kMode>(z, t, r.z));
        // The finished vector is converted, not the single axis values, because a rotation mixes
        // the axes.
        if (transform)
            f = matrix.MultiplyVector3(f);
        particles.velocity[i] += f * dt;
    }
}

// The double-integrated and the integrated pairs of the three axes.
struct OptimizedForceCurves
{
    MinMaxOptimizedPolyCurves twice[3];
    MinMaxOptimizedPolyCurves once[3];

    // Blends the lower and the upper curve by r: 0 gives the lower, 1 the upper, and r = 0.25
    // between 2 and 6 gives 3. Meaningful only once "twice" has been double-integrated.
    float Position(int a, float t, float r) const
    {
        return (1.0f - r) * twice[a].min.EvaluateDoubleIntegrated(t) + r * twice[a].max.EvaluateDoubleIntegrated(t);
    }
    float Velocity(int a, float t, float r) const
    {
        return (1.0f - r) * once[a].min.EvaluateIntegrated(t) + r * once[a].max.EvaluateIntegrated(t);
    }
};

// Offers the same members as OptimizedForceCurves for curves outside the optimized form, so that
// UpdateProceduralTpl accepts either type.
struct GeneralForceCurves
{
    MinMaxPolyCurves twice[3];
    MinMaxPolyCurves once[3];

    float Position(int a, float t, float r) const { return EvaluateDoubleIntegrated(twice[a], t, r); }
    float Velocity(int a, float t, float r) const
    {
        return (1.0f - r) * once[a].min.EvaluateIntegrated(t) + r * once[a].max.EvaluateIntegrated(t);
    }
};

// kSingle: every axis holds one curve (its lower curve is the upper one), so
// no random value is drawn and only the upper curves are evaluated.
template <bool kSingle, class Curves>
void UpdateProceduralTpl(const Curves& curves, ParticleSystemParticles& particles, const Matrix4x4f& matrix, bool transform)
{
    const size_t count = particles.array_size();
    for (size_t i = 0; i < count; ++i)
    {
        const float lifetime = particles.startLifetime[i];
        const float t = NormalizedAge(particles.lifetime[i], lifetime);
        Vector3f position, velocity;
        if constexpr (kSingle)
        {
            for (int a = 0; a < 3; ++a)
            {
                position[a] = curves.twice[a].max.EvaluateDoubleIntegrated(t);
                velocity[a] = curves.once[a].max.EvaluateIntegrated(t);
            }
        }
        else
        {
            const Vector3f r = Random3FromSeed(particles.randomSeed[i], kForceRandomOffset);
            position = Vector3f(curves.Position(0, t, r.x), curves.Position(1, t, r.y), curves.Position(2, t, r.z));
            velocity = Vector3f(curves.Velocity(0, t, r.x), curves.Velocity(1, t, r.y), curves.Velocity(2, t, r.z));
        }
        // The integrals run over normalized age, so each integration brings in one factor of the
        // lifetime. A constant force of 2 on a particle of lifetime 3 at t = 0.5 integrates to 1
        // and 0.25, giving a velocity of 3 and an offset of 2.25: the same as 2 × 1.5 and ½ × 2 ×
        // 1.5².
        position *= lifetime * lifetime;
        velocity *= lifetime;
        if (transform)
        {
            position = matrix.MultiplyVector3(position);
            velocity = matrix.MultiplyVector3(velocity);
        }
        // Added, not assigned: the start position and velocity must already be in the arrays.
        particles.position[i] += position;
        particles.velocity[i] += velocity;
    }
}
} // namespace

float EvaluateDoubleIntegrated(const MinMaxPolyCurves& curves, float t, float r)
{
    return (1.0f - r) * curves.min.EvaluateDoubleIntegrated(t) + r * curves.max.EvaluateDoubleIntegrated(t);
}

void ForceModule::Update(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state,
                         ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex, float dt)
{
    Matrix4x4f matrix;
    const bool transform = GetTransformationMatrix(matrix, !readOnlyState.moveWithTransform, inWorldSpace, state.localToWorld);
    if (randomizePerFrame)
    {
        for (size_t i = fromIndex; i < toIndex; ++i)
        {
            const float t = NormalizedAge(particles.lifetime[i], particles.startLifetime[i]);
            // Three separate statements, because C++ does not fix the order in which function
            // arguments are evaluated; drawn inside the constructor call, the values could swap
            // axes between builds.
            const float r1 = random.GetFloat();
            const float r2 = random.GetFloat();
            const float r3 = random.GetFloat();
            Vector3f f(Evaluate(x, t, r1), Evaluate(y, t, r2), Evaluate(z, t, r3));
            if (transform)
                f = matrix.MultiplyVector3(f);
            particles.velocity[i] += f * dt;
        }
        return;
    }
    if (x.minMaxState == kMinMaxScalar && y.minMaxState == kMinMaxScalar && z.minMaxState == kMinMaxScalar)
    {
        Vector3f f(x.scalar, y.scalar, z.scalar);
        if (transform)
            f = matrix.MultiplyVector3(f);
        // With three constants the force depends on neither age nor seed, so it is converted and
        // scaled once for the whole range.
        const Vector3f step = f * dt;
        for (size_t i = fromIndex; i < toIndex; ++i)
            particles.velocity[i] += step;
        return;
    }
    // A single axis outside the optimized form sends all three through the slow evaluation.
    const bool optimized = x.isOptimizedCurve && y.isOptimizedCurve && z.isOptimizedCurve;
    if (optimized && IsForceRandomState(x.minMaxState) && IsForceRandomState(y.minMaxState) && IsForceRandomState(z.minMaxState))
        ForceUpdateTpl<kCurveEvalOptimizedMinMax>(x, y, z, particles, fromIndex, toIndex, transform, matrix, dt);
    else if (optimized)
        ForceUpdateTpl<kCurveEvalOptimized>(x, y, z, particles, fromIndex, toIndex, transform, matrix, dt);
    else
        ForceUpdateTpl<kCurveEvalSlow>(x, y, z, particles, fromIndex, toIndex, transform, matrix, dt);
}

void ForceModule::UpdateProcedural(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state,
                                   ParticleSystemParticles& particles) const
{
    Matrix4x4f matrix;
    const bool transform = GetTransformationMatrix(matrix, !readOnlyState.moveWithTransform, inWorldSpace, state.localToWorld);
    const MinMaxCurve* axes[3] = {&x, &y, &z};
    if (x.isOptimizedCurve && y.isOptimizedCurve && z.isOptimizedCurve)
    {
        OptimizedForceCurves curves;
        for (int a = 0; a < 3; ++a)
        {
            // Copies, since the two integrations below change curves in place and the module's own
            // polynomials must go on holding the plain force for Update.
            curves.twice[a] = axes[a]->polyCurves;
            curves.once[a] = axes[a]->polyCurves;
            curves.twice[a].DoubleIntegrate();
            curves.once[a].Integrate();
        }
        if (!IsForceRandomState(x.minMaxState) && !IsForceRandomState(y.minMaxState) && !IsForceRandomState(z.minMaxState))
            UpdateProceduralTpl<true>(curves, particles, matrix, transform);
        else
            UpdateProceduralTpl<false>(curves, particles, matrix, transform);
        return;
    }
    GeneralForceCurves curves;
    for (int a = 0; a < 3; ++a)
    {
        BuildCurves(curves.twice[a], axes[a]->editorCurves, axes[a]->scalar, axes[a]->minMaxState);
        // Copied before either integration, so that both start from the plain force.
        curves.once[a] = curves.twice[a];
        curves.twice[a].DoubleIntegrate();
        curves.once[a].Integrate();
    }
    UpdateProceduralTpl<false>(curves, particles, matrix, transform);
}

void ForceModule::CalculateProceduralBounds(MinMaxAABB& bounds, const Matrix4x4f& localToWorld, float maxLifetime) const
{
    const Vector2f rx = x.FindMinMaxDoubleIntegrated();
    const Vector2f ry = y.FindMinMaxDoubleIntegrated();
    const Vector2f rz = z.FindMinMaxDoubleIntegrated();
    const float l2 = maxLifetime * maxLifetime;
    // For example, a double integral between -1 and 0.5 with a maxLifetime of 2 gives an axis
    // range of -4 to 2.
    bounds.m_Min = Vector3f(rx.x, ry.x, rz.x) * l2;
    bounds.m_Max = Vector3f(rx.y, ry.y, rz.y) * l2;
    if (!inWorldSpace)
        return;
    Matrix4x4f worldToLocal;
    InvertMatrix4x4_General3D(localToWorld.GetPtr(), worldToLocal.GetPtr());
    // A displacement has a direction but no origin. With the translation left in, the box would be
    // shifted by the system's place in the world.
    worldToLocal.SetPosition(Vector3f::zero);
    AABB local;
    TransformAABBSlow(AABB(bounds), worldToLocal, local);
    bounds = MinMaxAABB(local.GetCenter() - local.GetExtent(), local.GetCenter() + local.GetExtent());
}
