// One step of a humanoid clip: the human pose with its root relative to the
// clip's motion frame, the step's root motion, the previous feet and the
// target-matching transform. The controller calls EvaluateClipMusclePrevTime,
// samples the clip at the current time, then EvaluateClipMuscle with the
// values and the same motion output.
#pragma once

#include "Runtime/gaitrix/animation/MotionOutput.h"

namespace gaitrix
{
namespace animation
{
// m_PrevMotionX, m_PrevRootX and the previous feet (relative to the root) at
// the previous time.
void EvaluateClipMusclePrevTime(const ClipMuscleConstant& constant, const ClipMuscleInput& input, MotionOutput& out, ClipMemory& memory);
// The pose, and of the output the delta time, velocities, m_MotionX, the
// previous feet in the previous motion frame, m_TargetX and (without motion
// curves) m_PivotXZWeight. A target index above 5 is taken as the root.
void EvaluateClipMuscle(const ClipMuscleConstant& constant, const ClipMuscleInput& input, const float* values, MotionOutput& out,
                        human::HumanPose& pose, ClipMemory& memory);
} // namespace animation
} // namespace gaitrix
