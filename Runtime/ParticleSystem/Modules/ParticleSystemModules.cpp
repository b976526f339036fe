// The consistency checks of the modules whose stored values need clamping,
// and what the mesh and sub-emitter references resolve to.
#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Runtime/ParticleSystem/Modules/CollisionModule.h"
#include "Runtime/ParticleSystem/Modules/ColorModule.h"
#include "Runtime/ParticleSystem/Modules/RotationModule.h"
#include "Runtime/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/ParticleSystem/Modules/SizeModule.h"
#include "Runtime/ParticleSystem/Modules/SubModule.h"
#include "Runtime/ParticleSystem/Modules/UVModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemClamps.h"
#include "Runtime/ParticleSystem/ParticleSystemUtils.h"

namespace
{
// The upper limit is applied last, so it wins if the limits ever cross; callers pass lowest <=
// highest.
int32_t ClampInt(int32_t value, int32_t lowest, int32_t highest)
{
    return std::min(std::max(value, lowest), highest);
}

// The polynomial curves are built from the scalar, so it has to be raised before BuildCurves runs;
// raising it alone would leave polyCurves describing the old value.
void RaiseCurveScalar(MinMaxCurve& curve, float lowest)
{
    curve.scalar = RaiseParticleSetting(curve.scalar, lowest);
    BuildCurves(curve.polyCurves, curve.editorCurves, curve.scalar, curve.minMaxState);
}

// x kept at least 0.001 below y; a NaN bound becomes the other's neighbour or 0.
void LowerRangeStart(Vector2f& range)
{
    if (std::isnan(range.y))
        range.y = 0.0f;
    // A range of (5, 2) becomes (1.999, 2): the start moves and the end stays. The comparison is
    // false for a NaN x, which therefore also takes the value just below y.
    const float highest = range.y - 0.001f;
    range.x = range.x < highest ? range.x : highest;
}

// The reference's object when it is of the class asked for; null otherwise.
Object* ResolveOfClass(const PPtr<Object>& reference, int classID)
{
    Object* object = reference;
    // A reference to an object of an unrelated class is treated like an empty one, which is what
    // lets callers static_cast the result without a check of their own.
    return object != nullptr && object->IsDerivedFrom(classID) ? object : nullptr;
}
} // namespace

// The random generator starts from 0 and the mesh pointer from null; AwakeFromLoad gives both
// their working values.
ShapeModule::ShapeModule()
    : ParticleSystemModule(true), type(kConeBase), radius(1.0f), angle(25.0f), length(5.0f), boxX(1.0f), boxY(1.0f), boxZ(1.0f),
      arc(360.0f), placementMode(0), randomDirection(false), m_CachedMesh(nullptr), m_TotalArea(0.0f), m_System(nullptr), m_Random(0)
{
}

void ShapeModule::ResetSeed(const ParticleSystemReadOnlyState& readOnlyState)
{
    // A seed of 0 stands for "no fixed seed" and takes one from the global source; any other value
    // makes the shape's sequence of draws repeatable.
    m_Random.SetSeed(readOnlyState.randomSeed != 0 ? readOnlyState.randomSeed : GetGlobalRandomSeed());
}

Object* ShapeModule::GetMeshObject() const
{
    return ResolveOfClass(mesh, CLASS_Mesh);
}

void ShapeModule::CheckConsistency()
{
    // Start and CalculateProceduralBounds both switch on this value, so it is brought into the
    // enum's range first.
    type = ClampInt(type, 0, kShapeTypeCount - 1);
    placementMode = ClampInt(placementMode, 0, 2);
    // Up to 90 degrees the cone's sine grows with the angle and its directions do not turn back
    // towards negative z.
    angle = ClampParticleSetting(angle, 0.0f, 90.0f);
    radius = RaiseParticleSetting(radius, 0.01f);
    length = RaiseParticleSetting(length, 0.0f);
    boxX = RaiseParticleSetting(boxX, 0.0f);
    boxY = RaiseParticleSetting(boxY, 0.0f);
    boxZ = RaiseParticleSetting(boxZ, 0.0f);
    arc = ClampParticleSetting(arc, 0.0f, 360.0f);
}

void ClampVelocityModule::CheckConsistency()
{
    dampen = ClampParticleSetting(dampen, 0.0f, 1.0f);
    // Each limit is a speed, so its curve's scalar may not be negative; the helper also rebuilds
    // the curve.
    RaiseCurveScalar(x, 0.0f);
    RaiseCurveScalar(y, 0.0f);
    RaiseCurveScalar(z, 0.0f);
    RaiseCurveScalar(magnitude, 0.0f);
}

void SizeBySpeedModule::CheckConsistency()
{
    LowerRangeStart(range);
}

