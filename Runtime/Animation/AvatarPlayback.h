// An animator's recorder: time-stamped single-block snapshots of its
// evaluation memory, kept without limit or in a ring of at most 10000 slots,
// and the snapshot for a time when playing back. Main thread only.
#pragma once

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/gaitrix/generic/Memory.h"

namespace gaitrix
{
namespace animation
{
struct AvatarMemory;
}
} // namespace gaitrix

struct AvatarFrame
{
    // Owned by the recorder; null in a slot not yet recorded (or whose copy
    // failed).
    gaitrix::animation::AvatarMemory* m_AvatarMemory = nullptr;
    float m_CTime = 0.0f;
};

class AvatarPlayback
{
public:
    static const int kMaxFrameCount = 10000;

    explicit AvatarPlayback(MemLabelId label);
    virtual ~AvatarPlayback();
    AvatarPlayback(const AvatarPlayback&) = delete;
    AvatarPlayback& operator=(const AvatarPlayback&) = delete;

    // 0 or less: no limit; above 10000: a ring of 10000 and a warning.
    void Init(int frameCount);
    void RecordFrame(float deltaTime, const gaitrix::animation::AvatarMemory* memory);
    // The last frame not later than the time (the first when all are), or
    // null before the first frame; the cursor moves to it.
    gaitrix::animation::AvatarMemory* PlayFrame(float time, float& frameTime);
    float CursorTime() const;
    float StartTime() const;
    float StopTime() const;
    int NextIndex(int index) const;
    // Drops the recording entirely: it starts again with Init.
    void Clear();

    int GetFrameCount() const { return m_FrameCount; }
    int GetStartIndex() const { return m_StartIndex; }
    int GetStopIndex() const { return m_StopIndex; }
    int GetCursorIndex() const { return m_CursorIndex; }
    const dynamic_array<AvatarFrame>& GetFrames() const { return m_Frames; }

private:
    void ReleaseFrames();
    float TimeAt(int index) const;

    dynamic_array<AvatarFrame> m_Frames;
    int m_FrameCount;
    int m_StartIndex;
    int m_StopIndex;
    int m_CursorIndex;
    gaitrix::memory::GaitrixAllocator m_Allocator;
};
