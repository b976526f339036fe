// One visible renderer of a camera cull: its transform info copied whole,
// the renderer, its LOD fade and whether an off-screen light was given to it.
#pragma once

#include "Runtime/Camera/BaseRenderer.h"

struct VisibleNode
{
    TransformInfo transformInfo;
    BaseRenderer* renderer = nullptr;
    float lodFade = 0.0f;
    bool hasOffscreenLights = false;
};
