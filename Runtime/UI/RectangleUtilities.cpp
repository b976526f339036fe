/*
 * Measures how far a point lies from a segment or a rectangle, tests whether a screen point hits a
 * RectTransform, and moves points and rectangles onto a canvas's pixel grid. The hit test takes
 * four local corners to world space, then either sends a camera ray at two triangles or asks
 * whether the flat distance is exactly zero. Both snapping functions first fill a SnapSetup
 * through PrepareSnap and use it only when that returns true; otherwise they hand back their input
 * geometry unsnapped.
 */
#include "Runtime/UI/RectangleUtilities.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"

namespace UI
{
float DistancePointToLineSegment(const Vector3f& p, const Vector3f& a, const Vector3f& b)
{
    const Vector3f d = b - a;
    const float lengthSq = Dot(d, d);
    // Coinciding ends give no direction, and the division below would be 0 / 0.
    if (lengthSq == 0.0f)
        return Magnitude(p - a);
    // t is 0 at a and 1 at b. For a = (0, 0), b = (10, 0), p = (5, 3) it is 50 / 100 = 0.5, so the
    // distance is 3.
    const float t = Dot(p - a, d) / lengthSq;
    if (t < 0.0f)
        return Magnitude(p - a);
    if (t > 1.0f)
        return Magnitude(p - b);
    return Magnitude(p - (a + d * t));
}

float DistanceToRectangle(const Vector3f* c, const Vector2f& p)
{
    bool inside = false;
    for (int k = 0; k < 4; ++k)
    {
        // The edge from E = c[k + 1] to S = c[k] (c1 to c0, ..., c0 to c3).
        const Vector3f& e = c[(k + 1) % 4];
        const Vector3f& s = c[k];
        // Even-odd rule: each crossing to the right of p flips the result. One strict comparison
        // per end counts a shared corner once and skips level edges, so s.y - e.y below is never
        // zero.
        if ((e.y > p.y) != (s.y > p.y))
        {
            const float x = (p.y - e.y) * (s.x - e.x) / (s.y - e.y) + e.x;
            if (x > p.x)
                inside = !inside;
        }
    }
    if (inside)
        return 0.0f;
    // Depth is dropped here and from the corners, so a corner's z adds nothing to the distance.
    const Vector3f q(p.x, p.y, 0.0f);
    float best = INFINITY;
    for (int k = 0; k < 4; ++k)
    {
        const Vector3f a(c[k].x, c[k].y, 0.0f), b(c[(k + 1) % 4].x, c[(k + 1) % 4].y, 0.0f);
        best = std::min(best, DistancePointToLineSegment(q, a, b));
    }
    return best;
}

bool PointInRectangle(const Vector2f& screenPoint, RectTransform* rect, Camera* camera)
{
    if (rect == nullptr)
        return true;
    const Rectf r = rect->GetRect();
    // The corners go round the outline; both the edge walk and the two triangles sharing the
    // diagonal 0-2 depend on this order.
    Vector3f corners[4] = {Vector3f(r.x, r.y, 0.0f), Vector3f(r.x, r.y + r.height, 0.0f), Vector3f(r.x + r.width, r.y + r.height, 0.0f),
                           Vector3f(r.x + r.width, r.y, 0.0f)};
    for (Vector3f& c : corners)
        c = rect->TransformPoint(c);
    if (camera != nullptr)
    {
        const Ray ray = camera->ScreenPointToRay(screenPoint);
        return IntersectRayTriangle(ray, corners[0], corners[1], corners[2]) ||
               IntersectRayTriangle(ray, corners[0], corners[2], corners[3]);
    }
    return DistanceToRectangle(corners, screenPoint) == 0.0f;
}

// Sums the rounding offsets of the ancestors strictly between from and stop. With scale 2, a local
// x of 1.3 becomes 2.6, rounds to 3 and adds 0.4, which is 0.2 after the division. scale must not
// be zero.
Vector3f GetInheritedPixelAdjustment(Transform* from, RectTransform* stop, float scale)
{
    Vector3f s(0.0f, 0.0f, 0.0f);
    if (from == nullptr)
        return s;
    for (Transform* t = from->GetParent(); t != nullptr && t != stop; t = t->GetParent())
    {
        const float lx = t->GetLocalPosition().x * scale;
        const float ly = t->GetLocalPosition().y * scale;
        s.x += std::floor(lx + 0.4999f) - lx;
        s.y += std::floor(ly + 0.4999f) - ly;
    }
    return s / scale;
}

namespace
{
// Holds no usable values until PrepareSnap has returned true. m leads from element space to canvas
// space, inverse leads back.
struct SnapSetup
{
    Matrix4x4f m;
    Matrix4x4f inverse;
    float sf;
    float rx, ry;
    Vector3f s;
};

bool PrepareSnap(Transform* element, Canvas* canvas, SnapSetup& setup)
{
    if (canvas == nullptr || element == nullptr || canvas->GetRenderMode() == Canvas::kWorldSpace)
        return false;
    setup.sf = canvas->GetRootCanvas()->GetScaleFactor();
    if (setup.sf == 0.0f || canvas->GetGameObjectPtr() == nullptr)
        return false;
    RectTransform* canvasRect =
        static_cast<RectTransform*>(canvas->GetGameObject().QueryComponentExactTypeImplementation(CLASS_RectTransform));
    if (canvasRect == nullptr)
        return false;
    setup.m = canvasRect->GetWorldToLocalMatrix() * element->GetLocalToWorldMatrix();
    InvertMatrix4x4_Full(setup.m.GetPtr(), setup.inverse.GetPtr());
    const Rectf r = canvasRect->GetRect();
    setup.rx = r.x;
    setup.ry = r.y;
    setup.s = GetInheritedPixelAdjustment(element, canvasRect, setup.sf);
    return true;
}

Vector3f Project(const Matrix4x4f& m, const Vector3f& q)
{
    const float x = m.Get(0, 0) * q.x + m.Get(0, 1) * q.y + m.Get(0, 2) * q.z + m.Get(0, 3);
    const float y = m.Get(1, 0) * q.x + m.Get(1, 1) * q.y + m.Get(1, 2) * q.z + m.Get(1, 3);
    const float z = m.Get(2, 0) * q.x + m.Get(2, 1) * q.y + m.Get(2, 2) * q.z + m.Get(2, 3);
    const float w = m.Get(3, 0) * q.x + m.Get(3, 1) * q.y + m.Get(3, 2) * q.z + m.Get(3, 3);
    // A w this close to zero has no usable quotient, so the origin stands in for it.
    if (std::fabs(w) <= 1e-7f)
        return Vector3f(0.0f, 0.0f, 0.0f);
    return Vector3f(x / w, y / w, z / w);
}

Vector3f SnapPoint(const SnapSetup& setup, const Vector3f& q)
{
    const Vector3f c = Project(setup.m, q);
    // With sf 2, rx 0 and c.x 1.3, floor(2.6 + 0.5) is 3 and x becomes 1.5. Depth goes through
    // unrounded.
    const float x = (std::floor(c.x * setup.sf - setup.rx + 0.5f) + setup.rx) / setup.sf;
    const float y = (std::floor(c.y * setup.sf - setup.ry + 0.5f) + setup.ry) / setup.sf;
    return Project(setup.inverse, Vector3f(x, y, c.z));
}
} // namespace

Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, Canvas* canvas)
{
    SnapSetup setup;
    if (!PrepareSnap(element, canvas, setup))
        return point;
    const Vector3f result = SnapPoint(setup, Vector3f(point.x + setup.s.x, point.y + setup.s.y, setup.s.z));
    return Vector2f(result.x, result.y);
}

Rectf PixelAdjustRect(RectTransform* rect, Canvas* canvas)
{
    if (rect == nullptr)
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    const Rectf r = rect->GetRect();
    SnapSetup setup;
    if (!PrepareSnap(rect, canvas, setup))
        return r;
    const Vector3f& s = setup.s;
    // Each edge is snapped at its midpoint, and size comes from the snapped edges. Without offsets
    // or transforms at scale 1, x 0.4 and width 10.2 give edges 0 and 11, so the width becomes 11.
    const Vector3f left = SnapPoint(setup, Vector3f(r.x + s.x, r.y + r.height / 2 + s.y, s.z));
    const Vector3f bottom = SnapPoint(setup, Vector3f(r.x + r.width / 2 + s.x, r.y + s.y, s.z));
    const Vector3f right = SnapPoint(setup, Vector3f(r.x + r.width + s.x, r.y + r.height / 2 + s.y, s.z));
    const Vector3f top = SnapPoint(setup, Vector3f(r.x + r.width / 2 + s.x, r.y + r.height + s.y, s.z));
    return Rectf(left.x, bottom.y, right.x - left.x, top.y - bottom.y);
}
} // namespace UI
