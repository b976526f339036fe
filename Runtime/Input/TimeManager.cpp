/*
 * Keeps the game clock as two running times, one per rendered frame and one moved in fixed steps,
 * and copies the current one into m_ActiveTime. Update moves the frame time from the real clock, a
 * capture rate or a nominal step; StepFixedTime can then be called until it returns false, which
 * brings the fixed time up to the frame time. m_ZeroTime ties game time to the real clock, and
 * Update and SetTime rebase it so that scaling, clamping and pauses leave no backlog. Sync waits
 * out the rest of a frame for a target rate.
 */
#include "Runtime/Input/TimeManager.h"

#include <algorithm>
#include <cmath>

#include "PlatformDependent/Linux/TimeSinceStartup.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const float kMinFixedDeltaTime = 0.0001f;
const float kMaxFixedDeltaTime = 10.0f;
const float kMinDeltaTime = 0.00001f;
const float kNominalFirstFrameDelta = 0.02f;

TimeManager::ClockFunction* s_Clock = nullptr;
TimeManager::SleepFunction* s_Sleep = nullptr;
} // namespace

// Null for either argument brings back the real clock or sleep. ResetTime reads the start times
// from the clock, so a manager built under another clock needs a ResetTime after the switch, or
// its elapsed times mix two clocks.
void TimeManager::SetClockForTesting(ClockFunction* clock, SleepFunction* sleep)
{
    s_Clock = clock;
    s_Sleep = sleep;
}

double TimeManager::Now()
{
    return s_Clock != nullptr ? s_Clock() : GetTimeSinceStartup();
}

TimeManager::TimeManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_FirstFrameAfterReset(true), m_FirstFrameAfterPause(true), m_FirstFixedFrameAfterReset(true),
      m_FrameCount(0), m_RenderedFrameCount(0), m_CaptureFramerate(0), m_ZeroTime(0.0), m_RealZeroTime(0.0), m_LevelLoadOffset(0.0),
      m_RealtimeStartOfFrame(0.0), m_UnscaledDeltaTime(0.0), m_InFixedTimeStep(false), m_TimeScale(1.0f), m_MaximumDeltaTime(1.0f / 3.0f),
      m_LastSyncEnd(0.0)
{
    // ResetTime divides by the fixed step, so the step has to be set first.
    m_FixedTime.deltaTime = kNominalFirstFrameDelta;
    ResetTime(IsWorldPlaying());
}

TimeManager::~TimeManager() {}

template <class TransferFunction> void TimeManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_FixedTime.deltaTime, "Fixed Timestep", kMetaReferenceDisplay);
    transfer.Transfer(m_MaximumDeltaTime, "Maximum Allowed Timestep", kMetaReferenceDisplay);
    transfer.Transfer(m_TimeScale, "m_TimeScale", kMetaReferenceDisplay);
}

IMPLEMENT_OBJECT_SERIALIZE(TimeManager)

void TimeManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    GlobalGameManager::AwakeFromLoad(mode);
    // Neither value is serialized, so both are derived again from the loaded step.
    m_FixedTime.invDeltaTime = 1.0f / m_FixedTime.deltaTime;
    m_FixedTime.smoothDeltaTime = m_FixedTime.deltaTime;
}

void TimeManager::CheckConsistency()
{
    GlobalGameManager::CheckConsistency();
    // A NaN from the data becomes the smallest step rather than staying NaN.
    float step = m_FixedTime.deltaTime;
    m_FixedTime.deltaTime = std::isnan(step) ? kMinFixedDeltaTime : std::clamp(step, kMinFixedDeltaTime, kMaxFixedDeltaTime);
    // The step is settled first because the maximum may not fall below it: a step of 0.5 raises a
    // maximum of 0.333 to 0.5.
    m_MaximumDeltaTime = std::isnan(m_MaximumDeltaTime) ? m_FixedTime.deltaTime : std::max(m_MaximumDeltaTime, m_FixedTime.deltaTime);
}

// Starts both times at zero but keeps the fixed step, the time scale and the maximum, which are
// settings. With the flags raised here, the next Update leaves the time at 0, the one after adds
// 0.02 times the scale, and measuring starts with the third.
void TimeManager::ResetTime(bool playing)
{
    m_DynamicTime.curFrameTime = 0.0;
    m_DynamicTime.lastFrameTime = 0.0;
    m_DynamicTime.deltaTime = playing ? kNominalFirstFrameDelta : 0.0f;
    m_DynamicTime.invDeltaTime = playing ? 1.0f / kNominalFirstFrameDelta : 0.0f;
    m_DynamicTime.smoothDeltaTime = 0.0f;
    m_DynamicTime.smoothingWeight = 0.0f;

    m_FixedTime.curFrameTime = 0.0;
    m_FixedTime.lastFrameTime = 0.0;
    m_FixedTime.invDeltaTime = 1.0f / m_FixedTime.deltaTime;

    m_ActiveTime = m_DynamicTime;
    m_FirstFrameAfterReset = true;
    m_FirstFrameAfterPause = true;
    m_FirstFixedFrameAfterReset = true;
    m_FrameCount = 0;
    m_RenderedFrameCount = 0;

    // m_RealZeroTime then stays put for GetRealtime, while m_ZeroTime shifts with each rebase.
    m_ZeroTime = m_RealZeroTime = Now();
    m_CaptureFramerate = 0;
    m_UnscaledDeltaTime = 0.0;
    m_RealtimeStartOfFrame = 0.0;
    m_LevelLoadOffset = 0.0;
}

