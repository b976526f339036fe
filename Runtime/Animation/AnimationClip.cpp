/*
 * Holds a clip's curves in one list per kind (rotation, position, scale, float, object reference)
 * beside a packed muscle clip and its bindings, and edits, measures, loads and saves them.
 * SetCurve and ClearCurves end in ClipWasModified, which drops the muscle data, resets the cached
 * range and tells users and animation states. Transfer goes through the fields in their stored
 * order; for the fast streamed reader, helpers put a list's keys in one block that m_LoadedKeys
 * owns and the curves merely view. AwakeFromLoad then resets the range, which GetRange works out
 * again on demand from curves and events. FireAnimationEvents relies on the events being sorted by
 * time.
 */
#include "Runtime/Animation/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "Runtime/Animation/AnimationCurveConversion.h"
#include "Runtime/Animation/AnimationCurveUtility.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Animation/MuscleClipTransfer.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/gaitrix/animation/MuscleClip.h"
#include "Runtime/gaitrix/generic/Keywords.h"

// One callback shared by all clips. While it is null, CallDidModifyClip does nothing.
AnimationClip::DidModifyClipCallback* gDidModifyClipCallback = nullptr;

namespace
{
const float kRangeInfinity = std::numeric_limits<float>::infinity();

// The start lies above the end, so the first range put in by Widen replaces both: (inf, -inf)
// widened by (0.5, 2) gives (0.5, 2). The same pair in m_CachedRange means that no range has been
// worked out yet.
std::pair<float, float> InvalidClipRange()
{
    return std::make_pair(kRangeInfinity, -kRangeInfinity);
}

// A prefix test, so "m_LocalRotation.x" starts with "m_LocalRotation" and the bare name does too.
bool StartsWith(const OrvikStr& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The component a transform property names by its last character; -1 for
// none of the first `count` of x, y, z, w.
int TransformComponent(const OrvikStr& attribute, int count)
{
    // back() must not be called on an empty text.
    if (attribute.empty())
        return -1;
    const char* letters = "xyzw";
    // With a count of 3 the w is not tried: "localPosition.y" gives 1, while "localPosition.w"
    // gives -1.
    for (int c = 0; c < count; ++c)
    {
        if (attribute.back() == letters[c])
            return c;
    }
    return -1;
}

// Returns the first record with the path, or null. The pointer goes into the list, so it holds
// only until the list grows or loses a record.
template <class Record> Record* FindPathCurve(AnimationClip::CurveVector<Record>& curves, const OrvikStr& path)
{
    for (Record& record : curves)
    {
        if (record.path == path)
            return &record;
    }
    return nullptr;
}

// The names a transform property goes by: the stored and the script form.
struct TransformProperty
{
    // The name the clip's data uses; GetCurve accepts this form alone for transform curves.
    const char* storedName;
    const char* scriptName;
    // 4 for a rotation, whose last component is w, and 3 for a position or scale.
    int componentCount;
    // Start of the error logged when a removal names a single component.
    const char* removalMessage;
};

const TransformProperty kRotationProperty = {"m_LocalRotation", "localRotation", 4, "Can't remove individual animation rotation curve "};
const TransformProperty kPositionProperty = {"m_LocalPosition", "localPosition", 3, "Can't remove individual position animation curve "};
const TransformProperty kScaleProperty = {"m_LocalScale", "localScale", 3, "Can't remove individual scale animation curve "};

bool NamesProperty(const OrvikStr& attribute, const TransformProperty& property)
{
    return StartsWith(attribute, property.storedName) || StartsWith(attribute, property.scriptName);
}

// Sets or removes one transform curve; true when the clip changed.
template <class Record>
bool EditTransformCurve(AnimationClip::CurveVector<Record>& curves, const TransformProperty& property, const OrvikStr& path,
                        const OrvikStr& attribute, const AnimationCurve* curve)
{
    // A null curve asks for removal. The components share one record, so a single one cannot be
    // taken out: "m_LocalRotation" or "localRotation" passes, whereas "m_LocalRotation.x" is
    // logged and returns false, which keeps SetCurve from marking the clip as modified.
    if (curve == nullptr)
    {
        if (attribute != property.storedName && attribute != property.scriptName)
        {
            ErrorString(std::string(property.removalMessage) + attribute.c_str() + " you must remove the entire animation curve with " +
                        property.storedName + ".");
            return false;
        }
        for (auto it = curves.begin(); it != curves.end(); ++it)
        {
            if (it->path == path)
            {
                // Erasing invalidates the iterator, so the loop must end here.
                curves.erase(it);
                return true;
            }
        }
        return false;
    }
    // One call sets one component. A whole rotation therefore comes together over four calls that
    // find the same record by its path, the first of them appending it.
    Record* record = FindPathCurve(curves, path);
    if (record == nullptr)
    {
        curves.push_back(Record());
        curves.back().path = path;
        record = &curves.back();
    }
    const int component = TransformComponent(attribute, property.componentCount);
    if (component < 0)
        ErrorString(std::string("Can't assign curve because ") + attribute.c_str() + " is not a valid Transform property.");
    else
        CombineCurve(*curve, component, record->curve);
    return true;
}

// Overloaded on the record type so that CopyTransformComponent can serve quaternion and vector
// curves with the same code.
void ExpandRecord(const QuaternionCurve& record, AnimationCurve** curves)
{
    ExpandQuaternionCurve(record.curve, curves);
}

void ExpandRecord(const Vector3Curve& record, AnimationCurve** curves)
{
    ExpandVector3Curve(record.curve, curves);
}

template <class Record>
bool CopyTransformComponent(AnimationClip::CurveVector<Record>& curves, const OrvikStr& path, int component, AnimationCurve* out)
{
    Record* record = FindPathCurve(curves, path);
    if (record == nullptr)
        return false;
    // Four parts cover the largest case, a rotation; component must lie below the property's
    // component count, which GetCurve sees to. The whole curve is expanded even though one part is
    // wanted, as the components are stored together.
    AnimationCurve parts[4];
    AnimationCurve* expanded[4] = {&parts[0], &parts[1], &parts[2], &parts[3]};
    ExpandRecord(*record, expanded);
    // A null out merely asks whether the path has a curve.
    if (out != nullptr)
        *out = parts[component];
    return true;
}

// The range's own value comes first in min and max, so a NaN time, which compares false, leaves
// the range as it was. GetRange depends on this when the last event has a NaN time.
void Widen(std::pair<float, float>& range, float start, float stop)
{
    range.first = std::min(range.first, start);
    range.second = std::max(range.second, stop);
}

// Takes a list of records whose curve has a GetRange. Object reference curves are plain key lists,
// so AnimationClip::GetRange handles them itself.
template <class Records> void WidenByCurves(std::pair<float, float>& range, const Records& records)
{
    for (const auto& record : records)
    {
        const std::pair<float, float> keys = record.curve.GetRange();
        Widen(range, keys.first, keys.second);
    }
}
} // namespace

// The muscle clip starts out null and will live inside m_Allocator. The cached range starts out
// invalid, so the first GetRange computes it.
AnimationClip::AnimationClip(MemLabelId label, ObjectCreationMode mode)
    : Motion(label, mode), m_Allocator(gaitrix::memory::ChainedAllocator::kDefaultBlockSize), m_SampleRate(60.0f), m_Compressed(false),
      m_UseHighQualityCurve(true), m_WrapMode(0), m_Legacy(false), m_MuscleClip(nullptr), m_MuscleClipSize(0),
      m_CachedRange(InvalidClipRange())
{
    m_Bounds.m_Center = Vector3f(0, 0, 0);
    m_Bounds.m_Extent = Vector3f(0, 0, 0);
}

// Frees the clip's own muscle data and nothing else. Telling states and users is the work of
// MainThreadCleanup.
AnimationClip::~AnimationClip()
{
    ThreadedCleanup();
}

// The states passed are those of this clip, whichever clip is named. MainThreadCleanup passes null
// as the clip to say that they are to let go of it.
void AnimationClip::CallDidModifyClip(AnimationClip* clip)
{
    if (gDidModifyClipCallback != nullptr)
        gDidModifyClipCallback(clip, m_AnimationStates);
}

// Loading fills the curve lists without touching the cached range, so a range computed earlier
// must be dropped here before the callback lets states ask for it.
void AnimationClip::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Motion::AwakeFromLoad(mode);
    NotifyObjectUsers(kDidModifyMotion);
    m_CachedRange = InvalidClipRange();
    CallDidModifyClip(this);
}

