// Bounds of a game object, taken from its renderer. A game object without a
// renderer, or whose renderer has bounds of zero size, has no bounds: the
// helpers answer false (and AABB::zero where they return a box). They never log.
#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Geometry/AABB.h"

bool CalculateWorldAABB(Orvik::GameObject& go, AABB& out);
AABB CalculateWorldAABB(Orvik::GameObject& go);
// The renderer's bounds in the game object's local space.
bool CalculateLocalAABB(Orvik::GameObject& go, AABB& out);
// The eight world-space corners of the renderer's bounds, in bit order (bit 0
// +x, bit 1 +y, bit 2 +z). Nothing is written without a renderer.
bool CalculateAABBCornerVertices(Orvik::GameObject& go, Vector3f out[8]);
