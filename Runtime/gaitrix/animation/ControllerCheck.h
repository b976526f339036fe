// The check a loader runs once on a controller constant read from data, before
// the evaluation trusts it: every index the state machines and blend trees
// follow lies inside its array, blend trees are trees, and every parameter has
// its default value.
#pragma once

#include <string>

#include "Runtime/gaitrix/animation/Controller.h"

namespace gaitrix
{
namespace animation
{
// "" when the constant can be evaluated; otherwise what the first bad field
// is ("state machine 0, state 2, transition 1: m_DestinationState 30004 names
// selector 4 of 2").
std::string FindControllerConstantFault(const ControllerConstant& controller);
} // namespace animation
} // namespace gaitrix