// Must run after the change, not before it. The cached range is reset ahead of the callback, so a
// state that asks for the length from there gets one computed from the new curves. Passing false
// keeps the muscle clip and its bindings.
void AnimationClip::ClipWasModified(bool cleanupMuscleClip)
{
    if (cleanupMuscleClip)
        CleanupGaitrixData();
    NotifyObjectUsers(kDidModifyMotion);
    m_CachedRange = InvalidClipRange();
    CallDidModifyClip(this);
}

// The muscle clip was built inside m_Allocator's memory, so it is never deleted by itself: the
// pointer is cleared and Release gives back the memory as a whole. The bindings go as well, since
// they describe the curves of that muscle clip.
void AnimationClip::CleanupGaitrixData()
{
    m_MuscleClip = nullptr;
    m_MuscleClipSize = 0;
    m_Allocator.Release();
    m_ClipBindingConstant.genericBindings.clear_dealloc();
    m_ClipBindingConstant.pptrCurveMapping.clear_dealloc();
}

void AnimationClip::ThreadedCleanup()
{
    CleanupGaitrixData();
}

// Does the part of the teardown that reaches other objects. The base class comes last, while the
// clip still has its states and users to tell.
void AnimationClip::MainThreadCleanup()
{
    // Every state playing the clip forgets it and leaves the list.
    CallDidModifyClip(nullptr);
    // Emptied after the callback, which needs the list to reach the states.
    m_AnimationStates.clear();
    NotifyObjectUsers(kDidModifyMotion);
    Motion::MainThreadCleanup();
}

void AnimationClip::SetName(const char* name)
{
    // Compared before the base class stores the new name, because GetName would return that one
    // afterwards. A null name counts as empty here, and setting the same name again notifies
    // nobody.
    const bool changed = std::strcmp(GetName(), name != nullptr ? name : "") != 0;
    Motion::SetName(name);
    if (changed)
        NotifyObjectUsers(kDidModifyMotion);
}

// Events are kept, so GetRange may still give more than its default afterwards.
void AnimationClip::ClearCurves()
{
    m_RotationCurves.clear();
    m_PositionCurves.clear();
    m_ScaleCurves.clear();
    m_FloatCurves.clear();
    m_PPtrCurves.clear();
    // The curve lists must be empty by now: key arrays read by the fast reader view these blocks
    // and would otherwise point at freed memory.
    for (LoadedKeys& keys : m_LoadedKeys)
        keys.Free();
    ClipWasModified(true);
}

// Works on the rotation curves in place and then runs the callback alone. The cached range and the
// muscle clip stay as they are.
void AnimationClip::EnsureQuaternionContinuity()
{
    for (QuaternionCurve& record : m_RotationCurves)
        EnsureQuaternionContinuityAndRecalculateSlope(record.curve);
    CallDidModifyClip(this);
}

// Sets a curve, or removes it when curve is null. Class and attribute choose the list:
// "localPosition.x" on CLASS_Transform becomes component 0 of the path's position record, while an
// attribute that names no transform property gets a float record of its own.
void AnimationClip::SetCurve(const OrvikStr& path, int classID, PPtr<MonoScript> script, const OrvikStr& attribute,
                             const AnimationCurve* curve)
{
    // An edit ends by dropping the muscle clip, from which a clip that is not legacy takes its
    // length, so such clips are refused before anything changes.
    if (!IsLegacy())
    {
        ErrorString("Can't use AnimationClip::SetCurve at Runtime on non Legacy AnimationClips");
        return;
    }
    if (classID == -1)
    {
        ErrorString("Can't assign curve because the type does not inherit from Component.");
        return;
    }
    bool changed;
    // Rotation and scale accept whatever IsTransformType accepts, but position needs
    // CLASS_Transform itself. A position attribute on another transform type therefore ends up
    // among the float curves.
    if (OrvikEngine::Animation::IsTransformType(classID) && NamesProperty(attribute, kRotationProperty))
        changed = EditTransformCurve(m_RotationCurves, kRotationProperty, path, attribute, curve);
    else if (classID == CLASS_Transform && NamesProperty(attribute, kPositionProperty))
        changed = EditTransformCurve(m_PositionCurves, kPositionProperty, path, attribute, curve);
    else if (OrvikEngine::Animation::IsTransformType(classID) && NamesProperty(attribute, kScaleProperty))
        changed = EditTransformCurve(m_ScaleCurves, kScaleProperty, path, attribute, curve);
    else
    {
        changed = false;
        auto found = m_FloatCurves.begin();
        for (; found != m_FloatCurves.end(); ++found)
        {
            // Class, path, attribute and script together identify a float curve. Two scripts on
            // one object may have fields of the same name, so the script has to match too.
            if (found->classID == classID && found->path == path && found->attribute == attribute && found->script == script)
                break;
        }
        // Removing a curve that is not there leaves changed false, and the muscle clip survives.
        if (curve == nullptr)
        {
            if (found != m_FloatCurves.end())
            {
                m_FloatCurves.erase(found);
                changed = true;
            }
        }
        else
        {
            if (found != m_FloatCurves.end())
                found->curve = *curve;
            else
            {
                FloatCurve record;
                record.path = path;
                record.attribute = attribute;
                record.classID = classID;
                record.script = script;
                record.curve = *curve;
                m_FloatCurves.push_back(record);
            }
            changed = true;
        }
    }
    // Skipped after a refused or fruitless removal, since ClipWasModified(true) would throw away
    // the muscle data for nothing.
    if (changed)
        ClipWasModified(true);
}

