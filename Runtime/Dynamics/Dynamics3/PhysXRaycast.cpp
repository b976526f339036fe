#include "Runtime/Dynamics/Dynamics3/PhysXRaycast.h"

namespace
{
PhysXRaycast s_Raycast;
} // namespace

void PhysXRaycast::InitializeClass()
{
    SetRaycastInterface(&s_Raycast);
}

void PhysXRaycast::CleanupClass()
{
    if (GetRaycastInterface() == &s_Raycast)
        SetRaycastInterface(nullptr);
}
