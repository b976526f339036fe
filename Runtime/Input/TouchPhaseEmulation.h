// Turns a stream of pointer events (pointer id, position, phase, time stamp)
// into the touches scripts see: small finger ids, a phase per frame, movement
// since the last event and tap counts for quick taps at one spot. Nothing in
// this player creates one; its touch queries are inert.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Vector2.h"

enum TouchPhase
{
    kTouchBegan = 0,
    kTouchMoved = 1,
    kTouchStationary = 2,
    kTouchEnded = 3,
    kTouchCanceled = 4,
};

// Time-stamp units per second.
enum TimeUnit : int64_t
{
    kTimeUnitSeconds = 1,
    kTimeUnitMilliseconds = 1000,
    kTimeUnitMicroseconds = 1000000,
    kTimeUnitNanoseconds = 1000000000,
};

// What a caller gets for one touch.
struct Touch
{
    int fingerId = -1;
    Vector2f position;
    Vector2f startPosition;
    Vector2f deltaPosition;
    float deltaTime = 0.0f;
    int tapCount = 0;
    int phase = kTouchCanceled;
};

struct TouchImpl : Touch
{
    int64_t lastEventTime = 0; // microseconds
    int pointerId = -1;
    uint64_t updateFrame = 0;
    uint64_t beginFrame = 0;
    // An ended or canceled phase to report in the next frame, else 0.
    int pendingPhase = 0;

    bool IsEmpty() const { return fingerId == -1; }
    // A later tap at this spot counts as a repeat: within 150 ms of the last
    // event and 0.4 cm of the position (the radius from the first dpi asked).
    bool isMultitap(long long time, const Vector2f& position, float dpi) const;
};

class TouchPhaseEmulation
{
public:
    enum
    {
        kMaxTouches = 32
    };

    TouchPhaseEmulation(float screenDPI, bool singleTouchDevice);
    virtual ~TouchPhaseEmulation();
    TouchPhaseEmulation(const TouchPhaseEmulation&) = delete;
    TouchPhaseEmulation& operator=(const TouchPhaseEmulation&) = delete;

    // Empties every slot and starts the frame counter at 1.
    void InitTouches();
    // Negative pointer ids and units below 1 are refused; pointers other
    // than 0 are ignored while multi-touch is off.
    void AddTouchEvent(int pointerId, float x, float y, TouchPhase phase, long long timestamp, TimeUnit unit);
    // Before the frame's touches are read.
    void PreprocessTouches();
    // At the end of a frame: the next frame, touches carried over.
    void PostprocessTouches();
    // The carry-over without advancing the frame.
    void UpdateActiveTouches();

    // Used slots updated in the current frame.
    size_t GetTouchCount() const;
    // Used slots neither ended nor canceled.
    size_t GetActiveTouchCount() const;
    bool GetTouch(size_t index, Touch& out) const;

    bool IsMultiTouchEnabled() const { return m_MultiTouchEnabled && !m_SingleTouchDevice; }
    void SetMultiTouchEnabled(bool enabled);

    // The highest tap count among used slots the point repeats.
    int CalculateTapCount(long long time, const Vector2f& position) const;

private:
    void DispatchTouchEvent(int pointerId, const Vector2f& position, TouchPhase phase, long long time, uint64_t frame);
    void DiscardRedundantTouches();
    void FreeExpiredTouches(uint64_t frame, long long time);
    void ExpireOld(TouchImpl& touch);
    // The lowest free finger id, or -1 when all are in use.
    int AllocateNew();
    void CompactFingerID(TouchImpl& touch);

    TouchImpl* m_Touches;
    uint32_t m_FingerIdMask;
    uint64_t m_Frame;
    float m_ScreenDPI;
    bool m_MultiTouchEnabled;
    bool m_SingleTouchDevice;
};
