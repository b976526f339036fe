// A recorded run of device calls that can be replayed many times, patching in
// the current values of the shader properties it read while it was recorded.
// Shared by reference counting between the holder and calls in flight.
#pragma once

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Threads/ThreadSharedObject.h"

namespace Kromel
{
class ShaderPassContext;
}

class GfxDisplayList : public ThreadSharedObject
{
public:
    // Replays the list with values read from the pass context.
    virtual void Call(const Kromel::ShaderPassContext& passContext) = 0;

    // Lists are allocated under kMemGfxThread.
    void Release() const { ThreadSharedObject::Release(kMemGfxThread); }
    void Release(int32_t count) const { ThreadSharedObject::Release(kMemGfxThread, count); }
};
