/*
 * Writes evaluated animation values into transforms, float fields and object references. The
 * generic and human transform writers use setters that send no notification, so
 * SetTransformPropertyApplyMainThread or SetTransformPropertyApplySilently has to follow, while
 * the writer for the root announces its changes at once. A value is found by its slot, and slots
 * beyond the value array are skipped. Rotations are normalised before they are stored, one by one
 * or four at a time. Float and integer writes report whether they changed something, and
 * WakeTracker then wakes the objects concerned.
 */
#include "Runtime/Animation/AnimatorValueWriters.h"

#include <xmmintrin.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Transform/Transform.h"

namespace OrvikEngine
{
namespace Animation
{
namespace
{
Vector3f ToVector(const math::float4& value)
{
    return Vector3f(value.x, value.y, value.z);
}

// kCompare is fixed once per pass from hasRectTransform, which keeps the choice of setter out of
// the loops over transforms.
template <bool kCompare> void WritePosition(Transform& transform, const math::float4& value)
{
    if (kCompare)
        transform.SetLocalPositionOnCompareWithoutNotification(ToVector(value));
    else
        transform.SetLocalPositionWithoutNotification(ToVector(value));
}

// Inline in the writers, so the result goes straight into the transform.
__attribute__((always_inline)) inline Quaternionf NormalizedRotation(const math::float4& rotation)
{
    const float lengthSquared = rotation.x * rotation.x + rotation.y * rotation.y + rotation.z * rotation.z + rotation.w * rotation.w;
    // The negated comparison makes NaN fail too, and the second test catches infinity. Without
    // this, a zero rotation would be multiplied by an infinite estimate and turn into NaN.
    if (!(lengthSquared > 1e-30f) || !std::isfinite(lengthSquared))
        return Quaternionf(0, 0, 0, 1);
    // The reciprocal square root estimate, refined once by Newton's step.
    float inverse = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(lengthSquared)));
    // The step shrinks the error of the estimate: for a squared length of 4, where 0.5 is exact,
    // an estimate of 0.49 becomes 0.49 * (1.5 - 0.4802), about 0.4997.
    inverse = inverse * (1.5f - 0.5f * lengthSquared * inverse * inverse);
    return Quaternionf(rotation.x * inverse, rotation.y * inverse, rotation.z * inverse, rotation.w * inverse);
}

// A rotation already normalised.
template <bool kCompare> void WriteRotation(Transform& transform, const Quaternionf& value)
{
    if (kCompare)
        transform.SetLocalRotationOnCompareWithoutNotification(value);
    else
        transform.SetLocalRotationWithoutNotification(value);
}

// Takes raw curve values. The packed form calls the overload above directly, as its rotations were
// normalised in one batch.
template <bool kCompare> void WriteRotation(Transform& transform, const math::float4& value)
{
    WriteRotation<kCompare>(transform, NormalizedRotation(value));
}

template <bool kCompare> void WriteScale(Transform& transform, const math::float4& value)
{
    if (kCompare)
        transform.SetLocalScaleOnCompareWithoutNotification(ToVector(value));
    else
    {
        transform.SetLocalScaleWithoutNotification(ToVector(value));
        transform.RecalculateTransformType();
    }
}

// Every rotation slot normalised four at a time, with the same steps as
// NormalizedRotation, so both give the same bits.
void NormalizeRotations(const math::float4* rotations, UInt32 count, Quaternionf* out)
{
    static_assert(sizeof(math::float4) == 16 && sizeof(Quaternionf) == 16, "rotations are four packed floats");
    const __m128 half = _mm_set1_ps(0.5f), threeHalves = _mm_set1_ps(1.5f), tiny = _mm_set1_ps(1e-30f);
    // Comparing with the largest float is false for infinity and NaN, so it does the work of
    // std::isfinite on four lanes.
    const __m128 largest = _mm_set1_ps(std::numeric_limits<float>::max());
    // _mm_set_ps names the highest lane first, so the 1 lands in w.
    const __m128 identity = _mm_set_ps(1, 0, 0, 0);
    UInt32 i = 0;
    for (; i + 4 <= count; i += 4)
    {
        __m128 q[4], squares[4];
        for (int k = 0; k < 4; ++k)
        {
            // An aligned load: the rotation array must start on a 16-byte boundary. The output is
            // stored unaligned and has no such need.
            q[k] = _mm_load_ps(&rotations[i + k].x);
            squares[k] = _mm_mul_ps(q[k], q[k]);
        }
        // Rows become x*x, y*y, z*z and w*w of the four rotations.
        _MM_TRANSPOSE4_PS(squares[0], squares[1], squares[2], squares[3]);
        // Lane k now belongs to rotation i + k. The sum runs x, y, z, w as in the scalar version,
        // since another order could round differently.
        const __m128 lengthSquared = _mm_add_ps(_mm_add_ps(_mm_add_ps(squares[0], squares[1]), squares[2]), squares[3]);
        const __m128 estimate = _mm_rsqrt_ps(lengthSquared);
        const __m128 inverse =
            _mm_mul_ps(estimate, _mm_sub_ps(threeHalves, _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(half, lengthSquared), estimate), estimate)));
        // Not above the smallest length, or not finite: the identity.
        const __m128 valid = _mm_and_ps(_mm_cmpgt_ps(lengthSquared, tiny), _mm_cmple_ps(lengthSquared, largest));
        // The usual case, four valid rotations, needs no blend with the identity.
        if (_mm_movemask_ps(valid) == 0xF)
        {
            // Each shuffle spreads one lane of the inverse lengths over a whole register, to scale
            // all four components of its rotation.
            _mm_storeu_ps(&out[i].x, _mm_mul_ps(q[0], _mm_shuffle_ps(inverse, inverse, _MM_SHUFFLE(0, 0, 0, 0))));
            _mm_storeu_ps(&out[i + 1].x, _mm_mul_ps(q[1], _mm_shuffle_ps(inverse, inverse, _MM_SHUFFLE(1, 1, 1, 1))));
            _mm_storeu_ps(&out[i + 2].x, _mm_mul_ps(q[2], _mm_shuffle_ps(inverse, inverse, _MM_SHUFFLE(2, 2, 2, 2))));
            _mm_storeu_ps(&out[i + 3].x, _mm_mul_ps(q[3], _mm_shuffle_ps(inverse, inverse, _MM_SHUFFLE(3, 3, 3, 3))));
            continue;
        }
        // Reached when at least one of the four is invalid. The entries of keep are bit masks, all
        // ones or all zeros, not numbers to calculate with.
        alignas(16) float scale[4], keep[4];
        _mm_store_ps(scale, inverse);
        _mm_store_ps(keep, valid);
        for (int k = 0; k < 4; ++k)
        {
            const __m128 normalized = _mm_mul_ps(q[k], _mm_set1_ps(scale[k]));
            const __m128 mask = _mm_set1_ps(keep[k]);
            // An all-ones mask lets the normalised value through, an all-zeros mask the identity,
            // so the infinities or NaN of an invalid rotation are dropped.
            _mm_storeu_ps(&out[i + k].x, _mm_or_ps(_mm_and_ps(mask, normalized), _mm_andnot_ps(mask, identity)));
        }
    }
    // The last count % 4 rotations: of 6, the loop above does 0 to 3 and this one 4 and 5.
    for (; i < count; ++i)
        out[i] = NormalizedRotation(rotations[i]);
}

