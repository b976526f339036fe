// Text layout helpers shared by the text generator and the text mesh cache.
#pragma once

#include "Runtime/Math/Vector2.h"

namespace TextRenderingPrivate
{
// Where a text block of the given free height sits in a rectangle of the given
// extents for an anchor (0 upper left .. 8 lower right, row by row), measured
// from the pivot; whole pixels when pixelCorrect.
Vector2f GetTextOffset(const Vector2f& extents, float freeHeight, int anchor, const Vector2f& pivot, bool pixelCorrect);
} // namespace TextRenderingPrivate
