// Local and world space: world getters, conversions, the cached
// local-to-world matrix and every position, rotation and scale setter.
#include <cmath>

#include "Runtime/Transform/Transform.h"

namespace
{
const float kDegToRad = 0.017453294f;
const float kRadToDeg = 57.295776f;
// Compared with squared lengths, so it stands for a distance of 1e-5.
const float kSqrCompareThreshold = 1e-10f;
// Also a squared length: axes up to about 0.0032 long count as having no direction.
const float kMinAxisSqrLength = 1e-5f;
// Bounds the array of ancestors that CalculateTransformMatrix keeps on the stack, not the depth of
// a hierarchy.
const int kMaxCachedChain = 30;

// A scale near zero has no usable inverse. Returning 0 flattens that axis instead of spreading
// infinities: a scale of (2, 0, 4) gives (0.5, 0, 0.25).
float SafeReciprocal(float s)
{
    return std::fabs(s) > Vector3f::epsilon ? 1.0f / s : 0.0f;
}

Vector3f SafeReciprocal(const Vector3f& s)
{
    return Vector3f(SafeReciprocal(s.x), SafeReciprocal(s.y), SafeReciprocal(s.z));
}

// The local placement: R(rotation)(scale ∘ p) + position.
inline Vector3f ApplyLocal(const Quaternionf& rotation, const Vector3f& position, const Vector3f& scale, const Vector3f& p)
{
    return RotateVectorByQuat(rotation, Scale(scale, p)) + position;
}

// result = a · b for affine matrices (bottom rows 0 0 0 1); result may alias neither.
inline void MultiplyAffine(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& result)
{
    const float* m = a.m_Data;
    const float* n = b.m_Data;
    float* r = result.m_Data;
    for (int c = 0; c < 4; ++c)
    {
        const float n0 = n[c * 4 + 0];
        const float n1 = n[c * 4 + 1];
        const float n2 = n[c * 4 + 2];
        r[c * 4 + 0] = m[0] * n0 + m[4] * n1 + m[8] * n2;
        r[c * 4 + 1] = m[1] * n0 + m[5] * n1 + m[9] * n2;
        r[c * 4 + 2] = m[2] * n0 + m[6] * n1 + m[10] * n2;
        r[c * 4 + 3] = 0.0f;
    }
    // Only the last column of b has a 1 in its bottom row, so only there does the translation of a
    // come in.
    r[12] += m[12];
    r[13] += m[13];
    r[14] += m[14];
    r[15] = 1.0f;
}

Matrix3x3f RotationAndScaleMatrix(const Quaternionf& rotation, const Vector3f& scale)
{
    Matrix3x3f m;
    QuaternionToMatrix(rotation, m);
    m.Scale(scale);
    return m;
}
} // namespace

// ---- World getters ----

Vector3f Transform::GetPositionWithParents() const
{
    Vector3f p = m_LocalPosition;
    for (const Transform* a = m_Father; a != nullptr; a = a->m_Father)
        p = ApplyLocal(a->m_LocalRotation, a->m_LocalPosition, a->m_LocalScale, p);
    return p;
}

// Each ancestor is multiplied in from the left, so the rotation nearest to this transform applies
// first. Scales are ignored and the product is not normalized.
Quaternionf Transform::GetRotation() const
{
    Quaternionf q = m_LocalRotation;
    for (const Transform* a = m_Father; a != nullptr; a = a->m_Father)
        q = a->m_LocalRotation * q;
    return q;
}

void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    Vector3f p = m_LocalPosition;
    Quaternionf q = m_LocalRotation;
    for (const Transform* a = m_Father; a != nullptr; a = a->m_Father)
    {
        p = ApplyLocal(a->m_LocalRotation, a->m_LocalPosition, a->m_LocalScale, p);
        q = a->m_LocalRotation * q;
    }
    position = p;
    rotation = q;
}

