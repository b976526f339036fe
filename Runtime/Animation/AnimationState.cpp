/*
 * Advances one clip's playback and turns each step into animation events, a weight fade and, at
 * the end, a stop. UpdateAnimationState moves the unbounded m_Time, works out the matching wrapped
 * time, lets FireEvents call the handlers, then passes the unscaled step to UpdateFading and
 * UpdateBlendingWeight, either of which may stop the state. Handlers can call the setters in the
 * middle of an update, so setters and FireEvents communicate through m_EventSearch. Init links the
 * state into its clip's list, through which DidModifyAnimationClip refreshes or detaches it.
 */
#include "Runtime/Animation/AnimationState.h"

#include <cmath>
#include <limits>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const float kInfinity = std::numeric_limits<float>::infinity();
const float kFadeEpsilon = 0.0001f;
// Stands in for a division by a near-zero fade length, so that the fade completes in one ordinary
// step.
const float kImmediateFadeSpeed = 100000.0f;
// Slightly above kFadeEpsilon, so the final sample has a tiny weight that still exceeds that
// threshold.
const float kUnstoppedWeight = 0.0001001f;

int SignOf(float value)
{
    return value > 0.0f ? 1 : (value < 0.0f ? -1 : 0);
}

// The half-cycle a time lies in, for the mirror mode.
double HalfCycle(double time, const AnimationState::Range& range)
{
    return std::floor((time - range.first) / (range.second - range.first));
}

// The absolute value makes this work for half-cycles before the start too: -1 is odd, as 1 is.
bool IsOdd(double value)
{
    return std::fmod(std::fabs(value), 2.0) == 1.0;
}

// Relies on the enum order: none and clamp-stop lie at or below 1, while repeat, mirror and
// clamp-hold lie above and play on without a stop time.
bool StopsAtEnd(int wrapMode)
{
    return wrapMode <= AnimationState::kWrapClampStop;
}
} // namespace

// Leaves an idle state with no clip and speed 0; Init sets the playing defaults, such as speed 1.
AnimationState::AnimationState()
    : m_ScriptingHandle(0), m_Curves(nullptr), m_Weight(0.0f), m_WrappedTime(0.0f), m_Time(0.0), m_LastGlobalTime(0.0), m_Layer(0),
      m_Speed(0.0f), m_SyncedSpeed(0.0f), m_StopTime(0.0f), m_FadeOutLength(0.0f), m_WeightTarget(0.0f), m_Fading(false), m_Enabled(false),
      m_StopWhenFadedOut(false), m_AutoCleanup(false), m_OwnsCurves(false), m_FadeOutStarted(false), m_ShouldCleanup(false),
      m_HasAnimationEvent(false), m_IsClone(false), m_EventSearch(kEventIndexValid), m_EventIndex(0), m_DirtyMask(0), m_WrapMode(0),
      m_BlendMode(0), m_FadeSpeed(0.0f), m_StoppedWrappedTime(0.0f), m_SavedWeight(0.0f), m_CachedRange(0.0f, 0.0f), m_Clip(nullptr),
      m_ClipNode(this)
{
}

AnimationState::~AnimationState()
{
    // Unlinks first, so that the clip's list never holds a node of a destroyed state.
    m_ClipNode.RemoveFromList();
    CleanupCurves();
    ReleaseScriptingObject();
}

void AnimationState::ReleaseScriptingObject()
{
    Scripting::ReleaseTrackedReference(m_ScriptingHandle);
}

// The range is half-open: a time equal to the stop is already wrapped. Times before the start work
// too, because floor rounds down.
double AnimationState::WrapTime(double time, const Range& range, int wrapMode)
{
    const double start = range.first;
    const double stop = range.second;
    if (time >= start && time < stop)
        return time;
    const double length = stop - start;
    switch (wrapMode)
    {
    case kWrapClampStop:
    case kWrapClampHold:
        return time >= stop ? stop : start;
    case kWrapRepeat:
        if (!(length > 0.0))
            return start;
        // With a range of 0 to 2, time 5 gives 5 - 2 * 2 = 1, and time -0.5 gives -0.5 + 2 = 1.5.
        return start + (time - start) - std::floor((time - start) / length) * length;
    case kWrapMirror:
    {
        if (!(length > 0.0))
            return start;
        // x runs from -length to length over a full there-and-back cycle, and its absolute value
        // is the distance from the stop. With a range of 0 to 2, time 3 gives x = 1 and a result
        // of 1 on the way back; time 2 gives x = 0, the stop itself.
        const double x = (time - start) - std::floor((time - start) / (2.0 * length)) * 2.0 * length - length;
        return start + length - std::fabs(x);
    }
    // Mode none does not clamp, so the wrapped time may leave the range.
    default:
        return time;
    }
}