// The packed form: only bound, non-root transforms, each with its slot. The
// value arrays are read through plain pointers taken once (the stores into
// the transforms could otherwise alias them), and a transform's position
// followed by its rotation, the usual pair, is written in one step.
template <bool kCompare> void WritePackedTransforms(const AnimatorGenericBindingConstant& constant, const gaitrix::ValueArray& values)
{
    // The write step may run on a worker: each thread keeps its own.
    static thread_local std::vector<Quaternionf> s_Rotations;
    const UInt32 positionCount = values.m_PositionCount, rotationCount = values.m_QuaternionCount, scaleCount = values.m_ScaleCount;
    // The buffer only grows, so entries past rotationCount may hold rotations of an earlier call.
    // Slots are therefore checked against rotationCount, not the size of the vector.
    if (s_Rotations.size() < rotationCount)
        s_Rotations.resize(rotationCount);
    // Taken after the resize, which may move the storage.
    Quaternionf* const rotations = s_Rotations.data();
    if (rotationCount != 0)
        NormalizeRotations(values.m_QuaternionValues.Get(), rotationCount, rotations);
    // With a count of 0 the pointer stays null, and the slot tests below keep it from being read.
    const math::float4* const positions = positionCount != 0 ? values.m_PositionValues.Get() : nullptr;
    const math::float4* const scales = scaleCount != 0 ? values.m_ScaleValues.Get() : nullptr;
    const TransformWrite* const writes = constant.transformWrites;
    const size_t count = constant.transformWriteCount;
    for (size_t i = 0; i < count; ++i)
    {
        const TransformWrite& write = writes[i];
        Transform* const transform = write.target;
        if (transform == nullptr)
            continue;
        const UInt32 slot = write.slot;
        // A kind other than position and rotation ends in the scale branch at the bottom.
        if (write.kind == kBindTransformPosition)
        {
            if (slot < positionCount)
                WritePosition<kCompare>(*transform, positions[slot]);
            if (i + 1 < count)
            {
                const TransformWrite& next = writes[i + 1];
                if (next.target == transform && next.kind == kBindTransformRotation)
                {
                    // The rotation counts as done even if its slot is out of range. For position,
                    // rotation and scale of one transform at 0, 1 and 2, this pass handles 0 and 1
                    // and the loop goes on at 2.
                    ++i;
                    if (next.slot < rotationCount)
                        WriteRotation<kCompare>(*transform, rotations[next.slot]);
                }
            }
        }
        else if (write.kind == kBindTransformRotation)
        {
            if (slot < rotationCount)
                WriteRotation<kCompare>(*transform, rotations[slot]);
        }
        else if (slot < scaleCount)
            WriteScale<kCompare>(*transform, scales[slot]);
    }
}