TransformType Transform::GetPositionAndRotationWithTransformType(Vector3f& position, Quaternionf& rotation) const
{
    Vector3f p = m_LocalPosition;
    Quaternionf q = m_LocalRotation;
    UInt8 type = m_LocalTransformType;
    for (const Transform* a = m_Father; a != nullptr; a = a->m_Father)
    {
        p = ApplyLocal(a->m_LocalRotation, a->m_LocalPosition, a->m_LocalScale, p);
        q = a->m_LocalRotation * q;
        // The nearer part of the chain is the first argument and the ancestor the second, the
        // order CombineTransformType expects.
        type = CombineTransformType(type, a->m_LocalTransformType);
    }
    position = p;
    rotation = q;
    return static_cast<TransformType>(type);
}

// Multiplies full matrices up to the root, so the skew that a rotated child gets below a
// non-uniformly scaled ancestor is kept.
Matrix3x3f Transform::GetWorldRotationAndScale() const
{
    Matrix3x3f m = RotationAndScaleMatrix(m_LocalRotation, m_LocalScale);
    if (m_Father != nullptr)
        return m_Father->GetWorldRotationAndScale() * m;
    return m;
}

// Takes the world rotation off the left of the combined matrix. What remains is the scale, with
// entries off the diagonal where the chain produces skew.
Matrix3x3f Transform::GetWorldScale() const
{
    Matrix3x3f inverseRotation;
    QuaternionToMatrix(Conjugate(GetRotation()), inverseRotation);
    return inverseRotation * GetWorldRotationAndScale();
}

// Keeps only the diagonal, so any skew is lost; GetWorldScale has the full result.
Vector3f Transform::GetWorldScaleLossy() const
{
    Matrix3x3f m = GetWorldScale();
    return Vector3f(m.Get(0, 0), m.Get(1, 1), m.Get(2, 2));
}

// ---- Conversions ----

Vector3f Transform::TransformPoint(const Vector3f& point) const
{
    Vector3f p = point;
    for (const Transform* t = this; t != nullptr; t = t->m_Father)
        p = ApplyLocal(t->m_LocalRotation, t->m_LocalPosition, t->m_LocalScale, p);
    return p;
}

// Leaves out the positions, so a vector is rotated and scaled but not moved.
Vector3f Transform::TransformVector(const Vector3f& vector) const
{
    Vector3f v = vector;
    for (const Transform* t = this; t != nullptr; t = t->m_Father)
        v = RotateVectorByQuat(t->m_LocalRotation, Scale(t->m_LocalScale, v));
    return v;
}

// Uses rotations only, so with unit quaternions the length of the direction is kept whatever the
// scales are.
Vector3f Transform::TransformDirection(const Vector3f& direction) const
{
    return RotateVectorByQuat(GetRotation(), direction);
}

// Recurses to the root first, then undoes each level in the reverse of ApplyLocal: position,
// rotation, scale. With position 5 and scale 2 on x, a world x of 7 becomes (7 - 5) * 0.5 = 1. The
// conjugate is an inverse only for a unit rotation, and an axis scaled to zero comes back as 0.
Vector3f Transform::InverseTransformPoint(const Vector3f& point) const
{
    Vector3f p = m_Father != nullptr ? m_Father->InverseTransformPoint(point) : point;
    p = RotateVectorByQuat(Conjugate(m_LocalRotation), p - m_LocalPosition);
    // A type-0 transform counts as exactly unscaled.
    if (m_LocalTransformType != kTransformNoScale)
        p = Scale(p, SafeReciprocal(m_LocalScale));
    return p;
}

Vector3f Transform::InverseTransformVector(const Vector3f& vector) const
{
    Vector3f v = m_Father != nullptr ? m_Father->InverseTransformVector(vector) : vector;
    v = RotateVectorByQuat(Conjugate(m_LocalRotation), v);
    if (m_LocalTransformType != kTransformNoScale)
        v = Scale(v, SafeReciprocal(m_LocalScale));
    return v;
}

Vector3f Transform::InverseTransformDirection(const Vector3f& direction) const
{
    return RotateVectorByQuat(Conjugate(GetRotation()), direction);
}

// Gives the position this transform would need for the point at localOffset to land on target. At
// x = 1 with the offset point at x = 3, a target of 10 gives 10 - 3 + 1 = 8: both move by 7.
Vector3f Transform::TransformPointWithLocalOffset(const Vector3f& target, const Vector3f& localOffset) const
{
    return target - TransformPoint(localOffset) + GetPosition();
}

