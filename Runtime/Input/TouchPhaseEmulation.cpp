/*
 * Tracks pointers in a fixed array of touch slots, where a finger id of -1 marks an empty slot and
 * each used slot owns one bit of m_FingerIdMask. AddTouchEvent converts time stamps to
 * microseconds and hands the event to DispatchTouchEvent, which claims, updates or finishes a
 * slot. Within a frame, events come first, then PreprocessTouches merges quick repeats, the
 * touches are read, and PostprocessTouches moves to the next frame. Finished touches linger in
 * their slots for a while so that a following tap can continue their tap count.
 */
#include "Runtime/Input/TouchPhaseEmulation.h"

#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const long long kMultitapMicroseconds = 150000;
const long long kMicrosecondsPerSecond = 1000000;

bool IsFinished(int phase)
{
    return phase == kTouchEnded || phase == kTouchCanceled;
}

// Neither the phase nor the pending phase has finished the touch.
bool IsLive(const TouchImpl& touch)
{
    return !IsFinished(touch.phase) && !IsFinished(touch.pendingPhase);
}

// At 160 dpi the radius is about 25.2 pixels. The static is set on the first call, so a different
// dpi passed later has no effect.
float MultitapRadius(float dpi)
{
    // 0.4 cm in pixels, fixed by the first screen asked about.
    static const float s_Radius = dpi * 0.4f * 0.393701f;
    return s_Radius;
}
} // namespace

// Both limits are exclusive. A time before the last event also passes the time test, which
// DiscardRedundantTouches relies on when it checks a later tap against an earlier one.
bool TouchImpl::isMultitap(long long time, const Vector2f& point, float dpi) const
{
    const float radius = MultitapRadius(dpi);
    return time - lastEventTime < kMultitapMicroseconds && SqrMagnitude(point - position) < radius * radius;
}

TouchPhaseEmulation::TouchPhaseEmulation(float screenDPI, bool singleTouchDevice)
    : m_Touches(nullptr), m_FingerIdMask(0), m_Frame(1), m_ScreenDPI(screenDPI), m_MultiTouchEnabled(!singleTouchDevice),
      m_SingleTouchDevice(singleTouchDevice)
{
    m_Touches = static_cast<TouchImpl*>(ORVIK_MALLOC(kMemInput, sizeof(TouchImpl) * kMaxTouches));
    // The allocation is raw memory, so each slot is constructed before InitTouches assigns to it.
    for (int i = 0; i < kMaxTouches; ++i)
        new (&m_Touches[i]) TouchImpl();
    InitTouches();
}

TouchPhaseEmulation::~TouchPhaseEmulation()
{
    // The slots hold plain values: nothing to destroy.
    ORVIK_FREE(kMemInput, m_Touches);
}

void TouchPhaseEmulation::InitTouches()
{
    for (int i = 0; i < kMaxTouches; ++i)
        m_Touches[i] = TouchImpl();
    m_FingerIdMask = 0;
    // Default slots carry frame 0, so starting at 1 keeps them from matching the current frame.
    m_Frame = 1;
}

void TouchPhaseEmulation::SetMultiTouchEnabled(bool enabled)
{
    if (!m_SingleTouchDevice)
        m_MultiTouchEnabled = enabled;
}

void TouchPhaseEmulation::AddTouchEvent(int pointerId, float x, float y, TouchPhase phase, long long timestamp, TimeUnit unit)
{
    // A negative pointer would match the empty slots; a unit below 1 divides by zero.
    if (pointerId < 0 || unit < 1 || phase < kTouchBegan || phase > kTouchCanceled)
        return;
    // Pointer 0 still gets through when multi-touch is off.
    if (pointerId > 0 && !IsMultiTouchEnabled())
        return;
    // Converts to microseconds in whole numbers: 20 in milliseconds becomes 20 * 1000 = 20000, and
    // 1500000 in nanoseconds becomes 1500000 / 1000 = 1500. The unit has to divide a million or be
    // a multiple of it for the result to be exact.
    const long long time =
        unit > kMicrosecondsPerSecond ? timestamp / (unit / kMicrosecondsPerSecond) : timestamp * (kMicrosecondsPerSecond / unit);
    DispatchTouchEvent(pointerId, Vector2f(x, y), phase, time, m_Frame);
}