// With a null clip the name and cached range keep their earlier values and the state joins no
// list.
void AnimationState::Init(const OrvikStr& name, AnimationClip* clip, double globalTime, int wrapMode, bool isClone)
{
    m_Clip = clip;
    m_IsClone = isClone;
    m_HasAnimationEvent = false;
    if (clip != nullptr)
    {
        m_CachedRange = clip->GetRange();
        // Being in this list is how the state learns that its clip changed or went away.
        clip->m_AnimationStates.push_back(m_ClipNode);
        m_Name = name;
        m_HasAnimationEvent = clip->HasAnimationEvents();
    }
    m_BlendMode = kBlendModeBlend;
    m_Weight = 0.0f;
    m_FadeOutLength = 0.0f;
    m_WrappedTime = 0.0f;
    m_EventIndex = -1;
    m_Time = 0.0;
    m_LastGlobalTime = globalTime;
    m_Layer = 0;
    m_Speed = m_SyncedSpeed = 1.0f;
    m_Fading = false;
    m_Enabled = false;
    m_StopWhenFadedOut = false;
    m_AutoCleanup = false;
    m_FadeOutStarted = false;
    m_ShouldCleanup = false;
    m_EventSearch = kEventSearchNeeded;
    m_WrapMode = wrapMode;
    m_WrappedTime = static_cast<float>(WrapTime(0.0, m_CachedRange, m_WrapMode));
    m_StopTime = StopsAtEnd(wrapMode) ? m_CachedRange.second : kInfinity;
    m_DirtyMask = kDirtyMixingTransforms | kDirtyLayer;
}

// Depends on speed, wrap mode and range: reverse playback ends at the range's start. Modes that
// never end get an infinity in the direction of play.
void AnimationState::SetupStopTime()
{
    if (StopsAtEnd(m_WrapMode))
        m_StopTime = m_Speed >= 0.0f ? m_CachedRange.second : m_CachedRange.first;
    else
        m_StopTime = m_Speed >= 0.0f ? kInfinity : -kInfinity;
}

void AnimationState::SetTime(float time)
{
    m_Time = time;
    m_WrappedTime = static_cast<float>(WrapTime(time, m_CachedRange, m_WrapMode));
    // The stored index belongs to the old position. FireEvents also reads this value after a
    // handler returns, to notice that the handler moved the time.
    m_EventSearch = kEventSearchNeeded;
}

void AnimationState::SetWrapMode(int mode)
{
    m_WrapMode = mode;
    m_WrappedTime = static_cast<float>(WrapTime(static_cast<float>(m_Time), m_CachedRange, m_WrapMode));
    SetupStopTime();
}

void AnimationState::SetEnabled(bool enabled)
{
    // Only the change from disabled to enabled resets the clock; enabling twice does not drop time
    // still to be played.
    if (enabled && !m_Enabled)
        m_LastGlobalTime = GetTimeManager().GetCurTime();
    m_Enabled = enabled;
}

void AnimationState::SetSpeed(float speed)
{
    // A handler had set the speed to 0 and m_EventIndex still points at the event that fired.
    // Resuming steps past it, so it does not fire a second time.
    if (m_EventSearch == kEventHalted && speed != 0.0f)
    {
        int direction = speed > 0.0f ? 1 : -1;
        const double length = m_CachedRange.second - m_CachedRange.first;
        // In an odd mirror half-cycle the wrapped time falls while the time rises, so the list is
        // walked the other way: a positive speed there lowers the index.
        if (m_WrapMode == kWrapMirror && length > 0.0 && IsOdd(HalfCycle(m_Time, m_CachedRange)))
            direction = -direction;
        m_EventSearch = kEventIndexValid;
        m_EventIndex += direction > 0 ? 1 : -1;
    }
    else if (SignOf(m_Speed) != SignOf(speed))
        m_EventSearch = kEventSearchNeeded;
    m_Speed = m_SyncedSpeed = speed;
    SetupStopTime();
}

