// A reference that is held as a plain pointer but serialized like a PPtr:
// it is resolved at the moment it is read, to an object that may be
// allocated but not read yet (loading creates the shells first).
#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"
#include "Runtime/Serialize/TransferFunctions/TransferPPtr.h"

template <class T> class ImmediatePtr
{
public:
    ImmediatePtr() : m_Ptr(nullptr) {}
    ImmediatePtr(T* ptr) : m_Ptr(ptr) {}

    T* operator->() const { return m_Ptr; }
    T& operator*() const { return *m_Ptr; }
    // Comparisons with pointers and with each other go through this conversion.
    operator T*() const { return m_Ptr; }
    T* GetPtr() const { return m_Ptr; }
    // Through Object: the object may be of another class than T (loaded data).
    int GetInstanceID() const { return m_Ptr != nullptr ? reinterpret_cast<const Object*>(m_Ptr)->GetInstanceID() : 0; }
    ImmediatePtr& operator=(T* ptr)
    {
        m_Ptr = ptr;
        return *this;
    }

    // Resolution of a read instance ID. The object may be of any class: the
    // owner checks the class before it trusts the pointer (loaded data).
    void SetInstanceIDResolved(int instanceID, bool threaded)
    {
        // Not a checked cast: the class is tested by the owner before use, and
        // Object is the first base of every engine class, so the address is the same.
        m_Ptr = reinterpret_cast<T*>(instanceID != 0 ? PreallocateObjectFromPersistentManager(instanceID, threaded) : nullptr);
    }

private:
    T* m_Ptr;
};

template <class T> struct SerializeTraits<ImmediatePtr<T>>
{
    typedef ImmediatePtr<T> value_type;
    static const char* GetTypeString(const void*) { return GetPPtrTypeString(T::GetClassIDStatic()); }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    static constexpr bool MightContainPPtr() { return true; }
    static constexpr size_t MinimumStreamedSize() { return 12; }
    template <class TransferFunction> static void Transfer(value_type& data, TransferFunction& transfer)
    {
        int instanceID = data.GetInstanceID();
        TransferPPtrInstanceID(instanceID, transfer);
        if constexpr (TransferFunction::IsRemapPPtrTransfer())
        {
            if (transfer.IsReadingPPtr())
                data.SetInstanceIDResolved(instanceID, false);
        }
        else if constexpr (TransferFunction::IsReading())
        {
            const bool threaded = (transfer.GetFlags() & kFileLocalReferences) != 0 && (transfer.GetFlags() & kThreadedSerialization) != 0;
            data.SetInstanceIDResolved(instanceID, threaded);
        }
    }
};
