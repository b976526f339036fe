// Lens flares. The flare manager is not built yet: a camera's flare layer draws nothing.
#pragma once

class Camera;

class FlareManager
{
public:
    static void RenderFlares(const Camera& camera) { (void)camera; }
};