void ColorBySpeedModule::CheckConsistency()
{
    LowerRangeStart(range);
}

void RotationBySpeedModule::CheckConsistency()
{
    if (std::isnan(range.x))
        range.x = 0.0f;
    // Here the end gives way instead of the start, unlike the size and color ranges: (5, 2)
    // becomes (5, 5.001). A NaN x has to be cleared first, or the limit computed from it would be
    // NaN too.
    range.y = RaiseParticleSetting(range.y, range.x + 0.001f);
}

void UVModule::CheckConsistency()
{
    animationType = ClampInt(animationType, 0, 1);
    tilesX = std::max(tilesX, 1);
    tilesY = std::max(tilesY, 1);
    // Cycles are whole and at least 1: 2.9 becomes 2, 0.5 becomes 1, and NaN fails the comparison
    // and becomes 1. The cap is 2^24, up to which a float holds every integer exactly.
    const float whole = std::trunc(cycles);
    cycles = whole > 1.0f ? std::min(whole, 16777216.0f) : 1.0f;
    // Uses tilesY after it was raised to at least 1; otherwise the upper limit could be negative.
    // With 4 rows the index stays in 0 to 3.
    rowIndex = ClampInt(rowIndex, 0, tilesY - 1);
    frameOverTime.scalar = ClampParticleSetting(frameOverTime.scalar, 0.0f, 1.0f);
    BuildCurves(frameOverTime.polyCurves, frameOverTime.editorCurves, frameOverTime.scalar, frameOverTime.minMaxState);
}

CollisionModule::CollisionModule()
    : ParticleSystemModule(false), type(kCollisionPlanes), dampen(0.0f), bounce(1.0f), energyLossOnCollision(0.0f), minKillSpeed(0.0f),
      particleRadius(0.01f), quality(0), voxelSize(0.5f), collisionMessages(false)
{
    // All 32 bits set: a new module collides with every layer.
    collidesWith.m_Bits = 0xFFFFFFFFu;
}

Object* CollisionModule::GetPlaneTransform(int i) const
{
    // An index outside the plane array gives null, the same answer as an empty slot or an object
    // that is no Transform.
    return i >= 0 && i < kMaxNumPlanes ? ResolveOfClass(planes[i], CLASS_Transform) : nullptr;
}

void CollisionModule::CheckConsistency()
{
    dampen = ClampParticleSetting(dampen, 0.0f, 1.0f);
    // Bounce may go up to 2, so a collision can return more speed than it took; the two loss
    // fractions stop at 1.
    bounce = ClampParticleSetting(bounce, 0.0f, 2.0f);
    energyLossOnCollision = ClampParticleSetting(energyLossOnCollision, 0.0f, 1.0f);
    particleRadius = RaiseParticleSetting(particleRadius, 0.01f);
}

// The children found are packed to the front, so a position in "out" is not a slot number: with
// slots 1 and 4 filled, they land in out[0] and out[1] and 2 is returned. The remaining entries
// are null.
int SubModule::GetSubEmitterPtrs(ParticleSystem* out[kNumSubEmitters]) const
{
    int count = 0;
    for (int i = 0; i < kNumSubEmitters; ++i)
        out[i] = nullptr;
    for (int i = 0; i < kNumSubEmitters; ++i)
    {
        if (Object* object = ResolveOfClass(subEmitters[i], CLASS_ParticleSystem))
            out[count++] = static_cast<ParticleSystem*>(object);
    }
    return count;
}

int SubModule::GetSubEmitterPtrsOfType(int type, ParticleSystem* out[2]) const
{
    // Cleared before the type is checked, so that the caller gets nulls even for a type out of
    // range.
    out[0] = out[1] = nullptr;
    if (type < kParticleSystemSubTypeBirth || type > kParticleSystemSubTypeDeath)
        return 0;
    int count = 0;
    for (int i = 0; i < 2; ++i)
    {
        // Each type owns two neighbouring slots: birth 0 and 1, collision 2 and 3, death 4 and 5.
        if (Object* object = ResolveOfClass(subEmitters[type * 2 + i], CLASS_ParticleSystem))
            out[count++] = static_cast<ParticleSystem*>(object);
    }
    return count;
}

// Applies the same class test and slot layout as GetSubEmitterPtrsOfType, so the count equals what
// that method returns.
int SubModule::GetSubEmitterTypeCount(int subType) const
{
    if (subType < kParticleSystemSubTypeBirth || subType > kParticleSystemSubTypeDeath)
        return 0;
    int count = 0;
    for (int i = 0; i < 2; ++i)
        count += ResolveOfClass(subEmitters[subType * 2 + i], CLASS_ParticleSystem) != nullptr ? 1 : 0;
    return count;
}
