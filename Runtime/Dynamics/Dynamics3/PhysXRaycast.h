// The batched ray casts other subsystems make through IRaycast. The casts
// against the scene's shapes come with the shapes: until then no cast hits.
#pragma once

#include "Runtime/Interfaces/IRaycast.h"

class PhysXRaycast : public IRaycast
{
public:
    // Publishes the one instance as the IRaycast; the clean-up publishes null.
    static void InitializeClass();
    static void CleanupClass();
};