void AnimationState::SetWeightTarget(float target, float length, bool stopWhenFadedOut)
{
    // Weight units per second: going from 0.25 to 1 over 0.5 seconds gives 1.5.
    const float speed = length > 0.001f ? (target - m_Weight) / length : (target - m_Weight) * kImmediateFadeSpeed;
    // Repeating a request for the same target must not slow a fade already under way, so the
    // faster of the two speeds is kept.
    const bool sameTarget = m_Fading && std::fabs(m_WeightTarget - target) <= kFadeEpsilon;
    if (!(sameTarget && std::fabs(m_FadeSpeed) > std::fabs(speed)))
        m_FadeSpeed = speed;
    // A weight already at its target would give speed 0 and never pass it. The large positive
    // speed lets the next step forward in time finish the fade, and so perform a requested stop.
    if (std::fabs(m_FadeSpeed) <= kFadeEpsilon)
        m_FadeSpeed = kImmediateFadeSpeed;
    m_WeightTarget = target;
    m_StopWhenFadedOut = stopWhenFadedOut;
    m_FadeOutStarted = false;
    m_Fading = true;
}

void AnimationState::SetWeightTargetImmediate(float target, bool stopWhenFadedOut)
{
    m_Weight = target;
    m_Fading = false;
    m_FadeOutStarted = false;
    m_StopWhenFadedOut = stopWhenFadedOut;
}

void AnimationState::StopInternal(bool keepStoppedTime)
{
    // Must come before the reset of m_WrappedTime below; SetupUnstoppedState later samples the
    // pose at this time.
    if (keepStoppedTime)
        m_StoppedWrappedTime = m_WrappedTime;
    // Only a state that was playing is marked for cleanup, so stopping an idle one has no such
    // effect.
    if (m_Enabled && m_AutoCleanup)
        m_ShouldCleanup = true;
    m_Enabled = false;
    m_Time = 0.0;
    m_WrappedTime = static_cast<float>(WrapTime(0.0, m_CachedRange, m_WrapMode));
    m_Fading = false;
    m_StopWhenFadedOut = false;
    m_EventSearch = kEventSearchNeeded;
}

void AnimationState::Stop()
{
    StopInternal(false);
}

bool AnimationState::EventsMayFire() const
{
    return m_HasAnimationEvent && m_Clip != nullptr;
}