template <bool kCompare>
void WriteGenericTransforms(const AnimatorGenericBindingConstant& constant, const gaitrix::ValueArray& values, const Transform* root)
{
    if (constant.transformWrites != nullptr)
    {
        WritePackedTransforms<kCompare>(constant, values);
        return;
    }
    // One counter per kind gives a curve its slot. It advances before the null and root checks,
    // since a curve without a target still owns a value: position A, rotation A, position without
    // target, position B get the slots 0, 0, 1 and 2. Checking first would hand B the value at 1.
    UInt32 position = 0, rotation = 0, scale = 0;
    for (size_t i = 0; i < constant.transformCurveCount; ++i)
    {
        const BoundCurve& curve = constant.transformCurves[i];
        const int kind = curve.bindType;
        UInt32 slot = 0;
        if (kind == kBindTransformPosition)
            slot = position++;
        else if (kind == kBindTransformRotation)
            slot = rotation++;
        else if (kind == kBindTransformScale)
            slot = scale++;
        else
            continue;
        // The root is left to SetGenericRootTransformPropertyValues, which takes root motion into
        // account. A null root excludes no further curve.
        if (curve.targetObject == nullptr || curve.targetObject == root)
            continue;
        Transform& transform = *static_cast<Transform*>(curve.targetObject);
        if (kind == kBindTransformPosition)
        {
            if (slot < values.m_PositionCount)
                WritePosition<kCompare>(transform, values.m_PositionValues[slot]);
        }
        else if (kind == kBindTransformRotation)
        {
            if (slot < values.m_QuaternionCount)
                WriteRotation<kCompare>(transform, values.m_QuaternionValues[slot]);
        }
        else if (slot < values.m_ScaleCount)
            WriteScale<kCompare>(transform, values.m_ScaleValues[slot]);
    }
}

