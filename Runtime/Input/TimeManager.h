// The game clock (class 5, manager-context slot 7). For now only what the
// delayed calls read, set directly until the frame loop advances the clock.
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

    // The time scripts see: the fixed time during fixed steps, the frame time otherwise.
    double GetCurTime() const { return m_ActiveTime.curFrameTime; }
    // The time of the current or last fixed step.
    double GetFixedTime() const { return m_FixedTime.curFrameTime; }
    // The time of the current frame.
    double GetFrameTime() const { return m_DynamicTime.curFrameTime; }
    int GetFrameCount() const { return m_FrameCount; }

    void SetCurTime(double time) { m_ActiveTime.curFrameTime = time; }
    void SetFixedTime(double time) { m_FixedTime.curFrameTime = time; }
    void SetFrameTime(double time) { m_DynamicTime.curFrameTime = time; }
    void SetFrameCount(int count) { m_FrameCount = count; }

    int GetClassIDVirtualInternal() const override { return CLASS_TimeManager; }
    static int GetClassIDStatic() { return CLASS_TimeManager; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    // "Fixed Timestep", "Maximum Allowed Timestep", "m_TimeScale".
    DECLARE_OBJECT_SERIALIZE()

private:
    TimeHolder m_FixedTime;
    TimeHolder m_DynamicTime;
    TimeHolder m_ActiveTime;
    int m_FrameCount;
    float m_TimeScale;
    float m_MaximumDeltaTime;
};

// The manager in context slot 7; it must exist.
TimeManager& GetTimeManager();
