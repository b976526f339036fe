// The shadow services the forward loop calls around a light's shadow map:
// the shadow renderer's (Shadows.h) and the camera's shadow-map cache.
#pragma once

#include "Runtime/Camera/ShadowMapCache.h"
#include "Runtime/Camera/Shadows.h"