bool AnimationState::UpdateAnimationState(double globalTime, Orvik::Component& owner)
{
    // Kept unscaled for the fade: a paused state, with speed 0, still fades in real step time.
    const float dt = static_cast<float>(globalTime - m_LastGlobalTime);
    m_LastGlobalTime = globalTime;
    const float delta = m_SyncedSpeed * dt;
    if (delta != 0.0f)
    {
        const double previousTime = m_Time;
        m_Time += delta;
        // Remembered to find out, after the events, whether a handler moved the wrapped time.
        const float w0 = m_WrappedTime;
        const bool forward = m_SyncedSpeed >= 0.0f;
        const float start = m_CachedRange.first;
        const float stop = m_CachedRange.second;
        const double length = static_cast<double>(stop) - start;
        const bool events = EventsMayFire();
        float w = w0 + delta;
        switch (m_WrapMode)
        {
        case kWrapNone:
            if (events)
                FireEvents(0.0f, w, forward, owner, 0.0f, 0.0f, false);
            break;
        case kWrapClampStop:
        case kWrapClampHold:
            w = static_cast<float>(std::min<double>(std::max<double>(m_Time, start), stop));
            // Passes the unclamped time, so a step beyond the end still reaches every event up to
            // it.
            if (events)
                FireEvents(0.0f, static_cast<float>(m_Time), forward, owner, 0.0f, 0.0f, false);
            break;
        case kWrapRepeat:
            if (!(length > 0.0))
                w = start;
            else if (w0 + delta >= stop || w0 + delta < start)
            {
                w = static_cast<float>(WrapTime(m_Time, m_CachedRange, m_WrapMode));
                // The step crosses the range's edge: first the events up to that edge, then,
                // unless a handler interfered, those from the opposite edge to w. Going from 1.5
                // to 2.5 in a range of 0 to 2 fires up to 2, then from the first event up to 0.5.
                if (events && FireEvents(0.0f, forward ? stop : start, forward, owner, w0, static_cast<float>(previousTime), false))
                {
                    const int count = static_cast<int>(m_Clip->m_Events.size());
                    m_EventIndex = forward ? 0 : count - 1;
                    m_EventSearch = kEventIndexValid;
                    FireEvents(0.0f, w, forward, owner, w, static_cast<float>(m_Time), false);
                }
            }
            else if (events)
                FireEvents(0.0f, w, forward, owner, w0, static_cast<float>(previousTime), false);
            break;
        case kWrapMirror:
        {
            if (!(length > 0.0))
            {
                w = start;
                break;
            }
            w = static_cast<float>(WrapTime(m_Time, m_CachedRange, m_WrapMode));
            if (!events)
                break;
            const double oldHalf = HalfCycle(previousTime, m_CachedRange);
            const double newHalf = HalfCycle(m_Time, m_CachedRange);
            // Forward play in an even half-cycle moves up the event list, in an odd one down it;
            // negative speed swaps the two.
            const bool oldDirection = forward != IsOdd(oldHalf);
            const bool newDirection = forward != IsOdd(newHalf);
            if (oldHalf == newHalf)
            {
                FireEvents(0.0f, w, newDirection, owner, w0, static_cast<float>(previousTime), newDirection != forward);
                break;
            }
            // A turning point was passed: the old direction up to it, then
            // the new one from it.
            if (FireEvents(0.0f, oldDirection ? stop : start, oldDirection, owner, w0, static_cast<float>(previousTime),
                           oldDirection != forward))
            {
                const AnimationClip::Events& list = m_Clip->m_Events;
                const int count = static_cast<int>(list.size());
                // An event exactly on the turning point was within reach of the first pass, so the
                // second starts at its neighbour to avoid firing it twice.
                if (newDirection)
                    m_EventIndex = count > 0 && list[0].time == start ? 1 : 0;
                else
                    m_EventIndex = count > 0 && list[count - 1].time == stop ? count - 2 : count - 1;
                m_EventSearch = kEventIndexValid;
                FireEvents(0.0f, w, newDirection, owner, w, static_cast<float>(m_Time), newDirection != forward);
            }
            break;
        }
        default:
            ErrorString("Unknown wrapMode");
            break;
        }
        // Writes the result only if no handler changed the wrapped time; otherwise the handler's
        // position stands.
        if (m_WrappedTime == w0)
            m_WrappedTime = w;
    }
    return UpdateFading(dt);
}

bool AnimationState::UpdateFading(float deltaTime)
{
    // m_FadeOutStarted lets the closing fade be set up once, not again on each update within the
    // fade-out stretch.
    if (!m_FadeOutStarted && StopsAtEnd(m_WrapMode))
    {
        // How far play has gone into the fade-out stretch. With stop time 2 and fade length 0.5,
        // the stretch begins at 1.5, so time 1.6 gives 0.1.
        const double overshoot = m_Speed >= 0.0f ? m_Time - (m_StopTime - m_FadeOutLength) : (m_StopTime + m_FadeOutLength) - m_Time;
        if (overshoot > 0.0)
        {
            const float speed = m_FadeOutLength > 0.001f ? -m_Weight / m_FadeOutLength : -m_Weight * kImmediateFadeSpeed;
            const bool fadingToZero = m_Fading && std::fabs(m_WeightTarget) <= kFadeEpsilon;
            if (!(fadingToZero && std::fabs(m_FadeSpeed) > std::fabs(speed)))
                m_FadeSpeed = speed;
            if (std::fabs(m_FadeSpeed) <= kFadeEpsilon)
                m_FadeSpeed = kImmediateFadeSpeed;
            m_WeightTarget = 0.0f;
            m_Fading = true;
            m_StopWhenFadedOut = true;
            m_FadeOutStarted = true;
            m_Weight += static_cast<float>(overshoot) * m_FadeSpeed;
            // The sign of the speed decides which side counts as past zero. A weight already at 0
            // got the positive kImmediateFadeSpeed above and so also counts as passed.
            const bool passed = m_FadeSpeed > 0.0f ? m_Weight > 0.0f : m_Weight < 0.0f;
            if (m_FadeOutLength == 0.0f || passed)
            {
                m_Weight = 0.0f;
                m_Fading = false;
                m_FadeOutStarted = false;
                StopInternal(true);
                return true;
            }
        }
    }
    return UpdateBlendingWeight(deltaTime, false);
}

