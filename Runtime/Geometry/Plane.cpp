#include "Runtime/Geometry/Plane.h"

void ExtractProjectionPlanes(const Matrix4x4f& m, Plane* planes)
{
    // Row 3 plus or minus rows 0, 1 and 2 in turn: left, right, bottom, top, near, far.
    Vector4f row3 = m.GetRow(3);
    for (int axis = 0; axis < 3; ++axis)
    {
        Vector4f row = m.GetRow(axis);
        Vector4f sum = row3 + row;
        Vector4f difference = row3 - row;
        planes[axis * 2].SetABCD(sum.x, sum.y, sum.z, sum.w);
        planes[axis * 2 + 1].SetABCD(difference.x, difference.y, difference.z, difference.w);
        planes[axis * 2].NormalizeUnsafe();
        planes[axis * 2 + 1].NormalizeUnsafe();
    }
}
