/*
 * Records copies of an evaluation memory with running times and finds them again by time. Init
 * picks the storage, a ring or a growing list; RecordFrame then advances the cursor and drags the
 * start and stop indices with it, and PlayFrame walks from start to stop and moves that same
 * cursor. An index of -1 means nothing is recorded.
 */
#include "Runtime/Animation/AvatarPlayback.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/gaitrix/animation/Controller.h"

AvatarPlayback::AvatarPlayback(MemLabelId label)
    : m_Frames(label), m_FrameCount(-1), m_StartIndex(-1), m_StopIndex(-1), m_CursorIndex(-1), m_Allocator(label)
{
}

AvatarPlayback::~AvatarPlayback()
{
    // The frames hold raw pointers, so the snapshots must be freed here, while m_Allocator still
    // exists.
    ReleaseFrames();
}

void AvatarPlayback::ReleaseFrames()
{
    for (AvatarFrame& frame : m_Frames)
    {
        gaitrix::animation::DestroyAvatarMemory(frame.m_AvatarMemory, m_Allocator);
        frame.m_AvatarMemory = nullptr;
    }
    m_Frames.clear_dealloc();
}

void AvatarPlayback::Init(int frameCount)
{
    ReleaseFrames();
    if (frameCount <= 0)
        m_FrameCount = 0;
    else
    {
        if (frameCount > kMaxFrameCount)
        {
            WarningString("Could not allocate requested frameCount for Animator Recording. 10000 frames where allocated.");
            frameCount = kMaxFrameCount;
        }
        m_Frames.resize_initialized(size_t(frameCount), AvatarFrame());
        m_FrameCount = frameCount;
    }
    // From -1, NextIndex gives slot 0 in both modes.
    m_StartIndex = m_StopIndex = m_CursorIndex = -1;
}

int AvatarPlayback::NextIndex(int index) const
{
    // In a ring of 3, index 2 is followed by 0; without a limit the index just grows.
    return m_FrameCount <= 0 ? index + 1 : (index + 1) % m_FrameCount;
}

void AvatarPlayback::RecordFrame(float deltaTime, const gaitrix::animation::AvatarMemory* memory)
{
    if (m_FrameCount == -1)
    {
        WarningString("Could not record Animator. Frame allocation has failed.");
        return;
    }
    // Read before the cursor moves. After a PlayFrame the cursor is the played frame, so recording
    // resumes from its time and slot.
    const float time = m_StartIndex == -1 ? 0.0f : TimeAt(m_CursorIndex) + deltaTime;
    gaitrix::animation::AvatarMemory* copy = nullptr;
    if (memory != nullptr)
    {
        size_t size = 0;
        // Copied before the slot's old snapshot is destroyed below, so the source may be that very
        // snapshot.
        copy = gaitrix::CopyBlob(*const_cast<gaitrix::animation::AvatarMemory*>(memory), m_Allocator, size);
    }
    m_CursorIndex = NextIndex(m_CursorIndex);
    // A full ring drops its oldest frame: with 3 slots and start 0, the fourth frame lands in slot
    // 0 and start becomes 1.
    if (m_StartIndex == -1 || m_StartIndex == m_CursorIndex)
        m_StartIndex = NextIndex(m_StartIndex);
    m_StopIndex = m_CursorIndex;
    if (size_t(m_CursorIndex) < m_Frames.size())
    {
        AvatarFrame& frame = m_Frames[m_CursorIndex];
        gaitrix::animation::DestroyAvatarMemory(frame.m_AvatarMemory, m_Allocator);
        frame.m_AvatarMemory = copy;
        frame.m_CTime = time;
    }
    else
    {
        AvatarFrame frame;
        frame.m_AvatarMemory = copy;
        frame.m_CTime = time;
        m_Frames.push_back(frame);
    }
}

gaitrix::animation::AvatarMemory* AvatarPlayback::PlayFrame(float time, float& frameTime)
{
    if (m_StartIndex == -1)
        return nullptr;
    int chosen = m_StartIndex;
    int index = m_StartIndex;
    // At most one lap: the walk ends at the stop frame.
    for (size_t steps = 0; steps <= m_Frames.size(); ++steps)
    {
        // With frames at 0, 0.5 and 1, time 0.7 stops at the third and keeps the second.
        if (m_Frames[index].m_CTime > time)
            break;
        chosen = index;
        if (index == m_StopIndex)
            break;
        index = NextIndex(index);
    }
    frameTime = m_Frames[chosen].m_CTime;
    m_CursorIndex = chosen;
    return m_Frames[chosen].m_AvatarMemory;
}

float AvatarPlayback::TimeAt(int index) const
{
    return index >= 0 && size_t(index) < m_Frames.size() ? m_Frames[index].m_CTime : -1.0f;
}

float AvatarPlayback::CursorTime() const
{
    return m_CursorIndex == -1 ? -1.0f : TimeAt(m_CursorIndex);
}

float AvatarPlayback::StartTime() const
{
    // The cursor and the start leave -1 together, so testing either is enough.
    return m_CursorIndex == -1 ? -1.0f : TimeAt(m_StartIndex);
}

float AvatarPlayback::StopTime() const
{
    return m_CursorIndex == -1 ? -1.0f : TimeAt(m_StopIndex);
}

void AvatarPlayback::Clear()
{
    // The indices would point into the emptied array: the recording is
    // dropped, as before the first Init.
    ReleaseFrames();
    m_FrameCount = -1;
    m_StartIndex = m_StopIndex = m_CursorIndex = -1;
}