// Returns whether the curve exists and copies it when curve is not null. Transform curves are
// found by stored name and exactly CLASS_Transform; other requests, "localRotation.x" among them,
// are looked up in the float curves.
bool AnimationClip::GetCurve(const OrvikStr& path, int classID, PPtr<MonoScript> script, const OrvikStr& attribute, AnimationCurve* curve)
{
    if (classID == CLASS_Transform)
    {
        const bool rotation = StartsWith(attribute, kRotationProperty.storedName);
        if (rotation || StartsWith(attribute, kPositionProperty.storedName) || StartsWith(attribute, kScaleProperty.storedName))
        {
            // The w component exists for rotations alone, so "m_LocalScale.w" is an error here.
            const int component = TransformComponent(attribute, rotation ? 4 : 3);
            if (component < 0)
            {
                ErrorString(std::string("Can't get curve because ") + attribute.c_str() + " is not a valid Transform property.");
                return false;
            }
            if (rotation)
                return CopyTransformComponent(m_RotationCurves, path, component, curve);
            if (StartsWith(attribute, kPositionProperty.storedName))
                return CopyTransformComponent(m_PositionCurves, path, component, curve);
            return CopyTransformComponent(m_ScaleCurves, path, component, curve);
        }
    }
    for (const FloatCurve& record : m_FloatCurves)
    {
        if (record.classID == classID && record.path == path && record.attribute == attribute && record.script == script)
        {
            if (curve != nullptr)
                *curve = record.curve;
            return true;
        }
    }
    return false;
}

// Appends without looking for a record of the same path; with two of them, FindPathCurve would
// find the earlier one. The cached range is not reset either, so one computed before the call
// stays until ClipWasModified or AwakeFromLoad runs.
void AnimationClip::AddRotationCurve(const AnimationCurveQuat& curve, const OrvikStr& path)
{
    m_RotationCurves.push_back(QuaternionCurve());
    m_RotationCurves.back().path = path;
    m_RotationCurves.back().curve = curve;
}

void AnimationClip::AddPositionCurve(const AnimationCurveVec3& curve, const OrvikStr& path)
{
    m_PositionCurves.push_back(Vector3Curve());
    m_PositionCurves.back().path = path;
    m_PositionCurves.back().curve = curve;
}

void AnimationClip::AddScaleCurve(const AnimationCurveVec3& curve, const OrvikStr& path)
{
    m_ScaleCurves.push_back(Vector3Curve());
    m_ScaleCurves.back().path = path;
    m_ScaleCurves.back().curve = curve;
}

// Takes no script, so the record keeps the default one, and SetCurve or GetCurve must pass an
// equal script to find it again.
void AnimationClip::AddFloatCurve(const AnimationCurve& curve, const OrvikStr& path, int classID, const OrvikStr& attribute)
{
    FloatCurve record;
    record.path = path;
    record.attribute = attribute;
    record.classID = classID;
    record.curve = curve;
    m_FloatCurves.push_back(record);
}

// Both conditions count: EnsureMuscleClip creates a default clip without setting a size, and with
// size 0 that clip is not handed out here, although GetAverageDuration and its neighbours do read
// it.
gaitrix::animation::ClipMuscleConstant* AnimationClip::GetRuntimeAsset()
{
    return m_MuscleClip != nullptr && m_MuscleClipSize != 0 ? m_MuscleClip : nullptr;
}

// The size is filled in before the early return, the counts only for a clip with a runtime asset.
// totalCurves counts single values: one position, one rotation and one generic binding give 3 + 4
// + 1 = 8.
void AnimationClip::GetStats(AnimationClipStats& stats)
{
    std::memset(&stats, 0, sizeof(stats));
    stats.size = static_cast<int>(m_MuscleClipSize);
    if (GetRuntimeAsset() == nullptr)
        return;
    for (const OrvikEngine::Animation::GenericBinding& binding : m_ClipBindingConstant.genericBindings)
    {
        if (binding.classID == CLASS_Transform)
        {
            if (binding.attribute == OrvikEngine::Animation::kBindTransformPosition)
            {
                ++stats.positionCurves;
                stats.totalCurves += 3;
            }
            else if (binding.attribute == OrvikEngine::Animation::kBindTransformRotation)
            {
                ++stats.rotationCurves;
                stats.totalCurves += 4;
            }
            else if (binding.attribute == OrvikEngine::Animation::kBindTransformScale)
            {
                ++stats.scaleCurves;
                stats.totalCurves += 3;
            }
            // Transform bindings have added their 3 or 4 values already and must not reach the
            // increment of totalCurves below.
            continue;
        }
        // The order of the tests decides: a binding that animates an object reference is counted
        // as such and never tested for being a muscle.
        if (OrvikEngine::Animation::IsPPtrAnimation(binding))
            ++stats.pptrCurves;
        else if (OrvikEngine::Animation::IsMuscleBinding(binding))
            ++stats.muscleCurves;
        else
            ++stats.genericCurves;
        ++stats.totalCurves;
    }
    // These counts come from the clip's own data and tell how its curves are stored, so they are
    // not derived from the bindings above.
    if (const gaitrix::animation::Clip* clip = m_MuscleClip->m_Clip.Get())
    {
        stats.constantCurves = static_cast<int>(clip->m_ConstantClip.dataCount);
        stats.denseCurves = static_cast<int>(clip->m_DenseClip.m_CurveCount);
        stats.streamCurves = static_cast<int>(clip->m_StreamedClip.curveCount);
    }
}

float AnimationClip::GetAverageDuration()
{
    return m_MuscleClip != nullptr ? m_MuscleClip->m_StopTime - m_MuscleClip->m_StartTime : 0.0f;
}

float AnimationClip::GetAverageAngularSpeed()
{
    return m_MuscleClip != nullptr ? m_MuscleClip->m_AverageAngularSpeed : 0.0f;
}

Vector3f AnimationClip::GetAverageSpeed()
{
    if (m_MuscleClip == nullptr)
        return Vector3f(0, 0, 0);
    const math::float4& speed = m_MuscleClip->m_AverageSpeed;
    return Vector3f(gaitrix::animation::GetVectorCurveValue(speed, 0), gaitrix::animation::GetVectorCurveValue(speed, 1),
                    gaitrix::animation::GetVectorCurveValue(speed, 2));
}

