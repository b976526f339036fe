// Cameras for the culling and occlusion tests: the world-to-clip matrix of a
// perspective camera at a position looking along a direction (y up unless the
// direction is vertical), as a camera of the engine builds it.
#pragma once

#include <cmath>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

inline Matrix4x4f MakeTestWorldToClip(const Vector3f& position, const Vector3f& forward, float fieldOfView = 60.0f, float nearClip = 0.3f,
                                      float farClip = 1000.0f, float aspect = 1.0f)
{
    // The camera looks down its -z axis.
    const Vector3f back = -Normalize(forward);
    const Vector3f up = std::fabs(back.y) > 0.99f ? Vector3f(0, 0, 1) : Vector3f(0, 1, 0);
    const Vector3f right = Normalize(Cross(up, back));
    const Vector3f cameraUp = Cross(back, right);
    Matrix4x4f cameraToWorld;
    cameraToWorld.SetPositionAndOrthoNormalBasis(position, right, cameraUp, back);
    Matrix4x4f worldToCamera;
    InvertMatrix4x4_General3D(cameraToWorld.GetPtr(), worldToCamera.GetPtr());
    Matrix4x4f projection;
    projection.SetPerspective(fieldOfView, aspect, nearClip, farClip);
    return projection * worldToCamera;
}