// ---- Matrices ----

TransformType Transform::CalculateLocalTransformMatrix(Matrix4x4f& matrix) const
{
    // Depends on m_LocalTransformType matching the scale: with a stale type a new scale would be
    // left out of the matrix. This is why writes to m_LocalScale are followed by
    // RecalculateTransformType.
    if (m_LocalTransformType == kTransformNoScale)
        matrix.SetTR(m_LocalPosition, m_LocalRotation);
    else
        matrix.SetTRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
    return static_cast<TransformType>(m_LocalTransformType);
}

// Multiplies upwards from this transform and needs no array, so it copes with any depth. It fills
// only the cache of this transform, not those of the ancestors it passes.
TransformType Transform::CalculateTransformMatrixIterative(Matrix4x4f& matrix) const
{
    Matrix4x4f result;
    UInt8 type = CalculateLocalTransformMatrix(result);
    Matrix4x4f local;
    Matrix4x4f product;
    for (const Transform* a = m_Father; a != nullptr; a = a->m_Father)
    {
        // A cached matrix already holds everything above that ancestor, so the walk can end here.
        if (a->m_HasCachedMatrix)
        {
            MultiplyAffine(a->m_CachedLocalToWorld, result, product);
            result = product;
            type = CombineTransformType(type, a->m_CachedWorldType);
            break;
        }
        const UInt8 localType = a->CalculateLocalTransformMatrix(local);
        // The product goes to a separate matrix because MultiplyAffine may not write to one of its
        // inputs.
        MultiplyAffine(local, result, product);
        result = product;
        type = CombineTransformType(type, localType);
    }
    m_CachedLocalToWorld = result;
    m_CachedWorldType = type;
    m_HasCachedMatrix = true;
    matrix = result;
    return static_cast<TransformType>(type);
}

TransformType Transform::CalculateTransformMatrix(Matrix4x4f& matrix) const
{
    if (m_HasCachedMatrix)
    {
        matrix = m_CachedLocalToWorld;
        return static_cast<TransformType>(m_CachedWorldType);
    }

    // The uncached ancestors, nearest first; the whole chain is filled in one
    // pass so that siblings and children reuse it.
    const Transform* chain[kMaxCachedChain];
    int count = 0;
    const Transform* above = m_Father;
    // Stops at a cached ancestor, at the root or when the array is full. With 40 uncached
    // ancestors the 30 nearest are collected and `above` is the 31st.
    while (above != nullptr && !above->m_HasCachedMatrix && count < kMaxCachedChain)
    {
        chain[count++] = above;
        above = above->m_Father;
    }
    // True only when the array ran full. Filling this one ancestor gives the loop below a cached
    // matrix to start from.
    if (above != nullptr && !above->m_HasCachedMatrix)
    {
        Matrix4x4f unused;
        above->CalculateTransformMatrixIterative(unused);
    }

    Matrix4x4f local;
    // Runs from the farthest collected ancestor down to this transform, which is step 0. With
    // father F and grandfather G collected, the order is G, F, this. `above` follows one step
    // behind, so its cache is filled before it is read.
    for (int i = count; i >= 0; --i)
    {
        const Transform* t = i > 0 ? chain[i - 1] : this;
        const UInt8 localType = t->CalculateLocalTransformMatrix(local);
        if (above != nullptr)
        {
            MultiplyAffine(above->m_CachedLocalToWorld, local, t->m_CachedLocalToWorld);
            t->m_CachedWorldType = CombineTransformType(localType, above->m_CachedWorldType);
        }
        else
        {
            t->m_CachedLocalToWorld = local;
            // A root has nothing above it, so 0 is passed as the type of the chain.
            t->m_CachedWorldType = CombineTransformType(localType, 0);
        }
        t->m_HasCachedMatrix = true;
        above = t;
    }
    matrix = m_CachedLocalToWorld;
    return static_cast<TransformType>(m_CachedWorldType);
}

Matrix4x4f Transform::GetLocalToWorldMatrix() const
{
    Matrix4x4f m;
    CalculateTransformMatrix(m);
    return m;
}

