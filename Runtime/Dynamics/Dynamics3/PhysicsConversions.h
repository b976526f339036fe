// The engine's vectors, rotations and matrices as the kit's, and back.
#pragma once

#include "External/PhysX/PxMathTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

inline physx::PxVec3 ToPx(const Vector3f& v)
{
    return physx::PxVec3(v.x, v.y, v.z);
}

inline physx::PxQuat ToPx(const Quaternionf& q)
{
    return physx::PxQuat(q.x, q.y, q.z, q.w);
}

inline Vector3f FromPx(const physx::PxVec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

inline Quaternionf FromPx(const physx::PxQuat& q)
{
    Quaternionf result;
    result.x = q.x;
    result.y = q.y;
    result.z = q.z;
    result.w = q.w;
    return result;
}

inline physx::PxTransform ToPxPose(const Vector3f& position, const Quaternionf& rotation)
{
    return physx::PxTransform(ToPx(position), ToPx(rotation));
}

// The rotation (as a quaternion) and translation of a matrix without scale.
physx::PxTransform MatrixToPxPose(const Matrix4x4f& matrix);
