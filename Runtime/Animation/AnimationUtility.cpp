/*
 * Works on the legacy curve lists of clips and on transform trees. Clipping runs one template over
 * the four lists, while sampling evaluates each list at a wrapped time and writes the results
 * through the animation binder. The remaining functions hash transform paths step by step with
 * CRC32, and FindAvatarRoot uses those hashes, or plain name hashes, to score the transforms of a
 * tree against a skeleton.
 */
#include "Runtime/Animation/AnimationUtility.h"

#include "Runtime/Animation/Animator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationCurveConversion.h"
#include "Runtime/Animation/AnimationCurveUtility.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/gaitrix/generic/CRC32.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"

namespace
{
// The CRC32 register before any byte is fed. Its complement is 0, so the empty path has the
// finished hash 0.
const uint32_t kEmptyPathState = 0xFFFFFFFFu;
// Dividing by a length near zero would blow up the components, so SampleAnimation takes the
// identity rotation below this bound.
const float kMinimumRotationLength = 1e-5f;

void CopyRecordFields(const QuaternionCurve& source, QuaternionCurve& destination)
{
    destination.path = source.path;
}

void CopyRecordFields(const Vector3Curve& source, Vector3Curve& destination)
{
    destination.path = source.path;
}

void CopyRecordFields(const FloatCurve& source, FloatCurve& destination)
{
    source.CopyWithoutCurve(destination);
}

void EnsureLoopFrameContinuity(QuaternionCurve& record)
{
    EnsureQuaternionContinuityLoopFrame(record.curve);
}

// Overload resolution prefers the plain QuaternionCurve function on an equal match, so this empty
// one serves the vector and float records.
template <class Record> void EnsureLoopFrameContinuity(Record&) {}

// The window of every record into the destination list; records whose
// window holds no curve are left out.
template <class List>
void ClipAnimations(const List& source, float begin, float end, float sampleRate, bool addLoopFrame, List& destination)
{
    // The closing key lies one sample past the window; without a usable
    // sample rate it would lie at an infinite time, so none is added.
    const bool loop = addLoopFrame && std::isfinite(sampleRate) && sampleRate > 0.0f;
    for (const auto& record : source)
    {
        typename List::value_type cut;
        if (!ClipAnimationCurve(record.curve, cut.curve, begin, end))
            continue;
        CopyRecordFields(record, cut);
        cut.curve.SetPreInfinity(kWrapModeClamp);
        cut.curve.SetPostInfinity(kWrapModeClamp);
        if (loop)
        {
            // Times in the cut curve count from 0, so the window ends at end - begin. A window
            // from 2 to 3 seconds at 30 samples per second gets its closing key at 1 + 1/30, about
            // 1.033.
            AddLoopingFrame(cut.curve, end - begin + 1.0f / sampleRate);
            // Must follow AddLoopingFrame, because the closing key has to exist. A quaternion and
            // its negation are the same rotation, but interpolating between opposite signs takes
            // the long way round.
            EnsureLoopFrameContinuity(cut);
        }
        destination.push_back(cut);
    }
}

void WriteTransformValue(const BoundCurveDeprecated& bound, const void* value, size_t size)
{
    // Writes straight into the bound field, so size must equal the size of that field's type; the
    // callers pass a Quaternionf or a Vector3f. The raw copy runs no setter, which is why the
    // target is awoken afterwards.
    std::memcpy(bound.targetPtr, value, size);
    bound.targetObject->AwakeFromLoad(kDefaultAwakeFromLoad);
}
} // namespace

void FloatCurve::CopyWithoutCurve(FloatCurve& destination) const
{
    destination.path = path;
    destination.attribute = attribute;
    destination.classID = classID;
    destination.script = script;
}