template <bool kCompare>
void WriteRoot(const AnimatorGenericBindingConstant& constant, const gaitrix::ValueArray& values, Transform& root, bool applyRootMotion)
{
    // Under root motion the root's position and rotation are not taken from the values, but its
    // scale still is.
    if (!applyRootMotion)
    {
        const SInt32 p = constant.rootPositionValueIndex;
        if (p >= 0 && UInt32(p) < values.m_PositionCount)
            WritePosition<kCompare>(root, values.m_PositionValues[p]);
        const SInt32 q = constant.rootRotationValueIndex;
        if (q >= 0 && UInt32(q) < values.m_QuaternionCount)
            WriteRotation<kCompare>(root, values.m_QuaternionValues[q]);
    }
    const SInt32 s = constant.rootScaleValueIndex;
    if (s >= 0 && UInt32(s) < values.m_ScaleCount)
        WriteScale<kCompare>(root, values.m_ScaleValues[s]);
}

// Stores count values into side-by-side fields; true when one differed
// (NaN always does).
bool WriteFloatSpan(float* __restrict fields, const float* __restrict source, UInt32 count)
{
    __m128 differs = _mm_setzero_ps();
    UInt32 i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const __m128 value = _mm_loadu_ps(source + i);
        // Compared before the store overwrites the old fields. NaN counts as different and -0 as
        // equal to 0, just as in the scalar tail.
        differs = _mm_or_ps(differs, _mm_cmpneq_ps(_mm_loadu_ps(fields + i), value));
        _mm_storeu_ps(fields + i, value);
    }
    bool changed = _mm_movemask_ps(differs) != 0;
    for (; i < count; ++i)
    {
        changed |= !(fields[i] == source[i]);
        fields[i] = source[i];
    }
    return changed;
}

// The counterpart of WriteFloatSpan for fields scattered in memory, reached through one pointer
// each. One result covers the whole run, as the run has one target.
bool WriteFloatFields(float* const* fields, const float* source, UInt32 count)
{
    bool changed = false;
    for (UInt32 i = 0; i < count; ++i)
    {
        float& field = *fields[i];
        changed |= !(field == source[i]);
        field = source[i];
    }
    return changed;
}

// Each run of consecutive changed writes on one object wakes it once.
class WakeTracker
{
public:
    // Changes on A, A, B, A wake A, then B, then A again, as only neighbours are merged. The last
    // object waits for Flush, so a user of the tracker must call it at the end.
    void Changed(Object* target)
    {
        if (target != m_Tracked)
        {
            Flush();
            m_Tracked = target;
        }
    }
    void Flush()
    {
        if (m_Tracked != nullptr)
            BoundCurveValueAwakeGeneric(*m_Tracked);
        m_Tracked = nullptr;
    }

private:
    Object* m_Tracked = nullptr;
};
} // namespace

Quaternionf NormalizeAnimatedRotation(const math::float4& rotation)
{
    return NormalizedRotation(rotation);
}

// Writes position and rotation but no scale, and leaves the notification to the apply step. Index
// 0 is passed over, and the shorter of the two lengths bounds the loop.
void SetHumanTransformPropertyValues(const AvatarBindingConstant& constant, const gaitrix::skeleton::SkeletonPose& localPose)
{
    const size_t count = constant.skeletonBindingsCount < localPose.m_Count ? constant.skeletonBindingsCount : localPose.m_Count;
    for (size_t n = 1; n < count; ++n)
    {
        Transform* transform = constant.skeletonBindings[n];
        if (transform == nullptr)
            continue;
        const math::xform& x = localPose.m_X[n];
        transform->SetLocalPositionWithoutNotification(ToVector(x.t));
        transform->SetLocalRotationWithoutNotification(NormalizedRotation(x.q));
    }
}