bool AnimationState::UpdateBlendingWeight(float deltaTime, bool immediate)
{
    if (!m_Fading)
        return false;
    m_Weight += deltaTime * m_FadeSpeed;
    // The comparison is strict, and a weight that overshoots is set to the target: 0.9 at speed
    // 1.5 over 0.1 seconds gives 1.05, which becomes 1.
    const bool reached = immediate || (m_FadeSpeed > 0.0f ? m_Weight > m_WeightTarget : m_Weight < m_WeightTarget);
    if (!reached)
        return false;
    m_Weight = m_WeightTarget;
    m_Fading = false;
    m_FadeOutStarted = false;
    if (m_StopWhenFadedOut)
    {
        StopInternal(true);
        return true;
    }
    return false;
}

// Fires the events from the stored index up to and including toTime. eventBase and timeBase are
// one moment in wrapped and unwrapped time, used to work out m_Time at an event; negate is set
// when the two run in opposite directions.
bool AnimationState::FireEvents(float, float toTime, bool forward, Orvik::Component& owner, float eventBase, float timeBase, bool negate)
{
    if (m_Clip == nullptr)
        return true;
    if (m_EventSearch == kEventSearchNeeded)
    {
        const AnimationClip::Events& list = m_Clip->m_Events;
        const int count = static_cast<int>(list.size());
        int found = -1;
        if (forward)
        {
            // Inclusive, so an event exactly at the current position fires after a search.
            for (int i = 0; i < count && found < 0; ++i)
                if (list[i].time >= m_WrappedTime)
                    found = i;
        }
        else
        {
            for (int i = count - 1; i >= 0 && found < 0; --i)
                if (list[i].time <= m_WrappedTime)
                    found = i;
        }
        if (found < 0)
        {
            // Spares later updates a futile search; it lasts until a setter asks for a new one or
            // a wrap or turn sets the index.
            m_EventSearch = kEventNoneAhead;
            return true;
        }
        m_EventIndex = found;
        m_EventSearch = kEventIndexValid;
    }
    if (m_EventSearch != kEventIndexValid || m_EventIndex < 0)
        return true;

    for (;;)
    {
        // A handler may change the list: it is read again after each call.
        const AnimationClip::Events& list = m_Clip->m_Events;
        const int count = static_cast<int>(list.size());
        if (m_EventIndex < 0 || m_EventIndex >= count)
            return true;
        if (forward ? !(list[m_EventIndex].time <= toTime) : !(list[m_EventIndex].time >= toTime))
            return true;

        // A copy, since the handler may change the list and event.time is needed afterwards.
        AnimationEvent event = list[m_EventIndex];
        const float speedBefore = m_SyncedSpeed;
        const float wrappedBefore = m_WrappedTime;
        FireEvent(event, owner, this, nullptr, nullptr);
        // The handler may have caused the clip to detach its states, so the clip is checked before
        // its list is read again.
        if (m_Clip == nullptr)
            return false;
        if (m_EventSearch == kEventSearchNeeded)
        {
            // The handler changed direction or halted without moving the time itself. Play is then
            // put back at the event, dropping the rest of the step.
            if (SignOf(speedBefore) != SignOf(m_SyncedSpeed) && m_WrappedTime == wrappedBefore)
            {
                const float offset = event.time - eventBase;
                // For an event at 0.75 with bases 0.5 and 4.5, the time becomes 4.75, or 4.25 when
                // negated.
                m_Time = negate ? timeBase - offset : timeBase + offset;
                m_WrappedTime = event.time;
                if (m_SyncedSpeed != 0.0f)
                {
                    // Steps back over the event just fired, so that reversed play does not meet it
                    // at once.
                    m_EventIndex += forward ? -1 : 1;
                    m_EventSearch = kEventIndexValid;
                }
                else
                    m_EventSearch = kEventHalted;
            }
            return false;
        }
        m_EventIndex += forward ? 1 : -1;
    }
}

// A transform already listed keeps its first recursive flag, because insert does not replace an
// entry.
void AnimationState::AddMixingTransform(Transform& transform, bool recursive)
{
    m_MixingTransforms.insert(std::make_pair(transform.GetInstanceID(), recursive));
    m_DirtyMask |= kDirtyMixingTransforms;
}

