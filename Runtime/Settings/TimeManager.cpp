#include "Runtime/Settings/TimeManager.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "PlatformDependent/Linux/Foundation/TimeSinceStartup.h"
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
const float kDefaultMaximumDeltaTime = 1.0f / 3.0f;
const float kMaxTimeScale = 100.0f;
// The longest single sleep of Sync: a quit request is looked at between slices.
const double kSyncSleepSlice = 0.05;
// No frame makes more fixed steps than this, whatever the clock settings.
const int kMaxFixedStepsPerFrame = 1000000;
const char* const kTimeScaleOutOfRange = "Time.timeScale is out of range. Needs to be between 0 and 100.";

// Set by WakeFromFrameWait (possibly from a signal handler), taken by Sync.
std::atomic<bool> s_FrameWaitWakeUp(false);
static_assert(std::atomic<bool>::is_always_lock_free, "the wake-up flag is set from a signal handler");

TimeManager::ClockFunction* s_Clock = nullptr;
TimeManager::SleepFunction* s_Sleep = nullptr;
} // namespace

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
      m_RealtimeStartOfFrame(0.0), m_UnscaledDeltaTime(0.0), m_InFixedTimeStep(false), m_TimeScale(1.0f),
      m_MaximumDeltaTime(kDefaultMaximumDeltaTime), m_LastSyncEnd(0.0), m_FixedStepsThisFrame(0)
{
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
    m_FixedTime.invDeltaTime = 1.0f / m_FixedTime.deltaTime;
    m_FixedTime.smoothDeltaTime = m_FixedTime.deltaTime;
}

void TimeManager::CheckConsistency()
{
    GlobalGameManager::CheckConsistency();
    // A NaN from the data becomes the smallest step rather than staying NaN.
    float step = m_FixedTime.deltaTime;
    m_FixedTime.deltaTime = std::isnan(step) ? kMinFixedDeltaTime : std::clamp(step, kMinFixedDeltaTime, kMaxFixedDeltaTime);
    // A maximum that is not a finite number would let one frame's clock (and
    // so its fixed steps) grow without end: the default takes its place.
    if (!std::isfinite(m_MaximumDeltaTime))
        m_MaximumDeltaTime = kDefaultMaximumDeltaTime;
    m_MaximumDeltaTime = std::max(m_MaximumDeltaTime, m_FixedTime.deltaTime);
    // A stored time scale obeys the setter's rule; a refused one leaves the default.
    if (!(m_TimeScale >= 0.0f && m_TimeScale <= kMaxTimeScale))
    {
        ErrorString(kTimeScaleOutOfRange);
        m_TimeScale = 1.0f;
    }
}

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

    m_DynamicTime.smoothingWeight = m_DynamicTime.smoothingWeight * 0.8f + 0.2f;
    const float k = 0.2f / m_DynamicTime.smoothingWeight;
    m_DynamicTime.smoothDeltaTime = (1.0f - k) * m_DynamicTime.smoothDeltaTime + m_DynamicTime.deltaTime * k;
}