// The length of the average velocity times 1 + (angular speed / 2) squared. A velocity of (3, 0,
// 4) with an angular speed of 2 gives 5 * (1 + 1) = 10. A clip that turns on the spot gets 0,
// since the turn only scales the movement.
float AnimationClip::GetApparentSpeed()
{
    const Vector3f speed = GetAverageSpeed();
    const float turn = 0.5f * GetAverageAngularSpeed();
    return std::sqrt(speed.x * speed.x + speed.y * speed.y + speed.z * speed.z) * (1.0f + turn * turn);
}

bool AnimationClip::IsLooping()
{
    return m_MuscleClip != nullptr && m_MuscleClip->m_LoopTime;
}

bool AnimationClip::IsHumanMotion()
{
    // Past the seven motion and seven root curves.
    const int kFirstHumanMuscle = gaitrix::animation::kGoalCurveStart;
    // Looks at the float curves and not at the bindings, so Transfer can ask before the muscle
    // clip and its bindings have been read.
    for (const FloatCurve& record : m_FloatCurves)
    {
        if (record.classID == CLASS_Animator &&
            gaitrix::animation::FindMuscleIndex(OrvikEngine::Animation::ComputeBindingHash(record.attribute.c_str())) >= kFirstHumanMuscle)
            return true;
    }
    return false;
}

Motion::AnimationClipVector AnimationClip::GetAnimationClips() const
{
    AnimationClipVector clips(kMemDynamicArray);
    // The list takes a pointer to a non-const clip, hence the cast; the clip itself is not
    // changed.
    clips.push_back(PPtr<AnimationClip>(const_cast<AnimationClip*>(this)));
    return clips;
}

std::pair<float, float> AnimationClip::GetRange()
{
    // The invalid pair fails both comparisons, since inf < inf and -inf > -inf are false. One
    // finite end is enough for the cached range to be used.
    if (m_CachedRange.first < kRangeInfinity || m_CachedRange.second > -kRangeInfinity)
        return m_CachedRange;
    std::pair<float, float> range = InvalidClipRange();
    WidenByCurves(range, m_RotationCurves);
    WidenByCurves(range, m_PositionCurves);
    WidenByCurves(range, m_ScaleCurves);
    WidenByCurves(range, m_FloatCurves);
    // An object reference holds its last value for one frame. A rate that
    // is not positive (bad data) adds no frame rather than an endless one.
    const float frame = m_SampleRate > 0.0f && std::isfinite(m_SampleRate) ? 1.0f / m_SampleRate : 0.0f;
    for (const PPtrCurve& record : m_PPtrCurves)
    {
        // The first and last keys stand for the whole curve, which requires keys in time order.
        // Keys at 0 and 1 with a sample rate of 60 give a range from 0 to about 1.0167.
        if (!record.curve.empty())
            Widen(range, record.curve.front().time, record.curve.back().time + frame);
    }
    // Events can stretch the clip past its last key. Their order by time makes the first and last
    // sufficient.
    if (!m_Events.empty())
        Widen(range, m_Events.front().time, m_Events.back().time);
    // Nothing widened the range, so the clip has neither keys nor events. It is given one second,
    // and a finite pair also lets the cache test above succeed next time.
    if (range.first == kRangeInfinity && range.second == -kRangeInfinity)
        range = std::make_pair(0.0f, 1.0f);
    m_CachedRange = range;
    return range;
}

// A clip that is not legacy uses the times stored in its muscle clip. Otherwise it is the span of
// the keys and not the end time: keys from 0.5 to 2 give 1.5.
float AnimationClip::GetLength()
{
    if (!IsLegacy() && m_MuscleClip != nullptr)
        return m_MuscleClip->m_StopTime - m_MuscleClip->m_StartTime;
    const std::pair<float, float> range = GetRange();
    return range.second - range.first;
}

void AnimationClip::SetDidModifyClipCallback(DidModifyClipCallback* callback)
{
    gDidModifyClipCallback = callback;
}

// Replaces the whole list with a copy. Events of equal time may end up in either order, as
// std::sort does not keep it.
void AnimationClip::SetRuntimeEvents(const AnimationEvent* events, size_t count)
{
    m_Events.assign(events, events + count);
    // Times come from scripts: a NaN goes last, so the order stays a strict
    // weak one and the sort stays inside the list.
    std::sort(m_Events.begin(), m_Events.end(),
              [](const AnimationEvent& a, const AnimationEvent& b)
              { return !std::isnan(a.time) && (std::isnan(b.time) || a.time < b.time); });
    // Event times are part of GetRange, so the cached range has to go.
    ClipWasModified();
}

// Needs a sorted list and keeps it sorted. The event goes in front of those with the same time:
// adding 2 to times 1, 2, 2 puts it at index 1.
void AnimationClip::AddRuntimeEvent(const AnimationEvent& event)
{
    const Events::iterator at =
        std::lower_bound(m_Events.begin(), m_Events.end(), event.time, [](const AnimationEvent& e, float time) { return e.time < time; });
    m_Events.insert(at, event);
    ClipWasModified();
}

// Fires the events passed between two times. If the times run against the direction of play, the
// clip has wrapped around, and the events from the old time to one end are fired before those from
// the other end to the new time. Equal times fire nothing, even with includePreviousTime.
void AnimationClip::FireAnimationEvents(float previousTime, float currentTime, Orvik::Component& component, AnimatorStateInfo* stateInfo,
                                        AnimatorClipInfo* clipInfo, bool includePreviousTime, bool backward)
{
    const float a = previousTime, b = currentTime;
    if (a == b)
        return;
    // Fires a copy (a called script may replace the list under the event);
    // false when the index has left the list meanwhile.
    auto fire = [&](size_t i)
    {
        AnimationEvent event = m_Events[i];
        FireEvent(event, component, nullptr, stateInfo, clipInfo);
        return i < m_Events.size();
    };
    const size_t n = m_Events.size();
    if (!backward && a < b)
    {
        // Forward without a wrap the window leaves out a and includes b, so an event on the border
        // of two calls fires in the earlier one. Going from 0.2 to 0.5 over events at 0.2, 0.3 and
        // 0.5 fires the last two, and the first as well with includePreviousTime.
        for (size_t i = 0; i < m_Events.size(); ++i)
        {
            const float t = m_Events[i].time;
            if (t <= b && (t > a || (t == a && includePreviousTime)) && !fire(i))
                return;
            if (m_Events[i].time >= b)
                return;
        }
    }
    else if (!backward)
    {
        // Forward across the end: from 0.9 to 0.1 with events at 0.05, 0.5 and 0.95, this loop
        // fires 0.95 and the next one 0.05.
        for (size_t i = 0; i < m_Events.size(); ++i)
            if (m_Events[i].time > a && !fire(i))
                return;
        for (size_t i = 0; i < m_Events.size() && m_Events[i].time < b; ++i)
            if (!fire(i))
                return;
    }
    else if (a > b)
    {
        // Backward without a wrap the window includes b and leaves out a, and later events fire
        // first: from 0.5 to 0.2 over events at 0.2, 0.3 and 0.5 fires 0.3 and then 0.2. Testing i
        // before lowering it lets the unsigned index stop after 0.
        for (size_t i = n; i-- > 0;)
        {
            if (i >= m_Events.size())
                return;
            const float t = m_Events[i].time;
            if (t >= b && (t < a || (t == a && includePreviousTime)) && !fire(i))
                return;
            if (m_Events[i].time <= b)
                return;
        }
    }
    else
    {
        // Backward across the start: from 0.1 to 0.9 with events at 0.05, 0.5 and 0.95, this loop
        // fires 0.05 and the next one 0.95.
        for (size_t i = n; i-- > 0;)
        {
            if (i >= m_Events.size())
                return;
            if (m_Events[i].time < a && !fire(i))
                return;
        }
        // Takes the size anew instead of n, because scripts called by the loop above may have
        // changed the list.
        for (size_t i = m_Events.size(); i-- > 0 && m_Events[i].time > b;)
            if (!fire(i))
                return;
    }
}

