// The reference-counted block that weak pointers to one object share. The
// typed shared data returns the object it points to, or null once it is gone.
#pragma once

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Threads/ThreadSharedObject.h"

class WeakPtrSharedData : public ThreadSharedObject
{
public:
    explicit WeakPtrSharedData(MemLabelId label) : m_Label(label) {}
    virtual ~WeakPtrSharedData() {}

    virtual void* GetRawPtr() const = 0;

    // The label this block was allocated under: pass it to Release.
    MemLabelId GetMemLabel() const { return m_Label; }

private:
    MemLabelId m_Label;
};