void TimeManager::Update()
{
    m_FixedStepsThisFrame = 0;
    ++m_FrameCount;
    ++m_RenderedFrameCount;

    const double now = Now();
    m_UnscaledDeltaTime = (now - m_RealZeroTime) - m_RealtimeStartOfFrame;
    m_RealtimeStartOfFrame = now - m_RealZeroTime;

    const double last = m_DynamicTime.curFrameTime;
    double time;
    if (m_CaptureFramerate > 0)
    {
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

    if (m_FirstFrameAfterPause)
    {
        m_FirstFrameAfterPause = false;
        m_DynamicTime.smoothingWeight = 0.0f;
    }
}

int TimeManager::GetMaxFixedStepsPerFrame() const
{
    // One frame moves the frame clock by at most its longest frame (the
    // maximum delta, the first frame after a pause, a captured frame) times
    // the time scale; one step more covers the remainder of the last frame
    // and one the first step after a reset.
    float longest = std::max(m_MaximumDeltaTime, kNominalFirstFrameDelta);
    if (m_CaptureFramerate > 0)
        longest = std::max(longest, 1.0f / static_cast<float>(m_CaptureFramerate));
    const double steps = static_cast<double>(longest) * m_TimeScale / m_FixedTime.deltaTime;
    if (!(steps >= 0.0))
        return 2;
    return steps < kMaxFixedStepsPerFrame ? static_cast<int>(std::ceil(steps)) + 2 : kMaxFixedStepsPerFrame;
}

bool TimeManager::StepFixedTime()
{
    const double next = m_FixedTime.curFrameTime + m_FixedTime.deltaTime;
    // A step that does not advance (zero, negative or NaN, from data that
    // skipped the consistency pass) would never catch up: no step is due;
    // neither is one against a frame clock that is not a number.
    const bool advances = m_FixedTime.deltaTime > 0.0f;
    const bool due = next <= m_DynamicTime.curFrameTime;
    if ((!due || !advances) && !m_FirstFixedFrameAfterReset)
    {
        m_ActiveTime = m_DynamicTime;
        m_InFixedTimeStep = false;
        return false;
    }
    if (m_FixedStepsThisFrame >= GetMaxFixedStepsPerFrame())
    {
        // More steps than the frame can have made due: the fixed clock drops
        // the rest rather than looping on for the frame.
        m_FixedTime.curFrameTime = m_DynamicTime.curFrameTime;
        m_ActiveTime = m_DynamicTime;
        m_InFixedTimeStep = false;
        return false;
    }
    ++m_FixedStepsThisFrame;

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
    // A wake-up is taken by the next Sync whether it waits or not, so that a
    // cancelled quit request leaves no wake-up behind for later frames.
    if (TakeFrameWaitWakeUp() || targetFrameRate <= 0.0f)
    {
        m_LastSyncEnd = Now();
        return;
    }
    if (std::fabs(static_cast<float>(now) - static_cast<float>(m_LastSyncEnd)) <= 0.000001f && IsHumanControllingUs())
    {
        m_LastSyncEnd = Now();
        return;
    }
    const double frameTime = 1.0 / targetFrameRate - 0.0001;
    if (frameTime <= now - m_LastSyncEnd)
    {
        m_LastSyncEnd = Now();
        return;
    }

    // The sleep runs in slices so that a quit request ends it within one;
    // a request ends the frame's wait at once, and the cadence starts anew.
    const double sleepTime = frameTime - (now - m_LastSyncEnd);
    for (double left = sleepTime; left > 0.0; left -= kSyncSleepSlice)
    {
        if (TakeFrameWaitWakeUp())
        {
            m_LastSyncEnd = Now();
            return;
        }
        const double slice = std::min(left, kSyncSleepSlice);
        if (s_Sleep != nullptr)
            s_Sleep(slice);
        else
            Thread::Sleep(slice);
    }

    // Spin for the rest; a clock that stops moving ends the wait.
    double previousCheck = Now();
    for (int reads = 1;; ++reads)
    {
        if (TakeFrameWaitWakeUp())
        {
            m_LastSyncEnd = Now();
            return;
        }
        const double current = Now();
        if (current - m_LastSyncEnd >= frameTime)
        {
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

void TimeManager::WakeFromFrameWait()
{
    s_FrameWaitWakeUp.store(true, std::memory_order_relaxed);
}

bool TimeManager::TakeFrameWaitWakeUp()
{
    return s_FrameWaitWakeUp.exchange(false, std::memory_order_relaxed);
}

bool TimeManager::IsFrameWaitWakeUpPending()
{
    return s_FrameWaitWakeUp.load(std::memory_order_relaxed);
}

void TimeManager::SetFixedDeltaTime(float value)
{
    value = std::isnan(value) ? kMinFixedDeltaTime : std::clamp(value, kMinFixedDeltaTime, kMaxFixedDeltaTime);
    m_FixedTime.deltaTime = value;
    m_FixedTime.smoothDeltaTime = value;
    m_FixedTime.invDeltaTime = 1.0f / value;
    m_MaximumDeltaTime = std::max(m_MaximumDeltaTime, value);
}

void TimeManager::SetMaximumDeltaTime(float value)
{
    m_MaximumDeltaTime = std::max(m_FixedTime.deltaTime, value);
}

void TimeManager::SetTimeScale(float value)
{
    if (value >= 0.0f && value <= kMaxTimeScale)
        m_TimeScale = value;
    else
        ErrorString(kTimeScaleOutOfRange);
}

void TimeManager::SetPause(bool)
{
    m_FirstFrameAfterPause = true;
}

void TimeManager::DidFinishLoadingLevel()
{
    m_LevelLoadOffset = -m_DynamicTime.curFrameTime;
    m_FirstFrameAfterReset = true;
    m_FirstFrameAfterPause = true;
}

double TimeManager::GetRealtime() const
{
    return Now() - m_RealZeroTime;
}

void TimeManager::SetTime(double time)
{
    UpdateDynamicDelta(m_DynamicTime.curFrameTime, time);
    m_ActiveTime = m_DynamicTime;
    m_ZeroTime = Now() - time;
}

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
    if (Object::ClassIDToRTTI(CLASS_GlobalGameManager) == nullptr)
        GlobalGameManager::RegisterClass();
    Object::RegisterClass(CLASS_TimeManager, CLASS_GlobalGameManager, "TimeManager", sizeof(TimeManager), PRODUCE, false, false);
}

TimeManager& GetTimeManager()
{
    return static_cast<TimeManager&>(GetManagerFromContext(ManagerContext::kTimeManager));
}

TimeManager* GetTimeManagerPtr()
{
    return static_cast<TimeManager*>(GetManagerPtrFromContext(ManagerContext::kTimeManager));
}

void RegisterClass_TimeManager()
{
    RegisterInitializeClassCallback(CLASS_TimeManager, TimeManager::RegisterClass, nullptr, nullptr, nullptr);
}
