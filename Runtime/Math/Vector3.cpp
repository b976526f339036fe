/*
 * Builds orthonormal frames, limited steps towards a target and a normalisation that avoids
 * overflow, all on top of the inline operators of the header. Degenerate input is mostly caught by
 * comparing lengths with Vector3f::epsilon, or cosines with 0.99999, before anything is divided.
 * Where two vectors are opposite or parallel and define no plane, OrthoNormalVectorFast supplies a
 * perpendicular one; it needs a unit vector, so callers normalise first. The rotating functions
 * turn a unit direction through RotateAbout and apply the length afterwards, and they fall back to
 * straight-line movement when no direction can be found.
 */
#include "Runtime/Math/Vector3.h"

#include "Runtime/Math/Matrix3x3.h"

Vector3f OrthoNormalVectorFast(const Vector3f& n)
{
    const float kRoot2Over2 = 0.70710677f;
    // The test picks a pair of components whose squares cannot both be small: either y² + z²
    // exceeds 0.5, or x² + y² is at least about 0.5 for a unit n. Neither root can then come near
    // zero. (0, 0, 1) gives (0, -1, 0), and (1, 0, 0) gives (0, 1, 0).
    if (std::fabs(n.z) > kRoot2Over2)
    {
        // n lies near the yz plane: pick a vector there.
        float k = 1.0f / std::sqrt(n.y * n.y + n.z * n.z);
        return Vector3f(0.0f, -n.z * k, n.y * k);
    }
    float k = 1.0f / std::sqrt(n.x * n.x + n.y * n.y);
    return Vector3f(-n.y * k, n.x * k, 0.0f);
}

// u keeps its direction and v loses its part along u: (2, 0, 0) and (1, 1, 0) become (1, 0, 0) and
// (0, 1, 0). u has to be normalised first, because Dot(u, v) is the length of that part only for a
// unit u.
void OrthoNormalize(Vector3f* u, Vector3f* v)
{
    float mag = Magnitude(*u);
    if (mag > Vector3f::epsilon)
        *u /= mag;
    else
        *u = Vector3f::xAxis;

    *v -= *u * Dot(*u, *v);
    // Hardly anything is left of v when it was parallel to u or zero, and then any perpendicular
    // of u serves.
    mag = Magnitude(*v);
    if (mag < Vector3f::epsilon)
        *v = OrthoNormalVectorFast(*u);
    else
        *v /= mag;
}

void OrthoNormalize(Vector3f* u, Vector3f* v, Vector3f* w)
{
    float mag = Magnitude(*u);
    if (mag > Vector3f::epsilon)
        *u /= mag;
    else
        *u = Vector3f::xAxis;

    *v -= *u * Dot(*u, *v);
    mag = Magnitude(*v);
    if (mag > Vector3f::epsilon)
        *v /= mag;
    else
        *v = OrthoNormalVectorFast(*u);

    // Both projections are taken from w as it came in.
    float dot0 = Dot(*u, *w);
    // Since u and v are already perpendicular, both parts can be subtracted in one step.
    float dot1 = Dot(*v, *w);
    *w -= *u * dot0 + *v * dot1;
    // The cross product of two perpendicular unit vectors has length 1 already. This fall-back
    // gives a right-handed frame, whereas a usable w keeps its own side and may leave the frame
    // left-handed.
    mag = Magnitude(*w);
    if (mag > Vector3f::epsilon)
        *w /= mag;
    else
        *w = Cross(*u, *v);
}

// The inputs must be non-zero and independent. Otherwise a normalisation divides by zero and
// yields NaN, or blows up rounding noise into a direction.
void OrthoNormalizeFast(Vector3f* u, Vector3f* v, Vector3f* w)
{
    *u = Normalize(*u);
    *v -= *u * Dot(*u, *v);
    *v = Normalize(*v);
    float dot0 = Dot(*u, *w);
    float dot1 = Dot(*v, *w);
    *w -= *u * dot0 + *v * dot1;
    *w = Normalize(*w);
}

Vector3f MoveTowards(const Vector3f& current, const Vector3f& target, float maxDistanceDelta)
{
    Vector3f delta = target - current;
    float sqrDelta = SqrMagnitude(delta);
    // Within reach, the target itself is returned, so repeated steps end exactly on it. From the
    // origin to (10, 0, 0) a step of 3 gives (3, 0, 0).
    if (sqrDelta > maxDistanceDelta * maxDistanceDelta)
    {
        float mag = std::sqrt(sqrDelta);
        if (mag > Vector3f::epsilon)
            return current + delta / mag * maxDistanceDelta;
        return current;
    }
    return target;
}