// Packs each rotation curve into the entry of the same index. The clip's own curves are only read,
// so saving leaves them in place.
void AnimationClip::CompressCurves(CompressedQuaternionCurves& compressed)
{
    compressed.resize(m_RotationCurves.size());
    bool negativeLogged = false;
    for (size_t i = 0; i < m_RotationCurves.size(); ++i)
    {
        const QuaternionCurve& source = m_RotationCurves[i];
        compressed[i] = CompressedAnimationCurve();
        compressed[i].CompressQuatCurve(source);
        // The small tolerance lets a first key of, say, -0.000001 pass as zero. One message per
        // clip is enough, however many curves are affected.
        if (!negativeLogged && source.curve.GetKeyCount() > 0 && source.curve.GetKey(0).time < -0.00001f)
        {
            negativeLogged = true;
            DebugStringToFile(
                Format("Animation Clip %s contains negative time keys. This may cause your animation to look wrong, as negative "
                       "time keys are not supported in compressed animation clips!",
                       GetName())
                    .c_str(),
                0, __FILE__, __LINE__, kLog, GetInstanceID());
        }
    }
}

// Replaces the rotation curves with one per packed entry. A damaged entry is logged and the loop
// goes on, so the remaining curves keep their indices.
void AnimationClip::DecompressCurves(const CompressedQuaternionCurves& compressed)
{
    m_RotationCurves.resize(compressed.size());
    for (size_t i = 0; i < compressed.size(); ++i)
    {
        if (!compressed[i].DecompressQuatCurve(m_RotationCurves[i]))
            DebugStringToFile(Format("Animation Clip %s: the compressed rotation curve '%s' is damaged and was left empty", GetName(),
                                     compressed[i].m_Path.c_str())
                                  .c_str(),
                              0, __FILE__, __LINE__, kError, GetInstanceID());
    }
}

namespace
{
// Settings a curve cannot animate.
const TransferMetaFlags kNotAnimatable = static_cast<TransferMetaFlags>(0x10);
} // namespace

// Gives the clip a default muscle clip if it has none. The memory belongs to m_Allocator and goes
// with its Release. The pointer stays null if the allocation fails, so its readers still have to
// test it.
void AnimationClip::EnsureMuscleClip()
{
    if (m_MuscleClip != nullptr)
        return;
    void* memory = m_Allocator.Allocate(sizeof(gaitrix::animation::ClipMuscleConstant), 16);
    if (memory != nullptr)
        m_MuscleClip = new (memory) gaitrix::animation::ClipMuscleConstant();
}

// Gives root motion curves of older data their present names. The two tables are matched by index,
// so their order must agree: "MotionQ.w" at 6 becomes "RootQ.w". Curves of classes other than the
// animator keep their names even where these are the same.
void AnimationClip::RenameOldRootMotionCurves()
{
    static const char* const kMotion[] = {"MotionT.x", "MotionT.y", "MotionT.z", "MotionQ.x", "MotionQ.y", "MotionQ.z", "MotionQ.w"};
    static const char* const kRoot[] = {"RootT.x", "RootT.y", "RootT.z", "RootQ.x", "RootQ.y", "RootQ.z", "RootQ.w"};
    for (FloatCurve& record : m_FloatCurves)
    {
        if (record.classID != CLASS_Animator)
            continue;
        for (int i = 0; i < 7; ++i)
        {
            if (record.attribute == kMotion[i])
            {
                record.attribute = kRoot[i];
                break;
            }
        }
    }
}

// Derives bindings from the value list inside the muscle clip and appends them to those already
// read. A transform's components lie next to each other and share one binding: three position
// values, four rotation values and one float make three bindings out of eight values. Returns
// early where the clip, its list or the values are absent.
void AnimationClip::AppendBindingsFromValueConstants()
{
    using OrvikEngine::Animation::GenericBinding;
    if (m_MuscleClip == nullptr || m_MuscleClip->m_Clip.IsNull() || m_MuscleClip->m_Clip->m_Binding.IsNull())
        return;
    const gaitrix::ValueArrayConstant& values = *m_MuscleClip->m_Clip->m_Binding;
    if (values.m_Count == 0 || values.m_ValueArray.IsNull())
        return;
    // The keys of the first components suffice, since the loop steps over a group's remaining
    // ones.
    const UInt32 position = gaitrix::CRCKey(gaitrix::ePositionX);
    const UInt32 rotation = gaitrix::CRCKey(gaitrix::eQuaternionX);
    const UInt32 scale = gaitrix::CRCKey(gaitrix::eScaleX);
    dynamic_array<GenericBinding>& bindings = m_ClipBindingConstant.genericBindings;
    for (UInt32 i = 0; i < values.m_Count;)
    {
        const gaitrix::ValueConstant& value = values.m_ValueArray[i];
        GenericBinding binding;
        if (value.m_TypeID == position || value.m_TypeID == rotation || value.m_TypeID == scale)
        {
            binding.path = value.m_ID;
            // The numbers are those of kBindTransformPosition, kBindTransformRotation and
            // kBindTransformScale in BindType.
            binding.attribute = value.m_TypeID == position ? 1 : value.m_TypeID == rotation ? 2 : 3;
            binding.classID = CLASS_Transform;
            i += value.m_TypeID == rotation ? 4 : 3;
        }
        else
        {
            binding.attribute = value.m_ID;
            binding.classID = CLASS_Animator;
            i += 1;
        }
        // Doubles the room by hand, 0, 1, 2, 4 and so on, so a long list is not moved at each
        // binding.
        if (bindings.size() == bindings.capacity())
            bindings.reserve(std::max<size_t>(1, bindings.capacity() * 2));
        bindings.push_back(binding);
    }
}

