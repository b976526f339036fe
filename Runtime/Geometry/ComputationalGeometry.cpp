/*
 * Measures how large triangles and boxes appear, and clips polygons by a plane. The radial
 * functions take points relative to the eye, scale x and y of each by a factor that falls with the
 * point's distance from the origin, and pass the result to the flat 2D area sums. The variants
 * ending in 2 take the factors ready made, which spares the trigonometry when many shapes share
 * one view. Nothing is kept between calls, so the functions can be called in any order.
 */
#include "Runtime/Geometry/ComputationalGeometry.h"

#include <cmath>

// The sign follows the winding: (0,0), (1,0), (0,1) gives the terms 0, -1 and 0, so -0.5. Callers
// that want a size take the absolute value.
float SignedTriangleArea2D(const Vector2f& a, const Vector2f& b, const Vector2f& c)
{
    // Trapezoids under the edges a→b→c→a.
    return 0.5f * ((b.x - a.x) * (b.y + a.y) + (c.x - b.x) * (c.y + b.y) + (a.x - c.x) * (a.y + c.y));
}

float SignedTriangleArea2D(const Vector3f* v)
{
    return SignedTriangleArea2D(Vector2f(v[0].x, v[0].y), Vector2f(v[1].x, v[1].y), Vector2f(v[2].x, v[2].y));
}

float TriangleArea3D(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return 0.5f * Magnitude(Cross(b - a, c - a));
}

float CalculateProjectedBoxArea2D(const Vector3f* v)
{
    // Each face is listed as a ring in which neighbours differ in one bit of the index; any other
    // order would make the outline cross itself and spoil the sum.
    static const int kFaces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    float sum = 0.0f;
    for (const int* face : kFaces)
    {
        float outline = 0.0f;
        for (int i = 0; i < 4; ++i)
        {
            const Vector3f& a = v[face[i]];
            const Vector3f& b = v[face[(i + 1) % 4]];
            outline += (b.x - a.x) * (b.y + a.y);
        }
        // The sign depends on how the ring turns in projection, so it is dropped per face, or
        // faces would cancel. A unit cube seen along z gives 2 for two faces and 0 for the other
        // four, so the result is 2: front and back both count.
        sum += std::fabs(outline);
    }
    // Each trapezoid sum is twice the face's area.
    return 0.5f * sum;
}

namespace
{
// The planes must differ and the angle must not be zero, as both end up in divisors. Near 1 and
// far 3 give a = 2 and b = 3; 90 degrees gives a cotangent of 1.
void RadialProjectionFactors(float fovDegrees, float nearPlane, float farPlane, float& a, float& b, double& cotHalfFov)
{
    a = (nearPlane + farPlane) / (farPlane - nearPlane);
    b = 2.0f * nearPlane * farPlane / (farPlane - nearPlane);
    double halfAngle = fovDegrees * 0.5 / 360.0 * 2.0 * 3.14159265358979323846;
    cotHalfFov = std::cos(halfAngle) / std::sin(halfAngle);
}

inline Vector3f RadialProject(const Vector3f& p, float k)
{
    return Vector3f(p.x * k, p.y * k, p.z);
}
} // namespace

float CalculateBoxAreaRadialFrustum(const Vector3f* corners, float fovDegrees, float nearPlane, float farPlane, float scale)
{
    float a, b;
    double cot;
    RadialProjectionFactors(fovDegrees, nearPlane, farPlane, a, b, cot);
    Vector3f projected[8];
    for (int i = 0; i < 8; ++i)
    {
        // k scales lengths, so the area grows with the square of scale.
        double k = 1.0 / (Magnitude(corners[i]) * a + b) * cot * scale * 0.5;
        projected[i] = RadialProject(corners[i], (float)k);
    }
    return CalculateProjectedBoxArea2D(projected);
}