namespace
{
// Callers pass a unit axis, either from OrthoNormalVectorFast or from a normalised cross product.
Vector3f RotateAbout(const Vector3f& v, const Vector3f& axis, float angle)
{
    Matrix3x3f m;
    m.SetAxisAngle(axis, angle);
    return m.MultiplyVector3(v);
}
} // namespace

// Direction and length advance separately, each with its own limit. If either vector has no usable
// length, or both point almost the same way, it becomes a plain MoveTowards.
Vector3f RotateTowards(const Vector3f& from, const Vector3f& to, float maxRadiansDelta, float maxMagnitudeDelta)
{
    float fromMag = Magnitude(from);
    float toMag = Magnitude(to);
    if (fromMag > Vector3f::epsilon && toMag > Vector3f::epsilon)
    {
        Vector3f a = from / fromMag;
        Vector3f b = to / toMag;
        float d = Dot(a, b);
        // Above this cosine, an angle of about 0.26 degrees, the cross product is too short to
        // give a reliable axis.
        if (d <= 0.99999f)
        {
            Vector3f direction;
            // Opposite vectors have a vanishing cross product, so an arbitrary perpendicular
            // serves as the axis.
            if (d < -0.99999f)
            {
                direction = RotateAbout(a, OrthoNormalVectorFast(a), maxRadiansDelta);
            }
            else
            {
                float angle = std::acos(d);
                Vector3f axis = Normalize(Cross(a, b));
                // The smaller angle prevents turning past the target: at 90 degrees apart, a limit
                // of 30 turns by 30 and a limit of 120 turns by 90.
                direction = RotateAbout(a, axis, std::min(angle, maxRadiansDelta));
            }
            float delta = toMag - fromMag;
            // From length 2 towards 5 with a limit of 1 this gives 3; from 5 towards 2 it gives 4.
            float length = delta > 0.0f ? fromMag + std::min(maxMagnitudeDelta, delta) : fromMag - std::min(maxMagnitudeDelta, -delta);
            return direction * length;
        }
    }
    return MoveTowards(from, to, maxMagnitudeDelta);
}

Vector3f Slerp(const Vector3f& a, const Vector3f& b, float t)
{
    float aMag = Magnitude(a);
    float bMag = Magnitude(b);
    if (aMag < Vector3f::epsilon || bMag < Vector3f::epsilon)
        return Lerp(a, b, t);

    float cosine = Dot(a, b) / (aMag * bMag);
    if (cosine > 0.99999f)
        return Lerp(a, b, t);

    // Lengths blend linearly while the direction turns by the fraction t of the angle: (1, 0, 0)
    // and (0, 3, 0) at t = 0.5 give length 2 at 45 degrees.
    float length = (1.0f - t) * aMag + t * bMag;
    Vector3f direction = a / aMag;
    if (cosine < -0.99999f)
        direction = RotateAbout(direction, OrthoNormalVectorFast(direction), kPI * t);
    else
        direction = RotateAbout(direction, Normalize(Cross(a, b)), std::acos(cosine) * t);
    return direction * length;
}

// Worked through for (0, -3, 4): the divisor is 4, the ratios are 0 and -0.75, and their squares
// plus 1 give 1.5625. So l = 0.8, the result is (0, -0.6, 0.8) and the inverse length is 0.8 / 4 =
// 0.2.
Vector3f NormalizeRobust(const Vector3f& v, float& invOriginalLength)
{
    const float kZero = 0.00001f;
    float components[3];
    for (int i = 0; i < 3; ++i)
        components[i] = std::fabs(v[i]) <= kZero ? 0.0f : v[i];

    int largest = 0;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(components[i]) > std::fabs(components[largest]))
            largest = i;

    float divisor = components[largest];
    if (divisor == 0.0f)
    {
        // An inverse length of zero lets the caller tell this default direction from a real one.
        invOriginalLength = 0.0f;
        return Vector3f::yAxis;
    }

    // Dividing by the largest component first keeps the squares in range.
    int o1 = (largest + 1) % 3;
    int o2 = (largest + 2) % 3;
    float r1 = components[o1] / divisor;
    float r2 = components[o2] / divisor;
    float sum = r1 * r1 + r2 * r2 + 1.0f;
    float l = (float)(1.0 / std::sqrt((double)sum));
    // The scale carries the divisor's sign so that r1 and r2 get their own signs back.
    if (divisor < 0.0f)
        l = -l;

    Vector3f result;
    result[o1] = r1 * l;
    result[o2] = r2 * l;
    result[largest] = l;
    // l and the divisor have the same sign here, so the inverse length comes out positive.
    invOriginalLength = l / divisor;
    return result;
}

Vector3f NormalizeRobust(const Vector3f& v)
{
    float unused;
    return NormalizeRobust(v, unused);
}