// Clears the pointer, so a second call does nothing. Arrays that view the block must be emptied
// beforehand.
void AnimationClip::LoadedKeys::Free()
{
    if (block != nullptr)
        ORVIK_FREE(label, block);
    block = nullptr;
}

namespace
{
// The key arrays of a curve list read one after another into one growing
// block; each array views its part once the list is read (the block may
// move while it grows).
template <class Key> class KeyBlockRead
{
public:
    typedef dynamic_array<Key> Keys;

    KeyBlockRead(StreamedBinaryRead<false>& read, size_t curves) : m_Read(read), m_Curves(curves), m_Label(read.GetMemLabel())
    {
        m_Parts.reserve(curves);
    }
    // Frees the block if reading ended before Finish handed it over; Finish clears the pointer to
    // prevent that.
    ~KeyBlockRead()
    {
        if (m_Block != nullptr)
            ORVIK_FREE(m_Label, m_Block);
    }
    KeyBlockRead(const KeyBlockRead&) = delete;
    KeyBlockRead& operator=(const KeyBlockRead&) = delete;

    // What the native reader does with one array, the keys going into the block.
    void Read(Keys& keys)
    {
        CachedReader& reader = m_Read.GetCachedReader();
        SInt32 stored;
        m_Read.TransferBasicData(stored);
        // Set ahead of the early return, so an array that stays empty has the reader's label as
        // well.
        keys.set_memory_label(m_Label);
        // Counts empty and refused arrays too; otherwise the estimate of curves still to come
        // would be too high.
        ++m_Done;
        if (!m_Read.CheckElementCount(stored, sizeof(Key)) || stored == 0)
            return;
        const size_t count = static_cast<size_t>(stored);
        if (m_Used + count > m_Capacity)
        {
            // Room for this array and, at its length, for the curves still
            // to come, but never for more keys than the bytes left hold (the
            // count was checked against them).
            const size_t room = reader.GetRemainingBytes() / sizeof(Key);
            // m_Done already includes this curve, hence the + 1: on the first of 10 curves the
            // result is 10. If more arrays are read than announced, it falls back to 1 instead of
            // wrapping below zero.
            const size_t curves = m_Curves >= m_Done ? m_Curves - m_Done + 1 : 1;
            // Dividing the room avoids an overflow in count * curves. With 100 keys and 10 curves
            // to go, room for 5000 keys gives 1000, whereas room for 600 gives 600, as 100 is more
            // than 60.
            const size_t atThisLength = count <= room / curves ? count * curves : room;
            // At least doubles the block to keep moves rare, but stays within the keys the data
            // can still hold. As count is at most room, the new capacity fits this array.
            const size_t capacity = std::min(m_Used + room, std::max(m_Used + atThisLength, m_Capacity * 2));
            m_Block = static_cast<Key*>(ORVIK_REALLOC(m_Label, m_Block, capacity * sizeof(Key)));
            m_Capacity = capacity;
        }
        // The bytes are copied as stored, so a key's layout in memory must match its stored form.
        reader.Read(m_Block + m_Used, count * sizeof(Key));
        // Remembers an index and not an address, since a later reallocation may move the block.
        m_Parts.push_back(Part{&keys, m_Used, count});
        m_Used += count;
    }

    // The arrays view their parts of the block, which the list's holder keeps.
    void Finish(AnimationClip::LoadedKeys& loaded)
    {
        // Without keys no block was ever allocated, and the holder keeps the empty state that Free
        // left.
        if (m_Used == 0)
            return;
        // Gives back unused room. This has to happen before the arrays get their addresses, as
        // shrinking may move the block too.
        if (m_Used < m_Capacity)
            m_Block = static_cast<Key*>(ORVIK_REALLOC(m_Label, m_Block, m_Used * sizeof(Key)));
        for (const Part& part : m_Parts)
            part.keys->assign_external(m_Block + part.first, m_Block + part.first + part.count);
        // Ownership passes to the holder, which must keep the block for as long as the arrays view
        // it. Clearing m_Block stops the destructor from freeing it.
        loaded.block = m_Block;
        loaded.label = m_Label;
        m_Block = nullptr;
    }

private:
    struct Part
    {
        // Points into a curve of the list being read, so that list must not move its elements
        // before Finish.
        Keys* keys;
        size_t first;
        size_t count;
    };
    StreamedBinaryRead<false>& m_Read;
    size_t m_Curves;
    size_t m_Done = 0;
    MemLabelId m_Label;
    Key* m_Block = nullptr;
    // Counted in keys, like m_Capacity, and not in bytes.
    size_t m_Used = 0;
    size_t m_Capacity = 0;
    dynamic_array<Part> m_Parts{kMemTempAlloc};
};

// Hands a curve's Transfer what the native reader would, but its key array to
// the block.
template <class Key> struct CurveKeysRead
{
    StreamedBinaryRead<false>& read;
    KeyBlockRead<Key>& keys;

    static constexpr bool IsReading() { return true; }
    void SetVersion(int version) { read.SetVersion(version); }
    template <class T> void Transfer(T& data, const char* name, TransferMetaFlags flags = kNoTransferFlags)
    {
        // The choice is made by type while compiling: the key array goes to the block, and the
        // curve's other fields reach the real reader unchanged.
        if constexpr (std::is_same_v<T, dynamic_array<Key>>)
            keys.Read(data);
        else
            read.Transfer(data, name, flags);
    }
};

// A curve's path or attribute as the native reader reads a string (its
// count, its characters, then the padding to four bytes), taken where it lies
// when all of it is in the reader's current block; else the reader's own way.
void ReadCurveName(StreamedBinaryRead<false>& read, OrvikStr& name)
{
    CachedReader& reader = read.GetCachedReader();
    // Peeking does not advance the reader, so the ordinary read at the end still starts at the
    // count if the short way is not taken.
    if (const UInt8* at = reader.PeekInBlock(sizeof(SInt32)))
    {
        SInt32 count;
        std::memcpy(&count, at, sizeof(count));
        // A negative count is left to the ordinary read.
        if (count >= 0)
        {
            // The padding depends on where the text ends and not on its length alone. At offset 0
            // a count of 5 ends at 4 + 5 = 9, needs 3 bytes of padding and takes 12 in all; a
            // count of 4 ends at 8 and needs none.
            const size_t end = reader.GetOffsetPastAlign4() + sizeof(SInt32) + static_cast<size_t>(count);
            const size_t padded = sizeof(SInt32) + static_cast<size_t>(count) + ((4 - (end & 3)) & 3);
            if (reader.PeekInBlock(padded) != nullptr)
            {
                name.assign(reinterpret_cast<const char*>(at + sizeof(SInt32)), static_cast<size_t>(count));
                reader.SkipInBlock(padded);
                return;
            }
        }
    }
    read.Transfer(name, "name");
}

// A record's fields in the order of its Transfer (AnimationClip.h).
template <class Key> void ReadCurveRecord(StreamedBinaryRead<false>& read, KeyBlockRead<Key>& keys, FloatCurve& curve)
{
    CurveKeysRead<Key> curveRead = {read, keys};
    curve.curve.Transfer(curveRead);
    ReadCurveName(read, curve.attribute);
    ReadCurveName(read, curve.path);
    // classID, then the script's file and path IDs, in one read (one at a
    // time where the data ends among them, so each reads what is there).
    CachedReader& reader = read.GetCachedReader();
    LocalSerializedObjectIdentifier local;
    // 4 bytes of class ID, 4 of file ID and 8 of path ID.
    if (reader.GetRemainingBytes() >= 16)
    {
        UInt8 fixed[16];
        reader.Read(fixed, sizeof(fixed));
        std::memcpy(&curve.classID, fixed, 4);
        std::memcpy(&local.localSerializedFileIndex, fixed + 4, 4);
        std::memcpy(&local.localIdentifierInFile, fixed + 8, 8);
    }
    else
    {
        read.Transfer(curve.classID, "classID");
        read.Transfer(local.localSerializedFileIndex, "m_FileID");
        read.Transfer(local.localIdentifierInFile, "m_PathID");
    }
    int instanceID = curve.script.GetInstanceID();
    // Without remapping, the field for the file ID holds the instance ID itself.
    if (read.NeedsInstanceIDRemapping())
        LocalSerializedObjectIdentifierToInstanceID(local, instanceID);
    else
        instanceID = local.localSerializedFileIndex;
    curve.script.SetInstanceID(instanceID);
}

// Serves the rotation and vector curves, which store a path and nothing after it. For a FloatCurve
// the compiler prefers the more specialised overload above.
template <class Key, class Curve> void ReadCurveRecord(StreamedBinaryRead<false>& read, KeyBlockRead<Key>& keys, Curve& curve)
{
    CurveKeysRead<Key> curveRead = {read, keys};
    curve.curve.Transfer(curveRead);
    ReadCurveName(read, curve.path);
}

// A curve list as the native streamed reader reads it (the same checks, the
// same curves, out of bounds included), each curve built in place as it is
// read and the list's key arrays in one block.
template <class Curve>
void ReadCurveList(StreamedBinaryRead<false>& read, AnimationClip::CurveVector<Curve>& curves, AnimationClip::LoadedKeys& loaded)
{
    typedef typename decltype(Curve::curve)::Keyframe Key;
    SInt32 stored;
    read.TransferBasicData(stored);
    // The curves go before their key block, since their arrays may still view it.
    curves.clear();
    loaded.Free();
    // A refused count leaves the list empty and without a block.
    if (!read.CheckElementCount(stored, SerializeTraits<Curve>::MinimumStreamedSize()))
        return;
    const size_t count = static_cast<size_t>(stored);
    // Reserving the full count keeps emplace_back from moving the curves, whose key arrays are
    // remembered by address until Finish.
    curves.reserve(count);
    KeyBlockRead<Key> keys(read, count);
    CachedReader& reader = read.GetCachedReader();
    for (size_t i = 0; i < count; ++i)
    {
        Curve& curve = curves.emplace_back();
        // Once the data has run out, the remaining curves are still added, but empty, so the list
        // has the stored length.
        if (!reader.IsOutOfBounds())
            ReadCurveRecord(read, keys, curve);
    }
    keys.Finish(loaded);
}

// The clip's bindings as the native streamed reader reads them (the same
// checks and elements, out of bounds included), each binding's 24 stored
// bytes in one read.
void ReadBindingList(StreamedBinaryRead<false>& read, dynamic_array<OrvikEngine::Animation::GenericBinding>& bindings)
{
    SInt32 stored;
    read.TransferBasicData(stored);
    if (!read.CheckElementCount(stored, OrvikEngine::Animation::GenericBinding::MinimumStreamedSize()))
    {
        // A refused count empties the list, so no bindings from an earlier load stay behind.
        SerializeContainer::Resize(bindings, 0, read.GetMemLabel(), false);
        return;
    }
    SerializeContainer::Resize(bindings, static_cast<size_t>(stored), read.GetMemLabel(), false);
    CachedReader& reader = read.GetCachedReader();
    for (OrvikEngine::Animation::GenericBinding& binding : bindings)
    {
        if (reader.IsOutOfBounds())
            break;
        // path, attribute, the script's file and path IDs, classID,
        // customType and isPPtrCurve (the count was checked against the bytes
        // left, so every binding's are there).
        UInt8 fixed[OrvikEngine::Animation::GenericBinding::MinimumStreamedSize()];
        // The offsets below follow the stored order: 4 + 4 + 4 + 8 + 2 + 1 + 1 = 24 bytes.
        reader.Read(fixed, sizeof(fixed));
        LocalSerializedObjectIdentifier local;
        std::memcpy(&binding.path, fixed, 4);
        std::memcpy(&binding.attribute, fixed + 4, 4);
        std::memcpy(&local.localSerializedFileIndex, fixed + 8, 4);
        std::memcpy(&local.localIdentifierInFile, fixed + 12, 8);
        std::memcpy(&binding.classID, fixed + 20, 2);
        binding.customType = fixed[22];
        binding.isPPtrCurve = fixed[23];
        InstanceIDFromReadIdentifier(local, read.NeedsInstanceIDRemapping(), binding.script);
    }
}

template <class TransferFunction>
void TransferBindingConstant(TransferFunction& transfer, OrvikEngine::Animation::AnimationClipBindingConstant& constant)
{
    if constexpr (std::is_same_v<TransferFunction, StreamedBinaryRead<false>>)
    {
        // The direct way reads the two members in the order of the constant's own transfer. A
        // reader with an active resource image takes the ordinary one below.
        if (transfer.GetCachedReader().GetActiveResourceImage() == nullptr)
        {
            ReadBindingList(transfer, constant.genericBindings);
            transfer.Transfer(constant.pptrCurveMapping, "pptrCurveMapping");
            return;
        }
    }
    transfer.Transfer(constant, "m_ClipBindingConstant");
}

// The native reader's own way for the curve lists whose elements it sizes at
// once from the checked count (the only way ReadCurveList reads), else the
// list's ordinary transfer.
template <class TransferFunction, class Curve>
void TransferCurveList(TransferFunction& transfer, AnimationClip::CurveVector<Curve>& curves, AnimationClip::LoadedKeys& loaded,
                       const char* name)
{
    // The size test limits what a false count can cost: the count is checked against the bytes
    // left, so the list reserves at most 16 times as many bytes as the data still has.
    if constexpr (std::is_same_v<TransferFunction, StreamedBinaryRead<false>> &&
                  sizeof(Curve) <= 16 * SerializeTraits<Curve>::MinimumStreamedSize())
    {
        if (transfer.GetCachedReader().GetActiveResourceImage() == nullptr)
        {
            ReadCurveList(transfer, curves, loaded);
            return;
        }
    }
    transfer.Transfer(curves, name, kHideInEditorMask);
}
} // namespace

