// Lens flares. The flare manager is not built yet: a camera's flare layer
// draws nothing, and lights only take and give back their flare slot.
#pragma once

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class Object;

class FlareManager
{
public:
    static void RenderFlares(const Camera& camera) { (void)camera; }
    // A new slot's handle, never -1.
    static int AddFlare();
    static void UpdateFlare(int handle, Object* flare, const Vector3f& position, bool directional, float brightness,
                            const ColorRGBAf& color, float fadeSpeed, unsigned layers, unsigned ignoredLayers)
    {
        (void)handle, (void)flare, (void)position, (void)directional, (void)brightness, (void)color, (void)fadeSpeed, (void)layers,
            (void)ignoredLayers;
    }
    static void DeleteFlare(int handle) { (void)handle; }
};