void ClipAnimation(AnimationClip& source, AnimationClip& destination, float begin, float end, bool addLoopFrame)
{
    // Sorted first because ClipAnimations computes end - begin: a call with 3 and 1 becomes the
    // window 1 to 3.
    const float lo = std::min(begin, end);
    const float hi = std::max(begin, end);
    const float rate = source.GetSampleRate();
    ClipAnimations(source.m_RotationCurves, lo, hi, rate, addLoopFrame, destination.m_RotationCurves);
    ClipAnimations(source.m_PositionCurves, lo, hi, rate, addLoopFrame, destination.m_PositionCurves);
    ClipAnimations(source.m_ScaleCurves, lo, hi, rate, addLoopFrame, destination.m_ScaleCurves);
    ClipAnimations(source.m_FloatCurves, lo, hi, rate, addLoopFrame, destination.m_FloatCurves);
}

void CopyAnimation(AnimationClip& source, AnimationClip& destination)
{
    destination.m_RotationCurves = source.m_RotationCurves;
    destination.m_PositionCurves = source.m_PositionCurves;
    destination.m_ScaleCurves = source.m_ScaleCurves;
    destination.m_FloatCurves = source.m_FloatCurves;
}

void SampleAnimation(Orvik::GameObject& gameObject, AnimationClip& clip, float time, int wrapMode)
{
    const float t = static_cast<float>(AnimationState::WrapTime(time, clip.GetRange(), wrapMode));
    // An animator samples the clip itself, at the time as given.
    if (Orvik::Component* animator = gameObject.QueryComponentImplementation(CLASS_Animator))
        if (static_cast<Animator*>(animator)->Sample(clip, time))
            return;
    Transform& root = gameObject.GetTransform();
    AnimationBinder& binder = GetAnimationBinder();
    BoundCurveDeprecated bound;

    for (QuaternionCurve& record : clip.m_RotationCurves)
    {
        // Empty curves are dropped before binding. A record whose target cannot be bound is
        // skipped on its own, and the remaining records are still applied.
        if (record.curve.GetKeyCount() == 0 ||
            !binder.BindCurve(CurveID(record.path.c_str(), CLASS_Transform, "m_LocalRotation", nullptr), bound, root))
            continue;
        Quaternionf value = record.curve.EvaluateClamp(t);
        // Interpolating the four components between keys does not keep unit length, so the value
        // is scaled back before it is stored as a rotation.
        const float length = Magnitude(value);
        value = length < kMinimumRotationLength ? Quaternionf::identity() : value / length;
        WriteTransformValue(bound, &value, sizeof(value));
    }
    for (Vector3Curve& record : clip.m_PositionCurves)
    {
        if (record.curve.GetKeyCount() == 0 ||
            !binder.BindCurve(CurveID(record.path.c_str(), CLASS_Transform, "m_LocalPosition", nullptr), bound, root))
            continue;
        const Vector3f value = record.curve.EvaluateClamp(t);
        WriteTransformValue(bound, &value, sizeof(value));
    }
    for (Vector3Curve& record : clip.m_ScaleCurves)
    {
        if (record.curve.GetKeyCount() == 0 ||
            !binder.BindCurve(CurveID(record.path.c_str(), CLASS_Transform, "m_LocalScale", nullptr), bound, root))
            continue;
        const Vector3f value = record.curve.EvaluateClamp(t);
        WriteTransformValue(bound, &value, sizeof(value));
    }
    for (FloatCurve& record : clip.m_FloatCurves)
    {
        if (record.curve.GetKeyCount() == 0)
            continue;
        MonoScript* script = dynamic_pptr_cast<MonoScript*>(record.script);
        if (!binder.BindCurve(CurveID(record.path.c_str(), record.classID, record.attribute.c_str(), script), bound, root))
            continue;
        // Unlike the transform curves, a float curve can target different kinds of property, so
        // the binder does the write and the awake call instead of a raw copy.
        AnimationBinder::SetFloatValue(bound, record.curve.EvaluateClamp(t));
        AnimationBinder::SetValueAwakeGeneric(bound);
    }
}

void SampleEulerHint(Transform&, AnimationClip&, float) {}

