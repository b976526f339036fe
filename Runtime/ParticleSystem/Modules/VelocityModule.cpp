#include "Runtime/ParticleSystem/Modules/VelocityModule.h"

#include "Runtime/Geometry/AABB.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemUtils.h"

namespace
{
const uint32_t kVelocityRandomOffset = 3774601268u;

template <ParticleSystemCurveEvalMode kMode>
void VelocityUpdateTpl(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z, ParticleSystemParticles& particles,
                       size_t fromIndex, size_t toIndex, bool transform, const Matrix4x4f& matrix)
{
    for (size_t i = fromIndex; i < toIndex; ++i)
    {
        const float t = NormalizedAge(particles.lifetime[i], particles.startLifetime[i]);
        Vector3f r(0.0f, 0.0f, 0.0f);
        if constexpr (kMode != kCurveEvalOptimized)
            r = Random3FromSeed(particles.randomSeed[i], kVelocityRandomOffset);
        Vector3f v(EvaluateCurveInMode<kMode>(x, t, r.x), EvaluateCurveInMode<kMode>(y, t, r.y), EvaluateCurveInMode<kMode>(z, t, r.z));
        if (transform)
            v = matrix.MultiplyVector3(v);
        particles.animatedVelocity[i] += v;
    }
}

bool IsVelocityRandomState(short state)
{
    return state == kMinMaxTwoCurves || state == kMinMaxTwoScalars;
}

// The integrated pair of each axis, optimized or general.
struct IntegratedAxes
{
    DualMinMax3DPolyCurves curves;
    bool optimized;

    float Offset(int axis, float t, float r) const
    {
        if (optimized)
        {
            const MinMaxOptimizedPolyCurves& c = axis == 0 ? curves.optimizedX : axis == 1 ? curves.optimizedY : curves.optimizedZ;
            return (1.0f - r) * c.min.EvaluateIntegrated(t) + r * c.max.EvaluateIntegrated(t);
        }
        const MinMaxPolyCurves& c = axis == 0 ? curves.x : axis == 1 ? curves.y : curves.z;
        return (1.0f - r) * c.min.EvaluateIntegrated(t) + r * c.max.EvaluateIntegrated(t);
    }
};
} // namespace

void VelocityModule::Update(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state,
                            ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex) const
{
    Matrix4x4f matrix;
    const bool transform = GetTransformationMatrix(matrix, !readOnlyState.moveWithTransform, inWorldSpace, state.localToWorld);
    if (x.minMaxState == kMinMaxScalar && y.minMaxState == kMinMaxScalar && z.minMaxState == kMinMaxScalar)
    {
        Vector3f v(x.scalar, y.scalar, z.scalar);
        if (transform)
            v = matrix.MultiplyVector3(v);
        for (size_t i = fromIndex; i < toIndex; ++i)
            particles.animatedVelocity[i] += v;
        return;
    }
    const bool optimized = x.isOptimizedCurve && y.isOptimizedCurve && z.isOptimizedCurve;
    if (optimized && IsVelocityRandomState(x.minMaxState) && IsVelocityRandomState(y.minMaxState) && IsVelocityRandomState(z.minMaxState))
        VelocityUpdateTpl<kCurveEvalOptimizedMinMax>(x, y, z, particles, fromIndex, toIndex, transform, matrix);
    else if (optimized)
        VelocityUpdateTpl<kCurveEvalOptimized>(x, y, z, particles, fromIndex, toIndex, transform, matrix);
    else
        VelocityUpdateTpl<kCurveEvalSlow>(x, y, z, particles, fromIndex, toIndex, transform, matrix);
}

