// Light halos. The halo manager is not built yet: it hands out handles and
// keeps nothing, so lights can take and give back their halo slot.
#pragma once

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

class HaloManager
{
public:
    // A new slot's handle, never 0 (0 is the refusal).
    static int AddHalo();
    static void UpdateHalo(int handle, const Vector3f& position, const ColorRGBA32& color, float size, unsigned layers)
    {
        (void)handle, (void)position, (void)color, (void)size, (void)layers;
    }
    static void DeleteHalo(int handle) { (void)handle; }
};