// Takes and returns the raw register, not the finished hash, so that a path can be extended.
// Feeding "Arm" to the empty state and then "Hand" to the result equals hashing "Arm/Hand"; the
// first name gets no leading slash.
uint32_t AppendPathToHash(uint32_t state, const char* name)
{
    gaitrix::crc32 crc;
    crc.m_Register = state;
    if (state != kEmptyPathState)
        crc.Feed("/", 1);
    crc.Feed(name);
    return crc.m_Register;
}

Transform* FindChildWithID(Transform& transform, uint32_t parentState, uint32_t wanted, uint32_t& childState, int start)
{
    const int count = transform.GetChildrenCount();
    for (int k = 0; k < count; ++k)
    {
        // With 4 children and start 3 the order is 3, 0, 1, 2. Without children the loop does not
        // run, so there is no modulo by zero; start must not be negative.
        Transform& child = transform.GetChild((start + k) % count);
        const uint32_t state = AppendPathToHash(parentState, child.GetName());
        if (~state == wanted)
        {
            childState = state;
            return &child;
        }
    }
    return nullptr;
}

void BuildTransformList(Transform& root, dynamic_array<Transform*>& list)
{
    list.push_back(&root);
    for (int i = 0; i < root.GetChildrenCount(); ++i)
        BuildTransformList(root.GetChild(i), list);
}

// Recurses along matching pairs of skeleton node and transform; the start node itself is not
// counted. A node that is not found ends its branch, so its descendants add nothing. The scan
// begins at node, which relies on parents standing before their children in the skeleton array.
int HiearchyMatches(Transform& transform, const gaitrix::skeleton::Skeleton& skeleton, uint32_t node, uint32_t state)
{
    if (node >= skeleton.m_Count)
        return 0;
    const int count = transform.GetChildrenCount();
    int found = 0;
    int score = 0;
    for (uint32_t n = node; n < skeleton.m_Count; ++n)
    {
        if (skeleton.m_Node[n].m_ParentId != static_cast<int32_t>(node) || count == 0)
            continue;
        uint32_t childState = 0;
        // Starting at the number of children found so far hits at the first try when siblings have
        // the same order in both trees. The count == 0 test above protects the modulo.
        Transform* child = FindChildWithID(transform, state, skeleton.m_ID[n], childState, found % count);
        if (child == nullptr)
            continue;
        score += 1 + HiearchyMatches(*child, skeleton, n, childState);
        ++found;
    }
    return score;
}

// Compares bare names of direct children and ignores paths. nameIDs must hold m_Count entries, and
// a name that occurs twice in the skeleton scores twice.
int HiearchyMatchesOpt(Transform& transform, const gaitrix::skeleton::Skeleton& skeleton, const uint32_t* nameIDs)
{
    int score = 0;
    for (int c = 0; c < transform.GetChildrenCount(); ++c)
    {
        const uint32_t name = gaitrix::processCRC32(transform.GetChild(c).GetName());
        for (uint32_t i = 0; i < skeleton.m_Count; ++i)
            score += nameIDs[i] == name ? 1 : 0;
    }
    return score;
}

Transform* FindAvatarRoot(const gaitrix::skeleton::Skeleton& skeleton, const uint32_t* nameIDs, Transform& root, bool hasTransformHierarchy)
{
    dynamic_array<Transform*> list(kMemTempAlloc);
    list.reserve(2 * static_cast<size_t>(skeleton.m_Count));
    BuildTransformList(root, list);
    int best = 0;
    Transform* result = nullptr;
    const int size = static_cast<int>(list.size());
    for (int i = 0; i < size; ++i)
    {
        const int score = hasTransformHierarchy ? HiearchyMatches(*list[i], skeleton, 0, kEmptyPathState)
                                                : (nameIDs != nullptr ? HiearchyMatchesOpt(*list[i], skeleton, nameIDs) : 0);
        if (score > best)
        {
            best = score;
            result = list[i];
        }
        // In pre-order the descendants of a transform come after it, so at one match per
        // descendant a later entry cannot beat this score. With 10 entries and a best of 6 the
        // search ends at i = 3, as 10 - 3 - 1 is 6.
        if (best >= size - i - 1)
            break;
    }
    return result;
}
