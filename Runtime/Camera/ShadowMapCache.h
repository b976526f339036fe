// A camera's cache of shadow maps between frames. Shadows are not built yet:
// nothing is cached.
#pragma once

class ShadowMapCache
{
public:
    void Clear() {}
};