void VelocityModule::UpdateProcedural(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state,
                                      ParticleSystemParticles& particles) const
{
    Matrix4x4f matrix;
    const bool transform = GetTransformationMatrix(matrix, !readOnlyState.moveWithTransform, inWorldSpace, state.localToWorld);
    IntegratedAxes axes;
    axes.optimized = x.isOptimizedCurve && y.isOptimizedCurve && z.isOptimizedCurve;
    if (axes.optimized)
    {
        axes.curves.optimizedX = x.polyCurves;
        axes.curves.optimizedY = y.polyCurves;
        axes.curves.optimizedZ = z.polyCurves;
        axes.curves.optimizedX.Integrate();
        axes.curves.optimizedY.Integrate();
        axes.curves.optimizedZ.Integrate();
    }
    else
    {
        BuildCurves(axes.curves.x, x.editorCurves, x.scalar, x.minMaxState);
        BuildCurves(axes.curves.y, y.editorCurves, y.scalar, y.minMaxState);
        BuildCurves(axes.curves.z, z.editorCurves, z.scalar, z.minMaxState);
        axes.curves.x.Integrate();
        axes.curves.y.Integrate();
        axes.curves.z.Integrate();
    }
    const size_t count = particles.array_size();
    const MinMaxCurve* axisCurves[3] = {&x, &y, &z};
    const MinMaxOptimizedPolyCurves* integrated[3] = {&axes.curves.optimizedX, &axes.curves.optimizedY, &axes.curves.optimizedZ};
    bool single = axes.optimized;
    for (int a = 0; a < 3; ++a)
        single = single && (axisCurves[a]->minMaxState == kMinMaxCurve || axisCurves[a]->minMaxState == kMinMaxScalar);
    if (single)
    {
        // One curve per axis: its lower curve is the upper one, so no random
        // value is drawn and only the upper curve is evaluated.
        for (size_t i = 0; i < count; ++i)
        {
            const float lifetime = particles.startLifetime[i];
            const float t = NormalizedAge(particles.lifetime[i], lifetime);
            Vector3f offset, velocity;
            for (int a = 0; a < 3; ++a)
            {
                offset[a] = integrated[a]->max.EvaluateIntegrated(t);
                velocity[a] =
                    axisCurves[a]->minMaxState == kMinMaxScalar ? axisCurves[a]->scalar : axisCurves[a]->polyCurves.max.Evaluate(t);
            }
            offset *= lifetime;
            if (transform)
            {
                offset = matrix.MultiplyVector3(offset);
                velocity = matrix.MultiplyVector3(velocity);
            }
            particles.position[i] += offset;
            particles.animatedVelocity[i] += velocity;
        }
        return;
    }
    for (size_t i = 0; i < count; ++i)
    {
        const float lifetime = particles.startLifetime[i];
        const float t = NormalizedAge(particles.lifetime[i], lifetime);
        const Vector3f r = Random3FromSeed(particles.randomSeed[i], kVelocityRandomOffset);
        Vector3f offset(axes.Offset(0, t, r.x), axes.Offset(1, t, r.y), axes.Offset(2, t, r.z));
        offset *= lifetime;
        Vector3f velocity(Evaluate(x, t, r.x), Evaluate(y, t, r.y), Evaluate(z, t, r.z));
        if (transform)
        {
            offset = matrix.MultiplyVector3(offset);
            velocity = matrix.MultiplyVector3(velocity);
        }
        particles.position[i] += offset;
        particles.animatedVelocity[i] += velocity;
    }
}

void VelocityModule::CalculateProceduralBounds(MinMaxAABB& bounds, const Matrix4x4f& localToWorld, float maxLifetime) const
{
    const Vector2f rx = x.FindMinMaxIntegrated();
    const Vector2f ry = y.FindMinMaxIntegrated();
    const Vector2f rz = z.FindMinMaxIntegrated();
    bounds.m_Min = Vector3f(rx.x, ry.x, rz.x) * maxLifetime;
    bounds.m_Max = Vector3f(rx.y, ry.y, rz.y) * maxLifetime;
    if (!inWorldSpace)
        return;
    Matrix4x4f worldToLocal;
    InvertMatrix4x4_General3D(localToWorld.GetPtr(), worldToLocal.GetPtr());
    worldToLocal.SetPosition(Vector3f::zero);
    AABB local;
    TransformAABBSlow(AABB(bounds), worldToLocal, local);
    bounds = MinMaxAABB(local.GetCenter() - local.GetExtent(), local.GetCenter() + local.GetExtent());
}