// The data has a plain and a packed rotation list, and m_Compressed tells which one counts, so
// that flag must be transferred earlier.
template <class TransferFunction> void AnimationClip::TransferRotationCurves(TransferFunction& transfer)
{
    const bool leaveOut = m_Compressed && (transfer.GetFlags() & kLeaveOutCompressedCurves) != 0;
    if constexpr (TransferFunction::IsReading())
    {
        if (m_Compressed)
        {
            // The plain list of a compressed clip still has to be read to get past it, but its
            // curves are not kept.
            QuaternionCurves dropped;
            transfer.Transfer(dropped, "m_RotationCurves", kHideInEditorMask);
        }
        else
            TransferCurveList(transfer, m_RotationCurves, m_LoadedKeys[kLoadedRotationKeys], "m_RotationCurves");
        // With this flag the packed list is not part of the data, so trying to read it would
        // consume the next field.
        if (leaveOut)
        {
            m_RotationCurves.clear();
            return;
        }
        CompressedQuaternionCurves compressed;
        transfer.Transfer(compressed, "m_CompressedRotationCurves", kHideInEditorMask);
        // A reader that looks fields up by name may not find the packed list. Decompressing the
        // empty result would then wipe the rotation curves.
        bool found = true;
        if constexpr (TransferFunction::IsSafeBinaryRead())
            found = transfer.DidReadLastProperty();
        if (m_Compressed && found)
            DecompressCurves(compressed);
    }
    else
    {
        // A compressed clip writes an empty plain list, an uncompressed one an empty packed list,
        // so both fields are there for the reader.
        QuaternionCurves noCurves;
        transfer.Transfer(m_Compressed ? noCurves : m_RotationCurves, "m_RotationCurves", kHideInEditorMask);
        if (leaveOut)
            return;
        CompressedQuaternionCurves compressed;
        // The other passes that do not read need just the field's layout, so the packing is done
        // for a real write alone.
        if constexpr (TransferFunction::IsWriting())
        {
            if (m_Compressed)
                CompressCurves(compressed);
        }
        transfer.Transfer(compressed, "m_CompressedRotationCurves", kHideInEditorMask);
    }
}

