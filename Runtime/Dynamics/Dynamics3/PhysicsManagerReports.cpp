// The kit's simulation reports, recorded during the step and turned into the
// trigger, collision and joint-break messages after it.
#include "Runtime/Dynamics/Dynamics3/PhysicsManager.h"

void PhysicsManager::ProcessTriggerEnterExits() {}

void PhysicsManager::ProcessTriggerStays() {}

void PhysicsManager::ProcessContacts() {}

void PhysicsManager::ProcessJointBreaks() {}