void AnimationState::RemoveMixingTransform(Transform& transform)
{
    if (m_MixingTransforms.erase(transform.GetInstanceID()) == 0)
        ErrorStringMsg("RemoveMixingTransform couldn't find transform '%s' in a list of mixing transforms. You can only remove transforms "
                       "that have been added through AddMixingTransform",
                       transform.GetName());
    m_DirtyMask |= kDirtyMixingTransforms;
}

// An empty list means no restriction. Otherwise the transform must be listed itself or lie below
// an entry marked recursive.
bool AnimationState::ShouldMixTransform(Transform& transform) const
{
    if (m_MixingTransforms.empty())
        return true;
    for (const auto& entry : m_MixingTransforms)
    {
        if (entry.first == transform.GetInstanceID())
            return true;
        if (!entry.second)
            continue;
        // Entries hold instance IDs, not pointers, so one that no longer resolves to a transform
        // is skipped.
        Object* object = Object::IDToPointer(entry.first);
        if (object != nullptr && object->IsDerivedFrom(CLASS_Transform) &&
            IsChildOrSameTransform(transform, *static_cast<Transform*>(object)))
            return true;
    }
    return false;
}

// Drops the previous array, so pointers taken earlier from GetCurves must not be used afterwards.
// A count of 0 still allocates one slot, which is left unset.
void AnimationState::AllocateCurves(int count)
{
    CleanupCurves();
    m_Curves = static_cast<Curves>(ORVIK_MALLOC(kMemAnimation, sizeof(void*) * static_cast<size_t>(count > 0 ? count : 1)));
    for (int i = 0; i < count; ++i)
        m_Curves[i] = nullptr;
    m_OwnsCurves = true;
}

void AnimationState::CleanupCurves()
{
    // Frees only the array of pointers, not the curves they refer to, and leaves a borrowed array
    // alone.
    if (m_OwnsCurves && m_Curves != nullptr)
        ORVIK_FREE(kMemAnimation, m_Curves);
    m_Curves = nullptr;
    m_OwnsCurves = false;
}

// Borrows the source's array instead of copying it, so the source must keep that array for as long
// as this state uses it.
void AnimationState::SetClonedCurves(AnimationState& source)
{
    CleanupCurves();
    m_Curves = source.m_Curves;
    m_OwnsCurves = false;
}

// Puts back the wrapped time at which the state stopped, with a tiny weight, for one last sample.
// Must be paired with CleanupUnstoppedState, whose second swap undoes the first.
void AnimationState::SetupUnstoppedState()
{
    std::swap(m_WrappedTime, m_StoppedWrappedTime);
    m_SavedWeight = m_Weight;
    m_Weight = kUnstoppedWeight;
    m_Enabled = true;
}

void AnimationState::CleanupUnstoppedState()
{
    std::swap(m_WrappedTime, m_StoppedWrappedTime);
    m_Weight = m_SavedWeight;
    m_Enabled = false;
}

// A null clip means the states lose their clip: they stay alive but are detached, and the list is
// cleared only after the loop has visited them.
void AnimationState::DidModifyAnimationClip(AnimationClip* clip, List<AnimationState>& states)
{
    if (clip != nullptr)
    {
        for (auto& node : states)
        {
            AnimationState& state = *node.GetData();
            state.m_CachedRange = clip->GetRange();
            state.m_HasAnimationEvent = clip->HasAnimationEvents();
            state.m_DirtyMask |= kDirtyMixingTransforms;
        }
        return;
    }
    for (auto& node : states)
    {
        AnimationState& state = *node.GetData();
        state.m_Clip = nullptr;
        state.m_HasAnimationEvent = false;
        state.m_DirtyMask |= kDirtyMixingTransforms;
    }
    states.clear();
}

void AnimationState::InitializeClass()
{
    AnimationClip::SetDidModifyClipCallback(DidModifyAnimationClip);
}

void AnimationState::CleanupClass()
{
    AnimationClip::SetDidModifyClipCallback(nullptr);
}

MonoObject* TrackedReferenceToScriptingObject(AnimationState* state)
{
    if (state == nullptr)
        return nullptr;
    uint32_t handle = state->GetScriptingHandle();
    MonoObject* object = Scripting::TrackedReferenceBaseToScriptingObjectImpl(state, handle, GetCommonScriptingClasses().animationState);
    // Stores the handle back, so that one set during the call is used again next time.
    state->SetScriptingHandle(handle);
    return object;
}