template <class TransferFunction> void AnimationClip::TransferMuscleClipAndBindings(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsReading())
    {
        // A refused blob (logged) leaves the clip a default one.
        TransferMuscleClip(m_MuscleClip, m_MuscleClipSize, m_Allocator, transfer);
        EnsureMuscleClip();
    }
    else
        TransferMuscleClip(m_MuscleClip, m_MuscleClipSize, m_Allocator, transfer);
    TransferBindingConstant(transfer, m_ClipBindingConstant);
}

// The order of the calls is the stored layout, so moving one makes existing streamed data
// unreadable. Two places also depend on each other: m_Compressed comes before the rotation curves
// it governs, and the float curves before IsHumanMotion looks at them.
template <class TransferFunction> void AnimationClip::Transfer(TransferFunction& transfer)
{
    Motion::Transfer(transfer);
    transfer.SetVersion(6);
    transfer.Transfer(m_Legacy, "m_Legacy");
    transfer.Transfer(m_Compressed, "m_Compressed", kNotAnimatable);
    transfer.Transfer(m_UseHighQualityCurve, "m_UseHighQualityCurve", kNotAnimatable);
    // Fills up to four bytes after the three flags.
    transfer.Align();
    TransferRotationCurves(transfer);
    TransferCurveList(transfer, m_PositionCurves, m_LoadedKeys[kLoadedPositionKeys], "m_PositionCurves");
    TransferCurveList(transfer, m_ScaleCurves, m_LoadedKeys[kLoadedScaleKeys], "m_ScaleCurves");
    TransferCurveList(transfer, m_FloatCurves, m_LoadedKeys[kLoadedFloatKeys], "m_FloatCurves");
    transfer.Transfer(m_PPtrCurves, "m_PPtrCurves", kHideInEditorMask);
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_Bounds, "m_Bounds");
    // Upgrades for older data exist only in the reader that looks fields up by name, which can
    // tell the version and find fields since dropped.
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        if (transfer.IsVersionSmallerOrEqual(4) && !IsHumanMotion())
            RenameOldRootMotionCurves();
        if (transfer.IsVersionSmallerOrEqual(5))
        {
            // Where the old field is missing too, the 1 stays and the clip counts as legacy.
            int animationType = 1;
            transfer.Transfer(animationType, "m_AnimationType");
            m_Legacy = animationType == 1;
        }
    }
    TransferMuscleClipAndBindings(transfer);
    // Has to follow the muscle clip, whose value list it reads, and the stored bindings, to which
    // it appends.
    if constexpr (TransferFunction::IsSafeBinaryRead())
        AppendBindingsFromValueConstants();
    transfer.Transfer(m_Events, "m_Events", kHideInEditorMask);
}

IMPLEMENT_OBJECT_SERIALIZE(AnimationClip)

Object* AnimationClip::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW_ALIGNED(AnimationClip, label, 16)(label, mode);
}

void AnimationClip::RegisterClass()
{
    // The base class must be known before a class derived from it is registered, and the test
    // avoids registering it twice.
    if (Object::ClassIDToRTTI(CLASS_Motion) == nullptr)
        Motion::RegisterClass();
    Object::RegisterClass(CLASS_AnimationClip, CLASS_Motion, "AnimationClip", sizeof(AnimationClip), PRODUCE, false, false);
}

void AnimationClip::InitializeClass()
{
    // Data that stores a field under the first name is read into the field of the second name.
    RegisterAllowNameConversion("AnimationClip", "m_UseCompression", "m_Compressed");
    RegisterAllowNameConversion("AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings");
}

void RegisterClass_AnimationClip()
{
    // The plus sign turns the empty lambda into a plain function pointer.
    RegisterInitializeClassCallback(
        CLASS_AnimationClip, AnimationClip::RegisterClass, AnimationClip::InitializeClass, nullptr, +[]() {});
}