// Built from the inverse of each level rather than by inverting the cached matrix, and the cache
// is not used. Through SafeReciprocal, a zero scale gives a zero row instead of a failed
// inversion.
Matrix4x4f Transform::GetWorldToLocalMatrix() const
{
    Matrix4x4f m;
    m.SetTRInverse(m_LocalPosition, m_LocalRotation);
    if (m_LocalTransformType != kTransformNoScale)
    {
        Matrix4x4f inverseScale;
        inverseScale.SetScale(SafeReciprocal(m_LocalScale));
        Matrix4x4f scaled;
        MultiplyAffine(inverseScale, m, scaled);
        m = scaled;
    }
    if (m_Father != nullptr)
    {
        Matrix4x4f father = m_Father->GetWorldToLocalMatrix();
        Matrix4x4f result;
        // The father's matrix is on the right because a world point has to enter the father's
        // space before this transform's own.
        MultiplyAffine(m, father, result);
        return result;
    }
    return m;
}

// Only the axes are free of scale: the position still includes the effect of the ancestors'
// scales.
const Matrix4x4f& Transform::GetLocalToWorldMatrixNoScale(Matrix4x4f& matrix) const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    matrix.SetTR(position, rotation);
    return matrix;
}

Matrix4x4f Transform::GetLocalToWorldMatrixNoScale() const
{
    Matrix4x4f m;
    GetLocalToWorldMatrixNoScale(m);
    return m;
}

const Matrix4x4f& Transform::GetWorldToLocalMatrixNoScale(Matrix4x4f& matrix) const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    matrix.SetTRInverse(position, rotation);
    return matrix;
}

Matrix4x4f Transform::GetWorldToLocalMatrixNoScale() const
{
    Matrix4x4f m;
    GetWorldToLocalMatrixNoScale(m);
    return m;
}

// The type still reports the scales of the chain, although the matrix holds none of them.
TransformType Transform::CalculateTransformMatrixDisableScale(Matrix4x4f& matrix) const
{
    Vector3f position;
    Quaternionf rotation;
    TransformType type = GetPositionAndRotationWithTransformType(position, rotation);
    matrix.SetTR(position, rotation);
    return type;
}

// Computes inverse(TR) * world, which leaves the scale and skew that the unscaled placement lacks.
// An unscaled chain skips the product and gets the identity.
TransformType Transform::CalculateTransformMatrixScaleDelta(Matrix4x4f& matrix) const
{
    Matrix4x4f world;
    TransformType type = CalculateTransformMatrix(world);
    if ((type & (kTransformUniformScale | kTransformNonUniformScale)) == 0)
    {
        matrix.SetIdentity();
        return type;
    }
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f inverseTR;
    inverseTR.SetTRInverse(position, rotation);
    MultiplyAffine(inverseTR, world, matrix);
    // Both matrices share one world position, so any translation left here is rounding error.
    matrix[12] = matrix[13] = matrix[14] = 0.0f;
    return type;
}

// worldTR goes in as a full world matrix and comes out as this transform's unscaled placement. The
// product therefore has to be taken before worldTR is overwritten at the end.
void Transform::CalculateScaleOnlyMatrix(Matrix4x4f& worldTR, Matrix4x4f& scaleOnly) const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f inverseTR;
    inverseTR.SetTRInverse(position, rotation);
    Matrix4x4f product;
    MultiplyAffine(inverseTR, worldTR, product);
    product[12] = product[13] = product[14] = 0.0f;
    scaleOnly = product;
    worldTR.SetTR(position, rotation);
}

// ---- Local setters ----

void Transform::SetLocalPosition(const Vector3f& position)
{
    if (position == m_LocalPosition)
        return;
    m_LocalPosition = position;
    SendTransformChanged(kChangedPosition);
}

void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    if (rotation == m_LocalRotation)
        return;
    m_LocalRotation = rotation;
    SendTransformChanged(kChangedRotation);
}

void Transform::SetLocalRotationSafe(const Quaternionf& rotation)
{
    SetLocalRotation(NormalizeSafe(rotation));
}

void Transform::SetLocalEulerAngles(const Vector3f& degrees)
{
    SetLocalRotation(NormalizeSafe(EulerToQuaternion(degrees * kDegToRad)));
}