void TouchPhaseEmulation::DispatchTouchEvent(int pointerId, const Vector2f& position, TouchPhase phase, long long time, uint64_t frame)
{
    // Old finished touches go first, which frees their slots and finger ids for this event.
    FreeExpiredTouches(frame, time);

    TouchImpl* touch = nullptr;
    int startTapCount = 0;
    if (phase != kTouchBegan)
    {
        // The pointer's last live touch; older live ones of it are stale.
        for (int i = 0; i < kMaxTouches; ++i)
        {
            TouchImpl& slot = m_Touches[i];
            if (slot.pointerId != pointerId || !(slot.IsEmpty() || IsLive(slot)))
                continue;
            if (touch != nullptr)
                ExpireOld(*touch);
            touch = &slot;
        }
        // An event for a pointer without a live touch, such as a move with no begin before it, is
        // dropped.
        if (touch == nullptr)
            return;
    }
    else
    {
        // A finished touch of the pointer at this spot gives the tap count
        // to start from; one from an earlier frame takes the new touch.
        for (int i = 0; i < kMaxTouches; ++i)
        {
            TouchImpl& slot = m_Touches[i];
            if (slot.IsEmpty() || slot.pointerId != pointerId || !(IsFinished(slot.phase) || IsFinished(slot.pendingPhase)))
                continue;
            if (slot.isMultitap(time, position, m_ScreenDPI))
                startTapCount = slot.tapCount;
            // A touch finished in the current frame has yet to be reported, so it keeps its slot
            // and the new tap gets another. A reused slot keeps its finger id and mask bit.
            if (slot.updateFrame < frame)
                touch = &slot;
        }
        if (touch == nullptr)
        {
            const int fingerId = AllocateNew();
            if (fingerId < 0)
                return;
            // Used slots and set mask bits match one to one, so a free finger id guarantees an
            // empty slot here and touch cannot stay null.
            for (int i = 0; i < kMaxTouches && touch == nullptr; ++i)
            {
                if (m_Touches[i].IsEmpty())
                    touch = &m_Touches[i];
            }
            touch->fingerId = fingerId;
            touch->deltaPosition = Vector2f(0.0f, 0.0f);
            touch->deltaTime = 0.0f;
            touch->pendingPhase = 0;
        }

        touch->tapCount = startTapCount;
        touch->pointerId = pointerId;
        touch->position = position;
        touch->startPosition = position;
        touch->phase = kTouchBegan;
        touch->beginFrame = frame;
        touch->updateFrame = frame;
        touch->lastEventTime = time;
        // Position and time were just set to those of this event, so the test holds whenever the
        // radius is above zero: a first tap goes from 0 to 1, a repeat from 1 to 2. With a dpi of
        // 0 the count is 1 for every tap.
        touch->tapCount = touch->isMultitap(time, position, m_ScreenDPI) ? startTapCount + 1 : 1;
        CompactFingerID(*touch);
        return;
    }

    if (phase == kTouchEnded || phase == kTouchCanceled)
    {
        // Begun in this frame: reported as began now and finished next frame.
        if (frame == touch->beginFrame)
            touch->pendingPhase = phase;
        else
            touch->phase = phase;
        // Canceling one pointer cancels all other live touches too. Theirs is left pending, so
        // UpdateActiveTouches turns it into their phase at the next frame.
        if (phase == kTouchCanceled)
        {
            for (int i = 0; i < kMaxTouches; ++i)
            {
                TouchImpl& other = m_Touches[i];
                if (&other != touch && !other.IsEmpty() && IsLive(other))
                    other.pendingPhase = kTouchCanceled;
            }
        }
    }
    else if (phase == kTouchMoved)
    {
        // Only a stationary touch turns into a moved one, and only from half a pixel on. A touch
        // that began in this frame therefore still reads as began, while its position is updated
        // below.
        if (touch->phase == kTouchStationary && SqrMagnitude(position - touch->position) >= 0.5f * 0.5f)
            touch->phase = kTouchMoved;
    }

    // The deltas compare with the previous event, so they are taken before position and
    // lastEventTime are overwritten. A gap of 16000 microseconds gives a deltaTime of 0.016
    // seconds.
    if (SqrMagnitude(touch->position) > 1e-5f * 1e-5f)
        touch->deltaPosition = position - touch->position;
    touch->position = position;
    if (touch->lastEventTime != 0)
        touch->deltaTime = static_cast<float>(time - touch->lastEventTime) / static_cast<float>(kMicrosecondsPerSecond);
    touch->lastEventTime = time;
    touch->updateFrame = frame;
}

// A finished touch stays through the frame it was last updated in, so it can be read, and then
// until more than 150 ms have passed since its last event, so a repeat tap can find it.
void TouchPhaseEmulation::FreeExpiredTouches(uint64_t frame, long long time)
{
    for (int i = 0; i < kMaxTouches; ++i)
    {
        TouchImpl& slot = m_Touches[i];
        if (!slot.IsEmpty() && slot.updateFrame < frame && IsFinished(slot.phase) && time - slot.lastEventTime > kMultitapMicroseconds)
            ExpireOld(slot);
    }
}

void TouchPhaseEmulation::ExpireOld(TouchImpl& touch)
{
    if (touch.IsEmpty())
    {
        ErrorString("Trying to expire empty touch slot!");
        return;
    }
    // The bit is cleared before the slot is reset, because the reset sets the finger id to -1,
    // which is no valid shift count.
    m_FingerIdMask &= ~(1u << touch.fingerId);
    touch = TouchImpl();
}

// The caller must store the id in a slot, since the bit set here is cleared again only through
// that slot.
int TouchPhaseEmulation::AllocateNew()
{
    for (int id = 0; id < kMaxTouches; ++id)
    {
        if ((m_FingerIdMask & (1u << id)) == 0)
        {
            m_FingerIdMask |= 1u << id;
            return id;
        }
    }
    return -1;
}

