// The game clock (class 5, manager-context slot 7): scaled frame time, the
// fixed-step clock, unscaled real time, frame counters and the frame-rate
// limiter. Main thread only.
#pragma once

#include "Runtime/BaseClasses/GameManager.h"

class TimeManager : public GlobalGameManager
{
public:
    struct TimeHolder
    {
        double curFrameTime = 0.0;
        double lastFrameTime = 0.0;
        float deltaTime = 0.0f;
        float smoothDeltaTime = 0.0f;
        float smoothingWeight = 0.0f;
        float invDeltaTime = 0.0f;
    };

    TimeManager(MemLabelId label, ObjectCreationMode mode);
    ~TimeManager() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;

    // Advances the frame clock; once per frame.
    virtual void Update();
    // One fixed step when one is due; the caller repeats until false. A
    // frame makes at most GetMaxFixedStepsPerFrame steps.
    bool StepFixedTime();
    // Back on the frame clock after fixed steps, however their loop ended;
    // the fixed clock keeps its place.
    void LeaveFixedTimeStep()
    {
        m_ActiveTime = m_DynamicTime;
        m_InFixedTimeStep = false;
    }
    int GetMaxFixedStepsPerFrame() const;
    // Waits until 1 / targetFrameRate seconds have passed since the last
    // frame, or until WakeFromFrameWait is called.
    void Sync(float targetFrameRate);
    // Ends the current or next wait of Sync (a quit request). Only sets an
    // atomic flag: safe from a signal handler and from any thread.
    static void WakeFromFrameWait();
    // Takes a pending wake-up: true once per WakeFromFrameWait.
    static bool TakeFrameWaitWakeUp();
    // Whether a wake-up is pending, without taking it (loops of the frame
    // that must not outlast a quit request look at it).
    static bool IsFrameWaitWakeUpPending();

    void SetFixedDeltaTime(float value);
    void SetMaximumDeltaTime(float value);
    void SetTimeScale(float value);
    void SetPause(bool pause);
    void DidFinishLoadingLevel();
    double GetRealtime() const;
    void ResetTime(bool playing);
    void SetTime(double time);
    void SetDeltaTimeHack(float value);
    void SetCaptureFramerate(int rate) { m_CaptureFramerate = rate; }

    // The time scripts see: the fixed time during fixed steps, the frame time otherwise.
    double GetCurTime() const { return m_ActiveTime.curFrameTime; }
    double GetTimeSinceLevelLoad() const { return m_ActiveTime.curFrameTime + m_LevelLoadOffset; }
    float GetDeltaTime() const { return m_ActiveTime.deltaTime; }
    float GetSmoothDeltaTime() const { return m_ActiveTime.smoothDeltaTime; }
    float GetInvDeltaTime() const { return m_ActiveTime.invDeltaTime; }
    // The time of the current or last fixed step.
    double GetFixedTime() const { return m_FixedTime.curFrameTime; }
    float GetFixedDeltaTime() const { return m_FixedTime.deltaTime; }
    // The time of the current frame.
    double GetFrameTime() const { return m_DynamicTime.curFrameTime; }
    int GetFrameCount() const { return m_FrameCount; }
    int GetRenderedFrameCount() const { return m_RenderedFrameCount; }
    int GetCaptureFramerate() const { return m_CaptureFramerate; }
    float GetTimeScale() const { return m_TimeScale; }
    float GetMaximumDeltaTime() const { return m_MaximumDeltaTime; }
    double GetRealtimeStartOfFrame() const { return m_RealtimeStartOfFrame; }
    double GetUnscaledDeltaTime() const { return m_UnscaledDeltaTime; }
    bool IsUsingFixedTimeStep() const { return m_InFixedTimeStep; }
    double GetLastSyncEnd() const { return m_LastSyncEnd; }

    // Direct setters for code that drives the clock itself (delayed-call tests).
    void SetCurTime(double time) { m_ActiveTime.curFrameTime = time; }
    void SetFixedTime(double time) { m_FixedTime.curFrameTime = time; }
    void SetFrameTime(double time) { m_DynamicTime.curFrameTime = time; }
    void SetFrameCount(int count) { m_FrameCount = count; }

    // Replaces the real-time clock and the sleep (null restores them), so
    // that tests can drive the clock deterministically.
    typedef double ClockFunction();
    typedef void SleepFunction(double seconds);
    static void SetClockForTesting(ClockFunction* clock, SleepFunction* sleep);

    int GetClassIDVirtualInternal() const override { return CLASS_TimeManager; }
    static int GetClassIDStatic() { return CLASS_TimeManager; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    // "Fixed Timestep", "Maximum Allowed Timestep", "m_TimeScale".
    DECLARE_OBJECT_SERIALIZE()

private:
    static double Now();
    static float CalcInvDeltaTime(float deltaTime) { return deltaTime > 0.00001f ? 1.0f / deltaTime : 1.0f; }
    // Delta, inverse delta and smoothing of the frame clock after it moved.
    void UpdateDynamicDelta(double last, double time);

    TimeHolder m_FixedTime;
    TimeHolder m_DynamicTime;
    TimeHolder m_ActiveTime;
    bool m_FirstFrameAfterReset;
    bool m_FirstFrameAfterPause;
    bool m_FirstFixedFrameAfterReset;
    int m_FrameCount;
    int m_RenderedFrameCount;
    int m_CaptureFramerate;
    double m_ZeroTime;
    double m_RealZeroTime;
    double m_LevelLoadOffset;
    double m_RealtimeStartOfFrame;
    double m_UnscaledDeltaTime;
    bool m_InFixedTimeStep;
    float m_TimeScale;
    float m_MaximumDeltaTime;
    double m_LastSyncEnd;
    int m_FixedStepsThisFrame;
};

// The manager in context slot 7; it must exist.
TimeManager& GetTimeManager();
// The manager in context slot 7, or null while there is none.
TimeManager* GetTimeManagerPtr();