// Several angle triples describe the same rotation, so the result need not be the triple last
// given to SetLocalEulerAngles.
Vector3f Transform::GetLocalEulerAngles() const
{
    return QuaternionToEuler(NormalizeSafe(m_LocalRotation)) * kRadToDeg;
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    if (scale == m_LocalScale)
        return;
    m_LocalScale = scale;
    // The type has to be current before the message goes out, since a receiver may ask for
    // matrices or inverse points.
    RecalculateTransformType();
    SendTransformChanged(kPositionRotationAndScale);
}

// Has no comparison, so the message is sent even when both values are unchanged.
void Transform::SetLocalPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    m_LocalPosition = position;
    m_LocalRotation = rotation;
    SendTransformChanged(kChangedPosition | kChangedRotation);
}

void Transform::SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    // Normalized before the comparison, so a scaled copy of the current rotation is not taken for
    // a change.
    const Quaternionf normalized = NormalizeSafe(rotation);
    const bool scaleDiffers = !(scale == m_LocalScale);
    if (!scaleDiffers && position == m_LocalPosition && normalized == m_LocalRotation)
        return;
    m_LocalPosition = position;
    m_LocalRotation = normalized;
    m_LocalScale = scale;
    RecalculateTransformType();
    SendTransformChanged(scaleDiffers ? kPositionRotationAndScale : (kChangedPosition | kChangedRotation));
}

// Compares with the stored value, which a skipped write leaves alone, so slow drift is picked up
// once it adds up. A move of 0.000005 squares to 2.5e-11 and is dropped; one of 0.0001 squares to
// 1e-8 and is stored.
void Transform::SetLocalPositionOnCompareWithoutNotification(const Vector3f& position)
{
    if (SqrMagnitude(position - m_LocalPosition) > kSqrCompareThreshold)
    {
        m_LocalPosition = position;
        m_PendingChanges |= kChangedPosition;
    }
}

void Transform::SetLocalRotationOnCompareWithoutNotification(const Quaternionf& rotation)
{
    // q and -q are the same rotation.
    if (SqrMagnitude(rotation - m_LocalRotation) > kSqrCompareThreshold && SqrMagnitude(rotation + m_LocalRotation) > kSqrCompareThreshold)
    {
        m_LocalRotation = rotation;
        m_PendingChanges |= kChangedRotation;
    }
}

void Transform::SetLocalScaleOnCompareWithoutNotification(const Vector3f& scale)
{
    if (SqrMagnitude(scale - m_LocalScale) > kSqrCompareThreshold)
    {
        m_LocalScale = scale;
        // Done at once, because the pending flag only delays the message while matrices may be
        // read before it.
        RecalculateTransformType();
        m_PendingChanges |= kChangedScale;
    }
}

// ---- World setters ----

void Transform::SetPosition(const Vector3f& position)
{
    const Vector3f local = m_Father != nullptr ? m_Father->InverseTransformPoint(position) : position;
    SetLocalPosition(local);
}

void Transform::SetPositionWithLocalOffset(const Vector3f& position, const Vector3f& localOffset)
{
    const Vector3f world = TransformPointWithLocalOffset(position, localOffset);
    SetLocalPosition(m_Father != nullptr ? m_Father->InverseTransformPoint(world) : world);
}

void Transform::SetRotation(const Quaternionf& rotation)
{
    // World rotation is father * local, so the local one is conjugate(father) * world. This holds
    // for unit rotations.
    SetLocalRotation(m_Father != nullptr ? Conjugate(m_Father->GetRotation()) * rotation : rotation);
}

void Transform::SetRotationSafe(const Quaternionf& rotation)
{
    // Normalizing after the product also removes the length error that the father chain brings in.
    SetLocalRotation(NormalizeSafe(m_Father != nullptr ? Conjugate(m_Father->GetRotation()) * rotation : rotation));
}

