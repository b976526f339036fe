// What the animator sends with kAnimatorMoveBuiltin when it applies built-in
// root motion: the movement of the evaluated step, the rotation to reach and
// how much gravity still acts. A component that moves the object itself sets
// the applied flag; when none does, the animator places the transform.
#pragma once

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

struct RootMotionData
{
    // The root's movement during the evaluated step.
    Vector3f deltaPosition = Vector3f(0.0f, 0.0f, 0.0f);
    // Unit length.
    Quaternionf targetRotation = Quaternionf::identity();
    // 0 ... 1: 1 leaves the fall to gravity, 0 follows the animation alone.
    float gravityWeight = 0.0f;
    // Sent false.
    bool didApply = false;
};
