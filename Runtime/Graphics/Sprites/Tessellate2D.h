// Triangulation of closed 2D contours through GLU's tessellator (no GL
// context needed): independent triangles, vertices met at the contours'
// crossings added. Sprite meshes fill by the non-zero rule; the 2D polygon
// collider by the odd rule (nested contours make holes, overlapping ones
// cancel).
#pragma once

#include <vector>

#include "Runtime/Math/Vector2.h"

enum TessellationWinding2D
{
    kTessellateNonZero2D,
    kTessellateOdd2D,
};

// The contours handed to the tessellator. Writes three corners per triangle
// to `corners` (by `Tessellate2D`); false when the tessellator reports an
// error.
class TessellationContours2D
{
public:
    virtual ~TessellationContours2D() = default;
    virtual int GetContourCount() const = 0;
    virtual int GetPointCount(int contour) const = 0;
    virtual Vector2f GetPoint(int contour, int index) const = 0;
};

bool Tessellate2D(const TessellationContours2D& contours, TessellationWinding2D winding, std::vector<Vector2f>& corners);