// Writes without a comparison. When kNotify is false no pending flag is recorded either, so the
// caller has to announce the change, as SetParent does with its own mask.
template <bool kNormalize, bool kNotify>
void Transform::SetPositionAndRotationInternal(const Vector3f& position, const Quaternionf& rotation)
{
    if (m_Father != nullptr)
    {
        m_LocalPosition = m_Father->InverseTransformPoint(position);
        m_LocalRotation = Conjugate(m_Father->GetRotation()) * rotation;
    }
    else
    {
        m_LocalPosition = position;
        m_LocalRotation = rotation;
    }
    if constexpr (kNormalize)
        m_LocalRotation = NormalizeSafe(m_LocalRotation);
    if constexpr (kNotify)
        SendTransformChanged(kChangedPosition | kChangedRotation);
}

void Transform::SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    SetPositionAndRotationInternal<false, true>(position, rotation);
}

void Transform::SetPositionAndRotationSafe(const Vector3f& position, const Quaternionf& rotation)
{
    SetPositionAndRotationInternal<true, true>(position, rotation);
}

void Transform::SetPositionAndRotationWithoutNotification(const Vector3f& position, const Quaternionf& rotation)
{
    SetPositionAndRotationInternal<false, false>(position, rotation);
}

void Transform::SetPositionAndRotationSafeWithoutNotification(const Vector3f& position, const Quaternionf& rotation)
{
    SetPositionAndRotationInternal<true, false>(position, rotation);
}

void Transform::SetPositionWithoutNotification(const Vector3f& position)
{
    m_LocalPosition = m_Father != nullptr ? m_Father->InverseTransformPoint(position) : position;
}

void Transform::SetRotationWithoutNotification(const Quaternionf& rotation)
{
    m_LocalRotation = m_Father != nullptr ? Conjugate(m_Father->GetRotation()) * rotation : rotation;
}

// Changes only the local scale; the local rotation must already be the wanted one. With the scale
// set to one, the inverse of the current world matrix times the wanted matrix is the missing local
// scale. Below a father of scale 2, a wanted world scale of 6 gives 3. Entries off the diagonal
// are dropped, as a local scale cannot express skew.
void Transform::SetWorldRotationAndScaleWithoutNotification(const Matrix3x3f& worldRotationAndScale)
{
    m_LocalScale = Vector3f::one;
    Matrix3x3f inverse = GetWorldRotationAndScale();
    inverse.Invert();
    const Matrix3x3f s = inverse * worldRotationAndScale;
    m_LocalScale = Vector3f(s.Get(0, 0), s.Get(1, 1), s.Get(2, 2));
    RecalculateTransformType();
}

void Transform::SetWorldRotationAndScale(const Matrix3x3f& worldRotationAndScale)
{
    SetWorldRotationAndScaleWithoutNotification(worldRotationAndScale);
    SendTransformChanged(kPositionRotationAndScale);
}

// ---- Rotation by angle ----

void Transform::RotateAroundLocal(const Vector3f& localAxis, float angle)
{
    m_LocalRotation = Normalize(AxisAngleToQuaternion(localAxis, angle) * m_LocalRotation);
    SendTransformChanged(kChangedRotation);
}

void Transform::RotateAroundLocalSafe(const Vector3f& localAxis, float angle)
{
    const float sqrLength = SqrMagnitude(localAxis);
    // An axis this short gives no reliable direction, so nothing is changed and no message is
    // sent.
    if (sqrLength <= kMinAxisSqrLength)
        return;
    RotateAroundLocal(localAxis / std::sqrt(sqrLength), angle);
}

void Transform::RotateAround(const Vector3f& worldAxis, float angle)
{
    // The axis is brought into this transform's own space, which is why the turn is multiplied in
    // from the right here.
    const Vector3f axis = InverseTransformDirection(worldAxis);
    m_LocalRotation = Normalize(m_LocalRotation * AxisAngleToQuaternion(axis, angle));
    SendTransformChanged(kChangedRotation);
}

void Transform::RotateAroundSafe(const Vector3f& worldAxis, float angle)
{
    // The length is tested after the conversion, so the axis that is divided is the one that was
    // measured.
    const Vector3f axis = InverseTransformDirection(worldAxis);
    const float sqrLength = SqrMagnitude(axis);
    if (sqrLength <= kMinAxisSqrLength)
        return;
    m_LocalRotation = Normalize(m_LocalRotation * AxisAngleToQuaternion(axis / std::sqrt(sqrLength), angle));
    SendTransformChanged(kChangedRotation);
}
