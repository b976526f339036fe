// A persistent reference: one instance ID, resolved through the instance-ID
// map and loaded from its file on demand.
#pragma once

#include <type_traits>

#include "Runtime/BaseClasses/BaseObject.h"

template <class T> class PPtr
{
public:
    PPtr() : m_InstanceID(0) {}
    explicit PPtr(int instanceID) : m_InstanceID(instanceID) {}
    PPtr(const T* object) : m_InstanceID(object != nullptr ? object->GetInstanceID() : 0) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>> PPtr(const PPtr<U>& other) : m_InstanceID(other.GetInstanceID())
    {
    }

    int GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int instanceID) { m_InstanceID = instanceID; }

    // Casts without a class check; dynamic_pptr_cast checks the class.
    operator T*() const { return static_cast<T*>(InstanceIDToObject(m_InstanceID)); }
    T* operator->() const { return static_cast<T*>(InstanceIDToObject(m_InstanceID)); }
    T& operator*() const { return *static_cast<T*>(InstanceIDToObject(m_InstanceID)); }

    bool operator==(const PPtr& other) const { return m_InstanceID == other.m_InstanceID; }
    bool operator!=(const PPtr& other) const { return m_InstanceID != other.m_InstanceID; }
    bool operator<(const PPtr& other) const { return m_InstanceID < other.m_InstanceID; }

private:
    int m_InstanceID;
};

// Resolves the reference and gives null when the object is not of class T
// (the derived-from test on its cached class ID).
template <class TPointer, class U> TPointer dynamic_pptr_cast(const PPtr<U>& ptr)
{
    typedef std::remove_cv_t<std::remove_pointer_t<TPointer>> T;
    Object* object = InstanceIDToObject(ptr.GetInstanceID());
    if (object == nullptr || !object->IsDerivedFrom(T::GetClassIDStatic()))
        return nullptr;
    return static_cast<TPointer>(object);
}