void TimeManager::UpdateDynamicDelta(double last, double time)
{
    m_DynamicTime.lastFrameTime = last;
    m_DynamicTime.curFrameTime = time;
    m_DynamicTime.deltaTime = static_cast<float>(time - last);
    m_DynamicTime.invDeltaTime = CalcInvDeltaTime(m_DynamicTime.deltaTime);

    // The weight makes the average usable from its first sample. From 0 it becomes 0.2, so k is 1
    // and the delta is taken whole; next it is 0.36 and k about 0.56; k then settles towards 0.2.
    m_DynamicTime.smoothingWeight = m_DynamicTime.smoothingWeight * 0.8f + 0.2f;
    const float k = 0.2f / m_DynamicTime.smoothingWeight;
    m_DynamicTime.smoothDeltaTime = (1.0f - k) * m_DynamicTime.smoothDeltaTime + m_DynamicTime.deltaTime * k;
}

void TimeManager::Update()
{
    ++m_FrameCount;
    ++m_RenderedFrameCount;

    const double now = Now();
    // Real time since the previous Update, untouched by scale or clamping. It needs the old
    // m_RealtimeStartOfFrame, so it comes before that is overwritten.
    m_UnscaledDeltaTime = (now - m_RealZeroTime) - m_RealtimeStartOfFrame;
    m_RealtimeStartOfFrame = now - m_RealZeroTime;

    const double last = m_DynamicTime.curFrameTime;
    double time;
    if (m_CaptureFramerate > 0)
    {
        // Capturing ignores the real clock: a rate of 50 at scale 1 adds 0.02 per frame, however
        // long the frame took.
        time = last + (1.0f / static_cast<float>(m_CaptureFramerate)) * m_TimeScale;
    }
    else if (m_FirstFrameAfterReset)
    {
        m_FirstFrameAfterReset = false;
        return;
    }
    else if (m_FirstFrameAfterPause)
    {
        time = last + m_TimeScale * kNominalFirstFrameDelta;
    }
    else
    {
        // The limits apply to real elapsed time, before scaling. With last at 10, 0.5 seconds
        // elapsed and a maximum of 1/3, time becomes 10.333 at scale 1 and 10.667 at scale 2. A
        // scale of 1 within the limits uses the clock difference directly, which avoids rounding
        // the elapsed time to float.
        const double elapsed = (now - m_ZeroTime) - last;
        if (elapsed > m_MaximumDeltaTime)
            time = last + m_MaximumDeltaTime * m_TimeScale;
        else if (elapsed < static_cast<double>(kMinDeltaTime))
            time = last + m_TimeScale * kMinDeltaTime;
        else if (std::fabs(m_TimeScale - 1.0f) <= 0.000001f)
            time = now - m_ZeroTime;
        else
            time = last + m_TimeScale * static_cast<float>(elapsed);
    }

    UpdateDynamicDelta(last, time);
    m_ActiveTime = m_DynamicTime;
    // The next update measures from this frame, so clamped or scaled time
    // never builds up a debt.
    m_ZeroTime = now - time;

    // Clearing the weight after the nominal step was averaged in lets the next delta replace the
    // average instead of blending with it.
    if (m_FirstFrameAfterPause)
    {
        m_FirstFrameAfterPause = false;
        m_DynamicTime.smoothingWeight = 0.0f;
    }
}

bool TimeManager::StepFixedTime()
{
    const double next = m_FixedTime.curFrameTime + m_FixedTime.deltaTime;
    // A step that does not advance (zero, negative or NaN, from data that
    // skipped the consistency pass) would never catch up: no step is due.
    const bool advances = m_FixedTime.deltaTime > 0.0f;
    if ((next > m_DynamicTime.curFrameTime || !advances) && !m_FirstFixedFrameAfterReset)
    {
        m_ActiveTime = m_DynamicTime;
        m_InFixedTimeStep = false;
        return false;
    }

    m_FixedTime.lastFrameTime = m_FixedTime.curFrameTime;
    if (!m_FirstFixedFrameAfterReset)
        m_FixedTime.curFrameTime = next;

    m_ActiveTime = m_FixedTime;
    m_InFixedTimeStep = true;
    m_FirstFixedFrameAfterReset = false;
    return true;
}

