// The simulation library's side of the kit's files: its objects in blocks of
// its allocator (which is the foundation's) and the value conversions.
#pragma once

#include <new>
#include <utility>

#include <LinearMath/btAlignedAllocator.h>
#include <LinearMath/btTransform.h>

#include "External/PhysX/PxMathTypes.h"

namespace physx
{
template <class T, class... Args> T* LibraryNew(Args&&... args)
{
    void* memory = btAlignedAlloc(sizeof(T), 16);
    return memory != nullptr ? new (memory) T(std::forward<Args>(args)...) : nullptr;
}

template <class T> void LibraryDelete(T*& object)
{
    if (object == nullptr)
        return;
    object->~T();
    btAlignedFree(object);
    object = nullptr;
}

inline btVector3 ToLibrary(const PxVec3& v)
{
    return btVector3(v.x, v.y, v.z);
}

inline btQuaternion ToLibrary(const PxQuat& q)
{
    return btQuaternion(q.x, q.y, q.z, q.w);
}

inline btTransform ToLibrary(const PxTransform& t)
{
    return btTransform(ToLibrary(t.q), ToLibrary(t.p));
}

inline PxVec3 FromLibrary(const btVector3& v)
{
    return PxVec3(v.x(), v.y(), v.z());
}

inline PxQuat FromLibrary(const btQuaternion& q)
{
    return PxQuat(q.x(), q.y(), q.z(), q.w());
}

inline PxTransform FromLibrary(const btTransform& t)
{
    return PxTransform(FromLibrary(t.getOrigin()), FromLibrary(t.getRotation()));
}
} // namespace physx