// Here c stands for the product cot * scale * 0.5 of the long form.
float CalculateBoxAreaRadialFrustum2(const Vector3f* corners, float a, float b, float c)
{
    Vector3f projected[8];
    for (int i = 0; i < 8; ++i)
        projected[i] = RadialProject(corners[i], c / (Magnitude(corners[i]) * a + b));
    return CalculateProjectedBoxArea2D(projected);
}

float CalculateTriangleAreaRadialFrustum(const Vector3f* v, float fovDegrees, float nearPlane, float farPlane, float scale)
{
    float a, b;
    double cot;
    RadialProjectionFactors(fovDegrees, nearPlane, farPlane, a, b, cot);
    Vector3f projected[3];
    for (int i = 0; i < 3; ++i)
    {
        double k = 1.0 / (Magnitude(v[i]) * a + b) * cot * scale * 0.5;
        projected[i] = RadialProject(v[i], (float)k);
    }
    return std::fabs(SignedTriangleArea2D(projected));
}

float CalculateTriangleAreaRadialFrustum2(const Vector3f* v, float a, float b, float c)
{
    Vector3f projected[3];
    for (int i = 0; i < 3; ++i)
        projected[i] = RadialProject(v[i], c / (Magnitude(v[i]) * a + b));
    return std::fabs(SignedTriangleArea2D(projected));
}

float CalculateTriangleAreaRotationless(const Vector3f* v, float fovDegrees, float factor1, float factor2, const Vector3f& viewPosition)
{
    float s = std::sin(fovDegrees * 0.5f / 360.0f * 2.0f * kPI);
    const Vector3f& a = v[0];
    const Vector3f& b = v[1];
    const Vector3f& c = v[2];
    float area = Magnitude(Cross(b - a, c - a)) * 0.5f;
    Vector3f center = (a + b + c) / 3.0f;
    Vector3f toView = viewPosition - center;
    float distance = Magnitude(toView);
    // Only the absolute cosine between this normal and the view direction is used, so both sides
    // of the triangle count alike.
    Vector3f normal = Normalize(Cross(a - b, b - c));
    return area * s * factor1 * factor2 * s * std::fabs(Dot(toView / distance, normal)) / distance;
}

// Vertices are classified first and edges cut afterwards. in and out must be separate arrays: the
// first step may write two points, which would overwrite in[1] before it is read.
int ClipPolygonAgainstPlane(int count, const Vector3f* in, const Plane& plane, int* classes, Vector3f* out)
{
    const float kBand = 0.001f;
    bool anyBehind = false;
    bool anyInFront = false;
    for (int i = 0; i < count; ++i)
    {
        float d = plane.GetDistanceToPoint(in[i]);
        classes[i] = d > kBand ? 1 : (d < -kBand ? -1 : 0);
        anyBehind |= classes[i] < 0;
        anyInFront |= classes[i] > 0;
    }
    // A polygon that only touches the plane is copied whole, even if some vertices lie up to the
    // band's width behind it.
    if (!anyBehind)
    {
        for (int i = 0; i < count; ++i)
            out[i] = in[i];
        return count;
    }
    if (!anyInFront)
        return 0;

    // The crossing of a→b lies on the plane itself.
    auto crossing = [&](const Vector3f& a, const Vector3f& b)
    {
        // Called only for ends of class +1 and -1, so da - db is never near zero. Distances 1 and
        // -3 cut at a quarter of the edge.
        float da = plane.GetDistanceToPoint(a);
        float db = plane.GetDistanceToPoint(b);
        return a + (b - a) * (da / (da - db));
    };

    int written = 0;
    for (int i = 0; i < count; ++i)
    {
        int p = i == 0 ? count - 1 : i - 1;
        if (classes[i] != -1)
        {
            // A vertex in the band gets no crossing, since it serves as the cut point itself;
            // adding one would leave near-duplicate points.
            if (classes[i] == 1 && classes[p] == -1)
                out[written++] = crossing(in[p], in[i]);
            out[written++] = in[i];
        }
        else if (classes[p] == 1)
        {
            out[written++] = crossing(in[p], in[i]);
        }
    }
    return written;
}