void SetGenericTransformPropertyValues(const AnimatorGenericBindingConstant& constant, const gaitrix::ValueArray& values, Transform* root)
{
    if (constant.hasRectTransform)
        WriteGenericTransforms<true>(constant, values, root);
    else
        WriteGenericTransforms<false>(constant, values, root);
}

void SetTransformPropertyApplyMainThread(Transform& root, const AnimatorGenericBindingConstant& genericBinding,
                                         const AvatarBindingConstant& avatarBinding)
{
    if (genericBinding.transformChangedMask != 0 || avatarBinding.transformChangedMask != 0)
        root.SendTransformChangedToModifiedTransforms();
}

namespace
{
// Whether SendTransformChanged(mask) on this subtree would send nothing.
bool SubtreeNotifiesSilently(const Transform& transform, int mask)
{
    // Changes add up on the way down: a child is tested with the pending changes of its ancestors
    // in this subtree and a position change, besides its own.
    mask |= transform.GetPendingChanges();
    if ((mask & (kChangedParent | kChangedSiblingOrder)) != 0 ||
        (transform.GetGameObjectPtr() != nullptr && transform.GetSupportsTransformChanged()))
        return false;
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        if (!SubtreeNotifiesSilently(transform.GetChild(i), mask | kChangedPosition))
            return false;
    return true;
}

// The same for SendTransformChangedToModifiedTransforms.
bool ModifiedTransformsNotifySilently(const Transform& transform)
{
    // This is the topmost changed transform on its branch. SubtreeNotifiesSilently covers its
    // descendants as well, so the walk ends here.
    if (transform.GetPendingChanges() != 0)
        return SubtreeNotifiesSilently(transform, 0);
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        if (!ModifiedTransformsNotifySilently(transform.GetChild(i)))
            return false;
    return true;
}
} // namespace

// Returns true when nothing is left to do. The whole tree is checked before anything is sent, so
// false means the pending changes are untouched and SetTransformPropertyApplyMainThread can still
// send them.
bool SetTransformPropertyApplySilently(Transform& root, const AnimatorGenericBindingConstant& genericBinding,
                                       const AvatarBindingConstant& avatarBinding)
{
    if (genericBinding.transformChangedMask == 0 && avatarBinding.transformChangedMask == 0)
        return true;
    if (!ModifiedTransformsNotifySilently(root))
        return false;
    root.SendTransformChangedToModifiedTransforms();
    return true;
}

void SetFlattenedSkeletonTransformsMainThread(const AvatarBindingConstant& constant, const gaitrix::skeleton::SkeletonPose& globalPose,
                                              const gaitrix::animation::AvatarConstant&)
{
    for (size_t i = 0; i < constant.exposedTransformCount; ++i)
    {
        const ExposedTransform& exposed = constant.exposedTransforms[i];
        // The sign is tested before the cast to unsigned, and an index outside the pose leaves the
        // transform alone.
        if (exposed.transform == nullptr || exposed.skeletonIndex < 0 || UInt32(exposed.skeletonIndex) >= globalPose.m_Count)
            continue;
        const math::xform& x = globalPose.m_X[exposed.skeletonIndex];
        exposed.transform->SetPositionAndRotationSafe(ToVector(x.t), NormalizeAnimatedRotation(x.q));
    }
}

