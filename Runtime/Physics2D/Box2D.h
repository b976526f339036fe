// The one way 2D physics includes the physics library: the tree's patched
// build, never the system's stock headers that share its include names.
#pragma once

#include <box2d/box2d.h>

#if !defined(ORVIK_BOX2D_PATCHED)
#error "2D physics needs the patched Box2D of External/Box2D, not the system's stock headers"
#endif