// Moves the touch to the lowest free finger id below its own, if there is one, and updates the
// mask with it. A touch with id 2 takes id 0 when only 1 and 2 are in use, leaving 2 free.
void TouchPhaseEmulation::CompactFingerID(TouchImpl& touch)
{
    for (int id = 0; id < touch.fingerId; ++id)
    {
        if ((m_FingerIdMask & (1u << id)) == 0)
        {
            m_FingerIdMask &= ~(1u << touch.fingerId);
            m_FingerIdMask |= 1u << id;
            touch.fingerId = id;
            return;
        }
    }
}

void TouchPhaseEmulation::PreprocessTouches()
{
    DiscardRedundantTouches();
}

// A quick tap followed by a second tap of the same pointer within one frame
// is reported once, with the higher tap count.
void TouchPhaseEmulation::DiscardRedundantTouches()
{
    for (int i = 0; i < kMaxTouches; ++i)
    {
        TouchImpl& tap = m_Touches[i];
        // Only taps that both began and finished in this frame qualify; their phase is still began
        // and the finish is pending.
        if (tap.IsEmpty() || tap.beginFrame != m_Frame || tap.updateFrame != m_Frame || !IsFinished(tap.pendingPhase) ||
            IsFinished(tap.phase))
            continue;
        TouchImpl* repeat = nullptr;
        for (int j = 0; j < kMaxTouches && repeat == nullptr; ++j)
        {
            TouchImpl& other = m_Touches[j];
            if (j != i && !other.IsEmpty() && other.pointerId == tap.pointerId && other.beginFrame == m_Frame &&
                other.updateFrame == m_Frame && other.tapCount > tap.tapCount &&
                other.isMultitap(tap.lastEventTime, tap.position, m_ScreenDPI) && !IsFinished(other.phase))
                repeat = &other;
        }
        if (repeat != nullptr)
        {
            tap.pendingPhase = 0;
            ExpireOld(tap);
            // The expired tap has just released its id, so the repeat can take it over: with ids 0
            // and 1, the second tap ends up as finger 0.
            CompactFingerID(*repeat);
        }
        else
            CompactFingerID(tap);
    }
}

void TouchPhaseEmulation::PostprocessTouches()
{
    // The frame advances first because UpdateActiveTouches stamps live touches with the new
    // number. Touches already finished keep the old one and so drop out of GetTouch.
    ++m_Frame;
    UpdateActiveTouches();
}

void TouchPhaseEmulation::UpdateActiveTouches()
{
    for (int i = 0; i < kMaxTouches; ++i)
    {
        TouchImpl& touch = m_Touches[i];
        if (touch.IsEmpty() || IsFinished(touch.phase))
            continue;
        // A pending finish becomes the phase now and gets the current frame stamp, so a touch that
        // began and ended in one frame is seen as began in that frame and as finished in the next.
        if (IsFinished(touch.pendingPhase))
        {
            touch.phase = touch.pendingPhase;
            touch.pendingPhase = 0;
        }
        else
            touch.phase = kTouchStationary;
        touch.deltaPosition = Vector2f(0.0f, 0.0f);
        touch.updateFrame = m_Frame;
    }
}

// Includes touches that finished in this frame, which GetActiveTouchCount leaves out.
size_t TouchPhaseEmulation::GetTouchCount() const
{
    size_t count = 0;
    for (int i = 0; i < kMaxTouches; ++i)
        count += !m_Touches[i].IsEmpty() && m_Touches[i].updateFrame == m_Frame;
    return count;
}

size_t TouchPhaseEmulation::GetActiveTouchCount() const
{
    size_t count = 0;
    for (int i = 0; i < kMaxTouches; ++i)
        count += !m_Touches[i].IsEmpty() && !IsFinished(m_Touches[i].phase);
    return count;
}

// Indices run from 0 to GetTouchCount() - 1 in slot order, not by finger id, and past the end out
// is left unchanged. The assignment copies only the Touch part, without the pointer id and frame
// numbers.
bool TouchPhaseEmulation::GetTouch(size_t index, Touch& out) const
{
    for (int i = 0; i < kMaxTouches; ++i)
    {
        const TouchImpl& touch = m_Touches[i];
        if (touch.IsEmpty() || touch.updateFrame != m_Frame)
            continue;
        if (index == 0)
        {
            out = touch;
            return true;
        }
        --index;
    }
    return false;
}

// Live touches count as well as finished ones. The result is the count reached so far, without the
// new tap, and 0 when no touch is near enough in time and place.
int TouchPhaseEmulation::CalculateTapCount(long long time, const Vector2f& position) const
{
    int tapCount = 0;
    for (int i = 0; i < kMaxTouches; ++i)
    {
        const TouchImpl& touch = m_Touches[i];
        if (!touch.IsEmpty() && touch.isMultitap(time, position, m_ScreenDPI) && touch.tapCount > tapCount)
            tapCount = touch.tapCount;
    }
    return tapCount;
}