void SetGenericFloatPropertyValues(const AnimatorGenericBindingConstant& constant, const gaitrix::ValueArray& values)
{
    WakeTracker tracker;
    const size_t count = constant.floatCurveCount < values.m_FloatCount ? constant.floatCurveCount : values.m_FloatCount;
    const BoundCurve* curves = constant.floatCurves;
    const float* floats = values.m_FloatValues.Get();
    if (constant.floatWriteRuns != nullptr)
    {
        for (size_t r = 0; r < constant.floatWriteRunCount; ++r)
        {
            const FloatWriteRun& run = constant.floatWriteRuns[r];
            // Ends the loop instead of skipping one run, which relies on the runs being sorted by
            // begin.
            if (run.begin >= count)
                break;
            // Cuts a run that reaches past the values: begin 8 and count 5 with 10 values give n =
            // 2. The test above keeps the unsigned subtraction from wrapping.
            const UInt32 n = UInt32(run.count < count - run.begin ? run.count : count - run.begin);
            const float* source = floats + run.begin;
            bool changed = false;
            switch (run.kind)
            {
            case FloatWriteRun::kSpan:
                changed = WriteFloatSpan(run.fields, source, n);
                break;
            case FloatWriteRun::kFields:
                changed = WriteFloatFields(constant.floatFieldAddresses + run.begin, source, n);
                break;
            case FloatWriteRun::kCurves:
                // Curves in such a run may have different targets, so each reports its own change
                // and the shared flag stays false.
                for (UInt32 i = 0; i < n; ++i)
                    if (SetBoundCurveFloatValue(curves[run.begin + i], source[i]))
                        tracker.Changed(curves[run.begin + i].targetObject);
                break;
            case FloatWriteRun::kNone:
                break;
            }
            if (changed)
                tracker.Changed(run.target);
        }
        tracker.Flush();
        return;
    }
    // Without runs, curve i takes float i. An unbound curve (bindType 0) is passed over but keeps
    // its place in the values.
    for (size_t i = 0; i < count; ++i)
    {
        const BoundCurve& curve = curves[i];
        const float value = floats[i];
        bool changed;
        if (curve.bindType == kBindFloat)
        {
            // The common case inline: a plain field, changed unless equal
            // (NaN never is).
            float& slot = *static_cast<float*>(curve.targetPtr);
            changed = !(slot == value);
            slot = value;
        }
        else if (curve.bindType == 0)
            continue;
        else
            changed = SetBoundCurveFloatValue(curve, value);
        if (changed)
            tracker.Changed(curve.targetObject);
    }
    tracker.Flush();
}

void SetGenericPPtrPropertyValues(const AnimatorGenericBindingConstant& constant, const gaitrix::ValueArray& values)
{
    WakeTracker tracker;
    const size_t count = constant.pptrCurveCount < values.m_IntCount ? constant.pptrCurveCount : values.m_IntCount;
    for (size_t i = 0; i < count; ++i)
    {
        const BoundCurve& curve = constant.pptrCurves[i];
        // An unbound curve is ruled out before the setter is called, and the curves after it still
        // read the integer at their own index.
        if (curve.bindType != 0 && SetBoundCurveIntValue(curve, values.m_IntValues[i]))
            tracker.Changed(curve.targetObject);
    }
    tracker.Flush();
}

bool HasGenericRootTransformPropertyValues(const AnimatorGenericBindingConstant& constant, bool applyRootMotion)
{
    // Matches WriteRoot: under root motion only a scale curve gives it something to write.
    if (applyRootMotion)
        return constant.rootScaleValueIndex != -1;
    return constant.rootPositionValueIndex != -1 || constant.rootRotationValueIndex != -1 || constant.rootScaleValueIndex != -1;
}

void SetGenericRootTransformPropertyValues(const AnimatorGenericBindingConstant& constant, const gaitrix::ValueArray& values,
                                           Transform& root, bool applyRootMotion)
{
    if (constant.hasRectTransform)
        WriteRoot<true>(constant, values, root, applyRootMotion);
    else
        WriteRoot<false>(constant, values, root, applyRootMotion);
    // Sends at once, so the root needs no separate apply step after this call.
    root.SendTransformChangedToModifiedTransforms();
}
} // namespace Animation
} // namespace OrvikEngine
