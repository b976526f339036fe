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

// A weak pointer to a T: the object owns one reference of its shared block
// and detaches it when it goes, so that every copy then reads null.
template <class T> class WeakPtr
{
public:
    class SharedData : public WeakPtrSharedData
    {
    public:
        SharedData(T* object, MemLabelId label) : WeakPtrSharedData(label), m_Object(object) {}
        void* GetRawPtr() const override { return m_Object; }
        T* Get() const { return m_Object; }
        // Called by the object as it goes: copies read null from now on, and
        // the object's own reference is dropped.
        void Detach()
        {
            m_Object = nullptr;
            Release(GetMemLabel());
        }

    private:
        T* m_Object;
    };

    WeakPtr() = default;
    explicit WeakPtr(SharedData* data) : m_Data(data)
    {
        if (m_Data != nullptr)
            m_Data->AddRef();
    }
    WeakPtr(const WeakPtr& other) : WeakPtr(other.m_Data) {}
    WeakPtr& operator=(const WeakPtr& other)
    {
        if (other.m_Data != nullptr)
            other.m_Data->AddRef();
        Drop();
        m_Data = other.m_Data;
        return *this;
    }
    ~WeakPtr() { Drop(); }

    T* Get() const { return m_Data != nullptr ? m_Data->Get() : nullptr; }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    SharedData* GetSharedData() const { return m_Data; }

private:
    void Drop()
    {
        if (m_Data != nullptr)
            m_Data->Release(m_Data->GetMemLabel());
        m_Data = nullptr;
    }

    SharedData* m_Data = nullptr;
};