void TimeManager::Sync(float targetFrameRate)
{
    double now = Now();
    if (targetFrameRate <= 0.0f)
    {
        m_LastSyncEnd = Now();
        return;
    }
    if (std::fabs(static_cast<float>(now) - static_cast<float>(m_LastSyncEnd)) <= 0.000001f && IsHumanControllingUs())
    {
        m_LastSyncEnd = Now();
        return;
    }
    // At 60 frames per second this is about 0.01657 seconds, slightly under the full frame.
    const double frameTime = 1.0 / targetFrameRate - 0.0001;
    if (frameTime <= now - m_LastSyncEnd)
    {
        m_LastSyncEnd = Now();
        return;
    }

    const double sleepTime = frameTime - (now - m_LastSyncEnd);
    if (s_Sleep != nullptr)
        s_Sleep(sleepTime);
    else
        Thread::Sleep(sleepTime);

    // Spin for the rest; a clock that stops moving ends the wait.
    double previousCheck = Now();
    for (int reads = 1;; ++reads)
    {
        const double current = Now();
        if (current - m_LastSyncEnd >= frameTime)
        {
            // Advancing by the frame length rather than to the current reading takes any overshoot
            // off the next wait, so lateness does not add up.
            m_LastSyncEnd += frameTime;
            return;
        }
        if (reads % 1000 == 0)
        {
            if (current == previousCheck)
            {
                m_LastSyncEnd = current;
                return;
            }
            previousCheck = current;
        }
    }
}

void TimeManager::SetFixedDeltaTime(float value)
{
    value = std::isnan(value) ? kMinFixedDeltaTime : std::clamp(value, kMinFixedDeltaTime, kMaxFixedDeltaTime);
    m_FixedTime.deltaTime = value;
    m_FixedTime.smoothDeltaTime = value;
    m_FixedTime.invDeltaTime = 1.0f / value;
    m_MaximumDeltaTime = std::max(m_MaximumDeltaTime, value);
}

// The argument order matters: std::max returns its first argument when the comparison fails, so a
// NaN yields the fixed step.
void TimeManager::SetMaximumDeltaTime(float value)
{
    m_MaximumDeltaTime = std::max(m_FixedTime.deltaTime, value);
}

// A NaN fails both comparisons, so it is reported like other bad values and the old scale stays.
void TimeManager::SetTimeScale(float value)
{
    if (value >= 0.0f && value <= 100.0f)
        m_TimeScale = value;
    else
        ErrorString("Time.timeScale is out of range. Needs to be between 0 and 100.");
}

// The argument is ignored because pausing and resuming both need the next frame to take a nominal
// step, which keeps the paused time out of the game time.
void TimeManager::SetPause(bool)
{
    m_FirstFrameAfterPause = true;
}

void TimeManager::DidFinishLoadingLevel()
{
    // Added to the frame time, this gives the time since the load finished.
    m_LevelLoadOffset = -m_DynamicTime.curFrameTime;
    m_FirstFrameAfterReset = true;
    m_FirstFrameAfterPause = true;
}

double TimeManager::GetRealtime() const
{
    return Now() - m_RealZeroTime;
}

// Rebasing m_ZeroTime makes the next Update measure from the new time. The fixed time is not
// moved, so a jump forward makes the steps in between due.
void TimeManager::SetTime(double time)
{
    UpdateDynamicDelta(m_DynamicTime.curFrameTime, time);
    m_ActiveTime = m_DynamicTime;
    m_ZeroTime = Now() - time;
}

// Changes only the active copy, so the next Update that advances the time, or the next
// StepFixedTime, overwrites it.
void TimeManager::SetDeltaTimeHack(float value)
{
    m_ActiveTime.deltaTime = std::max(value, kMinDeltaTime);
    m_ActiveTime.invDeltaTime = CalcInvDeltaTime(m_ActiveTime.deltaTime);
}

Object* TimeManager::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(TimeManager, label)(label, mode);
}

void TimeManager::RegisterClass()
{
    // The parent class is registered first if needed, so the order of the class callbacks does not
    // matter.
    if (Object::ClassIDToRTTI(CLASS_GlobalGameManager) == nullptr)
        GlobalGameManager::RegisterClass();
    Object::RegisterClass(CLASS_TimeManager, CLASS_GlobalGameManager, "TimeManager", sizeof(TimeManager), PRODUCE, false, false);
}

TimeManager& GetTimeManager()
{
    return static_cast<TimeManager&>(GetManagerFromContext(ManagerContext::kTimeManager));
}

void RegisterClass_TimeManager()
{
    RegisterInitializeClassCallback(CLASS_TimeManager, TimeManager::RegisterClass, nullptr, nullptr, nullptr);
}
