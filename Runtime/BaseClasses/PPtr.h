// A persistent reference: one instance ID, resolved through the instance-ID
// map and loaded from its file on demand.
#pragma once

#include <type_traits>

#include "Runtime/BaseClasses/BaseObject.h"

// One error for the first reference of each wanted class that resolves to
// the object, which is not of that class.
void ReportReferenceOfAnotherClass(const Object& object, int wantedClassID);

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

    // Resolution: the object when it is of class T or derives from it, else
    // null (a reference read from data may name an object of any class; the
    // first such resolution of each object is reported).
    operator T*() const { return Resolve(); }
    T* operator->() const { return Resolve(); }
    T& operator*() const { return *Resolve(); }

    bool operator==(const PPtr& other) const { return m_InstanceID == other.m_InstanceID; }
    bool operator!=(const PPtr& other) const { return m_InstanceID != other.m_InstanceID; }
    bool operator<(const PPtr& other) const { return m_InstanceID < other.m_InstanceID; }

private:
    T* Resolve() const
    {
        Object* object = InstanceIDToObject(m_InstanceID);
        if constexpr (!std::is_same_v<std::remove_cv_t<T>, Object>)
        {
            // The exact class first: one comparison for almost every reference.
            const int wanted = T::GetClassIDStatic();
            if (object != nullptr && object->GetClassID() != wanted && !object->IsDerivedFrom(wanted)) [[unlikely]]
            {
                ReportReferenceOfAnotherClass(*object, wanted);
                return nullptr;
            }
        }
        return static_cast<T*>(object);
    }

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
